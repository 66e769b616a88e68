// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture of the key layout planner tests: the store over fresh copies of the
// shipped databases, a device profile chosen per test, and fixture remotes
// stored with their keys so the planner reads them back like real ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/DeviceProfile.h"
#include "remote/KeyLayoutPlanner.h"
#include "store/StoreFixture.h"

namespace planner_test {

inline constexpr const char* kTvTemplate = "3ec3b70802724cfe9e07a6ded347f9b7";
inline constexpr const char* kOtherTemplate = "43d5e2065bb211e28a908f954081c454";
// The host view of the remote screen on the phone preset.
inline constexpr double kPhoneHostWidth = 375;
inline constexpr double kPhoneHostHeight = 667;

struct KeySeed {
  int32_t type;
  std::string id;
  std::string displayText = {};
};

// Stores a remote with one usable key per seed in `store` and reads it back.
// Key ids default to "<remote>-<type>".
inline std::shared_ptr<MVRemote> storeRemote(MVDataManager& store, const std::string& id, int32_t machineType,
                                             const std::optional<std::string>& modelId, const std::vector<KeySeed>& seeds) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  remote->_model_id = modelId;
  remote->_machine_id = "machine-" + id;
  auto machine = std::make_shared<MVMachine>();
  machine->_id = remote->_machine_id;
  machine->_machineType = machineType;
  remote->setMachine(machine);
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (const auto& seed : seeds) {
    auto key = std::make_shared<MVIrKey>();
    key->_id = seed.id.empty() ? id + "-" + std::to_string(seed.type) : seed.id;
    key->_controller_id = id;
    key->_keyType = seed.type;
    key->_protocol = 1;  // usable without codes
    if (!seed.displayText.empty()) key->_displayText = seed.displayText;
    keys.push_back(key);
  }
  remote->setKeys(keys);
  EXPECT_TRUE(store.saveCompletedRemote(remote));
  return store.getRemote(id);
}

// The TV remote of the template layout: the template's keys (822 optional),
// the digits, 803, 805, 841 (not in the template) and the user-defined key
// -100 "Lamp".
inline std::vector<KeySeed> tvSeeds(bool with822 = true) {
  std::vector<int32_t> list = {800, 804, 822, 817, 818, 819, 820, 821, 823, 807, 808, 809, 810, 801, 803, 805, 841};
  for (int32_t d = 0; d <= 9; ++d) list.push_back(d);
  std::vector<KeySeed> seeds;
  for (int32_t t : list) {
    if (t != 822 || with822) seeds.push_back({t, ""});
  }
  seeds.push_back({-100, "", "Lamp"});
  return seeds;
}

class PlannerTest : public store_test::StoreTest {
 protected:
  void TearDown() override {
    platform::setDeviceProfile(platform::DeviceProfile::phone());
    store_test::StoreTest::TearDown();
  }

  void usePad() { platform::setDeviceProfile(platform::DeviceProfile::pad()); }

  // Stores a remote with one usable key per seed. Key ids default to
  // "<remote>-<type>".
  std::shared_ptr<MVRemote> storeRemote(const std::string& id, int32_t machineType,
                                        const std::optional<std::string>& modelId, const std::vector<KeySeed>& seeds) {
    return planner_test::storeRemote(*store(), id, machineType, modelId, seeds);
  }

  static std::vector<KeySeed> types(const std::vector<int32_t>& list) {
    std::vector<KeySeed> seeds;
    for (int32_t t : list) seeds.push_back({t, ""});
    return seeds;
  }

  void savePosition(const std::string& keyId, int32_t col, int32_t row) {
    auto position = std::make_shared<MVKeyPosition>();
    position->_key_id = keyId;
    position->_icol = col;
    position->_irow = row;
    ASSERT_TRUE(store()->saveKeyPosition(position));
  }

  void saveTemplatePosition(const std::string& modelId, int32_t keyType, int32_t col, int32_t row) {
    auto position = std::make_shared<MVModelPosition>();
    position->_model_id = modelId;
    position->_keyType = keyType;
    position->_icol = col;
    position->_irow = row;
    ASSERT_TRUE(store()->saveKeyModelPosition(position));
  }

  static remote::KeyLayoutPlanner plan(const std::shared_ptr<MVRemote>& remote, double width = kPhoneHostWidth,
                                       double height = kPhoneHostHeight) {
    remote::KeyLayoutPlanner planner(width, height);
    planner.showLayout(remote);
    return planner;
  }

  static std::vector<remote::PlacedContainer> placed(const remote::KeyLayoutPlanner& planner) {
    return planner.placedContainers();
  }

  // The container holding a button of that key type, or null.
  static const remote::ContainerSpec* containerOf(const remote::KeyLayoutPlanner& planner, int32_t keyType) {
    for (const auto& c : planner.containers()) {
      for (const auto& b : c.buttons) {
        if (b.keyType == keyType) return &c;
      }
    }
    return nullptr;
  }

  static const remote::KeyButtonSpec* buttonOf(const remote::KeyLayoutPlanner& planner, int32_t keyType) {
    const auto* c = containerOf(planner, keyType);
    if (!c) return nullptr;
    for (const auto& b : c->buttons) {
      if (b.keyType == keyType) return &b;
    }
    return nullptr;
  }
};

}  // namespace planner_test
