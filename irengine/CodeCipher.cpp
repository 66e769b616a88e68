// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/CodeCipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>

#include "net/Sha1.h"
#include "platform/ProjectConstants.h"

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

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Keys `ctx` (made on first use) for `cipher` in one direction, padding off:
// the blob format pads by itself.
bool keyContext(CtxPtr& ctx, const EVP_CIPHER* cipher, const uint8_t* key, int encrypt) {
  if (!ctx) ctx.reset(EVP_CIPHER_CTX_new());
  return ctx && EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, nullptr, encrypt) == 1 &&
         EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1;
}

// One direction of AES-128 under the instance's key: a context for single
// blocks and one for CBC runs, both keyed once (the key schedule lives in
// them) and reused. The CBC context is never re-initialised per call: it runs
// on from call to call, and each call steers its chaining block to the vector
// it needs with one extra block (see encipherBlob and decipherRun). A context
// carries state from call to call, so each is used under the mutex.
class Direction {
 public:
  explicit Direction(bool encrypt) : encrypt_(encrypt ? 1 : 0) {}

  bool setKey(const uint8_t key[16]) {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_ = keyContext(block_, EVP_aes_128_ecb(), key, encrypt_) &&
             keyContext(chain_, EVP_aes_128_cbc(), key, encrypt_);
    ready_ = ready_ && restartChain();
    return ready_;
  }

  // One block; `in` may equal `out`.
  bool block(const uint8_t* in, uint8_t* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_ && update(block_.get(), in, out, 16);
  }

  // Encipher direction. `vector` holds a block R and receives the vector
  // E(R); the n bytes of `data` (a multiple of 16, at least 16) are then CBC
  // enciphered in place from that vector. Feeding R XOR the running chaining
  // block gives E(R) and leaves E(R) as the chaining block, which is exactly
  // the start the data needs.
  bool encipherBlob(uint8_t vector[16], uint8_t* data, size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_ || (!synced_ && !restartChain())) return false;
    uint64_t r[2], c[2];
    std::memcpy(r, vector, 16);
    std::memcpy(c, chainBlock_, 16);
    r[0] ^= c[0];
    r[1] ^= c[1];
    std::memcpy(vector, r, 16);
    synced_ = update(chain_.get(), vector, vector, 16) && update(chain_.get(), data, data, n);
    if (synced_) std::memcpy(chainBlock_, data + n - 16, 16);
    return synced_;
  }

  // Decipher direction: CBC deciphers n bytes (a multiple of 16) of `in`
  // into `out` from vector `iv`; `in` may equal `out` but must not overlap
  // it otherwise. Deciphering `iv` itself first (its output is of no use)
  // makes it the chaining block, whatever the context held before.
  bool decipherRun(const uint8_t iv[16], const uint8_t* in, uint8_t* out, size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint8_t unused[16];
    return ready_ && update(chain_.get(), iv, unused, 16) && update(chain_.get(), in, out, n);
  }

 private:
  static bool update(EVP_CIPHER_CTX* ctx, const uint8_t* in, uint8_t* out, size_t n) {
    int len = 0;
    return EVP_CipherUpdate(ctx, out, &len, in, static_cast<int>(n)) == 1 && static_cast<size_t>(len) == n;
  }

  // Sets the CBC context's chaining block to zeros, as known to encipherBlob.
  bool restartChain() {
    std::memset(chainBlock_, 0, sizeof chainBlock_);
    synced_ = EVP_CipherInit_ex(chain_.get(), nullptr, nullptr, nullptr, chainBlock_, encrypt_) == 1;
    return synced_;
  }

  const int encrypt_;
  std::mutex mutex_;
  CtxPtr block_;
  CtxPtr chain_;
  uint8_t chainBlock_[16] = {};  // the CBC context's chaining block (encipher direction)
  bool synced_ = false;          // chainBlock_ is known
  bool ready_ = false;
};

}  // namespace

struct CodeCipher::Impl {
  std::once_flag once;
  Key key{};
  Direction enc{true};
  Direction dec{false};

  std::mutex genMutex;
  std::array<uint32_t, 32> s{};
  unsigned index = 0;

  void setup(const Key& k, const Readings& readings) {
    key = k;
    enc.setKey(key.data());
    dec.setKey(key.data());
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
  bool done = false;
  try {
    done = d_->enc.block(in, out);
  } catch (...) {
  }
  // Never hand the plain block back as if it were enciphered.
  if (!done) std::memset(out, 0, 16);
}

void CodeCipher::decryptBlock(const uint8_t in[16], uint8_t out[16]) {
  if (in == nullptr || out == nullptr) return;
  init();
  bool done = false;
  try {
    done = d_->dec.block(in, out);
  } catch (...) {
  }
  if (!done) std::memset(out, 0, 16);
}

int CodeCipher::blobEncrypt(uint8_t* buffer, size_t capacity, size_t n) {
  if (buffer == nullptr || n == 0 || n > kMaxPlain) return kErrBlobParam;
  const size_t padded = (n + 16) & ~static_cast<size_t>(15);
  if (capacity < padded + 16) return kErrBlobParam;
  init();

  // The vector is four generator words, little-endian in drawing order, put
  // through the block cipher (in encipherBlob).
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

  // The pad bytes, written as one block: what lands past them is covered by
  // the vector below.
  uint8_t pad[16];
  std::memset(pad, static_cast<int>(padded - n), sizeof pad);
  std::memcpy(buffer + n, pad, sizeof pad);
  try {
    if (!d_->enc.encipherBlob(iv, buffer, padded)) return kErrBlobParam;
  } catch (...) {
    return kErrBlobParam;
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

  uint8_t iv[16];
  std::memcpy(iv, blob + m, 16);
  // Deciphering works on whole runs, so a ciphertext that only partly
  // overlaps `out` is first moved there and deciphered in place.
  const uint8_t* in = blob;
  if (out != blob && out < blob + m && blob < out + m) {
    std::memmove(out, blob, m);
    in = out;
  }
  try {
    if (!d_->dec.decipherRun(iv, in, out, m)) return kErrBlobParam;
  } catch (...) {
    return kErrBlobParam;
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
