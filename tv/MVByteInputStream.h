// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the set-top box's replies and event datagrams in place: a borrowed
// byte range with a read position, in the encoding of MVByteOutputStream. A
// read that would pass the end fails; fixed-width reads then leave the
// position alone, counted reads leave it just after the count. Only strings,
// blobs and pictures copy bytes. The caller keeps the bytes alive and
// unchanged while the stream is in use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ImageDecoder.h"
#include "platform/Types.h"

class MVByteInputStream {
 public:
  static constexpr uint64_t kSeekFailed = ~uint64_t{0};

  MVByteInputStream() = default;
  // A null pointer reads nothing.
  MVByteInputStream(const uint8_t* bytes, uint64_t length);
  // The block must outlive the stream.
  explicit MVByteInputStream(const Bytes& data);

  const uint8_t* bytes() const { return buf_; }
  uint64_t length() const { return length_; }
  uint64_t index() const { return index_; }
  bool hasData() const { return index_ < length_; }
  // Origin 0: from the start, 1: from the read position, 2: from length; a
  // target before 0 or past length fails with kSeekFailed.
  uint64_t seek(int64_t offset, int origin);

  // With a null out-parameter the item is skipped.
  bool readU1(uint8_t* out);
  bool readU2(uint16_t* out);
  bool readU4(uint32_t* out);
  bool readU8(uint64_t* out);
  // The value, or 0 when too few bytes remain.
  uint8_t readU1();
  uint16_t readU2();
  uint32_t readU4();
  uint64_t readU8();

  // A string item. Bytes that are not UTF-8 give absent text; the read
  // still counts as done.
  bool readString(std::optional<std::string>* out);
  std::optional<std::string> readString();
  // Exactly `count` bytes as UTF-8 text (no count prefix).
  bool readString(std::optional<std::string>* out, int64_t count);
  std::optional<std::string> readStringWithLength(int64_t count);
  // A blob item, copied.
  bool readData(std::optional<Bytes>* out);
  std::optional<Bytes> readData();
  // A blob item decoded by the installed image decoder; bytes that do not
  // decode give no picture and the read still counts as done.
  bool readImage(std::optional<platform::Picture>* out);
  std::optional<platform::Picture> readImage();

 private:
  bool readFixed(uint64_t* out, int width);
  // Reads the count and checks the body is there; leaves the position after the count.
  bool readCounted(const uint8_t** body, uint64_t* count);

  const uint8_t* buf_ = nullptr;
  uint64_t index_ = 0;
  uint64_t length_ = 0;
};

