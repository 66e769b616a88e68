// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/MVUser.h"

#include "platform/MVStringUtil.h"

bool MVUser::hasValidUserId() const {
  return _id && !mvstring::trim(*_id).empty();
}

MV_MODEL_FIELDS(MVUser, "tb_user", MV_FIELD(_account), MV_FIELD(_email), MV_FIELD(_nickName), MV_FIELD(_password),
                MV_FIELD(_score), MV_FIELD(_emailVerified), MV_FIELD(_type), MV_FIELD(_token), MV_FIELD(_user_id),
                MV_FIELD(_im_token), MV_FIELD(_member_id), MV_FIELD(_birthday), MV_FIELD(_sex), MV_FIELD(_location),
                MV_FIELD(_remarks), MV_FIELD(_passwordNew))
