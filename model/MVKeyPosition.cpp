// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVKeyPosition.h"

// Exchanges the column of a key position under the name "clmn" when reading, answering by key and
// writing JSON; the other keys go to the base class.
void MVKeyPosition::setObject(const Json& value, const std::string& key) {
  if (key == "clmn") {
    mvmodel_detail::readInt32(value, _column);
    return;
  }
  MVStringIdModel::setObject(value, key);
}

Json MVKeyPosition::objectForKey(const std::string& key) const {
  if (key == "clmn") return Json(_column);
  return MVStringIdModel::objectForKey(key);
}

Json MVKeyPosition::toJsonObject(unsigned options) const {
  Json json = MVStringIdModel::toJsonObject(options);
  // The base class writes the column under its field name, which is removed so that the value
  // appears once.
  json.erase("column");
  json["clmn"] = _column;
  return json;
}

MV_MODEL_FIELDS(MVKeyPosition, "tb_key_position", MV_FIELD(_key_id), MV_FIELD(_row), MV_FIELD(_column),
                MV_FIELD(_irow), MV_FIELD(_icol), MV_FIELD(_screenNum), MV_FIELD(_verOrHoz), MV_FIELD(_size),
                MV_FIELD(_remarks))
