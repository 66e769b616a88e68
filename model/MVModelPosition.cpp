// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVModelPosition.
#include "model/MVModelPosition.h"

// Lists every field the header declares, in the same order; a field added there needs its own
// entry here.
MV_MODEL_FIELDS(MVModelPosition, "tb_model_position", MV_FIELD(_model_id), MV_FIELD(_keyType), MV_FIELD(_row),
                MV_FIELD(_column), MV_FIELD(_irow), MV_FIELD(_icol), MV_FIELD(_screenNum), MV_FIELD(_verOrHoz),
                MV_FIELD(_size), MV_FIELD(_resolution), MV_FIELD(_remarks))
