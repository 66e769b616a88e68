// SPDX-License-Identifier: GPL-3.0-or-later
// The string tables against the code: every language the settings offer has
// a table, every key the code uses (written as localized("...") or
// textKey("...")) is in each of them, and every text keeps the argument
// markers of its key in the same order and holds no stray character. Also how
// the keys are read from source text, and the start-up report of keys a table
// lacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "platform/MVStringUtil.h"
#include "platform/Types.h"
#include "platform/Strings.h"
#include "platform/Utf8.h"
#include "support/BuiltDataSet.h"
#include "tools/textkeys/TextKeys.h"

#ifndef MORVEK_SOURCE_DIR
#error "MORVEK_SOURCE_DIR names the source tree"
#endif

namespace {

// Every interface language the settings offer.
std::vector<std::string> languages() {
  // Hands the codes on as strings in the order of the settings' list. Most tests below walk this
  // list, so a language added to the settings is held to their checks without a change here, apart
  // from the places that pin the count of languages or keep a row for each.
  std::vector<std::string> codes;
  for (const auto& language : startup::interfaceLanguages()) codes.emplace_back(language.code);
  return codes;
}

using mvstring::codePoints;

// Covers two Unicode blocks, the unified ideographs and their extension A. "取" (U+53D6) counts;
// Japanese kana such as "あ" (U+3042), Korean syllables and ideographic punctuation do not, so a
// kana text alone never reads as Han.
bool isHan(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF); }

// Puts each item on a line of its own between quotes. Callers that list a pair build the item as
// key, quote, arrow, quote, text, relying on the outer quotes added here: the item made from
// Cancel and 取消 comes out as "Cancel" -> "取消".
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += "\n  \"" + item + "\"";
  return out;
}

// Reads the source tree once for the whole suite, since collecting the keys walks many files, and
// shares the result between the tests. The tests only read the two sets, so their order does not
// matter.
class StringTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Must exist before the next line runs: collect() gets this pointer and fills the list while
    // it gathers the keys.
    malformed_ = new std::vector<std::string>();
    keys_ = new std::set<std::string>(textkeys::collect(MORVEK_SOURCE_DIR, malformed_));
  }
  // Sets the pointers back to null after freeing, so nothing can use them between two runs of the
  // suite; when Google Test repeats the tests, the set-up allocates both anew.
  static void TearDownTestSuite() {
    delete keys_;
    delete malformed_;
    keys_ = nullptr;
    malformed_ = nullptr;
  }
  // Owned by the fixture class and valid from the suite's set-up to its tear-down. Held by
  // pointer, so that the contents go away at tear-down and not with the program's static objects.
  static std::set<std::string>* keys_;
  static std::vector<std::string>* malformed_;
};

// A static member that is not inline needs one definition outside the class; null until the set-up
// has run.
std::set<std::string>* StringTablesTest::keys_ = nullptr;
std::vector<std::string>* StringTablesTest::malformed_ = nullptr;

// Guards the check of the tables that follows: a call with a joined or computed text yields no
// key, so a text missing from the tables would go unnoticed there. The list holds the source line
// of each such call, which is what the failure message prints.
TEST_F(StringTablesTest, EveryShownTextIsOneLiteralTheCollectionSees) {
  EXPECT_TRUE(malformed_->empty()) << "localized(...) or textKey(...) holding more than one literal:"
                                   << joined(*malformed_);
}


// Works in one direction, from the code to the tables: a table entry that no code uses passes
// here. The two size checks come first because an empty key set or an empty language list would
// let the loops succeed without comparing anything.
TEST_F(StringTablesTest, EveryKeyTheCodeUsesIsInEachTable) {
  // The code's own keys are many; a few well-known ones show that the
  // collection reads the whole tree.
  ASSERT_GT(keys_->size(), 300u);
  // The samples differ on purpose in form: a plain English key, one written in Chinese, one with
  // an argument marker and one with several words. A missing sample is reported and the loop goes
  // on.
  for (const char* known : {"Cancel", "红外遥控", "%@ is empty", "No camera found"})
    EXPECT_TRUE(keys_->count(known)) << known;
  const auto codes = languages();
  // Pins the number of offered languages, so that a list cut short cannot pass. Whoever adds or
  // removes a language changes this figure, the same one in NoTextIsEnglishLeftInPlace and the
  // rows of the "already" map further down.
  ASSERT_EQ(codes.size(), 21u);
  for (const std::string& language : codes) {
    SCOPED_TRACE(language);
    const auto table = testing_support::stringTable(language);
    // An absent table is fatal to the whole test, so the languages after it in the list are not
    // checked in that run. Without this stop, each key would be listed as missing, which hides the
    // real cause.
    ASSERT_FALSE(table.empty()) << "the settings offer " << language << " but resources/strings has no table for it";
    // Gathered first and reported once per language, so that a failure shows the whole list of
    // keys to add and not one message for each.
    std::vector<std::string> missing;
    for (const std::string& key : *keys_)
      if (!table.count(key)) missing.push_back(key);
    EXPECT_TRUE(missing.empty()) << missing.size() << " keys the code uses are not in " << language
                                 << ".json:" << joined(missing);
  }
}

// The text keeps the markers of its key: in the same order, or, where they
// are numbered ("%2$@ %1$@"), in any order the language wants.
bool sameMarkers(const std::string& key, const std::string& text) {
  // The markers come as written and in text order, which makes the comparison at the end strict
  // about type and width too: "%d" against "%lld" counts as a difference, just as a swapped pair
  // does.
  auto keyMarkers = textkeys::formatMarkers(key);
  auto textMarkers = textkeys::formatMarkers(text);
  // A numbered marker has a digit straight after the "%" and a "$" somewhere: "%1$@" passes, while
  // "%02lld" has the digit but no "$" and "%d" is too short. One unnumbered marker in the key
  // makes the whole key unnumbered. A key without markers counts as numbered, which changes
  // nothing: the text must then have none either.
  const bool numbered = std::all_of(keyMarkers.begin(), keyMarkers.end(), [](const std::string& m) {
    return m.size() > 2 && std::isdigit(static_cast<unsigned char>(m[1])) && m.find('$') != std::string::npos;
  });
  // Numbered markers name their argument themselves, so order is taken out by sorting both lists.
  // A key with "%1$@ %2$d" and a text with "%2$d %1$@" both sort to "%1$@", "%2$d" and match; a
  // number that is left out or used twice still shows. Unnumbered markers take their arguments by
  // position, so their order must stay.
  if (numbered) {
    std::sort(keyMarkers.begin(), keyMarkers.end());
    std::sort(textMarkers.begin(), textMarkers.end());
  }
  return keyMarkers == textMarkers;
}

