// SPDX-License-Identifier: GPL-3.0-or-later
// Lines break where the language lets them: between words (Japanese, Thai
// and Chinese words found by their dictionaries, Korean words kept whole, a
// Japanese particle kept with its word, a compound's last kanji and a
// number's counter kept with them), each line as full as the room
// allows; a word wider than a whole line is broken only where the line rules
// allow or between the characters a reader sees, never inside a cluster. Labels, drawn texts and
// text layouts share the breaking.
#include <gtest/gtest.h>

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include "ui/kit/Font.h"
#include "ui/kit/TextLayout.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

class LineBreakingTest : public ui::test::AppHarness {};

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == by) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(LineBreakingTest, LinesEndBetweenWordsByTheLanguagesRules) {
  struct Row {
    const char* language;
    std::string words;  // the text, its words (with their blanks) parted by '|'
    std::string room;   // the line is as wide as this text
  };
  const std::vector<Row> rows = {
      {"de", "Abgleichen |TV |Samsung |(1/10)", "Abgleichen TV Sam"},
      {"de", "Fernbedienungszubehör |einlösen", "Fernbedienungszubehör ein"},
      {"ja", "テレビの|リモコンを|探す", "テレビのリモ"},
      {"ja", "1000|コインを|受け取る", "1000コインを受"},
      {"ja", "18件の|信号を|受信済み", "18件の信号を受"},
      {"ja", "赤外線|送信機が|必要です", "赤外線送信機"},
      {"th", "ชุด|สัญญาณ|ของ|รีโมท", "ชุดสัญญา"},
      {"th", "ชุด|สัญญาณ|ของ|รีโมท", "ชุดสัญญาณของรี"},
      {"ko", "카메라를 |찾을 |수 |없습니다", "카메라를 찾"},
      {"zh-Hans", "遥控|器|配件|兑换", "遥控器配"},
      {"ru", "Гостиная |комната", "Гостиная ко"},
      {"hi", "रिमोट |का |बटन |दबाएँ", "रिमोट का ब"},
      // A path breaks after a folder's name where the line is full, never
      // after its leading "/" alone (also inside a bracket).
      {"en", "The |data |folder |/tmp/|morvek/|data |is |kept", "The data folder /tm"},
      {"en", "Settings |cannot |be |read |(/home/|user/|settings.json)", "Settings cannot be read (/ho"},
  };
  const ui::Font font = ui::Font::system(17);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.language) + " " + row.words + " in the room of " + row.room);
    const std::vector<std::string> words = split(row.words, '|');
    const std::string text = std::accumulate(words.begin(), words.end(), std::string());
    const double room = ui::textWidth(row.room, font);
    const std::vector<std::string> lines = ui::wrapText(text, font, room);
    ASSERT_GT(lines.size(), 1u);
    // Every line ends at the end of a word, holds what fits, and no more.
    size_t word = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i) + ": " + lines[i]);
      std::string whole;
      while (word < words.size() && trimmed(whole).size() < lines[i].size()) whole += words[word++];
      EXPECT_EQ(trimmed(whole), lines[i]);
      EXPECT_LE(ui::textWidth(lines[i], font), room);
      if (word < words.size()) {
        EXPECT_GT(ui::textWidth(trimmed(whole + words[word]), font), room);
      }
    }
    EXPECT_EQ(word, words.size());
    // A text layout of the same text and room breaks it alike.
    const ui::TextLayout layout(text, font, room, ui::LineBreakMode::WordWrap);
    EXPECT_EQ(layout.lineCount(), static_cast<int>(lines.size()));
  }
}

TEST_F(LineBreakingTest, AWordWiderThanALineIsBrokenBetweenWhatAReaderSeesAsCharacters) {
  struct Row {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // in a room narrower than any character
  };
  const std::vector<Row> rows = {
      {"a Hindi conjunct stays whole", "स्क्रीन", {"स्क्री", "न"}},
      {"Thai vowels and tones stay on their letter", "สัญ", {"สั", "ญ"}},
      {"an accent written apart stays on its letter", "e\u0301a", {"e\u0301", "a"}},
  };
  const ui::Font font = ui::Font::system(17);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ui::wrapText(row.text, font, 1), row.lines);
  }
  // A long word in a line of its own: its first part fills the line, with
  // the hyphen a break between two letters takes.
  const std::string word = "Fernbedienungszubehör";
  const double room = ui::textWidth("Fernbedienungs", font);
  const auto lines = ui::wrapText(word + " einlösen", font, room);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Fernbedienung-");
  EXPECT_EQ(lines[1], "szubehör");
}

