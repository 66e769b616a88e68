// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/Sha1.h"

#include <openssl/evp.h>

#include <cstring>

void Sha1Context::Deleter::operator()(evp_md_ctx_st* ctx) const { EVP_MD_CTX_free(ctx); }

Sha1Context::Sha1Context() : ctx_(EVP_MD_CTX_new()) {
  // A failed start leaves ctx_ null; sha1_update then does nothing and sha1_finish gives false, so
  // the failure shows at the end.
  if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha1(), nullptr) != 1) ctx_.reset();
}

Sha1Context::~Sha1Context() = default;

void sha1_update(Sha1Context& context, const void* data, size_t length) {
  if (!context.ctx_ || context.finished_ || length == 0 || data == nullptr) return;
  EVP_DigestUpdate(context.ctx_.get(), data, length);
}

bool sha1_finish(Sha1Context& context, uint8_t out[20]) {
  if (!context.ctx_ || context.finished_ || out == nullptr) return false;
  // Set before the final call, so even a failed one closes the context.
  context.finished_ = true;
  unsigned int len = 0;
  return EVP_DigestFinal_ex(context.ctx_.get(), out, &len) == 1 && len == 20;
}
