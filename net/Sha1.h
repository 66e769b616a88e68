// SPDX-License-Identifier: GPL-3.0-or-later
// Incremental SHA-1 (FIPS 180-4) over OpenSSL's EVP interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct evp_md_ctx_st;

class Sha1Context {
 public:
  Sha1Context();  // started with the standard initial values
  ~Sha1Context();
  Sha1Context(const Sha1Context&) = delete;
  Sha1Context& operator=(const Sha1Context&) = delete;

 private:
  friend void sha1_update(Sha1Context&, const void*, size_t);
  friend bool sha1_finish(Sha1Context&, uint8_t out[20]);
  struct Deleter {
    void operator()(evp_md_ctx_st* ctx) const;
  };
  std::unique_ptr<evp_md_ctx_st, Deleter> ctx_;
  bool finished_ = false;
};

// Feeds `length` bytes into the digest; nothing happens after sha1_finish.
void sha1_update(Sha1Context& context, const void* data, size_t length);
// Writes the 20-byte digest. A context finishes once; a second call gives false.
bool sha1_finish(Sha1Context& context, uint8_t out[20]);
