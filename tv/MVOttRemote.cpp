// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVOttRemote.
#include "tv/MVOttRemote.h"

MV_MODEL_FIELDS(MVOttRemote, std::nullopt, MV_FIELD(_category), MV_FIELD(_id), MV_FIELD(_mac), MV_FIELD(_name),
                MV_FIELD(_lastUseTime), MV_FIELD(_isconnected))
