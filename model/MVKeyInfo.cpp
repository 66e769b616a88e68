// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVKeyInfo.
#include "model/MVKeyInfo.h"

MV_MODEL_FIELDS(MVKeyInfo, "tb_key_image", MV_FIELD(_id), MV_FIELD(_keyid), MV_FIELD(_keyname), MV_FIELD(_imgname))
