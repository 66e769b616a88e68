// SPDX-License-Identifier: GPL-3.0-or-later
// The provisioning screen as a user goes through it: the pages for a
// logged-in user, the Wi-Fi entry, joining the socket's access point (with
// the desktop's settings address), the four steps to the end, the failure
// page and its fresh start, cancelling at each stage, and logging in first.
// The steps run over a scripted network.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "platform/WifiInfo.h"
#include "socket/ScriptedProvisioning.h"
#include "socket/screens/SocketConfigViewController.h"
#include "socket/screens/SocketPageChecks.h"
#include "socket/screens/SocketScreenFixture.h"
#include "store/MVDataManager.h"
#include "support/BuiltDataSet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/TextInput.h"

namespace socket_config_screen_test {

using namespace socket_screens;
using namespace scripted_provisioning;
using Search = ScriptedEnvironment::Search;
using Listen = ScriptedEnvironment::Listen;
using Config = SocketConfigViewController;

inline fakes::ScriptedReply v1Result(int resultType, Json record = Json()) {
  Json data = {{"resultType", resultType}};
  if (!record.is_null()) data["concernObj"] = std::move(record);
  return fakes::ScriptedReply::v1(Json{{"responseType", 0}, {"data", data}});
}

class SocketConfigScreenTest : public SocketScreenTest {
 protected:
  void SetUp() override {
    SocketScreenTest::SetUp();
    wifi_->setCurrentSSID("home");
    platform::setWifiInfo(wifi_);
    Config::setEnvironmentFactoryForTesting([this] { return env_; });
  }
  void TearDown() override {
    Config::setEnvironmentFactoryForTesting(nullptr);
    platform::setWifiInfo(nullptr);
    SocketScreenTest::TearDown();
  }

  void open() {
    screen_ = ui::make<Config>();
    showOnStack(screen_);
  }
  int page() const { return static_cast<int>(screen_->scrollView()->contentOffset().x / screen_->view()->bounds().width() + 0.5); }
  std::vector<std::string> screenToasts() { return toasts(*screen_->view()); }
  // Through page 1 with a name and password, onto page 2.
  void enterWiFi(const std::string& password = "secret") {
    ASSERT_EQ(screen_->progress(), Config::kWiFi);
    typeText(*screen_->wifiPWDTextField(), password);
    tap(*ui::test::find<ui::Button>(*screen_->view(), "wifiNextButton"));
    settle();
  }
  void joinAccessPoint(const std::string& name = "MorVek_Socket_1A2B") {
    wifi_->setCurrentSSID(name);
    platform::NotificationCenter::defaultCenter().post("UpdateConnectWiFiInfo");
    settle();
  }

  // The user binds a socket through the four steps, to the done page.
  void runTheFourSteps();

  std::shared_ptr<platform::SettableWifiInfo> wifi_ = std::make_shared<platform::SettableWifiInfo>();
  std::shared_ptr<ScriptedEnvironment> env_ = std::make_shared<ScriptedEnvironment>();
  std::shared_ptr<Config> screen_;
};

TEST_F(SocketConfigScreenTest, LoggedInUserEntersTheWiFiAndJoinsTheAccessPoint) {
  open();
  EXPECT_EQ(screen_->navigationItem().title(), "Morvek智能插座");
  EXPECT_EQ(screen_->progress(), Config::kWiFi);
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(screen_->wifiNameTextField()->text(), "home");
  EXPECT_EQ(screen_->firstWiFiLabel()->text(), "上次使用的WiFi名称：home");
  // The name takes what is typed (tested with the steps below).

  // A password of spaces is no password.
  enterWiFi("    ");
  EXPECT_EQ(screen_->progress(), Config::kWiFi);
  EXPECT_EQ(screenToasts(), std::vector<std::string>{"请输入WiFi账号和密码"});
  advance(1.5);
  EXPECT_TRUE(screenToasts().empty());
  screen_->wifiPWDTextField()->setText("");
  enterWiFi();
  EXPECT_EQ(screen_->progress(), Config::kAccessPoint);
  EXPECT_EQ(page(), 2);
  EXPECT_EQ(screen_->currWiFiNameLabel()->text(), "home");
  EXPECT_EQ(screen_->currWiFiNameLabel()->textColor(), ui::Color::redColor());

  // The settings button: the desktop opener gets the address, the name is read again.
  wifi_->setCurrentSSID("x MorVek_Socket");
  urlOpener().setOpenableSchemes({"prefs"});  // (the desktop's opener opens none)
  tap(*ui::test::find<ui::Button>(*screen_->view(), "changeWiFiButton"));
  settle();
  EXPECT_EQ(urlOpener().opened(), std::vector<std::string>{"prefs:root=WIFI"});
  EXPECT_EQ(screen_->currWiFiLabel()->text(), "当前WiFi:");
  EXPECT_EQ(screen_->currWiFiNameLabel()->text(), "x MorVek_Socket");
  EXPECT_EQ(screen_->currWiFiNameLabel()->textColor(), ui::Color::blueColor());
  EXPECT_EQ(screen_->progress(), Config::kAccessPoint);  // not at the start of the name
  EXPECT_TRUE(env_->searchedMacs.empty());

  // Back from the settings on the socket's network: the configuration starts.
  joinAccessPoint();
  EXPECT_EQ(screen_->progress(), Config::kConfiguring);
  EXPECT_EQ(page(), 3);
  EXPECT_FALSE(screen_->scanBtn()->isEnabled());
  EXPECT_EQ(env_->searchedMacs.size(), 1u);
  saveSnapshot("socket-config-steps.png");
}

TEST_F(SocketConfigScreenTest, TheFourStepsEndOnTheRootWithTheSocketStored) {
  ASSERT_NO_FATAL_FAILURE(runTheFourSteps());
  EXPECT_EQ(frontAlert(), nullptr);
  advance(1);
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
}

// A socket bound in the cloud whose lists this computer could not write: the
// window says it is not kept here, and why.
TEST_F(SocketConfigScreenTest, ABoundSocketNotKeptHereIsSaid) {
  env_->keepBound = false;
  ASSERT_NO_FATAL_FAILURE(runTheFourSteps());
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), platform::format(platform::localized("SocketNotKeptHere %@"),
                                               {MVDataManager::sharedManager()->lastWriteFaultText()}));
}

