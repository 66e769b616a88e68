// SPDX-License-Identifier: GPL-3.0-or-later
// Timing arrays and code blobs.
//
// A timing array holds mark (positive) and space (negative) durations in
// microseconds. A code blob holds the same signal run-length coded in units of
// 16 us, one byte per run (bit 7 = mark, bits 6-0 = 1..127 units), enciphered
// by CodeCipher. The writer and the reader work on values the caller passes,
// so several encoders may run at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "irengine/CodeCipher.h"
#include "platform/Types.h"

namespace ir {

inline constexpr int kIrTimingCapacity = 1024;
inline constexpr int kIrBlobCapacity = 1024;
// Most run-length bytes a blob can carry (1007 plus padding and the vector
// make 1024 bytes).
inline constexpr int kIrMaxRunLengthBytes = kIrBlobCapacity - 16 - 1;
// Longest blob the reader accepts.
inline constexpr int kIrMaxReadableBlob = kIrBlobCapacity + 16;
// The space that closes every decoded signal, and its smallest length.
inline constexpr int32_t kIrClosingSpace = -10000;

struct IrTimingArray {
  std::array<int32_t, kIrTimingCapacity> entries{};
  int count = 0;

  // Appends an entry; false (and nothing changed) when the array is full.
  bool push(int32_t duration);
  void clear();
};

struct IrBlobBuffer {
  std::array<uint8_t, kIrBlobCapacity> bytes{};
};

// Run-length codes and enciphers the first `timings.count` entries into
// `blob` and returns the blob length, or kErrBlobParam when there is no byte
// to write or more than kIrMaxRunLengthBytes of them. Neighbouring entries of
// one sign are merged and zeros dropped; the merged durations are written
// back to the front of `timings` and its count set to their number.
int ir_timings_to_blob(IrTimingArray& timings, IrBlobBuffer& blob, CodeCipher& cipher = engineCipher());

// The first `len` bytes of the buffer; nothing when len is below 1 or above
// the buffer size.
std::optional<Bytes> ir_blob_data(const IrBlobBuffer& blob, int len);

// Deciphers and decodes a blob into `timings` and returns the count (1 to
// 1023), or kErrBlobParam (too short, too long, or no plain bytes),
// kErrBlobLength or kErrBlobPadding. The signal always ends with a space of
// at least 10000 us. On an error `timings` is left as it was.
int ir_blob_to_timings(std::span<const uint8_t> blob, IrTimingArray& timings, CodeCipher& cipher = engineCipher());

// Convenience writer over a list of durations (at most 1024 entries).
std::optional<Bytes> timingsToBlob(std::span<const int32_t> timings, CodeCipher& cipher = engineCipher());

}  // namespace ir
