// SPDX-License-Identifier: GPL-3.0-or-later
// Every registered screen, opened as a user meets it on a navigation stack,
// and what each of its buttons brings up (a page, a sheet, a pop-up), in
// every language the settings offer: every item a menu, sheet or pop-up
// offers is drawn whole, in it, over no other (the audio-route menu the
// application opens itself among them), no shown text or picture is drawn
// cut, an interface in a script other than Latin shows no Latin word but the
// names kept as they are, one that writes no Han character shows none, and
// none shows an English or Chinese text its own table writes otherwise, and
// no picture drawn white lies on a light ground.
// And every text input of those screens, of the dialogs and screens their
// buttons (and their "⋮" menus) open, takes typing from the desktop
// keyboard's real key events, in English and simplified Chinese; a dialog
// or a form with a field takes typing as it comes up, before any click, and
// nothing typed reaches a field behind it. And every control drawn live on those screens, and on
// what their controls bring up, acts when tapped: it changes what shows,
// sends something or says something.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRectF>
#include <QWidget>

#include "app/AppDelegate.h"
#include "app/StartUp.h"
#include "app/screens/ShellScreens.h"
#include "fakes/FakeSocketService.h"
#include "account/MVUser.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/SocketPanelRules.h"
#include "socket/screens/SocketViewController.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/ToastTurns.h"
#include "platform/Pasteboard.h"
#include "platform/TextToast.h"
#include "ui/kit/PopupMenu.h"
#include "ui/widgets/TabOperations.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/ScanDeviceNames.h"
#include "family/MVIMDataManager.h"
#include "hub/MVManagerData.h"
#include "family/MVYuntxIMHelper.h"
#include "fakes/ScriptedBoxTransport.h"
#include "model/MVScene.h"
#include "irengine/CodeCipher.h"
#include "model/MVInfrared.h"
#include "model/MVMachine.h"
#include "model/MVRemoteUtil.h"
#include "remote/screens/KeyButton.h"
#include "remote/screens/LayoutViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "remote/screens/RemoteScreenImageNames.h"
#include "store/MVAirRemoteStateManager.h"
#include "fakes/AudioSignals.h"
#include "net/MVDoVavClient.h"
#include "platform/Audio.h"
#include "platform/ProjectConstants.h"
#include "platform/SimAudio.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/BuiltDataSet.h"
#include "support/Loopback.h"
#include "support/NoNetworkHttpClient.h"
#include "support/ShippedDatabases.h"
#include "support/qt/ShownTexts.h"
#include "tv/MVBoxService.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/GrowingTextView.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/TextInput.h"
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
    "OK", "TV", "Smart", "Super", "DIY", "IPTV", "DVD", "WiFi", "Wi", "Fi", "App", "app", "AP",
    "ID", "ms", "Hz", "kHz", "dB", "IR", "USB",
    "QR", "OTT", "STB",  // abbreviations read in Latin letters in every language
};
// The Han texts the English interface keeps: each language's name in its
// own words on the language row.
const std::set<std::string> kKeptHanTexts = {"简体中文", "繁體中文", "日本語"};

// Lists showing stored data, by identifier, on whichever screen they show
// (opened, or brought up by a button): their rows are not the interface's
// words. The brand list's rows show each brand's name as stored, under it
// the brand's English name ("All" and "Other" the subtitles of the two rows
// that stand for every brand and for the rest).
const std::set<std::string> kStoredDataLists = {"brandTable"};

// The source texts the interfaces keep as they are: product, brand, model
// and unit names, reviewed one by one (an English text a language's own
// table writes the same needs no place here).
const std::set<std::string> kKeptSourceNames = {
    "Morvek", "PinDle", "Morvek Smart", "Smart Wexo", "Super Wexo", "Morvek Hub", "WiFi", "Wi-Fi", "IPTV", "DVD",
    "TV", "STB", "OK", "FAQ", "DIY", "QR", "ms", "Hz", "kHz", "dB",
};

// The texts a language shows as a fault of English or Chinese left in
// place: each text of the English table and each key (the English or
// Chinese source a text is written from) that the language's own table
// writes nowhere, but the kept names.
std::set<std::string> sourcesLeftInPlace(const std::string& language) {
  std::set<std::string> sources;
  for (const auto& [key, text] : testing_support::stringTable("en")) {
    // A plural form's key names no text.
    if (key.find('|') == std::string::npos) sources.insert(key);
    sources.insert(text);
  }
  for (const auto& [key, text] : testing_support::stringTable(language)) sources.erase(text);
  for (const auto& name : kKeptSourceNames) sources.erase(name);
  return sources;
}

// The names a user gave (the nickname, the socket's and the accessory's
// name), shown as written in every language.
const std::set<std::string> kUserNames = {"Ann", "Desk"};

class WalkRoot final : public ui::ViewController {};

// The Bluetooth accessory in use, gone away.
class GoneAccessory final : public MVIrDevice {
 public:
  int sendIR(int32_t, const Bytes&, MVIrCompletion) override { return kNoDevice; }
  int learnIR(int32_t, MVIrCompletion) override { return kNoDevice; }
  void cancel() override {}
  void close() override {}
  int64_t deviceType() const override { return 3; }
  bool supportLearning() const override { return false; }
  bool isConnected() const override { return false; }
};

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
    // reaches no box, and the sockets are looked for on loopback only, their
    // broker and discovery on ports where nothing listens.
    http_ = std::make_shared<testing_support::NoNetworkHttpClient>(testing_support::NoNetworkHttpClient::Mode::Refused);
    platform::setHttpClient(http_);
    MVBoxService::resetForTesting(
        MVBoxService::create(MVBoxService::Config(), std::make_shared<testing_support::ScriptedBoxTransport>()));
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.setObject(std::string(project::kSocketEndpointsKey),
                       Json{{"brokerHost", "127.0.0.1"},
                            {"brokerPort", testing_support::unusedLoopbackPort()},
                            {"discoveryHost", "127.0.0.1"},
                            {"discoveryPort", testing_support::unusedLoopbackPort()}}));
    // An accessory met before: the accessory lists offer to connect it.
    EXPECT_TRUE(defaults.setObject(emitters::kLocalBlueDeviceListKey, Json(std::vector<std::string>{"Desk"})));
    EXPECT_TRUE(defaults.synchronize());
    registerShellScreens();
    // Scenes enough for the scene grid to scroll.
    for (int i = 0; i < 9; ++i) {
      auto scene = std::make_shared<MVScene>();
      scene->_id = "walk-scene-" + std::to_string(i);
      scene->_name = std::to_string(101 + i);
      EXPECT_TRUE(store()->saveScene(scene));
      if (i == 0) store()->setCurScene(scene);
    }
  }

  void TearDown() override {
    close();
    sockets_.uninstall();
    platform::setLanguage("en");
    resetProcessState();
    loop().runUntilIdle();
    MVBoxService::resetForTesting();
    platform::setHttpClient(nullptr);
    platform::setBlePlatform(nullptr);
    platform::setAudioPlatform(nullptr);
  }

  // The state behind a login: a logged-in user with one socket that
  // answers (its panel shows it switched on, its card open).
  void logInWithSocket() {
    auto user = std::make_shared<MVUser>();
    user->_id = "42";
    user->_nickName = "Ann";
    user->_token = "user-token";
    EXPECT_TRUE(store()->login(user));
    auto socket = std::make_shared<MVWiFiSocketOutlet>();
    socket->_token = "tok-01";
    socket->_name = "Desk";
    socket->_mac = "AA:BB:CC:00:00:01";
    socket->_version = "MV_SOCKET_V30";
    socket->_power = true;
    EXPECT_TRUE(store()->addWifiSocket(socket));
    sockets_.prepare = [](fakes::FakeSocketService& service) { service.setConnected(true); };
    sockets_.install();
  }
  // A photo the user asked of the hub, not received yet.
  static void askHubForPhoto() {
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.setObject("im_token", Json("me")));
    EXPECT_TRUE(defaults.synchronize());
    auto photo = std::make_shared<MVManagerRemotePic>();
    photo->_commandId = "1000";
    photo->_from = "me";
    photo->_to = "hub-owner";
    photo->_serverTime = 1765000000;
    EXPECT_TRUE(MVIMDataManager::sharedManager()->saveRemotePic(photo));
  }

  // What a screen needs before it shows what it shows in that state: the
  // socket panel's card open, the remote screens showing `shownRemote_` (an
  // air conditioner as switched off).
  void stage(const ui::ViewControllerPtr& screen) {
    if (auto panel = std::dynamic_pointer_cast<SocketViewController>(screen); panel && !panel->socketList().empty()) {
      panel->socketList()[0]->_connectState = socketpanel::kPowerOn;
      if (panel->openSection() != 0) panel->toggleOpenSection(0);
    }
    if (!shownRemote_) return;
    if (auto state = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(shownRemote_->_id))
      state->_power = 0;
    if (auto layout = std::dynamic_pointer_cast<remote::LayoutViewController>(screen))
      layout->showRemoteLayout(shownRemote_);
    else if (auto tab = std::dynamic_pointer_cast<RemoteShowViewController>(screen))
      tab->showRemote(shownRemote_);
  }

  static void resetProcessState() {
    MVDataManager::resetForTesting();
    // What a walk stored through the messaging (a memo saved) goes with it.
    MVIMDataManager::resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    MorvekBlueStd::resetForTesting();
    MVAudioIrDevice::resetForTesting();
    MVDoVavClient::resetForTesting();
  }
  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // The screen pushed over a root screen, as a user reaches it: on the
  // application's stack, under the bar it draws.
  void open(const ui::ViewControllerPtr& screen) {
    auto nav = AppDelegate::makeNavigationController(ui::make<WalkRoot>());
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

 public:
  // The screen opened and staged; what is opened goes with closeAll().
  void openStaged(const Screen& screen) {
    current_ = screen.make();
    open(current_);
    stage(current_);
    settle();
  }
  void closeAll() {
    if (ui::TextInput* input = ui::TextInput::current()) input->resignFirstResponder();
    close();
    // Whatever a screen or a button left in the window goes with it.
    for (auto& view : std::vector<ui::ViewPtr>(window().subviews())) view->removeFromSuperview();
    runUntilIdle();
    current_.reset();
  }

  // The buttons of the open screen a tap reaches, by the order of the walk.
  std::vector<ui::Button*> buttonsOnScreen() {
    std::vector<ui::Button*> out;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      auto* button = dynamic_cast<ui::Button*>(&v);
      if (button && button->isEnabled() && canTap(*button)) out.push_back(button);
    });
    return out;
  }

  ui::ViewControllerPtr current_;
  // The remote the remote screens show when staged; none: as registered.
  std::shared_ptr<MVRemote> shownRemote_;
  std::shared_ptr<platform::SimAudio> audio_;
  std::shared_ptr<platform::SimBle> ble_;
  std::shared_ptr<testing_support::NoNetworkHttpClient> http_;
  fakes::FakeSocketServiceFactory sockets_;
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

