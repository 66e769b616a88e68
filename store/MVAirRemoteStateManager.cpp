// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/MVAirRemoteStateManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "model/MVRemote.h"
#include "platform/Bundle.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

namespace {

std::mutex& instanceMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}

std::shared_ptr<MVAirRemoteStateManager>& instanceSlot() {
  static auto* slot = new std::shared_ptr<MVAirRemoteStateManager>();
  return *slot;
}

}  // namespace

std::shared_ptr<MVAirRemoteStateManager> MVAirRemoteStateManager::sharedManager() {
  std::lock_guard<std::mutex> lock(instanceMutex());
  if (!instanceSlot()) instanceSlot() = std::make_shared<MVAirRemoteStateManager>();
  return instanceSlot();
}

void MVAirRemoteStateManager::resetForTesting() {
  std::shared_ptr<MVAirRemoteStateManager> old;
  {
    std::lock_guard<std::mutex> lock(instanceMutex());
    old.swap(instanceSlot());
  }
  if (old) old->synchronize();
}

MVAirRemoteStateManager::MVAirRemoteStateManager() { restore(); }

MVAirRemoteStateManager::~MVAirRemoteStateManager() {
  try {
    self_.reset();
    synchronize();
  } catch (...) {
  }
}

void MVAirRemoteStateManager::writeAfterThisTurn() {
  if (writeScheduled_) return;
  writeScheduled_ = true;
  std::weak_ptr<MVAirRemoteStateManager*> alive = self_;
  platform::mainQueue().async([alive] {
    const auto self = alive.lock();
    if (!self) return;
    (*self)->writeScheduled_ = false;
    (*self)->synchronize();
  });
}

std::string MVAirRemoteStateManager::getBundleId() { return platform::Bundle::main().bundleIdentifier(); }

std::string MVAirRemoteStateManager::storageKey() { return getBundleId() + ".morveksdk.air_state"; }

std::shared_ptr<MVAirRemoteState> MVAirRemoteStateManager::getAirRemoteState(
    const std::optional<std::string>& remoteId) {
  if (!remoteId) return nullptr;
  // The caller may change it in place: what it does this turn is written.
  writeAfterThisTurn();
  auto it = stateMap_.find(*remoteId);
  if (it != stateMap_.end() && it->second) return it->second;
  auto remote = std::make_shared<MVRemote>();
  remote->_id = remoteId;
  auto state = std::make_shared<MVAirRemoteState>();
  state->initWithRemote(remote);
  stateMap_[*remoteId] = state;
  return state;
}

std::shared_ptr<MVAirRemoteState> MVAirRemoteStateManager::currentState() {
  return getAirRemoteState(currentRemoteId);
}

void MVAirRemoteStateManager::removeAirRemoteState(const std::optional<std::string>& remoteId) {
  if (remoteId && stateMap_.erase(*remoteId) > 0) synchronize();
}

bool MVAirRemoteStateManager::synchronize() {
  try {
    Json map = Json::object();
    for (const auto& [id, state] : stateMap_) {
      if (state) map[id] = state->toJsonObject();
    }
    auto text = MVModel::jsonEncode(map);
    if (!text) return false;
    auto& defaults = platform::UserDefaults::standard();
    const std::vector<std::string> refused = defaults.refusedKeys();
    if (defaults.stringForKey(storageKey()) == *text &&
        std::find(refused.begin(), refused.end(), storageKey()) == refused.end())
      return true;  // in the file already
    // A refusal needs no word here: the air conditioners' last states are
    // kept in memory for this run, and the settings store's refusal path
    // says the data folder in the window.
    return defaults.setString(storageKey(), *text);
  } catch (...) {
    return false;
  }
}

void MVAirRemoteStateManager::restore() {
  try {
    auto text = platform::UserDefaults::standard().stringForKey(storageKey());
    if (!text) return;
    auto decoded = MVModel::jsonDecode(*text);
    if (!decoded || !decoded->is_object()) return;
    for (auto it = decoded->begin(); it != decoded->end(); ++it) {
      auto state = std::make_shared<MVAirRemoteState>();
      state->initWithDictionary(it.value());
      stateMap_[it.key()] = state;
    }
  } catch (...) {
  }
}

void MVAirRemoteStateManager::moveAirRemoteState(const std::optional<std::string>& from,
                                                 const std::optional<std::string>& to) {
  if (!from || !to || *from == *to) return;
  auto it = stateMap_.find(*from);
  if (it == stateMap_.end() || !it->second) return;
  auto state = it->second;
  stateMap_.erase(it);
  state->_remote_id = to;
  stateMap_[*to] = state;
  if (currentRemoteId == from) currentRemoteId = to;
  synchronize();
}
