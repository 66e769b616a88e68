// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel's rename against a real mosquitto broker on loopback, a
// simulated socket on it and the loopback socket cloud, typed on the desktop
// keyboard: the name reaches the socket, then the cloud, and stays after the
// panel is opened again; an empty name goes nowhere; a cloud that refuses
// or is gone leaves the phone with the cloud's name and says the rename
// failed.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "net/MVNetUtil.h"
#include "socket/sim/SimSocketDevice.h"
#include "socket/sim/SimSocketMqtt.h"
#include "socket/screens/SocketHeaderView.h"
#include "socket/screens/SocketScreenFixture.h"
#include "socket/screens/SocketViewController.h"
#include "support/MosquittoBroker.h"
#include "ui/kit/Label.h"
#include "ui/kit/TextInput.h"

namespace socket_screens {
namespace {

class SocketRenamePeerTest : public SocketScreenTest {
 protected:
  static void SetUpTestSuite() {
    broker_ = new testing_support::MosquittoBroker();
    startError_ = broker_->start();
  }
  static void TearDownTestSuite() {
    delete broker_;
    broker_ = nullptr;
  }
  void SetUp() override {
    SocketScreenTest::SetUp();
    ASSERT_EQ(startError_, "") << startError_;
    // The real services over the broker, not the scripted ones.
    factory_.uninstall();
    MVWiFiSocketOutletHelper::resetForTesting();
    SocketEndpoints endpoints = SocketEndpoints::current();
    endpoints.brokerHost = broker_->host();
    endpoints.brokerPort = broker_->port();
    SocketEndpoints::setCurrent(endpoints);
    // A fresh token a test: the broker keeps the sessions of earlier ones.
    token_ = "ren" + MVNetUtil::newStringId() + "01";
    storeSocket(token_, "Desk");
    device_ = std::make_shared<SimSocketDevice>(token_);
    device_->edit([](SimSocketState& s) {
      s.name = "Desk";
      s.version = "MV_SOCKET_V30";
      s.power = 1;
    });
    sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
    ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, kWaitMs)) << "the simulated socket did not subscribe";
  }
  void TearDown() override {
    panel_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    sim_.reset();
    MVWiFiSocketOutletHelper::sharedInstance()->close();
    loop().runUntilIdle();
    MVWiFiSocketOutletHelper::resetForTesting();
    SocketScreenTest::TearDown();
  }

  // Opens the panel and waits until the socket shows connected, its card open.
  void openPanel() {
    panel_ = std::dynamic_pointer_cast<SocketViewController>(ui::Storyboard::make("SocketViewController"));
    ASSERT_TRUE(panel_);
    showOnStack(panel_);
    auto connected = [&] {
      if (panel_->socketList().empty()) return false;
      const int32_t state = panel_->socketList()[0]->_connectState;
      return state == socketpanel::kPowerOn || state == socketpanel::kPowerOff;
    };
    // Real time for the broker's round trips, virtual time for the panel's steps.
    for (int i = 0; i < 200 && !connected(); ++i) {
      loop().runUntil(connected, 50);
      advance(0.05);
    }
    ASSERT_TRUE(connected()) << "the socket did not connect: state "
                             << (panel_->socketList().empty() ? -1 : panel_->socketList()[0]->_connectState);
    if (panel_->openSection() != 0) panel_->toggleOpenSection(0);
    settle();
  }
  std::string shownName() { return panel_->headerView(0)->plugNameLabel()->text(); }
  // The name stored for the socket's token.
  std::string storedName() {
    std::string name;
    for (const auto& socket : store().getLocalWiFiSocketList())
      if (socket->_token == token_) name = socket->_name.value_or(std::string());
    return name;
  }
  // The rename dialog, the name typed over the one it shows, and Return.
  void rename(const std::string& typed) {
    ASSERT_TRUE(tap(*panel_->headerView(0)->editNameBtn()));
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    auto field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isFirstResponder()) << "the name field has no focus";
    pressKey("Ctrl+A");
    pressKey("Backspace");
    typeKeys(typed);
    EXPECT_EQ(field->text(), typed);
    pressKey("Return");
    EXPECT_FALSE(frontAlert()) << "Return did not confirm the dialog";
  }
  std::vector<std::string> panelToasts() { return toasts(*panel_->view()); }
  // What the panel says about a rename (a switch read that went unanswered
  // while the socket was stopped says so too, and is not counted here).
  std::vector<std::string> renameToasts() {
    std::vector<std::string> said;
    for (const auto& text : panelToasts())
      if (text == "插座名称设置成功" || text == "插座名称设置失败") said.push_back(text);
    return said;
  }
  bool toastShown() {
    return waitFor([&] { return !panelToasts().empty(); });
  }

  static inline testing_support::MosquittoBroker* broker_ = nullptr;
  static inline std::string startError_;
  std::string token_;
  std::shared_ptr<SimSocketDevice> device_;
  std::shared_ptr<SimSocketMqtt> sim_;
  std::shared_ptr<SocketViewController> panel_;
};

