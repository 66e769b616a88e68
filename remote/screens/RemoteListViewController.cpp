// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/RemoteListViewController.h"

RemoteListViewController::RemoteListViewController() : ui::SkeletonViewController("RemoteListViewController") {
  setDetail("The remote list of the current scene.");
}

void RemoteListViewController::sceneAction() { record("sceneAction"); }
