// SPDX-License-Identifier: GPL-3.0-or-later
// The match screen ("Match" of the storyboard "remote"): finds the right
// codes for an appliance by trying keys. For now a stand-in that records the
// remote whose codes did not work.
#pragma once

#include <memory>

#include "model/MVRemote.h"
#include "ui/widgets/SkeletonViewController.h"

class MatchViewController : public ui::SkeletonViewController {
 public:
  MatchViewController();

  // The remote that answered "No" to the key test; matching starts over for it.
  void setNotAudioRemote(std::shared_ptr<MVRemote> remote);
  const std::shared_ptr<MVRemote>& notAudioRemote() const { return notAudioRemote_; }

 private:
  std::shared_ptr<MVRemote> notAudioRemote_;
};