void SocketConfigScreenTest::runTheFourSteps() {
  auto onAccessPoint = socketAt("127.0.0.50");
  auto atHome = socketAt("127.0.0.60");
  env_->accessPointSearches = {Search{0, 0, {onAccessPoint}}};
  env_->homeSearches = {Search{1000, 0, {atHome}}};
  open();
  // The machine is not on the network the socket should join: the user
  // types its name over the one offered.
  auto& name = *screen_->wifiNameTextField();
  ASSERT_TRUE(tap(name));
  EXPECT_TRUE(name.isEditing());
  typeText(name, "-5G");
  EXPECT_EQ(name.text(), "home-5G");
  enterWiFi(" secret ");
  joinAccessPoint();
  runUntilIdle();
  EXPECT_TRUE(screen_->stepDone(0));
  EXPECT_FALSE(screen_->stepDone(1));
  EXPECT_EQ(env_->services[0]->callsOf("joinNetwork")[0].arguments["password"], "secret");
  EXPECT_EQ(env_->services[0]->callsOf("joinNetwork")[0].arguments["ssid"], "home-5G");
  // Home again: the phone is on the network typed for the LAN search.
  wifi_->setCurrentSSID("home-5G");
  env_->ssid = "home-5G";
  advance(10);
  EXPECT_TRUE(screen_->stepDone(1));
  advance(1);
  runUntilIdle();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(screen_->stepDone(i)) << i;
  EXPECT_EQ(screen_->progress(), Config::kDone);
  ASSERT_EQ(env_->bound.size(), 1u);
  EXPECT_EQ(env_->bound[0].second, "home-5G");
  EXPECT_EQ(env_->auths[0]->_user_token, "user-token");
  EXPECT_EQ(env_->auths[0]->_user_name, "Ann");
  EXPECT_EQ(env_->addressesOf("setMainAccount"), std::vector<std::string>{"127.0.0.60"});
}

TEST_F(SocketConfigScreenTest, FailurePageHintsAndAFreshStart) {
  open();
  enterWiFi();
  joinAccessPoint();
  // Nothing answers on the access point for three minutes.
  advance(180);
  EXPECT_EQ(screen_->progress(), Config::kFailed);
  EXPECT_EQ(page(), 4);
  EXPECT_EQ(screen_->errorWiFiNameLabel()->text(), "MorVek_Socket_1A2B");
  EXPECT_EQ(screen_->errorWiFiNameLabel()->textColor(), ui::Color::redColor());
  EXPECT_EQ(screen_->errorLabel1()->text(), "1.请将其他复位状态的插座拔下后重新尝试");
  EXPECT_EQ(screen_->errorLabel2()->text(), "2.复位插座重新配置");
  // The search goes on behind the page; the phone left the socket's network.
  const size_t searched = env_->searchedMacs.size();
  advance(3);
  EXPECT_EQ(env_->searchedMacs.size(), searched + 1);
  wifi_->setCurrentSSID("home");
  platform::NotificationCenter::defaultCenter().post("UpdateConnectWiFiInfo");
  settle();

  // "Configure again": a fresh screen replaces this one; the old loop ends.
  auto old = screen_;
  tap(*ui::test::find<ui::Button>(*screen_->view(), "reconfigButton"));
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "SocketConfigViewController"}));
  EXPECT_NE(topViewController(), old);
  const size_t afterLeaving = env_->searchedMacs.size();
  advance(30);
  EXPECT_EQ(env_->searchedMacs.size(), afterLeaving);
  EXPECT_EQ(std::dynamic_pointer_cast<Config>(topViewController())->progress(), Config::kWiFi);
}

