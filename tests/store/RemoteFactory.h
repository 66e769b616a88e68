// SPDX-License-Identifier: GPL-3.0-or-later
// Remote trees for the store tests.
#pragma once

#include <memory>
#include <string>

#include "store/MVDataManager.h"

namespace store_test {

// A remote of `keyCount` keys, each with one position and `codesPerKey`
// codes (priorities given in descending order), a machine of `machineType`
// with a brand, and an author when `authorId` is not empty. Ids of the codes
// and positions are left empty.
inline std::shared_ptr<MVRemote> makeRemote(const std::string& id, int keyCount = 2, int codesPerKey = 2,
                                            int32_t machineType = 1, const std::string& authorId = "author-1") {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  remote->_name = "remote " + id;
  remote->_machine_id = "machine-" + id;
  remote->_lastUseTime = "2016-01-01 00:00:00";
  auto machine = std::make_shared<MVMachine>();
  machine->_id = remote->_machine_id;
  machine->_machineType = machineType;
  machine->_brand_number = "BR-" + id;
  auto brand = std::make_shared<MVBrand>();
  brand->_brand_number = machine->_brand_number;
  brand->_brand_en = "Brand " + id;
  machine->setBrand(brand);
  remote->setMachine(machine);
  if (!authorId.empty()) {
    auto author = std::make_shared<MVUser>();
    author->_id = authorId;
    author->_nickName = "first name";
    remote->_author_id = authorId;
    remote->setAuthor(author);
  }
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (int k = 0; k < keyCount; ++k) {
    auto key = std::make_shared<MVIrKey>();
    key->_id = id + "-key-" + std::to_string(k);
    key->_controller_id = id;
    key->_keyType = k;
    auto position = std::make_shared<MVKeyPosition>();
    position->_key_id = key->_id;
    position->_irow = k;
    key->setPositions(std::vector<std::shared_ptr<MVKeyPosition>>{position});
    std::vector<std::shared_ptr<MVInfrared>> codes;
    for (int c = 0; c < codesPerKey; ++c) {
      auto code = std::make_shared<MVInfrared>();
      code->_key_id = key->_id;
      code->_priority = codesPerKey - c;
      code->_freq = 38000;
      code->_infraredValue = Bytes{static_cast<uint8_t>(k), static_cast<uint8_t>(c)};
      codes.push_back(code);
    }
    key->setInfrareds(codes);
    keys.push_back(key);
  }
  remote->setKeys(keys);
  return remote;
}

inline int64_t countRows(MVDataManager& store, const std::string& sql, const std::vector<Json>& args = {}) {
  auto db = store.db();
  return db ? db->getLong(sql, args) : -1;
}

}  // namespace store_test
