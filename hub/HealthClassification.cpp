// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/HealthClassification.h"

#include "hub/MVManometerUser.h"
#include "net/MVNetUtil.h"
#include "platform/Strings.h"

namespace health {

// The three tests are separate ifs, so a later one overwrites an earlier finding. Pulse 110 with
// 150 over 85 first gives HighPulse, then HighSystolic, and 85 changes nothing: the pulse finding
// is lost.
Finding findingOf(int heartBeat, int high, int low) {
  Finding finding = Finding::Normal;
  if (heartBeat > 100) {
    finding = Finding::HighPulse;
  } else if (heartBeat < 60) {
    finding = Finding::LowPulse;
  }
  if (high > 140) {
    finding = Finding::HighSystolic;
  } else if (high < 90) {
    finding = Finding::LowSystolic;
  }
  if (low > 90) {
    finding = Finding::HighDiastolic;
  } else if (low < 60) {
    finding = Finding::LowDiastolic;
  }
  return finding;
}

Finding findingOf(const MVManometerUserMeasureData& reading) {
  return findingOf(reading._heart_beat, reading._high, reading._low);
}

// The findings are localized here, but `normalText` comes back as it was passed, so the caller
// must localize it first.
std::string classify(int heartBeat, int high, int low, std::string_view normalText) {
  switch (findingOf(heartBeat, high, low)) {
    case Finding::HighPulse: return platform::localized("心率偏高");
    case Finding::LowPulse: return platform::localized("心率偏低");
    case Finding::HighSystolic: return platform::localized("高压偏高");
    case Finding::LowSystolic: return platform::localized("高压偏低");
    case Finding::HighDiastolic: return platform::localized("低压偏高");
    case Finding::LowDiastolic: return platform::localized("低压偏低");
    case Finding::Normal: break;
  }
  return std::string(normalText);
}

std::string classify(const MVManometerUserMeasureData& reading, std::string_view normalText) {
  return classify(reading._heart_beat, reading._high, reading._low, normalText);
}

// The values are handed over in the order high, low, pulse, classification, and a translation of
// the pattern has to keep to it. A reading of 150 over 85 with pulse 72 ends in "高压偏高".
std::string popTipText(const MVManometerUserMeasureData& reading) {
  return platform::format(platform::localized("高压%@ 低压%@\n心率%@ %@"),
                          {std::to_string(reading._high), std::to_string(reading._low),
                           std::to_string(reading._heart_beat), classify(reading, platform::localized("正常"))});
}

namespace {

// The local "yyyy-MM-dd HH:mm:ss" of a date, or "".
std::string localText(const std::optional<Date>& date) {
  if (!date) return {};
  // The callers cut at fixed offsets, and substr() throws when it starts past the end; any other
  // length therefore counts as no date.
  std::string text = MVNetUtil::formatDateTime(*date);
  return text.size() == 19 ? text : std::string();
}

}  // namespace

// "2024-03-05 08:07:09" becomes "2024 03/05 08:07"; the seconds are dropped.
std::string rowTimeText(const std::optional<Date>& date) {
  const std::string t = localText(date);
  if (t.empty()) return {};
  return t.substr(0, 4) + " " + t.substr(5, 2) + "/" + t.substr(8, 2) + " " + t.substr(11, 5);
}

// The same date gives "03/05" and, on a second line, "08:07".
std::string axisTimeText(const std::optional<Date>& date) {
  const std::string t = localText(date);
  if (t.empty()) return {};
  return t.substr(5, 2) + "/" + t.substr(8, 2) + "\n" + t.substr(11, 5);
}

}  // namespace health
