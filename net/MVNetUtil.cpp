// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MVNetUtil.h"

// Single DES lives only in OpenSSL 3's legacy provider; the low-level DES_*
// functions still carry it and are used here.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

#include "net/Sha1.h"
#include "platform/Base64.h"
#include "platform/Clock.h"
#include "platform/MVStringUtil.h"
#include "platform/Reachability.h"
#include "platform/DeviceFacts.h"
#include "platform/Paths.h"
#include "platform/ProjectConstants.h"
#include "platform/SystemInfo.h"
#include "platform/WifiInfo.h"

namespace {

// Supplies the steps that service clients chain together: hex and Base64 text, digests, gzip, DES,
// a parameter codec, dates, ids and local paths. The byte work sits in overloads taking a pointer
// and a length, to which the Bytes and text forms forward. The codecs report failure as an empty
// optional or container, so callers test each result before the next step. One cipher object is
// shared by the process and serves the parameter codec and the fallback device id.
constexpr char kHexDigits[] = "0123456789abcdef";

// Text arguments are read up to their first NUL character.
std::string_view untilNul(std::string_view text) {
  // Every text argument passed through here loses what follows an embedded NUL, so data that may
  // hold zero bytes must use the byte overloads.
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

uint8_t nibble(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  // A character that is no hex digit counts as 0, so "zz" decodes to the same single zero byte as
  // "00".
  return 0;
}

std::string toHex(const uint8_t* bytes, size_t length) {
  std::string out;
  out.resize(length * 2);
  for (size_t i = 0; i < length; ++i) {
    // The high half comes first: 0xAF becomes "af".
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
  }
  return out;
}

// The time zone is read once before the first conversion; a caller that
// changes TZ afterwards calls tzset() itself, and localtime_r/mktime follow.
void ensureTimeZone() {
  static std::once_flag once;
  // POSIX does not oblige localtime_r() to read TZ by itself, so it is read explicitly.
  std::call_once(once, [] { tzset(); });
}

using Seconds = std::chrono::seconds;

// The whole seconds that a Date can hold.
constexpr int64_t kMinDateSeconds =
    std::chrono::ceil<Seconds>(Date::min()).time_since_epoch().count();
// The lower bound is rounded up and this one down, so both lie inside what a Date can hold and
// convert back without overflow.
constexpr int64_t kMaxDateSeconds =
    std::chrono::floor<Seconds>(Date::max()).time_since_epoch().count();

// The caller must keep seconds between the two bounds above; beyond them the conversion to the
// Date's own tick can overflow.
Date dateFromSeconds(int64_t seconds) { return Date(std::chrono::duration_cast<Date::duration>(Seconds(seconds))); }

// Does no bounds check: the caller guarantees that pos + count lies within the text. Signs and
// blanks are refused, and value may hold a partial number after a failure.
bool parseDigits(std::string_view text, size_t pos, size_t count, int& value) {
  value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Expects a month from 1 to 12, since it indexes the table. The century rule makes February 1900
// 28 days long and February 2000 29.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}


// A DES key made from the first 8 bytes of a key text (zero-filled), with
// odd parity. The schedule is wiped when the key goes away.
class DesKey {
 public:
  explicit DesKey(std::string_view keyText) {
    keyText = untilNul(keyText);
    DES_cblock key{};
    // A shorter key text leaves the remaining bytes zero, and anything past the eighth byte has no
    // effect.
    std::memcpy(key, keyText.data(), std::min<size_t>(keyText.size(), 8));
    // DES ignores the lowest bit of each key byte, which holds the parity, so two key texts that
    // differ only there encipher alike.
    DES_set_odd_parity(&key);
    // The unchecked call reports no status, so construction has no failure to pass on.
    DES_set_key_unchecked(&key, &schedule_);
    // OPENSSL_cleanse() is used because a plain memset() on a variable about to die may be
    // optimised away.
    OPENSSL_cleanse(key, sizeof key);
  }
  ~DesKey() { OPENSSL_cleanse(&schedule_, sizeof schedule_); }
  // Without copies the schedule stays in one place, and the destructor's wipe covers it.
  DesKey(const DesKey&) = delete;
  DesKey& operator=(const DesKey&) = delete;

  void encrypt(uint8_t* block) { run(block, DES_ENCRYPT); }
  void decrypt(uint8_t* block) { run(block, DES_DECRYPT); }

 private:
  // Works on exactly 8 bytes in place and treats each block on its own, so the callers' loops
  // carry nothing from one block to the next.
  void run(uint8_t* block, int direction) {
    DES_cblock in;
    DES_cblock out;
    std::memcpy(in, block, 8);
    DES_ecb_encrypt(&in, &out, &schedule_, direction);
    std::memcpy(block, out, 8);
  }
  DES_key_schedule schedule_{};
};

}  // namespace

// ---------------------------------------------------------------- hexadecimal

std::optional<std::string> MVNetUtil::hexString(const uint8_t* bytes, size_t length) {
  // Empty input gives nothing, not empty text; callers that want text add value_or().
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
      // The pair is skipped at any even position, not just at the start, so "0x1f0x2e" gives the
      // two bytes 1f 2e.
      if (first == '0' && (second == 'x' || second == 'X')) continue;
      out.push_back(static_cast<uint8_t>(nibble(first) << 4 | nibble(second)));
    }
    // An odd last digit becomes a byte of its own with a zero high half: "abc" gives ab 0c.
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
    // A null pointer is hashed as empty input, so it yields a digest; empty Bytes mean failure.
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
  // A failed digest is empty, has no hex form and so ends as empty text.
  return hexString(digest).value_or(std::string());
}

std::string MVNetUtil::sha1hex(const Bytes& data) { return sha1hex(data.data(), data.size()); }

std::string MVNetUtil::sha1hexString(std::string_view text) {
  text = untilNul(text);
  return sha1hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// ---------------------------------------------------------------- Base64

std::string MVNetUtil::base64Encode(const uint8_t* bytes, size_t length) {
  // Empty input and failure both give empty text, so a caller that must tell them apart checks its
  // input first.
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

// Goes through the text form, so it stops at a NUL as well.
std::optional<Bytes> MVNetUtil::base64Decode(std::string_view text) { return base64DecodeString(text); }

std::optional<Bytes> MVNetUtil::base64DecodeString(std::string_view text) {
  text = untilNul(text);
  return base64Decode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The bytes are passed on whole, with no cut at a NUL, unlike the text forms.
std::optional<Bytes> MVNetUtil::base64DecodeData(const Bytes& text) { return base64Decode(text.data(), text.size()); }

// ---------------------------------------------------------------- ids

std::string MVNetUtil::newStringId() {
  uint8_t uuid[16] = {};
  // RAND_bytes() returns 1 only on success; other results mean that the buffer cannot be used.
  if (RAND_bytes(uuid, sizeof uuid) != 1) {
    // OpenSSL's generator failed to seed; the system's source still gives an
    // id that is unique in practice.
    std::random_device device;
    for (uint8_t& byte : uuid) byte = static_cast<uint8_t>(device());
  }
  // The masks overwrite only the version and variant bits and keep the rest random: 0xE7 in byte 6
  // becomes 0x47.
  uuid[6] = static_cast<uint8_t>((uuid[6] & 0x0F) | 0x40);  // version 4
  uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3F) | 0x80);  // variant 10
  // The result is 32 lower-case digits without hyphens; getUserDeviceUUID() cuts it at fixed
  // positions and relies on that length.
  return toHex(uuid, sizeof uuid);
}

// ---------------------------------------------------------------- dates

std::string MVNetUtil::formatDateTime(Date date) {
  ensureTimeZone();
  // floor() rounds towards the earlier second, also before 1970: half a second before the epoch
  // gives -1, where truncation would give 0.
  const time_t seconds = static_cast<time_t>(std::chrono::floor<Seconds>(date).time_since_epoch().count());
  struct tm local {};
  // localtime_r() fails when the year does not fit its field, and the result is then empty text.
  if (localtime_r(&seconds, &local) == nullptr) return {};
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                              local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // snprintf() returns the length it wanted to write, so a value of 64 or more means that the text
  // was cut.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof text) return {};
  return std::string(text, static_cast<size_t>(n));
}

std::string MVNetUtil::currentDateTime() {
  // An installed clock takes precedence over the system's, so both paths share one format.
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
  // The length test above puts all these positions in range, which parseDigits() does not check
  // itself.
  if (!parseDigits(text, 0, 4, year) || !parseDigits(text, 5, 2, month) || !parseDigits(text, 8, 2, day) ||
      !parseDigits(text, 11, 2, hour) || !parseDigits(text, 14, 2, minute) || !parseDigits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // The month is tested first because daysInMonth() needs a valid one. "2023-02-29" fails here, as
  // does a leap second written as 60; mktime() would quietly roll such values over into the next
  // day or minute.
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
  // -1 lets mktime() decide whether daylight saving time applies; a fixed 0 would shift summer
  // times in zones that use it.
  local.tm_isdst = -1;
  // -1 is also the valid result for one second before the epoch, so errno has to tell the two
  // apart and must start at zero.
  errno = 0;
  const time_t seconds = mktime(&local);
  if (seconds == static_cast<time_t>(-1) && errno != 0) return std::nullopt;
  const int64_t value = static_cast<int64_t>(seconds);
  // Must come before dateFromSeconds(), which does not check its range.
  if (value < kMinDateSeconds || value > kMaxDateSeconds) return std::nullopt;
  return dateFromSeconds(value);
}

Date MVNetUtil::dateFromUnixTimestamp(uint64_t seconds) {
  // The comparison is made unsigned, before the cast: a huge value would turn negative as int64_t.
  // Such values give the latest whole second a Date can hold.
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
  // Built on first use; C++ makes that initialisation happen once even when several threads arrive
  // together.
  static ir::CodeCipher instance;
  return instance;
}

void MVNetUtil::resetCipherForTesting(const ir::CodeCipher::Key& key, const ir::CodeCipher::Readings& readings) {
  // Acts on the shared object, so it also affects the codec calls that name no cipher.
  cipher().resetForTesting(key, readings);
}

bool MVNetUtil::isConnectedToNetwork() {
  try {
    auto r = platform::reachability();
    // A platform without a reachability service counts as not connected.
    return r && r->isReachable();
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------- hex file

std::optional<Bytes> MVNetUtil::readHexFile(const std::string& path) {
  try {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // White space has to go first because dataFromHexString() pairs characters by position: a line
    // break would count as a digit and shift each pair after it.
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
      if (!std::isspace(static_cast<unsigned char>(c))) compact.push_back(c);
    if (compact.empty()) return std::nullopt;
    return dataFromHexString(compact);
  } catch (...) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- MD5

Bytes MVNetUtil::md5(const uint8_t* bytes, size_t length) {
  Bytes digest(16, 0);
  unsigned int size = 0;
  // Gives EVP_Digest() a valid address when the input is empty, since the caller's pointer may
  // then be null. Empty input thus has a real digest, and empty Bytes mean failure.
  static const uint8_t kEmpty = 0;
  if (EVP_Digest(length ? bytes : &kEmpty, length, digest.data(), &size, EVP_md5(), nullptr) != 1 || size != 16)
    return {};
  return digest;
}

Bytes MVNetUtil::md5(const Bytes& data) { return md5(data.data(), data.size()); }

std::string MVNetUtil::md5hex(const uint8_t* bytes, size_t length) {
  const Bytes digest = md5(bytes, length);
  // A failed digest has length 0, which toHex() turns into empty text.
  return toHex(digest.data(), digest.size());
}

std::string MVNetUtil::md5hex(const Bytes& data) { return md5hex(data.data(), data.size()); }

std::string MVNetUtil::md5hexString(std::string_view text) {
  text = untilNul(text);
  return md5hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// ---------------------------------------------------------------- gzip

std::optional<Bytes> MVNetUtil::gzZip(const uint8_t* bytes, size_t length) {
  // zlib counts input in a uInt, so a larger length would be cut silently by the casts below.
  if (bytes == nullptr || length == 0 || length > std::numeric_limits<uInt>::max()) return std::nullopt;
  try {
    z_stream stream{};
    // 31 is 15 window bits plus 16, which asks zlib for a gzip header and trailer in place of its
    // own; gzUnzip() must use the same value.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return std::nullopt;
    Bytes out(length);
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(length);
    int result = Z_OK;
    while (result == Z_OK) {
      // The buffer grows by the input's length per pass. Very short input needs several passes, as
      // the gzip header and trailer alone take 18 bytes.
      if (stream.total_out >= out.size()) out.resize(out.size() + length);
      // Computed anew on each pass because resize() may have moved the buffer.
      stream.next_out = out.data() + stream.total_out;
      stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
      // Once the input is used up, Z_FINISH is repeated until deflate() has written the trailer
      // and returns Z_STREAM_END, which ends the loop.
      result = deflate(&stream, stream.avail_in > 0 ? Z_NO_FLUSH : Z_FINISH);
    }
    const size_t produced = stream.total_out;
    // deflateEnd() stands first in the condition so that it runs whatever the loop's result.
    if (deflateEnd(&stream) != Z_OK || result != Z_STREAM_END || produced == 0) return std::nullopt;
    out.resize(produced);
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Bytes> MVNetUtil::gzZip(const Bytes& data) { return gzZip(data.data(), data.size()); }

std::optional<Bytes> MVNetUtil::gzZipString(std::string_view text) {
  text = untilNul(text);
  return gzZip(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::optional<Bytes> MVNetUtil::gzUnzip(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length == 0 || length > std::numeric_limits<uInt>::max()) return std::nullopt;
  try {
    z_stream stream{};
    if (inflateInit2(&stream, 31) != Z_OK) return std::nullopt;
    // The buffer may grow to one byte past the limit. That spare byte separates output of exactly
    // the permitted size, which fits and ends, from output that is larger.
    Bytes out(std::min(length * 2, kMaxUnzippedSize + 1));
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(length);
    int result = Z_OK;
    bool tooLarge = false;
    while (result == Z_OK) {
      if (stream.total_out >= out.size()) {
        // The buffer is full at limit plus one and the stream has not ended, so the output is too
        // large; stopping here bounds the memory that a small input can claim.
        if (out.size() > kMaxUnzippedSize) {
          tooLarge = true;
          break;
        }
        out.resize(std::min(out.size() + length, kMaxUnzippedSize + 1));
      }
      stream.next_out = out.data() + stream.total_out;
      stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
      result = inflate(&stream, Z_NO_FLUSH);
      // Input ran out before the member ended: the data is truncated.
      if (result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0) result = Z_BUF_ERROR;
    }
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Output that ends exactly one byte past the limit never reaches the tooLarge branch, so the
    // size is tested again. Reading stops at the end of the first gzip member, and an empty one is
    // refused.
    if (tooLarge || result != Z_STREAM_END || produced == 0 || produced > kMaxUnzippedSize) return std::nullopt;
    out.resize(produced);
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Bytes> MVNetUtil::gzUnzip(const Bytes& data) { return gzUnzip(data.data(), data.size()); }

std::optional<std::string> MVNetUtil::gzUnzippedString(const Bytes& data) {
  auto bytes = gzUnzip(data);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  // Decompressed bytes may be anything, so they are returned as text only when they form valid
  // UTF-8.
  if (!mvstring::isValidUtf8(text)) return std::nullopt;
  return text;
}

// ---------------------------------------------------------------- DES

std::optional<Bytes> MVNetUtil::desEncrypt(const uint8_t* bytes, size_t length, std::string_view key) {
  if (bytes == nullptr || length == 0) return std::nullopt;
  try {
    // The pad is 1 to 8 bytes, each holding the pad's length: 5 bytes get three bytes of 3, and 8
    // bytes get a whole extra block of 8. Padding is added even to full blocks, so that
    // desDecrypt() can always read the last byte as a length.
    const size_t pad = 8 - length % 8;
    Bytes out(bytes, bytes + length);
    out.insert(out.end(), pad, static_cast<uint8_t>(pad));
    DesKey des(key);
    for (size_t i = 0; i < out.size(); i += 8) des.encrypt(out.data() + i);
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Bytes> MVNetUtil::desEncrypt(const Bytes& data, std::string_view key) {
  return desEncrypt(data.data(), data.size(), key);
}

std::optional<Bytes> MVNetUtil::desEncryptString(std::string_view text, std::string_view key) {
  text = untilNul(text);
  return desEncrypt(reinterpret_cast<const uint8_t*>(text.data()), text.size(), key);
}

std::optional<Bytes> MVNetUtil::desDecrypt(const uint8_t* bytes, size_t length, std::string_view key) {
  // Ciphertext comes in whole blocks; another length would make the loop below run past the
  // buffer.
  if (bytes == nullptr || length == 0 || length % 8 != 0) return std::nullopt;
  try {
    Bytes out(bytes, bytes + length);
    {
      // The inner scope ends the key's life, and wipes its schedule, before the padding is
      // examined.
      DesKey des(key);
      for (size_t i = 0; i < out.size(); i += 8) des.decrypt(out.data() + i);
    }
    const size_t pad = out.back();
    // Keeps the subtractions below from wrapping under zero.
    if (pad < 1 || pad > out.size()) return std::nullopt;
    for (size_t i = out.size() - pad; i < out.size(); ++i)
      if (out[i] != pad) return std::nullopt;
    // Data that held only padding gives a present but empty result, distinct from failure.
    out.resize(out.size() - pad);
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Bytes> MVNetUtil::desDecrypt(const Bytes& data, std::string_view key) {
  return desDecrypt(data.data(), data.size(), key);
}

std::optional<std::string> MVNetUtil::desDecryptedString(const Bytes& data, std::string_view key) {
  auto bytes = desDecrypt(data, key);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  if (!mvstring::isValidUtf8(text)) return std::nullopt;
  return text;
}

// ---------------------------------------------------------------- URLs

std::string MVNetUtil::getBaseURL(std::string_view url) {
  const size_t q = url.find('?');
  return std::string(q == std::string_view::npos ? url : url.substr(0, q));
}

std::string MVNetUtil::getURLBaseName(std::string_view url) {
  std::string_view path = url;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  // A lone "/" is kept as it is, since cutting after its slash would leave nothing.
  std::string_view last = (slash == std::string_view::npos || path.size() == 1) ? path : path.substr(slash + 1);
  return getBaseURL(last);
}

std::string MVNetUtil::getRemoteFileLocalPath(std::string_view url) {
  if (url.empty()) return {};
  const std::string base = getURLBaseName(url);
  std::string extension;
  const size_t dot = base.rfind('.');
  // The extension needs a character on both sides of the last dot: "a.tar.gz" gives "gz", while
  // ".png" and "a." give none.
  if (dot != std::string::npos && dot > 0 && dot + 1 < base.size()) extension = base.substr(dot + 1);
  // The hash covers the whole URL, query included, so addresses that differ only in their query
  // get separate files, while one URL always maps to the same name.
  std::string name = sha1hexString(url);
  if (!extension.empty()) name += "." + extension;
  return (std::filesystem::path(cacheDirectory()) / name).string();
}

// ---------------------------------------------------------------- platform facts

std::optional<Json> MVNetUtil::getCurrentNetworkInfo() {
  try {
    auto info = platform::wifiInfo();
    if (!info) return std::nullopt;
    auto ssid = info->currentSSID();
    if (!ssid) return std::nullopt;
    Json out = Json::object();
    out["SSID"] = *ssid;
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> MVNetUtil::getSystemInfoByName(std::string_view name) {
  try {
    auto info = platform::systemInfo();
    if (!info) return std::nullopt;
    auto value = info->valueForName(name);
    if (!value || value->empty()) return std::nullopt;
    const auto nul = std::find(value->begin(), value->end(), uint8_t{0});
    std::string text(value->begin(), nul);
    // The value is taken as text up to its first NUL, else the whole value is written in hex: the
    // bytes 41 42 00 give "AB", and 00 01 gives "0001".
    if (!text.empty() && mvstring::isValidUtf8(text)) return text;
    return toHex(value->data(), value->size());
  } catch (...) {
    return std::nullopt;
  }
}

std::string MVNetUtil::getUserDeviceUUID() {
  auto facts = platform::deviceFacts();
  std::optional<std::string> vendor;
  // Waits for the platform to supply a vendor id, for up to 500 tries 10 ms apart. The calling
  // thread can therefore block for about 5 seconds.
  for (int attempt = 0; attempt < 500; ++attempt) {
    vendor = facts->vendorIdentifier();
    if (vendor && !vendor->empty()) break;
    // An empty id is dropped so that the test after the loop sees only one with content.
    vendor.reset();
    facts->sleepMs(10);
  }
  if (vendor) {
    std::string compact;
    // Hyphens must go before decoding, which would read each as a zero digit.
    for (char c : *vendor)
      if (c != '-') compact.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (auto bytes = dataFromHexString(compact)) {
      // Only an id of exactly 16 bytes is used; another length falls through to the generated one.
      if (auto hex = hexString(*bytes); hex && hex->size() == 32) return *hex;
    }
  }
  // No usable vendor id: a name-based id of a fresh random UUID and the facts
  // of the moment. The two draws go through the cipher's locked generator.
  std::string random = newStringId();
  // Cuts the 32 digits into the usual 8-4-4-4-12 groups.
  std::string uuidText = random.substr(0, 8) + "-" + random.substr(8, 4) + "-" + random.substr(12, 4) + "-" +
                         random.substr(16, 4) + "-" + random.substr(20);
  for (char& c : uuidText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const uint32_t first = cipher().random();
  const uint32_t second = cipher().random();
  // The name includes a random UUID, the time and two random draws, so repeated calls on this path
  // give different ids; a caller that needs a lasting one has to store it.
  std::string name = uuidText + std::string(project::kBundleIdentifier) + facts->model() + facts->systemName() +
                     facts->systemVersion() + facts->deviceName() +
                     std::to_string(static_cast<unsigned long long>(millis)) + std::to_string(first) +
                     std::to_string(second);
  const ir::Uuid id = ir::uuid_v5_from_name(reinterpret_cast<const uint8_t*>(name.data()), name.size());
  return toHex(id.data(), id.size());
}

MVError MVNetUtil::errorWithDomain(std::string_view domain, int64_t code, std::string_view message) {
  return MVError{std::string(domain), code, std::string(message)};
}

// ---------------------------------------------------------------- parameter codec

Bytes MVNetUtil::cfb128(const BlockEncrypt& encrypt, const uint8_t* iv, const uint8_t* bytes, size_t length,
                        bool decipher) {
  // The output is as long as the input, without padding: 20 bytes use one full register and 4
  // bytes of a second.
  Bytes out(length);
  uint8_t reg[16];
  // Working on a copy leaves the caller's iv unchanged, which encodeParam() needs because it
  // appends the iv afterwards.
  std::memcpy(reg, iv, 16);
  for (size_t i = 0; i < length; ++i) {
    const size_t j = i % 16;
    // Runs at each 16th byte with the same array as input and output, so the block function must
    // allow that. Both directions use the encrypting function, since the register only supplies
    // bytes to XOR with.
    if (j == 0) encrypt(reg, reg);
    const uint8_t in = bytes[i];
    const uint8_t result = static_cast<uint8_t>(in ^ reg[j]);
    out[i] = result;
    reg[j] = decipher ? in : result;  // the register takes the ciphertext byte
  }
  OPENSSL_cleanse(reg, sizeof reg);
  return out;
}

std::optional<std::string> MVNetUtil::encodeParam(const std::optional<std::string>& text) {
  return encodeParam(text, cipher());
}

std::optional<std::string> MVNetUtil::encodeParam(const std::optional<std::string>& text, ir::CodeCipher& cipher) {
  // Absent or empty input comes back unchanged, as does the text when a later step fails, so a
  // returned value is no proof that it was encoded.
  if (!text || text->empty()) return text;
  try {
    const std::string_view plain = untilNul(*text);
    if (plain.empty()) return text;
    cipher.init();
    uint8_t iv[16];
    for (int w = 0; w < 4; ++w) {
      const uint32_t word = cipher.random();
      // The lowest byte goes first: the word 0x11223344 fills 44 33 22 11.
      for (int b = 0; b < 4; ++b) iv[4 * w + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    // The enciphered form is the one used and sent, so decodeParam() takes it as it stands and
    // must not repeat this step.
    cipher.encryptBlock(iv, iv);
    auto encrypt = [&cipher](const uint8_t* in, uint8_t* out) { cipher.encryptBlock(in, out); };
    Bytes sealed = cfb128(encrypt, iv, reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), false);
    // The iv goes behind the ciphertext: 5 bytes of text become 21 bytes and then 28 Base64
    // characters.
    sealed.insert(sealed.end(), iv, iv + 16);
    std::string encoded = base64Encode(sealed);
    if (encoded.empty()) return text;
    return encoded;
  } catch (...) {
    return text;
  }
}

std::optional<std::string> MVNetUtil::decodeParam(const std::optional<std::string>& text) {
  return decodeParam(text, cipher());
}

std::optional<std::string> MVNetUtil::decodeParam(const std::optional<std::string>& text, ir::CodeCipher& cipher) {
  if (!text || text->empty()) return text;
  try {
    auto raw = base64Decode(*text);
    // Text that is not Base64, or too short to hold an iv and at least one byte, is returned as it
    // came and not treated as an error.
    if (!raw || raw->size() <= 16) return text;
    cipher.init();
    const size_t n = raw->size() - 16;
    auto encrypt = [&cipher](const uint8_t* in, uint8_t* out) { cipher.encryptBlock(in, out); };
    // The last 16 bytes are the iv and the n before them the ciphertext, matching the order in
    // which encodeParam() joins them.
    const Bytes plain = cfb128(encrypt, raw->data() + n, raw->data(), n, true);
    std::string result(plain.begin(), plain.end());
    result = std::string(untilNul(result));
    // From here on failure gives nothing, not the input, so callers can tell a value that would
    // not open from one that was passed through.
    if (!mvstring::isValidUtf8(result)) return std::nullopt;
    return result;
  } catch (...) {
    return std::nullopt;
  }
}
