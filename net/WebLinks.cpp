// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/WebLinks.h"

#include <cctype>
#include <cstdint>

namespace weblinks {
namespace {

// One decoded code point with its byte span and UTF-16 width.
struct CodePoint {
  uint32_t value;
  size_t byteStart;
  size_t byteLength;
  int units;
};

std::vector<CodePoint> decode(const std::string& text) {
  std::vector<CodePoint> out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    // These values stand unless a whole valid sequence is found below. A bad byte thus becomes one
    // U+FFFD of length 1, and the loop moves on by at least one byte.
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    auto cont = [&](size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF && cont(1)) {
      cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
      const uint32_t v = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      // Refuses overlong forms and surrogates: E0 80 80 would give 0 and ED A0 80 would give
      // 0xD800. Their bytes are then read one by one.
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
        len = 3;
      }
    } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      const uint32_t v = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                         (s[i + 3] & 0x3Fu);
      // The lower bound refuses overlong forms, the upper one values past the end of Unicode,
      // which a lead byte of F4 can still reach.
      if (v >= 0x10000 && v <= 0x10FFFF) {
        cp = v;
        len = 4;
      }
    }
    out.push_back({cp, i, len, cp >= 0x10000 ? 2 : 1});
    i += len;
  }
  return out;
}

bool linkChar(uint32_t c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  switch (c) {
    case '"':
    case '\'':
    case '<':
    case '>':
    case '`':
    case '{':
    case '}':
    case '|':
    case '\\':
    case '^':
      return false;
    default:
      return true;
  }
}

// `prefix` must be in lower case, since only the text's side is lowered.
bool startsWithAt(const std::vector<CodePoint>& cps, size_t at, const char* prefix) {
  for (size_t k = 0; prefix[k]; ++k) {
    if (at + k >= cps.size()) return false;
    const uint32_t c = cps[at + k].value;
    if (c >= 0x80 || std::tolower(static_cast<int>(c)) != prefix[k]) return false;
  }
  return true;
}

bool wordBoundaryBefore(const std::vector<CodePoint>& cps, size_t at) {
  if (at == 0) return true;
  const uint32_t c = cps[at - 1].value;
  return !(c < 0x80 && (std::isalnum(static_cast<int>(c)) || c == '.' || c == '/' || c == '@' || c == '-'));
}

}  // namespace

std::vector<Match> detect(const std::string& text) {
  const auto cps = decode(text);
  std::vector<Match> matches;
  int unitsBefore = 0;
  // The extra element holds the total width, so that a link reaching the end of the text can read
  // unitAt[end].
  std::vector<int> unitAt(cps.size() + 1, 0);
  for (size_t i = 0; i < cps.size(); ++i) {
    unitAt[i] = unitsBefore;
    unitsBefore += cps[i].units;
  }
  unitAt[cps.size()] = unitsBefore;

  size_t i = 0;
  while (i < cps.size()) {
    size_t prefix = 0;
    bool www = false;
    if (wordBoundaryBefore(cps, i)) {
      if (startsWithAt(cps, i, "https://")) prefix = 8;
      else if (startsWithAt(cps, i, "http://")) prefix = 7;
      else if (startsWithAt(cps, i, "www.")) {
        prefix = 4;
        www = true;
      }
    }
    if (prefix == 0) {
      ++i;
      continue;
    }
    size_t end = i + prefix;
    while (end < cps.size() && linkChar(cps[end].value)) ++end;
    // Trailing punctuation and unbalanced closing brackets are not the link's.
    for (;;) {
      // Trimming stops at the prefix; a link trimmed down to it is dropped below.
      if (end <= i + prefix) break;
      const uint32_t last = cps[end - 1].value;
      if (last == '.' || last == ',' || last == ';' || last == ':' || last == '!' || last == '?') {
        --end;
        continue;
      }
      if (last == ')' || last == ']') {
        const char open = last == ')' ? '(' : '[';
        int balance = 0;
        for (size_t k = i; k < end; ++k) {
          if (cps[k].value == static_cast<uint32_t>(open)) ++balance;
          if (cps[k].value == last) --balance;
        }
        if (balance < 0) {
          --end;
          continue;
        }
      }
      break;
    }
    if (end <= i + prefix) {  // a scheme or "www." with nothing after it
      i += prefix;
      continue;
    }
    Match m;
    m.location = unitAt[i];
    m.length = unitAt[end] - unitAt[i];
    // The substring needs byte offsets while location and length count UTF-16 units. For a link
    // after one four-byte character and a blank, the byte start is 5 but the location is 3.
    m.text = text.substr(cps[i].byteStart, cps[end - 1].byteStart + cps[end - 1].byteLength - cps[i].byteStart);
    m.url = www ? "http://" + m.text : m.text;
    matches.push_back(std::move(m));
    // The search goes on at the first character left out, so matches never overlap.
    i = end;
  }
  return matches;
}

std::optional<std::string> openableUrl(const std::string& url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t hostStart = 0;
  if (lower.rfind("https://", 0) == 0) hostStart = 8;
  else if (lower.rfind("http://", 0) == 0) hostStart = 7;
  else return std::nullopt;
  if (url.size() <= hostStart) return std::nullopt;
  const char first = url[hostStart];
  if (first == '/' || first == '?' || first == '#') return std::nullopt;
  // Blanks, control characters and non-ASCII bytes anywhere refuse the whole address; nothing is
  // escaped or cut.
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F) return std::nullopt;
  return url;
}

}  // namespace weblinks
