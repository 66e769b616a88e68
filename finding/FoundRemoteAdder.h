// SPDX-License-Identifier: GPL-3.0-or-later
// The store side of adding a remote the user found (by a match, a search or
// a TV operator): storing it, its model name, linking it to the current
// scene and replacing a remote that was added untested. Each finding screen
// calls these steps in its own order.
//
// Works on MVDataManager::sharedManager(); main thread only; nothing throws.
#pragma once

#include <memory>
#include <string>

#include "model/MVRemote.h"

class FoundRemoteAdder {
 public:
  // The model name offered, and stored for a name left empty.
  static constexpr const char* kDefaultModelName = "001";

  // Marks the remote downloaded (source type 1) and stores it with its
  // machine, author, keys, key positions and codes in one transaction.
  // Whether it was stored (the store's lastWriteFaultText() says why not).
  [[nodiscard]] static bool store(const std::shared_ptr<MVRemote>& remote);
  // Whether the user is to be asked for the model name: the remote has a
  // machine (one with an id) whose model name was generated.
  static bool needsModelName(const std::shared_ptr<MVRemote>& remote);
  // The trimmed text, or "001" when nothing is left, becomes the model name
  // of the remote's machine, which is stored again. Whether it was stored:
  // when not, the machine keeps the name it had (the stored one) and the
  // store's lastWriteFaultText() says why.
  [[nodiscard]] static bool setModelName(const std::shared_ptr<MVRemote>& remote, const std::string& text);
  // The same name given to the machine in memory only, for storeAndLink.
  static void nameModel(const std::shared_ptr<MVRemote>& remote, const std::string& text);
  // Marks the remote downloaded and stores it whole, linked to the current
  // scene, in one transaction (store() and link() in one): all of it or
  // nothing. Only once it is committed is it shown and "updateRemoteList"
  // posted. False when any row failed (the store's lastWriteFaultText() says
  // why); its id is then not left on the untested list.
  // `untestedMark` false: not listed as untested (as addToCurrentScene).
  [[nodiscard]] static bool storeAndLink(const std::shared_ptr<MVRemote>& remote, bool untestedMark = true);
  // Links the remote to the current scene (the remote list shows it;
  // "updateRemoteList" is posted). Without a usable emitter its id joins the
  // user default "NotAudioRemoteIdList" in the same transaction: a list that
  // cannot be written fails the link.
  // Whether the link was stored.
  [[nodiscard]] static bool link(const std::shared_ptr<MVRemote>& remote);
  // Links the remote to the current scene as link() does, without listing
  // it as untested (a remote recommended for the user's TV operator).
  [[nodiscard]] static bool addToCurrentScene(const std::shared_ptr<MVRemote>& remote);
  // The remote of the current scene's list whose id equals `remoteId`
  // ignoring case; null when none.
  static std::shared_ptr<MVRemote> findInCurrentScene(const std::string& remoteId);
  // The untested remote gives way to the remote found, once that one is
  // stored and linked: its id leaves "NotAudioRemoteIdList" and, when the
  // remote found is another one (ids differ ignoring case), it is unlinked from the
  // current scene (and deleted when no scene links it any more), all in one
  // transaction (the caller's, when one runs). Nothing for no untested
  // remote. Whether it was stored (lastWriteFault() says why not).
  [[nodiscard]] static bool replaceUntested(const std::shared_ptr<MVRemote>& untested, const std::string& foundId);
  // Whether the current emitter is connected while earphone mode is off.
  static bool usableEmitter();
};
