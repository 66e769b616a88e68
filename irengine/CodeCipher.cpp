// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/CodeCipher.h"

#include <openssl/aes.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>

#include "net/Sha1.h"
#include "platform/ProjectConstants.h"

// The key schedules are built once per instance and then only read, which the
// low-level AES interface allows from any number of threads at once without a
// per-call context. OpenSSL 3 marks that interface deprecated; it is still the
// right tool here, so the warning is silenced for this file only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace ir {

const Uuid kUuidNamespaceURL = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
const Uuid kUuidNamespaceDNS = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

Uuid ir_uuid_v5(const uint8_t* name, size_t len, const Uuid& ns) {
  uint8_t digest[20] = {};
  {
    Sha1Context ctx;
    sha1_update(ctx, ns.data(), ns.size());
    if (name != nullptr) sha1_update(ctx, name, len);
    sha1_finish(ctx, digest);
  }
  Uuid out{};
  std::memcpy(out.data(), digest, out.size());
  out[6] = static_cast<uint8_t>((out[6] & 0x0F) | 0x50);  // version 5
  out[8] = static_cast<uint8_t>((out[8] & 0x3F) | 0x80);  // variant 10
  return out;
}

Uuid ir_uuid_v5(std::string_view name, const Uuid& ns) {
  return ir_uuid_v5(reinterpret_cast<const uint8_t*>(name.data()), name.size(), ns);
}

Uuid uuid_v5_from_name(const uint8_t* name, size_t len) { return ir_uuid_v5(name, len, kUuidNamespaceURL); }

namespace {

// Largest plain length whose blob length still fits an int result.
constexpr size_t kMaxPlain = static_cast<size_t>(INT_MAX) - 32;

CodeCipher::Readings wallClockReadings() {
  // Each reading: seconds since 1970 times 1000 plus the microseconds within
  // the second. Only its unpredictability matters, not its unit.
  CodeCipher::Readings r{};
  for (auto& v : r) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    const uint64_t u = static_cast<uint64_t>(us);
    v = (u / 1000000u) * 1000u + (u % 1000000u);
  }
  return r;
}

inline void xorBlock(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < 16; ++i) dst[i] = static_cast<uint8_t>(a[i] ^ b[i]);
}

}  // namespace

struct CodeCipher::Impl {
  std::once_flag once;
  Key key{};
  AES_KEY enc{};
  AES_KEY dec{};

  std::mutex genMutex;
  std::array<uint32_t, 32> s{};
  unsigned index = 0;

  void setup(const Key& k, const Readings& readings) {
    key = k;
    AES_set_encrypt_key(key.data(), 128, &enc);
    AES_set_decrypt_key(key.data(), 128, &dec);
    std::lock_guard<std::mutex> lock(genMutex);
    s.fill(0);
    for (size_t j = 0; j < readings.size(); ++j) {
      s[2 * j] = static_cast<uint32_t>(readings[j] & 0xFFFFFFFFu);
      s[2 * j + 1] = static_cast<uint32_t>(readings[j] >> 32);
    }
    index = 0;
    for (int i = 0; i < 32; ++i) drawLocked();
  }

  // WELL1024a (r = 32, m1 = 3, m2 = 24, m3 = 10); returns the new state word.
  uint32_t drawLocked() {
    const unsigned i = index;
    const uint32_t v0 = s[i];
    const uint32_t vm1 = s[(i + 3) & 31u];
    const uint32_t vm2 = s[(i + 24) & 31u];
    const uint32_t vm3 = s[(i + 10) & 31u];
    const uint32_t z0 = s[(i + 31) & 31u];
    const uint32_t z1 = v0 ^ vm1 ^ (vm1 >> 8);
    const uint32_t z2 = vm2 ^ (vm2 << 19) ^ vm3 ^ (vm3 << 14);
    s[i] = z1 ^ z2;
    index = (i + 31) & 31u;
    s[index] = z0 ^ (z0 << 11) ^ z1 ^ (z1 << 7) ^ z2 ^ (z2 << 13);
    return s[index];
  }
};

CodeCipher::CodeCipher() : d_(std::make_unique<Impl>()) {}

CodeCipher::CodeCipher(const Key& key, const Readings& readings) : d_(std::make_unique<Impl>()) {
  try {
    std::call_once(d_->once, [&] { d_->setup(key, readings); });
  } catch (...) {
  }
}

CodeCipher::~CodeCipher() = default;

void CodeCipher::init() {
  try {
    std::call_once(d_->once, [this] {
      const Uuid k = ir_uuid_v5(project::kCodeKeyName, kUuidNamespaceURL);
      d_->setup(k, wallClockReadings());
    });
  } catch (...) {
  }
}

void CodeCipher::resetForTesting(const Key& key, const Readings& readings) {
  try {
    // Consume the once-flag so a later init() cannot overwrite the test key.
    std::call_once(d_->once, [] {});
    d_->setup(key, readings);
  } catch (...) {
  }
}

void CodeCipher::setGeneratorStateForTesting(const std::array<uint32_t, 32>& state, int index) {
  init();
  try {
    std::lock_guard<std::mutex> lock(d_->genMutex);
    d_->s = state;
    d_->index = static_cast<unsigned>(index) & 31u;
  } catch (...) {
  }
}

Uuid CodeCipher::key() const {
  const_cast<CodeCipher*>(this)->init();
  return d_->key;
}

