// SPDX-License-Identifier: GPL-3.0-or-later
// The QR scan screen's socket flow: a share code redeemed at the loopback
// socket cloud, the user added on the socket's service, the binding saved,
// the facts read, the socket stored and its bound remote downloaded from
// the loopback web service; failures and the retry tap; answers that come
// after the screen has closed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/ScanCodeViewController.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "net/MVNetUtil.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/SocketEndpoints.h"
#include "socket/sim/SimSocketDevice.h"
#include "socket/sim/SimSocketMqtt.h"
#include "support/MosquittoBroker.h"
#include "socket/screens/SocketScreenFixture.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TextField.h"
#include "ui/kit/testing/FakeQrReaderView.h"

namespace scan_code_socket_test {
namespace {

using socket_screens::kCloud;
using socket_screens::v2;
using Scan = ScanCodeViewController;

// One id used in three places: the share code's remote_id, the id of the downloaded remote, and
// the _id the first test expects on the stored socket.
const std::string kRemoteId(32, 'b');
// Ties the pieces together: the share code, the scripted device info, the MQTT service lookup,
// storedSocket() and the simulated socket all use this token.
constexpr const char* kDeviceToken = "dev-token-1";

// Builds the text of the QR code: a JSON object, then base64. Without a remote the remote_id key
// is absent, not empty.
std::string shareCode(bool withRemote) {
  Json code = {{"device_token", kDeviceToken}, {"code", "share-7"}, {"wifi_name", "HomeNet"}};
  if (withRemote) code["remote_id"] = kRemoteId;
  return MVNetUtil::base64EncodeString(code.dump());
}

// Wraps the remote in two result layers, responseType and resultType, both 0 here. With no
// machineId the machine_id key is left out.
fakes::ScriptedReply downloaded(const std::optional<std::string>& machineId) {
  Json remote = {{"id", kRemoteId}, {"name", "Bedroom air"}, {"model_id", "2"}};
  if (machineId) remote["machine_id"] = *machineId;
  Json inner = {{"responseType", 0}, {"data", {{"resultType", 0}, {"concernObj", remote}}}};
  return fakes::ScriptedReply::v1(inner);
}

// Holds a loopback answer until the test lets it go (at most ten seconds).
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  void wait() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate makes a release() that came before wait() count, and ignores spurious
    // wake-ups. The result is dropped, so after ten seconds the handler answers anyway and a
    // failing test cannot hang the server.
    opened.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
  }
  // The flag changes under the mutex so that a waiter cannot miss it between its check and its
  // sleep. Nothing closes the gate again: every later wait() returns at once.
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      open = true;
    }
    opened.notify_all();
  }
};

