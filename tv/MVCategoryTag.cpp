// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVCategoryTag.
#include "tv/MVCategoryTag.h"

MV_MODEL_FIELDS(MVCategoryTag, std::nullopt, MV_FIELD(_tag), MV_FIELD(_name))
