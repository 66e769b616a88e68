// SPDX-License-Identifier: GPL-3.0-or-later
// One infrared signal as an emitter hands it back: carrier, quality and the
// code blob.
#pragma once

#include <cstdint>
#include <optional>

#include "model/MVModel.h"

class MVIrData : public MVModel {
 public:
  int32_t _freq = 0;     // carrier frequency, Hz
  int32_t _quality = 0;  // learning quality; -1 and 2 count as poor
  std::optional<Bytes> _data;  // an IrCodeBlob

  MV_MODEL(MVIrData, MVModel, std::nullopt, MV_FIELD(_freq), MV_FIELD(_quality), MV_FIELD(_data))
};