// Walks the tables and not the code's keys, so entries that no code uses are held to the rule as
// well, the English table included. A wrong marker would make the formatting read an argument as
// another type or read one that was never passed.
TEST_F(StringTablesTest, EveryTextKeepsTheArgumentsOfItsKey) {
  for (const std::string& language : languages()) {
    SCOPED_TRACE(language);
    std::vector<std::string> wrong;
    for (const auto& [key, text] : testing_support::stringTable(language))
      if (!sameMarkers(key, text)) wrong.push_back(key + "\" -> \"" + text);
    EXPECT_TRUE(wrong.empty()) << "texts whose argument markers differ from their key's:" << joined(wrong);
  }
}

// No text holds a character a translator's tools can leave behind: a control
// character but the line break, a byte that is no UTF-8, a zero-width or
// byte-order mark, a text that is only spaces; and only the Chinese and
// Japanese tables write Han characters where the English text has none.
TEST_F(StringTablesTest, EveryTextHoldsOnlyCharactersOfItsLanguage) {
  // The English table tells which texts hold Han characters in English as well; such a text may
  // hold them in the other languages too.
  const auto english = testing_support::stringTable("en");
  for (const std::string& language : languages()) {
    SCOPED_TRACE(language);
    // A prefix test: rfind with position 0 can match only at the start, so "zh-Hans" and "zh-Hant"
    // both count.
    const bool han = language.rfind("zh-", 0) == 0 || language == "ja";
    std::vector<std::string> wrong;
    for (const auto& [key, text] : testing_support::stringTable(language)) {
      // Where the English table lacks the key, the key itself stands for the English text. A key
      // written in Chinese then allows Han characters in each table; a key in Latin letters does
      // not.
      auto it = english.find(key);
      const std::string& englishText = it != english.end() ? it->second : key;
      const auto englishPoints = codePoints(englishText);
      const bool englishHan = std::any_of(englishPoints.begin(), englishPoints.end(), isHan);
      // An empty text gives npos as well, so it is reported just like one of blanks and line
      // breaks.
      bool stray = text.find_first_not_of(" \n") == std::string::npos;
      // Looks at code points and not bytes, since the bytes of a longer UTF-8 sequence say nothing
      // on their own. A tab or a carriage return falls under the control characters and is
      // refused; 0xFFFD is Unicode's replacement character, the usual trace of bytes that could
      // not be decoded. Once set, the flag stays set for the rest of the text.
      for (char32_t c : codePoints(text)) {
        stray = stray || (c < 0x20 && c != '\n') || c == 0x7F || c == 0xFFFD || c == 0xFEFF ||
                (c >= 0x200B && c <= 0x200D) || (!han && !englishHan && isHan(c));
      }
      if (stray) wrong.push_back(key + "\" -> \"" + text);
    }
    EXPECT_TRUE(wrong.empty()) << "texts with stray characters:" << joined(wrong);
  }
}