// Fixture for the whole flow: the MQTT side is answered by a fake service with fixed device facts,
// the remote download by download_. Tests script the cloud replies first, then call openAndRead()
// and poll label() for the outcome.
class ScanCodeSocketTest : public socket_screens::SocketScreenTest {
 protected:
  void SetUp() override {
    SocketScreenTest::SetUp();
    ui::test::FakeQrReaderView::install();
    // The facts carry the share code's token, and the SN-1 that the first test looks for in the
    // stored socket.
    prepare = [](fakes::FakeSocketService& service) {
      auto info = std::make_shared<MVWiFiSocketOutletDeviceInfo>();
      info->_name = "Plug";
      info->_ip = "127.0.0.9";
      info->_mac = "AA:BB:CC:DD:EE:01";
      info->_token = kDeviceToken;
      info->_sn = "SN-1";
      info->_version = "MV_SOCKET_V30";
      fakes::FakeSocketService::Answer answer;
      answer.deviceInfo = info;
      service.setAnswer("getDeviceInfo", answer);
    };
    // Reads download_ anew at each request, so a test may set it after SetUp. Set it before
    // openAndRead(), as it is read here without a lock.
    server_.setHandler([this](const fakes::RecordedRequest& r) -> std::optional<fakes::ScriptedReply> {
      // 22 is the length of "remote/download_remote". The size check must come first: for a path
      // of 5 characters, 5 - 22 would wrap round to a huge position and substr would throw.
      if (r.path.size() < 22 || r.path.substr(r.path.size() - 22) != "remote/download_remote") return std::nullopt;
      if (download_) return *download_;
      return std::nullopt;
    });
  }
  void TearDown() override {
    // The screen is let go before the fake reader and the base fixture, the reverse of the order
    // in which they were set up.
    scan_.reset();
    ui::test::FakeQrReaderView::uninstall();
    SocketScreenTest::TearDown();
  }
  // Shows a new screen and hands it one QR symbol, as if the camera had read it. A failed ASSERT
  // here leaves only this helper; the calling test goes on.
  void openAndRead(const std::string& text) {
    scan_ = std::dynamic_pointer_cast<Scan>(ui::Storyboard::make("ScanCodeViewController"));
    ASSERT_TRUE(scan_);
    showOnStack(scan_);
    auto reader = ui::test::FakeQrReaderView::last();
    ASSERT_TRUE(reader);
    reader->deliver({ui::QrSymbol::fromText("QR-Code", text)});
  }
  // Gives an empty string while there is no screen or no label, so that waitFor() conditions can
  // poll it at any time.
  std::string label() const { return scan_ && scan_->resultLabel() ? scan_->resultLabel()->text() : std::string(); }
  // Counts requests made, whatever the answer was, so a failed download counts too.
  size_t downloads() const {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path.find("remote/download_remote") != std::string::npos ? 1 : 0;
    return n;
  }
  // Finds the socket by its token in the local list; nullptr means that none was stored.
  std::shared_ptr<MVWiFiSocketOutlet> storedSocket() {
    for (const auto& s : store().getLocalWiFiSocketList())
      if (s && s->_token == kDeviceToken) return s;
    return nullptr;
  }

  // A strong reference: the screen outlives its removal from the stack until this is reset.
  std::shared_ptr<Scan> scan_;
  // The reply for a remote download; while empty, the handler gives none.
  std::optional<fakes::ScriptedReply> download_;
};

TEST_F(ScanCodeSocketTest, AShareCodeStoresTheSocketAndItsRemoteThenCloses) {
  server_.enqueue(kCloud + "grantByCode", v2(10000, {{"host_token", "host-tok"}}));
  server_.enqueue(kCloud + "auth", v2(10000));
  download_ = downloaded("m-77");
  // Saved before the scan under the machine_id of the downloaded remote, so that the remote's
  // model name is already known and no alert comes up.
  auto machine = std::make_shared<MVMachine>();
  machine->_id = "m-77";
  machine->_serialnumber = "KT-100";
  EXPECT_TRUE(store().saveMachine(machine));
  openAndRead(shareCode(true));
  EXPECT_EQ(label(), "Getting control permission");
  // The step index is still 0 here, with the redeeming of the code under way; it stands at 3 once
  // all has succeeded.
  EXPECT_EQ(scan_->state(), 0u);
  ASSERT_TRUE(waitFor([&] { return label() == "Control permission granted"; }));
  EXPECT_TRUE(scan_->resultImageView()->image().sameAs(ui::Image::named(Scan::kCheckImage)));
  EXPECT_EQ(scan_->state(), 3u);
  EXPECT_EQ(scan_->mainToken(), "host-tok");
  // The steps in order, with their arguments.
  ASSERT_EQ(sentTo("grantByCode").size(), 1u);
  EXPECT_EQ(sentTo("grantByCode")[0].value("device_token", ""), kDeviceToken);
  auto mqtt = mqttOf(kDeviceToken);
  ASSERT_TRUE(mqtt);
  const auto added = mqtt->callsOf("addAccount");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].arguments.value("userToken", ""), "user-token");
  // The same 2 is expected as the account type here, as the group in the auth request, and as
  // _group of the stored socket.
  EXPECT_EQ(added[0].arguments.value("type", 0), 2);
  ASSERT_EQ(sentTo("auth").size(), 1u);
  const Json auth = sentTo("auth")[0];
  EXPECT_EQ(auth.value("user_name", ""), "Ann");
  EXPECT_EQ(auth.value("wifi_name", ""), "HomeNet");
  EXPECT_EQ(auth.value("group", 0), 2);
  EXPECT_EQ(mqtt->callsOf("getDeviceInfo").size(), 1u);
  // The socket as stored.
  auto socket = storedSocket();
  ASSERT_TRUE(socket);
  EXPECT_EQ(socket->_id, kRemoteId);
  EXPECT_EQ(socket->_group, 2);
  EXPECT_EQ(socket->_sn, "SN-1");
  // The network name from the share code is kept apart from the socket, in a map keyed by device
  // token.
  const auto wifi = platform::UserDefaults::standard().dictionaryForKey("DeviceWiFiMap");
  ASSERT_TRUE(wifi);
  EXPECT_EQ(wifi->value(kDeviceToken, ""), "HomeNet");
  // The bound remote, stored as downloaded and linked to the scene; its own
  // model name asks nothing.
  ASSERT_TRUE(waitFor([&] { return store().getRemote(kRemoteId) != nullptr; }));
  EXPECT_EQ(downloads(), 1u);
  auto remote = store().getRemote(kRemoteId);
  EXPECT_EQ(remote->_ctr_source_type, 1);
  EXPECT_FALSE(frontOverlay<ui::AlertController>());
  // The screen closes 3 s after the socket was stored.
  advance(2.8);
  EXPECT_EQ(stack().back(), "ScanCodeViewController");
  advance(0.3);
  settle();
  EXPECT_EQ(stack().size(), 1u);
}

