// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's data as the phone keeps it in the message store "im.db": timed
// infrared tasks, remote-photo requests and memos.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

// One timed infrared task of a hub. Rows are keyed by commandId; weekAt is
// kept in its row as its elements joined by ",".
class MVManagerTimerRemote : public MVModel {
 public:
  bool _enable = false;
  std::optional<std::string> _commandId;
  std::optional<std::string> _taskId;
  std::optional<std::string> _imToken;
  uint64_t _timerTaskType = 0;  // 0 once, 1 every day, 2 every week
  uint64_t _at = 0;             // once: seconds since 1970; else seconds after midnight UTC
  std::optional<Json> _weekAt;  // days 0 (Monday) to 6 (Sunday)
  std::optional<Bytes> _infrared;
  std::optional<std::string> _desc;

  // A text (a row's value) is split at ",".
  void setObject(const Json& value, const std::string& key) override;
  // "weekAt" answers the row's text: the elements joined by ",".
  Json objectForKey(const std::string& key) const override;
  // The days as numbers (texts of digits are read as numbers; anything else
  // is left out).
  Json weekDays() const;

  MV_MODEL(MVManagerTimerRemote, MVModel)
};

// One remote-photo request and the picture that answered it.
class MVManagerRemotePic : public MVModel {
 public:
  std::optional<std::string> _commandId;
  uint64_t _serverTime = 0;  // whole seconds since 1970
  std::optional<std::string> _remoteUrl;
  std::optional<std::string> _from;
  std::optional<std::string> _to;

  MV_MODEL(MVManagerRemotePic, MVModel)
};

class MVManagerMemo : public MVModel {
 public:
  uint64_t _alarmLoopType = 0;
  std::optional<std::string> _title;
  std::optional<std::string> _memo;
  uint64_t _at = 0;

  MV_MODEL(MVManagerMemo, MVModel)
};
