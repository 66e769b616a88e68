// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/SocketClimateTask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/MVAdvancedAirRemoteParam.h"
#include "store/MVRemoteHelper.h"

namespace SocketClimateTask {

namespace {

// num / den rounded half away from zero (den > 0).
int32_t roundedQuotient(int64_t num, int64_t den) {
  // The rounding works on the magnitude, so halves move away from zero for both signs: 275 / 10
  // gives (550 + 10) / 20 = 28, and -275 gives -28.
  const int64_t magnitude = (std::llabs(num) * 2 + den) / (den * 2);
  return static_cast<int32_t>(num < 0 ? -magnitude : magnitude);
}

// The code and packet of one wanted setting; `state` (the task's own copy)
// is changed in place.
void fetchSetting(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVAirRemoteState>& state,
                  int32_t mode, int32_t temp, std::optional<Bytes>& wave, std::optional<Bytes>& desc) {
  // The helper fills in the code for this setting; when it returns no usable code, `wave` stays
  // empty and the step is still built.
  auto param = std::make_shared<MVAdvancedAirRemoteParam>();
  param->_power = 1;
  param->_mode = mode;
  param->_temp = temp;
  param->_wind_amount = state ? state->_wind_amount : 0;
  const auto codes = MVRemoteHelper::shared()->fetchAirRemoteInfrared(remote, state, param);
  if (codes && !codes->empty() && codes->front()) wave = codes->front()->_infraredValue;
  // This must follow the fetch: the helper has by then written the wanted setting into `state`, so
  // the packet describes this step and not the one before.
  if (state) desc = state->toSocketOutletPacket();
}

// The copy of the remote's state a task is built on.
std::shared_ptr<MVAirRemoteState> workingCopy(const std::shared_ptr<const MVAirRemoteState>& state) {
  // A deep copy of the state object, so the helper's in-place changes never reach the caller's
  // state. Null in gives null out, and the steps then carry no packet.
  return state ? std::make_shared<MVAirRemoteState>(*state) : nullptr;
}

}  // namespace

// Worked example for 273: rounded 27, low 26, high 28, span 20 and distance 13, so the low step
// lasts 60 x 7 / 20 = 21 and the high step 39. The mean is (26 x 21 + 28 x 39) / 60 = 27.3.
std::pair<Step, Step> constTempSplit(int32_t tenths) {
  const int32_t rounded = roundedQuotient(tenths, 10);
  const int32_t low = std::max(rounded - 1, kMinTemp);
  const int32_t high = rounded + 1;
  const int64_t span = static_cast<int64_t>(high - low) * 10;
  // This default stands when the lower limit leaves no room between the steps: 150 gives low 16
  // and high 16, and the low step takes all 60 without a division by zero.
  int32_t duration = kStepTotal;
  if (span > 0) {
    const int64_t distance = std::llabs(static_cast<int64_t>(tenths) - low * 10);
    duration = roundedQuotient(kStepTotal * (span - distance), span);
  }
  return {Step{low, duration}, Step{high, kStepTotal - duration}};
}

// The product may land just beside a whole number in binary, so it is rounded; a plain cast could
// lose a tenth.
int32_t tenthsOf(double degrees) { return static_cast<int32_t>(std::lround(degrees * 10.0)); }

std::shared_ptr<MVWiFiSocketOutletConstTemp> buildConstTemp(const std::shared_ptr<MVRemote>& remote,
                                                            const std::shared_ptr<const MVAirRemoteState>& shared,
                                                            bool enable, bool hot, int32_t tenths,
                                                            std::shared_ptr<MVAirRemoteState>* settled) {
  const auto state = workingCopy(shared);
  auto task = std::make_shared<MVWiFiSocketOutletConstTemp>();
  task->_enable = enable ? 1 : 0;
  task->_durations.emplace();
  const auto [low, high] = constTempSplit(tenths);
  // The low step must come first, because readConstTemp takes the front entry's duration as the
  // weight of the lower setting. One working copy runs through both steps, so it ends with the
  // high step's settings.
  for (const Step& step : {low, high}) {
    auto duration = std::make_shared<MVWiFiSocketOutletInfraredDuration>();
    duration->_duration = step.duration;
    fetchSetting(remote, state, hot ? kModeHeat : kModeCool, step.temp, duration->_wave, duration->_desc);
    task->_durations->push_back(std::move(duration));
  }
  if (settled) *settled = state;
  return task;
}

ConstTempReading readConstTemp(const MVWiFiSocketOutletConstTemp& task) {
  ConstTempReading reading;
  reading.enable = task._enable != 0;
  // A task without steps names no temperature: the screen keeps its own.
  const bool noSteps = !task._durations || task._durations->empty();
  if (noSteps) {
    reading.hot = false;
    return reading;
  }
  const auto& first = task._durations->front();
  const auto& last = task._durations->back();
  // From here on, a missing step or an undecodable packet still reports `enable`, but leaves `hot`
  // and `temp` absent.
  if (!first || !last) return reading;
  const auto firstState = MVAirRemoteState::fromSocketOutletPacket(first->_desc);
  const auto lastState = MVAirRemoteState::fromSocketOutletPacket(last->_desc);
  if (!firstState || !lastState) return reading;
  reading.hot = firstState->_mode == kModeHeat;
  const double t1 = firstState->_temp;
  const double t2 = lastState->_temp;
  // Reverses constTempSplit: 26 for 21 and 28 for 39 give 26 + 2 x (1 - 21 / 60) = 27.3. With a
  // single step both temperatures are equal and the difference drops out.
  reading.temp = t1 + std::fabs(t1 - t2) * (1.0 - first->_duration / static_cast<double>(kStepTotal));
  return reading;
}

// Doubling turns half hours into whole numbers: 7.2 becomes 14.4, then 14, then 7.0.
double roundToHalfHour(double hours) { return std::round(2.0 * hours) / 2.0; }

std::string sleepHoursText(double hours) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f H", hours);
  return buffer;
}

