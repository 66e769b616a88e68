// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ObjectStore.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>

#include "platform/Base64.h"

namespace platform {

// Streams the file through an OpenSSL MD5 context in 64 KiB pieces, so memory use does not grow
// with the file, and hands the raw digest to base64Encode(); each failure, a thrown exception
// included, ends in nullopt.
std::optional<std::string> base64Md5OfFile(const std::string& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
    char buffer[64 * 1024];
    while (in) {
      in.read(buffer, sizeof buffer);
      const std::streamsize n = in.gcount();
      // The last read usually comes up short and fails the stream, yet its bytes still belong to
      // the digest.
      if (n > 0 && EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(n)) != 1) return std::nullopt;
    }
    // Reaching the end sets eof and fail, not bad.
    if (in.bad()) return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return std::nullopt;
    return base64Encode(digest, length);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace platform
