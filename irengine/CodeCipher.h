// SPDX-License-Identifier: GPL-3.0-or-later
// The code cipher: AES-128 under the project's code key, a WELL1024a word
// generator for fresh initialisation vectors, and the blob format that every
// infrared code travels in (run-length bytes, PKCS #7 padding, CBC, then the
// 16-byte vector appended).
//
// Each owner (the engine, the network utilities, ...) holds its own instance
// behind an accessor. All instances share the same key, so a blob made by one
// deciphers in every other; only their generator sequences differ.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Types.h"

namespace ir {

// Result codes of the blob operations.
inline constexpr int kErrBlobParam = -24832;    // absent/too short blob, absent or too small buffer, nothing to encipher
inline constexpr int kErrBlobLength = -34;      // blob length not a multiple of 16
inline constexpr int kErrBlobPadding = -25088;  // padding does not check out (wrong key or damaged blob)

// A UUID in network byte order.
using Uuid = std::array<uint8_t, 16>;
extern const Uuid kUuidNamespaceURL;  // 6ba7b811-9dad-11d1-80b4-00c04fd430c8
extern const Uuid kUuidNamespaceDNS;  // 6ba7b810-9dad-11d1-80b4-00c04fd430c8

// Name-based version-5 UUID (SHA-1) of `name` in namespace `ns`.
Uuid ir_uuid_v5(const uint8_t* name, size_t len, const Uuid& ns = kUuidNamespaceURL);
Uuid ir_uuid_v5(std::string_view name, const Uuid& ns = kUuidNamespaceURL);
// The same in the URL namespace.
Uuid uuid_v5_from_name(const uint8_t* name, size_t len);

class CodeCipher {
 public:
  using Key = std::array<uint8_t, 16>;
  using Readings = std::array<uint64_t, 4>;

  // The project key and a wall-clock seed, set up lazily on first use.
  CodeCipher();
  // A fixed key and four fixed clock readings, set up at once; for tests.
  CodeCipher(const Key& key, const Readings& readings);
  ~CodeCipher();
  CodeCipher(const CodeCipher&) = delete;
  CodeCipher& operator=(const CodeCipher&) = delete;

  // Derives the key, builds the AES schedules and seeds the generator, once.
  // Later calls (from any thread) change nothing.
  void init();

  // Re-keys and re-seeds this instance in place as the test constructor
  // would. Must not run while other threads use the instance.
  void resetForTesting(const Key& key, const Readings& readings);
  // Replaces the raw generator state and index (taken modulo 32).
  void setGeneratorStateForTesting(const std::array<uint32_t, 32>& state, int index);

  // The 16-byte AES key in use.
  Uuid key() const;

  // The next WELL1024a word. Draws are serialised by the instance's mutex.
  uint32_t random();

  // One AES-128 block; `in` may equal `out`. Safe for concurrent callers.
  void encryptBlock(const uint8_t in[16], uint8_t out[16]);
  void decryptBlock(const uint8_t in[16], uint8_t out[16]);

  // Pads the first n bytes of `buffer`, enciphers them in place with a fresh
  // vector and appends the vector. Returns the blob length (next multiple of
  // 16 above n, plus 16), or kErrBlobParam when n is 0, the buffer is absent
  // or `capacity` is too small (then nothing is written).
  int blobEncrypt(uint8_t* buffer, size_t capacity, size_t n);
  // Deciphers a blob into `out` (which may be `blob` itself) and returns the
  // number of plain bytes before the padding, or one of the three codes.
  // Length checks come first: below 32 -> kErrBlobParam, not a multiple of
  // 16 -> kErrBlobLength. An absent blob/output or an `outCapacity` below
  // length - 16 gives kErrBlobParam with nothing written.
  int blobDecrypt(const uint8_t* blob, size_t length, uint8_t* out, size_t outCapacity);

  // Convenience forms over byte vectors.
  std::optional<Bytes> blobEncrypt(std::span<const uint8_t> plain);
  struct Plain {
    Bytes bytes;  // the plain bytes when result >= 0, else empty
    int result;   // count of plain bytes, or an error code
  };
  Plain blobDecrypt(std::span<const uint8_t> blob);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The engine's instance (also serves the built-in code database).
CodeCipher& engineCipher();
void resetEngineCipherForTesting(const CodeCipher::Key& key, const CodeCipher::Readings& readings);

// The engine's instance under its traditional names.
int ir_blob_encrypt(uint8_t* buffer, size_t capacity, size_t n);
int ir_blob_decrypt(const uint8_t* blob, size_t len, uint8_t* out, size_t outCapacity);
uint32_t ir_cipher_random();
void ir_cipher_encrypt_block(const uint8_t* in, uint8_t* out);
void ir_cipher_decrypt_block(const uint8_t* in, uint8_t* out);
void ir_cipher_init();

}  // namespace ir
