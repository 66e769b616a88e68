// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated accessory holds of a remote image, and which keys of a
// remote send it: for the checks that the key map labels what the accessory
// stores.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "emitters/MorvekDevUtil.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"
// Qt's "emit" keyword, defined by a Qt test of the same unity unit, would
// hide the simulated accessory's member of that name.
#pragma push_macro("emit")
#undef emit
#include "platform/SimBle.h"
#pragma pop_macro("emit")

namespace accessory_screens {

// The code durations (16-us units) the simulated accessory reads from each
// location of a remote image: the first code stored there.
inline std::map<int32_t, std::vector<int32_t>> storedCodes(const Bytes& image) {
  std::map<int32_t, std::vector<int32_t>> out;
  for (const auto& code : platform::SimPindle::decodeImage(image))
    if ((code.locationByte & 0x80) == 0) out.try_emplace(code.locationByte, code.durations);
  return out;
}

// The key types of `remote` one of whose codes the accessory plays as
// `durations`.
inline std::set<int32_t> typesSending(MVRemote& remote, const std::vector<int32_t>& durations) {
  std::set<int32_t> types;
  const auto keys = remote.keys();
  if (!keys) return types;
  for (const auto& key : *keys) {
    const auto codes = key ? key->infrareds() : std::nullopt;
    if (!codes) continue;
    for (const auto& code : *codes) {
      if (!code || !code->_infraredValue) continue;
      const auto payload = MorvekDevUtil::blueIrOut(0, code->_freq, code->_infraredValue);
      const auto played = payload ? platform::SimPindle::decodePayload(*payload) : std::nullopt;
      if (played && played->durations == durations) types.insert(key->_keyType);
    }
  }
  return types;
}

}  // namespace accessory_screens
