// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QrEncoder.h"

#include <qrencode.h>

#include <memory>

namespace platform {

std::optional<QrModules> encodeQr(const Bytes& data) {
  if (data.empty()) return std::nullopt;
  // Version 0: the encoder picks the smallest version that holds the data.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(data.size()), data.data(), 0, QR_ECLEVEL_L), &QRcode_free);
  if (!code || code->width <= 0) return std::nullopt;
  QrModules modules;
  modules.width = code->width;
  const size_t count = static_cast<size_t>(code->width) * static_cast<size_t>(code->width);
  modules.dark.resize(count);
  // Bit 0 of each byte: a dark module.
  for (size_t i = 0; i < count; ++i) modules.dark[i] = (code->data[i] & 1) != 0;
  return modules;
}

}  // namespace platform
