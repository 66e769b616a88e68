// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrCodeBlob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
// Write positions stop here: reaching it means more bytes than a blob holds.
constexpr size_t kRunLengthStop = static_cast<size_t>(kIrMaxRunLengthBytes) + 1;
static_assert(kRunLengthStop < static_cast<size_t>(kIrBlobCapacity), "the stop position is inside the buffer");

// Writes the run-length bytes of one duration at `w` (at most kRunLengthStop)
// and returns the next write position, at most kRunLengthStop. Nothing is
// stored past the stop position; a byte stored on it is meaningless.
inline size_t putDuration(uint8_t* bytes, size_t w, int64_t d) {
  const uint8_t polarity = d > 0 ? 0x80 : 0x00;
  const uint64_t magnitude = d < 0 ? static_cast<uint64_t>(-d) : static_cast<uint64_t>(d);
  uint64_t rest = magnitude;
  if (magnitude >= static_cast<uint64_t>(kFullByteUs)) {
    const uint64_t full = magnitude / kFullByteUs;
    const size_t room = kRunLengthStop - w;
    if (full >= room) return kRunLengthStop;  // the full bytes alone reach the stop
    std::memset(bytes + w, polarity | 0x7F, static_cast<size_t>(full));
    w += static_cast<size_t>(full);
    rest = magnitude - full * kFullByteUs;
  }
  // Nearest unit, halves up; a rest of 0 units writes no byte.
  const uint64_t units = (rest + kUnitUs / 2) / kUnitUs;
  bytes[w] = static_cast<uint8_t>(polarity | units);
  w += units != 0 ? 1 : 0;
  return w < kRunLengthStop ? w : kRunLengthStop;
}