// A text equal to its English text is English left in place, unless it is a
// name, or a word the language writes the same way. The ones that are, each
// with its reason; everything else a table writes in its own words.
TEST_F(StringTablesTest, NoTextIsEnglishLeftInPlace) {
  // A row excuses a text and not a key: it covers each key of that language whose text is the
  // same. The reason is for the reader of the list; the check does not look at it.
  struct Same {
    const char* language;  // "*": every language
    const char* text;
    const char* reason;
  };
  // The match is exact, case included: the Italian row "computer" does not excuse "Computer". A
  // row for one language says nothing about another, so a word shared by several has a row in
  // each, unless it stands under "*".
  const Same same[] = {
      {"*", "OK", "the button word of every language"},
      {"*", "TV", "the abbreviation every language uses"},
      {"*", "DVD", "a format's name"},
      {"*", "IPTV", "a service's name"},
      {"*", "DIY", "the kind of a self-made remote, as its screens name it"},
      {"*", "FAQ", "the help page's name"},
      {"*", "STB", "the abbreviation on the appliances"},
      {"*", "Morvek Smart", "product name"},
      {"*", "Smart Wexo", "product name"},
      {"*", "Super Wexo", "product name"},
      {"*", "Morvek Hub", "product name"},
      {"*", "%02lld min %02lld s", "unit symbols"},
      {"*", "%02lld h %02lld min %02lld s", "unit symbols"},
      {"*", "%02lld s", "unit symbols"},
      {"*", " min", "unit symbol"},
      {"*", "%ldms", "unit symbol"},
      {"*", "Anime", "the genre's own name"},
      {"*", "Shonen", "the genre's own name"},
      {"*", "Turbo", "the air conditioner's mode name on the appliances"},
      {"*", "Auto", "the air conditioner's mode name on the appliances"},
      {"*", "Box", "the trade name of a TV box"},
      {"de", "Action", "German word (film genre)"},
      {"de", "Balance", "German word (on the appliances)"},
      {"de", "Bass", "German word (on the appliances)"},
      {"de", "Chats", "German word"},
      {"de", "Demo", "German word"},
      {"de", "Dimmer", "German word (on the appliances)"},
      {"de", "Disc", "German word (on the appliances)"},
      {"de", "Equalizer", "German word (on the appliances)"},
      {"de", "Index", "German word"},
      {"de", "Info", "German word"},
      {"de", "Live", "German word"},
      {"de", "Mono", "German word (on the appliances)"},
      {"de", "Name", "German word"},
      {"de", "Normal", "German word"},
      {"de", "Orange", "German word (the colour)"},
      {"de", "Pause", "German word"},
      {"de", "Position", "German word"},
      {"de", "Radio", "German word (on the appliances)"},
      {"de", "Region", "German word"},
      {"de", "Repeater", "German word (network device)"},
      {"de", "Signal", "German word"},
      {"de", "Sport", "German word"},
      {"de", "Start", "German word"},
      {"de", "Status", "German word"},
      {"de", "Stereo", "German word (on the appliances)"},
      {"de", "System", "German word"},
      {"de", "Taxi", "German word"},
      {"de", "Test", "German word"},
      {"de", "Thermostat", "German word"},
      {"de", "Timer", "German word"},
      {"de", "Tuner", "German word (on the appliances)"},
      {"de", "Version", "German word"},
      {"de", "Video", "German word (on the appliances)"},
      {"de", "Videos", "German word"},
      {"de", "Zoom", "German word (on the appliances)"},
      {"es", "Audio", "Spanish word (on the appliances)"},
      {"es", "Balance", "Spanish word (on the appliances)"},
      {"es", "Cable", "Spanish word"},
      {"es", "Chats", "Spanish word"},
      {"es", "Director: %@", "Spanish word"},
      {"es", "Macro", "Spanish word"},
      {"es", "Mono", "Spanish word (on the appliances)"},
      {"es", "No", "Spanish word"},
      {"es", "Normal", "Spanish word"},
      {"es", "Radio", "Spanish word (on the appliances)"},
      {"es", "Romance", "Spanish word (film genre)"},
      {"es", "Taxi", "Spanish word"},
      {"es", "Zoom", "Spanish word (on the appliances)"},
      {"fr", "Action", "French word (film genre)"},
      {"fr", "Angle", "French word"},
      {"fr", "Orange", "French word (the colour)"},
      {"fr", "Audio", "French word (on the appliances)"},
      {"fr", "Balance", "French word (on the appliances)"},
      {"fr", "Centre", "French word"},
      {"fr", "Date", "French word"},
      {"fr", "Guide", "French word"},
      {"fr", "Index", "French word"},
      {"fr", "Macro", "French word"},
      {"fr", "Menu", "French word"},
      {"fr", "Mode", "French word"},
      {"fr", "Mono", "French word (on the appliances)"},
      {"fr", "Normal", "French word"},
      {"fr", "Options", "French word"},
      {"fr", "Orientation", "French word"},
      {"fr", "Pause", "French word"},
      {"fr", "Photos", "French word"},
      {"fr", "Portrait", "French word"},
      {"fr", "Position", "French word"},
      {"fr", "Radio", "French word (on the appliances)"},
      {"fr", "Romance", "French word (film genre)"},
      {"fr", "Satellite", "French word"},
      {"fr", "Signal", "French word"},
      {"fr", "Sport", "French word"},
      {"fr", "Stop", "French word (on the appliances)"},
      {"fr", "Taxi", "French word"},
      {"fr", "Test", "French word"},
      {"fr", "Thermostat", "French word"},
      {"fr", "Train", "French word"},
      {"fr", "Tuner", "French word (on the appliances)"},
      {"fr", "Type", "French word"},
      {"fr", "Version", "French word"},
      {"fr", "Volume", "French word"},
      {"fr", "Zoom", "French word (on the appliances)"},
      {"id", "Program", "Indonesian word (on the appliances)"},
      {"id", "Audio", "Indonesian word (on the appliances)"},
      {"id", "Email", "Indonesian word"},
      {"id", "Interval", "Indonesian word"},
      {"id", "Media", "Indonesian word"},
      {"id", "Menu", "Indonesian word"},
      {"id", "Mode", "Indonesian word"},
      {"id", "Model", "Indonesian word"},
      {"id", "Mono", "Indonesian word (on the appliances)"},
      {"id", "Normal", "Indonesian word"},
      {"id", "Operator", "Indonesian word"},
      {"id", "Radio", "Indonesian word (on the appliances)"},
      {"id", "Status", "Indonesian word"},
      {"id", "Stereo", "Indonesian word (on the appliances)"},
      {"id", "Tuner", "Indonesian word (on the appliances)"},
      {"id", "Video", "Indonesian word (on the appliances)"},
      {"id", "Volume", "Indonesian word"},
      {"id", "Zoom", "Indonesian word (on the appliances)"},
      {"it", "Account", "Italian interfaces' word"},
      {"it", "Audio", "Italian word (on the appliances)"},
      {"it", "Cinema", "Italian word"},
      {"it", "Comfort", "Italian word"},
      {"it", "Email", "Italian word"},
      {"it", "Home", "the key's name on Italian remotes"},
      {"it", "Macro", "Italian word"},
      {"it", "Menu", "Italian word"},
      {"it", "Mono", "Italian word (on the appliances)"},
      {"it", "Mouse", "Italian word"},
      {"it", "Nickname", "Italian interfaces' word"},
      {"it", "No", "Italian word"},
      {"it", "Password", "Italian interfaces' word"},
      {"it", "Radio", "Italian word (on the appliances)"},
      {"it", "Reality", "Italian word (TV genre)"},
      {"it", "Satellite", "Italian word"},
      {"it", "Sport", "Italian word"},
      {"it", "Stereo", "Italian word (on the appliances)"},
      {"it", "Surround", "Italian word (on the appliances)"},
      {"it", "Taxi", "Italian word"},
      {"it", "Timer", "Italian word"},
      {"it", "Video", "Italian word (on the appliances)"},
      {"it", "Volume", "Italian word"},
      {"it", "Zoom", "Italian word (on the appliances)"},
      {"it", "computer", "Italian word"},
      {"ja", "NEW", "the badge written on the picture"},
      {"ko", "NEW", "the badge written on the picture"},
      {"ko", "VCR", "what Korean remotes print on the video recorder's key"},
      {"ms", "Program", "Malay word (on the appliances)"},
      {"ms", "Anion", "the ioniser's name"},
      {"ms", "Audio", "Malay word (on the appliances)"},
      {"ms", "Demo", "Malay word"},
      {"ms", "Media", "Malay word"},
      {"ms", "Menu", "Malay word"},
      {"ms", "Model", "Malay word"},
      {"ms", "Mono", "Malay word (on the appliances)"},
      {"ms", "Normal", "Malay word"},
      {"ms", "Radio", "Malay word (on the appliances)"},
      {"ms", "Status", "Malay word"},
      {"ms", "Stereo", "Malay word (on the appliances)"},
      {"ms", "Video", "Malay word (on the appliances)"},
      {"nl", "Account", "Dutch word"},
      {"nl", "Audio", "Dutch word (on the appliances)"},
      {"nl", "Band", "Dutch word (on the appliances)"},
      {"nl", "Track", "Dutch word (on the appliances)"},
      {"nl", "Camera", "Dutch word"},
      {"nl", "Chats", "Dutch word"},
      {"nl", "Comfort", "Dutch word"},
      {"nl", "Contrast", "Dutch word (on the appliances)"},
      {"nl", "Dimmer", "Dutch word (on the appliances)"},
      {"nl", "Effect", "Dutch word (on the appliances)"},
      {"nl", "Equalizer", "Dutch word (on the appliances)"},
      {"nl", "Help", "Dutch word"},
      {"nl", "Index", "Dutch word"},
      {"nl", "Info", "Dutch word"},
      {"nl", "Interval", "Dutch word"},
      {"nl", "Live", "Dutch word"},
      {"nl", "Macro", "Dutch word"},
      {"nl", "Media", "Dutch word"},
      {"nl", "Menu", "Dutch word"},
      {"nl", "Model", "Dutch word"},
      {"nl", "Mono", "Dutch word (on the appliances)"},
      {"nl", "Postcode", "Dutch word"},
      {"nl", "Projector", "Dutch word"},
      {"nl", "Radio", "Dutch word (on the appliances)"},
      {"nl", "Repeater", "Dutch word (network device)"},
      {"nl", "Sport", "Dutch word"},
      {"nl", "Status", "Dutch word"},
      {"nl", "Stereo", "Dutch word (on the appliances)"},
      {"nl", "Surround", "Dutch word (on the appliances)"},
      {"nl", "Taxi", "Dutch word"},
      {"nl", "Test", "Dutch word"},
      {"nl", "Timer", "Dutch word"},
      {"nl", "Timers", "Dutch word"},
      {"nl", "Tracking", "Dutch word (on the appliances)"},
      {"nl", "Tuner", "Dutch word (on the appliances)"},
      {"nl", "Type", "Dutch word"},
      {"nl", "Video", "Dutch word (on the appliances)"},
      {"nl", "Volume", "Dutch word"},
      {"nl", "Zoom", "Dutch word (on the appliances)"},
      {"nl", "computer", "Dutch word"},
      {"pl", "Program", "Polish word (on the appliances)"},
      {"pl", "Audio", "the key's name on Polish remotes"},
      {"pl", "Demo", "Polish word"},
      {"pl", "Menu", "Polish word"},
      {"pl", "Model", "Polish word"},
      {"pl", "Mono", "Polish word (on the appliances)"},
      {"pl", "Operator", "Polish word"},
      {"pl", "Radio", "Polish word (on the appliances)"},
      {"pl", "Region", "Polish word"},
      {"pl", "Sci-fi", "Polish word (film genre)"},
      {"pl", "Sport", "Polish word"},
      {"pl", "Start", "Polish word"},
      {"pl", "Status", "Polish word"},
      {"pl", "Stereo", "Polish word (on the appliances)"},
      {"pl", "System", "Polish word"},
      {"pl", "Test", "Polish word"},
      {"pl", "Timer", "Polish word"},
      {"pl", "Tuner", "Polish word (on the appliances)"},
      {"pl", "Zoom", "Polish word (on the appliances)"},
      {"pt", "Cinema", "Portuguese word"},
      {"pt", "Macro", "Portuguese word"},
      {"pt", "Menu", "Portuguese word"},
      {"pt", "Mono", "Portuguese word (on the appliances)"},
      {"pt", "Mouse", "Portuguese word"},
      {"pt", "Normal", "Portuguese word"},
      {"pt", "Romance", "Portuguese word (film genre)"},
      {"pt", "Surround", "Portuguese word (on the appliances)"},
      {"pt", "Timer", "Portuguese word"},
      {"pt", "Timers", "Portuguese word"},
      {"pt", "Volume", "Portuguese word"},
      {"pt", "Zoom", "Portuguese word (on the appliances)"},
      {"ro", "Cinema", "Romanian word"},
      {"ro", "Program", "Romanian word (on the appliances)"},
      {"ro", "Audio", "Romanian word (on the appliances)"},
      {"ro", "Contrast", "Romanian word (on the appliances)"},
      {"ro", "Demo", "Romanian word"},
      {"ro", "Disc", "Romanian word (on the appliances)"},
      {"ro", "Index", "Romanian word"},
      {"ro", "Interval", "Romanian word"},
      {"ro", "Macro", "Romanian word"},
      {"ro", "Model", "Romanian word"},
      {"ro", "Mono", "Romanian word (on the appliances)"},
      {"ro", "Mouse", "Romanian word"},
      {"ro", "Normal", "Romanian word"},
      {"ro", "Operator", "Romanian word"},
      {"ro", "Radio", "Romanian word (on the appliances)"},
      {"ro", "Sex", "Romanian word"},
      {"ro", "Sport", "Romanian word"},
      {"ro", "Start", "Romanian word"},
      {"ro", "Stereo", "Romanian word (on the appliances)"},
      {"ro", "Surround", "Romanian word (on the appliances)"},
      {"ro", "Taxi", "Romanian word"},
      {"ro", "Test", "Romanian word"},
      {"ro", "Tuner", "Romanian word (on the appliances)"},
      {"ro", "Urban", "Romanian word"},
      {"ro", "Video", "Romanian word (on the appliances)"},
      {"ro", "Zoom", "Romanian word (on the appliances)"},
      {"th", "VCR", "what Thai remotes print on the video recorder's key"},
      {"tr", "Program", "Turkish word (on the appliances)"},
      {"tr", "Demo", "Turkish word"},
      {"tr", "Model", "Turkish word"},
      {"tr", "Mono", "Turkish word (on the appliances)"},
      {"tr", "Normal", "Turkish word"},
      {"tr", "Stereo", "Turkish word (on the appliances)"},
      {"tr", "Test", "Turkish word"},
      {"tr", "Tuner", "Turkish word (on the appliances)"},
      {"tr", "Video", "Turkish word (on the appliances)"},
      {"tr", "Zoom", "Turkish word (on the appliances)"},
      {"vi", "Email", "Vietnamese interfaces' word"},
      {"vi", "Macro", "Vietnamese interfaces' word"},
      {"vi", "Menu", "Vietnamese word"},
      {"vi", "Taxi", "Vietnamese word"},
      {"vi", "Video", "Vietnamese word (on the appliances)"},
  };
  // The measure for the comparison below: a text is suspect when it equals this table's text for
  // the same key.
  const auto english = testing_support::stringTable("en");
  // Texts with a word in them: two letters in a row once the markers are gone.
  auto hasWord = [](const std::string& text) {
    // The text with each marker replaced by a blank. "%02lld min" becomes two blanks and "min",
    // which has a word; "%02lld s" leaves the single letter "s", which has none, so a lone unit
    // letter needs no translation.
    std::string bare;
    for (size_t i = 0; i < text.size(); ++i) {
      // Steps over a marker in three moves: what stands before the conversion (digits, flags,
      // "$"), then the run of letters, then an "@". In "%1$@" the first loop passes "1$" and stops
      // at the "@", the second finds no letter and the last step takes the "@". Each move looks
      // one character ahead, so a "%" at the end of the text stops at once.
      if (text[i] == '%') {
        while (i + 1 < text.size() && !std::isalpha(static_cast<unsigned char>(text[i + 1])) && text[i + 1] != '@') ++i;
        while (i + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[i + 1]))) ++i;
        if (i + 1 < text.size() && text[i + 1] == '@') ++i;
        // The blank keeps the letters on both sides of a marker apart: "a%@b" becomes "a b", which
        // has no word, where plain removal would make "ab".
        bare.push_back(' ');
        continue;
      }
      bare.push_back(text[i]);
    }
    // Comparing i + 1 with the size, and not i with the size less one, keeps an empty text from
    // wrapping the unsigned value round. In the "C" locale isalpha accepts just the Latin letters
    // A to Z in both cases, so a text written wholly in another script has no word by this
    // measure; the cast is needed because a negative char is not a valid argument.
    for (size_t i = 0; i + 1 < bare.size(); ++i)
      if (std::isalpha(static_cast<unsigned char>(bare[i])) && std::isalpha(static_cast<unsigned char>(bare[i + 1])))
        return true;
    return false;
  };
  const auto codes = languages();
  ASSERT_EQ(codes.size(), 21u);
  for (const std::string& language : codes) {
    // English equals itself for each key, so the comparison would report its whole table.
    if (language == "en") continue;
    SCOPED_TRACE(language);
    std::vector<std::string> left;
    for (const auto& [key, text] : testing_support::stringTable(language)) {
      auto it = english.find(key);
      // Three ways to be in order without a row: English has no such key, the text differs from
      // the English one, or nothing but markers, signs and single letters is left to translate.
      // The test for a word comes last because it copies the text.
      if (it == english.end() || it->second != text || !hasWord(text)) continue;
      // The row's language is turned into a string before it is compared with "*": two C strings
      // compared directly would compare addresses. The second comparison has a string on its right
      // side already.
      const bool known = std::any_of(std::begin(same), std::end(same), [&](const Same& s) {
        return (std::string(s.language) == "*" || s.language == language) && text == s.text;
      });
      // A failure is mended either by translating the text or by adding a row with its reason,
      // never by loosening the match.
      if (!known) left.push_back(key + "\" -> \"" + text);
    }
    EXPECT_TRUE(left.empty()) << "texts left in English (write them in the language, or name the word and why it "
                                 "is the same in the list of this test):"
                              << joined(left);
  }
}

