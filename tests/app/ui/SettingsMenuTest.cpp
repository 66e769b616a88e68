// SPDX-License-Identifier: GPL-3.0-or-later
// The settings menu driven as a user would: its sections and rows, the
// details read from the defaults and the data manager, where each row and
// the scan button lead, the "Device Selection" dialog in both forms, the
// orientation toggle and the language sheet, with what reached the defaults
// file after each.
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/screens/LoginViewController.h"
#include "app/screens/SettingsImageNames.h"
#include "platform/Bundle.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "store/WriteFailure.h"
#include "support/NoNetworkHttpClient.h"
#include "support/TempDir.h"
#include "support/qt/ShownTexts.h"
#include "app/ui/SettingsFixture.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Window.h"
#include "ui/widgets/RotationRule.h"

namespace settings_test {
namespace {

using Menu = MoreTableViewController;

bool shows(const ui::Image& image, const std::string& name) {
  return !image.isNull() && image.sameAs(ui::Image::named(name));
}

class SettingsMenuTest : public SettingsTest {
 protected:
  // Taps the item's row, or (item -1) the scan button of the bar.
  void tapItemOrScan(int item) {
    if (item >= 0) {
      tapItem(item);
      return;
    }
    const auto& right = nav().navigationBar()->rightViews();
    ASSERT_EQ(right.size(), 1u);
    ASSERT_TRUE(tap(*right.front()));
    settle();
  }
};

TEST_F(SettingsMenuTest, FourSectionsOfTwelveRowsPushedOverTheHomeScreenWithTheBarShown) {
  openMenu();
  EXPECT_EQ(stack().back(), "more");
  EXPECT_FALSE(nav().isNavigationBarHidden());
  EXPECT_EQ(menu().sectionTitles(), (std::vector<std::string>{"My", "Settings", "About", "Help"}));
  ASSERT_EQ(table().numberOfSections(), 4);
  const std::vector<int> rows = {6, 3, 2, 1};
  const std::vector<std::string> titles = {"Account",     "Config sync", "Advices/Feedback",  "Standard remote manager",
                                           "Family",      "Rewards",     "Device",            "Advanced Settings",
                                           "Orientation", "Version",     "App Language",      "FAQ"};
  for (int section = 0; section < 4; ++section)
    EXPECT_EQ(table().numberOfRowsInSection(section), rows[static_cast<size_t>(section)]) << section;
  for (int item = 0; item < Menu::kItemCount; ++item) {
    SCOPED_TRACE(titles[static_cast<size_t>(item)]);
    auto c = cell(item);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->reuseIdentifier(), Menu::kCellIdentifier);
    EXPECT_EQ(c->style(), ui::TableViewCell::Style::Value1);
    EXPECT_EQ(c->textLabel()->text(), titles[static_cast<size_t>(item)]);
    EXPECT_EQ(c->selectionStyle(), ui::TableViewCell::SelectionStyle::None);
    EXPECT_EQ(c->accessoryType(), item == Item::kVersion ? ui::TableViewCell::Accessory::None
                                                         : ui::TableViewCell::Accessory::DisclosureIndicator);
  }
  // The orientation picture is a square as high as the row.
  auto picture = cell(Item::kOrientation)->accessoryView();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame().height(), table().rowHeight());
  EXPECT_EQ(picture->frame().width(), table().rowHeight());
  // The scan button of the bar.
  auto scan = menu().navigationItem().rightBarButtonItem();
  ASSERT_TRUE(scan);
  EXPECT_TRUE(shows(scan->image(), settings::images::kScan));
  saveSnapshot("settings-menu.png");
}

