// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/MVUser.h"

#include "platform/MVStringUtil.h"

bool MVUser::hasValidUserId() const {
  return _id && !mvstring::trim(*_id).empty();
}
