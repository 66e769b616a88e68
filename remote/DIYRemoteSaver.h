// SPDX-License-Identifier: GPL-3.0-or-later
// Finishing a self-made remote: whether anything changed, and storing the
// remote with its machine, keys, codes and positions in the central store,
// linked to the current scene. Also the brand typed into the brand field and
// the keyboard overlap of the finishing form.
//
// The finishing screen fills the inputs and calls checkModification() and
// saveDIYRemote() on Done. Three ways of saving:
//  - new remote (isNewRemote, or the store's current item is not a remote):
//    new ids for the remote and the machine, owner the current user (or the
//    anonymous user);
//  - the user's own remote, in place: same ids; within one store transaction
//    the stored codes of every key are deleted, then the remote is written
//    with its current codes, so removed and replaced codes do not come back;
//  - another author's remote, copied: new records with new ids for the
//    remote, machine, keys, codes and positions (the original's records are
//    left as they are); in one store transaction the copy is stored, then
//    every scene link moves to it and the original is deleted; the
//    programme-guide references follow, and the copy takes the original's
//    place in the shown list and as the remote in use.
// Every key's codes (and, when copying, positions) are read into memory
// before any deletion. A save the store fails is rolled back and answers
// false, leaving every record the screens show as the store holds it; the
// next checkModification() then answers YES so Done can be tried again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVBrand.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "model/MVRemoteModel.h"

namespace remote {

class DIYRemoteSaver {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;

  // ---- inputs of the finishing screen
  KeyList diyKeys;                       // learned keys, then layout keys
  bool remoteKeyChanged = false;         // a key or code changed while learning
  int32_t machineType = 0;               // the appliance type
  bool isNewRemote = true;               // NO: the store's current remote is edited
  std::shared_ptr<MVRemoteModel> model;  // layout template (may be null)
  std::shared_ptr<MVBrand> brand;        // chosen or typed brand (may be null)
  std::string modelName;                 // model field, trimmed
  std::string remoteRemarks;             // comment, trimmed

  // The remote being edited: the store's current item when isNewRemote is NO
  // and that item is a remote; else null (the remote is saved as new).
  std::shared_ptr<MVRemote> editedRemote() const;

  // Whether finishing must store anything.
  bool checkModification() const;
  // Stores the remote. False when the store failed: nothing of it is kept.
  [[nodiscard]] bool saveDIYRemote();
  // The remote stored by the last successful save, else null.
  const std::shared_ptr<MVRemote>& savedRemote() const { return saved_; }

  // The brand typed into the brand field: nothing for an empty text (after
  // trimming) or the placeholder; else a new brand (not stored) named by the
  // trimmed text, with a new compact number, its pinyin and the tags of
  // `machineType`.
  static std::shared_ptr<MVBrand> typedBrand(const std::string& text, const std::string& placeholder,
                                             int32_t machineType);

  // How far the keyboard of height `keyboardHeight` covers a view at `top`
  // with `height` (2 points of room below it) in a scroll view of
  // `scrollHeight`, truncated to whole points.
  static int keyboardOverlap(double keyboardHeight, double top, double height, double scrollHeight);
  // The content offset (y) that uncovers the view: the overlap when it is 1
  // or more, else nothing (the offset stays).
  static std::optional<int> keyboardOffset(double keyboardHeight, double top, double height, double scrollHeight);

 private:
  // The machine type stored: the template's, else (no template) machineType.
  int32_t templateMachineType() const;

  std::shared_ptr<MVRemote> saved_;
  bool saveFailed_ = false;
};

}  // namespace remote