// Long texts (a word of hundreds of characters, words of many scripts) wrap
// alike at any width: the lines join into the text, each fits, ends where a
// line may end (a word wider than a line between graphemes) and holds as
// much as fits: the next place a line may end would not.
TEST_F(LineBreakingTest, LongTextsFillEveryLineAsFullAsFits) {
  auto repeated = [](const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  struct Text {
    std::string text;
    // Whether the line rules allow no break inside its words: a word wider
    // than a line is broken at the last grapheme that fits.
    bool graphemesOnly;
  };
  const std::vector<Text> texts = {
      {repeated("abcdefghij", 40), true},
      {repeated("0123456789", 30), true},
      {repeated("กขคงจฉชซ", 30), false},
      {repeated("遥控器空调电视机顶盒", 20), false},
      {repeated("Fernbedienungszubehör einlösen ", 12), true},
      {repeated("e\u0301", 150) + " " + repeated("स्क्री", 40), true},
  };
  for (const double size : {12.0, 30.0}) {
    const ui::Font font = ui::Font::system(size);
    for (const double room : {40.0, 123.0, 335.0}) {
      for (const auto& [text, graphemesOnly] : texts) {
        SCOPED_TRACE(std::to_string(size) + " pt in " + std::to_string(room) + ": " + text.substr(0, 40));
        const QString whole = QString::fromStdString(text);
        const std::vector<int> breaks = ui::lineBreaks(text);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
        // The width of [from, to) as a line shows it: its trailing blanks do not count.
        auto widthOf = [&](int from, int to) {
          while (to > from && whole.at(to - 1).isSpace()) --to;
          return ui::textWidth(whole.mid(from, to - from).toStdString(), font);
        };
        const auto lines = ui::wrapLines(text, font, room);
        ASSERT_FALSE(lines.empty());
        int at = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
          SCOPED_TRACE("line " + std::to_string(i));
          const int start = lines[i].start, end = lines[i].start + lines[i].length;
          ASSERT_EQ(start, at);
          ASSERT_GT(end, start);
          at = end;
          graphemes.setPosition(end);
          EXPECT_TRUE(graphemes.isAtBoundary());
          const bool atBreak = std::binary_search(breaks.begin(), breaks.end(), end);
          // One grapheme alone a line may be wider than the room.
          graphemes.setPosition(start);
          const bool oneGrapheme = graphemes.toNextBoundary() == end;
          if (!oneGrapheme) {
            EXPECT_LE(widthOf(start, end), room);
          }
          if (end == static_cast<int>(whole.size())) continue;
          // The next place this line could have ended at does not fit: the
          // next word's end, or inside a word the next grapheme's.
          const int nextWord = *std::upper_bound(breaks.begin(), breaks.end(), end);
          EXPECT_GT(widthOf(start, nextWord), room) << "the line ends at " << end << " before " << nextWord;
          if (!atBreak && graphemesOnly) {
            graphemes.setPosition(end);
            const int next = static_cast<int>(graphemes.toNextBoundary());
            EXPECT_GT(widthOf(start, next), room) << "the line ends at " << end << " before " << next;
          }
        }
        EXPECT_EQ(at, static_cast<int>(whole.size()));
      }
    }
  }
}

