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

// A word of any length is broken by the same rule as a short one: lines of
// a label's width, a hyphen between two letters of an alphabet with
// capitals wherever a line ends inside the word, no line beginning with a
// bare mark, and the joiners of a sequence kept with it.
TEST_F(WordBreakingRuleTest, AWordOfAnyLengthIsBrokenByTheOneRule) {
  const ui::Font font = ui::Font::system(17);
  const double width = 335;
  const auto word = [](const std::vector<std::string>& alphabet, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += alphabet[i % alphabet.size()];
    return out;
  };
  const std::vector<std::string> latin = {"w", "o", "h", "n", "z", "i", "m", "m", "e", "r"};
  const std::vector<std::string> accented = {"e\u0301", "a\u0308\u0323", "o", "u\u0302", "n"};
  const std::vector<std::string> joined = {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "a",
                                           "\u0915\u094D\u200D\u0937"};
  const std::vector<std::string> chinese = {"遥", "控", "器", "空", "调"};
  struct Row {
    const char* name;
    std::string text;
    bool hyphens;
  };
  const std::vector<Row> rows = {
      {"399 letters", word(latin, 399), true},   {"401 letters", word(latin, 401), true},
      {"1,000 letters", word(latin, 1000), true}, {"5,000 letters", word(latin, 5000), true},
      {"1,000 accented letters", word(accented, 1000), true},
      {"1,000 joined sequences", word(joined, 1000), false},
      {"2,000 Chinese characters", word(chinese, 2000), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> lines = ui::wrapText(row.text, font, width);
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(testing_support::linesBrokenAgainstTheRule(row.text, lines), std::vector<std::string>{});
    size_t hyphens = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(ui::textWidth(lines[i], font), width + 0.5) << "line " << i;
      if (lines[i].ends_with("-")) ++hyphens;
    }
    if (row.hyphens) {
      EXPECT_EQ(hyphens, lines.size() - 1) << "a line ends inside the word without a hyphen";
    }
    // Nothing lost, and no joiner parted from what it joins.
    std::string rejoined;
    for (std::string line : lines) {
      EXPECT_FALSE(line.starts_with("\u200D") || line.ends_with("\u200D")) << line;
      if (row.hyphens && line.ends_with("-")) line.pop_back();
      rejoined += line;
    }
    EXPECT_EQ(rejoined, row.text);
  }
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
