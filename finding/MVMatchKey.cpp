// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVMatchKey.
#include "finding/MVMatchKey.h"

MV_MODEL_FIELDS(MVMatchKey, "tb_match_key", MV_FIELD(_seq), MV_FIELD(_appliance_type), MV_FIELD(_key_type))
