// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers, with the results ICU 72 gives.
#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/MVStringUtil.h"
#include "platform/PinyinWarmUp.h"
#include "platform/Utf8.h"

namespace {

using Strings = std::vector<std::string>;

std::string joined(const Strings& parts) {
  std::string out;
  for (const auto& part : parts) out += part;
  return out;
}

// Sets ICU's default locale for the life of the guard.
class ScopedIcuLocale {
 public:
  explicit ScopedIcuLocale(const char* name) : old_(icu::Locale::getDefault()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
  }
  ~ScopedIcuLocale() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(old_, status);
  }

 private:
  icu::Locale old_;
};

TEST(StringUtilPinyin, TransliteratesHanAndStripsMarks) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"海尔", "hai er"},
      {"格力", "ge li"},
      {"海尔空调", "hai er kong diao"},
      {"三星 Samsung", "san xing Samsung"},
      {"Ünïcödé", "Unicode"},
      {"TCL", "TCL"},
      {"", ""},
      // A mark between two Han characters is gone before they are read:
      // they read as the word they make, not each alone ("zhong qing").
      {"重庆", "chong qing"},
      {"重\u0301庆", "chong qing"},
  };
  for (const auto& c : cases) EXPECT_EQ(mvstring::toPinyin(c.text), c.expected) << c.text;
}

// Plain ASCII is answered without the transliterator where the rules would
// leave it as it is: every pair of printable characters, and longer texts,
// come out as the rules themselves give them.
TEST(StringUtilPinyin, AsciiComesOutAsTheRulesGiveIt) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> rules(icu::Transliterator::createInstance(
      icu::UnicodeString("Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", -1, US_INV), UTRANS_FORWARD, status));
  ASSERT_TRUE(U_SUCCESS(status));
  auto byRules = [&](const std::string& text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    rules->transliterate(unicode);
    std::string out;
    unicode.toUTF8String(out);
    return out;
  };
  Strings texts = {"RM-ED009", "KDL 40W", "a/b+c#1_2", "TV(1)", "A.B", "Sony, TV", "x!y", "[AC]{2}", "\t\n"};
  for (char a = ' '; a <= '~'; ++a)
    for (char b = ' '; b <= '~'; ++b) texts.push_back({a, b});
  int mismatches = 0;
  for (const std::string& text : texts) {
    if (mvstring::toPinyin(text) == byRules(text)) continue;
    if (++mismatches <= 5) ADD_FAILURE() << "\"" << text << "\" gives \"" << mvstring::toPinyin(text) << "\"";
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(mvstring::toPinyin("A(B"), "A (B");  // one the rules change
  // Texts with marks of their own (removed before the Han rules read them)
  // come out as the rules give them too.
  const Strings marked = {"Ünïcödé",       "e\u0301\u0323x",  "海\u0301尔",     "A\u0301(B\u0300)", "टेलीविज़न",
                          "โทรทัศน์",        "Й\u0306щ",        "\u0301\u0301a", "テレビ\u3099",      "각\u0301",
                          "\u0BC6\u0BBE", "\u1100\u1161\u0301\u11A8"};
  for (const std::string& text : marked) EXPECT_EQ(mvstring::toPinyin(text), byRules(text)) << text;
}

// The transliterator made ahead (on a thread of its own) serves the calls
// that follow, also while it is still being made.
TEST(StringUtilPinyin, PreparedAheadGivesTheSameResults) {
  mvstring::preparePinyin();
  mvstring::preparePinyin();
  EXPECT_EQ(mvstring::toPinyin("海尔空调"), "hai er kong diao");
}

