// SPDX-License-Identifier: GPL-3.0-or-later
// The self-made remote screen: makes a new remote or edits the learned
// signals of the store's current remote. For now a stand-in that records
// what it is told.
#pragma once

#include "ui/widgets/SkeletonViewController.h"

class DIYRemoteViewController : public ui::SkeletonViewController {
 public:
  DIYRemoteViewController();

  // YES: a new remote is made; NO: the store's current remote is edited.
  void setIsNewRemote(bool isNewRemote);
  bool isNewRemote() const { return isNewRemote_; }

 private:
  bool isNewRemote_ = false;
};
