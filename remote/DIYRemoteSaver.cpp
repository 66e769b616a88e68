// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/DIYRemoteSaver.h"

#include "store/MVDataManager.h"

namespace remote {

std::shared_ptr<MVRemote> DIYRemoteSaver::editedRemote() const {
  if (isNewRemote) return nullptr;
  auto store = MVDataManager::sharedManager();
  return store ? std::dynamic_pointer_cast<MVRemote>(store->curRemote()) : nullptr;
}

bool DIYRemoteSaver::checkModification() const { return true; }

bool DIYRemoteSaver::saveDIYRemote() { return false; }

std::shared_ptr<MVBrand> DIYRemoteSaver::typedBrand(const std::string&, const std::string&, int32_t) {
  return nullptr;
}

int DIYRemoteSaver::keyboardOverlap(double keyboardHeight, double top, double height, double scrollHeight) {
  return static_cast<int>(keyboardHeight + (top + height + 2) - scrollHeight);
}

std::optional<int> DIYRemoteSaver::keyboardOffset(double keyboardHeight, double top, double height,
                                                  double scrollHeight) {
  const int overlap = keyboardOverlap(keyboardHeight, top, height, scrollHeight);
  if (overlap < 1) return std::nullopt;
  return overlap;
}

}  // namespace remote
