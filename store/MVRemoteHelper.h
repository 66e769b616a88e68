// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a key press into the codes to send.
//
// - Ordinary remotes send the key's codes; keys whose codes come in halves
//   remarked "A" and "B" alternate between the halves, with one mark per
//   remote shared by all its toggle keys (the first press sends "B").
// - Air conditioners with a protocol send the code the encoder makes from
//   the whole state after the press has changed it.
// - Air conditioners with learned codes send the learned code that best fits
//   the changed state, moving the state on to a setting that has a code.
//
// The state object passed in is changed in place; nothing is stored. The
// toggle marks and the turn indexes live as long as the helper. Main thread
// only; nothing throws.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVAdvancedAirRemoteParam.h"
#include "model/MVAirRemoteState.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"

class MVRemoteHelper {
 public:
  using Codes = std::optional<std::vector<std::shared_ptr<MVInfrared>>>;

  static constexpr int kMarkA = 65;
  static constexpr int kMarkB = 66;

  // The helper of the process (also +[MVRemoteUtil getRemoteHelper]).
  static MVRemoteHelper* shared();

  // Codes of an ordinary key press (toggle rule); nil for a missing remote or
  // key, a remote without keys, a key without codes or a multi-state air
  // conditioner.
  Codes fetchRemoteInfrared(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key);
  // Codes of a favourite or macro key press: its copied codes step by step,
  // each step (the codes copied from one source key press) sent as that key
  // would send it, so a toggle key sends one half per step; nil for a key
  // without codes.
  Codes fetchFavoriteInfrared(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key);
  // Applies the press to the state, then: nil while the appliance is off
  // (unless the key is power), encoder codes for a protocol key, else the
  // learned code that fits.
  Codes fetchAirRemoteInfrared(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key,
                               const std::shared_ptr<MVAirRemoteState>& state);
  // Timer code of a protocol air conditioner (key 876, minutes > 0); leaves
  // the click count and the last key alone. nil otherwise.
  Codes fetchAirTimerInfrared(const std::shared_ptr<MVIrKey>& key, const std::shared_ptr<MVAirRemoteState>& state,
                              int minutes);
  // Code of a wanted state (smart-socket tasks).
  Codes fetchAirRemoteInfrared(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVAirRemoteState>& state,
                               const std::shared_ptr<MVAdvancedAirRemoteParam>& param);
  // The learned code that fits the state; may move the state on.
  Codes fetchDIYAirRemoteInfrared(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key,
                                  const std::shared_ptr<MVAirRemoteState>& state);
  // One-element list: the key's next code in turn; nil for a key without codes.
  Codes findAirInfraredByKey(const std::shared_ptr<MVIrKey>& key);

  // Applies a key press to the state.
  static void adjustAirState(const std::shared_ptr<MVAirRemoteState>& state, const std::shared_ptr<MVIrKey>& key);
  static void airQuickCool(const std::shared_ptr<MVAirRemoteState>& state);
  static void airQuickHot(const std::shared_ptr<MVAirRemoteState>& state);
  // Temperature limits: 16 and 31, or for a learned temperature key those of
  // its codes in the state's mode.
  static int getAirMinTemp(const std::shared_ptr<MVAirRemoteState>& state, const std::shared_ptr<MVIrKey>& key);
  static int getAirMaxTemp(const std::shared_ptr<MVAirRemoteState>& state, const std::shared_ptr<MVIrKey>& key);
  // Encoder codes of the state (power on also replays the last setting key).
  static Codes loadAirCodes(const std::shared_ptr<MVAirRemoteState>& state);
  static bool didDIYAirKeyHasValidIr(const std::shared_ptr<MVIrKey>& key);
  // The learned code of the state's mode closest in temperature (moves the
  // state's temperature to it), or nil.
  static std::shared_ptr<MVInfrared> findAirMinDiffTempInfrared(const std::shared_ptr<MVAirRemoteState>& state,
                                                                const std::shared_ptr<MVRemote>& remote);

  // Toggle mark per remote id (65 "A" / 66 "B"; missing means 65).
  std::map<std::string, int> remoteToggleState;
  // Index of the code sent last, per key id.
  std::map<std::string, int> airIrIndexMap;
};
