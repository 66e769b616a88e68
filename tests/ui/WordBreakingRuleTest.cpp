// SPDX-License-Identifier: GPL-3.0-or-later
// One rule breaks words in every label: a word wider than its line is
// broken after a sign, else between two letters, with a hyphen in an
// alphabet with capitals; no line begins with a bare combining mark; and
// the width the widest word is given lets the lines hold it between words.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <string>
#include <vector>

#include "support/qt/ShownTexts.h"
#include "ui/kit/Font.h"
#include "ui/kit/Label.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;
using ui::Rect;

class WordBreakingRuleTest : public ui::test::AppHarness {};

// Names users give (long compounds, a mark typed after a blank) and every
// text of every language's table.
std::vector<std::string> everyText() {
  std::vector<std::string> texts = {
      "Donaudampfschifffahrtsgesellschaftskapitaen",
      "\u042D\u043B\u0435\u043A\u0442\u0440\u043E\u044D\u043D\u0446\u0435\u0444\u0430\u043B\u043E\u0433\u0440\u0430"
      "\u0444\u0438\u0441\u0442\u0438\u0447\u0435\u0441\u043A\u0438\u0439",
      "Kino \u0301Bar Wohnzimmerfernseher",
      "Caf\u00E9 \u0301\u0300Noir",
      "Note du groupe :",
      "Nom\u00A0: Wohnzimmerfernseherprogramm",
  };
  for (const auto& file : std::filesystem::directory_iterator(MORVEK_SOURCE_DIR "/resources/strings")) {
    if (file.path().extension() != ".json") continue;
    QFile in(QString::fromStdString(file.path().string()));
    if (!in.open(QIODevice::ReadOnly)) continue;
    const QJsonObject table = QJsonDocument::fromJson(in.readAll()).object();
    for (auto it = table.begin(); it != table.end(); ++it)
      if (it.value().isString()) texts.push_back(it.value().toString().toStdString());
  }
  return texts;
}

// For every text at narrow widths: the lines a word-wrapping label draws
// and the lines of the kit's one function take a hyphen between two letters
// of an alphabet with capitals, begin with no bare mark and fit their
// width; the widest word's width holds the text between words.
TEST_F(WordBreakingRuleTest, EveryLabelBreakingWordsFollowsTheOneRuleInEveryLanguage) {
  const ui::Font font = ui::Font::system(12);
  const std::vector<std::string> texts = everyText();
  ASSERT_GT(texts.size(), 10000u);
  std::vector<std::string> faults;
  size_t hyphenated = 0;
  const auto check = [&](const std::string& text, const std::vector<std::string>& lines, double width,
                         const char* whose) {
    for (const std::string& fault : testing_support::linesBrokenAgainstTheRule(text, lines))
      faults.push_back(std::string(whose) + " " + std::to_string(int(width)) + ": " + fault);
    for (const std::string& line : lines) {
      if (ui::textWidth(line, font) > width + 0.5)
        faults.push_back(std::string(whose) + " " + std::to_string(int(width)) + ": wider than its line: " + line);
      if (line.ends_with("-") && text.find(line) == std::string::npos) ++hyphenated;
    }
  };
  for (const std::string& text : texts) {
    if (text.size() > 200) continue;
    for (const double width : {48.0, 90.0}) {
      auto label = make<ui::Label>(Rect(0, 0, width, 3 * font.lineHeight() + 1));
      label->setFont(font);
      label->setNumberOfLines(3);
      label->setText(text);
      check(text, label->drawnLines(), width, "label");
      if (text.find('\n') == std::string::npos)
        if (const auto lines = ui::linesBreakingWordsWhereNeeded(text, font, width, 3))
          check(text, *lines, width, "lines");
    }
    if (!ui::linesAtWords(text, font, ui::widestWordWidth(text, font)))
      faults.push_back("the widest word's width does not hold it between words: " + text);
  }
  EXPECT_GT(hyphenated, 100u);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// A blank before a combining mark carries it: a line broken there begins
// with the blank and its mark, never with the mark alone.
TEST_F(WordBreakingRuleTest, ALineBeginsWithTheBlankThatCarriesAMark) {
  const ui::Font font = ui::Font::system(12);
  const std::string text = "Kino \u0301Bar";
  const double width = ui::textWidth("Kino", font) + 1;
  const auto lines = ui::linesBreakingWordsWhereNeeded(text, font, width, 2);
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines, (std::vector<std::string>{"Kino", " \u0301Bar"}));
  EXPECT_EQ(testing_support::linesBrokenAgainstTheRule(text, *lines), std::vector<std::string>{});
}

// French writes a blank before a colon, where no line may end: the widest
// word of "Note du groupe :" is "groupe :", and a caption that wide holds
// its text between words.
TEST_F(WordBreakingRuleTest, TheWidestWordIsMeasuredByTheBreaksTheLinesUse) {
  const ui::Font font = ui::Font::system(14);
  struct Row {
    const char* text;
    const char* widest;
  };
  const Row rows[] = {
      {"Note du groupe :", "groupe :"},
      {"Nom\u00A0: ici", "Nom\u00A0:"},
      {"TV/Videorecorder Wi-Fi", "Videorecorder"},
      {"Name\nWohnzimmer", "Wohnzimmer"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const double widest = ui::widestWordWidth(row.text, font);
    EXPECT_EQ(widest, std::ceil(ui::textWidth(row.widest, font)));
    EXPECT_TRUE(ui::linesAtWords(row.text, font, widest).has_value());
  }
}

}  // namespace
