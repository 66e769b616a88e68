// SPDX-License-Identifier: GPL-3.0-or-later
// One infrared signal as an emitter hands it back: carrier, quality and the
// code blob.
#pragma once

#include <cstdint>
#include <optional>

#include "model/MVModel.h"

class MVIrData : public MVModel {
 public:
  int32_t _freq = 0;     // carrier frequency, Hz; 0 when the emitter did not measure it
  int32_t _quality = 0;  // 0 good, 1 fair, 2 poor
  std::optional<Bytes> _data;  // an IrCodeBlob

  MV_MODEL(MVIrData, MVModel)
};