TEST_F(SocketRenamePeerTest, TheTypedNameReachesTheSocketAndTheCloudAndStays) {
  openPanel();
  server_.enqueue(kCloud + "modifyDeviceName", v2(10000));
  rename("Study 书房");
  ASSERT_TRUE(toastShown());
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"插座名称设置成功"});
  EXPECT_EQ(device_->state().name, "Study 书房");
  const auto sent = sentTo("modifyDeviceName");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value("device_name", ""), "Study 书房");
  EXPECT_EQ(sent[0].value("device_token", ""), token_);
  EXPECT_EQ(shownName(), "Study 书房");
  EXPECT_EQ(storedName(), "Study 书房");

  // Opened again, the panel shows it.
  window().setRootViewController(nullptr);
  panel_.reset();
  loop().runUntilIdle();
  openPanel();
  EXPECT_EQ(shownName(), "Study 书房");
}

TEST_F(SocketRenamePeerTest, AnEmptyNameGoesNowhere) {
  openPanel();
  rename("   ");
  EXPECT_EQ(panelToasts(), std::vector<std::string>{"未输入插座名称!"});
  runUntilIdle();
  EXPECT_EQ(device_->state().name, "Desk");
  EXPECT_EQ(requestsTo("modifyDeviceName"), 0u);
  EXPECT_EQ(shownName(), "Desk");
}

TEST_F(SocketRenamePeerTest, ACloudThatRefusesOrIsGoneLeavesTheCloudsName) {
  struct Row {
    const char* name;
    bool stopped;
  };
  for (const Row& row : std::vector<Row>{{"the cloud refuses", false}, {"the cloud is stopped", true}}) {
    SCOPED_TRACE(row.name);
    openPanel();
    if (row.stopped)
      server_.stop();
    else
      server_.enqueue(kCloud + "modifyDeviceName", v2(10002));
    rename("Study");
    ASSERT_TRUE(toastShown());
    EXPECT_EQ(panelToasts(), std::vector<std::string>{"插座名称设置失败"});
    EXPECT_EQ(shownName(), "Desk");
    EXPECT_EQ(storedName(), "Desk");
    // The socket, which took the name, is given the cloud's back.
    EXPECT_TRUE(waitFor([&] { return device_->state().name == "Desk"; })) << device_->state().name;
    window().setRootViewController(nullptr);
    panel_.reset();
    loop().runUntilIdle();
  }
}