TEST_F(ScanCodeSocketTest, WithoutABoundRemoteNothingIsDownloaded) {
  server_.enqueue(kCloud + "grantByCode", v2(10000, {{"host_token", "host-tok"}}));
  server_.enqueue(kCloud + "auth", v2(10000));
  openAndRead(shareCode(false));
  ASSERT_TRUE(waitFor([&] { return label() == "Control permission granted"; }));
  ASSERT_TRUE(storedSocket());
  advance(3.1);
  settle();
  EXPECT_EQ(stack().size(), 1u);
  // Lets pending work finish before counting, so that a download started late would still show up.
  runUntilIdle();
  EXPECT_EQ(downloads(), 0u);
}

TEST_F(ScanCodeSocketTest, AFailedStepIsRetriedByATapAndKeepsTheEarlierResults) {
  server_.enqueue(kCloud + "grantByCode", v2(10000, {{"host_token", "host-tok"}}));
  // Any code but the 10000 of the other replies serves to fail this step; the queued reply answers
  // the first auth request and the handler below the second.
  server_.enqueue(kCloud + "auth", v2(10001));
  // The retried request is answered once the test has seen the step under
  // way (the loopback server would otherwise answer within the tap).
  auto gate = std::make_shared<Gate>();
  // The gate is captured by shared pointer, so it lives on for a handler still waiting after the
  // test body has ended.
  server_.setHandler([gate](const fakes::RecordedRequest& request) -> std::optional<fakes::ScriptedReply> {
    if (request.path != kCloud + "auth") return std::nullopt;
    gate->wait();
    return v2(10000);
  });
  openAndRead(shareCode(false));
  ASSERT_TRUE(waitFor([&] { return label() == "Access control authority failed"; }));
  // State 2 is the auth step: the code has been redeemed and the account added, but the facts have
  // not been read.
  EXPECT_EQ(scan_->state(), 2u);
  EXPECT_TRUE(scan_->resultImageView()->image().sameAs(ui::Image::named(Scan::kErrorImage)));
  // Kept to check below that the retry goes on with the same service object and does not make a
  // new one.
  const auto service = scan_->mqttService();
  ASSERT_TRUE(service);
  ASSERT_TRUE(tap(*scan_->resultImageView()));
  // Must be checked before the gate opens, while the retried request is still unanswered.
  EXPECT_EQ(label(), "Getting control permission");
  gate->release();
  ASSERT_TRUE(waitFor([&] { return label() == "Control permission granted"; }));
  // The retry starts at the failed step: auth is sent twice, while the code is redeemed and the
  // account added only once.
  EXPECT_EQ(sentTo("grantByCode").size(), 1u);
  EXPECT_EQ(sentTo("auth").size(), 2u);
  EXPECT_EQ(scan_->mqttService(), service);
  EXPECT_EQ(mqttOf(kDeviceToken)->callsOf("addAccount").size(), 1u);
  EXPECT_EQ(mqttOf(kDeviceToken)->callsOf("getDeviceInfo").size(), 1u);
}

