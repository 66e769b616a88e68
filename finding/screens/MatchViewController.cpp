// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/MatchViewController.h"

#include <string>

MatchViewController::MatchViewController() : ui::SkeletonViewController("MatchViewController") {}

void MatchViewController::setNotAudioRemote(std::shared_ptr<MVRemote> remote) {
  notAudioRemote_ = std::move(remote);
  const std::string id = notAudioRemote_ ? notAudioRemote_->_id.value_or("") : std::string();
  record("setNotAudioRemote", notAudioRemote_ ? Json{{"id", id}} : Json());
  setDetail(notAudioRemote_ ? "Match again: " + notAudioRemote_->localeName() : std::string());
}
