// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/RemoteShowViewController.h"

namespace {

constexpr const char* kNoRemote = "No remote is shown: add one to use it here.";

}  // namespace

RemoteShowViewController::RemoteShowViewController() : ui::SkeletonViewController("RemoteShowViewController") {
  setDetail(kNoRemote);
}

// The label names the remote given, or says that there is none to show.
void RemoteShowViewController::showRemote(std::shared_ptr<MVBaseRemote> remote) {
  remote_ = std::move(remote);
  const std::string name = remote_ ? remote_->localeName() : std::string();
  record("showRemote", remote_ ? Json{{"localeName", name}} : Json());
  setDetail(remote_ ? "Remote: " + name : std::string(kNoRemote));
}

void RemoteShowViewController::showMenuHandler() { record("showMenuHandler"); }
