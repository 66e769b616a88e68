// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVWiFiSocketOutletTimerTask.
#include "socket/MVWiFiSocketOutletTimerTask.h"

#include "platform/Json.h"

MV_MODEL_FIELDS(MVWiFiSocketOutletTimerTask, std::nullopt, MV_FIELD(_type), MV_FIELD(_enable), MV_FIELD(_id_seq),
                MV_FIELD(_action), MV_FIELD(_at))

bool MVWiFiSocketOutletTimerTask::isUsable() const {
  if (!hasUsableTime()) return false;
  // Only a numeric value is range-checked. A task with no action, no value or a text value such as
  // "1" passes on its time alone.
  if (!_action || !_action->_value || !_action->_value->is_number()) return true;
  return platform::jsonNumber<int64_t>(*_action->_value).has_value();
}
