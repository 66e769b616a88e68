// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVSuggestion.
#include "account/MVSuggestion.h"

MV_MODEL_FIELDS(MVSuggestion, std::nullopt, MV_FIELD(_app_version), MV_FIELD(_dev), MV_FIELD(_userId),
                MV_FIELD(_tittle), MV_FIELD(_suggestType), MV_FIELD(_details))
