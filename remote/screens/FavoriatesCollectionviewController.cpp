// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/FavoriatesCollectionviewController.h"

#include <string>

FavoriatesCollectionviewController::FavoriatesCollectionviewController()
    : ui::SkeletonViewController("FavoriatesCollectionviewController") {}

void FavoriatesCollectionviewController::setMacroKeys(std::shared_ptr<KeyList> macroKeys) {
  macroKeys_ = std::move(macroKeys);
  record("setMacroKeys", Json{{"count", macroKeys_ ? macroKeys_->size() : 0}});
}

void FavoriatesCollectionviewController::setRemote(std::shared_ptr<MVRemote> remote) {
  remote_ = std::move(remote);
  const std::string id = remote_ ? remote_->_id.value_or("") : std::string();
  record("setRemote", remote_ ? Json{{"id", id}} : Json());
  setDetail(remote_ ? "Favourites of " + remote_->localeName() : std::string());
}
