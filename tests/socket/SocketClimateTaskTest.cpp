// SPDX-License-Identifier: GPL-3.0-or-later
// The constant-temperature split and its read-back, and the five points of a
// sleep curve, built with the codes of a protocol air conditioner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemoteUtil.h"
#include "socket/SocketClimateTask.h"

namespace socket_climate_task_test {

using namespace SocketClimateTask;

// Has SocketClimateTask turn a wanted temperature or a night's sleep into timed air conditioner
// packets, then decodes them to check mode, temperature and timing. A constant temperature becomes
// a low and a high step sharing a cycle of 60, and a sleep curve becomes five time-stamped points.
// The remote, its keys and the starting state are made by hand here, and the build tests end by
// reading their own result back, so building and reading have to agree.
std::shared_ptr<MVIrKey> protocolKey(int keyType) {
  auto k = std::make_shared<MVIrKey>();
  k->_id = "key-" + std::to_string(keyType);
  k->_keyType = keyType;
  k->_protocol = 1;
  return k;
}

// An air conditioner whose codes the encoder makes.
std::shared_ptr<MVRemote> airRemote() {
  auto r = std::make_shared<MVRemote>();
  r->_id = "air-1";
  r->_model_id = MVRemoteUtil::kAirWithScreenTemplateId;
  auto m = std::make_shared<MVMachine>();
  m->_machineType = 2;
  r->setMachine(m);
  r->setKeys(std::vector<std::shared_ptr<MVIrKey>>{protocolKey(800), protocolKey(811), protocolKey(832)});
  return r;
}

// The values are chosen to show what a builder sets itself: mode 0 is neither the 3 nor the 4 it
// must write, and 26 is neither step of the 27.5 split. Wind amount 2 has to come through
// unchanged.
std::shared_ptr<MVAirRemoteState> offState() {
  auto s = std::make_shared<MVAirRemoteState>();
  s->_protocol = 1;
  s->_mode = 0;
  s->_temp = 26;
  s->_wind_amount = 2;
  return s;
}

// Encodes a running air conditioner in the form a step keeps in _desc. The tests below read mode 3
// back as heating and mode 4 as cooling.
Bytes packet(int mode, int temp) {
  MVAirRemoteState s;
  s._power = 1;
  s._mode = mode;
  s._temp = temp;
  return s.toSocketOutletPacket();
}

std::shared_ptr<MVWiFiSocketOutletInfraredDuration> step(std::optional<Bytes> desc, int duration) {
  auto d = std::make_shared<MVWiFiSocketOutletInfraredDuration>();
  d->_desc = std::move(desc);
  d->_duration = duration;
  return d;
}

TEST(SocketClimateTask, TheSplitAveragesToTheTarget) {
  struct Case {
    double target;
    Step low, high;
  };
  // The steps lie one degree either side of the target rounded to a whole degree: 27.3 rounds to
  // 27, giving 26 and 28, and the high step gets (27.3 - 26) / 2 * 60 = 39. Near the bottom the
  // low step stays at 16, so 16.3 uses 16 and 17, with 0.3 * 60 = 18 for the high one. A whole
  // 16.0 still yields two steps, the second with duration 0.
  const std::vector<Case> cases = {
      {27.5, {27, 45}, {29, 15}}, {27.3, {26, 21}, {28, 39}}, {16.3, {16, 42}, {17, 18}},
      {16.0, {16, 60}, {17, 0}},  {16.1, {16, 54}, {17, 6}},  {30.9, {30, 33}, {32, 27}},
      {20.5, {20, 45}, {22, 15}}, {24.1, {23, 27}, {25, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto [low, high] = constTempSplit(tenthsOf(c.target));
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
    // The time-weighted mean is the target.
    EXPECT_NEAR((low.temp * low.duration + high.temp * high.duration) / 60.0, c.target, 0.05);
  }
}

TEST(SocketClimateTask, ReadingBackAStoredTask) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletInfraredDuration>>> steps;
    std::optional<double> temp;
    std::optional<bool> hot;
  };
  // Reading back is the weighted mean, (27 * 45 + 29 * 15) / 60 = 27.5. A missing or empty list
  // gives no temperature but still says not hot, while a step whose packet is absent or
  // undecodable leaves both unset, even if the other step is good.
  const std::vector<Case> cases = {
      {"27, 29, 45", std::vector{step(packet(3, 27), 45), step(packet(3, 29), 15)}, 27.5, true},
      {"26, 28, 21", std::vector{step(packet(4, 26), 21), step(packet(4, 28), 39)}, 27.3, false},
      {"no steps", std::vector<std::shared_ptr<MVWiFiSocketOutletInfraredDuration>>{}, std::nullopt, false},
      {"no list", std::nullopt, std::nullopt, false},
      {"one step", std::vector{step(packet(3, 25), 60)}, 25.0, true},
      {"first undecodable", std::vector{step(Bytes{1, 2, 3}, 45), step(packet(3, 29), 15)}, std::nullopt,
       std::nullopt},
      {"last without packet", std::vector{step(packet(3, 27), 45), step(std::nullopt, 15)}, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MVWiFiSocketOutletConstTemp task;
    task._enable = 1;
    task._durations = c.steps;
    const auto reading = readConstTemp(task);
    // The switch is read apart from the steps, so it holds in the cases without a temperature too.
    EXPECT_TRUE(reading.enable);
    ASSERT_EQ(reading.temp.has_value(), c.temp.has_value());
    if (c.temp) { EXPECT_NEAR(*reading.temp, *c.temp, 1e-9); }
    EXPECT_EQ(reading.hot, c.hot);
  }
}

TEST(SocketClimateTask, TheBuiltTaskCarriesTwoCodesAndReadsBackUnchanged) {
  const auto remote = airRemote();
  for (bool hot : {true, false}) {
    SCOPED_TRACE(hot);
    const auto state = offState();
    const int32_t shownBefore = state->_temp;
    std::shared_ptr<MVAirRemoteState> settled;
    // The target is passed in tenths, so 275 means 27.5.
    const auto task = buildConstTemp(remote, state, true, hot, 275, &settled);
    EXPECT_EQ(task->_enable, 1);
    ASSERT_TRUE(task->_durations);
    ASSERT_EQ(task->_durations->size(), 2u);
    const std::vector<std::pair<int, int>> expected = {{27, 45}, {29, 15}};
    for (size_t i = 0; i < 2; ++i) {
      const auto& d = (*task->_durations)[i];
      EXPECT_EQ(d->_duration, expected[i].second);
      EXPECT_EQ(d->_freq, 0);
      ASSERT_TRUE(d->_wave);
      EXPECT_FALSE(d->_wave->empty());
      const auto s = MVAirRemoteState::fromSocketOutletPacket(d->_desc);
      ASSERT_TRUE(s);
      EXPECT_EQ(s->_power, 1);
      EXPECT_EQ(s->_mode, hot ? 3 : 4);
      EXPECT_EQ(s->_temp, expected[i].first);
      EXPECT_EQ(s->_wind_amount, 2);
    }
    // The two codes differ; the remote's state is left as it was, and the
    // state the socket leaves it in once it takes the task ends on the high
    // step.
    EXPECT_NE(*(*task->_durations)[0]->_wave, *(*task->_durations)[1]->_wave);
    EXPECT_EQ(state->_temp, shownBefore);
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->_temp, 29);
    const auto reading = readConstTemp(*task);
    EXPECT_NEAR(*reading.temp, 27.5, 1e-9);
    EXPECT_EQ(reading.hot, hot);
  }
}

TEST(SocketClimateTask, SleepPointsEaseAwayAndBack) {
  struct Case {
    const char* name;
    bool hot;
    int bedtime;
    double hours;
    std::vector<double> offsets;
    std::vector<int> temps;
  };
  // The points fall at 0, 1 and 2 hours, one hour before the end, and at the end. In short nights
  // the last two overlap the first three, and points at the same offset carry the same
  // temperature: the 2-hour night has offsets 0, 1, 2, 1, 2 with 24, 23, 22, 23, 22. The list is
  // therefore not always in time order.
  const std::vector<Case> cases = {
      {"cool 26 over 8 h", false, 26, 8.0, {0, 1, 2, 7, 8}, {26, 27, 28, 27, 26}},
      {"heat 24 over 7.5 h", true, 24, 7.5, {0, 1, 2, 6.5, 7.5}, {24, 23, 22, 24, 24}},
      {"cool 3-hour night", false, 26, 3.0, {0, 1, 2, 2, 3}, {26, 27, 28, 28, 26}},
      {"heat 2-hour night", true, 24, 2.0, {0, 1, 2, 1, 2}, {24, 23, 22, 23, 22}},
  };
  const int64_t now = 1623837600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto state = offState();
    const auto curve = buildSleepCurve(airRemote(), state, true, c.hours, c.hot, c.bedtime, now);
    ASSERT_TRUE(curve->_timers);
    ASSERT_EQ(curve->_timers->size(), 5u);
    EXPECT_EQ(curve->_enable, 1);
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const auto& point = (*curve->_timers)[i];
      // The curve starts 5 seconds after now, so the point at 6.5 hours is stamped now + 5 +
      // 23400.
      EXPECT_EQ(point->_timestamp, static_cast<int64_t>(now + 5 + c.offsets[i] * 3600));
      const auto s = MVAirRemoteState::fromSocketOutletPacket(point->_desc);
      ASSERT_TRUE(s);
      EXPECT_EQ(s->_temp, c.temps[i]);
      EXPECT_EQ(s->_mode, c.hot ? 3 : 4);
      EXPECT_EQ(s->_power, 1);
      EXPECT_TRUE(point->_wave);
    }
    const auto reading = readSleepCurve(*curve);
    ASSERT_TRUE(reading);
    // In the 2-hour heating night only the first point still has 24 and the last has 22, so the
    // last point cannot stand for the bedtime temperature.
    EXPECT_EQ(reading->temp, c.bedtime);
    EXPECT_EQ(reading->hot, c.hot);
    EXPECT_DOUBLE_EQ(reading->hours, c.hours);
  }
}

TEST(SocketClimateTask, SliderHoursAndTexts) {
  // Doubling, rounding and halving shows the cases: 7.3 gives 14.6, then 15, then 7.5, while 7.2
  // gives 14.4, then 14, then 7.0.
  EXPECT_DOUBLE_EQ(roundToHalfHour(7.3), 7.5);
  EXPECT_DOUBLE_EQ(roundToHalfHour(7.2), 7.0);
  EXPECT_DOUBLE_EQ(roundToHalfHour(1.0), 1.0);
  EXPECT_EQ(sleepHoursText(roundToHalfHour(7.3)), "7.5 H");
  EXPECT_EQ(tempText(27.5), "27.5 ℃");
  MVWiFiSocketOutletSleepCurve empty;
  EXPECT_FALSE(readSleepCurve(empty));
  // Now the list is present but has no points, which must read as nothing just like the absent
  // list above.
  empty._timers.emplace();
  EXPECT_FALSE(readSleepCurve(empty));
}

}  // namespace socket_climate_task_test
