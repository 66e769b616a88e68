// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVPPProgram.h"

// Lets "actor" stand in for "starring" in either key order: a non-null "starring" blocks a later
// "actor" and overwrites an earlier one.
void MVPPProgram::setObject(const Json& value, const std::string& key) {
  if (key == "actor") {
    if (!starringGiven_) MVModel::setObject(value, "starring");
    return;
  }
  // Null counts as not given, so a later "actor" still fills the field.
  if (key == "starring") starringGiven_ = !value.is_null();
  MVModel::setObject(value, key);
}

MV_MODEL_FIELDS(MVPPProgram, std::nullopt, MV_FIELD(_category), MV_FIELD(_vid), MV_FIELD(_type), MV_FIELD(_name),
                MV_FIELD(_cover), MV_FIELD(_isend), MV_FIELD(_director), MV_FIELD(_desc), MV_FIELD(_starring),
                MV_FIELD(_unum), MV_FIELD(_source), MV_FIELD(_mins))
