// SPDX-License-Identifier: GPL-3.0-or-later
// emojigen: writes the carrier emoji table of the emoji converter from the
// Unicode Consortium's EmojiSources.txt.
//
//   emojigen --source EmojiSources.txt --output EmojiTable.cpp
//
// Each row of the source is "<Unicode code points>;<docomo>;<KDDI>;<SoftBank>",
// the carrier columns as Shift-JIS codes. Rows with a SoftBank code give one
// pair: the Unicode sequence against the private-use code point that the
// SoftBank phones use for that Shift-JIS code. The keycaps and the ©, ®, ™
// signs are left out; the table is sorted by its Unicode side, code point by
// code point. The tool refuses to write a table that does not have exactly
// 456 pairs, unique on both sides.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Utf8.h"

namespace {

constexpr size_t kExpectedPairs = 456;

struct Pair {
  std::vector<char32_t> unicode;
  char32_t carrier = 0;
};

// Offset of a trail byte within its row: 0x40-0x7E and 0x80-0xFC skip 0x7F.
std::optional<char32_t> lowTrail(unsigned trail) {
  if (trail >= 0x41 && trail <= 0x7E) return trail - 0x41;
  if (trail >= 0x80 && trail <= 0x9B) return trail - 0x42;
  return std::nullopt;
}

// The SoftBank private-use code point of a SoftBank Shift-JIS code: six
// blocks of the private-use area, U+E001, U+E101, ... U+E501, each filled
// from one half of a Shift-JIS row.
std::optional<char32_t> carrierCodePoint(unsigned sjis) {
  const unsigned lead = sjis >> 8;
  const unsigned trail = sjis & 0xFF;
  const bool high = trail >= 0xA1 && trail <= 0xFA;
  if (high) {
    if (lead == 0xF7) return 0xE201 + (trail - 0xA1);
    if (lead == 0xF9) return 0xE301 + (trail - 0xA1);
    if (lead == 0xFB) return 0xE501 + (trail - 0xA1);
    return std::nullopt;
  }
  auto low = lowTrail(trail);
  if (!low) return std::nullopt;
  if (lead == 0xF9) return 0xE001 + *low;
  if (lead == 0xF7) return 0xE101 + *low;
  if (lead == 0xFB) return 0xE401 + *low;
  return std::nullopt;
}

// Carrier codes the converter leaves alone: the keycaps of "#" and of the
// digits, and the signs ©, ® and ™ (U+E50A is listed although the source has
// no row for it).
bool isExcluded(char32_t carrier) {
  return carrier == 0xE210 || (carrier >= 0xE21C && carrier <= 0xE225) || carrier == 0xE24E ||
         carrier == 0xE24F || carrier == 0xE50A || carrier == 0xE537;
}

std::string trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ';')) fields.push_back(trim(field));
  if (!line.empty() && line.back() == ';') fields.emplace_back();
  return fields;
}

// A C++ string literal of the UTF-8 bytes, every byte escaped.
std::string literal(const std::vector<char32_t>& cps) {
  std::string utf8;
  for (char32_t cp : cps) mvstring::appendUtf8(utf8, cp);
  std::string out = "\"";
  char buf[8];
  for (unsigned char c : utf8) {
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
  }
  return out + "\"";
}

bool readPairs(const std::string& path, std::vector<Pair>& pairs) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "emojigen: cannot read " << path << "\n";
    return false;
  }
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = trim(line);
    if (line.empty()) continue;
    auto fields = splitFields(line);
    if (fields.size() < 4 || fields[3].empty()) continue;
    Pair pair;
    std::istringstream cps(fields[0]);
    std::string cp;
    while (cps >> cp) pair.unicode.push_back(static_cast<char32_t>(std::stoul(cp, nullptr, 16)));
    auto carrier = carrierCodePoint(static_cast<unsigned>(std::stoul(fields[3], nullptr, 16)));
    if (pair.unicode.empty() || !carrier) {
      std::cerr << "emojigen: " << path << ":" << lineNo << ": unreadable row\n";
      return false;
    }
    pair.carrier = *carrier;
    if (!isExcluded(pair.carrier)) pairs.push_back(std::move(pair));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source;
  std::string output;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--source") source = argv[i + 1];
    else if (flag == "--output") output = argv[i + 1];
  }
  if (source.empty() || output.empty()) {
    std::cerr << "usage: emojigen --source EmojiSources.txt --output EmojiTable.cpp\n";
    return 2;
  }

  std::vector<Pair> pairs;
  if (!readPairs(source, pairs)) return 1;
  // EmojiSources.txt has no SoftBank column for U+27BF (double curly loop),
  // although the SoftBank set has it as U+E211; every published SoftBank
  // mapping carries that pair, so it is added here by hand.
  pairs.push_back(Pair{{0x27BF}, 0xE211});
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.unicode < b.unicode; });

  std::set<std::vector<char32_t>> unicodeSides;
  std::set<char32_t> carrierSides;
  for (const auto& pair : pairs) {
    unicodeSides.insert(pair.unicode);
    carrierSides.insert(pair.carrier);
  }
  if (pairs.size() != kExpectedPairs || unicodeSides.size() != pairs.size() || carrierSides.size() != pairs.size()) {
    std::cerr << "emojigen: " << source << " gives " << pairs.size() << " pairs (" << unicodeSides.size()
              << " distinct Unicode sides, " << carrierSides.size() << " distinct carrier codes); "
              << kExpectedPairs << " unique pairs are needed\n";
    return 1;
  }

  const std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << "// Generated by emojigen from EmojiSources.txt (Unicode Consortium); do not edit.\n"
        << "#include \"family/EmojiTable.h\"\n\n"
        << "namespace emoji_table {\n\n"
        << "const EmojiPair kPairs[] = {\n";
    for (const auto& pair : pairs) {
      out << "    {" << literal(pair.unicode) << ", " << literal({pair.carrier}) << "},\n";
    }
    out << "};\n\nconst size_t kPairCount = sizeof(kPairs) / sizeof(kPairs[0]);\n\n}  // namespace emoji_table\n";
    if (!out) {
      std::cerr << "emojigen: cannot write " << temp << "\n";
      return 1;
    }
  }
  if (std::rename(temp.c_str(), output.c_str()) != 0) {
    std::cerr << "emojigen: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
