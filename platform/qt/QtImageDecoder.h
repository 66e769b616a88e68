// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's picture decoder: every format Qt's image readers know.
#pragma once

#include "platform/ImageDecoder.h"

namespace platform {

class QtImageDecoder final : public ImageDecoder {
 public:
  std::optional<Picture> decode(const Bytes& data) const override;
};

}  // namespace platform
