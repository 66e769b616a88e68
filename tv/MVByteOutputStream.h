// SPDX-License-Identifier: GPL-3.0-or-later
// A growable in-memory byte buffer with a write position, for the frames the
// phone sends to the set-top box: little-endian unsigned integers of 1, 2, 4
// and 8 bytes, and strings and byte blocks as a U4 byte count followed by the
// bytes (no terminator).
//
// The buffer starts at 1024 bytes and doubles when a write needs more room
// than `length` leaves. `length` is the highest position ever written or
// sought to; a seek past it zero-fills the gap. One thread at a time; only
// close() takes the object's lock.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Types.h"

class MVByteOutputStream {
 public:
  // The failure result of seek: all ones.
  static constexpr uint64_t kSeekFailed = ~uint64_t{0};
  static constexpr uint64_t kInitialCapacity = 1024;

  MVByteOutputStream();
  ~MVByteOutputStream();
  MVByteOutputStream(const MVByteOutputStream&) = delete;
  MVByteOutputStream& operator=(const MVByteOutputStream&) = delete;

  // The buffer; valid until the next write, seek or close. Null when none is held.
  const uint8_t* bytes() const { return buf_; }
  uint64_t length() const { return length_; }
  uint64_t index() const { return index_; }
  uint64_t capacity() const { return capacity_; }
  // A copy of bytes 0 to length - 1; nothing when no buffer is held.
  std::optional<Bytes> getData() const;
  // Frees the buffer; index, length and capacity become 0. A later write
  // starts again from 1024 bytes.
  void close();

  // Makes room for length + count bytes.
  bool ensureSize(uint64_t count);
  // Origin 0: from the start, 1: from the write position, 2: from length.
  // A target past length grows the buffer, zero-fills the gap and becomes the
  // new length. Answers the new position, or kSeekFailed (nothing changes).
  uint64_t seek(int64_t offset, int origin);

  bool writeU1(uint8_t value);
  bool writeU2(uint16_t value);
  bool writeU4(uint32_t value);
  bool writeU8(uint64_t value);
  // A string item of the bytes before the terminator; null writes the U4 0.
  bool writeCString(const char* text);
  bool writeString(const std::string& text);
  // A blob item; a null pointer writes the U4 0. A count above
  // 4,294,967,295 writes nothing and answers false.
  bool writeBytes(const uint8_t* data, uint64_t count);
  bool writeData(const Bytes& data);
  // The whole file as a blob; false (nothing written) when it cannot be read.
  bool writeFile(const std::string& path);

 private:
  bool writeRaw(const void* data, uint64_t count);
  bool writeLittleEndian(uint64_t value, int width);

  uint8_t* buf_ = nullptr;
  uint64_t index_ = 0;
  uint64_t length_ = 0;
  uint64_t capacity_ = 0;
  std::mutex closeMutex_;
};
