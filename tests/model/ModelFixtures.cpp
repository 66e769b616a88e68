// SPDX-License-Identifier: GPL-3.0-or-later
// The field tables of FxBase, FxChild, FxAll, FxCase, FxLong, FxInt, FxHooks.
#include "model/ModelFixtures.h"

// Gives each fixture class its table name, or nullopt for none of its own, and its own fields.
// Their order matters: the tests expect it in ownFields and reversed in name lists. The owner of
// FxHooks is registered with accessors.
MV_MODEL_FIELDS(FxBase, "tb_fx_base", MV_FIELD(_a), MV_FIELD(_b))

MV_MODEL_FIELDS(FxChild, std::nullopt, MV_FIELD(_c))

MV_MODEL_FIELDS(FxAll, "tb_fx_all", MV_FIELD(_count), MV_FIELD(_big), MV_FIELD(_mask), MV_FIELD(_letter),
                MV_FIELD(_flag), MV_FIELD(_ratio), MV_FIELD(_weight), MV_FIELD(_name), MV_FIELD(_data),
                MV_FIELD(_when), MV_FIELD(_extra), MV_FIELD(_child), MV_FIELD(_children))

MV_MODEL_FIELDS(FxCase, "tb_fx_case", MV_FIELD(_title))

MV_MODEL_FIELDS(FxLong, "tb_fx_long", MV_FIELD(_n))

MV_MODEL_FIELDS(FxInt, "tb_fx_int", MV_FIELD(_label))

MV_MODEL_FIELDS(FxHooks, std::nullopt, MV_FIELD(_label), MV_FIELD(_kids), MV_FIELD_ACCESSORS(_owner, owner, setOwner))
