// SPDX-License-Identifier: GPL-3.0-or-later
// The constant-temperature and sleep-curve screens against a simulated socket
// that answers over a real broker and over CoAP on loopback, as socket-sim
// does: what the screen opens with, what it says after each send with the
// socket answering yes, no and not at all, and what the socket then keeps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "net/MVNetUtil.h"
#include "platform/Base64.h"
#include "platform/WifiInfo.h"
#include "socket/SocketClimateTask.h"
#include "socket/SocketEndpoints.h"
#include "socket/screens/ConstantTaskViewController.h"
#include "socket/screens/SleepChartViewController.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "socket/sim/SimSocketCoap.h"
#include "socket/sim/SimSocketMqtt.h"
#include "support/SharedBrokerTest.h"

namespace socket_task_screens {
namespace climate_task_socket {

constexpr int64_t kWaitMs = 10'000;
constexpr int32_t kConstTempStream = 1200;
constexpr int32_t kSleepCurveStream = 1203;
constexpr const char* kHomeNetwork = "Home";

enum class Answer { Yes, No, None };

struct Row {
  const char* name;
  Answer answer;
};

const Row kRows[] = {{"the socket takes it", Answer::Yes},
                     {"the socket refuses it", Answer::No},
                     {"the socket does not answer", Answer::None}};

class ClimateTaskSocketTest : public testing_support::SharedBrokerOn<SocketTaskScreenTest> {
 protected:
  void SetUp() override {
    SharedBrokerOn::SetUp();
    if (HasFatalFailure()) return;
    // The socket's own services in place of scripted ones.
    sockets_.uninstall();
    addAirWithScreen();
    socket_->_id = "air-1";
  }
  void TearDown() override {
    constant_.reset();
    sleep_.reset();
    MVWiFiSocketOutletHelper::sharedInstance()->close();
    loop().runUntilIdle();
    coap_.reset();
    sim_.reset();
    platform::setWifiInfo(nullptr);
    SocketEndpoints::resetForTesting();
    SocketTaskScreenTest::TearDown();
  }

  // A simulated socket with a fresh token (the phone's client ids last for
  // the process) on the broker; with `onLocalNetwork` also at a loopback
  // address over CoAP, on the network the phone is on, so the screens reach
  // it there first.
  void startSocket(bool onLocalNetwork) {
    socket_->_token = "sock-" + MVNetUtil::newStringId();
    device_ = std::make_shared<SimSocketDevice>(*socket_->_token);
    SocketEndpoints endpoints = SocketEndpoints::defaults();
    endpoints.brokerHost = broker_->host();
    endpoints.brokerPort = broker_->port();
    if (onLocalNetwork) {
      coap_ = std::make_unique<SimSocketCoap>(*device_, "127.0.0.9");
      ASSERT_TRUE(coap_->ready()) << "the CoAP server could not listen";
      endpoints.coapPort = coap_->port();
      socket_->_ip = coap_->address();
      auto wifi = std::make_shared<platform::SettableWifiInfo>();
      wifi->setCurrentSSID(std::string(kHomeNetwork));
      platform::setWifiInfo(wifi);
      MVWiFiSocketOutletHelper::sharedInstance()->updateDeviceWiFi(socket_->_token, std::string(kHomeNetwork));
    } else {
      socket_->_ip.reset();
    }
    SocketEndpoints::setCurrent(endpoints);
    sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
    ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, kWaitMs)) << "the simulated socket did not subscribe";
  }
  // The next write of `stream` is answered as the row says.
  void answerNextWrite(int32_t stream, Answer answer) {
    if (answer == Answer::Yes) return;
    SimSocketFault fault;
    fault.stream = stream;
    if (answer == Answer::No) fault.errorcodes = {{stream, 9}};
    else fault.delivery = SimSocketFault::Delivery::Silent;
    device_->script(fault);
  }
  size_t writesOf(int32_t stream) const {
    size_t count = 0;
    for (const auto& r : device_->received())
      if (!r.streamIds.empty() && r.streamIds.front() == stream && r.text.find("\"method\"") == std::string::npos)
        ++count;
    return count;
  }
  // Waits for the screen's toast after a send of `stream` (a request the
  // socket leaves unanswered ends with its time-out), and lets it fade.
  std::string toastAfterSend(ui::ViewController& screen, int32_t stream, Answer answer) {
    EXPECT_TRUE(loop().runUntil([&] { return writesOf(stream) >= 1; }, kWaitMs)) << "nothing reached the socket";
    // The request's time-out; its toast then shows for 2 s.
    return toastAfter(screen, answer == Answer::None ? 21 : 0);
  }
  void openConstant() {
    constant_ = ui::make<ConstantTaskViewController>();
    constant_->setSocket(socket_);
    push(constant_);
    waitForRead(*constant_);
  }
  void openSleep() {
    sleep_ = ui::make<SleepChartViewController>();
    sleep_->setSocket(socket_);
    push(sleep_);
    waitForRead(*sleep_);
  }
  // The temperatures, durations and mode of a task the socket keeps.
  static std::vector<std::pair<int, int>> stepsOf(const Json& task, int mode) {
    std::vector<std::pair<int, int>> out;
    for (const auto& step : task.value("data", Json::array())) {
      const auto desc = platform::base64Decode(step["infrareds"].value("description", std::string()));
      const auto state = MVAirRemoteState::fromSocketOutletPacket(desc);
      if (!state || state->_mode != mode) return {};
      out.emplace_back(state->_temp, step.value("duration", 0));
    }
    return out;
  }

