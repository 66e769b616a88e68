// SPDX-License-Identifier: GPL-3.0-or-later
// The two air-conditioner tasks a smart socket runs for the remote bound to
// it, free of Qt:
//
// - Constant temperature: two codes, one a little below and one a little
//   above the rounded target, for durations that add up to 60, so that the
//   time-weighted mean of the two settings is the target. Temperatures are
//   worked in integer tenths of a degree so that 27.3 is exact: R = the
//   target rounded half away from zero, L = max(R - 1, 16), H = R + 1,
//   D = round((1 - |t - L| / (H - L)) x 60) half away from zero; the high
//   step lasts 60 - D.
// - Sleep curve: five timed codes at 0, 1, 2, T - 1 and T hours of a night
//   of T hours, easing the setting away from the bedtime temperature during
//   the first two hours and back before the end.
//
// Building a task asks the remote helper for each code with a copy of the
// remote's air-conditioner state, which the helper changes in place: the
// remote's own state is left as it is (the socket may not take the task),
// and the copy, ending with the last step's settings, is handed back as
// what the remote's state becomes once the socket has taken the task.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVAirRemoteState.h"
#include "model/MVRemote.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"

namespace SocketClimateTask {

constexpr int32_t kModeHeat = 3;
constexpr int32_t kModeCool = 4;
constexpr int32_t kMinTemp = 16;
constexpr int32_t kStepTotal = 60;

// ---- constant temperature

struct Step {
  int32_t temp = 0;      // degrees Celsius
  int32_t duration = 0;  // of kStepTotal
  bool operator==(const Step&) const = default;
};

// The low and the high step for a target in tenths of a degree.
std::pair<Step, Step> constTempSplit(int32_t tenths);
// Tenths of a degree of a target, rounded half away from zero (27.3 -> 273).
int32_t tenthsOf(double degrees);

// The task the socket is sent: two steps, each with the code of the bound
// remote for power on, the mode (3 heating, 4 cooling), the step's
// temperature and the state's wind amount; `desc` is the state's 19-byte
// packet right after the code was fetched; freq stays 0. A step whose code
// cannot be made has no wave. `state` is not changed; `settled`, when given,
// receives the state the remote is left in once the socket runs the task
// (null without a state).
std::shared_ptr<MVWiFiSocketOutletConstTemp> buildConstTemp(const std::shared_ptr<MVRemote>& remote,
                                                            const std::shared_ptr<const MVAirRemoteState>& state,
                                                            bool enable, bool hot, int32_t tenths,
                                                            std::shared_ptr<MVAirRemoteState>* settled = nullptr);

// What a stored task reads back as.
struct ConstTempReading {
  bool enable = false;
  // Both absent when the first or the last step's packet does not decode.
  std::optional<bool> hot;
  std::optional<double> temp;  // T1 + |T1 - T2| x (1 - D1 / 60)
};
// A task without steps reads as cooling with no temperature (a screen keeps
// its own); one step is first and last.
ConstTempReading readConstTemp(const MVWiFiSocketOutletConstTemp& task);

// ---- sleep curve

// Slider hours rounded to the nearest half (7.3 -> 7.5).
double roundToHalfHour(double hours);
// "7.5 H".
std::string sleepHoursText(double hours);
// "27.5 ℃".
std::string tempText(double degrees);
// The point offsets of a night: 0, 1, 2, T - 1, T.
std::vector<double> sleepOffsets(double hours);
// The set temperature at an offset: the offsets are tested in the order 1,
// 2, T - 1 (so a short night's T - 1 takes the row of 1 or 2); others take B.
int32_t sleepPointTemp(double offset, double hours, int32_t bedtimeTemp, bool hot);

// The curve: five points, timestamps (nowSeconds + 5) + offset x 3600 from
// one "now", each with the code for power on, mode 3 (heating) or 4
// (cooling), its temperature and the state's wind amount. `state` and
// `settled` as for buildConstTemp.
std::shared_ptr<MVWiFiSocketOutletSleepCurve> buildSleepCurve(const std::shared_ptr<MVRemote>& remote,
                                                              const std::shared_ptr<const MVAirRemoteState>& state,
                                                              bool enable, double hours, bool hot,
                                                              int32_t bedtimeTemp, int64_t nowSeconds,
                                                              std::shared_ptr<MVAirRemoteState>* settled = nullptr);

struct SleepReading {
  bool enable = false;
  std::optional<int32_t> temp;  // the first point's temperature, when it decodes
  std::optional<bool> hot;      // mode other than 4, when it decodes
  double hours = 0;             // (last timestamp - first) / 3600
};
// Nothing for a curve without points.
std::optional<SleepReading> readSleepCurve(const MVWiFiSocketOutletSleepCurve& curve);

}  // namespace SocketClimateTask
