// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/FavoriteKeys.h"

#include "store/MVDataManager.h"

namespace remote {

std::shared_ptr<MVInfrared> FavoriteKeys::copyCode(const MVInfrared& source, size_t priority) {
  auto code = source.copy();
  code->_id = MVDataManager::newStringID();
  code->_key_src_id = source._key_id;
  code->_priority = static_cast<int32_t>(priority);
  return code;
}

FavoriteKeys::CodeList FavoriteKeys::numToSignals(int64_t, const std::optional<KeyList>&) { return {}; }

FavoriteKeys::CodeList FavoriteKeys::macroCodes(const KeyList&) { return {}; }

bool FavoriteKeys::makeOwnFirst(const std::shared_ptr<MVRemote>&) { return false; }

std::shared_ptr<MVIrKey> FavoriteKeys::makeFavoriteKey(const std::string&, const std::optional<std::string>&,
                                                       CodeList) {
  return nullptr;
}

bool FavoriteKeys::storeFavoriteKey(const std::shared_ptr<MVIrKey>&) { return false; }

FavoriteKeys::Added FavoriteKeys::addChannel(const std::shared_ptr<MVRemote>&, int64_t, const std::string&) {
  return {};
}

FavoriteKeys::Added FavoriteKeys::addMacro(const std::shared_ptr<MVRemote>&, const KeyList&, const std::string&) {
  return {};
}

}  // namespace remote