TEST_F(SettingsMenuTest, DetailsFromTheDefaultsAndTheDataManager) {
  deviceFacts().setModel("Morvek Test Phone");
  struct Row {
    const char* name;
    std::function<void(SettingsMenuTest&)> given;
    int item;
    std::string detail;
    const char* picture = nullptr;
  };
  const std::string version =
      platform::Bundle::main().shortVersion() + " (" + platform::Bundle::main().buildVersion() + ")";
  const std::vector<Row> rows = {
      {"logged in", [](auto&) { logIn("Ann"); }, Item::kAccount, "Ann"},
      {"not logged in", [](auto&) { EXPECT_TRUE(store()->logout()); }, Item::kAccount, "Not login"},
      {"accessory manager current, nothing connected", [](auto&) { sender()->useBlueStdDevice(); }, Item::kDevice,
       ""},
      {"connected accessory current",
       [](auto& t) {
         t.connectPindle();
         sender()->useBlueStdDevice();
       },
       Item::kDevice, "Bedroom"},
      {"dongle of kind 2",
       [](auto&) {
         sender()->useAudioIrDevice();
         given({{"DeviceType", 2}});
       },
       Item::kDevice, "Super"},
      {"dongle of kind 0", [](auto&) { given({{"DeviceType", 0}}); }, Item::kDevice, "Smart"},
      {"dongle of kind 7", [](auto&) { given({{"DeviceType", 7}}); }, Item::kDevice, ""},
      {"portrait", [](auto&) { given({{"Portrait", true}}); }, Item::kOrientation, "Portrait",
       settings::images::kPortrait},
      {"upside down", [](auto&) { given({{"Portrait", false}}); }, Item::kOrientation, "Upside Down",
       settings::images::kUpsideDown},
      {"version", [](auto&) {}, Item::kVersion, version},
      {"language 0", [](auto&) { store()->uiCurLang = 0; }, Item::kAppLanguage, "简体中文"},
      {"language 12", [](auto&) { store()->uiCurLang = 12; }, Item::kAppLanguage, "Polski"},
      {"language 20", [](auto&) { store()->uiCurLang = 20; }, Item::kAppLanguage, "українська мова"},
      {"language 21", [](auto&) { store()->uiCurLang = 21; }, Item::kAppLanguage, "English"},
      {"language -1", [](auto&) { store()->uiCurLang = -1; }, Item::kAppLanguage, "English"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.given(*this);
    openMenu();
    EXPECT_EQ(detail(row.item), row.detail);
    EXPECT_EQ(menu().detailForItem(row.item), row.detail);
    if (row.picture) {
      EXPECT_TRUE(shows(orientationPicture(), row.picture));
    }
    // The rows without details show none.
    for (int item : {Item::kConfigSync, Item::kFeedback, Item::kStandardRemote, Item::kAdvancedSettings, Item::kFaq})
      EXPECT_EQ(detail(item), "") << item;
  }
  EXPECT_FALSE(version.empty());
}

TEST_F(SettingsMenuTest, TheTableReadsAgainWhenTheMenuComesBack) {
  logIn("Ann");
  openMenu();
  tapItem(Item::kAdvancedSettings);
  // Another screen changes the nickname and the language.
  store()->getCurrentUser()->_nickName = "Annie";
  store()->uiCurLang = 4;
  nav().pop(true);
  settle();
  EXPECT_EQ(detail(Item::kAccount), "Annie");
  EXPECT_EQ(detail(Item::kAppLanguage), "日本語");
}


// The emitter in use changed while the menu stays shown (the audio-route
// menu's answer or its Escape laid over it, an emitter chosen elsewhere): the
// Device row names the new one at once, without the menu being left.
TEST_F(SettingsMenuTest, TheDeviceRowFollowsTheEmitterInUseWhileShown) {
  struct Row {
    const char* name;
    std::function<void()> before;
    const char* shownBefore;
    std::function<void()> change;
    const char* shownAfter;
  };
  const std::vector<Row> rows = {
      {"the dongle taken in place of the accessory", [] { sender()->useBlueStdDevice(); }, "Bedroom",
       [] { sender()->useAudioIrDevice(); }, "Super"},
      {"the accessory taken in place of the dongle", [] { sender()->useAudioIrDevice(); }, "Super",
       [] { sender()->useBlueStdDevice(); }, "Bedroom"},
  };
  connectPindle();
  given({{"DeviceType", 2}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.before();
    openMenu();
    ASSERT_EQ(detail(Item::kDevice), row.shownBefore);
    row.change();
    settle();
    EXPECT_EQ(detail(Item::kDevice), row.shownAfter);
    EXPECT_EQ(menu().detailForItem(Item::kDevice), row.shownAfter);
  }
}

TEST_F(SettingsMenuTest, WhereRowsAndTheScanButtonLead) {
  // No network for the screens the rows open: every post fails at once.
  using testing_support::NoNetworkHttpClient;
  platform::setHttpClient(std::make_shared<NoNetworkHttpClient>(NoNetworkHttpClient::Mode::Refused));
  struct Row {
    const char* name;
    bool loggedIn;
    int item;  // -1: the scan button
    std::vector<std::string> stackAfter;
  };
  const std::vector<Row> rows = {
      {"account, logged in", true, Item::kAccount, {"more", "userinfo"}},
      {"config sync, logged in", true, Item::kConfigSync, {"more", "sync"}},
      {"feedback, logged in", true, Item::kFeedback, {"more", "feedback"}},
      {"account, not logged in", false, Item::kAccount, {"more", "login_needed"}},
      {"config sync, not logged in", false, Item::kConfigSync, {"more", "login_needed"}},
      {"feedback, not logged in", false, Item::kFeedback, {"more", "login_needed"}},
      {"accessory manager", false, Item::kStandardRemote, {"more", "StandardRemoteViewController"}},
      {"family", false, Item::kFamily, {"more", "FamilyManagerViewController"}},
      {"rewards", false, Item::kRewards, {"more", "TaskIndexViewController"}},
      {"advanced settings", false, Item::kAdvancedSettings, {"more", "senior_config"}},
      {"faq", false, Item::kFaq, {"more", "FaqViewController"}},
      {"version", true, Item::kVersion, {"more"}},
      {"scan with a current user", true, -1, {"more", "ScanCodeViewController"}},
      {"scan without a current user", false, -1, {"more", "login_needed"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.loggedIn) {
      logIn();
    } else {
      EXPECT_TRUE(store()->logout());
    }
    openMenu();
    ASSERT_NO_FATAL_FAILURE(tapItemOrScan(row.item));
    std::vector<std::string> expected = {"HomeStandIn"};
    expected.insert(expected.end(), row.stackAfter.begin(), row.stackAfter.end());
    auto shown = stack();
    ASSERT_FALSE(shown.empty());
    shown.front() = "HomeStandIn";
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(frontAlert());
  }
  platform::setHttpClient(nullptr);
  // The advanced settings are their own screen.
  EXPECT_TRUE(std::dynamic_pointer_cast<SeniorSetTableViewController>(ui::Storyboard::instantiate("more",
                                                                                                   "senior_config")));
}

// Each control that works only for a logged-in user opens the login page,
// logged out, with one line saying so: the same line whichever control, over
// the fields at once (no tap between). The login page the user asks for shows none.
TEST_F(SettingsMenuTest, AControlThatNeedsALoginSaysSoOnTheLoginPage) {
  using testing_support::NoNetworkHttpClient;
  platform::setHttpClient(std::make_shared<NoNetworkHttpClient>(NoNetworkHttpClient::Mode::Refused));
  // The line shown by the login page on top ("" without one).
  auto note = [this]() -> std::string {
    auto login = std::dynamic_pointer_cast<LoginViewController>(topViewController());
    if (!login) return "<no login page>";
    auto label = login->needsLoginLabel();
    if (!label || !ui::test::isShown(*label)) return "";
    // Over the fields, whole.
    EXPECT_LE(label->frame().maxY(), login->emailField()->frame().y());
    EXPECT_EQ(testing_support::cutTexts(*login->view()), std::vector<std::string>{});
    return label->text();
  };
  struct Row {
    const char* name;
    int item;  // -1: the scan button
  };
  EXPECT_TRUE(store()->logout());
  for (const char* language : {"en", "zh-Hans", "ru"}) {
    ASSERT_TRUE(platform::setLanguage(language));
    std::vector<std::string> notes;
    for (const Row& row : {Row{"account", Item::kAccount}, Row{"config sync", Item::kConfigSync},
                           Row{"feedback", Item::kFeedback}, Row{"the QR icon", -1}}) {
      SCOPED_TRACE(std::string(language) + " " + row.name);
      openMenu();
      ASSERT_NO_FATAL_FAILURE(tapItemOrScan(row.item));
      notes.push_back(note());
    }
    const std::string expected = std::string(language) == "en"        ? "You need to log in to use this."
                                 : std::string(language) == "zh-Hans" ? "需要登录才能使用此功能。"
                                                                       : "Чтобы пользоваться этой функцией, войдите.";
    EXPECT_EQ(notes, std::vector<std::string>(4, expected)) << language;
  }
  // The login page as such (after a sign-up, from a link) says nothing of it.
  nav().push(ui::Storyboard::instantiate("more", "login"), false);
  settle();
  EXPECT_EQ(note(), "");
  platform::setHttpClient(nullptr);
}

// ---------------------------------------------------------------- Device Selection

TEST_F(SettingsMenuTest, DeviceSelectionMakesTheDongleTheEmitterWithTheKindChosen) {
  struct Row {
    const char* answer;
    bool chooses;
    int kind;
    const char* detail;
  };
  const std::vector<Row> rows = {{"Smart Wexo", true, 0, "Smart"}, {"Super Wexo", true, 2, "Super"},
                                 {"Cancel", false, 0, "Bedroom"}};
  // The sender, made with the store, gives a connected dongle the stored volume first.
  ASSERT_TRUE(sender());
  connectPindle();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    given({{"Volume", 60}});
    EXPECT_TRUE(defaults().removeObjectForKey("DeviceType"));
    EXPECT_TRUE(defaults().synchronize());
    MVAudioIrDevice::getDevice()->setWexoType(1);
    audio().simVolume()->setVolume(0.6f);
    sender()->useBlueStdDevice();
    openMenu();
    EXPECT_EQ(detail(Item::kDevice), "Bedroom");
    tapItem(Item::kDevice);
    auto dialog = frontOverlay<ui::AlertController>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Device Selection");
    EXPECT_EQ(dialog->message(), "");
    ASSERT_EQ(dialog->actions().size(), 3u);
    EXPECT_EQ(dialog->actions()[0]->title, "Cancel");
    EXPECT_EQ(dialog->actions()[0]->style, ui::AlertAction::Style::Cancel);
    EXPECT_EQ(dialog->actions()[1]->title, "Smart Wexo");
    EXPECT_EQ(dialog->actions()[2]->title, "Super Wexo");
    ASSERT_TRUE(answerAlert(row.answer));
    settle();
    auto dongle = MVAudioIrDevice::getDevice();
    if (row.chooses) {
      EXPECT_EQ(sender()->device(), dongle);
      EXPECT_EQ(dongle->deviceType(), row.kind);
      EXPECT_FLOAT_EQ(mediaVolume(), 0.8f);
      EXPECT_EQ(stored("DeviceType"), row.kind);
    } else {
      EXPECT_EQ(sender()->device(), MorvekBlueStd::getDevice());
      EXPECT_EQ(dongle->deviceType(), 1);
      EXPECT_FLOAT_EQ(mediaVolume(), 0.6f);
      EXPECT_TRUE(stored("DeviceType").is_null());
    }
    // The stored volume is left alone either way.
    EXPECT_EQ(stored("Volume"), 60);
    EXPECT_EQ(detail(Item::kDevice), row.detail);
    EXPECT_FALSE(frontOverlay<ui::AlertController>());
  }
}

TEST_F(SettingsMenuTest, BelowPlatformLevel8TheOlderDialogSwitchesToTheDongleOnAnyAnswer) {
  auto profile = platform::DeviceProfile::phone();
  profile.platformLevel = "7.1";
  useProfile(profile);
  // The sender, made with the store, gives a connected dongle the stored volume first.
  ASSERT_TRUE(sender());
  connectPindle();
  struct Row {
    const char* answer;
    int kind;  // -1: "DeviceType" untouched
    const char* detail;
  };
  const std::vector<Row> rows = {{"Cancel", -1, "Smart"}, {"Super Wexo", 2, "Super"}, {"Smart Wexo", 0, "Smart"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    EXPECT_TRUE(defaults().removeObjectForKey("DeviceType"));
    EXPECT_TRUE(defaults().synchronize());
    audio().simVolume()->setVolume(0.3f);
    sender()->useBlueStdDevice();
    openMenu();
    tapItem(Item::kDevice);
    EXPECT_FALSE(frontOverlay<ui::AlertController>());
    auto dialog = frontOverlay<ui::AlertView>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Device Selection");
    EXPECT_EQ(dialog->cancelButtonIndex(), 0);
    EXPECT_EQ(dialog->buttonTitleAtIndex(1), "Smart Wexo");
    EXPECT_EQ(dialog->buttonTitleAtIndex(2), "Super Wexo");
    ASSERT_TRUE(answerAlert(row.answer));
    settle();
    EXPECT_EQ(sender()->device(), MVAudioIrDevice::getDevice());
    if (row.kind >= 0) {
      EXPECT_EQ(MVAudioIrDevice::getDevice()->deviceType(), row.kind);
      EXPECT_EQ(stored("DeviceType"), row.kind);
    } else {
      EXPECT_TRUE(stored("DeviceType").is_null());
    }
    // The older form leaves the volume.
    EXPECT_FLOAT_EQ(mediaVolume(), 0.3f);
    EXPECT_EQ(detail(Item::kDevice), row.detail);
  }
}

// ---------------------------------------------------------------- orientation

TEST_F(SettingsMenuTest, OrientationTurnsOverWithAToastAndTheStatusBar) {
  ui::RotationRule::install();
  deviceFacts().setModel("Morvek Test Phone");
  given({{"Portrait", true}});
  openMenu();
  auto& app = ui::Application::sharedApplication();
  struct Step {
    bool portrait;
    const char* text;
    const char* picture;
    ui::InterfaceOrientation statusBar;
  };
  const std::vector<Step> steps = {
      {false, "Upside Down", settings::images::kUpsideDown, ui::InterfaceOrientation::PortraitUpsideDown},
      {true, "Portrait", settings::images::kPortrait, ui::InterfaceOrientation::Portrait},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    tapItem(Item::kOrientation);
    EXPECT_EQ(stored("Portrait"), step.portrait);
    EXPECT_EQ(app.statusBarOrientation(), step.statusBar);
    EXPECT_EQ(detail(Item::kOrientation), step.text);
    EXPECT_TRUE(shows(orientationPicture(), step.picture));
    // Over the navigation stack's view, for 2 s.
    // Filled with the kind of device, never the processor's name.
    EXPECT_EQ(toasts(*nav().view()), std::vector<std::string>{"Now you can rotate your computer!"});
    if (!step.portrait) saveSnapshot("settings-orientation-toast.png");
    advance(1.9);
    EXPECT_EQ(toasts(*nav().view()).size(), 1u);
    advance(0.41);  // past 2 s and the fade
    EXPECT_TRUE(toasts(*nav().view()).empty());
    // The screens follow at their next rotation check.
    EXPECT_EQ(ui::supportedInterfaceOrientations(), step.portrait ? ui::orientation_mask::Portrait
                                                                   : ui::orientation_mask::PortraitUpsideDown);
  }
  EXPECT_EQ(stack().back(), "more");
}

// ---------------------------------------------------------------- language

TEST_F(SettingsMenuTest, ChoosingTheLanguageItHoldsChangesNothing) {
  given({{"Language", 2}, {"AppleLanguages", Json::array({"en"})}});
  store()->uiCurLang = 2;
  store()->setCurLang(2);
  openMenu();
  tapItem(Item::kAppLanguage);
  auto sheet = frontActionSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "App Language");
  ASSERT_TRUE(chooseSheet(2));
  settle();
  EXPECT_FALSE(frontAlert());
  EXPECT_EQ(stored("Language"), 2);
  EXPECT_EQ(stored("AppleLanguages"), Json::array({"en"}));
  EXPECT_EQ(store()->uiCurLang, 2);
  EXPECT_EQ(store()->curLang(), 2);
}

TEST_F(SettingsMenuTest, TheSheetListsTheLanguagesInIndexOrderWithoutCancel) {
  openMenu();
  tapItem(Item::kAppLanguage);
  auto sheet = frontActionSheet();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->numberOfButtons(), 21);
  EXPECT_EQ(sheet->cancelButtonIndex(), -1);
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "简体中文");
  EXPECT_EQ(sheet->buttonTitleAtIndex(12), "Polski");
  EXPECT_EQ(sheet->buttonTitleAtIndex(20), "українська мова");
  saveSnapshot("settings-language-sheet.png");
  // The sheet is taller than the window: its last button is scrolled to and chosen.
  ASSERT_TRUE(chooseSheet(20));
  settle();
  EXPECT_EQ(stored("Language"), 20);
  EXPECT_EQ(stored("AppleLanguages"), Json::array({"uk"}));
}