// A process that ends while the transliterator is still being made (the
// user quits at once) ends cleanly: the warm-up is waited for before the
// program's and the library's statics go. Each run starts a fresh process,
// so that the warm-up really runs in it.
TEST(StringUtilPinyin, QuittingWhileTheWarmUpRunsEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EXIT(
        {
          mvstring::preparePinyin();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(StringUtilPinyin, GivesTheSameResultsOnManyThreads) {
  const Strings names = {"海尔", "格力空调", "三星 Samsung", "长虹电视", "美的"};
  Strings expected;
  for (const auto& name : names) expected.push_back(mvstring::toPinyin(name));

  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        for (size_t i = 0; i < names.size(); ++i) {
          if (mvstring::toPinyin(names[i]) != expected[i]) ++mismatches[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int count : mismatches) EXPECT_EQ(count, 0);
}

TEST(StringUtilTokenize, SplitsAtWordBoundaries) {
  struct Case {
    const char* text;
    Strings expected;
  };
  const std::vector<Case> cases = {
      {"Hello, world!! ok", {"Hello", ",", " ", "world", "!", "!", " ", "ok"}},
      {"TCL电视 遥控器", {"TCL", "电视", " ", "遥控", "器"}},
      {"can't 3.14", {"can't", " ", "3.14"}},
      {"   ", {"   "}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(mvstring::arrayWithWordTokenize(c.text, "en_US"), c.expected) << c.text;
}

TEST(StringUtilTokenize, PiecesJoinBackToTheText) {
  const Strings texts = {"Hello, world!! ok", "TCL电视 遥控器", "  leading and trailing  ",
                         "海尔空调 KFR-35GW/01 (白色)", "e.g. x.y a:b", "\t\n"};
  for (const auto& text : texts) {
    const Strings pieces = mvstring::arrayWithWordTokenize(text, "en_US");
    EXPECT_EQ(joined(pieces), text);
    for (const auto& piece : pieces) EXPECT_FALSE(piece.empty()) << text;
  }
}

// The pieces read in place are the pieces copied out, in every script the
// dictionaries read, and an ill-formed text is refused rather than cut
// elsewhere.
TEST(StringUtilTokenize, PiecesReadInPlaceAreThePiecesCopiedOut) {
  ScopedIcuLocale en("en_US");
  const Strings texts = {"Hello, world!! ok", "TCL电视 遥控器", "海尔空调 KFR-35GW/01 (白色)", "โทรทัศน์ซัมซุง รีโมท",
                         "टीवी सैमसंग", "Телевизор Acer", "テレビのリモコン", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD tv",
                         "--- a a a", "e.g. x.y a:b", "\t\n", ""};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    Strings pieces;
    size_t at = 0;
    EXPECT_TRUE(mvstring::forEachWordPiece(text, [&](size_t begin, size_t end) {
      EXPECT_EQ(begin, at);
      pieces.push_back(text.substr(begin, end - begin));
      at = end;
    }));
    EXPECT_EQ(pieces, mvstring::arrayWithWordTokenize(text));
  }
  for (const std::string text : {"a\xED\xA0\x80" "b", "tv \xFF", "\xC3"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(mvstring::forEachWordPiece(text, [](size_t, size_t) {}));
  }
}

TEST(StringUtilTokenize, FollowsTheDefaultLocaleUnlessOneIsGiven) {
  // Swedish keeps a colon inside a word; English breaks there.
  {
    ScopedIcuLocale sv("sv");
    EXPECT_EQ(mvstring::arrayWithWordTokenize("a:b"), (Strings{"a:b"}));
    EXPECT_EQ(mvstring::arrayWithWordTokenize("a:b", "en_US"), (Strings{"a", ":", "b"}));
  }
  {
    ScopedIcuLocale en("en_US");
    EXPECT_EQ(mvstring::arrayWithWordTokenize("a:b"), (Strings{"a", ":", "b"}));
    EXPECT_EQ(mvstring::arrayWithWordTokenize("a:b", "sv"), (Strings{"a:b"}));
  }
}

TEST(StringUtilTrim, StripsWhiteSpaceAndLineBreaksAtBothEnds) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"\u3000海尔\t\n", "海尔"},
      {"  a b  ", "a b"},
      {"\r\n\v\f x", "x"},
      {"\u0085x\u2028\u2029\u00A0", "x"},
      {"\u200Bx", "\u200Bx"},  // a zero-width space is a format character, not a blank
      {" \t\u3000 ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(mvstring::trim(c.text), c.expected) << c.text;
}

TEST(StringUtilSplit, RemovesEmptyParts) {
  struct Case {
    const char* text;
    const char* separator;
    Strings expected;
  };
  const std::vector<Case> cases = {
      {"a,,b,", ",", {"a", "b"}},
      {",a", ",", {"a"}},
      {"a--b---c", "--", {"a", "b", "-c"}},
      {"海尔，格力", "，", {"海尔", "格力"}},
      {"abc", "", {"abc"}},
      {"abc", "x", {"abc"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"", "", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mvstring::split(c.text, c.separator), c.expected) << c.text << " / " << c.separator;
}

TEST(StringUtilSplit, SplitsAtAnyOfTheCharacters) {
  struct Case {
    const char* text;
    const char* chars;
    Strings expected;
  };
  const std::vector<Case> cases = {
      {"品牌，电视", "，", {"品牌", "电视"}},
      {"a,b;c", ",;", {"a", "b", "c"}},
      {";;a;,b,", ",;", {"a", "b"}},
      {"品牌，电视", ",", {"品牌，电视"}},  // an ASCII comma does not match the full-width one
      {"abc", "", {"abc"}},
      {"", "，", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mvstring::splitByChars(c.text, c.chars), c.expected) << c.text << " / " << c.chars;
}

TEST(StringUtilSplit, RemoveEmptyEntriesKeepsOrder) {
  EXPECT_EQ(mvstring::removeEmptyEntries({"", "b", "", "a", ""}), (Strings{"b", "a"}));
  EXPECT_EQ(mvstring::removeEmptyEntries({}), Strings{});
}

TEST(StringUtilSearch, ContainsAndContainsAnyChar) {
  struct Case {
    const char* text;
    const char* needle;
    bool contains;
    bool containsAnyChar;
  };
  const std::vector<Case> cases = {
      {"电视遥控器", "遥控", true, true},
      {"电视", "视", true, true},
      {"电视", "视电", false, true},
      {"abc", "xa", false, true},
      {"abc", "xyz", false, false},
      {"abc", "", false, false},
      {"", "", false, false},
      {"", "a", false, false},
      // "视" and "见" share their first two UTF-8 bytes; only whole code points match.
      {"视", "\xE8\xA7", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mvstring::contains(c.text, c.needle), c.contains) << c.text << " / " << c.needle;
    EXPECT_EQ(mvstring::containsAnyChar(c.text, c.needle), c.containsAnyChar) << c.text << " / " << c.needle;
  }
}

TEST(StringUtilJoin, JoinsTexts) {
  EXPECT_EQ(mvstring::join(", ", Strings{"a", "b", "c"}), "a, b, c");
  EXPECT_EQ(mvstring::join("，", Strings{"海尔", "格力"}), "海尔，格力");
  EXPECT_EQ(mvstring::join("-", Strings{"", "x", ""}), "-x-");
  EXPECT_EQ(mvstring::join("-", Strings{}), "");
}

TEST(StringUtilJoin, JoinsJsonElementsAsText) {
  struct Case {
    Json list;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {Json::array({"a", 1, 2.5, true, false, nullptr, "海尔"}), "a/1/2.5/true/false//海尔"},
      {Json::array({-7, Json::array({1, 2}), Json{{"k", "v"}}}), "-7/[1,2]/{\"k\":\"v\"}"},
      {Json::array(), ""},
      {Json("not a list"), ""},
      {Json(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(mvstring::join("/", c.list), c.expected) << c.list.dump();
}

TEST(StringUtilBadInput, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(mvstring::stringValue("a\xFF" "b"), "a\uFFFD" "b");
  EXPECT_EQ(mvstring::stringValue("海尔"), "海尔");
  EXPECT_EQ(mvstring::trim(" \xC3 "), "\uFFFD");
  EXPECT_EQ(mvstring::split("a\xFF" "b", "\xFF"), (Strings{"a", "b"}));
  EXPECT_TRUE(mvstring::containsAnyChar("x\xC0\xAFy", "\uFFFD"));

  const Strings nasty = {
      std::string("\xFF\xFE\xFD"),
      std::string("\xE6\xB5"),  // a cut-off character
      std::string("\xED\xA0\x80"),  // an encoded surrogate
      std::string("\xF4\x90\x80\x80"),  // beyond U+10FFFF
      std::string("a\0b", 3),
      std::string("\xC0\x80 \xE5\xA4"),
      std::string(3000, '\x80'),
  };
  for (const auto& text : nasty) {
    // Every result is valid UTF-8, so reading it again changes nothing.
    auto valid = [](const std::string& s) { return mvstring::stringValue(s) == s; };
    EXPECT_TRUE(valid(mvstring::stringValue(text)));
    EXPECT_TRUE(valid(mvstring::toPinyin(text)));
    EXPECT_TRUE(valid(mvstring::trim(text)));
    EXPECT_TRUE(valid(mvstring::join(text, Strings{text, text})));
    const Strings pieces = mvstring::arrayWithWordTokenize(text, "en_US");
    EXPECT_EQ(joined(pieces), mvstring::stringValue(text));
    for (const auto& part : mvstring::split(text, text.substr(0, 1))) EXPECT_TRUE(valid(part));
    for (const auto& part : mvstring::splitByChars(text, text)) EXPECT_TRUE(valid(part));
    EXPECT_FALSE(mvstring::contains(text, ""));
    EXPECT_TRUE(mvstring::contains(text, text));
  }
}

// What UTF-8 does not allow reads as U+FFFD, one for each byte of it; the
// characters on either side read as themselves.
TEST(StringUtilBadInput, CodePointsReadOnlyWhatUtf8Allows) {
  constexpr char32_t R = 0xFFFD;
  struct Case {
    std::string bytes;
    std::vector<char32_t> read;
  };
  const std::vector<Case> cases = {
      {"a\xC0\x80" "b", {U'a', R, R, U'b'}},          // overlong NUL
      {"\xC1\xBF", {R, R}},                            // overlong U+007F
      {"\xE0\x9F\xBF", {R, R, R}},                     // overlong U+07FF
      {"\xF0\x8F\xBF\xBF", {R, R, R, R}},              // overlong U+FFFF
      {"\xED\xA0\x80", {R, R, R}},                     // U+D800
      {"\xED\xBF\xBF", {R, R, R}},                     // U+DFFF
      {"\xF4\x90\x80\x80", {R, R, R, R}},              // past U+10FFFF
      {"\xF7\xBF\xBF\xBF", {R, R, R, R}},              // far past U+10FFFF
      {"\xE6\xB5", {R, R}},                            // cut off at the end
      {"\x80x", {R, U'x'}},                            // a stray continuation byte
      {"\xC2\x80", {0x80}},                            // the least of each length
      {"\xE0\xA0\x80", {0x800}},
      {"\xF0\x90\x80\x80", {0x10000}},
      {"\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},  // around the surrogates
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},                // the last there is
      {"\xEF\xBF\xBD", {R}},                           // U+FFFD itself
      {"\xE6\xB5\xB7\xE5\xB0\x94", {0x6D77, 0x5C14}},  // 海尔
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(mvstring::codePoints(c.bytes), c.read);
    // The reader and the validity check agree: what is valid reads back whole.
    std::string again;
    for (char32_t cp : mvstring::codePoints(c.bytes)) mvstring::appendUtf8(again, cp);
    EXPECT_EQ(mvstring::isValidUtf8(c.bytes), again == c.bytes);
  }
}

TEST(StringUtilBadInput, Utf8ValidityAtEveryBoundary) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"plain", true},
      {std::string("a\0b", 3), true},
      {"\x7F", true},
      {"\xC2\x80", true},                 // U+0080, the first two-byte form
      {"\xC1\xBF", false},                // overlong U+007F
      {"\xC0\x80", false},                // overlong NUL
      {"\xDF\xBF", true},                 // U+07FF
      {"\xE0\x9F\xBF", false},           // overlong U+07FF
      {"\xE0\xA0\x80", true},            // U+0800
      {"\xED\x9F\xBF", true},            // U+D7FF, just below the surrogates
      {"\xED\xA0\x80", false},           // U+D800
      {"\xED\xBF\xBF", false},           // U+DFFF
      {"\xEE\x80\x80", true},            // U+E000
      {"\xEF\xBF\xBD", true},            // U+FFFD itself
      {"\xF0\x8F\xBF\xBF", false},       // overlong U+FFFF
      {"\xF0\x90\x80\x80", true},        // U+10000
      {"\xF4\x8F\xBF\xBF", true},        // U+10FFFF
      {"\xF4\x90\x80\x80", false},       // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\x80", false},                     // a stray continuation byte
      {"\xE6\xB5", false},                // cut off at the end
      {"\xE6\xB5x", false},               // cut off in the middle
      {"\xE6\xB5\xB7\xE5\xB0\x94", true},  // 海尔
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(mvstring::isValidUtf8(c.bytes), c.valid);
    EXPECT_EQ(mvstring::isValidUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.valid);
    // The text helpers agree: valid text passes through them unchanged.
    EXPECT_EQ(mvstring::stringValue(c.bytes) == c.bytes, c.valid);
  }
}

}  // namespace
