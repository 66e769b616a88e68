// SPDX-License-Identifier: GPL-3.0-or-later
// A timer task of a smart socket: the stream written when the task fires.
#pragma once

#include <cstdint>
#include <memory>

#include "model/MVModel.h"
#include "socket/MVWiFiSocketOutletStream.h"

class MVWiFiSocketOutletTimerTask : public MVModel {
 public:
  int32_t _type = 0;  // 0 once, 1 every day, 2 on chosen weekdays
  int32_t _enable = 0;
  int32_t _id_seq = 0;
  std::shared_ptr<MVWiFiSocketOutletStream> _action;  // read from a JSON object
  int64_t _at = 0;

  // The second counts a task's time may hold: 1970-01-01 00:00:00 to
  // 2100-12-31 23:59:59 UTC.
  static constexpr int64_t kEarliestAt = 0;
  static constexpr int64_t kLatestAt = 4'133'980'799;
  bool hasUsableTime() const { return _at >= kEarliestAt && _at <= kLatestAt; }
  // A task is usable with a usable time and an action value that is no
  // number beyond a 64-bit integer (or not finite); a list read from the
  // socket or the local copy leaves the others out.
  bool isUsable() const;

  MV_MODEL(MVWiFiSocketOutletTimerTask, MVModel)
};
