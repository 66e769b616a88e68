// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/MVTask.h"

#include <chrono>
#include <functional>

#include "net/MVNetUtil.h"

void MVTask::setObject(const Json& value, const std::string& key) {
  if (key != "time") {
    MVModel::setObject(value, key);
    return;
  }
  if (value.is_string()) {
    _time = MVNetUtil::parseDateString(value.get_ref<const std::string&>());
  } else if (value.is_object() && value.size() == 1 && value.contains("$date") && value["$date"].is_number()) {
    const auto ms = std::chrono::milliseconds(value["$date"].get<int64_t>());
    _time = Date(std::chrono::duration_cast<Date::duration>(ms));
  }
}

bool MVTask::isEqualTo(const MVModel& other) const {
  const auto* task = dynamic_cast<const MVTask*>(&other);
  return task != nullptr && other.getModelClass().isKindOf(getModelClass()) && task->_task_id == _task_id;
}

size_t MVTask::hash() const { return std::hash<uint64_t>()(_task_id); }
