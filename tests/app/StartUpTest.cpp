// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up without the user interface: the interface language fixed before
// the framework starts, the first-launch defaults, the languages of the data
// manager, the string table chosen and the store link.
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/StartUp.h"
#include "emitters/MVAudioIrDevice.h"
#include "net/MVDoVavSdk.h"
#include "platform/Clock.h"
#include "platform/DeviceFacts.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"
#include "platform/WifiInfo.h"
#include "store/MVAirRemoteStateManager.h"
#include "store/MVDataManager.h"
#include "store/StoreFixture.h"

namespace {

// A fresh Documents folder with the shipped databases, its user defaults, a
// virtual clock and device facts whose preferred languages the test sets.
// launch() does what the entry function and the launch handler do for the
// language: fix it, then configure the application.
class StartUpTest : public store_test::StoreTest {
 protected:
  // The platform and the test share one facts object, so a later setPreferredLanguages() takes
  // effect without installing it again.
  void SetUp() override {
    StoreTest::SetUp();
    facts_ = std::make_shared<platform::SettableDeviceFacts>();
    platform::setDeviceFacts(facts_);
  }

  // Asked for at each use and not kept, because the tests reset the manager in between.
  std::shared_ptr<MVDataManager> manager() { return store(); }

  struct Launch {
    std::optional<std::string> fixedLanguage;
    int32_t interfaceLanguage;
  };
  // The order matters on a first launch: configApp derives the language from what fixLanguage has
  // left. For "sv-SE" this gives 2 on 9.0, but -1 on 8.4, where nothing is fixed.
  Launch launch(const std::string& systemVersion) {
    Launch result;
    result.fixedLanguage = startup::fixLanguage(systemVersion);
    result.interfaceLanguage = startup::configApp();
    return result;
  }
  // A new process on the same folder: the store and every value not
  // synchronised are gone.
  void relaunch() { restart(); }

