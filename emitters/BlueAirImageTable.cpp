// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/BlueAirImageTable.h"

#include <fstream>
#include <sstream>

#include "irengine/CodeCipher.h"
#include "platform/Bundle.h"

namespace {

// Keeps enciphered blocks by protocol number and deciphers one only when image() is asked for it.
// Text of one "number hex" line per entry comes in through parse, which load and shipped both end
// in, and toText writes the same form back. Each parsed entry goes through insert, which holds the
// rules for number, block length and duplicates. Failures are answered with an empty optional,
// false or an empty result, so a caller has to check for these.
constexpr int32_t kLargestProtocol = 65535;

// 32 and 48 pass; 16 and 40 do not.
bool isBlobShape(size_t length) { return length >= 32 && length % 16 == 0; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Bytes> fromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = hexValue(text[i]);
    const int lo = hexValue(text[i + 1]);
    // A blank between digits fails here too, so the hex must be one unbroken string.
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

// Counting '\r' as blank lets files with Windows line ends read the same.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<BlueAirImageTable> BlueAirImageTable::parse(std::string_view text) {
  try {
    BlueAirImageTable table;
    while (!text.empty()) {
      const size_t end = text.find('\n');
      std::string_view line = trim(text.substr(0, end));
      // A last line without a newline leaves an empty view, which ends the loop.
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (line.empty() || line.front() == '#') continue;

      size_t i = 0;
      int64_t protocol = 0;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        protocol = protocol * 10 + (line[i] - '0');
        // Checked after each digit, so a long number is refused at its fifth digit or soon after
        // and cannot overflow.
        if (protocol > kLargestProtocol) return std::nullopt;
        ++i;
      }
      // The size test must come before line[i] is read. "12ab" is refused, as a blank has to end
      // the number.
      if (i == 0 || i == line.size() || !isBlank(line[i])) return std::nullopt;
      const auto block = fromHex(trim(line.substr(i)));
      // One bad or repeated line refuses the whole text, never leaving a partly filled table. Text
      // of comments alone still gives an empty table.
      if (!block || !table.insert(static_cast<int32_t>(protocol), *block)) return std::nullopt;
    }
    return table;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<BlueAirImageTable> BlueAirImageTable::load(const std::string& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    // The temporary string lives until parse returns, and the table holds its own bytes, so no
    // view outlasts it.
    return parse(text.str());
  } catch (...) {
    return std::nullopt;
  }
}

const BlueAirImageTable& BlueAirImageTable::shipped() {
  // Built once, at the first call. If loading fails, the empty table stays for the rest of the run
  // and is not tried again.
  static const BlueAirImageTable table = [] {
    try {
      if (const auto path = platform::Bundle::main().pathForResource(kResourceName, kResourceType)) {
        if (auto loaded = load(*path)) return std::move(*loaded);
      }
    } catch (...) {
    }
    return BlueAirImageTable();
  }();
  return table;
}

bool BlueAirImageTable::insert(int32_t protocol, Bytes enciphered) {
  if (protocol < 1 || protocol > kLargestProtocol || !isBlobShape(enciphered.size())) return false;
  try {
    // emplace keeps the first block of a repeated protocol and answers false for the second.
    return entries_.emplace(protocol, std::move(enciphered)).second;
  } catch (...) {
    return false;
  }
}

std::vector<int32_t> BlueAirImageTable::protocols() const {
  std::vector<int32_t> out;
  try {
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.first);
  } catch (...) {
    // An empty list can thus mean no entries or no memory, but never a shortened list.
    out.clear();
  }
  return out;
}

std::optional<Bytes> BlueAirImageTable::enciphered(int32_t protocol) const {
  const auto it = entries_.find(protocol);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::optional<Bytes> BlueAirImageTable::image(int32_t protocol, ir::CodeCipher& cipher) const {
  try {
    const auto it = entries_.find(protocol);
    if (it == entries_.end()) return std::nullopt;
    auto plain = cipher.blobDecrypt(it->second);
    // A result of 0 or less counts as a failed deciphering, and an image over the limit is refused
    // whole, not cut.
    if (plain.result <= 0 || plain.bytes.size() > kMaxImageLength) return std::nullopt;
    return std::move(plain.bytes);
  } catch (...) {
    return std::nullopt;
  }
}

std::string BlueAirImageTable::toText() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  try {
    for (const auto& [protocol, block] : entries_) {
      out += std::to_string(protocol);
      out += ' ';
      for (const uint8_t b : block) {
        // High half first, as fromHex reads it: the byte 10 becomes "0a".
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
      }
      out += '\n';
    }
  } catch (...) {
    // Half a table is never handed out; running out of memory gives the same empty text as an
    // empty table.
    out.clear();
  }
  return out;
}
