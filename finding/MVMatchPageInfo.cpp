// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/MVMatchPageInfo.h"

// Takes out the brand list the base class may have written and puts it back only for a match type
// other than 0 with a list present, so otherwise the key is missing rather than null.
Json MVMatchPageInfo::toJsonObject(unsigned options) const {
  Json json = MVModel::toJsonObject(options);
  json.erase("brand_numbers");
  if (_brand_numbers && _match_type != 0) json["brand_numbers"] = MVModel::toJsonValue(*_brand_numbers, options);
  return json;
}

MV_MODEL_FIELDS(MVMatchPageInfo, std::nullopt, MV_FIELD(_match_diy), MV_FIELD(_machineType), MV_FIELD(_match_type),
                MV_FIELD(_page_size), MV_FIELD(_page_index), MV_FIELD(_langue), MV_FIELD(_brand_numbers),
                MV_FIELD(_keyword), MV_FIELD(_user_id))
