// SPDX-License-Identifier: GPL-3.0-or-later
// How the health centre words a blood-pressure reading, free of Qt.
//
// The tests run in this order, each one that applies replacing the text:
// the normal text; pulse above 100 "心率偏高", below 60 "心率偏低"; systolic
// above 140 "高压偏高", below 90 "高压偏低"; diastolic above 90 "低压偏高",
// below 60 "低压偏低". So a diastolic finding wins over a systolic one and a
// systolic finding over a pulse finding; every bound is normal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

class MVManometerUserMeasureData;

namespace health {

inline constexpr std::string_view kNormalOnList = "正常血压";
inline constexpr std::string_view kNormalOnChart = "正常";

// What a reading shows, by the tests above.
enum class Finding { Normal, HighPulse, LowPulse, HighSystolic, LowSystolic, HighDiastolic, LowDiastolic };
Finding findingOf(int heartBeat, int high, int low);
Finding findingOf(const MVManometerUserMeasureData& reading);

// `normalText` for a normal reading, else the finding in the chosen language.
std::string classify(int heartBeat, int high, int low, std::string_view normalText);
std::string classify(const MVManometerUserMeasureData& reading, std::string_view normalText);

// The chart's pop-up: "高压<high> 低压<low>\n心率<pulse> <classification>",
// with the chart's normal text.
std::string popTipText(const MVManometerUserMeasureData& reading);

// "yyyy MM/dd HH:mm" (a reading's row) and "MM/dd\nHH:mm" (a chart's x
// label) in the device's time zone; "" without a date.
std::string rowTimeText(const std::optional<Date>& date);
std::string axisTimeText(const std::optional<Date>& date);

}  // namespace health