// Groups the key names of one language by their word and then asks whether the keys in a group
// also share one English word. If a table worded both "Back" and "Reverse" as "Zurück", that group
// would hold two English meanings and be reported.
TEST_F(StringTablesTest, KeysOfDifferentMeaningsHaveDifferentWordsInEveryLanguage) {
  // One remote may hold both keys ("Back" and "Reverse", "Freeze" and
  // "Still"): a language that words them alike shows them alike, and the
  // keys then fall back to their stored English names.
  const auto english = testing_support::stringTable("en");
  // Without the blanks around it and the case of its Latin letters.
  auto lowered = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // For a text of blanks alone, the loop above has already emptied it; find_first_not_of then
    // gives npos, and erasing from an empty string is harmless.
    text.erase(0, text.find_first_not_of(' '));
    // Changes only A to Z and leaves the bytes of accented, Cyrillic and other letters alone. Two
    // texts that differ in the case of such a letter therefore count as different words.
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  for (const std::string& language : languages()) {
    SCOPED_TRACE(language);
    // Only keys with one of the two name prefixes go in, and of those only the ones English has;
    // the lookup with at() further down depends on that, since it throws for an absent key.
    std::map<std::string, std::vector<std::string>> byWord;  // the word -> the keys worded so
    for (const auto& [key, text] : testing_support::stringTable(language))
      if ((key.starts_with("IRKeyName_") || key.starts_with("IRKeyType_")) && english.contains(key))
        byWord[lowered(text)].push_back(key);
    std::vector<std::string> alike;
    for (const auto& [word, keys] : byWord) {
      // Meaning is measured by the English text. Two keys that English itself words alike, but for
      // case and outer blanks, make one entry here, so a translation may word them alike too. For
      // the English table each group has exactly one meaning and passes.
      std::set<std::string> meanings;
      for (const std::string& key : keys) meanings.insert(lowered(english.at(key)));
      if (meanings.size() < 2) continue;
      // Names the shared word and the keys that carry it, so that the one to reword can be picked
      // from the message.
      std::string line = word + ":";
      for (const std::string& key : keys) line += " " + key;
      alike.push_back(line);
    }
    EXPECT_TRUE(alike.empty()) << "one word for keys of different meanings:" << joined(alike);
  }
}

