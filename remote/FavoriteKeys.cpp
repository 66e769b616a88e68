// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/FavoriteKeys.h"

#include <algorithm>

#include "model/KeyNames.h"
#include "store/MVDataManager.h"

namespace remote {

// Turns a channel number or a list of macro steps into one new key that carries copies of other
// keys' codes. Adding first refuses a digit or step that has no code, then gathers the copies,
// makes the remote the user's own, and last builds the key and stores it with its codes in one
// transaction. The remote's id is read after the ownership step, because that step can change it.
// Copies get new ids and run-on priorities, so the source codes stay as they were.
std::shared_ptr<MVInfrared> FavoriteKeys::copyCode(const MVInfrared& source, size_t priority) {
  auto code = source.copy();
  code->_id = MVDataManager::newStringID();
  code->_key_src_id = source._key_id;
  code->_priority = static_cast<int32_t>(priority);
  return code;
}

namespace {

// The digits of a number, most significant first (0 is the one digit 0);
// none for a negative number.
std::vector<int64_t> digitsOf(int64_t number) {
  std::vector<int64_t> digits;
  if (number < 0) return digits;
  int64_t rest = number;
  // The body runs once even for 0, which gives the one digit 0. For 105 the remainders come as 5,
  // 0, 1, and inserting each at the front leaves 1, 0, 5.
  do {
    digits.insert(digits.begin(), rest % 10);
    rest /= 10;
  } while (rest != 0);
  return digits;
}

bool holdsCode(const std::shared_ptr<MVIrKey>& key) {
  if (!key) return false;
  const auto codes = key->infrareds().value_or(FavoriteKeys::CodeList{});
  // An absent list counts as an empty one, and null entries do not count as codes.
  return std::any_of(codes.begin(), codes.end(), [](const auto& code) { return code != nullptr; });
}

}  // namespace

// Stops at the first digit that fails: for 205 with a codeless 0 key, 2 passes, 0 is reported and
// 5 is not looked at.
std::optional<std::string> FavoriteKeys::codelessDigit(int64_t number, const std::optional<KeyList>& keys) {
  for (int64_t digit : digitsOf(number)) {
    auto key = MVDataManager::findNumKey(digit, keys);
    if (!key) return std::to_string(digit);
    if (!holdsCode(key)) {
      const std::string name = mvkeynames::RemoteKeyNames(keys.value_or(KeyList{})).nameOf(key);
      return name.empty() ? std::to_string(digit) : name;
    }
  }
  return std::nullopt;
}

std::optional<std::string> FavoriteKeys::codelessStep(const KeyList& steps) {
  for (const auto& step : steps) {
    // A null step is passed over rather than refused, matching macroCodes, which adds nothing for
    // it.
    if (step && !holdsCode(step)) {
      // The step named as its own remote's screens name it.
      auto store = MVDataManager::sharedManager();
      // Steps may belong to different remotes, so each is looked up by its own controller id.
      // Without a store or a known remote the step is named on its own.
      const auto source = store ? store->getRemote(step->_controller_id) : nullptr;
      return source ? mvkeynames::RemoteKeyNames::of(source).nameOf(step)
                    : mvkeynames::RemoteKeyNames({step}).nameOf(step);
    }
  }
  return std::nullopt;
}

FavoriteKeys::CodeList FavoriteKeys::numToSignals(int64_t number, const std::optional<KeyList>& keys) {
  CodeList codes;
  for (int64_t digit : digitsOf(number)) {
    auto key = MVDataManager::findNumKey(digit, keys);
    if (!key) continue;
    for (const auto& code : key->infrareds().value_or(CodeList{})) {
      // The size is read before the push, so places count from 0 without gaps: two codes for the
      // first digit and one for the next get 0, 1, 2. In 11 the same key is copied twice, with
      // separate ids.
      if (code) codes.push_back(copyCode(*code, codes.size()));
    }
  }
  return codes;
}

FavoriteKeys::CodeList FavoriteKeys::macroCodes(const KeyList& steps) {
  CodeList codes;
  for (const auto& step : steps) {
    if (!step) continue;
    for (const auto& code : step->infrareds().value_or(CodeList{})) {
      if (code) codes.push_back(copyCode(*code, codes.size()));
    }
  }
  return codes;
}

bool FavoriteKeys::makeOwnFirst(const std::shared_ptr<MVRemote>& remote, bool* failed) {
  // Cleared before the early returns, so the caller does not read an old value.
  if (failed) *failed = false;
  if (!remote || remote->belongToCurrentUser()) return false;
  auto store = MVDataManager::sharedManager();
  // This does not set `failed`; storeFavoriteKey finds no store either and answers false, so the
  // favourite ends up unstored.
  if (!store) return false;
  if (!store->refreshRemote(remote)) {
    if (failed) *failed = true;
    return false;
  }
  return true;
}

std::shared_ptr<MVIrKey> FavoriteKeys::makeFavoriteKey(const std::string& name,
                                                       const std::optional<std::string>& remoteId, CodeList codes) {
  auto key = std::make_shared<MVIrKey>();
  key->_keyType = kFavoriteKeyType;
  key->_displayText = name;
  key->_id = MVDataManager::newStringID();
  key->_controller_id = remoteId;
  key->setInfrareds(std::move(codes));
  return key;
}

bool FavoriteKeys::storeFavoriteKey(const std::shared_ptr<MVIrKey>& key) {
  auto store = MVDataManager::sharedManager();
  if (!key || !store) return false;
  return store->runInTransaction([&] {
    for (const auto& code : key->infrareds().value_or(CodeList{})) {
      if (!code) continue;
      // Set before the save, so the stored code already points to its key.
      code->_key_id = key->_id;
      if (!store->saveInfrared(code)) return false;
    }
    return store->saveKey(key);
  });
}

namespace {

// The favourite on the user's own remote; not stored when the remote could
// not be made the user's own first.
FavoriteKeys::Added keyOf(const std::shared_ptr<MVRemote>& remote, const std::string& name,
                          FavoriteKeys::CodeList codes) {
  bool copyFailed = false;
  const bool copied = FavoriteKeys::makeOwnFirst(remote, &copyFailed);
  FavoriteKeys::Added added;
  if (copyFailed) {
    // The key is still handed back, with `stored` left false, so the caller can tell this from a
    // refusal.
    added.key = FavoriteKeys::makeFavoriteKey(name, remote->_id, std::move(codes));
    return added;
  }
  added.remoteCopied = copied;
  added.key = FavoriteKeys::makeFavoriteKey(name, remote->_id, std::move(codes));
  added.stored = FavoriteKeys::storeFavoriteKey(added.key);
  return added;
}

}  // namespace

FavoriteKeys::Added FavoriteKeys::addChannel(const std::shared_ptr<MVRemote>& remote, int64_t channel,
                                             const std::string& name) {
  if (!remote) return {};
  if (auto missing = codelessDigit(channel, remote->keys())) {
    Added refused;
    refused.codelessKey = std::move(missing);
    return refused;
  }
  // The copies are taken before keyOf touches the remote, so `_key_src_id` holds the key ids as
  // they stood until then.
  auto codes = numToSignals(channel, remote->keys());
  return keyOf(remote, name, std::move(codes));
}

FavoriteKeys::Added FavoriteKeys::addMacro(const std::shared_ptr<MVRemote>& remote, const KeyList& steps,
                                           const std::string& name) {
  if (!remote) return {};
  if (auto missing = codelessStep(steps)) {
    Added refused;
    refused.codelessKey = std::move(missing);
    return refused;
  }
  return keyOf(remote, name, macroCodes(steps));
}

}  // namespace remote