class ScreenTextsWalkInLanguageTest : public ScreenTextsWalkTest, public ::testing::WithParamInterface<Language> {
 protected:
  // Opens every registered screen, in the state set up, and reads what it
  // shows, and what each of its buttons brings up (the screen opened afresh
  // for each).
  void walkScreens(const Language& language, const std::string& state) {
    for (const auto& screen : registeredScreens()) {
      const std::string where = std::string(language.code) + " " + state + " " + screen.name;
      SCOPED_TRACE(where);
      openStaged(screen);
      checkShownTexts(language);
      for (size_t i = 0;; ++i) {
        auto buttons = buttonsOnScreen();
        if (i >= buttons.size()) break;
        // Named before the tap: a tap may rebuild the screen and free the button.
        const std::string tapped = ui::test::describe(buttons[i]);
        const auto stackBefore = stack();
        const auto layersBefore = window().subviews();
        tap(*buttons[i]);
        settle();
        runUntilIdle();
        settle();
        // Whatever the button changed is in the settings file already.
        expectSettingsOnDisk();
        if (stack() == stackBefore && window().subviews() == layersBefore) continue;
        SCOPED_TRACE(where + " → " + tapped);
        checkShownTexts(language);
        closeAll();
        openStaged(screen);
      }
      closeAll();
    }
  }

  // No text or picture drawn cut; no Han text or Latin word a language
  // does not write, but the kept ones and stored data; no English or
  // Chinese source text the language writes otherwise.
  void checkShownTexts(const Language& language) {
    EXPECT_EQ(testing_support::misdrawnChoices(window()), std::vector<std::string>{}) << "a menu's items";
    EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{});
    EXPECT_EQ(testing_support::unreadableTexts(window()), std::vector<std::string>{});
    EXPECT_EQ(testing_support::textsBrokenAgainstTheRule(window()), std::vector<std::string>{});
    EXPECT_EQ(testing_support::cutPictures(window()), std::vector<std::string>{});
    // A picture drawn white lies on a key or ground that shows it, the bar's
    // pictures on the bar (the pictures are the same in every language:
    // read once).
    if (std::string(language.code) == "en") {
      EXPECT_EQ(testing_support::whitePicturesOnLight(window()), std::vector<std::string>{}) << "white on light";
    }
    // Every list and grid scrolls to its end (its last row whole), and
    // what shows there is whole too.
    EXPECT_EQ(testing_support::unreachableScrollEnds(window()), std::vector<std::string>{});
    testing_support::atEveryScrollEnd(window(), [&] {
      EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{}) << "scrolled to the end";
      EXPECT_EQ(testing_support::unreadableTexts(window()), std::vector<std::string>{}) << "scrolled to the end";
      EXPECT_EQ(testing_support::textsBrokenAgainstTheRule(window()), std::vector<std::string>{}) << "scrolled to the end";
    });
    // Stored rows are hidden while the interface's own words are read.
    std::vector<ui::View*> storedRows;
    ui::test::detail::walk(window(), [&](ui::View& list) {
      if (!kStoredDataLists.count(list.identifier())) return;
      ui::test::detail::walk(list, [&](ui::View& v) {
        if (dynamic_cast<ui::TableViewCell*>(&v) && !v.isHidden()) storedRows.push_back(&v);
      });
    });
    for (auto* row : storedRows) row->setHidden(true);
    if (!language.han) {
      auto texts = testing_support::hanTexts(window());
      std::erase_if(texts, [](const std::string& t) { return kKeptHanTexts.count(t) > 0; });
      EXPECT_EQ(texts, std::vector<std::string>{});
    }
    if (!language.latin) {
      auto words = testing_support::latinWords(window());
      std::erase_if(words, [](const std::string& w) { return kKeptLatinWords.count(w) > 0 || kUserNames.count(w) > 0; });
      EXPECT_EQ(words, std::vector<std::string>{});
    }
    if (sources_.first != language.code) sources_ = {language.code, sourcesLeftInPlace(language.code)};
    std::vector<std::string> leftInPlace;
    for (const auto& text : testing_support::shownTexts(window()))
      if (sources_.second.count(text)) leftInPlace.push_back(text);
    EXPECT_EQ(leftInPlace, std::vector<std::string>{}) << "English or Chinese left in place";
    for (auto* row : storedRows) row->setHidden(false);
  }

  // What the application opens over any screen on its own: the audio-route
  // menu, when the accessory in use goes away while the dongle is plugged in.
  void walkApplicationMenus(const Language& language) {
    SCOPED_TRACE(std::string(language.code) + " the accessory in use gone, the dongle plugged in");
    open(ui::make<WalkRoot>());
    audio_->simSession()->setOutputPorts({"Headphones"});
    audio_->simSession()->postRouteChange(1);
    MVAudioIrDevice::resetForTesting();
    runUntilIdle();
    ASSERT_TRUE(MVAudioIrDevice::getDevice() && MVAudioIrDevice::getDevice()->isConnected()) << "the dongle";
    store()->irSender()->setDevice(std::make_shared<GoneAccessory>());
    auto application = std::make_shared<AppDelegate>();
    application->currentDeviceDisconectedNotification();
    runUntilIdle();
    settle();
    ASSERT_TRUE(application->gridMenu && application->gridMenu->window()) << "the audio-route menu";
    checkShownTexts(language);
    application->gridMenu->dismissAnimated(false);
    closeAll();
    audio_->simSession()->setOutputPorts({"Speaker"});
    audio_->simSession()->postRouteChange(1);
    MVAudioIrDevice::resetForTesting();
    runUntilIdle();
    store()->irSender()->setDevice(nullptr);
  }

  // The language the sources were read for, and its sources left in place.
  std::pair<std::string, std::set<std::string>> sources_;
};

TEST_F(ScreenTextsWalkTest, EveryOfferedLanguageIsWalked) {
  std::set<std::string> walked;
  for (const Language& language : kLanguages) walked.insert(language.code);
  for (const auto& language : startup::interfaceLanguages()) EXPECT_TRUE(walked.count(std::string(language.code))) << language.code;
  EXPECT_EQ(walked.size(), startup::interfaceLanguages().size());
}

// The walk's check reads the bar's pictures too: a white bar picture on a
// light bar is found, on the application's bar it shows.
TEST_F(ScreenTextsWalkTest, AWhiteBarPictureIsFoundOnALightBarAndShowsOnTheApplicationsBar) {
  for (const bool applicationsBar : {false, true}) {
    SCOPED_TRACE(applicationsBar ? "the application's bar" : "a light bar");
    auto screen = ui::make<WalkRoot>();
    screen->navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withImage(ui::Image::named("img_menu.png"), [](ui::BarButtonItem&) {}));
    auto nav = ui::make<ui::NavigationController>(ui::make<WalkRoot>());
    if (applicationsBar) AppDelegate::styleNavigationBar(*nav->navigationBar());
    setRoot(nav);
    nav->push(screen, false);
    settle();
    EXPECT_EQ(testing_support::whitePicturesOnLight(window()),
              applicationsBar ? std::vector<std::string>{} : std::vector<std::string>{"navigationBar"});
    close();
  }
}