// Three checks on the wording of keys: a list of refused words, two appliances that must differ,
// and power keys that must not read as "on". A missing key in the first check ends the test, so
// the other two do not run then.
TEST_F(StringTablesTest, KeysReadAsTheLanguagesRemotesPrintThem) {
  // Words a reader of the language does not find on a remote or its menus:
  // a literal sense ("outside" for Exit, "jump!" for Jump), an order word
  // where the key names a thing, one word for two keys, a singular title over
  // a sheet of keys. None of them may come back.
  struct Unprinted {
    // A refused word belongs to one key of one language. Polish "Start" is refused for the Home
    // key alone and stays allowed elsewhere; the list of words equal to English even names it.
    const char* language;
    const char* key;
    const char* word;
  };
  // Each row is compared with the whole text and with its case, so a longer text that contains the
  // word passes. A row adds no demand on what the text should be instead.
  const Unprinted unprinted[] = {
      {"hi", "IRKeyType_Pause", "रोकें"},
      {"hi", "IRKeyName_Resume", "फिर से शुरू करें"},
      {"hi", "IRKeyType_Exit", "बाहर"},
      {"hi", "IRKeyName_Close", "बंद करें"},
      {"hi", "IRKeyName_Angle", "कोण"},
      {"hi", "IRKeyName_Title", "शीर्षक"},
      {"ko", "IRKeyName_VideoRecorder", "녹화기"},
      {"ko", "IRKeyName_Picture", "화면"},
      {"ko", "IRKeyName_Screen", "스크린"},
      {"ko", "IRKeyName_Still", "정지 영상"},
      {"ko", "Mobile infrared", "기기 적외선"},
      {"ko", "Scenes", "장면"},
      {"ko", "Scene", "장면"},
      {"th", "IRKeyName_Guide", "คู่มือรายการ"},
      {"th", "IRKeyName_Jump", "กระโดด"},
      {"th", "IRKeyName_Continue", "ต่อไป"},
      {"th", "IRKeyName_VideoRecorder", "เครื่องเล่นวิดีโอ"},
      {"ru", "IRKeyType_Home", "Домой"},
      {"ru", "IRKeyType_Play", "Пуск"},
      {"ru", "IRKeyName_Mix", "Смешать"},
      {"uk", "IRKeyType_Home", "Додому"},
      {"uk", "IRKeyName_More", "Більше"},
      {"de", "Extended key", "Zusatztaste"},
      {"de", "IRKeyType_Exit", "Verlassen"},
      {"de", "IRKeyType_Next", "Weiter"},
      {"de", "IRKeyType_Previous", "Vorheriger"},
      {"de", "IRKeyName_Again", "Erneut"},
      {"fr", "Extended key", "Touche supplémentaire"},
      {"fr", "IRKeyName_Again", "Encore"},
      {"es", "Extended key", "Tecla adicional"},
      {"it", "Extended key", "Tasto aggiuntivo"},
      {"nl", "Extended key", "Extra toets"},
      {"pt", "Extended key", "Tecla extra"},
      {"pl", "IRKeyName_Guide", "Przewodnik"},
      {"pl", "IRKeyName_Slow", "Zwolnij"},
      {"pl", "IRKeyType_Home", "Start"},
      {"pl", "IRKeyName_Audio", "Ścieżka dźwiękowa"},
      {"es", "IRKeyType_Power", "Encender"},
      {"tr", "IRKeyName_Tuner", "Alıcı"},
  };
  // The language and the key go into the trace because the assertions below print only texts,
  // which do not tell the row.
  for (const Unprinted& row : unprinted) {
    SCOPED_TRACE(std::string(row.language) + " " + row.key);
    // The key must exist: comparing with an absent entry would read through the end iterator,
    // hence the fatal check before the word is looked at.
    const auto table = testing_support::stringTable(row.language);
    const auto text = table.find(row.key);
    ASSERT_NE(text, table.end());
    EXPECT_NE(text->second, row.word);
  }
  // Set-top box and tuner are two appliances on one remote list.
  for (const std::string& language : languages()) {
    // Both entries are read with at(), which throws if one is missing; Google Test reports that as
    // a failure of this test.
    SCOPED_TRACE(language);
    const auto table = testing_support::stringTable(language);
    EXPECT_NE(table.at("STB"), table.at("IRKeyName_Tuner"));
  }
  // A power key switches on and off: neither it nor the TV's power key reads
  // as the word of a key that only switches on ("Encender TV" is "switch
  // the TV on").
  for (const std::string& language : languages()) {
    SCOPED_TRACE(language);
    const auto table = testing_support::stringTable(language);
    // Lowers Latin letters only, like the helper of the test above, but leaves blanks in place;
    // the trim further down takes care of those.
    auto lowered = [](std::string text) {
      for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return text;
    };
    // Three keys can mean "switch on", and a language may word them differently, so the power keys
    // are held against each of the three words.
    const std::set<std::string> switchOn = {lowered(table.at("Power On")), lowered(table.at("电源开")),
                                            lowered(table.at("IRKeyName_On"))};
    for (const char* key : {"IRKeyType_Power", "IRKeyType_TVPower", "TV Power"}) {
      SCOPED_TRACE(key);
      std::string word = table.at(key);
      // Takes the language's own word for TV out of the text, at its first place, so that the rest
      // can be compared with the bare switch-on words. "Encender TV" becomes "Encender " and,
      // trimmed and lowered, "encender". Without this step the TV's power key could never equal
      // one of them and the fault would pass.
      if (const size_t tv = word.find(table.at("TV")); tv != std::string::npos) word.erase(tv, table.at("TV").size());
      // Prints the text as the table has it, not the shortened form that was compared.
      EXPECT_FALSE(switchOn.contains(lowered(mvstring::trim(word)))) << table.at(key);
    }
  }
}