// The rename as the socket answers it, refuses it, is stopped, or is
// paused past the 20 s time-out and then resumed (the socket then takes the
// name late, and the phone hears from it again by its next heartbeat). In
// every row what the panel said last, the name it shows, the socket's name
// and the cloud's name agree.
TEST_F(SocketRenamePeerTest, TheSocketAndTheCloudEndWithTheNameThePanelSays) {
  enum class Socket { Answers, Refuses, Stopped, PausedThenResumed };
  struct Row {
    const char* name;
    Socket socket;
    bool cloudAccepts;
    std::vector<std::string> said;  // the toasts, in order
    std::string kept;               // by the socket, the cloud and the panel
  };
  const Row rows[] = {
      {"the socket answers", Socket::Answers, true, {"插座名称设置成功"}, "Study"},
      {"the socket refuses", Socket::Refuses, true, {"插座名称设置失败"}, "Desk"},
      {"the socket is stopped", Socket::Stopped, true, {"插座名称设置失败"}, "Desk"},
      {"paused, then resumed", Socket::PausedThenResumed, true, {"插座名称设置失败", "插座名称设置成功"}, "Study"},
      {"paused, then resumed; the cloud refuses", Socket::PausedThenResumed, false,
       {"插座名称设置失败", "插座名称设置失败"}, "Desk"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A cloud that keeps the socket's name and lists it.
    auto cloud = std::make_shared<std::pair<std::mutex, std::string>>();
    cloud->second = "Desk";
    const bool accepts = row.cloudAccepts;
    const std::string token = token_;
    server_.setHandler([cloud, accepts, token](const fakes::RecordedRequest& r) -> std::optional<fakes::ScriptedReply> {
      std::lock_guard<std::mutex> lock(cloud->first);
      if (r.path == kCloud + "modifyDeviceName") {
        if (!accepts || !r.v2Params) return v2(10002);
        cloud->second = r.v2Params->value("device_name", "");
        return v2(10000);
      }
      if (r.path == kCloud + "loadAuthedDevices")
        return v2(10000, Json::array({Json{{"device_token", token}, {"device_name", cloud->second}, {"group", 1}}}));
      return std::nullopt;
    });
    auto cloudName = [cloud] {
      std::lock_guard<std::mutex> lock(cloud->first);
      return cloud->second;
    };
    openPanel();
    const size_t cloudRenames = requestsTo("modifyDeviceName");
    if (row.socket == Socket::Refuses) {
      SimSocketFault fault;
      fault.stream = 201;
      fault.errorcodes = {{201, 9}};
      device_->script(fault);
    } else if (row.socket == Socket::Stopped) {
      sim_.reset();
    } else if (row.socket == Socket::PausedThenResumed) {
      SimSocketFault fault;
      fault.stream = 201;
      fault.delivery = SimSocketFault::Delivery::Hold;
      device_->script(fault);
    }
    rename("Study");
    std::vector<std::string> said;
    if (row.socket == Socket::Stopped || row.socket == Socket::PausedThenResumed) {
      EXPECT_TRUE(spinnerShown(*panel_->view()));
      advance(19.5);
      EXPECT_TRUE(spinnerShown(*panel_->view())) << "the spinner left before the time-out";
      EXPECT_TRUE(renameToasts().empty());
      advance(0.5);
    }
    ASSERT_TRUE(waitFor([&] { return !renameToasts().empty(); }));
    said = renameToasts();
    EXPECT_FALSE(spinnerShown(*panel_->view()));
    if (row.socket == Socket::PausedThenResumed) {
      // The late answer goes unheard; the socket's next heartbeat is heard.
      sim_->releaseHeld();
      advance(5);  // the first toast has gone
      ASSERT_TRUE(renameToasts().empty());
      for (int beat = 0; beat < 100 && renameToasts().empty(); ++beat) {
        sim_->publishHeartBeat(1302, 1, 1000 + beat);
        loop().runUntil([&] { return !renameToasts().empty(); }, 100);
      }
      for (const auto& text : renameToasts()) said.push_back(text);
      // The socket given the cloud's name back (bounded, real time).
      waitFor([&] { return device_->state().name == row.kept && cloudName() == row.kept; });
    }
    runUntilIdle();
    EXPECT_EQ(testing::PrintToString(said), testing::PrintToString(row.said));
    EXPECT_EQ(shownName(), row.kept);
    EXPECT_EQ(storedName(), row.kept);
    EXPECT_EQ(device_->state().name, row.kept) << "the socket";
    EXPECT_EQ(cloudName(), row.kept) << "the cloud";
    if (row.socket == Socket::Refuses) {
      EXPECT_EQ(requestsTo("modifyDeviceName"), cloudRenames) << "the cloud was asked after the socket refused";
    }

    // The next row starts from the same names, on a socket that runs.
    window().setRootViewController(nullptr);
    panel_.reset();
    server_.setHandler(nullptr);
    advance(5);
    loop().runUntilIdle();
    storeSocket(token_, "Desk");
    device_->edit([](SimSocketState& s) { s.name = "Desk"; });
    if (!sim_) {
      sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
      ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, kWaitMs));
    }
  }
}

}  // namespace
}  // namespace socket_screens
