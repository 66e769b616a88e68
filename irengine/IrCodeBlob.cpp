// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrCodeBlob.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// stored more than 8 bytes past the stop position; a byte stored on or past
// it is meaningless.
inline size_t putDuration(uint8_t* bytes, size_t w, int64_t d) {
  const uint8_t polarity = d > 0 ? 0x80 : 0x00;
  const uint64_t magnitude = d < 0 ? static_cast<uint64_t>(-d) : static_cast<uint64_t>(d);
  uint64_t rest = magnitude;
  if (magnitude >= static_cast<uint64_t>(kFullByteUs)) {
    const uint64_t full = magnitude / kFullByteUs;
    const size_t room = kRunLengthStop - w;
    if (full >= room) return kRunLengthStop;  // the full bytes alone reach the stop
    // Up to eight full bytes (gaps up to 16 ms) in one store.
    const uint64_t eightFull = 0x0101010101010101u * (polarity | 0x7Fu);
    std::memcpy(bytes + w, &eightFull, 8);
    if (full > 8) std::memset(bytes + w + 8, polarity | 0x7F, static_cast<size_t>(full - 8));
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

// Entries the writer looks at once: encoder output mostly alternates, one
// byte per entry, and a block of it is tested and coded without a branch
// per entry.
constexpr int kBlock = 8;
static_assert(kRunLengthStop + kBlock <= static_cast<size_t>(kIrBlobCapacity),
              "block writes past the stop position stay inside the buffer");
// Longest entry (just under 17 full bytes, 34.5 ms) a block codes without a
// branch of its own, and the most bytes a block of them takes.
constexpr uint32_t kBlockEntryUs = 17 * kFullByteUs;
constexpr size_t kMaxBlockBytes = kBlock * 17;

// What a block of entries e[0..kBlock) whose polarity alternates from
// `firstMark` on would code to.
struct BlockLanes {
  // Bit i: e[i] has its expected polarity and is 1 to kBlockEntryUs - 1 us
  // long; bit kBlock: e[kBlock] is not 0 and of the polarity of e[0]. All
  // bits set: each entry of the block closes by itself.
  unsigned alternating;
  // Bit i: e[i] is a duration of one byte (8 to 2031 us) of its expected
  // polarity and e[i + 1] alternates, so e[i] closes as that byte.
  unsigned closing;
  uint8_t bytes[kBlock];  // e[i]'s byte, meaningful where e[i] has one byte
};
constexpr unsigned kWholeBlock = (1u << kBlock) - 1;

inline BlockLanes blockLanes(const int32_t* e, bool firstMark) {
  BlockLanes lanes;
  unsigned oneByte = 0;  // bit i: e[i] codes to one byte of its polarity
  unsigned polar = 0;
#if defined(__SSE2__)
  // Magnitudes signed so that an entry of the wrong polarity is below 1.
  const __m128i spaces = firstMark ? _mm_set_epi32(-1, 0, -1, 0) : _mm_set_epi32(0, -1, 0, -1);
  const __m128i front =
      _mm_sub_epi32(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e)), spaces), spaces);
  const __m128i back =
      _mm_sub_epi32(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 4)), spaces), spaces);
  auto laneBits = [](__m128i a, __m128i b) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128())));
  };
  auto within = [](__m128i m, int from, int to) {
    return _mm_and_si128(_mm_cmpgt_epi32(m, _mm_set1_epi32(from - 1)), _mm_cmplt_epi32(m, _mm_set1_epi32(to)));
  };
  oneByte = laneBits(within(front, 8, kFullByteUs), within(back, 8, kFullByteUs));
  polar = laneBits(within(front, 1, kBlockEntryUs), within(back, 1, kBlockEntryUs));
  const __m128i half = _mm_set1_epi32(static_cast<int>(kUnitUs / 2));
  const __m128i units =
      _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(front, half), 4), _mm_srli_epi32(_mm_add_epi32(back, half), 4));
  const __m128i marks = firstMark ? _mm_set1_epi16(0x0080) : _mm_set1_epi16(static_cast<short>(0x8000));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(lanes.bytes), _mm_or_si128(_mm_packus_epi16(units, units), marks));