TEST_F(StringTablesTest, TheNoticeOfARemoteAlreadyInTheSceneSaysItWasThereBefore) {
  // Tapping a found remote that the current scene holds adds nothing: its
  // notice says the remote is there already, in the language's word for
  // "already" (or "already there"), never as the news of an add. Every
  // offered language has its row here.
  const std::map<std::string, std::vector<std::string>> already = {
      {"de", {"bereits", "schon"}}, {"en", {"already"}},        {"es", {"ya "}},          {"fr", {"déjà"}},
      {"hi", {"पहले से"}},           {"id", {"sudah ada"}},      {"it", {"già"}},          {"ja", {"済み", "既に", "すでに"}},
      {"ko", {"이미"}},              {"ms", {"sudah ada"}},      {"nl", {" al "}},         {"pl", {"już"}},
      {"pt", {"já"}},               {"ro", {"deja"}},           {"ru", {"уже"}},          {"th", {"มีอยู่"}},
      {"tr", {"zaten"}},            {"uk", {"уже", "вже"}},     {"vi", {"đã có"}},        {"zh-Hans", {"已在"}},
      {"zh-Hant", {"已在"}},
  };
  // The key is the lookup name exactly as the tables spell it; changing its wording here would
  // only make the lookup fail.
  const char* const key = "The remote had added to current scene";
  for (const std::string& language : languages()) {
    SCOPED_TRACE(language);
    const auto words = already.find(language);
    // Makes a newly offered language fail until it has a row, and keeps the search below from
    // reading through the end iterator.
    ASSERT_NE(words, already.end()) << "no word for \"already\" named for " << language;
    const auto table = testing_support::stringTable(language);
    ASSERT_TRUE(table.contains(key));
    const std::string& text = table.at(key);
    // The text itself is the failure message, since a reader needs the whole sentence to see which
    // word it uses for "already".
    EXPECT_TRUE(std::any_of(words->second.begin(), words->second.end(),
                            [&](const std::string& word) { return text.find(word) != std::string::npos; }))
        << text;
    // Not the word of a remote just added.
    EXPECT_NE(text, table.at("Added"));
  }
}

