// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MVLiteRemote.h"

#include <algorithm>

void MVLiteKey::sortInfrareds() {
  if (!infrareds || infrareds->size() < 2) return;
  // Null entries sort last; they never come from the key map.
  std::stable_sort(infrareds->begin(), infrareds->end(),
                   [](const std::shared_ptr<MVLiteInfrared>& a, const std::shared_ptr<MVLiteInfrared>& b) {
                     // True only for a real entry against a null one. Two nulls compare as equal,
                     // which keeps the strict ordering that stable_sort requires.
                     if (!a || !b) return a && !b;
                     if (a->func != b->func) return a->func < b->func;
                     // As (func, mark), the codes (2,1), (1,2), (1,1) become (1,1), (1,2), (2,1).
                     return a->mark < b->mark;
                   });
}

void MVLiteRemote::sortKeys() {
  if (!keys || keys->size() < 2) return;
  std::stable_sort(keys->begin(), keys->end(),
                   [](const std::shared_ptr<MVLiteKey>& a, const std::shared_ptr<MVLiteKey>& b) {
                     // Nulls go last here too, and neither key is dereferenced unless both exist.
                     if (!a || !b) return a && !b;
                     return a->location < b->location;
                   });
}

int32_t MVLiteRemote::getDefaultStoreLocation(int32_t machineType) {
  switch (machineType) {
    case 1:
      return kStoreTv;
    case 2:
      return kStoreAir;
    case 5:
    case 10:
    case 11:
      return kStoreSetTopBox;
    default:
      return kStoreOther;
  }
}

int32_t MVLiteRemote::effectiveStoreLocation() const {
  // With type 1, a storeLoc of 0 or 5 gives 1, while a storeLoc of 4 is kept.
  return storeLoc >= kStoreTv && storeLoc <= kStoreOther ? storeLoc : getDefaultStoreLocation(type);
}
