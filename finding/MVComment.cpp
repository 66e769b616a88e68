// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/MVComment.h"

Json MVComment::toJsonObject(unsigned options) const {
  Json json = MVModel::toJsonObject(options);
  json["goodOrbad"] = _goodOrBad;
  return json;
}