TEST_F(ScanCodeSocketTest, AGeneratedModelNameIsAskedFor) {
  struct Case {
    const char* name;
    std::optional<std::string> model;  // none: the remote's machine is not known here
    std::string typed;                 // what the field holds at "OK"
    std::string stored;
  };
  // A blank entry falls back to "001"; " KT-9 " is stored without its outer spaces.
  const std::vector<Case> cases = {
      {"no model", std::nullopt, "  ", "001"},
      {"made by the application", "mv12", " KT-9 ", "KT-9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(kCloud + "grantByCode", v2(10000, {{"host_token", "host-tok"}}));
    server_.enqueue(kCloud + "auth", v2(10000));
    // Gives "m-unknown" in the first round, where no machine is saved under that id, and "m-mv12"
    // in the second.
    const std::string machineId = "m-" + c.model.value_or("unknown");
    if (c.model) {
      auto machine = std::make_shared<MVMachine>();
      machine->_id = machineId;
      machine->_serialnumber = c.model;
      EXPECT_TRUE(store().saveMachine(machine));
    }
    download_ = downloaded(machineId);
    openAndRead(shareCode(true));
    ASSERT_TRUE(waitFor([&] { return frontOverlay<ui::AlertController>() != nullptr; }));
    auto alert = frontOverlay<ui::AlertController>();
    EXPECT_EQ(alert->title(), "Input the model name");
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->textFields()[0]->text(), "001");
    EXPECT_EQ(alert->textFields()[0]->returnKeyType(), ui::TextField::ReturnKey::Done);
    alert->textFields()[0]->setText(c.typed);
    ASSERT_TRUE(answerAlert("OK"));
    // No wait is needed: the remote is expected in the store as soon as the alert has been
    // answered.
    auto remote = store().getRemote(kRemoteId);
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->machine()->_serialnumber, c.stored);
    // Runs past the 3 s closing delay, so the next round starts without this screen.
    advance(3.5);
    settle();
    // Both rounds download the same id; a remote left over from the first would satisfy the lookup
    // in the second.
    EXPECT_TRUE(store().removeRemote(kRemoteId));
  }
}

TEST_F(ScanCodeSocketTest, ADownloadFailureIsToldAndTheSocketStays) {
  server_.enqueue(kCloud + "grantByCode", v2(10000, {{"host_token", "host-tok"}}));
  server_.enqueue(kCloud + "auth", v2(10000));
  download_ = fakes::ScriptedReply::raw(500, "down");
  openAndRead(shareCode(true));
  ASSERT_TRUE(waitFor([&] { return !toasts(*scan_->view()).empty(); }));
  EXPECT_EQ(toasts(*scan_->view()), std::vector<std::string>{"Download remote failed"});
  // The socket is stored before the download starts, and a failed download does not take it back.
  EXPECT_TRUE(storedSocket());
}

