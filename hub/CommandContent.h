// SPDX-License-Identifier: GPL-3.0-or-later
// The order body: the JSON text of a CommandContent is the whole text of
// every order to a hub and of the hub's text replies.
//
//   taskType/commandType  1/0 infrared now, 2/0 add a timed task, 2/1 list
//   the timed tasks, 2/2 change (or delete) a timed task, 3/0 take a photo,
//   4/1 ask for the health-centre device, 5/0 add a memo.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"

// One infrared signal. "infrared" travels as Base64 text; a text that is not
// Base64 leaves the field absent.
class IrControlData : public MVModel {
 public:
  bool _isEncrypted = false;
  std::optional<Bytes> _infrared;
  std::optional<std::string> _desc;

  void setObject(const Json& value, const std::string& key) override;

  MV_MODEL(IrControlData, MVModel)
};

// An infrared task. "weekAt" is kept only when it is an array of numbers.
class MVIrTask : public MVModel {
 public:
  using Signals = std::optional<std::vector<std::shared_ptr<IrControlData>>>;

  int32_t _enable = 0;
  std::optional<std::string> _taskId;
  int64_t _at = 0;
  uint64_t _timerTaskType = 0;
  Signals _list;
  std::optional<Json> _weekAt;

  void setObject(const Json& value, const std::string& key) override;

  MV_MODEL(MVIrTask, MVModel)
};

class CommandContent : public MVModel {
 public:
  std::optional<std::string> _commandId;
  uint64_t _taskType = 0;
  uint64_t _commandType = 0;
  std::optional<Json> _taskObj;  // absent when the order has none

  // The record of a reply text; nothing for a text that is not a JSON object.
  static std::shared_ptr<CommandContent> fromText(const std::optional<std::string>& text);

  MV_MODEL(CommandContent, MVModel)
};
