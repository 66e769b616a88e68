// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/MVTask.h"

#include <functional>

#include "net/MVNetUtil.h"
#include "platform/UserDefaults.h"

// Fills the reward records from dictionaries and compares tasks by their number. Only the time of
// a task needs its own reading, because it comes either as text or as a stored date; the other
// keys go through the base class and the field tables below. NotSubmitTaskList keeps its tasks
// with the stored date, so they come back through the second branch here.
void MVTask::setObject(const Json& value, const std::string& key) {
  if (key != "time") {
    MVModel::setObject(value, key);
    return;
  }
  if (value.is_string()) {
    _time = MVNetUtil::parseDateString(value.get_ref<const std::string&>());
  } else if (auto date = platform::UserDefaults::dateFromValue(value)) {
    // {"$date": ms}; a count of milliseconds a date cannot hold is left out.
    _time = date;
  }
}

bool MVTask::isEqualTo(const MVModel& other) const {
  const auto* task = dynamic_cast<const MVTask*>(&other);
  return task != nullptr && other.getModelClass().isKindOf(getModelClass()) && task->_task_id == _task_id;
}

// Built from the task id alone, as equality is. Equal tasks must have equal hashes, so a field may
// enter the hash only if isEqualTo compares it too.
size_t MVTask::hash() const { return std::hash<uint64_t>()(_task_id); }

// ---------------------------------------------------------------- fields

MV_MODEL_FIELDS(MVTask, std::nullopt, MV_FIELD(_user_id), MV_FIELD(_task_id), MV_FIELD(_brief), MV_FIELD(_gold),
                MV_FIELD(_time), MV_FIELD(_submit))

MV_MODEL_FIELDS(MVTaskProduct, std::nullopt, MV_FIELD(_name), MV_FIELD(_brief), MV_FIELD(_logo), MV_FIELD(_gold),
                MV_FIELD(_price))

MV_MODEL_FIELDS(MVTaskUserAddress, std::nullopt, MV_FIELD(_user_id), MV_FIELD(_name), MV_FIELD(_phone),
                MV_FIELD(_province), MV_FIELD(_city), MV_FIELD(_area), MV_FIELD(_address), MV_FIELD(_postcode))

MV_MODEL_FIELDS(MVTaskProvince, std::nullopt, MV_FIELD(_pid), MV_FIELD(_pname), MV_FIELD(_provinceID),
                MV_FIELD(_type))

MV_MODEL_FIELDS(MVTaskCity, std::nullopt, MV_FIELD(_cid), MV_FIELD(_city), MV_FIELD(_cityID), MV_FIELD(_provinceID))

MV_MODEL_FIELDS(MVTaskArea, std::nullopt, MV_FIELD(_aid), MV_FIELD(_area), MV_FIELD(_areaID), MV_FIELD(_cityID))
