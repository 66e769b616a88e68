// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/CommandContent.h"

#include "platform/Base64.h"

MV_MODEL_FIELDS(IrControlData, std::nullopt, MV_FIELD(_isEncrypted), MV_FIELD(_infrared), MV_FIELD(_desc))
MV_MODEL_FIELDS(MVIrTask, std::nullopt, MV_FIELD(_enable), MV_FIELD(_taskId), MV_FIELD(_at), MV_FIELD(_timerTaskType),
                MV_FIELD(_list), MV_FIELD(_weekAt))
MV_MODEL_FIELDS(CommandContent, std::nullopt, MV_FIELD(_commandId), MV_FIELD(_taskType), MV_FIELD(_commandType),
                MV_FIELD(_taskObj))

void IrControlData::setObject(const Json& value, const std::string& key) {
  // Only a text is decoded here; any other value under this key goes on to the base class.
  if (key == "infrared" && value.is_string()) {
    _infrared = platform::base64Decode(value.get<std::string>());
    return;
  }
  MVModel::setObject(value, key);
}

void MVIrTask::setObject(const Json& value, const std::string& key) {
  // One entry that is not a number drops the whole value: [1, 3] is kept, [1, "3"] is not. An
  // empty array passes, as the loop finds nothing against it. A refused value also clears an
  // earlier one.
  if (key == "weekAt") {
    bool numbers = value.is_array();
    if (numbers) {
      for (const auto& day : value) numbers = numbers && day.is_number();
    }
    if (numbers) _weekAt = value;
    else _weekAt.reset();
    return;
  }
  // Anything but an array clears the list and never reaches the base class.
  if (key == "list" && !value.is_array()) {
    _list.reset();
    return;
  }
  MVModel::setObject(value, key);
}

// Returns null for an absent text, for one that does not parse and for JSON such as [1].
std::shared_ptr<CommandContent> CommandContent::fromText(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  auto json = jsonDecode(*text);
  if (!json || !json->is_object()) return nullptr;
  auto content = std::make_shared<CommandContent>();
  content->initWithDictionary(*json);
  return content;
}
