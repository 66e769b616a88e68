// SPDX-License-Identifier: GPL-3.0-or-later
// The shared toolbox of the service clients: hexadecimal text, MD5 and SHA-1,
// gzip, Base64, DES, record ids, the device id, the date text format, the
// data folders, download cache paths and facts about the platform.
//
// Every operation is a static function without shared mutable state, safe on
// any thread, and reports failure by an absent or empty result; none throws.
// Where an operation takes a text as its input bytes, it reads the text up to
// its first NUL character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "irengine/CodeCipher.h"
#include "platform/Types.h"

// An error as the service clients report it: a domain, a code and a message.
struct MVError {
  std::string domain;
  int64_t code = 0;
  std::string message;
  bool operator==(const MVError&) const = default;
};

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

  // The file read as text with every white space and line break removed,
  // then read as hex; absent when the file is missing or its text is empty.
  static std::optional<Bytes> readHexFile(const std::string& path);

  // ---- MD5 (the 16-byte digest; an empty input gives the digest of the
  // empty message)
  static Bytes md5(const uint8_t* bytes, size_t length);
  static Bytes md5(const Bytes& data);
  static std::string md5hex(const uint8_t* bytes, size_t length);  // 32 lower-case digits
  static std::string md5hex(const Bytes& data);
  static std::string md5hexString(std::string_view text);

  // ---- gzip: one gzip member, zlib's default level. Absent for an empty
  // input, any zlib error or an empty output. Decompression accepts only the
  // gzip wrapper, reads the first member alone and refuses outputs above
  // kMaxUnzippedSize.
  static constexpr size_t kMaxUnzippedSize = 64u * 1024u * 1024u;
  static std::optional<Bytes> gzZip(const uint8_t* bytes, size_t length);
  static std::optional<Bytes> gzZip(const Bytes& data);
  static std::optional<Bytes> gzZipString(std::string_view text);  // the text's UTF-8 bytes
  static std::optional<Bytes> gzUnzip(const uint8_t* bytes, size_t length);
  static std::optional<Bytes> gzUnzip(const Bytes& data);
  static std::optional<std::string> gzUnzippedString(const Bytes& data);  // absent unless UTF-8

  // ---- DES in ECB mode with PKCS#5 padding. The key is the first 8 bytes of
  // the key text, zero-filled, with odd parity. Encryption of an empty input
  // is absent. Decryption needs a non-zero multiple of 8 bytes and a pad p
  // with 1 <= p <= length whose last p bytes all equal p (p above 8 is
  // accepted when consistent).
  static std::optional<Bytes> desEncrypt(const uint8_t* bytes, size_t length, std::string_view key);
  static std::optional<Bytes> desEncrypt(const Bytes& data, std::string_view key);
  static std::optional<Bytes> desEncryptString(std::string_view text, std::string_view key);
  static std::optional<Bytes> desDecrypt(const uint8_t* bytes, size_t length, std::string_view key);
  static std::optional<Bytes> desDecrypt(const Bytes& data, std::string_view key);
  static std::optional<std::string> desDecryptedString(const Bytes& data, std::string_view key);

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

  // ---- URLs
  // The text before the first "?" (the whole text without one).
  static std::string getBaseURL(std::string_view url);
  // The last path component, cut at its first "?".
  static std::string getURLBaseName(std::string_view url);
  // cacheDirectory()/sha1hex(url)[.ext], ext being the extension of the last
  // path component without its query, its case kept; "" for "".
  static std::string getRemoteFileLocalPath(std::string_view url);

  // ---- network and platform facts
  // Whether the network can be reached, as the installed
  // platform::Reachability says; false with none installed.
  static bool isConnectedToNetwork();
  // The current Wi-Fi network as {"SSID": name}, or absent when not known.
  static std::optional<Json> getCurrentNetworkInfo();
  // A system value by its control name ("hw.machine", "kern.ostype", ...):
  // its UTF-8 text up to the first NUL, else the lower-case hex of its bytes.
  // Absent for names the platform does not know.
  static std::optional<std::string> getSystemInfoByName(std::string_view name);
  // The device id, 32 lower-case hex digits: the platform's vendor id when
  // it gives one within 500 polls 10 ms apart, else a name-based (version 5)
  // UUID of a fresh random UUID, the device facts, the time and two draws of
  // cipher()'s generator, which differs on every call.
  static std::string getUserDeviceUUID();

  // An error of that domain, code and message.
  static MVError errorWithDomain(std::string_view domain, int64_t code, std::string_view message);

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

  // ---- parameter codec of the newer services
  // The form is Base64(ciphertext || V): the text's UTF-8 bytes (up to the
  // first NUL) enciphered with AES-128 in CFB mode with 128-bit segments,
  // followed by the 16-byte vector V. V is one AES block of four generator
  // words (each little-endian, first word first), new for every message.
  // There is no integrity check: a wrong key deciphers to other bytes.

  // One AES-128 block encryption; `in` may equal `out`.
  using BlockEncrypt = std::function<void(const uint8_t* in, uint8_t* out)>;
  // CFB-128 over `length` bytes with the vector `iv` (16 bytes); the last
  // segment may be partial. Deciphering uses the block encryption too.
  static Bytes cfb128(const BlockEncrypt& encrypt, const uint8_t* iv, const uint8_t* bytes, size_t length,
                      bool decipher);

  // The codec form of the text under cipher() (or the given instance). An
  // absent or empty text, a text starting with NUL, or any failure gives the
  // input back. Safe on any thread: every draw goes through the instance's lock.
  static std::optional<std::string> encodeParam(const std::optional<std::string>& text);
  static std::optional<std::string> encodeParam(const std::optional<std::string>& text, ir::CodeCipher& cipher);
  // The deciphered text, cut at its first NUL. Text that is not Base64 or
  // decodes to 16 bytes or fewer is given back unchanged (so plain JSON
  // passes through); deciphered bytes that are not UTF-8 give absent.
  static std::optional<std::string> decodeParam(const std::optional<std::string>& text);
  static std::optional<std::string> decodeParam(const std::optional<std::string>& text, ir::CodeCipher& cipher);
};