// Each language is named in its own script and drawn whole, without the
// font engine's notes about fixed families that lack a script.
TEST_F(SettingsMenuTest, TheLanguageListDrawsEveryNameWithoutFontNotes) {
  static std::vector<std::string>* notes = nullptr;
  std::vector<std::string> seen;
  notes = &seen;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (notes) notes->push_back(m.toStdString());
  });
  openMenu();
  tapItem(Item::kAppLanguage);
  auto sheet = frontActionSheet();
  ASSERT_TRUE(sheet);
  saveSnapshot("settings-language-scripts.png");
  qInstallMessageHandler(previous);
  notes = nullptr;
  for (const std::string& note : seen) EXPECT_EQ(note.find("OpenType support missing"), std::string::npos) << note;
}

TEST_F(SettingsMenuTest, ANewLanguageIsStoredForTheNextStartWithAPrompt) {
  struct Row {
    int index;
    int dataLanguage;
    const char* code;
    const char* name;
  };
  const std::vector<Row> rows = {{12, -1, "pl", "Polski"}, {3, 3, "ko", "한국어"}, {8, -1, "ru", "Русский"},
                                 {7, 7, "fr", "Français"}};
  given({{"Language", 2}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    openMenu();
    tapItem(Item::kAppLanguage);
    ASSERT_TRUE(chooseSheet(row.index));
    settle();
    EXPECT_EQ(store()->uiCurLang, row.index);
    EXPECT_EQ(store()->curLang(), row.dataLanguage);
    EXPECT_EQ(stored("AppleLanguages"), Json::array({row.code}));
    EXPECT_EQ(stored("Language"), row.index);
    EXPECT_EQ(detail(Item::kAppLanguage), row.name);
    auto prompt = frontAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title(), "Notice");
    EXPECT_EQ(prompt->message(), "For the settings to take effect, please restart Morvek");
    ASSERT_EQ(prompt->numberOfButtons(), 1);
    EXPECT_EQ(prompt->buttonTitleAtIndex(0), "OK");
    if (row.index == 12) saveSnapshot("settings-language-prompt.png");
    ASSERT_TRUE(answerAlert("OK"));
    settle();
    EXPECT_FALSE(frontAlert());
  }
}

