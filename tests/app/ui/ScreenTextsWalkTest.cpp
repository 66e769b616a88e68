// SPDX-License-Identifier: GPL-3.0-or-later
// Every registered screen, opened as a user meets it on a navigation stack,
// in every language the settings offer: no shown text or picture is drawn
// cut, an interface in a script other than Latin shows no Latin word but the
// names kept as they are, and one that writes no Han character shows none.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/StartUp.h"
#include "app/screens/ShellScreens.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "fakes/ScriptedBoxTransport.h"
#include "model/MVScene.h"
#include "net/MVDoVavClient.h"
#include "platform/Audio.h"
#include "platform/ProjectConstants.h"
#include "platform/SimAudio.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/NoNetworkHttpClient.h"
#include "support/ShippedDatabases.h"
#include "support/qt/ShownTexts.h"
#include "tv/MVBoxService.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TableView.h"
#include "ui/kit/testing/AppHarness.h"
// Qt's "emit" keyword, defined by a Qt test of the same unity unit, would
// hide the simulated accessory's member of that name.
#pragma push_macro("emit")
#undef emit
#include "platform/SimBle.h"
#pragma pop_macro("emit")

namespace {

// The Latin words the interfaces in other scripts keep: names of the application,
// its accessory and products, units, and words written so on the screens.
const std::set<std::string> kKeptLatinWords = {
    "Morvek", "PinDle", "MorVek_Socket",  // the application, its accessory, the socket's own network
    "OK", "TV", "Smart", "Super", "All", "Other", "DIY", "IPTV", "DVD", "WiFi", "Wi", "Fi", "App", "app", "AP",
    "ID", "ms", "Hz", "kHz", "dB", "IR", "USB",
    "QR", "OTT", "STB",  // abbreviations read in Latin letters in every language
};
// The Han texts the English interface keeps: each language's name in its
// own words on the language row.
const std::set<std::string> kKeptHanTexts = {"简体中文", "繁體中文", "日本語"};

// Views showing stored data (brand names and the shipped templates' names,
// as stored whatever the interface's language), by screen: a table's rows
// (no identifier) or the view of an identifier. They are not the
// interface's words.
const std::set<std::pair<std::string, std::string>> kStoredData = {
    {"remote/BrandTableList", ""},
    {"remote/diy", "remoteTemplateField"},
};

class WalkRoot final : public ui::ViewController {};

class ScreenTextsWalkTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    resetProcessState();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    audio_ = std::make_shared<platform::SimAudio>();
    audio_->simSession()->setOutputPorts({"Speaker"});
    platform::setAudioPlatform(audio_);
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    // Nothing leaves the machine: no web service answers, the box service
    // reaches no box, and the sockets are looked for on loopback only.
    platform::setHttpClient(std::make_shared<testing_support::NoNetworkHttpClient>(
        testing_support::NoNetworkHttpClient::Mode::Refused));
    MVBoxService::resetForTesting(
        MVBoxService::create(MVBoxService::Config(), std::make_shared<testing_support::ScriptedBoxTransport>()));
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(std::string(project::kSocketEndpointsKey),
                       Json{{"brokerHost", "127.0.0.1"}, {"discoveryHost", "127.0.0.1"}});
    defaults.synchronize();
    registerShellScreens();
    auto scene = std::make_shared<MVScene>();
    scene->_id = "walk-scene";
    scene->_name = "101";
    store()->saveScene(scene);
    store()->setCurScene(scene);
  }

  void TearDown() override {
    close();
    platform::setLanguage("en");
    resetProcessState();
    loop().runUntilIdle();
    MVBoxService::resetForTesting();
    platform::setHttpClient(nullptr);
    platform::setBlePlatform(nullptr);
    platform::setAudioPlatform(nullptr);
  }

  static void resetProcessState() {
    MVDataManager::resetForTesting();
    MorvekBlueStd::resetForTesting();
    MVAudioIrDevice::resetForTesting();
    MVDoVavClient::resetForTesting();
  }
  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // The screen pushed over a root screen, as a user reaches it.
  void open(const ui::ViewControllerPtr& screen) {
    auto nav = ui::make<ui::NavigationController>(ui::make<WalkRoot>());
    setRoot(nav);
    nav->push(screen, false);
    settle();
    runUntilIdle();
    settle();
  }
  void close() {
    window().setRootViewController(nullptr);
    loop().runUntilIdle();
  }

  struct Screen {
    std::string name;
    std::function<ui::ViewControllerPtr()> make;
  };
  static std::vector<Screen> registeredScreens() {
    std::vector<Screen> out;
    for (const auto& [storyboard, identifier] : ui::Storyboard::scenes())
      out.push_back({storyboard + "/" + identifier,
                     [storyboard, identifier] { return ui::Storyboard::instantiate(storyboard, identifier); }});
    for (const auto& name : ui::Storyboard::classes())
      out.push_back({name, [name] { return ui::Storyboard::make(name); }});
    return out;
  }

  std::shared_ptr<platform::SimAudio> audio_;
  std::shared_ptr<platform::SimBle> ble_;
};