int32_t clampToEntry(int64_t d) {
  return static_cast<int32_t>(std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Entries the writer takes at once when they already alternate and each
// makes exactly one byte (the common shape of encoder output).
constexpr int kBlock = 8;
static_assert(kRunLengthStop + kBlock <= static_cast<size_t>(kIrBlobCapacity),
              "block writes past the stop position stay inside the buffer");

// The magnitude of entry `e` of known polarity.
template <bool IsMark>
inline uint32_t magnitudeOf(int32_t e) {
  return IsMark ? static_cast<uint32_t>(e) : 0u - static_cast<uint32_t>(e);
}

// True when e[0..kBlock) alternate in sign beginning with a mark when
// FirstMark (else a space), all but the last lie within 8..2031 us (one byte
// each), and the last is not 0.
template <bool FirstMark>
inline bool simpleBlock(const int32_t* e) {
  bool ok = true;
#pragma GCC unroll 8
  for (int i = 0; i < kBlock - 2; i += 2) {
    ok &= magnitudeOf<FirstMark>(e[i]) - 8u < static_cast<uint32_t>(kFullByteUs - 8);
    ok &= magnitudeOf<!FirstMark>(e[i + 1]) - 8u < static_cast<uint32_t>(kFullByteUs - 8);
  }
  static_assert(kBlock % 2 == 0, "the last entry of a block has the polarity opposite to the first");
  ok &= magnitudeOf<FirstMark>(e[kBlock - 2]) - 8u < static_cast<uint32_t>(kFullByteUs - 8);
  ok &= FirstMark ? e[kBlock - 1] < 0 : e[kBlock - 1] > 0;
  return ok;
}

// Writes the one byte of each of e[0..kBlock-1) of a simple block, and the
// entries themselves to `merged` when given.
template <bool FirstMark>
inline void writeSimpleBlock(const int32_t* e, int32_t* merged, uint8_t* bytes) {
  auto byteOf = [](bool isMark, uint32_t magnitude) {
    return static_cast<uint8_t>((isMark ? 0x80u : 0u) | ((magnitude + 8u) >> 4));
  };
#pragma GCC unroll 8
  for (int i = 0; i < kBlock - 2; i += 2) {
    bytes[i] = byteOf(FirstMark, magnitudeOf<FirstMark>(e[i]));
    bytes[i + 1] = byteOf(!FirstMark, magnitudeOf<!FirstMark>(e[i + 1]));
  }
  bytes[kBlock - 2] = byteOf(FirstMark, magnitudeOf<FirstMark>(e[kBlock - 2]));
  // `merged` is never ahead of `e`, so copying forwards is safe.
  if (merged != nullptr) {
#pragma GCC unroll 8
    for (int i = 0; i < kBlock - 1; ++i) merged[i] = e[i];
  }
}

// Merges the first n entries of `in` (n >= 1) into alternating durations and
// writes their run-length bytes into `bytes` (room for kIrBlobCapacity) in
// the same pass. Each merged duration is also stored at the front of
// `merged` when given (which may be `in` itself: it is never written ahead of
// the read position), and their number is returned in `mergedCount`. Returns
// the number of bytes, or kRunLengthStop when they would not fit a blob.
size_t writeRunLength(const int32_t* in, int n, int32_t* merged, int& mergedCount, uint8_t* bytes) {
  size_t w = 0;
  int out = 0;
  int64_t run = in[0];
  bool mark = run > 0;
  auto close = [&](int64_t d) {
    if (merged != nullptr) merged[out] = clampToEntry(d);
    ++out;
    w = putDuration(bytes, w, d);
  };
  int k = 1;
  while (k < n) {
    // A block of simple entries after the running duration: it closes, each
    // entry but the last is a duration of one byte, and the last starts the
    // next run. Its polarity is the running one, so the next block tests
    // the same way.
    if (k + kBlock <= n && (mark ? simpleBlock<false>(in + k) : simpleBlock<true>(in + k))) {
      close(run);
      if (mark)
        writeSimpleBlock<false>(in + k, merged != nullptr ? merged + out : nullptr, bytes + w);
      else
        writeSimpleBlock<true>(in + k, merged != nullptr ? merged + out : nullptr, bytes + w);
      out += kBlock - 1;
      w = std::min(w + (kBlock - 1), kRunLengthStop);
      run = in[k + kBlock - 1];
      k += kBlock;
      continue;
    }
    const int32_t e = in[k++];
    if (e == 0) continue;
    if ((e > 0) == mark) {
      run += e;
    } else {
      // A leading 0 followed by a mark closes as a duration of 0: it keeps its
      // place among the merged durations but writes no byte.
      close(run);
      run = e;
      mark = e > 0;
    }
  }
  if (run != 0) close(run);
  mergedCount = out;
  return w;
}

// Enciphers `count` run-length bytes at the front of `bytes` (room for
// kIrBlobCapacity) into a blob there.
int encipherRunLength(uint8_t* bytes, size_t count, CodeCipher& cipher) {
  if (count == 0 || count >= kRunLengthStop) return kErrBlobParam;
  return cipher.blobEncrypt(bytes, static_cast<size_t>(kIrBlobCapacity), count);
}

}  // namespace

int ir_timings_to_blob(IrTimingArray& timings, IrBlobBuffer& blob, CodeCipher& cipher) {
  const int n = std::min(timings.count, kIrTimingCapacity);
  if (n <= 0) return kErrBlobParam;
  int merged = 0;
  const size_t bytes = writeRunLength(timings.entries.data(), n, timings.entries.data(), merged, blob.bytes.data());
  timings.count = merged;
  return encipherRunLength(blob.bytes.data(), bytes, cipher);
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

  uint8_t plain[kIrBlobCapacity];  // left uninitialised: the decipherer fills what is read
  const int n = cipher.blobDecrypt(blob.data(), length, plain, sizeof plain);
  if (n < 0) return n;
  if (n == 0) return kErrBlobParam;

  // At most this many runs are stored; the entry after them closes the signal.
  constexpr int kMaxRuns = kIrTimingCapacity - 2;
  auto entryOf = [](int units, bool isMark) { return isMark ? units * 16 : -units * 16; };

  int count = 0;
  int units = plain[0] & 0x7F;
  bool mark = (plain[0] & 0x80) != 0;
  for (int k = 1; k < n; ++k) {
    const uint8_t b = plain[k];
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
  if (timings.empty() || timings.size() > static_cast<size_t>(kIrTimingCapacity)) return std::nullopt;
  uint8_t bytes[kIrBlobCapacity];
  int merged = 0;
  const size_t count = writeRunLength(timings.data(), static_cast<int>(timings.size()), nullptr, merged, bytes);
  const int len = encipherRunLength(bytes, count, cipher);
  if (len < 1) return std::nullopt;
  try {
    return Bytes(bytes, bytes + len);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace ir
