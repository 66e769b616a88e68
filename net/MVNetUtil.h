// SPDX-License-Identifier: GPL-3.0-or-later
// The shared toolbox of the service clients: hexadecimal text, SHA-1, Base64,
// record ids, the date text format and the data folders.
//
// Every operation is a static function without shared mutable state, safe on
// any thread, and reports failure by an absent or empty result; none throws.
// Where an operation takes a text as its input bytes, it reads the text up to
// its first NUL character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "irengine/CodeCipher.h"
#include "platform/Types.h"

class MVNetUtil {
 public:
  // ---- hexadecimal
  // Two lower-case digits per byte, high nibble first; absent for no bytes.
  static std::optional<std::string> hexString(const uint8_t* bytes, size_t length);
  static std::optional<std::string> hexString(const Bytes& data);
  // Reads the text two characters at a time: a pair "0x" or "0X" gives no
  // byte, any other pair gives a byte whose nibbles are the two digits (a
  // character that is not a hex digit counts as 0). A single character left
  // at the end is a byte of its own. Absent when no byte comes out.
  static std::optional<Bytes> dataFromHexString(std::string_view text);

  // ---- SHA-1 (the 20-byte digest; an empty input gives the digest of the
  // empty message)
  static Bytes sha1(const uint8_t* bytes, size_t length);
  static Bytes sha1(const Bytes& data);
  static std::string sha1hex(const uint8_t* bytes, size_t length);  // 40 lower-case digits
  static std::string sha1hex(const Bytes& data);
  static std::string sha1hexString(std::string_view text);

  // ---- Base64 (standard alphabet with "=" fill, no line breaks when writing)
  static std::string base64Encode(const uint8_t* bytes, size_t length);  // "" for no bytes
  static std::string base64Encode(const Bytes& data);
  static std::string base64EncodeData(const Bytes& data);
  static std::string base64EncodeString(std::string_view text);
  // Line breaks ("\n", "\r\n") are skipped; blanks are allowed only before a
  // line break or at the end; at most two "=" and nothing from the alphabet
  // after them; any other character refuses the text. An incomplete last
  // group gives no bytes. Absent for an empty or refused text.
  static std::optional<Bytes> base64Decode(std::string_view text);
  static std::optional<Bytes> base64Decode(const uint8_t* text, size_t length);
  static std::optional<Bytes> base64DecodeString(std::string_view text);
  static std::optional<Bytes> base64DecodeData(const Bytes& text);

  // ---- network
  // Whether the network can be reached, as the installed
  // platform::Reachability says; false with none installed.
  static bool isConnectedToNetwork();

  // ---- ids
  // A new random (version 4) UUID as 32 lower-case hex digits without dashes.
  static std::string newStringId();

  // ---- dates, as "yyyy-MM-dd HH:mm:ss" in the process's local time zone
  // (the TZ environment variable as last read by tzset())
  // Fractions of a second are dropped; "" when the date cannot be broken down.
  static std::string formatDateTime(Date date);
  static std::string currentDateTime();  // now, read from platform::currentClock()
  // Needs the whole text in exactly that form with every field in range
  // (month 1-12, a day of that month, hour 0-23, minute and second 0-59).
  // A date that Date cannot hold (before late 1677 or after early 2262) is
  // absent too.
  static std::optional<Date> parseDateString(std::string_view text);
  // Seconds since 1970; values beyond the last representable second give
  // that second.
  static Date dateFromUnixTimestamp(uint64_t seconds);

  // ---- folders
  static std::string documentDirectory();
  static std::string cacheDirectory();

  // ---- the utilities' own code cipher (V2 parameter codec, device-id fallback)
  static ir::CodeCipher& cipher();
  static void resetCipherForTesting(const ir::CodeCipher::Key& key, const ir::CodeCipher::Readings& readings);
};
