// SPDX-License-Identifier: GPL-3.0-or-later
// Every language the settings offer draws with the fonts the system has:
// each character of its string table and of its name on the language list is
// held by an installed font (the screens' own families first, then whatever
// the font configuration falls back to), so no text shows empty boxes.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "platform/Types.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

class LanguageFontsTest : public ui::test::AppHarness {};

// The texts of one language's table.
std::vector<std::string> tableTexts(const std::string& code) {
  std::ifstream in(std::filesystem::path(MORVEK_SOURCE_DIR) / "resources" / "strings" / (code + ".json"),
                   std::ios::binary);
  const Json json = Json::parse(in, nullptr, false);
  std::vector<std::string> texts;
  if (!json.is_object()) return texts;
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.value().is_string()) texts.push_back(it.value().get<std::string>());
  return texts;
}

class InstalledFonts {
 public:
  InstalledFonts() {
    for (const QString& family : QFontDatabase::families()) fonts_.push_back(QRawFont::fromFont(QFont(family)));
  }
  bool draws(char32_t c) {
    auto known = seen_.find(c);
    if (known != seen_.end()) return known->second;
    bool found = false;
    for (const QRawFont& font : fonts_) found = found || (font.isValid() && font.supportsCharacter(c));
    return seen_[c] = found;
  }

 private:
  std::vector<QRawFont> fonts_;
  std::map<char32_t, bool> seen_;
};

TEST_F(LanguageFontsTest, EveryCharacterOfEveryOfferedLanguageHasAnInstalledFont) {
  InstalledFonts fonts;
  for (const auto& language : startup::interfaceLanguages()) {
    const std::string code(language.code);
    SCOPED_TRACE(code);
    std::vector<std::string> texts = tableTexts(code);
    ASSERT_FALSE(texts.empty()) << "no table for " << code;
    texts.emplace_back(language.name);
    std::set<char32_t> missing;
    for (const std::string& text : texts) {
      for (char32_t c : QString::fromStdString(text).toUcs4()) {
        // Spaces, line breaks and joiners draw nothing of their own.
        if (c <= 0x20 || c == 0x200C || c == 0x200D || c == 0xA0) continue;
        if (!fonts.draws(c)) missing.insert(c);
      }
    }
    std::string named;
    for (char32_t c : missing) named += " U+" + QString::number(static_cast<uint>(c), 16).toUpper().toStdString();
    EXPECT_TRUE(missing.empty()) << missing.size() << " characters no installed font has:" << named;
  }
}

}  // namespace
