// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/EmojiConvertor.h"

#include <algorithm>
#include <utility>

#include "family/EmojiTable.h"
#include "platform/Utf8.h"

namespace {

using CodePoints = std::u32string;

// UTF-8 to code points; each ill-formed sequence becomes one U+FFFD.
CodePoints decodeUtf8(const std::string& text) {
  CodePoints out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // The lead byte sets the sequence length and the smallest code point that length may encode.
    // C0, C1 and F5 to FF fall in no range, so len stays 0 and the byte is ill-formed by itself.
    const unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
      min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
      min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
      min = 0x10000;
    }
    // j counts the lead byte plus the continuation bytes read, and stops early at the end of the
    // text or at a byte that continues nothing.
    size_t j = 1;
    if (len) {
      for (; j < len && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j) cp = (cp << 6) | (s[i + j] & 0x3F);
    }
    // Cut-off, overlong, surrogate and too large sequences end here. For E2 82 41, j is 2, so two
    // bytes become one U+FFFD and the 41 is read next as "A".
    if (len == 0 || j < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      i += std::max<size_t>(1, len == 0 ? 1 : j);
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string encodeUtf8(const CodePoints& cps) {
  std::string out;
  out.reserve(cps.size() * 2);
  for (char32_t cp : cps) mvstring::appendUtf8(out, cp);
  return out;
}

// Every occurrence of `from` in `text` replaced by `to`, left to right.
void replaceAll(CodePoints& text, const CodePoints& from, const CodePoints& to) {
  // An empty pattern matches at every position without moving start forward, so the loop below
  // would not end.
  if (from.empty()) return;
  size_t pos = text.find(from);
  if (pos == CodePoints::npos) return;
  CodePoints out;
  out.reserve(text.size());
  size_t start = 0;
  while (pos != CodePoints::npos) {
    out.append(text, start, pos - start);
    out += to;
    start = pos + from.size();
    pos = text.find(from, start);
  }
  out.append(text, start, CodePoints::npos);
  text = std::move(out);
}

}  // namespace

// Filled once in setEmojiMap and read-only after that; a change of map replaces the whole table.
struct EmojiConvertor::Table {
  EmojiMap map;
  std::vector<std::array<CodePoints, 2>> codePoints;  // the same pairs, decoded
};

EmojiConvertor& EmojiConvertor::sharedInstance() {
  static std::once_flag once;
  static EmojiConvertor* instance = nullptr;
  // The instance is not deleted, so it stays usable while other static objects are destroyed at
  // exit.
  std::call_once(once, [] { instance = new EmojiConvertor(); });
  return *instance;
}

EmojiConvertor::EmojiConvertor() {
  EmojiMap map;
  map.reserve(emoji_table::kPairCount);
  for (size_t i = 0; i < emoji_table::kPairCount; ++i) {
    map.push_back({emoji_table::kPairs[i].unicode, emoji_table::kPairs[i].softbank});
  }
  setEmojiMap(std::move(map));
}

std::shared_ptr<const EmojiConvertor::Table> EmojiConvertor::table() const {
  // The lock covers only the copy of the pointer. A conversion holding that copy finishes on its
  // table even if setEmojiMap installs another meanwhile.
  std::lock_guard<std::mutex> lock(mutex_);
  return table_;
}

EmojiConvertor::EmojiMap EmojiConvertor::emojiMap() const { return table()->map; }

void EmojiConvertor::setEmojiMap(EmojiMap map) {
  auto table = std::make_shared<Table>();
  table->codePoints.reserve(map.size());
  // Decoding runs before the map is moved away and before the lock is taken, so readers wait only
  // for the pointer swap.
  for (const auto& pair : map) table->codePoints.push_back({decodeUtf8(pair[0]), decodeUtf8(pair[1])});
  table->map = std::move(map);
  std::lock_guard<std::mutex> lock(mutex_);
  table_ = std::move(table);
}

std::optional<std::string> EmojiConvertor::convert(const std::optional<std::string>& text, int from) const {
  if (!text) return std::nullopt;
  auto current = table();
  CodePoints cps = decodeUtf8(*text);
  // `from` is the index of the side to look for, 0 or 1, and 1 - from the other. Each pair runs
  // over the result of the pairs before it, so table order can change the outcome.
  for (const auto& pair : current->codePoints) replaceAll(cps, pair[from], pair[1 - from]);
  return encodeUtf8(cps);
}

std::optional<std::string> EmojiConvertor::convertEmojiSoftbankToUnicode(const std::optional<std::string>& text) const {
  return convert(text, 1);
}

std::optional<std::string> EmojiConvertor::convertEmojiUnicodeToSoftbank(const std::optional<std::string>& text) const {
  return convert(text, 0);
}

std::vector<std::string> EmojiConvertor::getEmojisOfSoftbank() const {
  std::vector<std::string> out;
  for (const auto& pair : table()->map) out.push_back(pair[1]);
  return out;
}

std::vector<std::string> EmojiConvertor::getEmojisOfUnicode() const {
  std::vector<std::string> out;
  for (const auto& pair : table()->map) out.push_back(pair[0]);
  return out;
}
