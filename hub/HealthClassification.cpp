// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/HealthClassification.h"

#include "hub/MVManometerUser.h"
#include "net/MVNetUtil.h"
#include "platform/Strings.h"

namespace health {

std::string classify(int heartBeat, int high, int low, std::string_view normalText) {
  std::string text(normalText);
  if (heartBeat > 100) {
    text = "心率偏高";
  } else if (heartBeat < 60) {
    text = "心率偏低";
  }
  if (high > 140) {
    text = "高压偏高";
  } else if (high < 90) {
    text = "高压偏低";
  }
  if (low > 90) {
    text = "低压偏高";
  } else if (low < 60) {
    text = "低压偏低";
  }
  return text;
}

std::string classify(const MVManometerUserMeasureData& reading, std::string_view normalText) {
  return classify(reading._heart_beat, reading._high, reading._low, normalText);
}

std::string popTipText(const MVManometerUserMeasureData& reading) {
  return platform::format(platform::localized("高压%@ 低压%@\n心率%@ %@"),
                          {std::to_string(reading._high), std::to_string(reading._low),
                           std::to_string(reading._heart_beat), platform::localized(classify(reading, kNormalOnChart))});
}

namespace {

// The local "yyyy-MM-dd HH:mm:ss" of a date, or "".
std::string localText(const std::optional<Date>& date) {
  if (!date) return {};
  std::string text = MVNetUtil::formatDateTime(*date);
  return text.size() == 19 ? text : std::string();
}

}  // namespace

std::string rowTimeText(const std::optional<Date>& date) {
  const std::string t = localText(date);
  if (t.empty()) return {};
  return t.substr(0, 4) + " " + t.substr(5, 2) + "/" + t.substr(8, 2) + " " + t.substr(11, 5);
}

std::string axisTimeText(const std::optional<Date>& date) {
  const std::string t = localText(date);
  if (t.empty()) return {};
  return t.substr(5, 2) + "/" + t.substr(8, 2) + "\n" + t.substr(11, 5);
}

}  // namespace health
