// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVByteInputStream.h"

#include "platform/MVStringUtil.h"
#include "tv/MVByteStreamSeek.h"

namespace {

// Returns nullopt for bytes that are not valid UTF-8, which keeps bad text distinct from an empty
// string. The zero count is handled first because the body pointer may then be null, as when zero
// bytes are read from a stream built on null.
std::optional<std::string> utf8Text(const uint8_t* body, uint64_t count) {
  if (count == 0) return std::string();
  if (!mvstring::isValidUtf8(body, static_cast<size_t>(count))) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(body), static_cast<size_t>(count));
}

}  // namespace

// Keeps the pointer without copying, so the bytes must outlive the stream. A null pointer forces
// the length to 0, and the bounds checks then reject every read that needs a byte.
MVByteInputStream::MVByteInputStream(const uint8_t* bytes, uint64_t length)
    : buf_(bytes), length_(bytes ? length : 0) {}

MVByteInputStream::MVByteInputStream(const Bytes& data) : MVByteInputStream(data.data(), data.size()) {}

uint64_t MVByteInputStream::seek(int64_t offset, int origin) {
  const auto target = mvbytes::seekTarget(offset, origin, index_, length_);
  // A target equal to the length is accepted and leaves nothing to read. A failed seek leaves the
  // position unchanged.
  if (!target || *target > length_) return kSeekFailed;
  index_ = *target;
  return index_;
}

// Assembles the value with the lowest byte first, whatever the host's byte order: 34 12 (hex) with
// width 2 gives 0x34 | 0x12 << 8 = 0x1234. Width must not exceed 8.
bool MVByteInputStream::readFixed(uint64_t* out, int width) {
  const auto w = static_cast<uint64_t>(width);
  // Subtracting cannot wrap because the position never passes the length, whereas adding the width
  // to the position could overflow.
  if (length_ - index_ < w) return false;
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value |= uint64_t{buf_[index_ + static_cast<uint64_t>(i)]} << (8 * i);
  if (out) *out = value;
  index_ += w;
  return true;
}

bool MVByteInputStream::readU1(uint8_t* out) {
  uint64_t v = 0;
  if (!readFixed(&v, 1)) return false;
  if (out) *out = static_cast<uint8_t>(v);
  return true;
}

bool MVByteInputStream::readU2(uint16_t* out) {
  uint64_t v = 0;
  if (!readFixed(&v, 2)) return false;
  if (out) *out = static_cast<uint16_t>(v);
  return true;
}

bool MVByteInputStream::readU4(uint32_t* out) {
  uint64_t v = 0;
  if (!readFixed(&v, 4)) return false;
  if (out) *out = static_cast<uint32_t>(v);
  return true;
}

bool MVByteInputStream::readU8(uint64_t* out) { return readFixed(out, 8); }

// Short input yields 0, the same as a stored zero; callers that must tell them apart need the bool
// overload.
uint8_t MVByteInputStream::readU1() {
  uint8_t v = 0;
  readU1(&v);
  return v;
}

uint16_t MVByteInputStream::readU2() {
  uint16_t v = 0;
  readU2(&v);
  return v;
}

uint32_t MVByteInputStream::readU4() {
  uint32_t v = 0;
  readU4(&v);
  return v;
}

uint64_t MVByteInputStream::readU8() {
  uint64_t v = 0;
  readU8(&v);
  return v;
}

// Reads a U4 byte count and points at the body without moving past it; the caller advances by the
// count after using the bytes. If the body is short, the four count bytes remain consumed.
bool MVByteInputStream::readCounted(const uint8_t** body, uint64_t* count) {
  uint32_t n = 0;
  if (!readU4(&n)) return false;
  if (length_ - index_ < n) return false;
  *body = buf_ + index_;
  *count = n;
  return true;
}

bool MVByteInputStream::readString(std::optional<std::string>* out) {
  const uint8_t* body = nullptr;
  uint64_t count = 0;
  if (!readCounted(&body, &count)) return false;
  // Invalid UTF-8 still counts as a successful read: out becomes nullopt and the position moves
  // on, so the next field stays aligned.
  if (out) *out = utf8Text(body, count);
  index_ += count;
  return true;
}

// Here nullopt means either short input or invalid UTF-8.
std::optional<std::string> MVByteInputStream::readString() {
  std::optional<std::string> text;
  if (!readString(&text)) return std::nullopt;
  return text;
}

bool MVByteInputStream::readString(std::optional<std::string>* out, int64_t count) {
  if (count < 0 || length_ - index_ < static_cast<uint64_t>(count)) return false;
  const auto n = static_cast<uint64_t>(count);
  if (out) *out = utf8Text(buf_ + index_, n);
  index_ += n;
  return true;
}

std::optional<std::string> MVByteInputStream::readStringWithLength(int64_t count) {
  std::optional<std::string> text;
  if (!readString(&text, count)) return std::nullopt;
  return text;
}

bool MVByteInputStream::readData(std::optional<Bytes>* out) {
  const uint8_t* body = nullptr;
  uint64_t count = 0;
  if (!readCounted(&body, &count)) return false;
  if (out) *out = Bytes(body, body + count);
  index_ += count;
  return true;
}

std::optional<Bytes> MVByteInputStream::readData() {
  std::optional<Bytes> data;
  if (!readData(&data)) return std::nullopt;
  return data;
}

bool MVByteInputStream::readImage(std::optional<platform::Picture>* out) {
  std::optional<Bytes> data;
  // With a null out the block is skipped without being copied or decoded.
  if (!readData(out ? &data : nullptr)) return false;
  if (out) {
    auto decoder = platform::imageDecoder();
    *out = (data && decoder) ? decoder->decode(*data) : std::nullopt;
  }
  // True means the block was consumed, even if no picture could be decoded.
  return true;
}

std::optional<platform::Picture> MVByteInputStream::readImage() {
  std::optional<platform::Picture> picture;
  if (!readImage(&picture)) return std::nullopt;
  return picture;
}
