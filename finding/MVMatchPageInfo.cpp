// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/MVMatchPageInfo.h"

Json MVMatchPageInfo::toJsonObject(unsigned options) const {
  Json json = MVModel::toJsonObject(options);
  json.erase("brand_numbers");
  if (_brand_numbers && _match_type != 0) json["brand_numbers"] = MVModel::toJsonValue(*_brand_numbers, options);
  return json;
}
