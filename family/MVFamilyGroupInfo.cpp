// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVFamilyGroupInfo.
#include "family/MVFamilyGroupInfo.h"

MV_MODEL_FIELDS(MVFamilyGroupInfo, std::nullopt, MV_FIELD(_name), MV_FIELD(_portrait_url), MV_FIELD(_im_token),
                MV_FIELD(_declare), MV_FIELD(_owner), MV_FIELD(_host_id), MV_FIELD(_createTime), MV_FIELD(_type))
