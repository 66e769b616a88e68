// SPDX-License-Identifier: GPL-3.0-or-later
// The believed state of every air conditioner, by remote id, kept in memory
// and written on request as one JSON text into the user defaults under
// "<bundle identifier>.morveksdk.air_state".
//
// The state answered is the one in the map: callers change it in place.
// Every state handed out is written once the main queue has run the turn it
// was handed out in (one write for a turn's changes, whatever the number of
// states), and a state forgotten or moved at once; synchronize() writes at
// once. A state made because none was stored is written only once it is
// changed, and nothing is written while no state differs from what was read
// or last written: a start that could not read the settings lays nothing
// over them. Each state found changed at a write, whoever changed it, is
// announced by kStateChangedNotification with its remote id ("remoteId"),
// for every screen showing it to draw it at once. Main thread only, apart
// from the creation of the single instance. The user-default store must
// outlive the instance, which synchronises when destroyed.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "model/MVAirRemoteState.h"

class MVAirRemoteStateManager {
 public:
  static std::shared_ptr<MVAirRemoteStateManager> sharedManager();
  // Synchronises and drops the single instance; the next sharedManager()
  // restores from the user defaults.
  static void resetForTesting();

  // An empty map, then restore().
  MVAirRemoteStateManager();
  ~MVAirRemoteStateManager();
  MVAirRemoteStateManager(const MVAirRemoteStateManager&) = delete;
  MVAirRemoteStateManager& operator=(const MVAirRemoteStateManager&) = delete;

  // The remote on screen, set by the remote screen.
  std::optional<std::string> currentRemoteId;

  // The state of that remote; made (default state of a remote known only by
  // its id) and kept when missing. Null for an absent id.
  std::shared_ptr<MVAirRemoteState> getAirRemoteState(const std::optional<std::string>& remoteId);
  std::shared_ptr<MVAirRemoteState> currentState();
  // Forgets one state, and writes the map.
  void removeAirRemoteState(const std::optional<std::string>& remoteId);
  // Keeps the state of `from` under `to` (a remote given a new id), then
  // synchronises. Nothing when `from` has no state.
  void moveAirRemoteState(const std::optional<std::string>& from, const std::optional<std::string>& to);
  // Writes the whole map into the user defaults now, when anything changed;
  // whether it is kept. A refusal leaves the states as they are in memory
  // (the appliance holds what was sent) and is the caller's to say.
  [[nodiscard]] bool synchronize();
  // The notification of a state changed (see above).
  static constexpr const char* kStateChangedNotification = "MVAirRemoteStateChanged";
  // The user-default key of the map.
  static std::string storageKey();
  static std::string getBundleId();

  const std::map<std::string, std::shared_ptr<MVAirRemoteState>>& stateMap() const { return stateMap_; }

 private:
  void restore();
  // A write of the map once the main queue has run this turn.
  void writeAfterThisTurn();

  std::map<std::string, std::shared_ptr<MVAirRemoteState>> stateMap_;
  // Each state as last read, made or announced.
  std::map<std::string, Json> seen_;
  // States made because none was stored, unchanged since: not written.
  std::set<std::string> untouched_;
  // The map as last read or written (none: nothing read).
  std::optional<std::string> written_;
  // Alive as long as the instance: the scheduled write finds it through it.
  std::shared_ptr<MVAirRemoteStateManager*> self_ = std::make_shared<MVAirRemoteStateManager*>(this);
  bool writeScheduled_ = false;
};
