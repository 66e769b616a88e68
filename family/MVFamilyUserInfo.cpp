// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVFamilyUserInfo.h"

// Registers the account's five members as the model layer's fields.
MV_MODEL_FIELDS(MVFamilyUserInfo, std::nullopt, MV_FIELD(_id), MV_FIELD(_user_id), MV_FIELD(_name),
                MV_FIELD(_portrait_url), MV_FIELD(_im_token))
