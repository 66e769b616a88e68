// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory's air-conditioner images, keyed by protocol number.
//
// For an air conditioner sent by protocol, the accessory stores a ready-made
// image of that protocol instead of keys. The images are data: a text file in
// the resources folder holds one entry a line,
//
//   <protocol number> <the enciphered image in hexadecimal>
//
// with blank lines and lines starting with "#" ignored. Each image is
// enciphered like a code blob (ciphertext, then its 16-byte vector) under the
// project's code key, and deciphered on demand with the caller's cipher
// instance. The project has no accessory images, so the shipped file holds no
// entries and every protocol lookup in it finds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace ir {
class CodeCipher;
}

class BlueAirImageTable {
 public:
  static constexpr const char* kResourceName = "blue-air-images";
  static constexpr const char* kResourceType = "txt";
  // Largest image the accessory takes.
  static constexpr size_t kMaxImageLength = 4096;

  // An empty table.
  BlueAirImageTable() = default;

  // The table of a file's text; nothing when a line is malformed (no number,
  // a protocol below 1 or above 65535, odd or non-hexadecimal digits, a block
  // that is not a blob's shape) or a protocol occurs twice.
  static std::optional<BlueAirImageTable> parse(std::string_view text);
  // parse() of a file; nothing when it cannot be read.
  static std::optional<BlueAirImageTable> load(const std::string& path);
  // The table shipped in the resources folder, read once; empty when the
  // file is missing or malformed.
  static const BlueAirImageTable& shipped();

  // Adds an enciphered image; false (and nothing added) when the protocol is
  // out of range or present, or the block is not a blob's shape (at least 32
  // bytes, a multiple of 16).
  bool insert(int32_t protocol, Bytes enciphered);

  bool contains(int32_t protocol) const { return entries_.contains(protocol); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<int32_t> protocols() const;
  std::optional<Bytes> enciphered(int32_t protocol) const;

  // The deciphered image of a protocol; nothing when the protocol is absent,
  // its block does not decipher, or the image is empty or longer than
  // kMaxImageLength.
  std::optional<Bytes> image(int32_t protocol, ir::CodeCipher& cipher) const;

  // The file text of this table (parse() reads it back).
  std::string toText() const;

 private:
  std::map<int32_t, Bytes> entries_;
};