// Each screen, and what each of its buttons brings up, as a user meets it
// logged out with no socket, then logged in with a socket that answers (the
// socket panel and its card, the hub's pages, the family and its chats).
TEST_P(ScreenTextsWalkInLanguageTest, EveryRegisteredScreenShowsItsTextsWholeInOneLanguage) {
  const Language& language = GetParam();
  ASSERT_GT(registeredScreens().size(), 60u);
  ASSERT_TRUE(platform::setLanguage(language.code));
  walkScreens(language, "logged out");
  walkApplicationMenus(language);
  logInWithSocket();
  askHubForPhoto();
  walkScreens(language, "logged in");
}

// A recorder's remote on the remote screen and its "..." sheet of keys the
// collection names in words (a programme guide, a timer recording, a
// subtitle, long names of the sources): every title reads at a readable
// size (a key's title at its written smallest) and shows whole where its
// key's lines hold it, in German and Hindi, whose words run long, and in
// Russian and Polish.
TEST_F(ScreenTextsWalkTest, ARecordersKeysAndItsSheetReadWholeAndReadably) {
  const std::vector<std::pair<int32_t, std::string>> named = {
      {-101, "guide"},         {-102, "timerrec"},       {-103, "Subtitle"},    {-104, "Src Vcr"},
      {-105, "Src Tv"},        {-106, "Input TV/VCR"},   {-107, "IndexForward"}, {-108, "Index Backward"},
      {-109, "Picture mode+"}, {-110, "Picture mode-"},  {-111, "Slow Forward"}, {-112, "Slow Reverse"},
      {-113, "Audio"},         {-114, "Tuner Preset +"}, {-115, "Skip Forward"}, {-116, "Chapter Forward"},
  };
  auto remote = std::make_shared<MVRemote>();
  remote->_id = "walk-recorder";
  remote->_name = "Recorder";
  remote->_model_id = "3ec3b70802724cfe9e07a6ded347f9b7";
  remote->_machine_id = "machine-walk-recorder";
  auto machine = std::make_shared<MVMachine>();
  machine->_id = remote->_machine_id;
  machine->_machineType = 6;  // a video recorder or disc player
  remote->setMachine(machine);
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (const int32_t type : {800, 804, 817, 818, 819, 820, 821, 807, 808, 809, 810, 801}) {
    auto key = std::make_shared<MVIrKey>();
    key->_id = "walk-recorder-" + std::to_string(type);
    key->_controller_id = remote->_id;
    key->_keyType = type;
    key->_protocol = 1;  // usable without codes
    keys.push_back(key);
  }
  for (const auto& [type, text] : named) {
    auto key = std::make_shared<MVIrKey>();
    key->_id = "walk-recorder-" + std::to_string(type);
    key->_controller_id = remote->_id;
    key->_keyType = type;
    key->_protocol = 1;
    key->_displayText = text;
    keys.push_back(key);
  }
  remote->setKeys(keys);
  ASSERT_TRUE(store()->saveCompletedRemote(remote));
  shownRemote_ = store()->getRemote("walk-recorder");
  ASSERT_TRUE(shownRemote_);
  const auto screens = registeredScreens();
  const auto layout = std::find_if(screens.begin(), screens.end(), [](const Screen& s) { return s.name == "remote/layout"; });
  ASSERT_NE(layout, screens.end());
  for (const char* language : {"de", "hi", "ru", "pl"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(platform::setLanguage(language));
    openStaged(*layout);
    EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{}) << "the remote's keys";
    EXPECT_EQ(testing_support::unreadableTexts(window()), std::vector<std::string>{}) << "the remote's keys";
    ui::Button* more = nullptr;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<ui::Button*>(&v); b && b->tag() == 2003 && !more) more = b;
    });
    ASSERT_TRUE(more) << "the sheet's key";
    tap(*more);
    settle();
    size_t titles = 0;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      if (auto* key = dynamic_cast<remote::KeyButton*>(&v); key && key->tag() < 0 && !key->currentTitle().empty()) ++titles;
    });
    EXPECT_GE(titles, 4u) << "the sheet is open";
    EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{}) << "the sheet";
    EXPECT_EQ(testing_support::unreadableTexts(window()), std::vector<std::string>{}) << "the sheet";
    closeAll();
  }
  shownRemote_ = nullptr;
}

// Any text of the application's tables shown as a toast (over a screen) or
// as a notice (an alert with one button) shows whole: a toast takes as many
// lines as its text needs.
TEST_P(ScreenTextsWalkInLanguageTest, EveryTextShowsWholeAsAToastAndAsANotice) {
  const Language& language = GetParam();
  ASSERT_TRUE(platform::setLanguage(language.code));
  const auto table = testing_support::stringTable("en");
  ASSERT_FALSE(table.empty());
  open(ui::make<WalkRoot>());
  ui::View& screen = *topViewController()->view();
  std::vector<std::string> cutToasts, cutNotices;
  for (const auto& [key, english] : table) {
    const std::string text = platform::localized(key);
    if (text.empty()) continue;
    platform::textToast()->show(text, &screen, 2);
    for (const auto& cut : testing_support::cutTexts(window())) cutToasts.push_back(key + " → " + cut);
    ui::ProgressHUD::hideAllHUDsForView(&screen, false);
    auto notice = ui::AlertView::create(platform::localized("Prompt"), text, nullptr, platform::localized("OK"), {});
    notice->show();
    settle();
    for (const auto& cut : testing_support::cutTexts(window())) cutNotices.push_back(key + " → " + cut);
    notice->dismissWithClickedButtonIndex(0, false);
    runUntilIdle();
  }
  EXPECT_GT(table.size(), 500u);
  EXPECT_EQ(cutToasts, std::vector<std::string>{});
  EXPECT_EQ(cutNotices, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenTextsWalkInLanguageTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           std::string name = info.param.code;
                           std::erase(name, '-');
                           return name;
                         });

// ---------------------------------------------------------------- typing

class ScreenInputsWalkTest : public ScreenTextsWalkTest {
 public:
  void SetUp() override {
    ScreenTextsWalkTest::SetUp();
    // Logged in with a socket: its header offers the rename.
    logInWithSocket();
  }

