// SPDX-License-Identifier: GPL-3.0-or-later
// The TV remote of the key layout benchmarks, stored in the current store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/Kept.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "store/MVDataManager.h"

namespace bench_support {

// A TV remote of the TV template: its 25 template keys and groups, the
// digits, and further keys up to `count` (extended keys).
inline std::shared_ptr<MVRemote> tvRemote(const std::string& id, int count) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  remote->_model_id = "3ec3b70802724cfe9e07a6ded347f9b7";
  remote->_machine_id = "machine-" + id;
  auto machine = std::make_shared<MVMachine>();
  machine->_id = remote->_machine_id;
  machine->_machineType = 1;
  remote->setMachine(machine);
  std::vector<int32_t> types = {800, 804, 822, 817, 818, 819, 820, 821, 823, 807, 808, 809, 810, 801, 803, 805};
  for (int32_t d = 0; d <= 9; ++d) types.push_back(d);
  for (int32_t t = 832; static_cast<int>(types.size()) < count; ++t) types.push_back(t < 852 ? t : -(t - 851) - 100);
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (int32_t type : types) {
    auto key = std::make_shared<MVIrKey>();
    key->_id = id + "-" + std::to_string(type);
    key->_controller_id = id;
    key->_keyType = type;
    key->_protocol = 1;
    keys.push_back(key);
  }
  remote->setKeys(keys);
  bench_support::kept(MVDataManager::sharedManager()->saveCompletedRemote(remote), "remote");
  return remote;
}

}  // namespace bench_support
