// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/MVAirRemoteStateManager.h"

#include <mutex>

#include "model/MVRemote.h"
#include "platform/Bundle.h"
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
    synchronize();
  } catch (...) {
  }
}

std::string MVAirRemoteStateManager::getBundleId() { return platform::Bundle::main().bundleIdentifier(); }

std::string MVAirRemoteStateManager::storageKey() { return getBundleId() + ".morveksdk.air_state"; }

std::shared_ptr<MVAirRemoteState> MVAirRemoteStateManager::getAirRemoteState(
    const std::optional<std::string>& remoteId) {
  if (!remoteId) return nullptr;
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
  if (remoteId) stateMap_.erase(*remoteId);
}

void MVAirRemoteStateManager::synchronize() {
  try {
    Json map = Json::object();
    for (const auto& [id, state] : stateMap_) {
      if (state) map[id] = state->toJsonObject();
    }
    auto text = MVModel::jsonEncode(map);
    if (!text) return;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(storageKey(), *text);
    if (!defaults.synchronize()) {
      // Silence is right: the air conditioners' last states, kept in memory for
      // this run; the window's notice says the data folder.
    }
  } catch (...) {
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
