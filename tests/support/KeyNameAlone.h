// SPDX-License-Identifier: GPL-3.0-or-later
// A key's name read alone, as a screen names it on a remote holding only
// that key (screens read a key's name through mvkeynames::RemoteKeyNames).
#pragma once

#include <memory>
#include <string>

#include "model/KeyNames.h"
#include "model/MVIrKey.h"

namespace testing_support {

inline std::string nameAlone(const std::shared_ptr<MVIrKey>& key) {
  return mvkeynames::RemoteKeyNames({key}).nameOf(key);
}

inline std::string nameAlone(const MVIrKey& key) { return nameAlone(std::make_shared<MVIrKey>(key)); }

}  // namespace testing_support
