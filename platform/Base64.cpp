// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Base64.h"

#include <array>

namespace platform {

namespace {

// Turns bytes into Base64 text and back, with one alphabet serving both directions. The encoder
// indexes it directly, while the decoder uses a reverse table built from it at compile time, so
// the two cannot drift apart. Both work on groups of 24 bits: three bytes on one side, four
// characters of 6 bits on the other.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> table{};
  // -1 marks bytes outside the alphabet; 0 would not do, as it is the value of 'A'.
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(const uint8_t* data, size_t len) {
  std::string out;
  if (data == nullptr || len == 0) return out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((len + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= len; i += 3) {
    const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const size_t rest = len - i;
  if (rest == 1) {
    // The byte sits at the top of the group, so its last 2 bits are filled up with zeros: 0x41
    // gives the indexes 16 and 16, hence "QQ==".
    const uint32_t v = uint32_t{data[i]} << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (rest == 2) {
    const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

std::string base64Encode(const Bytes& data) { return base64Encode(data.data(), data.size()); }

std::optional<Bytes> base64Decode(std::string_view text) {
  if (text.empty()) return std::nullopt;

  Bytes out;
  out.reserve(text.size() / 4 * 3);
  uint32_t group = 0;    // bits of the current group
  int groupChars = 0;    // characters in the current group, "=" included
  int groupPads = 0;     // "=" in the current group
  int pads = 0;          // "=" in the whole text
  const size_t n = text.size();

  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\n') continue;
    if (c == '\r') {
      if (i + 1 < n && text[i + 1] == '\n') {
        ++i;
        continue;
      }
      return std::nullopt;  // a lone carriage return
    }
    if (c == ' ') {
      // A run of blanks must end at a line break or at the end of the text.
      size_t j = i;
      while (j < n && text[j] == ' ') ++j;
      if (j < n && text[j] != '\n' && !(text[j] == '\r' && j + 1 < n && text[j + 1] == '\n'))
        return std::nullopt;
      // Stops on the last blank, so that the loop's ++i lands on the line break or the end.
      i = j - 1;
      continue;
    }
    if (c == '=') {
      // Counted over the whole text, unlike groupPads, which starts again with each group.
      if (++pads > 2) return std::nullopt;
      ++groupPads;
      // Shifts in six zero bits, so the earlier characters keep their places in the 24 bits.
      group <<= 6;
    } else {
      // The cast keeps the index within 0 to 255 where char is signed.
      const int8_t v = kDecode[static_cast<uint8_t>(c)];
      if (v < 0 || pads > 0) return std::nullopt;
      group = (group << 6) | static_cast<uint32_t>(v);
    }
    if (++groupChars == 4) {
      // "QQ==" has two pads, so 3 - 2 = 1 byte comes out, 0x41; the leftover low bits are dropped
      // unchecked.
      const int bytes = 3 - groupPads;
      if (bytes >= 1) out.push_back(static_cast<uint8_t>(group >> 16));
      if (bytes >= 2) out.push_back(static_cast<uint8_t>(group >> 8));
      if (bytes >= 3) out.push_back(static_cast<uint8_t>(group));
      group = 0;
      groupChars = 0;
      groupPads = 0;
    }
  }
  // An incomplete last group gives no bytes.
  return out;
}

}  // namespace platform
