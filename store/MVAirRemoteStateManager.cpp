// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/MVAirRemoteStateManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "model/MVRemote.h"
#include "platform/Bundle.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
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
  if (old && !old->synchronize()) {
    // Silence is right: a test's reset; the refusal passed the settings
    // store's refusal path.
  }
}

MVAirRemoteStateManager::MVAirRemoteStateManager() { restore(); }

MVAirRemoteStateManager::~MVAirRemoteStateManager() {
  try {
    self_.reset();
    if (!synchronize()) {
      // Silence is right: the application is ending; every key whose state
      // was refused said so where it was pressed.
    }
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
    if (!(*self)->synchronize()) {
      // Silence is right: a state changed in place by a caller that writes
      // nothing itself; the screen that sent the state says its refusal.
    }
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
  seen_[*remoteId] = state->toJsonObject();
  untouched_.insert(*remoteId);
  return state;
}

std::shared_ptr<MVAirRemoteState> MVAirRemoteStateManager::currentState() {
  return getAirRemoteState(currentRemoteId);
}

void MVAirRemoteStateManager::removeAirRemoteState(const std::optional<std::string>& remoteId) {
  if (!remoteId || stateMap_.erase(*remoteId) == 0) return;
  seen_.erase(*remoteId);
  untouched_.erase(*remoteId);
  if (!synchronize()) {
    // Silence is right: a forgotten remote's state; at worst it is read
    // again for a remote that is gone.
  }
}

bool MVAirRemoteStateManager::synchronize() {
  std::vector<std::string> changed;
  bool kept = false;
  try {
    Json map = Json::object();
    for (const auto& [id, state] : stateMap_) {
      if (!state) continue;
      Json now = state->toJsonObject();
      auto seen = seen_.find(id);
      if (seen == seen_.end() || seen->second != now) {
        changed.push_back(id);
        untouched_.erase(id);
        seen_[id] = now;
      }
      if (!untouched_.count(id)) map[id] = std::move(now);
    }
    auto text = MVModel::jsonEncode(map);
    if (text) {
      auto& defaults = platform::UserDefaults::standard();
      // A refused write was taken back by the store, so what it holds tells
      // whether this map still has to be written.
      if (written_ == *text || defaults.stringForKey(storageKey()) == *text) {
        kept = true;  // in the file already
      } else {
        kept = defaults.setString(storageKey(), *text);
        if (kept) written_ = *text;
      }
    }
  } catch (...) {
    kept = false;
  }
  for (const auto& id : changed)
    platform::NotificationCenter::defaultCenter().post(kStateChangedNotification, {}, {{"remoteId", id}});
  return kept;
}

void MVAirRemoteStateManager::restore() {
  // Nothing read is nothing to write: an empty map is not laid over
  // settings that could not be read.
  written_ = MVModel::jsonEncode(Json::object());
  try {
    auto text = platform::UserDefaults::standard().stringForKey(storageKey());
    if (!text) return;
    auto decoded = MVModel::jsonDecode(*text);
    if (!decoded || !decoded->is_object()) return;
    Json map = Json::object();
    for (auto it = decoded->begin(); it != decoded->end(); ++it) {
      auto state = std::make_shared<MVAirRemoteState>();
      state->initWithDictionary(it.value());
      stateMap_[it.key()] = state;
      seen_[it.key()] = map[it.key()] = state->toJsonObject();
    }
    written_ = MVModel::jsonEncode(map);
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
  // Moved as it was: announced under its new id only when it changes.
  seen_.erase(*from);
  seen_[*to] = state->toJsonObject();
  if (untouched_.erase(*from) > 0) untouched_.insert(*to);
  else untouched_.erase(*to);
  if (currentRemoteId == from) currentRemoteId = to;
  if (!synchronize()) {
    // Silence is right: the move follows a stored change of the remote's
    // id, said by its own screen; the state stays with the remote for this
    // run.
  }
}