TEST_F(SettingsMenuTest, ATranslatedPromptAddsTheEnglishAndTheScreensKeepTheirLanguage) {
  ASSERT_TRUE(platform::setLanguage("zh-Hans"));
  given({{"Language", 0}});
  store()->uiCurLang = 0;
  openMenu();
  const std::string account = title(Item::kAccount);
  EXPECT_NE(account, "Account");
  tapItem(Item::kAppLanguage);
  ASSERT_TRUE(chooseSheet(2));
  settle();
  auto prompt = frontAlert();
  ASSERT_TRUE(prompt);
  const std::string english = "For the settings to take effect, please restart Morvek";
  const std::string translated = platform::localized("For the settings to take effect, please restart WexoRemote");
  ASSERT_NE(translated, english);
  // The application's own name in both.
  EXPECT_NE(translated.find("Morvek"), std::string::npos);
  EXPECT_EQ(prompt->title(), platform::localized("Prompt"));
  EXPECT_EQ(prompt->message(), translated + "\n\n" + english);
  saveSnapshot("settings-language-prompt-zh.png");
  ASSERT_TRUE(answerAlert(0));
  settle();
  // The running screens keep their language; English comes at the next start.
  EXPECT_EQ(platform::currentLanguage(), "zh-Hans");
  EXPECT_EQ(title(Item::kAccount), account);
  EXPECT_EQ(stored("AppleLanguages"), Json::array({"en"}));
  EXPECT_EQ(detail(Item::kAppLanguage), "English");
  platform::setLanguage("en");
}