  // The window's keys reach the input: its editor has the keyboard focus
  // (and so shows the cursor).
  bool keysReach(ui::View& input) {
    QWidget* focus = window().focusWidget();
    return focus && static_cast<QWidget&>(input).isAncestorOf(focus);
  }
  // A tap on its centre lands on it (or inside it), not on something over
  // it nor on a clipping view around it.
  bool reachable(ui::View& view) {
    if (!canTap(view)) return false;
    const ui::View* hit = window().hitTest(view.convertPoint(view.bounds().center(), nullptr));
    for (; hit; hit = hit->superview())
      if (hit == &view) return true;
    return false;
  }
  // A screen's search bar filters its list, a chat's message box answers
  // what it shows: neither makes the screen a form.
  static bool isInSearchBar(ui::View& view) {
    for (ui::View* v = &view; v; v = v->superview())
      if (dynamic_cast<ui::SearchBar*>(v) || dynamic_cast<ui::GrowingTextView*>(v)) return true;
    return false;
  }
  static bool takesTyping(ui::View& view) {
    if (auto* field = dynamic_cast<ui::TextField*>(&view)) return field->isEnabled();
    if (auto* text = dynamic_cast<ui::TextView*>(&view)) return text->isEditable();
    return false;
  }
  // The inputs a tap reaches under `root`.
  std::vector<ui::View*> inputsIn(ui::View& root) {
    std::vector<ui::View*> out;
    ui::test::detail::walk(root, [&](ui::View& v) {
      if (dynamic_cast<ui::TextInput*>(&v) && takesTyping(v) && reachable(v)) out.push_back(&v);
    });
    return out;
  }
  // The layer in front: the newest view over the root screen holding an
  // input (an alert, a pop-up, a presented screen), else the top screen.
  ui::View* frontLayer() {
    auto layers = window().subviews();
    auto root = window().rootViewController();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      if (root && root->isViewLoaded() && *it == root->view()) break;
      if (!(*it)->isHidden() && !inputsIn(**it).empty()) return it->get();
    }
    auto top = topViewController();
    return top ? top->view().get() : nullptr;
  }
  // A dialog or a form (a screen with a field) takes typing as it comes up,
  // before any click: the keys reach its first field, and nothing typed
  // lands in a field behind it.
  void checkTakesTypingAtOnce(ui::View& dialog, ui::View& first, const std::string& where, bool form) {
    const std::string name = where + (form ? ": form " : ": dialog ") + ui::test::describe(&dialog);
    if (!visited_.insert(name).second) return;
    ++(form ? forms_ : dialogs_);
    auto fault = [&](const std::string& what) { faults_.push_back(name + ": " + what); };
    std::vector<std::pair<ui::TextInput*, std::string>> behind;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      auto* input = dynamic_cast<ui::TextInput*>(&v);
      if (input && !v.isDescendantOf(&dialog)) behind.emplace_back(input, input->text());
    });
    auto* field = dynamic_cast<ui::TextInput*>(&first);
    auto* textField = dynamic_cast<ui::TextField*>(&first);
    const bool digits = textField && textField->keyboardType() == ui::TextField::KeyboardType::NumberPad;
    if (!field->isFirstResponder() || !keysReach(first)) {
      ui::TextInput* other = ui::TextInput::current();
      fault("opens without the focus in its first field " + ui::test::describe(&first) + " (first responder: " +
            (other ? ui::test::describe(dynamic_cast<ui::View*>(other)) : std::string("none")) + ")");
    }
    const std::string before = field->text();
    typeKeys(digits ? "7" : "x");
    if (field->text() == before) fault("typing at once does not reach its first field");
    for (const auto& [input, text] : behind)
      if (input->text() != text)
        fault("typing reached " + ui::test::describe(dynamic_cast<ui::View*>(input)) + " behind it: \"" + text +
              "\" became \"" + input->text() + "\"");
    pressKey("Ctrl+A");
    pressKey("Backspace");
  }

  // Drives one input as a user at the keyboard does; adds what fails to
  // `faults`, naming `where` and the input.
  void exercise(ui::View& view, const std::string& where, bool focusedOnOpening, bool alone) {
    auto* input = dynamic_cast<ui::TextInput*>(&view);
    auto* field = dynamic_cast<ui::TextField*>(&view);
    const bool digits = field && field->keyboardType() == ui::TextField::KeyboardType::NumberPad;
    const std::string name = where + ": " + ui::test::describe(&view);
    auto fault = [&](const std::string& what) { faults_.push_back(name + ": " + what); };
    if (!visited_.insert(name).second) return;
    ++exercised_;
    if (focusedOnOpening) {
      // Given the focus on opening, it takes the keys as it shows.
      if (!keysReach(view)) fault("focused on opening, but the keys go elsewhere (no cursor)");
      const std::string before = input->text();
      typeKeys(digits ? "7" : "x");
      if (input->text() == before) fault("focused on opening, typing changes nothing");
    }
    // A click into it (again, when it has the focus already).
    if (!reachable(view)) return;
    const auto stackBefore = stack();
    const auto layersBefore = window().subviews();
    tap(view);
    if (!input->isFirstResponder()) {
      // A field that chooses (a picker, a list) rather than takes typing.
      if (stack() != stackBefore || window().subviews() != layersBefore) return;
      ui::TextInput* other = ui::TextInput::current();
      return fault("a click does not edit it (first responder: " +
                   (other ? ui::test::describe(dynamic_cast<ui::View*>(other)) : std::string("none")) + ")");
    }
    if (!keysReach(view)) fault("after a click the keys go elsewhere (no cursor)");
    if (alone) {
      // With nowhere else to go, Tab keeps the keys in it.
      pressKey("Tab");
      if (!input->isFirstResponder() || !keysReach(view)) fault("Tab takes the keys away from it");
    }
    pressKey("Ctrl+A");
    pressKey("Backspace");
    if (!input->text().empty()) fault("Ctrl+A and BackSpace leave \"" + input->text() + "\"");
    const std::string sample = digits ? "48" : "Word 中文 \"'%";
    typeKeys(sample);
    if (input->text() != sample) fault("typed \"" + sample + "\", it shows \"" + input->text() + "\"");
    if (digits) {
      typeKeys("a中%");
      if (input->text() != sample) fault("a number pad took \"a中%\": \"" + input->text() + "\"");
      platform::generalPasteboard()->setString("a中%");
      pressKey("Ctrl+V");
      if (input->text() != sample) fault("a number pad took \"a中%\" pasted: \"" + input->text() + "\"");
    }
    checkNoticeKeepsClear(view, digits, fault);
    if (badInput_ && !digits) exerciseWithBadInput(view, fault);
    pressKey("Ctrl+A");
    pressKey("Backspace");
    if (!input->text().empty()) fault("Ctrl+A and BackSpace leave \"" + input->text() + "\"");
  }
  // The notice of a character left out of a paste covers neither the input
  // nor, where the input lies on a layer over the screen (an alert, a
  // pop-up), any button of that layer.
  void checkNoticeKeepsClear(ui::View& view, bool digits, const std::function<void(const std::string&)>& fault) {
    std::set<const ui::View*> before;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      if (dynamic_cast<ui::ProgressHUD*>(&v)) before.insert(&v);
    });
    pressKey("Ctrl+A");
    pressKey("Backspace");
    platform::generalPasteboard()->setString(digits ? "4\u200B8" : "a\u200Bb");
    pressKey("Ctrl+V");
    settle();
    std::vector<ui::Rect> notices;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      auto* hud = dynamic_cast<ui::ProgressHUD*>(&v);
      if (hud && !before.count(&v) && hud->mode() == ui::ProgressHUD::Mode::Text && ui::test::isShown(v))
        notices.push_back(hud->convertRect(hud->panelRect(), nullptr));
    });
    std::vector<std::pair<std::string, ui::Rect>> kept{{"the input", view.convertRect(view.bounds(), nullptr)}};
    auto root = window().rootViewController();
    for (const auto& layer : window().subviews()) {
      if (!view.isDescendantOf(layer.get()) || (root && root->isViewLoaded() && layer == root->view())) continue;
      ui::test::detail::walk(*layer, [&](ui::View& v) {
        if (dynamic_cast<ui::Button*>(&v) && canTap(v))
          kept.emplace_back("its layer's button " + ui::test::describe(&v), v.convertRect(v.bounds(), nullptr));
      });
    }
    for (const ui::Rect& notice : notices)
      for (const auto& [what, rect] : kept)
        if (notice.intersects(rect)) fault("the notice of a refused character covers " + what);
    ui::ProgressHUD::hideAllHUDsForView(&window(), false);
    settle();
  }
  // Texts no form expects, typed or pasted into a field that takes words:
  // each is kept whole, and the field stays where it was (or, growing with
  // its text, inside the window).
  void exerciseWithBadInput(ui::View& view, const std::function<void(const std::string&)>& fault) {
    auto* input = dynamic_cast<ui::TextInput*>(&view);
    std::string thousand;
    while (thousand.size() < 1000) thousand += "Wohnzimmerfernseher ";
    thousand.resize(1000);
    struct Bad {
      const char* what;
      std::string text;
      bool pasted;
      // Holds characters that show nothing, which a field of a code or an
      // address refuses (the entered characters below check that).
      bool invisibles = false;
    };
    const Bad bads[] = {
        {"1,000 characters pasted", thousand, true},
        {"1,000 letters without a break pasted", std::string(1000, 'W'), true},
        {"right-to-left text", "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 12", false},
        {"combining marks", "e\u0301 a\u0308\u0323 Z\u0351\u0364\u0325 \u0915\u094D\u0937\u093F", false},
        {"emoji sequences",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1E9\U0001F1EA \U0001F44D\U0001F3FD \u2764\uFE0F", false, true},
    };
    for (const Bad& bad : bads) {
      if (bad.invisibles && input->inputKind() == ui::InputKind::Code) continue;
      pressKey("Ctrl+A");
      pressKey("Backspace");
      const ui::Rect before = view.convertRect(view.bounds(), nullptr);
      if (bad.pasted) {
        platform::generalPasteboard()->setString(bad.text);
        pressKey("Ctrl+V");
      } else {
        typeKeys(bad.text);
      }
      settle();
      if (input->text() != bad.text)
        fault(std::string(bad.what) + ": it keeps " + std::to_string(input->text().size()) + " of " +
              std::to_string(bad.text.size()) + " bytes (\"" + input->text().substr(0, 40) + "\")");
      const ui::Rect after = view.convertRect(view.bounds(), nullptr);
      const ui::Rect shown = window().bounds();
      if (after != before && (after.minX() < shown.minX() || after.maxX() > shown.maxX() || after.minY() < shown.minY() ||
                              after.maxY() > shown.maxY()))
        fault(std::string(bad.what) + ": the field grows out of the window");
    }
    exerciseWithEnteredCharacters(view, fault);
  }
  // The characters the one rule of what enters a text refuses or keeps,
  // entering by each of its roads (typed, pasted, composed by an input
  // method): the input holds what the rule keeps, its editor shows byte for
  // byte what it holds, and a short notice says so when something was left
  // out. A control character is no key's typing (a key carrying one is a
  // shortcut: Escape closes a dialog), and a line break typed is a Return
  // (a chat sends its message), so those are pasted and composed only.
  void exerciseWithEnteredCharacters(ui::View& view, const std::function<void(const std::string&)>& fault) {
    auto* input = dynamic_cast<ui::TextInput*>(&view);
    const std::u16string high(1, char16_t{0xD800}), low(1, char16_t{0xDC00});
    struct Row {
      const char* what;
      std::u16string entered;
      std::string kept;  // "\n", "\t": a line break, a tab, as the input's kind makes it
      bool refused;
      bool typable = true;
      // What a field of a code (an address, a password) keeps where it
      // differs: it takes nothing that shows nothing, the joiners included.
      const char* inCode = nullptr;
    };
    const Row rows[] = {
        {"a right-to-left override", u"Name\u202Eevil", "Nameevil", true},
        {"the isolates", u"a\u2066b\u2067c\u2068d\u2069", "abcd", true},
        {"an embedding and its pop", u"x\u202Ay\u202Cz", "xyz", true},
        {"a zero-width space", u"Tele\u200Bvision", "Television", true},
        {"a byte order mark", u"\uFEFFKitchen", "Kitchen", true},
        {"an escape", u"Bed\u001Broom", "Bedroom", true, false},
        {"a tab", u"Bed\troom", "Bed\troom", false, false},
        {"a joiner before a refused control", u"Wohn\u200D\u0007zimmer", "Wohnzimmer", true, false},
        {"a joiner after a refused invisible", u"Wohn\u200B\u200Dzimmer", "Wohnzimmer", true},
        {"a non-joiner before a refused invisible", u"\u0645\u06CC\u200C\u200B\u062E", "\u0645\u06CC\u062E", true},
        {"a line break", u"Living\nroom", "Living\nroom", false, false},
        {"CR LF", u"Living\r\nroom", "Living\nroom", false, false},
        {"a paragraph separator", u"Living\u2029room", "Living\nroom", false, false},
        {"a high surrogate alone", u"Hall" + high + u"way", "Hallway", true},
        {"a low surrogate alone", low + u"Hall", "Hall", true},
        {"joiners of an emoji sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467", false, true, "\U0001F468\U0001F469\U0001F467"},
        {"a non-joiner inside a Persian word", u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
         "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", false, true,
         "\u0645\u06CC\u062E\u0648\u0627\u0647\u0645"},
        {"a joiner of a Devanagari conjunct", u"\u0915\u094D\u200D\u0937", "\u0915\u094D\u200D\u0937", false, true,
         "\u0915\u094D\u0937"},
        {"a joiner between digits", u"90\u200D7738", "90\u200D7738", false, true, "907738"},
        {"a joiner between blanks", u"a \u200D b", "a  b", true},
        {"a subdivision flag's tags", u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
         "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", false, true, "\U0001F3F4"},
        {"a tag after a letter", u"a\U000E0067", "a", true},
        {"a carrier emoji (private use)", u"\uE04A\uE110", "\uE04A\uE110", false},
        {"an emoji newer than the tables", u"\U0001FAE9", "\U0001FAE9", false},
        {"a replacement character", u"\uFFFD", "\uFFFD", false},
    };
    const ui::InputKind kind = input->inputKind();
    const auto toasts = std::make_shared<platform::RecordingTextToast>();
    const auto shownToast = platform::textToast();
    platform::setTextToast(toasts);
    for (const ui::EntryRoad road : ui::kEntryRoads) {
      const char* roadName = road == ui::EntryRoad::Typed ? "typed" : road == ui::EntryRoad::Pasted ? "pasted" : "composed";
      for (const Row& row : rows) {
        if (road == ui::EntryRoad::Typed && !row.typable) continue;
        const std::string what = std::string(row.what) + " " + roadName;
        pressKey("Ctrl+A");
        pressKey("Backspace");
        const size_t said = toasts->shown().size();
        enterBy(road, row.entered);
        std::string kept;
        bool refused = row.refused;
        const bool code = kind == ui::InputKind::Code && row.inCode;
        if (code) refused = true;
        for (const char c : std::string(code ? row.inCode : row.kept)) {
          if (c != '\n' && c != '\t') kept += c;
          else if (kind == ui::InputKind::Text) kept += c;
          else if (kind == ui::InputKind::Words) kept += ' ';
          else refused = true;
        }
        if (input->text() != kept) fault(what + ": it holds \"" + input->text() + "\", not \"" + kept + "\"");
        // What the editor shows, unit for unit (no "?" or U+FFFD where a half was).
        const QString holds = QString::fromUtf8(input->text());
        QString shown = holds;
        if (auto* line = static_cast<QWidget&>(view).findChild<QLineEdit*>()) shown = line->text();
        if (auto* lines = static_cast<QWidget&>(view).findChild<QPlainTextEdit*>()) shown = lines->toPlainText();
        if (shown != holds) fault(what + ": it shows \"" + shown.toStdString() + "\" but holds \"" + input->text() + "\"");
        const bool noticed = toasts->shown().size() > said;
        if (noticed != refused) fault(what + (refused ? ": left characters out without a word" : ": a notice, yet nothing was left out"));
      }
    }
    platform::setTextToast(shownToast);
  }
  // Every input of the front layer; the first responder first when it was
  // given the focus as the layer came up.
  void exerciseFront(const std::string& where) {
    ui::View* layer = frontLayer();
    if (!layer) return;
    auto inputs = inputsIn(*layer);
    auto top = topViewController();
    const bool form = top && layer == top->view().get();
    std::vector<ui::View*> fields = inputs;
    if (form) std::erase_if(fields, [](ui::View* v) { return isInSearchBar(*v); });
    if (!fields.empty()) {
      // The first field as read: the top one, of a row the left one.
      ui::View* first = *std::min_element(fields.begin(), fields.end(), [](ui::View* a, ui::View* b) {
        const ui::Rect fa = a->convertRect(a->bounds(), nullptr), fb = b->convertRect(b->bounds(), nullptr);
        if (std::abs(fa.minY() - fb.minY()) > 1) return fa.minY() < fb.minY();
        return fa.minX() < fb.minX();
      });
      checkTakesTypingAtOnce(*layer, *first, where, form);
    }
    ui::TextInput* focused = ui::TextInput::current();
    std::stable_partition(inputs.begin(), inputs.end(),
                          [&](ui::View* v) { return dynamic_cast<ui::TextInput*>(v) == focused; });
    for (ui::View* v : inputs) {
      // An earlier input (a chooser) may have brought another layer up.
      if (!v->window() || frontLayer() != layer) break;
      exercise(*v, where, focused && dynamic_cast<ui::TextInput*>(v) == focused, inputs.size() == 1);
    }
  }

  // What a tap (or the "⋮" menu) brought up, walked: a pop-up menu's items
  // one by one (the screen opened afresh for each), a dialog's inputs, a
  // pushed screen's inputs.
  using Action = std::function<bool(ScreenInputsWalkTest&)>;
  void walkAfter(const Screen& screen, const std::vector<Action>& road, const std::string& where, int depth) {
    openStaged(screen);
    const auto stackBefore = stack();
    const auto layersBefore = window().subviews();
    for (const auto& step : road)
      if (!step(*this)) return closeAll();
    settle();
    runUntilIdle();
    std::vector<ui::ViewPtr> added;
    for (const auto& o : window().subviews())
      if (std::find(layersBefore.begin(), layersBefore.end(), o) == layersBefore.end()) added.push_back(o);
    auto menu = !added.empty() ? std::dynamic_pointer_cast<ui::PopupMenu>(added.back()) : nullptr;
    if (menu && depth < 2) {
      const auto items = menu->items();
      closeAll();
      for (size_t i = 0; i < items.size(); ++i) {
        auto next = road;
        const std::string title = items[i].title;
        next.push_back([i](ScreenInputsWalkTest& t) {
          auto shown = t.frontPopupMenu();
          auto item = shown ? shown->buttonAtIndex(static_cast<int>(i)) : nullptr;
          return item && t.tap(*item);
        });
        walkAfter(screen, next, where + " → \"" + title + "\"", depth + 1);
      }
      return;
    }
    if (road.empty() || !added.empty() || stack() != stackBefore || ui::TextInput::current()) exerciseFront(where);
    closeAll();
  }

  // ---- controls

  // What a user can tell of the application: the screens, the layers over
  // them, the field being edited, what the window shows, and what went out
  // (infrared, a web request, a socket command, an opened address, a
  // vibration).
  struct Noticed {
    std::vector<std::string> stack;
    std::vector<ui::ViewPtr> layers;
    ui::TextInput* responder = nullptr;
    QImage pixels;
    size_t sent = 0;
    bool operator==(const Noticed&) const = default;
  };
  // The controls drawn pressed now, in window points: a pressed look that
  // lingers after the touch (a remote's key keeps it a moment) is no outcome.
  std::vector<ui::Rect> pressedLooks() {
    std::vector<ui::Rect> out;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      auto* control = dynamic_cast<ui::Control*>(&v);
      if (control && control->isHighlighted() && ui::test::isShown(v)) out.push_back(v.convertRect(v.bounds(), nullptr));
    });
    return out;
  }
  // Every toast in the window ends at once, and none waits for its turn.
  void endToasts() {
    std::vector<std::shared_ptr<ui::ProgressHUD>> shown;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      auto* hud = dynamic_cast<ui::ProgressHUD*>(&v);
      if (hud && hud->mode() == ui::ProgressHUD::Mode::Text)
        shown.push_back(std::static_pointer_cast<ui::ProgressHUD>(hud->shared_from_this()));
    });
    for (const auto& hud : shown) {
      hud->hide(false);
      hud->removeFromSuperview();
    }
    ui::toast_turns::resetForTesting();
  }
  // Whether a user tells the two apart, the pressed looks `masked` left out.
  bool sameAsBefore(const Noticed& a, const Noticed& b, const std::vector<ui::Rect>& masked) {
    if (a.stack != b.stack || a.layers != b.layers || a.responder != b.responder || a.sent != b.sent) return false;
    if (a.pixels.size() != b.pixels.size()) return false;
    if (masked.empty() || a.pixels.isNull()) return a.pixels == b.pixels;
    QImage left = a.pixels.convertToFormat(QImage::Format_ARGB32);
    QImage right = b.pixels.convertToFormat(QImage::Format_ARGB32);
    const double scale = left.width() / window().bounds().width();
    for (QImage* image : {&left, &right}) {
      QPainter painter(image);
      for (const ui::Rect& r : masked)
        painter.fillRect(QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toAlignedRect(),
                         Qt::magenta);
    }
    return left == right;
  }
  // Every control in the window now (shown or not).
  std::set<const ui::View*> allControls() {
    std::set<const ui::View*> out;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      if (dynamic_cast<ui::Control*>(&v)) out.insert(&v);
    });
    return out;
  }
  Noticed noticed() {
    Noticed n{stack(), window().subviews(), ui::TextInput::current(), {}, 0};
    const ui::Image shot = window().snapshot();
    if (shot.qimage()) n.pixels = *shot.qimage();
    n.sent = audio_->played().size() + static_cast<size_t>(audio_->outputBuffersInFlight()) +
             static_cast<size_t>(urlOpener().openAttempts()) + static_cast<size_t>(vibrations()) +
             static_cast<size_t>(http_->requests());
    for (const auto& service : sockets_.made()) n.sent += service->calls().size();
    return n;
  }
  // The controls a tap reaches under `root` and that a tap works: buttons,
  // switches and text fields (not the sliders, steppers and segments, whose
  // tap on the centre may rightly keep their value).
  std::vector<ui::Control*> controlsIn(ui::View& root) {
    std::vector<ui::Control*> out;
    ui::test::detail::walk(root, [&](ui::View& v) {
      auto* control = dynamic_cast<ui::Control*>(&v);
      if (!control || !control->isEnabled()) return;
      // The field being edited already takes the keys: a tap on it has nothing left to do.
      if (auto* input = dynamic_cast<ui::TextInput*>(control); input && input->isFirstResponder()) return;
      if (!dynamic_cast<ui::Button*>(control) && !dynamic_cast<ui::Switch*>(control) &&
          !dynamic_cast<ui::TextField*>(control))
        return;
      if (reachable(v)) out.push_back(control);
    });
    return out;
  }
  // The controls of the front-most layer over the screen, else of the whole window.
  std::vector<ui::Control*> frontControls(const std::vector<ui::ViewPtr>& layersBefore) {
    auto layers = window().subviews();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
      if (std::find(layersBefore.begin(), layersBefore.end(), *it) == layersBefore.end() && !(*it)->isHidden())
        return controlsIn(**it);
    return controlsIn(window());
  }
  // Taps each control the screen shows after `road` (in the layer the road
  // brought up, if any) and adds to `faults_` each tap that changes nothing
  // a user can tell; what a tap brings up over the screen is walked so too.
  void tapEachControl(const Screen& screen, const std::vector<Action>& road, const std::string& where, int depth) {
    const auto reopen = [&]() -> std::optional<std::vector<ui::ViewPtr>> {
      openStaged(screen);
      const auto layers = window().subviews();
      for (const auto& step : road)
        if (!step(*this)) return std::nullopt;
      settle();
      runUntilIdle();
      return road.empty() ? window().subviews() : layers;
    };
    auto layersBefore = reopen();
    for (size_t i = 0; layersBefore; ++i) {
      auto controls = frontControls(*layersBefore);
      if (i >= controls.size()) break;
      ui::Control* control = controls[i];
      const std::string name = where + ": " + ui::test::describe(control);
      // Where it sits, taken before the tap: a tap may rebuild the screen and free the control.
      const ui::Rect frame = control->convertRect(control->bounds(), nullptr);
      const std::string at = "(" + std::to_string(int(frame.x())) + ", " + std::to_string(int(frame.y())) + ")";
      const auto known = allControls();
      // The words of the tap before have ended: a toast takes the place of
      // the one showing, so the same words said again would show nothing new.
      endToasts();
      const Noticed before = noticed();
      tap(*control);
      // What shows at once (a "trying again" that ends as before counts), then once all is done.
      const Noticed during = noticed();
      const auto pressedDuring = pressedLooks();
      settle();
      runUntilIdle();
      const Noticed after = noticed();
      if (sameAsBefore(after, before, pressedLooks()) && sameAsBefore(during, before, pressedDuring)) {
        if (visited_.insert(name).second)
          faults_.push_back(name + " at " + at + ": drawn live, a tap changes nothing and says nothing");
        continue;
      }
      // What the tap brought up offers something live: a pad of keys all
      // drawn disabled opens for nothing.
      bool broughtUp = false, broughtUpLive = false;
      ui::test::detail::walk(window(), [&](ui::View& v) {
        auto* shown = dynamic_cast<ui::Control*>(&v);
        if (!shown || known.count(&v) || !canTap(v)) return;
        broughtUp = true;
        broughtUpLive = broughtUpLive || shown->isEnabled();
      });
      if (broughtUp && !broughtUpLive && visited_.insert(name + " brings up").second)
        faults_.push_back(name + " at " + at + ": brings up only controls drawn disabled");
      const bool sameLayers =
          after.stack == before.stack && after.layers == before.layers && after.responder == before.responder;
      if (sameLayers && !reopenAfterEachTap_) continue;
      const bool layerAdded = std::any_of(after.layers.begin(), after.layers.end(), [&](const ui::ViewPtr& layer) {
        return std::find(before.layers.begin(), before.layers.end(), layer) == before.layers.end();
      });
      closeAll();
      if (layerAdded && depth < 1) {
        auto next = road;
        next.push_back([i, layers = *layersBefore](ScreenInputsWalkTest& t) {
          auto again = t.frontControls(layers);
          return i < again.size() && t.tap(*again[i]);
        });
        tapEachControl(screen, next, name + " →", depth + 1);
      }
      layersBefore = reopen();
    }
    closeAll();
  }

  // No fault met since the last call (the list names them as `what`); the
  // list starts afresh.
  void expectNoFaults(const std::string& what) {
    std::string listed;
    for (const auto& fault : faults_) listed += "\n  " + fault;
    EXPECT_TRUE(faults_.empty()) << faults_.size() << " " << what << ":" << listed;
    faults_.clear();
  }

  std::vector<std::string> faults_;
  std::set<std::string> visited_;
  // Each control is tapped on the screen as staged, opened afresh after
  // every tap (a remote's key changes what its next keys do).
  bool reopenAfterEachTap_ = false;
  int exercised_ = 0;
  // Whether each field also gets the texts no form expects.
  bool badInput_ = false;
  int dialogs_ = 0;
  int forms_ = 0;
};