TEST_F(SocketConfigScreenTest, CancellingAtEachStage) {
  // On page 3: the interruption page, whose button starts afresh.
  open();
  enterWiFi();
  joinAccessPoint();
  screen_->btnCancel();
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "SocketConfigErrorViewController"}));
  EXPECT_EQ(topViewController()->navigationItem().title(), "配置中断");
  auto* text = ui::test::find<ui::Label>(*topViewController()->view(), "resumeText");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "对不起，您中断了插座配置\n请长按电源键以复位插座");
  saveSnapshot("socket-config-interrupted.png");
  const size_t searched = env_->searchedMacs.size();
  advance(10);
  EXPECT_EQ(env_->searchedMacs.size(), searched);  // the loop ended with the screen
  tap(*ui::test::find<ui::Button>(*topViewController()->view(), "socketConfigButton"));
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "SocketConfigViewController"}));

  // Not logged in, on page 0: back.
  EXPECT_TRUE(store().logout());
  open();
  EXPECT_EQ(screen_->progress(), Config::kAccount);
  screen_->btnCancel();
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
}

TEST_F(SocketConfigScreenTest, LoggingInFirst) {
  EXPECT_TRUE(store().logout());
  open();
  EXPECT_EQ(page(), 0);
  tap(*ui::test::find<ui::Button>(*screen_->view(), "loginButton"));
  EXPECT_EQ(screenToasts(), std::vector<std::string>{"请输入邮箱"});
  advance(3);
  typeText(*screen_->emailTextfield(), "ann@example.org");
  typeText(*screen_->pwdTextfield(), "pw 1");
  server_.enqueue("/iquendar/services/users/login",
                  v1Result(0, Json{{"id", "acc-7"}, {"email", "ann@example.org"}, {"nickName", "Ann"}, {"token", "tok-7"}}));
  tap(*ui::test::find<ui::Button>(*screen_->view(), "loginButton"));
  ASSERT_TRUE(waitFor([&] { return store().curUser() != nullptr; }));
  EXPECT_EQ(screenToasts(), std::vector<std::string>{"登录成功"});
  EXPECT_EQ(screen_->progress(), Config::kAccount);
  advance(2);
  settle();
  EXPECT_EQ(screen_->progress(), Config::kWiFi);
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(screen_->wifiNameTextField()->text(), "home");
}