  std::shared_ptr<platform::SettableDeviceFacts> facts_;
};

// ---------------------------------------------------------------- the language

TEST_F(StartUpTest, LanguageAtLaunch) {
  struct Case {
    const char* name;
    std::vector<std::string> deviceLanguages;
    const char* systemVersion;
    // nullopt leaves the key absent, which is not the same as storing 0: a first launch then takes
    // the language from the preferred list.
    std::optional<int> storedLanguage;  // from an earlier launch ("hasLaunchedOnce" set)
    bool launchedBefore;
    // nullopt means that the key must not exist at all, as on a first launch below release 9.
    std::optional<Json> appleLanguages;  // what the entry function leaves
    int64_t language;                    // "Language" afterwards
    int32_t interfaceLanguage;
    // Differs from the interface language where that is 8 or more: Vietnamese is 16 for the
    // interface and -1 for the data.
    int32_t dataLanguage;
  };
  const std::vector<Case> cases = {
      // No index for Swedish: the list becomes English, which the first
      // configuration then reads as 2.
      {"Swedish, first launch, 9.0", {"sv-SE"}, "9.0", std::nullopt, false, Json::array({"en"}), 2, 2, 2},
      {"Swedish, first launch, 8.4", {"sv-SE"}, "8.4", std::nullopt, false, std::nullopt, -1, -1, -1},
      {"Hong Kong Chinese reads as simplified Chinese", {"zh-HK"}, "9.0", std::nullopt, false,
       Json::array({"zh-Hans"}), 0, 0, 0},
      {"Hong Kong Chinese, 8.4", {"zh-HK"}, "8.4", std::nullopt, false, std::nullopt, 0, 0, 0},
      {"French, first launch, 8.4", {"fr-FR"}, "8.4", std::nullopt, false, std::nullopt, 7, 7, 7},
      {"Vietnamese chosen earlier", {"en-US"}, "9.0", 16, true, Json::array({"vi"}), 16, 16, -1},
      {"Vietnamese chosen earlier, 8.4", {"en-US"}, "8.4", 16, true, Json::array({"vi"}), 16, 16, -1},
      // Once launched, an absent "Language" reads 0, while the entry
      // function still follows the device.
      {"no Language after the first launch", {"fr-FR"}, "9.0", std::nullopt, true, Json::array({"fr"}), 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder, which lasts until the end of the iteration.
    testing_support::DocumentsFolder documents;
    ASSERT_TRUE(documents.copyShippedDatabases());
    MVDataManager::resetForTesting();
    // A launch sets "hasLaunchedOnce". Without fresh defaults, the next case meant as a first
    // launch would run as a later one.
    platform::UserDefaults::resetForTesting(documents.path().string());
    facts_->setPreferredLanguages(c.deviceLanguages);
    if (c.launchedBefore) {
      EXPECT_TRUE(defaults().setBool("hasLaunchedOnce", true));
    }
    if (c.storedLanguage) {
      EXPECT_TRUE(defaults().setInteger("Language", *c.storedLanguage));
    }

    auto result = launch(c.systemVersion);

    // Compares optionals, so an absent list and an empty one are told apart.
    EXPECT_EQ(defaults().objectForKey("AppleLanguages"), c.appleLanguages);
    EXPECT_EQ(defaults().integerForKey("Language"), c.language);
    EXPECT_EQ(result.interfaceLanguage, c.interfaceLanguage);
    EXPECT_EQ(manager()->uiCurLang, c.interfaceLanguage);
    EXPECT_EQ(manager()->curLang(), c.dataLanguage);
    // Dropped while the folder of this case still exists, since documents goes out of scope right
    // after.
    MVDataManager::resetForTesting();
  }
}

// The first launch on 8.4 fixes nothing but stores -1 as "Language" and marks the application as
// launched. That mark makes the second launch fix the list, and -1 stands for English there.
TEST_F(StartUpTest, SwedishOnAnOlderSystemGetsEnglishFromTheSecondLaunch) {
  facts_->setPreferredLanguages({"sv-SE"});
  launch("8.4");
  EXPECT_EQ(defaults().objectForKey("AppleLanguages"), std::nullopt);

  relaunch();
  auto second = launch("8.4");

  EXPECT_EQ(second.fixedLanguage, "en");
  EXPECT_EQ(defaults().objectForKey("AppleLanguages"), Json::array({"en"}));
  // The list and the index part here: once launched, configApp takes the stored -1 and does not
  // derive the index again from the new "en", so the interface index stays -1 as well.
  EXPECT_EQ(defaults().integerForKey("Language"), -1);
  EXPECT_EQ(manager()->uiCurLang, -1);
  EXPECT_EQ(manager()->curLang(), -1);
}

TEST_F(StartUpTest, EveryLanguageOfTheTableReadsBackAsItsIndex) {
  // The code written for a chosen language is the one the device language
  // is recognised by at the next start: index -> code -> index.
  EXPECT_TRUE(defaults().setBool("hasLaunchedOnce", true));
  // Runs through the whole table, including 8 to 20, for which the data manager would answer -1.
  for (int32_t index = 0; index <= 20; ++index) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(defaults().setInteger("Language", index));
    auto code = startup::fixLanguage("9.0");
    ASSERT_TRUE(code);
    EXPECT_EQ(defaults().objectForKey("AppleLanguages"), Json::array({*code}));
    // Reads the list just written. For 16, fixLanguage stores "vi" and fetchCurrentLang must find
    // 16 again; two rows with the same code, or a code that is not recognised, would fail here.
    EXPECT_EQ(MVDoVavSdk::fetchCurrentLang(), index) << *code;
  }
  // No language and any index outside the table give English.
  for (int32_t index : {-1, 21, 99, -7}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(defaults().setInteger("Language", index));
    EXPECT_EQ(startup::fixLanguage("9.0"), "en");
  }
}

TEST_F(StartUpTest, LanguagesByIndexWithTheirNamesAndCodes) {
  struct Row {
    int32_t index;
    const char* name;
    const char* code;
  };
  const std::vector<Row> table = {
      {0, "简体中文", "zh-Hans"},  {1, "繁體中文", "zh-Hant"},      {2, "English", "en"},       {3, "한국어", "ko"},
      {4, "日本語", "ja"},         {5, "Italiano", "it"},           {6, "Deutsch", "de"},       {7, "Français", "fr"},
      {8, "Русский", "ru"},        {9, "Türkçe", "tr"},             {10, "português", "pt"},    {11, "español", "es"},
      {12, "Polski", "pl"},        {13, "Română", "ro"},            {14, "Bahasa Indonesia", "id"},
      {15, "हिन्दी", "hi"},          {16, "Tiếng Việt", "vi"},        {17, "ไทย", "th"},           {18, "bahasa Melayu", "ms"},
      {19, "Nederlands", "nl"},    {20, "українська мова", "uk"},
  };
  const auto languages = startup::interfaceLanguages();
  // Stops the test on a mismatch, because the loop indexes languages by the size of the table.
  ASSERT_EQ(languages.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const Row& row = table[i];
    SCOPED_TRACE(row.index);
    // The list is in index order: a position of the settings' sheet is the index.
    EXPECT_EQ(languages[i].index, row.index);
    EXPECT_EQ(languages[i].name, row.name);
    EXPECT_EQ(languages[i].code, row.code);
    // The list and the two lookups by index are separate ways to the same rows, so each row is
    // checked through all three.
    EXPECT_EQ(startup::languageName(row.index), row.name);
    EXPECT_EQ(startup::languageCode(row.index), row.code);
  }
  // -1 and anything else outside the table stand for English.
  for (int32_t index : {-1, 21, 99, -7}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(startup::languageName(index), "English");
    EXPECT_EQ(startup::languageCode(index), "en");
  }
}

// The language is fixed if the application was launched before or the major release is at least 9.
// "10.0" and "12.4.1" need a comparison by number, since as text they sort before "9.0". "9"
// without a minor part counts, and "8.9.9" stays below.
TEST_F(StartUpTest, EntryFunctionFixesTheLanguageOnceLaunchedOrFromRelease9) {
  struct Case {
    bool launchedBefore;
    const char* systemVersion;
    bool fixes;
  };
  const std::vector<Case> cases = {
      {false, "9.0", true},  {false, "9", true},    {false, "10.0", true}, {false, "12.4.1", true},
      {false, "8.4", false}, {false, "8.9.9", false}, {false, "7.1", false}, {true, "8.4", true},
      {true, "9.0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.systemVersion) + (c.launchedBefore ? " launched before" : " first launch"));
    EXPECT_EQ(startup::shouldFixLanguage(c.launchedBefore, c.systemVersion), c.fixes);
    // The cases share one set of defaults. The list written for "12.4.1" would otherwise still be
    // there for "8.4", which must leave none.
    EXPECT_TRUE(defaults().removeObjectForKey("AppleLanguages"));
    EXPECT_TRUE(defaults().setBool("hasLaunchedOnce", c.launchedBefore));
    // fixLanguage reads the flag from the defaults, whereas shouldFixLanguage takes it as an
    // argument. The rule, the returned code and the stored list must agree.
    EXPECT_EQ(startup::fixLanguage(c.systemVersion).has_value(), c.fixes);
    EXPECT_EQ(defaults().objectForKey("AppleLanguages").has_value(), c.fixes);
  }
}

// configApp is not called here, so the list can survive the relaunch only if fixLanguage
// synchronises it itself.
TEST_F(StartUpTest, FixedLanguageIsSynchronised) {
  facts_->setPreferredLanguages({"de-DE"});
  startup::fixLanguage("9.0");
  relaunch();
  EXPECT_EQ(defaults().objectForKey("AppleLanguages"), Json::array({"de"}));
}

TEST_F(StartUpTest, DataLanguageFollowsTheInterfaceLanguageBelowEight) {
  struct Case {
    int32_t interfaceLanguage;
    int32_t dataLanguage;
  };
  // Marks a later launch, so that configApp takes the stored index and not the device's language.
  EXPECT_TRUE(defaults().setBool("hasLaunchedOnce", true));
  // 7 is the last index the data manager follows and 8 the first it does not. Nothing is reset
  // between the rows, so the step from 7 to 8 also shows that the old data language is replaced by
  // -1 and not kept.
  for (const Case& c : std::vector<Case>{{0, 0}, {7, 7}, {8, -1}, {20, -1}, {-1, -1}}) {
    SCOPED_TRACE(c.interfaceLanguage);
    EXPECT_TRUE(defaults().setInteger("Language", c.interfaceLanguage));
    EXPECT_EQ(startup::configApp(), c.interfaceLanguage);
    EXPECT_EQ(manager()->uiCurLang, c.interfaceLanguage);
    EXPECT_EQ(manager()->curLang(), c.dataLanguage);
  }
}

// The sources are asked in turn: the first entry of the stored list, the first device language,
// then "en". An empty list counts as none. The entry is passed on whole, so "zh-Hans-CN" is not
// shortened to "zh-Hans".
TEST_F(StartUpTest, StringTableFollowsTheStoredListElseTheDevice) {
  struct Case {
    const char* name;
    std::optional<Json> appleLanguages;
    std::vector<std::string> deviceLanguages;
    const char* table;
  };
  const std::vector<Case> cases = {
      {"stored list", Json::array({"zh-Hant"}), {"fr-FR"}, "zh-Hant"},
      {"no list", std::nullopt, {"zh-Hans-CN", "en"}, "zh-Hans-CN"},
      {"empty list", Json::array(), {"de-DE"}, "de-DE"},
      {"nothing known", std::nullopt, {}, "en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without a list has to remove the key: "zh-Hant" of the first row would otherwise
    // answer for the second.
    if (c.appleLanguages) {
      EXPECT_TRUE(defaults().setArray("AppleLanguages", *c.appleLanguages));
    }
    else EXPECT_TRUE(defaults().removeObjectForKey("AppleLanguages"));
    facts_->setPreferredLanguages(c.deviceLanguages);
    EXPECT_EQ(startup::stringTableLanguage(), c.table);
  }
}

// ---------------------------------------------------------------- first-launch defaults

TEST_F(StartUpTest, DefaultsAreWrittenAtTheFirstLaunchOnly) {
  auto wifi = std::make_shared<platform::SettableWifiInfo>();
  wifi->setCurrentSSID("HomeNet");
  // Installed before the launch, which records the network it finds.
  platform::setWifiInfo(wifi);
  facts_->setPreferredLanguages({"ja-JP"});

  launch("9.0");
  relaunch();  // everything written was synchronised
  EXPECT_TRUE(defaults().boolForKey("hasLaunchedOnce"));
  EXPECT_TRUE(defaults().boolForKey("Portrait"));
  EXPECT_EQ(defaults().integerForKey("Volume"), 100);
  EXPECT_EQ(defaults().integerForKey("Interval"), 300);
  // The index of "ja", derived from the device language "ja-JP".
  EXPECT_EQ(defaults().integerForKey("Language"), 4);
  EXPECT_EQ(manager()->getWiFiInfos(), (std::vector<std::string>{"HomeNet"}));

  // The settings change them; the next launches leave them, also when the
  // device language changed meanwhile.
  EXPECT_TRUE(defaults().setInteger("Volume", 40));
  EXPECT_TRUE(defaults().setInteger("Interval", 500));
  EXPECT_TRUE(defaults().setBool("Portrait", false));
  // Needed because a relaunch drops what was not synchronised; the values of the first launch, 100
  // and 300, would then come back and the loop would fail.
  EXPECT_TRUE(defaults().synchronize());
  facts_->setPreferredLanguages({"ko-KR"});
  wifi->setCurrentSSID("Office");
  // Two further launches, so that an effect which shows only on a repeated launch is caught too.
  for (int launchNumber = 2; launchNumber <= 3; ++launchNumber) {
    SCOPED_TRACE(launchNumber);
    relaunch();
    auto result = launch("9.0");
    EXPECT_EQ(defaults().integerForKey("Volume"), 40);
    EXPECT_EQ(defaults().integerForKey("Interval"), 500);
    EXPECT_FALSE(defaults().boolForKey("Portrait"));
    // Korean would be 3. The stored index wins over the device once the application has been
    // launched.
    EXPECT_EQ(defaults().integerForKey("Language"), 4);
    EXPECT_EQ(result.interfaceLanguage, 4);
  }
  // Unlike the defaults, the network is recorded at later launches as well. Launches 2 and 3 both
  // saw "Office", yet it is listed once, after the older entry.
  EXPECT_EQ(manager()->getWiFiInfos(), (std::vector<std::string>{"HomeNet", "Office"}));
}

// Settings that cannot be read at start are not a first launch: nothing is
// written for one, and once the file is back the user's values stand.
TEST_F(StartUpTest, UnreadSettingsAreNoFirstLaunch) {
  // The device speaks Japanese (4, "ja") and the user chose German (6, "de"), so each result below
  // shows which of the two sources answered.
  facts_->setPreferredLanguages({"ja-JP"});
  const Json users = {{"hasLaunchedOnce", true}, {"Language", 6},  {"AppleLanguages", Json::array({"de"})},
                      {"Volume", 40},            {"Interval", 800}, {"Portrait", false}};
  for (const auto& [key, value] : users.items()) EXPECT_TRUE(defaults().setObject(key, value));
  ASSERT_TRUE(defaults().synchronize());
  const std::filesystem::path file = defaults().filePath();
  const std::filesystem::path aside = file.string() + ".away";
  // Moved aside and not deleted, since the end of the test needs the user's own file back.
  std::filesystem::rename(file, aside);
  std::filesystem::create_directory(file);  // a folder in its place cannot be read, whoever runs the test
  relaunch();
  // The checks below mean something only if the defaults really are in the unread state.
  ASSERT_TRUE(defaults().isUnread());

  const auto result = launch("9.0");
  // On 9.0 even a first launch fixes the language, so the missing result comes from the unread
  // settings and not from the version rule.
  EXPECT_EQ(result.fixedLanguage, std::nullopt);
  EXPECT_EQ(result.interfaceLanguage, 4) << "the system's language serves meanwhile";
  EXPECT_EQ(startup::stringTableLanguage(), "ja") << "for the texts too";
  EXPECT_EQ(manager()->uiCurLang, 4);
  // Memory must stay empty too. A first-launch value kept here, such as a volume of 100, could
  // reach the file at the synchronize() below and replace the user's 40.
  EXPECT_TRUE(defaults().dictionaryRepresentation().empty()) << defaults().dictionaryRepresentation().dump();

  // The folder has to go before the file can take its name again. remove() takes only an empty
  // folder, so anything written into it would make this step throw.
  std::filesystem::remove(file);
  std::filesystem::rename(aside, file);
  ASSERT_TRUE(defaults().synchronize());
  relaunch();
  const auto later = launch("9.0");
  EXPECT_EQ(later.interfaceLanguage, 6);
  // "AppleLanguages" is compared as well, although this launch fixes the language again: index 6
  // gives "de", the value already stored.
  for (const auto& [key, value] : users.items()) EXPECT_EQ(defaults().objectForKey(key), value) << key;
}

// ---------------------------------------------------------------- the store link

TEST_F(StartUpTest, StoreLinkByInterfaceLanguage) {
  struct Case {
    int32_t interfaceLanguage;
    const char* path;
  };
  const std::vector<Case> cases = {
      {0, "/cn/app/wexoremote/id583920174&mt=8"},  {15, "/in/app/wexoremote/id583920174&mt=8"},
      {16, "/vi/app/wexoremote/id583920174&mt=8"}, {18, "/my/app/wexoremote/id583920174&mt=8"},
      {20, "/ua/app/wexoremote/id583920174&mt=8"}, {-1, "/us/app/wexoremote/id583920174&mt=8"},
      {21, "/us/app/wexoremote/id583920174&mt=8"}, {-2, "/us/app/wexoremote/id583920174&mt=8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interfaceLanguage);
    EXPECT_EQ(startup::getAppStoreUrl(c.interfaceLanguage), std::string(project::kStoreHost) + c.path);
  }
}

TEST_F(StartUpTest, VietnameseChosenEarlierGivesTheVietnameseStore) {
  EXPECT_TRUE(defaults().setBool("hasLaunchedOnce", true));
  EXPECT_TRUE(defaults().setInteger("Language", 16));
  auto result = launch("9.0");
  // Takes uiCurLang because curLang() is -1 for Vietnamese, and -1 would lead to the store of the
  // United States.
  EXPECT_EQ(startup::storeCountry(manager()->uiCurLang), "vi");
  EXPECT_EQ(startup::getAppStoreUrl(result.interfaceLanguage),
            std::string(project::kStoreHost) + "/vi/app/wexoremote/id583920174&mt=8");
}

}  // namespace