// A language chosen while the settings cannot be read is not asked to be
// restarted into: the next start takes the system's language until the
// settings can be read. The prompt says when it is used, or, when even the
// held changes cannot be written, that it is not kept.
TEST_F(SettingsMenuTest, ALanguageChosenWhileTheSettingsCannotBeReadSaysWhenItIsUsed) {
  namespace fs = std::filesystem;
  given({{"Language", 2}});
  const fs::path file = defaults().filePath();
  const fs::path away = file.string() + ".away";
  struct Row {
    const char* name;
    bool folderReadOnly;
    const char* said;
  };
  for (const Row& row : {Row{"the changes are held", false, "Language_HeldUntilSettingsRead"},
                         Row{"nothing can be written", true, "Language_NotKept"}}) {
    SCOPED_TRACE(row.name);
    testing_support::ScopedPermissionsHold permissions;  // also for root
    fs::rename(file, away);
    fs::create_directory(file);  // cannot be read, whoever runs the test
    platform::UserDefaults::resetForTesting(documents().string());
    ASSERT_TRUE(defaults().isUnread());
    if (row.folderReadOnly) fs::permissions(documents(), fs::perms::owner_read | fs::perms::owner_exec);
    openMenu();
    tapItem(Item::kAppLanguage);
    ASSERT_TRUE(chooseSheet(7));
    settle();
    auto prompt = frontAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->message(), platform::localized(row.said));
    EXPECT_EQ(prompt->message().find("restart"), std::string::npos);
    ASSERT_TRUE(answerAlert("OK"));
    settle();
    fs::permissions(documents(), fs::perms::owner_all);
    fs::remove(file);
    fs::rename(away, file);
    fs::remove(documents() / "UserDefaults.held.json");
    platform::UserDefaults::resetForTesting(documents().string());
  }
}

