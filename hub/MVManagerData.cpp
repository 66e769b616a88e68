// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/MVManagerData.h"

#include <cctype>

#include "platform/Json.h"

// Maps three hub records to their tables and translates weekAt between its two shapes. A row holds
// the days as one text; in memory they are a JSON array, whose elements are texts after a read
// from a row. setObject splits, objectForKey joins, and weekDays turns either kind of element into
// numbers for the hub.
MV_MODEL_FIELDS(MVManagerTimerRemote, "tb_manager_timer_remote", MV_FIELD(_enable), MV_FIELD(_commandId),
                MV_FIELD(_taskId), MV_FIELD(_imToken), MV_FIELD(_timerTaskType), MV_FIELD(_at), MV_FIELD(_weekAt),
                MV_FIELD(_infrared), MV_FIELD(_desc))
MV_MODEL_FIELDS(MVManagerRemotePic, "tb_manager_remote_pic", MV_FIELD(_commandId), MV_FIELD(_serverTime),
                MV_FIELD(_remoteUrl), MV_FIELD(_from), MV_FIELD(_to))
MV_MODEL_FIELDS(MVManagerMemo, "tb_manager_memo", MV_FIELD(_alarmLoopType), MV_FIELD(_title), MV_FIELD(_memo),
                MV_FIELD(_at))

namespace {

// Keeps empty pieces: "1,,3" gives "1", "" and "3". Only a wholly empty text gives no elements.
Json splitDays(const std::string& text) {
  Json days = Json::array();
  if (text.empty()) return days;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    days.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return days;
}

}  // namespace

// Only a text is split; an array under "weekAt" goes to the base class like other fields.
void MVManagerTimerRemote::setObject(const Json& value, const std::string& key) {
  if (key == "weekAt" && value.is_string()) {
    _weekAt = splitDays(value.get<std::string>());
    return;
  }
  MVModel::setObject(value, key);
}

Json MVManagerTimerRemote::objectForKey(const std::string& key) const {
  if (key == "weekAt") {
    if (!_weekAt || !_weekAt->is_array()) return Json(std::string());
    // A day given as a number no 64-bit integer holds is left out.
    std::string text;
    bool first = true;
    for (const Json& day : *_weekAt) {
      const auto dayText = platform::jsonIntegerText(day);
      // Skips before the comma is added, so a dropped number leaves no stray separator.
      if (!dayText && day.is_number()) continue;
      if (!first) text += ",";
      first = false;
      text += dayText.value_or(std::string());
    }
    return Json(text);
  }
  return MVModel::objectForKey(key);
}

// Reads ["0", "x", 2] as [0, 2]. The range 0 to 6 is not checked here.
Json MVManagerTimerRemote::weekDays() const {
  Json days = Json::array();
  if (!_weekAt || !_weekAt->is_array()) return days;
  for (const auto& day : *_weekAt) {
    if (day.is_number_integer()) {
      if (const auto number = platform::jsonNumber<int64_t>(day)) days.push_back(*number);
    } else if (day.is_string()) {
      const auto& text = day.get_ref<const std::string&>();
      // Nine digits at most keep std::stoll from overflowing and throwing.
      if (text.empty() || text.size() > 9) continue;
      bool digits = true;
      for (char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
      if (digits) days.push_back(std::stoll(text));
    }
  }
  return days;
}
