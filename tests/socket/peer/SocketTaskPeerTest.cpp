// SPDX-License-Identifier: GPL-3.0-or-later
// A weekly timer and a constant-temperature task saved on the simulated socket
// through the registry's broker service, and read back unchanged.
#include <gtest/gtest.h>

#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemoteUtil.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/SocketClimateTask.h"
#include "socket/SocketTaskTime.h"
#include "socket/peer/SocketMqttPeerFixture.h"
#include "store/MVAirRemoteStateManager.h"

namespace socket_task_peer {

using socket_tests::SocketMqttPeerTest;

// Wednesday 2021-06-16 10:00:00 UTC.
constexpr int64_t kNow = 1623837600;
// Eight hours ahead of UTC, so kNow is 18:00 on Wednesday here: 07:30 has already passed for the
// day, while 22:00 is still to come.
constexpr const char* kZone = "GMT+08:00";

// Each call builds a fresh remote with the same ids, so two calls give equal but separate objects.
// The three keys differ only in type and in the id derived from it, such as "peer-811" for 811.
std::shared_ptr<MVRemote> protocolAir() {
  auto r = std::make_shared<MVRemote>();
  r->_id = "air-peer";
  r->_model_id = MVRemoteUtil::kAirWithScreenTemplateId;
  auto m = std::make_shared<MVMachine>();
  m->_machineType = 2;
  r->setMachine(m);
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (int type : {800, 811, 832}) {
    auto k = std::make_shared<MVIrKey>();
    k->_id = "peer-" + std::to_string(type);
    k->_keyType = type;
    k->_protocol = 1;
    keys.push_back(k);
  }
  r->setKeys(keys);
  return r;
}

class SocketTaskPeerTest : public SocketMqttPeerTest {
 protected:
  void SetUp() override {
    SocketMqttPeerTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    // Reset here and again in TearDown, so remembered air-conditioner state can't pass from one
    // test to another.
    MVAirRemoteStateManager::resetForTesting();
    startSocket();
    service_ = MVWiFiSocketOutletHelper::sharedInstance()->connect(std::string("user-token"), outlet());
    ASSERT_TRUE(service_);
    // Both tests send requests at once, so setup ends only when the service reports itself
    // connected.
    ASSERT_TRUE(waitFor([&] { return service_->isConnected(); })) << "the broker did not accept the service";
  }
  void TearDown() override {
    // The fixture's reference is dropped before the base class tears down what the service was
    // connected to.
    service_.reset();
    MVAirRemoteStateManager::resetForTesting();
    SocketMqttPeerTest::TearDown();
  }

  std::shared_ptr<MVWiFiSocketOutletService> service_;
};

TEST_F(SocketTaskPeerTest, AWeeklyTimerIsKeptAsSent) {
  using namespace SocketTaskTime;
  const Date present = dateOfSeconds(kNow);
  TaskList tasks = weeklyTasks(kNow, {0, 4}, switchAction(kStreamPower, 1), dateAtLocalTime(present, 7, 30, kZone), 0,
                               kZone);
  const TaskList offs =
      weeklyTasks(kNow, {0, 4}, switchAction(kStreamPower, 0), dateAtLocalTime(present, 22, 0, kZone), 1, kZone);
  // Two weekdays times two actions gives four tasks, the switch-on ones first. The comparison
  // below goes by index, so the list must come back in this order.
  tasks.insert(tasks.end(), offs.begin(), offs.end());
  ASSERT_EQ(tasks.size(), 4u);

  // Empty means no reply yet, which keeps a missing callback distinct from a reply with code 0.
  std::optional<int32_t> saved;
  service_->addTimerTask(tasks, [&](int32_t code) { saved = code; });
  ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
  EXPECT_EQ(*saved, 0);

  std::optional<int32_t> read;
  std::optional<TaskList> back;
  service_->getTimerTask([&](int32_t code, const std::optional<TaskList>& list) {
    read = code;
    back = list;
  });
  ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
  EXPECT_EQ(*read, 0);
  ASSERT_TRUE(back);
  // Fatal on purpose: a shorter list would make the indexing below run past its end.
  ASSERT_EQ(back->size(), tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*back)[i]->toJsonObject(), tasks[i]->toJsonObject());
  }
  // Read back, the timer is still Monday and Friday at 07:30 and 22:00 local.
  const auto row = switchRow(*back, present, kZone);
  EXPECT_EQ(row.repeat, "周一周五");
  EXPECT_EQ(row.openTime, "07 : 30");
  EXPECT_EQ(row.closeTime, "22 : 00");
}

TEST_F(SocketTaskPeerTest, AConstantTemperatureTaskIsKeptAsSent) {
  auto state = MVAirRemoteState::stateWithRemote(protocolAir());
  state->_protocol = 1;
  // The temperature is passed in tenths of a degree: 275 is read back below as 27.5.
  const auto task = SocketClimateTask::buildConstTemp(protocolAir(), state, true, true, 275);

  std::optional<int32_t> saved;
  service_->setConstTemp(task, [&](int32_t code) { saved = code; });
  ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
  EXPECT_EQ(*saved, 0);

  std::optional<int32_t> read;
  std::shared_ptr<MVWiFiSocketOutletConstTemp> back;
  service_->getConstTemp([&](int32_t code, std::shared_ptr<MVWiFiSocketOutletConstTemp> kept) {
    read = code;
    back = std::move(kept);
  });
  ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
  EXPECT_EQ(*read, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->_enable, 1);
  ASSERT_TRUE(back->_durations);
  ASSERT_EQ(back->_durations->size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Compared with the task that was sent, so this checks the round trip; the decoded reading
    // below checks what the values mean.
    EXPECT_EQ((*back->_durations)[i]->_duration, (*task->_durations)[i]->_duration);
    EXPECT_EQ((*back->_durations)[i]->_desc, (*task->_durations)[i]->_desc);
  }
  const auto reading = SocketClimateTask::readConstTemp(*back);
  ASSERT_TRUE(reading.temp);
  EXPECT_NEAR(*reading.temp, 27.5, 1e-9);
  EXPECT_EQ(reading.hot, true);
}

}  // namespace socket_task_peer
