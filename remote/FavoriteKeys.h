// SPDX-License-Identifier: GPL-3.0-or-later
// Favourites and macro keys of a remote: keys of type -90 whose codes are
// copies of other keys' codes, sent one after the other.
//
// A copied code carries every field of its source except its id (new),
// `key_id` (the favourite's), `key_src_id` (the source code's `key_id`) and
// `priority` (its 0-based place in the favourite's list).
//
// Adding a favourite channel or a macro: the remote is first made the user's
// own (a copy with new ids when it belongs to another author), the key is
// made with the remote's id as read after that, and the key and its codes
// are stored in one store transaction. A key the store failed to store is
// not kept (`stored` false); the caller then adds it nowhere.
//
// A favourite or macro is refused, before anything is copied or stored, when
// one of its digits or steps has no key with a code: it would send another
// channel or another sequence than the one asked for. `codelessKey` then
// names that key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"

namespace remote {

class FavoriteKeys {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;
  using CodeList = std::vector<std::shared_ptr<MVInfrared>>;

  // The key type of favourites and macro keys.
  static constexpr int32_t kFavoriteKeyType = -90;

  struct Added {
    std::shared_ptr<MVIrKey> key;  // the new key (also when not stored)
    bool stored = false;           // the store kept the key and its codes
    bool remoteCopied = false;     // the remote became the user's own copy first
    // The shown name of the first digit or step key without a code; set
    // when the favourite was refused (nothing copied, nothing stored).
    std::optional<std::string> codelessKey;
  };

  // A copy of `source` for place `priority` of a favourite (key_id left to
  // storing).
  static std::shared_ptr<MVInfrared> copyCode(const MVInfrared& source, size_t priority);

  // The codes of a channel number: the digits most significant first (0 is
  // the one digit 0), for each the codes of the first key of that key type
  // in `keys`; a digit without a key is skipped. Priorities count on across
  // digits. A negative number gives nothing.
  static CodeList numToSignals(int64_t number, const std::optional<KeyList>& keys);
  // The codes of a macro: the codes of each step in order (a step without
  // codes adds nothing), priorities counted across all steps.
  static CodeList macroCodes(const KeyList& steps);
  // The shown name of the first digit of `number` whose key is missing or
  // holds no code (the digit itself for a missing key); nothing when every
  // digit has a code.
  static std::optional<std::string> codelessDigit(int64_t number, const std::optional<KeyList>& keys);
  // The shown name of the first step without a code; nothing when each has one.
  static std::optional<std::string> codelessStep(const KeyList& steps);

  // Makes `remote` the current user's own: nothing when it already is
  // (an anonymous remote is claimed), else the store's copy with new ids.
  // Answers whether a copy was made; `failed` (when given) tells a copy
  // that could not be stored (nothing changed then).
  [[nodiscard]] static bool makeOwnFirst(const std::shared_ptr<MVRemote>& remote, bool* failed = nullptr);
  // A new favourite key: type -90, `displayText` the name, a new string id,
  // `controller_id` the remote's id, the codes given.
  static std::shared_ptr<MVIrKey> makeFavoriteKey(const std::string& name, const std::optional<std::string>& remoteId,
                                                  CodeList codes);
  // Stores the key and its codes (each code's `key_id` set to the key's id)
  // in one store transaction; false (nothing kept) when the store failed.
  [[nodiscard]] static bool storeFavoriteKey(const std::shared_ptr<MVIrKey>& key);

  // A favourite channel of `remote`: codes of the channel, own-first, key,
  // store.
  static Added addChannel(const std::shared_ptr<MVRemote>& remote, int64_t channel, const std::string& name);
  // A macro key of `remote` from `steps`: own-first, codes, key, store.
  static Added addMacro(const std::shared_ptr<MVRemote>& remote, const KeyList& steps, const std::string& name);
};

}  // namespace remote
