// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVSearchPageInfo.
#include "finding/MVSearchPageInfo.h"

MV_MODEL_FIELDS(MVSearchPageInfo, std::nullopt, MV_FIELD(_page_size), MV_FIELD(_page_index), MV_FIELD(_langue),
                MV_FIELD(_keyword), MV_FIELD(_user_id))