TEST_F(ScreenInputsWalkTest, EveryInputOfEveryScreenAndItsDialogsTakesTheKeyboard) {
  const auto screens = registeredScreens();
  ASSERT_GT(screens.size(), 60u);
  allowMisuse(true);  // what a button does beyond its dialogs is other tests' part
  for (const char* code : {"en", "zh-Hans"}) {
    ASSERT_TRUE(platform::setLanguage(code));
    visited_.clear();
    // The same fields in both languages: the texts no form expects once.
    badInput_ = std::string(code) == "en";
    for (const auto& screen : screens) {
      const std::string where = std::string(code) + " " + screen.name;
      SCOPED_TRACE(where);
      // The screen's own inputs.
      walkAfter(screen, {}, where, 0);
      // Its "⋮" menu, as the home bar opens it.
      openStaged(screen);
      const bool menu = dynamic_cast<ui::ShowMenuHandler*>(current_.get()) != nullptr;
      closeAll();
      if (menu)
        walkAfter(screen,
                  {[](ScreenInputsWalkTest& t) {
                    dynamic_cast<ui::ShowMenuHandler&>(*t.current_).showMenuHandler();
                    return true;
                  }},
                  where + " ⋮", 0);
      // Each button; the screen is opened afresh after one that brought
      // something up.
      openStaged(screen);
      for (size_t i = 0;; ++i) {
        auto buttons = buttonsOnScreen();
        if (i >= buttons.size()) break;
        const auto stackBefore = stack();
        const auto layersBefore = window().subviews();
        ui::TextInput* responder = ui::TextInput::current();
        tap(*buttons[i]);
        settle();
        runUntilIdle();
        if (stack() == stackBefore && window().subviews() == layersBefore && ui::TextInput::current() == responder)
          continue;
        closeAll();
        walkAfter(screen,
                  {[i](ScreenInputsWalkTest& t) {
                    auto again = t.buttonsOnScreen();
                    return i < again.size() && t.tap(*again[i]);
                  }},
                  where + " button " + std::to_string(i), 0);
        openStaged(screen);
      }
      closeAll();
    }
    expectNoFaults("faults");
  }
  // The walk met inputs: the socket's rename, the searches, the forms; and
  // dialogs with a field (the socket's rename, the login's retrieval).
  EXPECT_GT(exercised_, 20);
  EXPECT_GE(dialogs_, 4);
  // And forms: adding a scene, a favourite and a macro key, the sign-up,
  // the learned remote's details.
  EXPECT_GE(forms_, 5);
}

