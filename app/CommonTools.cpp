// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommonTools.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <regex>
#include <vector>

#include "platform/Base64.h"
#include "platform/Strings.h"

namespace app {

namespace {

// Stateless helpers on text and bytes: they map expression ids to private-use characters, test
// text against character sets and patterns, tell image formats by their leading bytes, and format
// durations and phone numbers. The character-set checks all go through onlyFrom, which compares
// code points, and the pattern checks through matches, which turns an exception into a failed
// match. The one piece of shared mutable state is the emoji converter, which is read and replaced
// under a mutex but called outside it.
constexpr uint16_t kExpressions[171] = {
    0xE415, 0xE056, 0xE057, 0xE414, 0xE405, 0xE106, 0xE418, 0xE417, 0xE40D, 0xE40A,  //
    0xE404, 0xE105, 0xE409, 0xE40E, 0xE402, 0xE108, 0xE403, 0xE058, 0xE407, 0xE401,  //
    0xE40F, 0xE40B, 0xE406, 0xE413, 0xE411, 0xE412, 0xE410, 0xE107, 0xE059, 0xE416,  //
    0xE408, 0xE40C, 0xE11A, 0xE10C, 0xE022, 0xE023, 0xE329, 0xE32E, 0xE335, 0xE337,  //
    0xE336, 0xE13C, 0xE331, 0xE03E, 0xE11D, 0xE05A, 0xE00E, 0xE421, 0xE420, 0xE00D,  //
    0xE056, 0xE011, 0xE22E, 0xE22F, 0xE231, 0xE230, 0xE00F, 0xE14C, 0xE111, 0xE425,  //
    0xE001, 0xE002, 0xE005, 0xE004, 0xE04E, 0xE11C, 0xE003, 0xE04A, 0xE04B, 0xE049,  //
    0xE048, 0xE04C, 0xE13D, 0xE43E, 0xE04F, 0xE052, 0xE053, 0xE524, 0xE52C, 0xE52A,  //
    0xE531, 0xE050, 0xE527, 0xE051, 0xE10B, 0xE52B, 0xE52F, 0xE109, 0xE528, 0xE01A,  //
    0xE52D, 0xE521, 0xE52E, 0xE055, 0xE525, 0xE10A, 0xE522, 0xE054, 0xE520, 0xE032,  //
    0xE303, 0xE307, 0xE308, 0xE437, 0xE445, 0xE11B, 0xE448, 0xE033, 0xE112, 0xE325,  //
    0xE312, 0xE310, 0xE126, 0xE008, 0xE03D, 0xE00C, 0xE12A, 0xE009, 0xE145, 0xE144,  //
    0xE03F, 0xE116, 0xE10F, 0xE101, 0xE13F, 0xE12F, 0xE311, 0xE113, 0xE30F, 0xE42B,  //
    0xE42A, 0xE018, 0xE016, 0xE015, 0xE131, 0xE12B, 0xE03C, 0xE041, 0xE322, 0xE10E,  //
    0xE43C, 0xE323, 0xE31C, 0xE034, 0xE035, 0xE045, 0xE047, 0xE30C, 0xE044, 0xE120,  //
    0xE33B, 0xE33F, 0xE344, 0xE340, 0xE147, 0xE33A, 0xE34B, 0xE345, 0xE01D, 0xE10D,  //
    0xE136, 0xE435, 0xE252, 0xE132, 0xE138, 0xE139, 0xE332, 0xE333, 0xE24E, 0xE24F,  //
    0xE537,
};

// The table holds this same code point at indexes 1 and 50, so the result alone does not tell an
// id out of range from those two.
constexpr uint16_t kOutsideExpression = 0xE056;

// The marks a name made of nothing else is refused for (ASCII and full-width).
constexpr std::string_view kIllegalMarks =
    "/／!！@@#＃$￥%^……&&*＊(（)）——_++|“”:：｛{}｝《<>》?？~～、-；;";

// U8_APPEND writes at most four bytes and sets the error flag for a value that is no valid code
// point, which gives an empty text. A table value takes three bytes: 0xE415 becomes EE 90 95.
std::string utf8(UChar32 c) {
  char buffer[4];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, c, error);
  if (error) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

// The code points of a text; an ill-formed sequence counts as U+FFFD.
std::vector<UChar32> codePoints(std::string_view text) {
  std::vector<UChar32> out;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    // U8_NEXT moves i past at least one byte even on ill-formed input, so the loop ends; it
    // reports such input as a negative value.
    U8_NEXT(text.data(), i, length, c);
    out.push_back(c < 0 ? 0xFFFD : c);
  }
  return out;
}

// Comparing code points rather than bytes keeps a multi-byte mark such as "！" whole, so a
// character that merely shares some of its bytes is not accepted. Ill-formed input turns into
// U+FFFD, which none of the sets used here contains, and so fails. An empty text passes.
bool onlyFrom(std::string_view text, std::string_view allowed) {
  const std::vector<UChar32> set = codePoints(allowed);
  for (UChar32 c : codePoints(text)) {
    if (std::find(set.begin(), set.end(), c) == set.end()) return false;
  }
  return true;
}

// With `whole` the pattern must cover the entire text, otherwise a hit anywhere is enough. The
// standard regex functions can throw while matching, for instance when a match grows too complex,
// and that counts as no match.
bool matches(std::string_view text, const std::regex& pattern, bool whole) {
  try {
    return whole ? std::regex_match(text.begin(), text.end(), pattern)
                 : std::regex_search(text.begin(), text.end(), pattern);
  } catch (...) {
    return false;
  }
}

std::mutex& converterMutex() {
  static std::mutex m;
  return m;
}

// Hands out a reference without locking, so the caller must hold converterMutex for as long as it
// uses it. Being a local static, the slot is built on first use and already holds the pass-through
// then.
std::shared_ptr<EmojiConverter>& converterSlot() {
  static std::shared_ptr<EmojiConverter> slot = std::make_shared<PassThroughEmojiConverter>();
  return slot;
}

bool startsWith(const Bytes& data, std::initializer_list<uint8_t> signature) {
  // The size is checked first because std::equal reads as many bytes from the data as the
  // signature has.
  if (data.size() < signature.size()) return false;
  return std::equal(signature.begin(), signature.end(), data.begin());
}

}  // namespace

