// SPDX-License-Identifier: GPL-3.0-or-later
// The running application: foreground, active, resign, background and
// termination (also as the desktop window's minimise, restore and close
// give them), push messages with and without the alert, and URL callbacks.
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "fakes/FakeSocketService.h"
#include "socket/MVWiFiSocketOutlet.h"

namespace shell_test {
namespace {

// Drives a launched application through simulated platform events and window changes, then checks
// the traces they leave. These are the entries in the shared log, the calls recorded by the push,
// share and socket fakes, the alert on screen, the data store and the stored defaults. SetUp
// empties the log after launch, so a test that compares the whole list of posts sees what its own
// events caused. Tests that run several rows in one application reset the state they compare, or
// measure it against a count taken before the event. The socket helpers work as a pair: one fills
// the registry, the other checks that an event has emptied it.
class LifecycleTest : public ShellTest {
 protected:
  void SetUp() override {
    launch();
    clearLog();
  }
  ui::Application& application() { return ui::Application::sharedApplication(); }

  // A socket's local and broker services in the registry, as the socket
  // screens leave them.
  const std::vector<std::shared_ptr<fakes::FakeSocketService>>& openSocketServices() {
    // The factory has to be in place before the registry connects, so that the services made are
    // fakes whose calls can be counted. One connect for CoAP and one for MQTT give the two
    // services that callers assert.
    socketServices_.install();
    auto registry = MVWiFiSocketOutletHelper::sharedInstance();
    auto socket = std::make_shared<MVWiFiSocketOutlet>();
    socket->_token = "dev-a";
    socket->_ip = "192.168.1.20";
    registry->connectCoAP(std::string("user-1"), socket);
    registry->connectMQTT(std::string("user-1"), socket);
    return socketServices_.made();
  }
  // Each service closed once, and the registry empty.
  void expectSocketsClosed() {
    // With no services made this loop would pass without checking anything, which is why callers
    // first assert that there are two.
    for (const auto& service : socketServices_.made()) EXPECT_EQ(service->callsOf("close").size(), 1u);
    EXPECT_TRUE(MVWiFiSocketOutletHelper::sharedInstance()->coapClients().empty());
    EXPECT_TRUE(MVWiFiSocketOutletHelper::sharedInstance()->mqttClients().empty());
  }