// For these keys the code's own text is the simplified-Chinese wording, so a table entry that
// differs would show something other than what the code says.
TEST_F(StringTablesTest, ChineseKeysReadAsThemselvesInSimplifiedChinese) {
  // A text written in Chinese is its own simplified-Chinese text.
  const auto table = testing_support::stringTable("zh-Hans");
  std::vector<std::string> changed;
  for (const std::string& key : *keys_) {
    // Searches for the UTF-8 lead bytes E4 to E9, which begin the characters U+4000 to U+9FFF; "取"
    // is E5 8F 96. Later bytes of a sequence lie between 80 and BF, so they cannot match by
    // chance. One such character is enough, so a key that mixes Chinese with Latin letters or
    // markers is checked too.
    const bool han = key.find("\xE4") != std::string::npos || key.find("\xE5") != std::string::npos ||
                     key.find("\xE6") != std::string::npos || key.find("\xE7") != std::string::npos ||
                     key.find("\xE8") != std::string::npos || key.find("\xE9") != std::string::npos;
    // A key absent from the table is passed over here; EveryKeyTheCodeUsesIsInEachTable already
    // reports it.
    auto it = table.find(key);
    if (han && it != table.end() && it->second != key) changed.push_back(key);
  }
  EXPECT_TRUE(changed.empty()) << "Chinese keys with another simplified-Chinese text:" << joined(changed);
}