// The desktop keyboard on each page with fields: Tab goes from the first
// field to the second (never to a field of another page) and keeps what was
// typed; Return in the last field does what the page's button does.
TEST_F(SocketConfigScreenTest, TabGoesThroughEachPagesFieldsAndReturnInTheLastSubmits) {
  using Field = std::function<ui::TextField&(Config&)>;
  struct Row {
    const char* page;
    bool loggedIn;
    Field first, second;
    const char* firstText;
    const char* secondText;
    std::function<void()> submitted;
  };
  const Row rows[] = {
      {"account", false, [](Config& c) -> ui::TextField& { return *c.emailTextfield(); },
       [](Config& c) -> ui::TextField& { return *c.pwdTextfield(); }, "ann@example.org", "pw 1",
       [this] {
         // Logged in as the button does: on to the Wi-Fi page.
         ASSERT_TRUE(waitFor([&] { return store().curUser() != nullptr; }));
         advance(2);
         settle();
         EXPECT_EQ(screen_->progress(), Config::kWiFi);
         EXPECT_EQ(page(), 1);
       }},
      {"Wi-Fi", true, [](Config& c) -> ui::TextField& { return *c.wifiNameTextField(); },
       [](Config& c) -> ui::TextField& { return *c.wifiPWDTextField(); }, "office", "secret",
       [this] {
         EXPECT_EQ(screen_->progress(), Config::kAccessPoint);
         EXPECT_EQ(page(), 2);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    if (!row.loggedIn) {
      EXPECT_TRUE(store().logout());
      server_.enqueue("/iquendar/services/users/login",
                      v1Result(0, Json{{"id", "acc-7"}, {"email", "ann@example.org"}, {"nickName", "Ann"}, {"token", "tok-7"}}));
    }
    open();
    ui::TextField& first = row.first(*screen_);
    ui::TextField& second = row.second(*screen_);
    ASSERT_TRUE(tap(first));
    pressKey("Ctrl+A");
    pressKey("Backspace");
    typeKeys(row.firstText);
    pressKey("Tab");
    EXPECT_TRUE(second.isFirstResponder());
    EXPECT_EQ(first.text(), row.firstText);
    typeKeys(row.secondText);
    EXPECT_EQ(second.text(), row.secondText);
    EXPECT_EQ(first.text(), row.firstText);
    // Return in the first field goes on to the second too.
    ASSERT_TRUE(tap(first));
    pressKey("Return");
    EXPECT_TRUE(second.isFirstResponder());
    pressKey("Return");
    settle();
    row.submitted();
    EXPECT_EQ(first.text(), row.firstText);
  }
}

// The Wi-Fi name takes the typing as the form first shows; shown again (back
// from a screen pushed over it) the form leaves the focus where the user
// left it: on another field, or on none.
TEST_F(SocketConfigScreenTest, TheWiFiNameTakesTheTypingOnlyAsTheFormFirstShows) {
  open();
  ASSERT_EQ(screen_->progress(), Config::kWiFi);
  EXPECT_TRUE(screen_->wifiNameTextField()->isFirstResponder()) << "the first showing";
  auto showAgain = [this] {
    nav_->push(ui::make<ui::ViewController>(), false);
    settle();
    nav_->pop(false);
    settle();
    ASSERT_EQ(nav_->topViewController(), screen_);
  };

  // On the password.
  ASSERT_TRUE(tap(*screen_->wifiPWDTextField()));
  ASSERT_TRUE(screen_->wifiPWDTextField()->isFirstResponder());
  showAgain();
  EXPECT_TRUE(screen_->wifiPWDTextField()->isFirstResponder()) << "the focus left the password";
  EXPECT_FALSE(screen_->wifiNameTextField()->isFirstResponder());

  // On no field.
  if (ui::TextInput* focused = ui::TextInput::current()) { ASSERT_TRUE(focused->resignFirstResponder()); }
  ASSERT_EQ(ui::TextInput::current(), nullptr);
  showAgain();
  EXPECT_EQ(ui::TextInput::current(), nullptr) << "a field took the focus";
  EXPECT_FALSE(screen_->wifiNameTextField()->isFirstResponder());
}

// "Forgot password?" opens its pop-up with the keys in its e-mail field:
// typing lands there, not in the password field behind it, and Return
// presses "OK".
TEST_F(SocketConfigScreenTest, TheRetrievalPopUpTakesTypingAtOnceAndReturnSendsIt) {
  EXPECT_TRUE(store().logout());
  open();
  typeText(*screen_->pwdTextfield(), "secret");
  tap(*ui::test::find<ui::Button>(*screen_->view(), "forgetButton"));
  settle();
  auto* field = ui::test::find<ui::TextField>(window(), "findPasswordField");
  ASSERT_NE(field, nullptr);
  typeKeys("ann@example.org");
  EXPECT_EQ(field->text(), "ann@example.org");
  EXPECT_EQ(screen_->pwdTextfield()->text(), "secret");
  server_.enqueue("/iquendar/services/users/retrieve_password", v1Result(0));
  pressKey("Return");
  settle();
  EXPECT_EQ(ui::test::find<ui::TextField>(window(), "findPasswordField"), nullptr);
  ASSERT_TRUE(waitFor([&] { return !screenToasts().empty(); }));
  EXPECT_EQ(screenToasts(), std::vector<std::string>{platform::localized("Your password has send to your email")});
}

// The Wi-Fi page and the access-point page in every language, on both
// phone widths: readable, nothing drawn over anything else.
TEST_F(SocketConfigScreenTest, ItsPagesAreReadableInEveryLanguage) {
  socket_pages_text_test::inEveryWidthAndLanguage(
      [&](const platform::DeviceProfile& profile) {
        window().setRootViewController(nullptr);
        nav_.reset();
        useProfile(profile);
      },
      [&](const std::string&, int) {
        wifi_->setCurrentSSID("home");
        open();
        advance(5);  // the opening's toasts fade
        settle();
        socket_pages_text_test::expectReadable(window(), *nav_);
        enterWiFi();
        ASSERT_EQ(screen_->progress(), Config::kAccessPoint);
        advance(5);
        settle();
        socket_pages_text_test::expectReadable(window(), *nav_);
      });
  platform::setLanguage("zh-Hans");
}

}  // namespace socket_config_screen_test