// A text cut at its tail (a fixed frame's title at its smallest size) keeps
// whole what a reader sees as characters before the ellipsis, at any width.
TEST_F(LineBreakingTest, ATextCutAtItsTailEndsBetweenWhatAReaderSeesAsCharacters) {
  const ui::Font font = ui::Font::system(9);
  for (const std::string text : {"การตั้งค่า", "सिग्नल क्वालिटी", "Количество сигналов", "e\u0301e\u0301e\u0301e\u0301"}) {
    SCOPED_TRACE(text);
    const QString whole = QString::fromStdString(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    for (double width = 1; width < ui::textWidth(text, font); width += 1) {
      const std::string cut = ui::truncateTail(text, font, width);
      const std::string ellipsis = "\u2026";
      if (cut.empty()) continue;  // not even the ellipsis fits
      ASSERT_TRUE(cut.size() >= ellipsis.size() && cut.ends_with(ellipsis)) << width << ": " << cut;
      const QString kept = QString::fromStdString(cut.substr(0, cut.size() - ellipsis.size()));
      EXPECT_TRUE(whole.startsWith(kept)) << width << ": " << cut;
      graphemes.setPosition(static_cast<int>(kept.size()));
      EXPECT_TRUE(graphemes.isAtBoundary()) << width << ": " << cut;
    }
  }
}

// A combining mark written after a blank belongs to it (one character as a
// reader sees it): no line ends between them, nor anywhere else inside a
// cluster, at any width (none, negative, narrower than a character, wide).
TEST_F(LineBreakingTest, NoLineEndsInsideACluster) {
  const ui::Font font = ui::Font::system(17);
  const std::vector<std::string> texts = {
      "wordy \u0301wordy",
      "a \u0301\u0301 b \u0308c",
      "/usr/ \u0301share",
      "\u0915 \u094D\u0937 \u0E31\u0E0D",
      "\U0001F468 \u200D\U0001F469 \U0001F44D\U0001F3FD",
      " \u0301",
      "",
  };
  for (const std::string& text : texts) {
    const QString whole = QString::fromStdString(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    auto onBoundary = [&](int place) {
      graphemes.setPosition(place);
      return graphemes.isAtBoundary();
    };
    SCOPED_TRACE(text);
    for (const int place : ui::lineBreaks(text))
      EXPECT_TRUE(place == whole.size() || onBoundary(place)) << "a break place at " << place;
    for (const double width : {-10.0, 0.0, 1.0, 30.0, 60.0, 1000.0}) {
      SCOPED_TRACE(width);
      int at = 0;
      for (const ui::LineSpan& line : ui::wrapLines(text, font, width)) {
        EXPECT_EQ(line.start, at);
        EXPECT_TRUE(onBoundary(line.start)) << "a line starts at " << line.start;
        at = line.start + line.length;
      }
      EXPECT_EQ(at, static_cast<int>(whole.size()));
      for (const std::string& line : ui::wrapText(text, font, width)) {
        const QString shown = QString::fromStdString(line);
        EXPECT_TRUE(shown.isEmpty() || shown.at(0).category() != QChar::Mark_NonSpacing) << "a line starts with a mark: " << line;
      }
    }
  }
  // The line that first met it: the accent stays with its blank.
  for (const std::string& line : ui::wrapText("wordy \u0301wordy", font, 60))
    EXPECT_FALSE(line.starts_with("\u0301")) << line;
}


// The places a line may end, found the straightforward way: every boundary
// list in full, the path rule removing the places inside each path from the
// whole list, the cluster rule looking every place up among all grapheme
// boundaries. The kit finds the same places in one pass over the text.
namespace straightforward {

std::vector<int> boundaries(icu::BreakIterator* (*make)(const icu::Locale&, UErrorCode&),
                            const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(make(icu::Locale::getRoot(), status));
  EXPECT_TRUE(U_SUCCESS(status));
  std::vector<int> out;
  it->setText(text);
  for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) out.push_back(b);
  return out;
}

bool keepsWordsWithoutBlanks(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  switch (uscript_getScript(c, &status)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
      return true;
    default:
      return (c >= 0x3005 && c <= 0x3007) || c == 0x30FC || c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE;
  }
}

bool isHiragana(UChar32 c) { return (c >= 0x3041 && c <= 0x309F) || c == 0x30FC; }

bool isHan(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(c, &status) == USCRIPT_HAN;
}

bool hasKana(const icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(text.char32At(i), &status);
    if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA) return true;
  }
  return false;
}