// Needs no source tree: each case hands a piece of source text straight to the reader.
TEST(TextKeysTest, ReadsTheTwoFormsOnly) {
  struct Case {
    const char* source;
    std::vector<std::string> keys;
  };
  // The texts are escaped twice, once for this file and once as the source being read: \\n here is
  // \n in that source and a real line break in the key. Blanks and line breaks around the literal
  // are allowed. In the last case a quote in a character literal must not open a string, or the
  // call after it would be swallowed and "after" lost.
  const Case cases[] = {
      {"label->setText(platform::localized(\"Cancel\"));", {"Cancel"}},
      {"const char* k = platform::textKey(\"插座\"); x = localized(\"%d分钟\");", {"插座", "%d分钟"}},
      {"f(platform::localized(\n      \"a long text\"  ));", {"a long text"}},
      {"localized(\"two\\nlines \\\"quoted\\\" \\\\ end\")", {"two\nlines \"quoted\" \\ end"}},
      // Not a key: a variable, a concatenation, another function, a comment,
      // a literal that merely holds the words.
      {"localized(key); localized(\"a\" \"b\"); mylocalized(\"c\"); localizedText(\"d\");", {}},
      {"// localized(\"in a comment\")\n/* textKey(\"block\") */ x;", {}},
      {"s = \"localized(\\\"inside a literal\\\")\"; c = '\"'; t = textKey(\"after\");", {"after"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Compares the order and number of keys as well as their texts, so a key found twice or out of
    // place fails.
    EXPECT_EQ(textkeys::keysIn(c.source), c.keys);
  }
}

TEST(TextKeysTest, NamesCallsThatHoldMoreThanOneLiteral) {
  // Optional for the caller: the cases above call keysIn without it. Here it receives the calls
  // that begin with a literal but hold more than that.
  std::vector<std::string> malformed;
  const auto keys = textkeys::keysIn("a = localized(\"one\");\n  b = localized(\"two\" \"three\");\n"
                                     "c = textKey(\"x\" + y);\nd = localized(flag ? \"p\" : \"q\");\n",
                                     &malformed);
  EXPECT_EQ(keys, std::vector<std::string>{"one"});
  // Two of the three rejected calls are listed, each as its source line without the indent. The
  // one choosing between "p" and "q" starts with a variable, so it counts as a call with a
  // computed text: it gives neither a key nor an entry here.
  EXPECT_EQ(malformed, (std::vector<std::string>{"b = localized(\"two\" \"three\");", "c = textKey(\"x\" + y);"}));
}

// Pins the marker list that sameMarkers compares. If the reader missed a kind of marker, a
// translation could change it and still pass.
TEST(TextKeysTest, FormatMarkersInOrder) {

  struct Case {
    const char* text;
    std::vector<std::string> markers;
  };
  // A doubled "%%" prints a percent sign and takes no argument, so it gives no marker. The "*"
  // stays inside the marker because a width or precision given that way uses an argument of its
  // own. Numbered markers keep their number, which is how sameMarkers recognises them.
  const Case cases[] = {
      {"%d分钟", {"%d"}},
      {"%@ remotes", {"%@"}},
      {"%02lld小时%02lld分%02lld秒", {"%02lld", "%02lld", "%02lld"}},
      {"拍摄时间为:%@ (%.1f)", {"%@", "%.1f"}},
      {"100%% sure", {}},
      // Every printf flag; a space is one ("50% off" is "% o").
      {"% d, %'d, %#x, %-5s, %+d, %05.2f", {"% d", "%'d", "%#x", "%-5s", "%+d", "%05.2f"}},
      {"50% off", {"% o"}},
      {"%*d and %.*f", {"%*d", "%.*f"}},
      // A "%" that starts no conversion is a marker of its own.
      {"a lone % at the end %", {"% a", "%"}},
      {"%y %", {"%", "%"}},
      {"%1$@ and %2$d", {"%1$@", "%2$d"}},
      {"plain", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textkeys::formatMarkers(c.text), c.markers);
  }
}

// A language without a table of its own shows every text in English, never
// a Chinese key; the code's own keys all have an English text to fall back
// to. What is missing is named in one short line.
TEST_F(StringTablesTest, ALanguageWithoutATableShowsEnglishForEveryText) {
  // Esperanto: a language the settings do not offer.
  const std::string folder = MORVEK_SOURCE_DIR "/resources/strings";
  // False means no table was found, yet the language becomes the current one all the same, as the
  // next line checks: texts then fall back while the choice is kept.
  EXPECT_FALSE(platform::setLanguage("eo", folder));
  EXPECT_EQ(platform::currentLanguage(), "eo");
  const auto english = testing_support::stringTable("en");
  // A vector because the report below takes its keys in that form; the order is the sorted one of
  // the set.
  std::vector<std::string> keys(keys_->begin(), keys_->end());
  size_t han = 0;
  for (const std::string& key : keys) {
    const std::string shown = platform::localized(key);
    auto it = english.find(key);
    // A key without an English entry is expected to show as itself. For a key written in Chinese
    // this comparison would still hold, which is why the Han count is kept beside it.
    EXPECT_EQ(shown, it != english.end() ? it->second : key) << key;
    // Adds one for each lead byte from E4 to E9, the same range the simplified-Chinese test uses,
    // so a Han character counts once and not once per byte.
    for (unsigned char c : shown) han += c >= 0xE4 && c <= 0xE9 ? 1 : 0;
  }
  EXPECT_EQ(han, 0u) << "a Chinese character shows in a language without a table";
  // One Chinese key checked by name, through both ways to a text: localized() goes by the current
  // language, englishText() asks for English whatever that is.
  EXPECT_EQ(platform::localized("家人"), english.at("家人"));
  EXPECT_EQ(platform::englishText("家人"), english.at("家人"));
  // A language with a table takes English only for what it lacks.
  ASSERT_TRUE(platform::setLanguage("zh-Hans", folder));
  EXPECT_EQ(platform::localized("Cancel"), "取消");
  // With simplified Chinese current, englishText() must still give English. The key and its
  // English text differ in the product's name, so this also shows that English is looked up in its
  // table and not taken from the key.
  EXPECT_EQ(platform::englishText("For the settings to take effect, please restart WexoRemote"),
            "For the settings to take effect, please restart Morvek");
  // The current language is simplified Chinese by now; the line still speaks of "eo" and counts
  // each key passed in, so the report follows its arguments here.
  const std::string line = platform::missingTranslationsLine("eo", keys);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // More than 300 keys go in, as an earlier test requires, so a line this short can name only the
  // first few; the ", ..." checked below marks that it was cut.
  EXPECT_LT(line.size(), 300u);
  // rfind with position 0 checks the beginning of the line: the full count, the language code and
  // the quote that opens the first key named.
  EXPECT_EQ(line.rfind("strings: " + std::to_string(keys.size()) + " texts have no eo entry (shown in English): \"", 0),
            0u)
      << line;
  EXPECT_TRUE(line.ends_with(", ...")) << line;
  // The language outlives the test, so it is put back to English for the tests that run after this
  // one in the same process.
  platform::setLanguage("en", folder);
}

TEST(TextKeysTest, MissingTranslationsAreNamedFromTheCurrentTable) {
  // Installs a table of one entry directly, without a file, so the result does not depend on the
  // real tables.
  platform::setLocalizedStrings({{"Cancel", "取消"}});
  // The keys that lack an entry come back in the order they were asked for, whether they are
  // written in English or in Chinese.
  EXPECT_EQ(platform::missingTranslations({"Cancel", "Save", "删除"}), (std::vector<std::string>{"Save", "删除"}));
  EXPECT_EQ(platform::localized("Save"), "Save");
  // Removes the one-entry table again, so that no later test in the process reads its texts from
  // it.
  platform::clearLocalizedStrings();
}

}  // namespace