// A setting changed while the settings cannot be read is held until they
// can; where even the held changes cannot be written (a full disk), the
// change is said as not kept when it is made, with the disk's reason.
TEST_F(SettingsMenuTest, AChangeThatCannotBeKeptIsSaidWhenItIsMade) {
  namespace fs = std::filesystem;
  given({{"Portrait", true}});
  const fs::path file = defaults().filePath();
  const fs::path away = file.string() + ".away";
  struct Row {
    const char* name;
    bool full;
    std::string said;
  };
  const std::vector<Row> rows = {
      {"the change is held", false,
       platform::format(platform::localized("Now you can rotate your %@!"), {platform::localized("computer")})},
      {"the disk is full", true, storeWriteFaultText(StoreWriteFault::full)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::rename(file, away);
    fs::create_directory(file);  // cannot be read, whoever runs the test
    platform::UserDefaults::resetForTesting(documents().string());
    ASSERT_TRUE(defaults().isUnread());
    openMenu();
    {
      std::optional<testing_support::ScopedFileSizeLimit> full;
      if (row.full) full.emplace(1);
      tapItem(Item::kOrientation);
    }
    EXPECT_EQ(toastsShown(), std::vector<std::string>{row.said});
    advance(3);
    settle();
    fs::remove(file);
    fs::rename(away, file);
    fs::remove(documents() / "UserDefaults.held.json");
    platform::UserDefaults::resetForTesting(documents().string());
  }
}

}  // namespace
}  // namespace settings_test