void breakPathsAfterSlashes(const icu::UnicodeString& text, std::vector<int>& places) {
  const int32_t n = text.length();
  for (int32_t start = 0; start < n;) {
    if (u_isUWhiteSpace(text.charAt(start))) {
      ++start;
      continue;
    }
    int32_t end = start;
    while (end < n && !u_isUWhiteSpace(text.charAt(end))) ++end;
    int32_t from = start;
    while (from < end && text.charAt(from) != u'/' && text.charAt(from) != u'~' && u_ispunct(text.charAt(from))) ++from;
    const bool path = from < end && (text.charAt(from) == u'/' ||
                                     (text.charAt(from) == u'~' && from + 1 < end && text.charAt(from + 1) == u'/'));
    if (path) {
      const int32_t first = from + (text.charAt(from) == u'~' ? 2 : 1) + 1;
      std::erase_if(places, [&](int p) { return p > start && p < end && (p < first || text.charAt(p - 1) != u'/'); });
      if (start > 0) places.push_back(start);
      for (int32_t i = first; i < end; ++i)
        if (text.charAt(i - 1) == u'/') places.push_back(i);
    }
    start = end;
  }
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
}

std::vector<int> lineBreaks(const std::string& utf8) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  const std::vector<int> line = boundaries(icu::BreakIterator::createLineInstance, text);
  const std::vector<int> word = boundaries(icu::BreakIterator::createWordInstance, text);
  const bool japanese = hasKana(text);
  std::vector<int> out;
  size_t w = 0;
  for (const int p : line) {
    if (p >= text.length()) break;
    while (w < word.size() && word[w] < p) ++w;
    const bool wordBoundary = w < word.size() && word[w] == p;
    const UChar32 before = text.char32At(p - 1);
    const UChar32 after = text.char32At(p);
    if (keepsWordsWithoutBlanks(before) || keepsWordsWithoutBlanks(after)) {
      if (!wordBoundary) continue;
      const int next = w + 1 < word.size() ? word[w + 1] : static_cast<int>(text.length());
      bool kana = !u_isUWhiteSpace(before) && !u_ispunct(before);
      for (int i = p; i < next && kana; i = text.moveIndex32(i, 1)) kana = isHiragana(text.char32At(i));
      if (kana) continue;
      if (japanese && (isHan(before) || u_isdigit(before)) && isHan(after)) {
        bool suffix = true;
        for (int i = text.moveIndex32(p, 1); i < next && suffix; i = text.moveIndex32(i, 1))
          suffix = isHiragana(text.char32At(i));
        if (suffix) continue;
      }
    }
    out.push_back(p);
  }
  breakPathsAfterSlashes(text, out);
  const std::vector<int> graphemes = boundaries(icu::BreakIterator::createCharacterInstance, text);
  std::erase_if(out, [&](int p) { return !std::binary_search(graphemes.begin(), graphemes.end(), p); });
  out.push_back(text.length());
  return out;
}

}  // namespace straightforward

// Texts pieced together at random from what the rules look at (blanks,
// slashes and tildes of paths, brackets, marks after blanks, conjuncts,
// words of the scripts written without blanks, kana after kanji, Hangul
// jamo, emoji sequences and their joiners, flags, tags, line and paragraph
// controls) find the same places both ways.
TEST_F(LineBreakingTest, PlacesAreThoseTheStraightforwardPassesFind) {
  const std::vector<std::string> pieces = {
      " ",       " ",         "/",         "/",      "~",      "(",      "\"",     "a",       "bc",      "-",
      ".",       ",",         "\u0301",    "\u0308", "क",      "्",      "ष",      "ि",       "ก",       "ั",
      "ญ",       "の",        "テレビ",    "を",     "受信",   "件",     "1",      "8",       "한",      "국어",
      "\u1100",  "\u1161",    "\u11A8",    "👨",     "\u200D", "👩",     "🏽",     "\uFE0F",  "🇩",       "🇪",
      "😀",      "\r",        "\n",        "\t",     "\u00A0", "遥控",   "器",     "ー",      "々",      "ຂ",
      "ក",       "က",         "\u200B",    "\u2060", "?",      "!",      "\u3000", "«",       "»",       "\U0001F3F4",
      "\U000E0067", "#",      "\u20E3",    "x/y",    "/tmp/",  "~/a",    "/a ",    "ชุดสัญญาณ", "रिमोट ", "e\u0301"};
  std::mt19937 random(20261215);
  for (int round = 0; round < 4000; ++round) {
    // Mostly short texts, every tenth a long one.
    const int count = 1 + static_cast<int>(random() % (round % 10 == 0 ? 300 : 24));
    std::string text;
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    SCOPED_TRACE(text);
    ASSERT_EQ(ui::lineBreaks(text), straightforward::lineBreaks(text));
  }
}

}  // namespace