TEST_F(ScreenInputsWalkTest, EveryEnabledControlOfEveryScreenAndWhatItBringsUpActs) {
  const auto screens = registeredScreens();
  ASSERT_GT(screens.size(), 60u);
  allowMisuse(true);  // what a control does is other tests' part; that it does something is this one's
  for (const char* code : {"en", "zh-Hans"}) {
    ASSERT_TRUE(platform::setLanguage(code));
    visited_.clear();
    for (const auto& screen : screens) {
      const std::string where = std::string(code) + " " + screen.name;
      SCOPED_TRACE(where);
      tapEachControl(screen, {}, where, 0);
    }
    expectNoFaults("controls");
  }
}

// Every text input of every registered screen keeps what the user typed
// into it while another screen comes over it and goes (a form's link to the
// sign-up and back): no screen writes over it as it appears again.
TEST_F(ScreenInputsWalkTest, EveryInputOfEveryScreenKeepsWhatWasTypedWhileAnotherScreenComesAndGoes) {
  const auto screens = registeredScreens();
  ASSERT_GT(screens.size(), 60u);
  allowMisuse(true);
  ASSERT_TRUE(platform::setLanguage("en"));
  int kept = 0;
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    openStaged(screen);
    auto top = topViewController();
    auto* navigation = top ? top->navigationController() : nullptr;
    if (!navigation || top != current_) {
      closeAll();
      continue;
    }
    std::vector<std::pair<ui::TextInput*, std::string>> typed;
    int n = 0;
    for (ui::View* view : inputsIn(*top->view())) {
      auto* input = dynamic_cast<ui::TextInput*>(view);
      // What typing into an earlier field brought up may cover it now.
      if (!reachable(*view)) continue;
      const auto stackBefore = stack();
      const auto layersBefore = window().subviews();
      tap(*view);
      if (!input->isFirstResponder() || stack() != stackBefore || window().subviews() != layersBefore) continue;
      auto* field = dynamic_cast<ui::TextField*>(view);
      const bool digits = field && field->keyboardType() == ui::TextField::KeyboardType::NumberPad;
      typeKeys(digits ? std::to_string(41 + n++) : "typed" + std::to_string(n++));
      typed.emplace_back(input, input->text());
    }
    if (typed.empty()) {
      closeAll();
      continue;
    }
    settle();
    if (ui::TextInput* input = ui::TextInput::current()) input->resignFirstResponder();
    // What the inputs hold as the user leaves (a field may tidy its text as
    // editing ends).
    for (auto& [input, text] : typed) text = input->text();
    navigation->push(ui::make<WalkRoot>(), true);
    settle();
    navigation->pop(true);
    settle();
    runUntilIdle();
    for (const auto& [input, text] : typed) {
      ++kept;
      if (input->text() != text)
        faults_.push_back(screen.name + ": " + ui::test::describe(dynamic_cast<ui::View*>(input)) + " held \"" + text +
                          "\", shows \"" + input->text() + "\" after a screen came over it and went");
    }
    closeAll();
  }
  expectNoFaults("inputs");
  // The forms: the login, the sign-up, a scene, a favourite, a macro key.
  EXPECT_GE(kept, 8);
}