  fakes::FakeSocketServiceFactory socketServices_;
};

// ------------------------------------------------------------ lifecycle

TEST_F(LifecycleTest, ForegroundPostsInOrderAndGivesTheDongleItsVolumeBack) {
  struct Row {
    const char* name;
    bool headset;                      // plugged in
    // Null stands for the dongle; the row loop then puts the shared audio device in its place.
    std::shared_ptr<MVIrDevice> other;  // current instead of the dongle
    bool volumeRestored;
  };
  // The volume comes back only when both conditions hold: the dongle is the current emitter and
  // something is plugged in. The second and third rows each take one of them away.
  const std::vector<Row> rows{
      {"dongle current and connected", true, nullptr, true},
      {"dongle current, nothing plugged in", false, nullptr, false},
      {"connected accessory current", true, std::make_shared<FakeEmitter>(3), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setHeadset(row.headset);
    useEmitter(row.other ? row.other : std::static_pointer_cast<MVIrDevice>(MVAudioIrDevice::getDevice()));
    // The saved volume is a whole number of percent, so 60 comes back as 0.6. The system volume
    // starts at 0.25, so a restored level can't be mistaken for one left alone.
    EXPECT_TRUE(platform::UserDefaults::standard().setInteger("Volume", 60));
    audio().simVolume()->setVolume(0.25f);
    clearLog();

    application().simulateWillEnterForeground();

    EXPECT_EQ(postsInLog(), (std::vector<std::string>{"UpdateConnectWiFiInfo", "UpdateStandardRemoteConnected"}));
    EXPECT_FLOAT_EQ(audio().simVolume()->volume(), row.volumeRestored ? 0.6f : 0.25f);
    EXPECT_EQ(log().back(), "rating.appEnteredForeground");
  }
}

TEST_F(LifecycleTest, BecomingActivePostsAndTellsTheShareService) {
  share().clearCalls();
  application().simulateDidBecomeActive();
  EXPECT_EQ(postsInLog(), std::vector<std::string>{"UpdateStandardRemoteConnected"});
  EXPECT_TRUE(share().received("applicationDidBecomeActive"));
}

TEST_F(LifecycleTest, ResignAndBackgroundCloseOnlyTheAccessory) {
  struct Row {
    int64_t type;
    int closesAfterResign;
  };
  // Type 3 is closed once by the resign, while types 4 and 0 stay open throughout.
  const std::vector<Row> rows{{3, 1}, {4, 0}, {0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    auto emitter = std::make_shared<FakeEmitter>(row.type);
    useEmitter(emitter);
    application().simulateWillResignActive();
    EXPECT_EQ(emitter->closes, row.closesAfterResign);
    // Background closes it too (closing a closed emitter is harmless).
    application().simulateDidEnterBackground();
    // The count is a running total: for type 3, one close from the resign and one from the
    // background make 2; for the others it stays 0.
    EXPECT_EQ(emitter->closes, 2 * row.closesAfterResign);
    // Brings the application back to active, so that the next row's resign starts from the same
    // state as this one.
    application().simulateWillEnterForeground();
    application().simulateDidBecomeActive();
  }
}

TEST_F(LifecycleTest, BackgroundClosesTheStoreSynchronisesAndClosesTheSockets) {
  // The local variable has the method's name, so the call needs this->; without it the name would
  // mean the variable being declared.
  auto store = this->store();
  ASSERT_TRUE(store->isOpen());
  ASSERT_EQ(openSocketServices().size(), 2u);
  // Written as it is changed: the background has nothing new to write.
  ASSERT_TRUE(platform::UserDefaults::standard().setString("ScanDeviceName", "kitchen"));
  // Checked before any event, so the same check after the background shows that the value is kept,
  // not that the background wrote it.
  ASSERT_EQ(storedDefaults().value("ScanDeviceName", ""), "kitchen");

  application().simulateWillResignActive();
  application().simulateDidEnterBackground();

  EXPECT_FALSE(store->isOpen());
  EXPECT_EQ(storedDefaults().value("ScanDeviceName", ""), "kitchen");
  expectSocketsClosed();
  // The next use opens the databases again, and they answer.
  auto again = MVDataManager::sharedManager();
  EXPECT_TRUE(again->isOpen());
  EXPECT_FALSE(again->getSceneList().empty());
}

TEST_F(LifecycleTest, AfterTerminationThePluggedDongleShowsNoMenu) {
  application().simulateWillResignActive();
  application().simulateDidEnterBackground();
  application().simulateWillTerminate();
  plugHeadset();
  settle();
  EXPECT_EQ(app().gridMenu, nullptr);
  EXPECT_TRUE(posted(AppDelegate::kUpdateTitleNotification).empty());
}

TEST_F(LifecycleTest, DesktopWindowMinimiseRestoreAndCloseGiveTheEventsInOrder) {
  auto accessory = std::make_shared<FakeEmitter>(3);
  useEmitter(accessory);
  // What the emitter's change told the screens is no part of the window's events.
  clearLog();
  auto store = this->store();
  QWidget& window = appWindow();

  window.setWindowState(Qt::WindowMinimized);
  // Resign (the accessory), then background (the store, the sockets).
  EXPECT_EQ(application().applicationState(), ui::ApplicationState::Background);
  // One close from the resign and one from the background, as for type 3 in the test above.
  EXPECT_EQ(accessory->closes, 2);
  EXPECT_FALSE(store->isOpen());
  EXPECT_TRUE(postsInLog().empty());

  window.setWindowState(Qt::WindowNoState);
  // Foreground, then active.
  EXPECT_EQ(postsInLog(), (std::vector<std::string>{"UpdateConnectWiFiInfo", "UpdateStandardRemoteConnected",
                                                    "UpdateStandardRemoteConnected"}));
  EXPECT_EQ(application().applicationState(), ui::ApplicationState::Active);

  // Opened only after the restore. The minimise also goes through the background, so sockets
  // opened earlier would already be closed and would show nothing about closing the window.
  ASSERT_EQ(openSocketServices().size(), 2u);
  EXPECT_TRUE(platform::UserDefaults::standard().setString("ScanDeviceName", "hall"));
  window.close();
  // Resign, background (synchronised, sockets closed), then terminate: the
  // dongle no longer reaches the delegate.
  EXPECT_EQ(storedDefaults().value("ScanDeviceName", ""), "hall");
  expectSocketsClosed();
  plugHeadset();
  settle();
  EXPECT_EQ(app().gridMenu, nullptr);
}

// ------------------------------------------------------------ push

TEST_F(LifecycleTest, PayloadWhileNotActiveIsCarriedOutAtOnce) {
  const Json payload = {{"aps", {{"alert", "Your socket is on"}}}, {"type", 1}};
  // Resigning is enough to skip the question; the application need not reach the background.
  application().simulateWillResignActive();
  application().simulateRemoteNotification(payload);

  EXPECT_EQ(appAlert(), nullptr);
  auto posts = posted(AppDelegate::kPushMessageDataNotification);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].get<Json>("data"), payload);
  EXPECT_EQ(push().callsNamed("didReceiveRemoteNotification").at(0).arguments.at("payload"), payload);
  // The click report belongs to the alert's buttons, and here no alert was shown.
  EXPECT_FALSE(push().received("sendClickReport"));
}

TEST_F(LifecycleTest, PayloadWhileActiveAsksFirst) {
  struct Row {
    const char* name;
    Json payload;
    std::string message;
    int button;
    bool carriedOut;
  };
  // A missing alert, one that isn't text, or a payload that isn't an object still brings up the
  // alert, with an empty message. The payload is passed on unchanged, even when it is an array.
  const std::vector<Row> rows{
      {"cancel", {{"aps", {{"alert", "New offer"}}}, {"type", 3}}, "New offer", 0, false},
      {"ok", {{"aps", {{"alert", "New offer"}}}, {"type", 3}}, "New offer", 1, true},
      {"no alert text", {{"aps", {{"badge", 1}}}, {"type", 1}}, "", 1, true},
      {"alert not a text", {{"aps", {{"alert", 7}}}}, "", 0, false},
      {"not an object", Json::array({1, 2}), "", 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    push().clearCalls();
    // Posts add up over the rows, so each row compares with the count before it. Starting from 0,
    // the rows end at 0, 1, 2, 2 and 3.
    const size_t before = posted(AppDelegate::kPushMessageDataNotification).size();
    // In any other state the payload would be carried out at once and there would be no alert to
    // press.
    ASSERT_EQ(application().applicationState(), ui::ApplicationState::Active);

    application().simulateRemoteNotification(row.payload);
    settle();

    EXPECT_EQ(app().pushUserInfo, row.payload);
    EXPECT_TRUE(push().received("didReceiveRemoteNotification"));
    auto alert = appAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Notice");
    EXPECT_EQ(alert->message(), row.message);
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Cancel");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "OK");
    // Until a button is pressed the payload is only held in pushUserInfo; the push service,
    // however, has already been told of it.
    EXPECT_EQ(posted(AppDelegate::kPushMessageDataNotification).size(), before);

    alert->pressButton(row.button);
    settle();

    EXPECT_EQ(appAlert(), nullptr);
    // Either button reports the click.
    const auto clicks = push().callsNamed("sendClickReport");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].arguments.at("payload"), row.payload);
    const auto posts = posted(AppDelegate::kPushMessageDataNotification);
    ASSERT_EQ(posts.size(), before + (row.carriedOut ? 1 : 0));
    if (row.carriedOut) {
      EXPECT_EQ(posts.back().get<Json>("data"), row.payload);
    }
  }
}

TEST_F(LifecycleTest, DeviceTokenGoesToThePushService) {
  app().didRegisterForRemoteNotificationsWithDeviceToken(Bytes{0x0a, 0xff});
  EXPECT_TRUE(push().received("registerDeviceToken"));
}

// ------------------------------------------------------------ URL callbacks

TEST_F(LifecycleTest, OwnSchemeIsAcceptedOtherUrlsGetTheShareServicesAnswer) {
  struct Row {
    const char* url;
    bool shareAnswer;  // what the share service says
    bool answer;
    bool toShareService;
  };
  // The first two rows have the share service answer false, so their true can only come from the
  // application itself. The scheme alone is enough, as "wexo:" shows. For other URLs the result
  // follows shareAnswer, which is why one of them appears with both values.
  const std::vector<Row> rows{
      {"wexo://open?remote=1", false, true, false},
      {"wexo:", false, true, false},
      {"wxc8e27a4b93f1605d://oauth?code=1", false, false, true},
      {"wxc8e27a4b93f1605d://oauth?code=1", true, true, true},
      {"https://example.com/", false, false, true},
      {"not a url", false, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    share().clearCalls();
    share().setHandleOpenURLAnswer(row.shareAnswer);
    clearLog();
    EXPECT_EQ(application().simulateOpenURL(row.url, "com.tencent.xin"), row.answer);
    EXPECT_EQ(share().received("handleOpenURL"), row.toShareService);
    // Accepting a URL has no further effect here: even "remote=1" posts nothing and opens nothing.
    EXPECT_TRUE(postsInLog().empty());
    EXPECT_TRUE(urlOpener().opened().empty());
  }
}

}  // namespace
}  // namespace shell_test