// How a language's screens are read: whether a Han character or a Latin
// word (beyond the kept names) belongs to its words.
struct Language {
  const char* code;
  bool han;    // Chinese and Japanese write Han characters
  bool latin;  // written in the Latin script
};
std::ostream& operator<<(std::ostream& out, const Language& language) { return out << language.code; }

// Every language the settings offer.
const Language kLanguages[] = {
    {"en", false, true},       {"zh-Hans", true, false}, {"zh-Hant", true, false}, {"ko", false, false},
    {"ja", true, false},       {"it", false, true},      {"de", false, true},      {"fr", false, true},
    {"ru", false, false},      {"tr", false, true},      {"pt", false, true},      {"es", false, true},
    {"pl", false, true},       {"ro", false, true},      {"id", false, true},      {"hi", false, false},
    {"vi", false, true},       {"th", false, false},     {"ms", false, true},      {"nl", false, true},
    {"uk", false, false},
};

class ScreenTextsWalkInLanguageTest : public ScreenTextsWalkTest, public ::testing::WithParamInterface<Language> {};

TEST_F(ScreenTextsWalkTest, EveryOfferedLanguageIsWalked) {
  std::set<std::string> walked;
  for (const Language& language : kLanguages) walked.insert(language.code);
  for (const auto& language : startup::interfaceLanguages()) EXPECT_TRUE(walked.count(std::string(language.code))) << language.code;
  EXPECT_EQ(walked.size(), startup::interfaceLanguages().size());
}

TEST_P(ScreenTextsWalkInLanguageTest, EveryRegisteredScreenShowsItsTextsWholeInOneLanguage) {
  const Language& language = GetParam();
  const auto screens = registeredScreens();
  ASSERT_GT(screens.size(), 60u);
  ASSERT_TRUE(platform::setLanguage(language.code));
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::string(language.code) + " " + screen.name);
    open(screen.make());
    EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{});
    EXPECT_EQ(testing_support::cutPictures(window()), std::vector<std::string>{});
    // Stored rows are hidden while the interface's own words are read.
    std::vector<ui::View*> storedRows;
    for (const auto& [name, identifier] : kStoredData) {
      if (name != screen.name) continue;
      ui::test::detail::walk(window(), [&](ui::View& v) {
        const bool stored = identifier.empty() ? dynamic_cast<ui::TableViewCell*>(&v) != nullptr
                                               : v.identifier() == identifier;
        if (stored && !v.isHidden()) storedRows.push_back(&v);
      });
    }
    for (auto* row : storedRows) row->setHidden(true);
    if (!language.han) {
      auto texts = testing_support::hanTexts(window());
      std::erase_if(texts, [](const std::string& t) { return kKeptHanTexts.count(t) > 0; });
      EXPECT_EQ(texts, std::vector<std::string>{});
    }
    if (!language.latin) {
      auto words = testing_support::latinWords(window());
      std::erase_if(words, [](const std::string& w) { return kKeptLatinWords.count(w) > 0; });
      EXPECT_EQ(words, std::vector<std::string>{});
    }
    for (auto* row : storedRows) row->setHidden(false);
    close();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenTextsWalkInLanguageTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           std::string name = info.param.code;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
