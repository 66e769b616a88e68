// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVCityProviderRemote.
#include "tv/MVCityProviderRemote.h"

MV_MODEL_FIELDS(MVCityProviderRemote, std::nullopt, MV_FIELD(_name), MV_FIELD(_valid), MV_FIELD(_times))
