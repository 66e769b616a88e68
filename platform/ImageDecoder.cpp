// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ImageDecoder.h"

#include <array>
#include <mutex>

namespace platform {

namespace {

// Reads a picture's size from the start of a PNG file and keeps the process-wide decoder. The
// header decoder checks signature and chunk name only, so a file cut off after its size is still
// accepted.
constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t bigEndian32(const Bytes& data, size_t at) {
  // Each byte is widened before the shift, as a shifted int could overflow. The bytes 00 00 01 77
  // give 375.
  return (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) | (uint32_t{data[at + 2]} << 8) |
         uint32_t{data[at + 3]};
}

std::mutex gMutex;
std::shared_ptr<ImageDecoder> gDecoder;

}  // namespace

std::optional<Picture> PngHeaderDecoder::decode(const Bytes& data) const {
  // Signature, then the first chunk: length, "IHDR", width, height.
  if (data.size() < 24) return std::nullopt;
  for (size_t i = 0; i < kPngSignature.size(); ++i)
    if (data[i] != kPngSignature[i]) return std::nullopt;
  if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return std::nullopt;
  const uint32_t width = bigEndian32(data, 16);
  const uint32_t height = bigEndian32(data, 20);
  // Larger values would not fit the int fields of Picture.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
  return Picture{data, static_cast<int>(width), static_cast<int>(height)};
}

std::shared_ptr<ImageDecoder> imageDecoder() {
  std::lock_guard<std::mutex> lock(gMutex);
  // Also makes a new default after setImageDecoder was given null.
  if (!gDecoder) gDecoder = std::make_shared<PngHeaderDecoder>();
  return gDecoder;
}

void setImageDecoder(std::shared_ptr<ImageDecoder> decoder) {
  std::lock_guard<std::mutex> lock(gMutex);
  gDecoder = std::move(decoder);
}

}  // namespace platform