std::string CommonTools::getExpressionById(int64_t id) {
  // The cast turns a negative id into a huge number (-1 becomes 2^64 - 1), so the single
  // comparison below rejects both ends of the range.
  const auto index = static_cast<uint64_t>(id);
  return utf8(index < std::size(kExpressions) ? kExpressions[index] : kOutsideExpression);
}

std::string CommonTools::getExpressionStrById(int64_t id) {
  const std::string text = getExpressionById(id);
  // This copy of the pointer keeps the converter alive if setEmojiConverter replaces it during the
  // conversion, which runs without the lock. A converter that throws leaves the unconverted text
  // as the result.
  const auto converter = emojiConverter();
  try {
    return converter ? converter->convertEmojiSoftbankToUnicode(text) : text;
  } catch (...) {
    return text;
  }
}

void CommonTools::setEmojiConverter(std::shared_ptr<EmojiConverter> converter) {
  std::lock_guard<std::mutex> lock(converterMutex());
  // Null is swapped for a pass-through, so the slot is not left empty.
  converterSlot() = converter ? std::move(converter) : std::make_shared<PassThroughEmojiConverter>();
}

std::shared_ptr<EmojiConverter> CommonTools::emojiConverter() {
  std::lock_guard<std::mutex> lock(converterMutex());
  return converterSlot();
}

bool CommonTools::isNumberCharaterString(std::string_view text) {
  return onlyFrom(text, "0123456789QWERTYUIOPLKJHGFDSAZXCVBNMqwertyuioplkjhgfdsazxcvbnm");
}

bool CommonTools::isCharaterString(std::string_view text) {
  return onlyFrom(text, "QWERTYUIOPLKJHGFDSAZXCVBNMqwertyuioplkjhgfdsazxcvbnm");
}

bool CommonTools::isNumberString(std::string_view text) { return onlyFrom(text, "0123456789"); }

bool CommonTools::isValidSmsString(std::string_view text) { return onlyFrom(text, "0123456789+"); }

bool CommonTools::hasillegalString(std::string_view text) {
  // The empty text needs its own test because onlyFrom accepts it. "##" gives true, "#a" gives
  // false.
  return !text.empty() && onlyFrom(text, kIllegalMarks);
}

int CommonTools::getImageTypeByData(const Bytes& data) {
  // Two bytes settle Jpeg and Bmp, while Png needs all eight, so PNG data cut to seven bytes is
  // Unknown.
  if (startsWith(data, {0xFF, 0xD8})) return Jpeg;
  if (startsWith(data, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(data, {'G', 'I', 'F', '8', '9', 'a'})) return Gif;
  if (startsWith(data, {'B', 'M'})) return Bmp;
  if (startsWith(data, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Png;
  return Unknown;
}

bool CommonTools::verifyEmail(std::string_view text) {
  static const std::regex pattern(R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9._%+-]+\.[A-Za-z0-9._%+-]+$)",
                                  std::regex::ECMAScript | std::regex::icase);
  return matches(text, pattern, true);
}

bool CommonTools::verifyPhone(std::string_view text) {
  static const std::regex pattern("[0-9]{3,}");
  // A search, not a full match: "ab123" passes, while "12-34" fails because three digits must
  // follow each other.
  return matches(text, pattern, false);
}

bool CommonTools::verifyMobilePhone(std::string_view text) {
  static const std::regex pattern("1[0-9]{10}");
  // Exactly eleven digits beginning with 1; a number still carrying "+86" fails, so cleanPhone has
  // to run first.
  return matches(text, pattern, true);
}

std::string CommonTools::getTimeString(int64_t seconds) {
  const long long h = seconds / 3600;
  // For 7384 seconds, h is 2, the remainder 184 gives m = 3, and r is 4.
  const long long m = (seconds % 3600) / 60;
  const long long r = seconds % 60;
  char buffer[96];
  if (seconds >= 3600) {
    // A translation must keep the same %lld conversions in the same order, since snprintf reads
    // its arguments by them. A text too long for the buffer is cut but still terminated.
    std::snprintf(buffer, sizeof buffer, platform::localized("%02lld小时%02lld分%02lld秒").c_str(), h, m, r);
  } else if (seconds >= 60) {
    std::snprintf(buffer, sizeof buffer, platform::localized("%02lld分%02lld秒").c_str(), m, r);
  } else {
    std::snprintf(buffer, sizeof buffer, platform::localized("%02lld秒").c_str(), r);
  }
  return buffer;
}

std::string CommonTools::cleanPhone(std::string_view text) {
  // substr from position 0 is valid on a text shorter than the prefix. Only one prefix is removed:
  // "+860086123" becomes "0086123".
  if (text.substr(0, 3) == "+86") return std::string(text.substr(3));
  if (text.substr(0, 4) == "0086") return std::string(text.substr(4));
  return std::string(text);
}

std::string CommonTools::base64forData(const Bytes& data) {
  try {
    return platform::base64Encode(data);
  } catch (...) {
    return {};
  }
}

}  // namespace app
