// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites of a remote ("Favoriate" of the storyboard "remote"): for
// now a stand-in that records the macro-key list and the remote it is given.
#pragma once

#include <memory>
#include <vector>

#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "ui/widgets/SkeletonViewController.h"

class FavoriatesCollectionviewController : public ui::SkeletonViewController {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;

  FavoriatesCollectionviewController();

  // The layout's own list: keys added here show on the remote screen.
  void setMacroKeys(std::shared_ptr<KeyList> macroKeys);
  const std::shared_ptr<KeyList>& macroKeys() const { return macroKeys_; }
  void setRemote(std::shared_ptr<MVRemote> remote);
  const std::shared_ptr<MVRemote>& remote() const { return remote_; }

 private:
  std::shared_ptr<KeyList> macroKeys_;
  std::shared_ptr<MVRemote> remote_;
};
