// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the cipher and blob tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "irengine/CodeCipher.h"
#include "platform/Types.h"

namespace irtest {

// Key 00 01 02 ... 0f and clock readings (1, 2, 3, 4): the fixed test setup
// under which the known-answer values were computed.
inline const ir::CodeCipher::Key kTestKey = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                             0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
inline const ir::CodeCipher::Readings kTestReadings = {1, 2, 3, 4};

inline Bytes fromHex(std::string_view hex) {
  auto nibble = [](char c) -> uint8_t {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return static_cast<uint8_t>(c - 'A' + 10);
  };
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

template <typename Container>
std::string toHex(const Container& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

// A blob built by hand: `body` (a multiple of 16, padding included) CBC
// enciphered under `cipher`'s key with vector `iv`, the vector appended.
inline Bytes cbcBlob(ir::CodeCipher& cipher, const Bytes& body, const Bytes& iv) {
  Bytes out(body);
  const uint8_t* prev = iv.data();
  for (size_t off = 0; off + 16 <= out.size(); off += 16) {
    for (int i = 0; i < 16; ++i) out[off + i] ^= prev[i];
    cipher.encryptBlock(&out[off], &out[off]);
    prev = &out[off];
  }
  out.insert(out.end(), iv.begin(), iv.end());
  return out;
}

// The whole deciphered body of a blob, padding included.
inline Bytes cbcBody(ir::CodeCipher& cipher, const Bytes& blob) {
  const size_t m = blob.size() - 16;
  Bytes out(m);
  const uint8_t* prev = &blob[m];
  for (size_t off = 0; off < m; off += 16) {
    cipher.decryptBlock(&blob[off], &out[off]);
    for (int i = 0; i < 16; ++i) out[off + i] ^= prev[i];
    prev = &blob[off];
  }
  return out;
}

}  // namespace irtest
