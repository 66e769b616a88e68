// SPDX-License-Identifier: GPL-3.0-or-later
// Texts that hold a count take the form of the count's plural category in
// the current language, by ICU's plural rules and the forms the shipped
// tables write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/PluralText.h"
#include "platform/Strings.h"

#ifndef MORVEK_SOURCE_DIR
#error "MORVEK_SOURCE_DIR names the source tree"
#endif

namespace {

const char* const kTables = MORVEK_SOURCE_DIR "/resources/strings";

class PluralTextTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::setLanguage("en", ""); }
};

TEST_F(PluralTextTest, TheCategoriesComeFromTheLanguagesRules) {
  struct Case {
    const char* language;
    std::vector<std::string> categories;  // of 0, 1, 2, 4, 5, 11, 21, 22, 101, 112
  };
  const Case cases[] = {
      {"ru", {"many", "one", "few", "few", "many", "many", "one", "few", "one", "many"}},
      {"uk", {"many", "one", "few", "few", "many", "many", "one", "few", "one", "many"}},
      {"pl", {"many", "one", "few", "few", "many", "many", "many", "few", "many", "many"}},
      {"ro", {"few", "one", "few", "few", "few", "few", "other", "other", "few", "few"}},
      {"de", {"other", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
      {"en", {"other", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
      {"fr", {"one", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
      {"ja", {"other", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
      {"zh-Hans", {"other", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
  };
  const int64_t counts[] = {0, 1, 2, 4, 5, 11, 21, 22, 101, 112};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    std::vector<std::string> categories;
    for (int64_t n : counts) categories.push_back(platform::pluralCategory(c.language, n));
    EXPECT_EQ(categories, c.categories);
  }
  // A code ICU does not know reads every count as "other".
  EXPECT_EQ(platform::pluralCategory("not a language", 1), "other");
}

TEST_F(PluralTextTest, RemotesCountInEachLanguagesForms) {
  struct Case {
    const char* language;
    std::vector<std::string> texts;  // 1, 2, 4, 5, 11, 21, 22 remotes
  };
  const Case cases[] = {
      {"ru", {"1 пульт", "2 пульта", "4 пульта", "5 пультов", "11 пультов", "21 пульт", "22 пульта"}},
      {"pl", {"1 pilot", "2 piloty", "4 piloty", "5 pilotów", "11 pilotów", "21 pilotów", "22 piloty"}},
      {"uk", {"1 пульт", "2 пульти", "4 пульти", "5 пультів", "11 пультів", "21 пульт", "22 пульти"}},
      {"de",
       {"1 Fernbedienung", "2 Fernbedienungen", "4 Fernbedienungen", "5 Fernbedienungen", "11 Fernbedienungen",
        "21 Fernbedienungen", "22 Fernbedienungen"}},
      {"ja", {"リモコン1台", "リモコン2台", "リモコン4台", "リモコン5台", "リモコン11台", "リモコン21台", "リモコン22台"}},
      {"en", {"1 remote", "2 remotes", "4 remotes", "5 remotes", "11 remotes", "21 remotes", "22 remotes"}},
      {"zh-Hans", {"1 个遥控器", "2 个遥控器", "4 个遥控器", "5 个遥控器", "11 个遥控器", "21 个遥控器", "22 个遥控器"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(platform::setLanguage(c.language, kTables));
    std::vector<std::string> texts;
    for (int64_t n : {1, 2, 4, 5, 11, 21, 22}) texts.push_back(platform::pluralText("%ld remotes", n));
    EXPECT_EQ(texts, c.texts);
  }
}

// English reads a count of one in the singular, in every text that holds a
// count (each key a shipped table writes in forms): "1 remote", "1 coin",
// "1 member".
TEST_F(PluralTextTest, EnglishCountsOfOneReadInTheSingular) {
  std::set<std::string> counted;
  for (const auto& file : std::filesystem::directory_iterator(kTables)) {
    std::ifstream in(file.path());
    const Json table = Json::parse(in);
    for (const auto& item : table.items())
      if (const auto bar = item.key().rfind('|'); bar != std::string::npos) counted.insert(item.key().substr(0, bar));
  }
  ASSERT_GE(counted.size(), 7u);
  ASSERT_TRUE(platform::setLanguage("en", kTables));
  // The text for `count` things, its "%@" holding the count too.
  const auto countText = [](const std::string& key, int64_t count) {
    return platform::format(platform::pluralText(key, count), {std::to_string(count)});
  };
  for (const auto& key : counted) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(platform::hasTranslation(key + "|one")) << "no English singular";
  }
  struct Case {
    const char* key;
    std::vector<std::string> texts;  // 1, 2, 21 things
  };
  const Case cases[] = {
      {"%ld remotes", {"1 remote", "2 remotes", "21 remotes"}},
      {"%@金币", {"1 coin", "2 coins", "21 coins"}},
      {"已有%d金币", {"1 coin", "2 coins", "21 coins"}},
      {"共%@人", {"1 member", "2 members", "21 members"}},
      {"Finished %d group signals", {"Finished 1 group signal", "Finished 2 group signals", "Finished 21 group signals"}},
      {"还差%d金币才可以兑换，请继续努力！",
       {"1 more coin needed to redeem, keep going!", "2 more coins needed to redeem, keep going!",
        "21 more coins needed to redeem, keep going!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<std::string> texts;
    for (int64_t n : {1, 2, 21}) texts.push_back(countText(c.key, n));
    EXPECT_EQ(texts, c.texts);
  }
}

// Where a table lacks a category's form, its own text stands for it; a
// table without the key falls back to the English forms; without either the
// key itself holds the number.
TEST_F(PluralTextTest, AMissingFormFallsBackToTheLanguagesOwnText) {
  platform::setLanguage("ru", "");
  platform::setLocalizedStrings({{"%d coins", "Монет: %d"}, {"%lld items|one", "%lld штука"}});
  EXPECT_EQ(platform::pluralText("%d coins", 1), "Монет: 1");
  EXPECT_EQ(platform::pluralText("%d coins", 5), "Монет: 5");
  EXPECT_EQ(platform::pluralText("%lld items", 21), "21 штука");
  EXPECT_EQ(platform::pluralText("%d left of %ld", 3), "3 left of 3");
  // A number marker that is not a count marker stays.
  EXPECT_EQ(platform::pluralText("%@ and %s: %d", 2), "%@ and %s: 2");
  platform::clearLocalizedStrings();
}

}  // namespace
