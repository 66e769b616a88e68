// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MVNetUtil.h"

#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

#include "net/Sha1.h"
#include "platform/Base64.h"
#include "platform/Clock.h"
#include "platform/Reachability.h"
#include "platform/Paths.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Text arguments are read up to their first NUL character.
std::string_view untilNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

uint8_t nibble(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return 0;
}

std::string toHex(const uint8_t* bytes, size_t length) {
  std::string out;
  out.resize(length * 2);
  for (size_t i = 0; i < length; ++i) {
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
  }
  return out;
}

// The time zone is read once before the first conversion; a caller that
// changes TZ afterwards calls tzset() itself, and localtime_r/mktime follow.
void ensureTimeZone() {
  static std::once_flag once;
  std::call_once(once, [] { tzset(); });
}

using Seconds = std::chrono::seconds;

// The whole seconds that a Date can hold.
constexpr int64_t kMinDateSeconds =
    std::chrono::ceil<Seconds>(Date::min()).time_since_epoch().count();
constexpr int64_t kMaxDateSeconds =
    std::chrono::floor<Seconds>(Date::max()).time_since_epoch().count();

Date dateFromSeconds(int64_t seconds) { return Date(std::chrono::duration_cast<Date::duration>(Seconds(seconds))); }

bool parseDigits(std::string_view text, size_t pos, size_t count, int& value) {
  value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

}  // namespace

// ---------------------------------------------------------------- hexadecimal

std::optional<std::string> MVNetUtil::hexString(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return std::nullopt;
  try {
    return toHex(bytes, length);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> MVNetUtil::hexString(const Bytes& data) { return hexString(data.data(), data.size()); }

std::optional<Bytes> MVNetUtil::dataFromHexString(std::string_view text) {
  try {
    text = untilNul(text);
    Bytes out;
    out.reserve(text.size() / 2 + 1);
    size_t i = 0;
    for (; i + 1 < text.size(); i += 2) {
      const char first = text[i];
      const char second = text[i + 1];
      if (first == '0' && (second == 'x' || second == 'X')) continue;
      out.push_back(static_cast<uint8_t>(nibble(first) << 4 | nibble(second)));
    }
    if (i < text.size()) out.push_back(nibble(text[i]));
    if (out.empty()) return std::nullopt;
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- SHA-1

Bytes MVNetUtil::sha1(const uint8_t* bytes, size_t length) {
  try {
    Sha1Context context;
    if (bytes != nullptr) sha1_update(context, bytes, length);
    Bytes digest(20);
    if (!sha1_finish(context, digest.data())) return {};
    return digest;
  } catch (...) {
    return {};
  }
}

Bytes MVNetUtil::sha1(const Bytes& data) { return sha1(data.data(), data.size()); }

std::string MVNetUtil::sha1hex(const uint8_t* bytes, size_t length) {
  const Bytes digest = sha1(bytes, length);
  return hexString(digest).value_or(std::string());
}

std::string MVNetUtil::sha1hex(const Bytes& data) { return sha1hex(data.data(), data.size()); }

std::string MVNetUtil::sha1hexString(std::string_view text) {
  text = untilNul(text);
  return sha1hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// ---------------------------------------------------------------- Base64

std::string MVNetUtil::base64Encode(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return {};
  try {
    return platform::base64Encode(bytes, length);
  } catch (...) {
    return {};
  }
}

std::string MVNetUtil::base64Encode(const Bytes& data) { return base64Encode(data.data(), data.size()); }

std::string MVNetUtil::base64EncodeData(const Bytes& data) { return base64Encode(data.data(), data.size()); }

std::string MVNetUtil::base64EncodeString(std::string_view text) {
  text = untilNul(text);
  return base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::optional<Bytes> MVNetUtil::base64Decode(const uint8_t* text, size_t length) {
  if (text == nullptr || length == 0) return std::nullopt;
  try {
    return platform::base64Decode(std::string_view(reinterpret_cast<const char*>(text), length));
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Bytes> MVNetUtil::base64Decode(std::string_view text) { return base64DecodeString(text); }

std::optional<Bytes> MVNetUtil::base64DecodeString(std::string_view text) {
  text = untilNul(text);
  return base64Decode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::optional<Bytes> MVNetUtil::base64DecodeData(const Bytes& text) { return base64Decode(text.data(), text.size()); }

// ---------------------------------------------------------------- ids

std::string MVNetUtil::newStringId() {
  uint8_t uuid[16] = {};
  if (RAND_bytes(uuid, sizeof uuid) != 1) {
    // OpenSSL's generator failed to seed; the system's source still gives an
    // id that is unique in practice.
    std::random_device device;
    for (uint8_t& byte : uuid) byte = static_cast<uint8_t>(device());
  }
  uuid[6] = static_cast<uint8_t>((uuid[6] & 0x0F) | 0x40);  // version 4
  uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3F) | 0x80);  // variant 10
  return toHex(uuid, sizeof uuid);
}

// ---------------------------------------------------------------- dates

std::string MVNetUtil::formatDateTime(Date date) {
  ensureTimeZone();
  const time_t seconds = static_cast<time_t>(std::chrono::floor<Seconds>(date).time_since_epoch().count());
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                              local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof text) return {};
  return std::string(text, static_cast<size_t>(n));
}

std::string MVNetUtil::currentDateTime() {
  if (auto clock = platform::currentClock()) return formatDateTime(clock->now());
  return formatDateTime(std::chrono::system_clock::now());
}

std::optional<Date> MVNetUtil::parseDateString(std::string_view text) {
  text = untilNul(text);
  // yyyy-MM-dd HH:mm:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!parseDigits(text, 0, 4, year) || !parseDigits(text, 5, 2, month) || !parseDigits(text, 8, 2, day) ||
      !parseDigits(text, 11, 2, hour) || !parseDigits(text, 14, 2, minute) || !parseDigits(text, 17, 2, second)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  ensureTimeZone();
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  errno = 0;
  const time_t seconds = mktime(&local);
  if (seconds == static_cast<time_t>(-1) && errno != 0) return std::nullopt;
  const int64_t value = static_cast<int64_t>(seconds);
  if (value < kMinDateSeconds || value > kMaxDateSeconds) return std::nullopt;
  return dateFromSeconds(value);
}

Date MVNetUtil::dateFromUnixTimestamp(uint64_t seconds) {
  if (seconds > static_cast<uint64_t>(kMaxDateSeconds)) return dateFromSeconds(kMaxDateSeconds);
  return dateFromSeconds(static_cast<int64_t>(seconds));
}

// ---------------------------------------------------------------- folders

std::string MVNetUtil::documentDirectory() {
  try {
    return platform::Paths::documents();
  } catch (...) {
    return {};
  }
}

std::string MVNetUtil::cacheDirectory() {
  try {
    return platform::Paths::caches();
  } catch (...) {
    return {};
  }
}

// ---------------------------------------------------------------- cipher

ir::CodeCipher& MVNetUtil::cipher() {
  static ir::CodeCipher instance;
  return instance;
}

void MVNetUtil::resetCipherForTesting(const ir::CodeCipher::Key& key, const ir::CodeCipher::Readings& readings) {
  cipher().resetForTesting(key, readings);
}

bool MVNetUtil::isConnectedToNetwork() {
  try {
    auto r = platform::reachability();
    return r && r->isReachable();
  } catch (...) {
    return false;
  }
}