#else
  for (int i = 0; i < kBlock; ++i) {
    const bool isMark = firstMark == (i % 2 == 0);
    const uint32_t magnitude = isMark ? static_cast<uint32_t>(e[i]) : 0u - static_cast<uint32_t>(e[i]);
    oneByte |= (magnitude - 8u < static_cast<uint32_t>(kFullByteUs - 8) ? 1u : 0u) << i;
    polar |= (magnitude - 1u < kBlockEntryUs - 1u ? 1u : 0u) << i;
    lanes.bytes[i] = static_cast<uint8_t>((isMark ? 0x80u : 0u) | ((magnitude + kUnitUs / 2) >> 4));
  }
#endif
  static_assert(kBlock % 2 == 0, "e[kBlock] has the polarity of e[0]");
  polar |= ((firstMark ? e[kBlock] > 0 : e[kBlock] < 0) ? 1u : 0u) << kBlock;
  lanes.alternating = polar;
  lanes.closing = oneByte & (polar >> 1);
  return lanes;
}

// Writes the bytes of a block whose entries all alternate from `firstMark`
// and are shorter than kBlockEntryUs, and returns their number (at most
// kMaxBlockBytes; nothing is stored past that).
inline size_t putBlock(const int32_t* e, bool firstMark, uint8_t* bytes) {
  size_t w = 0;
  uint32_t space = firstMark ? 0u : ~0u;  // all ones for a space
#pragma GCC unroll 8
  for (int i = 0; i < kBlock; ++i, space = ~space) {
    const uint32_t magnitude = (static_cast<uint32_t>(e[i]) ^ space) - space;
    const uint32_t full = magnitude / static_cast<uint32_t>(kFullByteUs);
    const uint32_t units = (magnitude - full * static_cast<uint32_t>(kFullByteUs) + kUnitUs / 2) / kUnitUs;
    const uint8_t polarity = static_cast<uint8_t>(~space & 0x80u);
    const uint64_t fullBytes = 0x0101010101010101u * (polarity | 0x7Fu);
    std::memcpy(bytes + w, &fullBytes, 8);
    std::memcpy(bytes + w + 8, &fullBytes, 8);
    w += full;
    bytes[w] = static_cast<uint8_t>(polarity | units);
    w += units != 0 ? 1 : 0;
  }
  return w;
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
  // The running duration and its polarity; `single` while it is in[k - 1]
  // alone, unmerged (so the merged front is still behind it).
  int64_t run = in[0];
  bool mark = run > 0;
  bool single = true;
  auto close = [&](int64_t d) {
    if (merged != nullptr) merged[out] = clampToEntry(d);
    ++out;
    w = putDuration(bytes, w, d);
  };
  int k = 1;
  // Takes the `count` entries from in[k - 1] on as closed, their bytes written.
  auto takeClosed = [&](int count) {
    if (merged != nullptr && merged + out != in + k - 1) std::copy(in + k - 1, in + k - 1 + count, merged + out);
    out += count;
    k += count;
  };
  while (k < n) {
    // Blocks that begin at the running entry: each entry that closes as one
    // byte is taken at once. A whole block keeps the polarity and takes a
    // fixed step, so the next block never waits on this one's test.
    if (single) {
      while (k + kBlock <= n) {
        const BlockLanes lanes = blockLanes(in + k - 1, mark);
        if (lanes.closing == kWholeBlock) {
          std::memcpy(bytes + w, lanes.bytes, kBlock);
          w = std::min(w + kBlock, kRunLengthStop);
          takeClosed(kBlock);
          continue;
        }
        if (lanes.alternating == (kWholeBlock << 1 | 1) && w + kMaxBlockBytes <= kRunLengthStop) {
          // Longer entries, but each still closes by itself.
          w += putBlock(in + k - 1, mark, bytes + w);
          takeClosed(kBlock);
          continue;
        }
        // The entries up to the first that does not close as one byte.
        const int count = std::countr_zero(~lanes.closing);
        std::memcpy(bytes + w, lanes.bytes, kBlock);
        w = std::min(w + static_cast<size_t>(count), kRunLengthStop);
        takeClosed(count);
        if (count % 2 != 0) mark = !mark;
        break;
      }
      run = in[k - 1];
    }
    if (k >= n) break;
    const int32_t e = in[k++];
    if (e == 0) {
      single = false;
    } else if ((e > 0) == mark) {
      run += e;
      single = false;
    } else {
      // A leading 0 followed by a mark closes as a duration of 0: it keeps its
      // place among the merged durations but writes no byte.
      close(run);
      run = e;
      mark = e > 0;
      single = true;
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