  std::shared_ptr<SimSocketDevice> device_;
  std::shared_ptr<SimSocketMqtt> sim_;
  std::unique_ptr<SimSocketCoap> coap_;
  std::shared_ptr<ConstantTaskViewController> constant_;
  std::shared_ptr<SleepChartViewController> sleep_;
};

// A socket whose stored task has no steps: the screen opens on its own
// 27.5 ℃, and switching the task on sends 27.5 ℃.
TEST_F(ClimateTaskSocketTest, AThermostatWithoutStepsKeepsTwentySevenAndAHalf) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    startSocket(false);
    const Json stored = Json{{"enable", 0}, {"data", Json::array()}};
    device_->edit([&](SimSocketState& s) { s.constTemp = stored; });
    openConstant();
    EXPECT_EQ(constant_->tempLabel()->text(), "27.5 ℃");
    EXPECT_EQ(constant_->tempTenths(), 275);
    EXPECT_FALSE(constant_->enable());

    answerNextWrite(kConstTempStream, row.answer);
    ASSERT_TRUE(tap(*constant_->switchImageView()));
    const std::string said = toastAfterSend(*constant_, kConstTempStream, row.answer);
    EXPECT_EQ(writesOf(kConstTempStream), 1u);
    const Json kept = device_->state().constTemp.value_or(Json());
    if (row.answer == Answer::Yes) {
      EXPECT_EQ(said, "恒温设置成功");
      EXPECT_TRUE(constant_->enable());
      EXPECT_EQ(kept.value("enable", 0), 1);
      EXPECT_EQ(stepsOf(kept, SocketClimateTask::kModeCool), (std::vector<std::pair<int, int>>{{27, 45}, {29, 15}}));
    } else {
      // Published without an answer, the socket may still take it.
      EXPECT_EQ(said, row.answer == Answer::None ? "插座没有应答，可能稍后仍会完成更改" : "恒温设置失败");
      EXPECT_FALSE(constant_->enable());
      // Refused, the socket keeps its task; unanswered, it may have taken it.
      if (row.answer == Answer::No) { EXPECT_EQ(kept, stored); }
    }
    EXPECT_EQ(constant_->tempLabel()->text(), "27.5 ℃");
  }
}

// The sleep curve of a socket on the phone's network (CoAP first, as
// socket-sim is met): sent, kept by the socket and read back by the screen
// opened again.
TEST_F(ClimateTaskSocketTest, ASleepCurveReachesTheSocketAndReadsBack) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    startSocket(true);
    openSleep();
    EXPECT_EQ(sleep_->sleepTimerLabel()->text(), "8.0 H");
    EXPECT_FALSE(sleep_->enable());

    // The night made 6.5 hours long: the slider let go sends the curve
    // (switched on).
    answerNextWrite(kSleepCurveStream, row.answer);
    sleep_->sleepTimerSlider()->setValue(6.4);
    sleep_->sliderValueChanged();
    sleep_->sliderFinished();
    const std::string said = toastAfterSend(*sleep_, kSleepCurveStream, row.answer);
    EXPECT_EQ(writesOf(kSleepCurveStream), 1u);
    const Json kept = device_->state().sleepCurves;
    if (row.answer != Answer::Yes) {
      // Sent over CoAP without an answer, the socket may have taken it.
      EXPECT_EQ(said, row.answer == Answer::None ? "插座没有应答，可能已经完成了更改" : "睡眠曲线设置失败");
      EXPECT_FALSE(sleep_->enable());
      if (row.answer == Answer::No) { EXPECT_EQ(kept, Json::array()); }
      continue;
    }
    EXPECT_EQ(said, "睡眠曲线设置成功");
    EXPECT_TRUE(sleep_->enable());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].value("enable", 0), 1);
    ASSERT_EQ(kept[0]["timers"].size(), 5u);

    // Opened again, the screen shows what the socket keeps.
    nav_.reset();
    window().setRootViewController(nullptr);
    settle();
    openSleep();
    EXPECT_TRUE(toastTexts(*sleep_->view()).empty());
    EXPECT_TRUE(sleep_->enable());
    EXPECT_EQ(sleep_->sleepTimerLabel()->text(), "6.5 H");
    EXPECT_DOUBLE_EQ(sleep_->sleepTimer(), 6.5);
    EXPECT_EQ(sleep_->typeIndex(), 0);
    EXPECT_EQ(sleep_->tempLabel()->text(), "16 ℃") << "as the page writes it itself";
  }
}

}  // namespace climate_task_socket
}  // namespace socket_task_screens
