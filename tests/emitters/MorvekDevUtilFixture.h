// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers of the device-format tests: code blobs made under the
// project's code key, run-length signals and compact remotes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "emitters/MVLiteRemote.h"
#include "emitters/MorvekDevUtil.h"
#include "irengine/CodeCipher.h"
#include "platform/ProjectConstants.h"
#include "platform/Types.h"

namespace devformats_test {

inline ir::CodeCipher::Key projectKey() { return ir::ir_uuid_v5(project::kCodeKeyName); }

// A cipher instance of "another unit": keyed like every instance, with its
// own fixed generator seed.
inline ir::CodeCipher& otherUnitCipher() {
  static ir::CodeCipher instance(projectKey(), {11, 22, 33, 44});
  return instance;
}

// Run-length bytes (bit 7 mark, 1..127 units a byte) of alternating
// durations in 16-us units, mark first.
inline Bytes runLength(std::initializer_list<int> durations) {
  Bytes out;
  bool mark = true;
  for (int d : durations) {
    for (; d > 0; d -= 127) out.push_back(static_cast<uint8_t>((d > 127 ? 127 : d) | (mark ? 0x80 : 0)));
    mark = !mark;
  }
  return out;
}
inline Bytes runLength(const std::vector<int>& durations) {
  Bytes out;
  bool mark = true;
  for (int d : durations) {
    for (; d > 0; d -= 127) out.push_back(static_cast<uint8_t>((d > 127 ? 127 : d) | (mark ? 0x80 : 0)));
    mark = !mark;
  }
  return out;
}

// A blob of run-length bytes, enciphered by another unit's instance.
inline Bytes blobOf(const Bytes& plain) { return otherUnitCipher().blobEncrypt(plain).value_or(Bytes()); }

// The run-length bytes of a blob; nothing when it does not decipher.
inline std::optional<Bytes> plainOf(const std::optional<Bytes>& blob) {
  if (!blob) return std::nullopt;
  auto plain = otherUnitCipher().blobDecrypt(*blob);
  if (plain.result < 0) return std::nullopt;
  return plain.bytes;
}

// A compact code / key.
inline std::shared_ptr<MVLiteInfrared> liteCode(std::optional<Bytes> blob, int32_t mark = 0, int32_t func = 0,
                                                int32_t freq = 38000) {
  auto code = std::make_shared<MVLiteInfrared>();
  code->data = std::move(blob);
  code->mark = mark;
  code->func = func;
  code->freq = freq;
  return code;
}
inline std::shared_ptr<MVLiteKey> liteKey(int32_t location, std::vector<std::shared_ptr<MVLiteInfrared>> codes,
                                          int32_t type = 800) {
  auto key = std::make_shared<MVLiteKey>();
  key->location = location;
  key->type = type;
  key->infrareds = std::move(codes);
  return key;
}
inline std::shared_ptr<MVLiteRemote> liteRemote(int32_t type, int32_t kind,
                                                std::vector<std::shared_ptr<MVLiteKey>> keys) {
  auto remote = std::make_shared<MVLiteRemote>();
  remote->type = type;
  remote->kind = kind;
  remote->keys = std::move(keys);
  return remote;
}

// Resets the unit's cipher to the project key with a fixed seed.
class DevFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { MorvekDevUtil::resetCipherForTesting(projectKey(), {1, 2, 3, 4}); }
};

}  // namespace devformats_test