// Every tile of every collection the registered screens show, in each of
// their modes (as opened, and editing where the screen offers its edit
// button): a tile drawn live acts when tapped (it changes what shows, sends
// something or says something); one that does nothing in that mode is drawn
// unavailable. The tap's own highlight on the tile is no outcome.
TEST_F(ScreenInputsWalkTest, EveryTileDrawnLiveOfEveryCollectionActsInEachMode) {
  const auto screens = registeredScreens();
  ASSERT_GT(screens.size(), 60u);
  allowMisuse(true);  // what a tile does is other tests' part; that it does something is this one's
  ASSERT_TRUE(platform::setLanguage("en"));
  const auto tilesShown = [this] {
    std::vector<ui::CollectionViewCell*> out;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      if (auto* cell = dynamic_cast<ui::CollectionViewCell*>(&v); cell && reachable(v)) out.push_back(cell);
    });
    return out;
  };
  int tiles = 0, unavailable = 0;
  for (const auto& screen : screens) {
    for (const bool editing : {false, true}) {
      const std::string where = screen.name + (editing ? " (editing)" : "");
      SCOPED_TRACE(where);
      const auto reopen = [&]() -> bool {
        openStaged(screen);
        if (!editing) return true;
        const auto& items = current_->navigationItem().rightBarButtonItems();
        const auto& left = current_->navigationItem().leftBarButtonItems();
        const auto edit = current_->editButtonItem();
        if (std::find(items.begin(), items.end(), edit) == items.end() &&
            std::find(left.begin(), left.end(), edit) == left.end())
          return false;
        current_->setEditing(true, false);
        settle();
        return true;
      };
      for (size_t i = 0;; ++i) {
        if (!reopen()) break;
        const auto cells = tilesShown();
        if (i >= cells.size()) break;
        ui::CollectionViewCell* cell = cells[i];
        // A tile its collection never selects is a card holding controls
        // (each walked with the controls), not a control itself.
        ui::CollectionView* collection = nullptr;
        for (ui::View* v = cell->superview(); v && !collection; v = v->superview())
          collection = dynamic_cast<ui::CollectionView*>(v);
        const auto at = collection ? collection->indexPathForCell(cell) : std::nullopt;
        const auto delegate = collection ? collection->delegate() : nullptr;
        if (at && delegate && !delegate->shouldHighlightItem(*collection, *at) &&
            !delegate->shouldSelectItem(*collection, *at)) {
          closeAll();
          continue;
        }
        if (!cell->isAvailable()) {
          ++unavailable;
          closeAll();
          continue;
        }
        ++tiles;
        const ui::Rect frame = cell->convertRect(cell->bounds(), nullptr);
        const std::string name = where + ": tile " + std::to_string(i) + " at (" + std::to_string(int(frame.x())) +
                                 ", " + std::to_string(int(frame.y())) + ")";
        const Noticed before = noticed();
        tap(*cell);
        const Noticed during = noticed();
        settle();
        runUntilIdle();
        const Noticed after = noticed();
        if (sameAsBefore(after, before, {}) && sameAsBefore(during, before, {frame}))
          faults_.push_back(name + ": drawn live, a tap changes nothing and says nothing");
        closeAll();
      }
      closeAll();
    }
  }
  expectNoFaults("tiles");
  // The walk met tiles: the favourites, the scenes, the icon pickers.
  EXPECT_GT(tiles, 10);
  // And the favourites' add tile in their edit mode, drawn unavailable.
  EXPECT_GE(unavailable, 1);
}

// ---------------------------------------------------------------- forms of several pages

// The forms of several pages (text fields on pages side by side, one shown
// at a time), each with the states that show each of its pages as it opens.
struct FormPage {
  const char* what;
  // Run before the form opens: the state that shows this page.
  std::function<void()> state;
};
struct FormOfSeveralPages {
  const char* screen;
  std::vector<FormPage> pages;
};
const std::vector<FormOfSeveralPages>& formsOfSeveralPages() {
  static const std::vector<FormOfSeveralPages> forms = {
      {"SocketConfigViewController",
       {{"the account page (logged out)", [] { EXPECT_TRUE(MVDataManager::sharedManager()->logout()); }},
        {"the Wi-Fi page (logged in)",
         [] {
           auto user = std::make_shared<MVUser>();
           user->_id = "42";
           user->_token = "user-token";
           EXPECT_TRUE(MVDataManager::sharedManager()->login(user));
         }}}},
  };
  return forms;
}

// Whether `view` lies on a page of a paged scroll view.
bool onAPage(ui::View& view) {
  for (ui::View* v = view.superview(); v; v = v->superview())
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(v); scroll && scroll->isPagingEnabled()) return true;
  return false;
}

