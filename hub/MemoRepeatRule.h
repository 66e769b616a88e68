// SPDX-License-Identifier: GPL-3.0-or-later
// How a memo's repeat rule is carried in `alarmLoopType` of MVManagerMemo,
// and the text a row shows for it.
//   0 once, 1 every day, 2 working days (Monday to Friday), 3 weekends,
//   4 the first of each month, 5 the last day of each month;
//   kWeekly | bit d (d = 0 Monday ... 6 Sunday): weekly on those weekdays;
//   kMonthly | bit (n - 1) (n = 1 ... 31): monthly on those days.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class MemoRepeatRule {
 public:
  enum Fixed : uint64_t { kOnce = 0, kDaily = 1, kWorkdays = 2, kWeekend = 3, kFirstOfMonth = 4, kLastOfMonth = 5 };
  static constexpr uint64_t kWeekly = uint64_t{1} << 8;
  static constexpr uint64_t kMonthly = uint64_t{1} << 32;
  // The number of fixed rules (the rows before "custom" in the picker).
  static constexpr int kFixedCount = 6;

  // Weekly on the given weekdays (0 Monday ... 6 Sunday; others are left out).
  static uint64_t weekly(const std::set<int>& weekdays);
  // Monthly on the given days (1 ... 31; others are left out).
  static uint64_t monthly(const std::set<int>& days);
  static bool isWeekly(uint64_t rule) { return (rule & kWeekly) != 0 && (rule & kMonthly) == 0; }
  static bool isMonthly(uint64_t rule) { return (rule & kMonthly) != 0; }
  static std::set<int> weekdays(uint64_t rule);
  static std::set<int> days(uint64_t rule);
  // The localised text of a rule: the picker's row text for the fixed ones,
  // "每周" and the weekday names, or "每月" and the day numbers; a value
  // that names no rule reads as "一次".
  static std::string text(uint64_t rule);
  // The localised row texts of the fixed rules, in order, then "自定义".
  static std::vector<std::string> rowTexts();
  // The localised weekday names, Monday first.
  static std::vector<std::string> weekdayNames();
};
