// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/MVComment.h"

// Lets the base class write the table's fields, then copies the current verdict under the second
// spelling, so the two keys agree in each JSON made.
Json MVComment::toJsonObject(unsigned options) const {
  Json json = MVModel::toJsonObject(options);
  json["goodOrbad"] = _goodOrBad;
  return json;
}

MV_MODEL_FIELDS(MVComment, std::nullopt, MV_FIELD(_goodOrBad), MV_FIELD(_controller_id), MV_FIELD(_phone_imei),
                MV_FIELD(_bad_reason))