TEST_F(ScanCodeSocketTest, ADownloadAnsweredAfterTheScreenClosedIsStillStored) {
  server_.enqueue(kCloud + "grantByCode", v2(10000, {{"host_token", "host-tok"}}));
  server_.enqueue(kCloud + "auth", v2(10000));
  // The download is answered once the screen has gone (the loopback server
  // would otherwise answer while it is still open).
  auto gate = std::make_shared<Gate>();
  server_.setHandler([gate](const fakes::RecordedRequest& request) -> std::optional<fakes::ScriptedReply> {
    if (request.path.find("remote/download_remote") == std::string::npos) return std::nullopt;
    gate->wait();
    return downloaded("m-late");
  });
  openAndRead(shareCode(true));
  ASSERT_TRUE(waitFor([&] { return label() == "Control permission granted"; }));
  nav_->popToRoot(false);
  // Once the fixture's reference is gone too, an expired weak pointer proves that the pending
  // download does not keep the screen alive.
  std::weak_ptr<Scan> weak = scan_;
  scan_.reset();
  settle();
  EXPECT_TRUE(weak.expired());
  gate->release();
  ASSERT_TRUE(waitFor([&] { return store().getRemote(kRemoteId) != nullptr; }));
  EXPECT_FALSE(frontOverlay<ui::AlertController>());
  // No machine "m-late" was saved and no screen is left to ask, so the default name "001" is used.
  EXPECT_EQ(store().getRemote(kRemoteId)->machine()->_serialnumber, "001");
}

// The same flow over a real mosquitto broker on loopback, with the simulated
// socket answering the account and facts requests.
class ScanCodeSocketBrokerTest : public ScanCodeSocketTest {
 protected:
  static void SetUpTestSuite() {
    // One broker serves the whole suite. A start error is kept and checked in SetUp, where it
    // fails each test with its text.
    broker_ = new testing_support::MosquittoBroker();
    startError_ = broker_->start();
  }
  static void TearDownTestSuite() {
    delete broker_;
    broker_ = nullptr;
  }
  void SetUp() override {
    ScanCodeSocketTest::SetUp();
    ASSERT_EQ(startError_, "") << startError_;
    factory_.uninstall();  // the registry makes real MQTT services
    // Changes only the broker's host and port and keeps the other endpoints; done before a scan
    // can make a service that connects there.
    auto endpoints = SocketEndpoints::current();
    endpoints.brokerHost = broker_->host();
    endpoints.brokerPort = broker_->port();
    SocketEndpoints::setCurrent(endpoints);
    device_ = std::make_shared<SimSocketDevice>(kDeviceToken);
    sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
    // Waits for the subscription, since a request published earlier would not reach the simulated
    // socket.
    ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, 10000)) << "the simulated socket did not subscribe";
  }
  // Screen and simulated socket go first, then the real services are closed and the loop drained,
  // all before the base fixture is torn down.
  void TearDown() override {
    scan_.reset();
    sim_.reset();
    MVWiFiSocketOutletHelper::sharedInstance()->close();
    loop().runUntilIdle();
    ScanCodeSocketTest::TearDown();
  }

  static inline testing_support::MosquittoBroker* broker_ = nullptr;
  static inline std::string startError_;
  std::shared_ptr<SimSocketDevice> device_;
  std::shared_ptr<SimSocketMqtt> sim_;
};

TEST_F(ScanCodeSocketBrokerTest, TheSimulatedSocketTakesTheUserAndGivesItsFacts) {
  server_.enqueue(kCloud + "grantByCode", v2(10000, {{"host_token", "host-tok"}}));
  server_.enqueue(kCloud + "auth", v2(10000));
  openAndRead(shareCode(false));
  // Waits for either outcome, so that a refusal ends the wait at once and the next check prints
  // the label.
  ASSERT_TRUE(waitFor([&] {
    return label() == "Control permission granted" || label() == "Access control authority failed";
  }));
  ASSERT_EQ(label(), "Control permission granted");
  const auto state = device_->state();
  ASSERT_EQ(state.accounts.size(), 1u);
  EXPECT_EQ(state.accounts[0], (std::pair<std::string, int32_t>{"user-token", 2}));
  auto socket = storedSocket();
  ASSERT_TRUE(socket);
  // Compared with the simulated socket's own state, as the facts came over the broker and not from
  // the scripted answer in SetUp.
  EXPECT_EQ(socket->_mac, state.mac);
  EXPECT_EQ(socket->_sn, state.sn);
  EXPECT_EQ(socket->_group, 2);
  advance(3.1);
  settle();
  EXPECT_EQ(stack().size(), 1u);
}

}  // namespace
}  // namespace scan_code_socket_test
