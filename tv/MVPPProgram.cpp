// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVPPProgram.h"

void MVPPProgram::setObject(const Json& value, const std::string& key) {
  if (key == "actor") {
    if (!starringGiven_) MVModel::setObject(value, "starring");
    return;
  }
  if (key == "starring") starringGiven_ = !value.is_null();
  MVModel::setObject(value, key);
}
