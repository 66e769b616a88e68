// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrCodeBlob.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ir {

bool IrTimingArray::push(int32_t duration) {
  if (count < 0 || count >= kIrTimingCapacity) return false;
  entries[static_cast<size_t>(count++)] = duration;
  return true;
}

void IrTimingArray::clear() { count = 0; }

namespace {

constexpr int64_t kUnitUs = 16;
constexpr int64_t kFullByteUs = 127 * kUnitUs;  // 2032 us, the longest single byte

// Appends the run-length bytes of one duration. Counts every byte but stores
// only those that fit, so an oversized signal is detected without writing
// past the buffer.
class RunLengthWriter {
 public:
  explicit RunLengthWriter(IrBlobBuffer& blob) : blob_(blob) {}

  void duration(int64_t d) {
    const uint8_t polarity = d > 0 ? 0x80 : 0x00;
    const uint64_t magnitude = d < 0 ? static_cast<uint64_t>(-d) : static_cast<uint64_t>(d);
    const uint64_t full = magnitude / kFullByteUs;
    const uint64_t rest = magnitude - full * kFullByteUs;
    // Stop storing once past the limit; only the total matters from then on.
    for (uint64_t k = 0; k < full && written_ <= kIrMaxRunLengthBytes; ++k) put(polarity | 0x7F);
    if (written_ > kIrMaxRunLengthBytes) {
      written_ = kIrMaxRunLengthBytes + 1;
      return;
    }
    const uint64_t units = (rest + kUnitUs / 2) / kUnitUs;  // nearest unit, halves up
    if (units != 0) put(static_cast<uint8_t>(polarity | units));
  }

  int64_t count() const { return written_; }

 private:
  void put(uint8_t b) {
    if (written_ < kIrMaxRunLengthBytes) blob_.bytes[static_cast<size_t>(written_)] = b;
    ++written_;
  }

  IrBlobBuffer& blob_;
  int64_t written_ = 0;
};

int32_t clampToEntry(int64_t d) {
  return static_cast<int32_t>(std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

int ir_timings_to_blob(IrTimingArray& timings, IrBlobBuffer& blob, CodeCipher& cipher) {
  const int n = std::min(timings.count, kIrTimingCapacity);
  if (n <= 0) return kErrBlobParam;

  RunLengthWriter writer(blob);
  int out = 0;  // write position of the merged durations, never ahead of the read position
  int64_t run = timings.entries[0];
  bool mark = run > 0;
  auto close = [&](int64_t d) {
    timings.entries[static_cast<size_t>(out++)] = clampToEntry(d);
    writer.duration(d);
  };
  for (int k = 1; k < n; ++k) {
    const int32_t e = timings.entries[static_cast<size_t>(k)];
    if (e == 0) continue;
    if ((e > 0) == mark) {
      run += e;
    } else {
      // A leading 0 followed by a mark closes as a duration of 0: it keeps its
      // place in the array but writes no byte.
      close(run);
      run = e;
      mark = e > 0;
    }
  }
  if (run != 0) close(run);
  timings.count = out;

  const int64_t bytes = writer.count();
  if (bytes == 0 || bytes > kIrMaxRunLengthBytes) return kErrBlobParam;
  return cipher.blobEncrypt(blob.bytes.data(), blob.bytes.size(), static_cast<size_t>(bytes));
}

std::optional<Bytes> ir_blob_data(const IrBlobBuffer& blob, int len) {
  if (len < 1 || len > kIrBlobCapacity) return std::nullopt;
  try {
    return Bytes(blob.bytes.begin(), blob.bytes.begin() + len);
  } catch (...) {
    return std::nullopt;
  }
}

int ir_blob_to_timings(std::span<const uint8_t> blob, IrTimingArray& timings, CodeCipher& cipher) {
  const size_t length = blob.size();
  if (blob.data() == nullptr || length < 32) return kErrBlobParam;
  if (length % 16 != 0) return kErrBlobLength;
  if (length > static_cast<size_t>(kIrMaxReadableBlob)) return kErrBlobParam;

  IrBlobBuffer plain;
  const int n = cipher.blobDecrypt(blob.data(), length, plain.bytes.data(), plain.bytes.size());
  if (n < 0) return n;
  if (n == 0) return kErrBlobParam;

  // At most this many runs are stored; the entry after them closes the signal.
  constexpr int kMaxRuns = kIrTimingCapacity - 2;
  auto entryOf = [](int units, bool isMark) { return isMark ? units * 16 : -units * 16; };

  int count = 0;
  int units = plain.bytes[0] & 0x7F;
  bool mark = (plain.bytes[0] & 0x80) != 0;
  for (int k = 1; k < n; ++k) {
    const uint8_t b = plain.bytes[static_cast<size_t>(k)];
    const bool bMark = (b & 0x80) != 0;
    if (bMark == mark) {
      units += b & 0x7F;
      continue;
    }
    timings.entries[static_cast<size_t>(count++)] = entryOf(units, mark);
    if (count == kMaxRuns) {
      // Too many runs: the rest is dropped and the signal closed at once.
      timings.entries[static_cast<size_t>(count++)] = kIrClosingSpace;
      timings.count = count;
      return count;
    }
    units = b & 0x7F;
    mark = bMark;
  }
  timings.entries[static_cast<size_t>(count++)] = entryOf(units, mark);

  // The signal ends with a space of at least 10000 us.
  if (mark) {
    timings.entries[static_cast<size_t>(count++)] = kIrClosingSpace;
  } else if (units * 16 < -kIrClosingSpace) {
    timings.entries[static_cast<size_t>(count - 1)] = kIrClosingSpace;
  }
  timings.count = count;
  return count;
}

std::optional<Bytes> timingsToBlob(std::span<const int32_t> timings, CodeCipher& cipher) {
  if (timings.size() > static_cast<size_t>(kIrTimingCapacity)) return std::nullopt;
  IrTimingArray array;
  std::copy(timings.begin(), timings.end(), array.entries.begin());
  array.count = static_cast<int>(timings.size());
  IrBlobBuffer buffer;
  const int len = ir_timings_to_blob(array, buffer, cipher);
  return ir_blob_data(buffer, len);
}

}  // namespace ir
