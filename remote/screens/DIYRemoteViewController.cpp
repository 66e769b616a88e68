// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/DIYRemoteViewController.h"

DIYRemoteViewController::DIYRemoteViewController() : ui::SkeletonViewController("DIYRemoteViewController") {}

void DIYRemoteViewController::setIsNewRemote(bool isNewRemote) {
  isNewRemote_ = isNewRemote;
  record("setIsNewRemote", Json(isNewRemote));
  setDetail(isNewRemote ? "A new remote." : "Edits the current remote.");
}