std::string tempText(double degrees) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f ℃", degrees);
  return buffer;
}

std::vector<double> sleepOffsets(double hours) { return {0.0, 1.0, 2.0, hours - 1.0, hours}; }

// A night of 8 hours gives 24, 23, 22, 24, 24 when heating from 24, and 26, 27, 28, 27, 26 when
// cooling from 26. The exact comparisons hold because sleepOffsets computes T - 1 with the same
// expression; an offset worked out another way could miss its row.
int32_t sleepPointTemp(double offset, double hours, int32_t bedtimeTemp, bool hot) {
  if (offset == 1.0) return hot ? bedtimeTemp - 1 : bedtimeTemp + 1;
  if (offset == 2.0) return hot ? bedtimeTemp - 2 : bedtimeTemp + 2;
  if (offset == hours - 1.0) return hot ? bedtimeTemp : bedtimeTemp + 1;
  return bedtimeTemp;
}

std::shared_ptr<MVWiFiSocketOutletSleepCurve> buildSleepCurve(const std::shared_ptr<MVRemote>& remote,
                                                              const std::shared_ptr<const MVAirRemoteState>& shared,
                                                              bool enable, double hours, bool hot,
                                                              int32_t bedtimeTemp, int64_t nowSeconds,
                                                              std::shared_ptr<MVAirRemoteState>* settled) {
  const auto state = workingCopy(shared);
  auto curve = std::make_shared<MVWiFiSocketOutletSleepCurve>();
  curve->_enable = enable ? 1 : 0;
  curve->_timers.emplace();
  for (double offset : sleepOffsets(hours)) {
    auto point = std::make_shared<MVWiFiSocketOutletSleepPoint>();
    // The 5-second lead is the same for all points, so it cancels out when readSleepCurve
    // subtracts the first timestamp from the last.
    point->_timestamp = static_cast<int32_t>(static_cast<double>(nowSeconds + 5) + offset * 3600.0);
    fetchSetting(remote, state, hot ? kModeHeat : kModeCool, sleepPointTemp(offset, hours, bedtimeTemp, hot),
                 point->_wave, point->_desc);
    curve->_timers->push_back(std::move(point));
  }
  if (settled) *settled = state;
  return curve;
}

std::optional<SleepReading> readSleepCurve(const MVWiFiSocketOutletSleepCurve& curve) {
  if (!curve._timers || curve._timers->empty() || !curve._timers->front() || !curve._timers->back()) {
    return std::nullopt;
  }
  SleepReading reading;
  reading.enable = curve._enable != 0;
  const auto& first = curve._timers->front();
  const auto& last = curve._timers->back();
  // An undecodable first packet leaves only `temp` and `hot` absent; `enable` and `hours` do not
  // depend on it.
  if (const auto state = MVAirRemoteState::fromSocketOutletPacket(first->_desc)) {
    reading.temp = state->_temp;
    reading.hot = state->_mode != kModeCool;
  }
  // Widening to 64 bits keeps the subtraction from overflowing. A span of 27000 seconds reads as
  // 7.5 hours.
  reading.hours = (static_cast<int64_t>(last->_timestamp) - first->_timestamp) / 3600.0;
  return reading;
}

}  // namespace SocketClimateTask
