// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVByteOutputStream.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "tv/MVByteStreamSeek.h"

// Builds a frame in one heap block that grows on demand. The typed writers all end in writeRaw,
// which asks ensureSize for room, copies at the write position and raises the length once the
// position passes it. Seek moves that position, back to overwrite earlier bytes or forward over a
// zero-filled gap. When growth fails after the first overflow check, ensureSize closes the stream,
// so the bytes written so far are gone and the next write begins an empty buffer.
MVByteOutputStream::MVByteOutputStream() { ensureSize(0); }

MVByteOutputStream::~MVByteOutputStream() { close(); }

// An open stream with nothing written gives empty Bytes; only a stream without a buffer gives
// nothing.
std::optional<Bytes> MVByteOutputStream::getData() const {
  if (!buf_) return std::nullopt;
  return Bytes(buf_, buf_ + length_);
}

// free accepts null, so closing twice, or closing before destruction, does no more work. The
// fields are reset together because ensureSize takes a null buffer to mean a fresh start.
void MVByteOutputStream::close() {
  std::lock_guard<std::mutex> lock(closeMutex_);
  std::free(buf_);
  buf_ = nullptr;
  index_ = 0;
  length_ = 0;
  capacity_ = 0;
}

// Room is measured from length, not from the write position. With length 1000 and capacity 1024, a
// count of 24 fits, while 100 needs 1100 and doubles the buffer to 2048. A count of 0 without a
// buffer allocates the first 1024 bytes.
bool MVByteOutputStream::ensureSize(uint64_t count) {
  if (count > std::numeric_limits<uint64_t>::max() - length_) return false;
  const uint64_t needed = length_ + count;
  if (buf_ && needed <= capacity_) return true;
  uint64_t next = buf_ ? capacity_ : kInitialCapacity;
  // A held buffer that is too small doubles at least once; a fresh start
  // stops as soon as 1024 suffices.
  if (buf_ || next < needed) {
    if (next == 0) next = kInitialCapacity;
    do {
      // The size is a power of two here, so doubling 2^63 would wrap to 0 and the loop would never
      // end.
      if (next > std::numeric_limits<uint64_t>::max() / 2) {
        close();
        return false;
      }
      next *= 2;
    } while (next < needed);
  }
  if (next > std::numeric_limits<size_t>::max()) {
    close();
    return false;
  }
  // realloc acts as malloc on a null buffer and otherwise carries the old bytes over. The result
  // goes into its own pointer because a refusal leaves the old block allocated, and close still
  // has to free it.
  auto* grown = static_cast<uint8_t*>(std::realloc(buf_, static_cast<size_t>(next)));
  if (!grown) {
    // The allocator refused: the next write starts afresh.
    close();
    return false;
  }
  buf_ = grown;
  capacity_ = next;
  return true;
}

// Seeking back never shortens the stream. With length 10, offset 6 from origin 2 gives 16: bytes
// 10 to 15 become zero and the length becomes 16.
uint64_t MVByteOutputStream::seek(int64_t offset, int origin) {
  const auto target = mvbytes::seekTarget(offset, origin, index_, length_);
  if (!target) return kSeekFailed;
  const uint64_t to = *target;
  if (to > length_) {
    if (!ensureSize(to - length_)) return kSeekFailed;
    // The gap would otherwise hold whatever the allocator left there.
    std::memset(buf_ + length_, 0, static_cast<size_t>(to - length_));
    length_ = to;
  }
  index_ = to;
  return to;
}

bool MVByteOutputStream::writeRaw(const void* data, uint64_t count) {
  // Without a buffer, an empty write still allocates one; it returns before memcpy, so data may be
  // null here.
  if (count == 0) return buf_ != nullptr || ensureSize(0);
  // Room is counted from length, so a write after seeking back inside the
  // valid bytes never grows the buffer.
  const uint64_t end = index_ + count;
  if (end > length_ && !ensureSize(end - length_)) return false;
  if (!buf_ || end > capacity_) return false;
  std::memcpy(buf_ + index_, data, static_cast<size_t>(count));
  // The length only rises: with length 10, four bytes written at 2 leave it at 10, while four
  // written at 8 make it 12.
  index_ = end;
  if (index_ > length_) length_ = index_;
  return true;
}

// Shifting puts the low byte first whatever the host's byte order: 0x1234 with width 2 gives 34
// 12. The width must not exceed 8, the size of the local array.
bool MVByteOutputStream::writeLittleEndian(uint64_t value, int width) {
  uint8_t bytes[8];
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return writeRaw(bytes, static_cast<uint64_t>(width));
}

bool MVByteOutputStream::writeU1(uint8_t value) { return writeLittleEndian(value, 1); }
bool MVByteOutputStream::writeU2(uint16_t value) { return writeLittleEndian(value, 2); }
bool MVByteOutputStream::writeU4(uint32_t value) { return writeLittleEndian(value, 4); }
bool MVByteOutputStream::writeU8(uint64_t value) { return writeLittleEndian(value, 8); }

bool MVByteOutputStream::writeCString(const char* text) {
  if (!text) return writeU4(0);
  return writeBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

bool MVByteOutputStream::writeString(const std::string& text) {
  return writeBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Three bytes take seven in the stream: 03 00 00 00, then the body. A null pointer and an empty
// block give the same four zero bytes.
bool MVByteOutputStream::writeBytes(const uint8_t* data, uint64_t count) {
  if (!data || count == 0) return writeU4(0);
  if (count > std::numeric_limits<uint32_t>::max()) return false;
  if (!writeU4(static_cast<uint32_t>(count))) return false;
  return writeRaw(data, count);
}

bool MVByteOutputStream::writeData(const Bytes& data) { return writeBytes(data.data(), data.size()); }

// The file is held in memory in full before the stream is touched, since the count has to precede
// the body. An empty file becomes the U4 0.
bool MVByteOutputStream::writeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  return writeData(content);
}