// Every registered screen with a text field on a page of a paged view is a
// form of the list; each page of each form opens with the keys in the first
// field of the page shown (typing at once lands there, in no field of
// another page), Tab goes round the page's own fields only, and what is
// typed into a password field after Tab lands in it and in no field shown.
TEST_F(ScreenInputsWalkTest, EveryPageOfAFormOfSeveralPagesTakesTypingInItsOwnFields) {
  allowMisuse(true);
  std::set<std::string> found;
  for (const auto& screen : registeredScreens()) {
    openStaged(screen);
    bool paged = false;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      // A search bar filters the page it is on, a text shown for reading takes
      // no typing: neither makes a form.
      paged = paged || (dynamic_cast<ui::TextInput*>(&v) && takesTyping(v) && !isInSearchBar(v) && onAPage(v));
    });
    if (paged) found.insert(screen.name);
    closeAll();
  }
  std::set<std::string> listed;
  for (const auto& form : formsOfSeveralPages()) listed.insert(form.screen);
  EXPECT_EQ(found, listed) << "a form of several pages without its row (or a row of no such form)";

  for (const char* code : {"en", "zh-Hans"}) {
    ASSERT_TRUE(platform::setLanguage(code));
    for (const auto& form : formsOfSeveralPages()) {
      for (const auto& page : form.pages) {
        SCOPED_TRACE(std::string(code) + " " + form.screen + ", " + page.what);
        page.state();
        openStaged({form.screen, [name = std::string(form.screen)] { return ui::Storyboard::make(name); }});
        // The fields a user sees, in reading order, and those out of sight.
        std::vector<ui::TextInput*> shown, hidden;
        ui::test::detail::walk(window(), [&](ui::View& v) {
          auto* input = dynamic_cast<ui::TextInput*>(&v);
          if (!input || !takesTyping(v)) return;
          (reachable(v) ? shown : hidden).push_back(input);
        });
        std::stable_sort(shown.begin(), shown.end(), [](ui::TextInput* a, ui::TextInput* b) {
          const ui::Rect fa = dynamic_cast<ui::View*>(a)->convertRect(dynamic_cast<ui::View*>(a)->bounds(), nullptr);
          const ui::Rect fb = dynamic_cast<ui::View*>(b)->convertRect(dynamic_cast<ui::View*>(b)->bounds(), nullptr);
          if (std::abs(fa.minY() - fb.minY()) > 1) return fa.minY() < fb.minY();
          return fa.minX() < fb.minX();
        });
        ASSERT_GE(shown.size(), 2u);
        ASSERT_FALSE(hidden.empty()) << "no other page";
        const auto texts = [](const std::vector<ui::TextInput*>& inputs) {
          std::vector<std::string> out;
          for (auto* input : inputs) out.push_back(input->text());
          return out;
        };
        const auto hiddenBefore = texts(hidden);
        // Typed at once: the first field of the page takes it.
        EXPECT_EQ(ui::TextInput::current(), shown.front()) << "the keys are not in the page's first field";
        EXPECT_TRUE(keysReach(*dynamic_cast<ui::View*>(shown.front())));
        pressKey("Ctrl+A");
        pressKey("Backspace");
        typeKeys("ann@example.com");
        EXPECT_EQ(shown.front()->text(), "ann@example.com") << "typing at once is lost";
        // Tab through every field, typing a word into each; round again to the first.
        for (size_t i = 1; i <= shown.size(); ++i) {
          pressKey("Tab");
          ui::TextInput* at = shown[i % shown.size()];
          ASSERT_EQ(ui::TextInput::current(), at) << "Tab " << i << " leaves the page's fields in order";
          if (i == shown.size()) break;
          auto* field = dynamic_cast<ui::TextField*>(at);
          const bool secret = field && field->isSecureTextEntry();
          const auto before = texts(shown);
          pressKey("Ctrl+A");
          pressKey("Backspace");
          typeKeys("Secret-42");
          EXPECT_EQ(at->text(), "Secret-42");
          for (size_t j = 0; j < shown.size(); ++j) {
            if (shown[j] == at) continue;
            EXPECT_EQ(shown[j]->text(), before[j]) << "typing after Tab reached another field";
            auto* other = dynamic_cast<ui::TextField*>(shown[j]);
            if (secret && other && !other->isSecureTextEntry()) {
              EXPECT_EQ(shown[j]->text().find("Secret-42"), std::string::npos) << "a password shows in clear text";
            }
          }
        }
        EXPECT_EQ(texts(hidden), hiddenBefore) << "typing reached a field of a page out of sight";
        closeAll();
      }
    }
  }
}

// The remote screens showing a remote in a state where some of its keys
// can do nothing, the dongle plugged in: every key drawn live acts (sends,
// or opens what it opens), and nothing a key opens is all keys drawn
// disabled. An air conditioner switched off takes only power and its timer;
// a TV whose number-pad keys hold no code opens no pad.
class RemoteKeysWalkTest : public ScreenInputsWalkTest {
 public:
  void SetUp() override {
    ScreenInputsWalkTest::SetUp();
    audio_->simSession()->setOutputPorts({"Headphones"});
    audio_->simSession()->postRouteChange(1);
    MVAudioIrDevice::resetForTesting();
    runUntilIdle();
    store()->irSender()->setDevice(MVAudioIrDevice::getDevice());
    runUntilIdle();
  }

  // A remote of `machineType` on template `modelId` with a key of each type:
  // those of `sending` send an NEC frame, the others hold no code; with
  // `protocol`, every key is sent by the air-conditioner encoder.
  static std::shared_ptr<MVRemote> storeRemote(const std::string& id, int32_t machineType, const char* modelId,
                                               const std::vector<int32_t>& types, const std::set<int32_t>& sending,
                                               int32_t protocol) {
    const Bytes blob =
        ir::engineCipher().blobEncrypt(fakes::runLengthBytes(fakes::necTimings(0x00FF30CF))).value_or(Bytes());
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_name = "Remote " + id;
    remote->_model_id = modelId;
    remote->_machine_id = "machine-" + id;
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = machineType;
    remote->setMachine(machine);
    std::vector<std::shared_ptr<MVIrKey>> keys;
    for (int32_t type : types) {
      auto key = std::make_shared<MVIrKey>();
      key->_id = id + "-" + std::to_string(type);
      key->_controller_id = id;
      key->_keyType = type;
      key->_protocol = protocol;
      if (sending.count(type)) {
        auto code = std::make_shared<MVInfrared>();
        code->_id = *key->_id + "-code";
        code->_key_id = key->_id;
        code->_freq = 38000;
        code->_infraredValue = blob;
        key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
      }
      keys.push_back(key);
    }
    remote->setKeys(keys);
    EXPECT_TRUE(store()->saveCompletedRemote(remote));
    EXPECT_TRUE(store()->removeNotAudioRemote(id));
    return store()->getRemote(id);
  }
};

TEST_F(RemoteKeysWalkTest, EveryLiveKeyOfAShownRemoteActs) {
  allowMisuse(true);  // what a key does is other tests' part; that it does something is this one's
  ASSERT_TRUE(store()->isConnected()) << "the dongle is plugged in";
  const std::vector<int32_t> airKeys = {800, 811, 812, 832, 833, 834, 876};
  std::vector<int32_t> tvKeys = {800, 804, 817, 818, 819, 820, 821, 807, 808, 809, 810, 801, 803, 805};
  for (int32_t digit = 0; digit <= 9; ++digit) tvKeys.push_back(digit);
  const std::set<int32_t> padKeys = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 803, 805};
  std::set<int32_t> tvSending;
  for (int32_t type : tvKeys)
    if (!padKeys.count(type)) tvSending.insert(type);
  struct Shown {
    const char* what;
    std::shared_ptr<MVRemote> remote;
  };
  const std::vector<Shown> shown = {
      {"air conditioner switched off",
       storeRemote("walk-air", 2, MVRemoteUtil::kAirWithScreenTemplateId, airKeys, {}, 1)},
      {"TV whose number pad keys hold no code",
       storeRemote("walk-tv", 1, "3ec3b70802724cfe9e07a6ded347f9b7", tvKeys, tvSending, 0)},
  };
  std::vector<Screen> screens;
  for (const auto& screen : registeredScreens())
    if (screen.name == "remote/layout" || screen.name == "RemoteShowViewController") screens.push_back(screen);
  ASSERT_EQ(screens.size(), 2u);
  reopenAfterEachTap_ = true;
  for (const char* code : {"en", "zh-Hans"}) {
    ASSERT_TRUE(platform::setLanguage(code));
    visited_.clear();
    for (const auto& [what, remote] : shown) {
      ASSERT_TRUE(remote);
      shownRemote_ = remote;
      for (const auto& screen : screens) {
        const std::string where = std::string(code) + " " + screen.name + " showing an " + what;
        SCOPED_TRACE(where);
        tapEachControl(screen, {}, where, 0);
      }
    }
    expectNoFaults("controls");
  }
  shownRemote_ = nullptr;
}

// Every screen that shows an air conditioner's set temperature, opened
// with the air remote on screen, draws a change of its state written
// elsewhere (a climate task the socket took late) at once: every
// temperature picture in the window is the state's.
TEST_F(RemoteKeysWalkTest, EveryScreenShowingTheAirConditionersStateDrawsALateWriteAtOnce) {
  shownRemote_ = storeRemote("walk-air", 2, MVRemoteUtil::kAirWithScreenTemplateId, {800, 811, 812, 832, 833, 834, 876},
                             {}, 1);
  ASSERT_TRUE(shownRemote_);
  // The temperatures the window's pictures show.
  const auto shownTemperatures = [this] {
    std::set<int> temperatures;
    ui::test::detail::walk(window(), [&](ui::View& v) {
      auto* picture = dynamic_cast<ui::ImageView*>(&v);
      if (!picture || !ui::test::isShown(*picture)) return;
      for (size_t i = 0; i < remote::images::kAirTemps.size(); ++i)
        if (picture->image().sameAs(ui::Image::named(remote::images::kAirTemps[i])))
          temperatures.insert(remote::images::kAirTempMin + static_cast<int>(i));
    });
    return temperatures;
  };
  std::vector<std::string> showing;
  int temp = 18;
  for (const auto& screen : registeredScreens()) {
    SCOPED_TRACE(screen.name);
    openStaged(screen);
    temp = temp == 18 ? 27 : 18;
    auto states = MVAirRemoteStateManager::sharedManager();
    auto state = states->getAirRemoteState(shownRemote_->_id);
    state->_power = 1;
    state->_mode = 4;
    state->_temp = temp;
    EXPECT_TRUE(states->synchronize());
    const auto shown = shownTemperatures();
    if (!shown.empty()) {
      showing.push_back(screen.name);
      EXPECT_EQ(shown, std::set<int>{temp});
    }
    closeAll();
  }
  shownRemote_ = nullptr;
  // Not a walk over nothing: the remote's screen and the remote tab show it.
  EXPECT_GE(showing.size(), 2u) << ::testing::PrintToString(showing);
}

}  // namespace
