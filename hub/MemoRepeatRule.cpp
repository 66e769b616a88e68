// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/MemoRepeatRule.h"

#include <vector>

#include "platform/Strings.h"

// Packs a memo's repeat rule into one number, unpacks it again and words it for display. Weekly
// and monthly rules are a flag plus one bit per day, so weekly({0, 2}) is 256 + 1 + 4 = 261 and
// weekdays(261) gives {0, 2} back. text() tries the fixed rules first, then weekly, then monthly,
// and falls back to "once".
uint64_t MemoRepeatRule::weekly(const std::set<int>& weekdays) {
  uint64_t rule = kWeekly;
  for (int day : weekdays) {
    if (day >= 0 && day < 7) rule |= uint64_t{1} << day;
  }
  return rule;
}

// Day 31 uses bit 30, well below the flag at bit 32. Day 9 uses bit 8, the same bit as kWeekly,
// which is why isWeekly() must also rule out kMonthly.
uint64_t MemoRepeatRule::monthly(const std::set<int>& days) {
  uint64_t rule = kMonthly;
  for (int day : days) {
    if (day >= 1 && day <= 31) rule |= uint64_t{1} << (day - 1);
  }
  return rule;
}

std::set<int> MemoRepeatRule::weekdays(uint64_t rule) {
  std::set<int> out;
  if (!isWeekly(rule)) return out;
  for (int day = 0; day < 7; ++day) {
    if (rule & (uint64_t{1} << day)) out.insert(day);
  }
  return out;
}

std::set<int> MemoRepeatRule::days(uint64_t rule) {
  std::set<int> out;
  if (!isMonthly(rule)) return out;
  for (int day = 1; day <= 31; ++day) {
    if (rule & (uint64_t{1} << (day - 1))) out.insert(day);
  }
  return out;
}

// text() indexes this list by the rule's value, so the order must follow Fixed, with the custom
// row last at index kFixedCount.
std::vector<std::string> MemoRepeatRule::rowTexts() {
  return {platform::localized("一次"),   platform::localized("每天"),     platform::localized("工作日(周一到周五)"),
          platform::localized("每周末"), platform::localized("每月一号"), platform::localized("每月最后一天"),
          platform::localized("自定义")};
}

// The index is the weekday's bit number, so Monday must stay first.
std::vector<std::string> MemoRepeatRule::weekdayNames() {
  return {platform::localized("周一"), platform::localized("周二"), platform::localized("周三"),
          platform::localized("周四"), platform::localized("周五"), platform::localized("周六"),
          platform::localized("周日")};
}

std::string MemoRepeatRule::text(uint64_t rule) {
  if (rule < static_cast<uint64_t>(kFixedCount)) return rowTexts()[static_cast<size_t>(rule)];
  std::string out;
  // A weekly flag without days, as in 256, falls through to "once" rather than showing a bare
  // prefix.
  if (isWeekly(rule) && !weekdays(rule).empty()) {
    const auto names = weekdayNames();
    out = platform::localized("每周");
    for (int day : weekdays(rule)) out += " " + names[static_cast<size_t>(day)];
    return out;
  }
  if (isMonthly(rule) && !days(rule).empty()) {
    out = platform::localized("每月");
    for (int day : days(rule)) out += " " + std::to_string(day);
    return out;
  }
  return rowTexts()[kOnce];
}