uint32_t CodeCipher::random() {
  init();
  try {
    std::lock_guard<std::mutex> lock(d_->genMutex);
    return d_->drawLocked();
  } catch (...) {
    return 0;
  }
}

void CodeCipher::encryptBlock(const uint8_t in[16], uint8_t out[16]) {
  if (in == nullptr || out == nullptr) return;
  init();
  AES_encrypt(in, out, &d_->enc);
}

void CodeCipher::decryptBlock(const uint8_t in[16], uint8_t out[16]) {
  if (in == nullptr || out == nullptr) return;
  init();
  AES_decrypt(in, out, &d_->dec);
}

int CodeCipher::blobEncrypt(uint8_t* buffer, size_t capacity, size_t n) {
  if (buffer == nullptr || n == 0 || n > kMaxPlain) return kErrBlobParam;
  const size_t padded = (n + 16) & ~static_cast<size_t>(15);
  if (capacity < padded + 16) return kErrBlobParam;
  init();

  const uint8_t pad = static_cast<uint8_t>(padded - n);
  std::memset(buffer + n, pad, padded - n);

  // The vector is four generator words, little-endian in drawing order, put
  // through the block cipher.
  uint8_t iv[16];
  try {
    std::lock_guard<std::mutex> lock(d_->genMutex);
    for (int w = 0; w < 4; ++w) {
      const uint32_t v = d_->drawLocked();
      iv[4 * w + 0] = static_cast<uint8_t>(v);
      iv[4 * w + 1] = static_cast<uint8_t>(v >> 8);
      iv[4 * w + 2] = static_cast<uint8_t>(v >> 16);
      iv[4 * w + 3] = static_cast<uint8_t>(v >> 24);
    }
  } catch (...) {
    return kErrBlobParam;
  }
  AES_encrypt(iv, iv, &d_->enc);

  const uint8_t* prev = iv;
  for (size_t off = 0; off < padded; off += 16) {
    uint8_t* block = buffer + off;
    xorBlock(block, block, prev);
    AES_encrypt(block, block, &d_->enc);
    prev = block;
  }
  std::memcpy(buffer + padded, iv, 16);
  return static_cast<int>(padded + 16);
}

int CodeCipher::blobDecrypt(const uint8_t* blob, size_t length, uint8_t* out, size_t outCapacity) {
  if (blob == nullptr || out == nullptr || length < 32) return kErrBlobParam;
  if (length % 16 != 0) return kErrBlobLength;
  const size_t m = length - 16;
  if (m > static_cast<size_t>(INT_MAX) || outCapacity < m) return kErrBlobParam;
  init();

  uint8_t prev[16];
  std::memcpy(prev, blob + m, 16);
  for (size_t off = 0; off < m; off += 16) {
    // Read the whole ciphertext block before writing, so `out` may be `blob`.
    uint8_t cur[16];
    uint8_t plain[16];
    std::memcpy(cur, blob + off, 16);
    AES_decrypt(cur, plain, &d_->dec);
    xorBlock(out + off, plain, prev);
    std::memcpy(prev, cur, 16);
  }

  const size_t p = out[m - 1];
  if (p == 0 || p > m) return kErrBlobPadding;
  for (size_t k = 1; k <= p; ++k) {
    if (out[m - k] != p) return kErrBlobPadding;
  }
  return static_cast<int>(m - p);
}

std::optional<Bytes> CodeCipher::blobEncrypt(std::span<const uint8_t> plain) {
  if (plain.empty() || plain.size() > kMaxPlain) return std::nullopt;
  try {
    Bytes buffer(plain.size() + 32);
    std::copy(plain.begin(), plain.end(), buffer.begin());
    const int len = blobEncrypt(buffer.data(), buffer.size(), plain.size());
    if (len < 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(len));
    return buffer;
  } catch (...) {
    return std::nullopt;
  }
}

CodeCipher::Plain CodeCipher::blobDecrypt(std::span<const uint8_t> blob) {
  Plain result{{}, kErrBlobParam};
  try {
    Bytes out(blob.size() >= 32 ? blob.size() - 16 : 0);
    uint8_t none = 0;
    const int r = blobDecrypt(blob.data(), blob.size(), out.empty() ? &none : out.data(), out.size());
    result.result = r;
    if (r >= 0) {
      out.resize(static_cast<size_t>(r));
      result.bytes = std::move(out);
    }
  } catch (...) {
    result.bytes.clear();
    result.result = kErrBlobParam;
  }
  return result;
}

CodeCipher& engineCipher() {
  static CodeCipher instance;
  return instance;
}

void resetEngineCipherForTesting(const CodeCipher::Key& key, const CodeCipher::Readings& readings) {
  engineCipher().resetForTesting(key, readings);
}

int ir_blob_encrypt(uint8_t* buffer, size_t capacity, size_t n) {
  return engineCipher().blobEncrypt(buffer, capacity, n);
}

int ir_blob_decrypt(const uint8_t* blob, size_t len, uint8_t* out, size_t outCapacity) {
  return engineCipher().blobDecrypt(blob, len, out, outCapacity);
}

uint32_t ir_cipher_random() { return engineCipher().random(); }

void ir_cipher_encrypt_block(const uint8_t* in, uint8_t* out) { engineCipher().encryptBlock(in, out); }

void ir_cipher_decrypt_block(const uint8_t* in, uint8_t* out) { engineCipher().decryptBlock(in, out); }

void ir_cipher_init() { engineCipher().init(); }

}  // namespace ir

#pragma GCC diagnostic pop
