// SPDX-License-Identifier: GPL-3.0-or-later
// The remote seeding program's logic over the fixture tables: which remote a
// machine type names, and storing a TV and an air conditioner in a data
// folder prepared as at launch, linked to the current scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../irengine/CipherTestUtil.h"
#include "app/StartUp.h"
#include "irengine/CodeCipher.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/IrDbFixture.h"
#include "support/ShippedDatabases.h"
#include "tools/remote-seed/RemoteSeed.h"

namespace {

using irdbtest::id0;
using irdbtest::id1;
using irdbtest::id7;

class RemoteSeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ir::resetEngineCipherForTesting(irtest::kTestKey, irtest::kTestReadings);
    tables_ = std::make_unique<ir::ScopedIrDbTables>(irdbtest::fixtureTables());
    MVDataManager::resetForTesting();
    platform::UserDefaults::resetForTesting(documents_.path().string());
  }
  void TearDown() override {
    MVDataManager::resetForTesting();
    tables_.reset();
  }

  std::vector<std::string> sceneRemoteIds() {
    auto store = MVDataManager::sharedManager();
    std::vector<std::string> ids;
    auto scene = store->curScene();
    if (!scene) return ids;
    for (const auto& remote : store->getRemotesBySceneID(scene->_id.value_or("")))
      ids.push_back(remote->_id.value_or(""));
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  testing_support::DocumentsFolder documents_;
  std::unique_ptr<ir::ScopedIrDbTables> tables_;
};

TEST_F(RemoteSeedTest, FirstRemoteOfEachNamedType) {
  struct Row {
    std::string name;
    std::optional<int> type;
    std::optional<std::string> id;
  };
  const std::vector<Row> rows = {
      {"tv", 1, id0(1, 0, 0, irdbtest::kSony)},
      {"air", 2, id0(2, 0, irdbtest::kAirProtocols.front(), irdbtest::kOther)},  // a protocol of the group
      {"stb", 5, id1(5, 0, 0, irdbtest::kSony)},                                 // only in kind 1
      {"slr", 7, id7(7, irdbtest::kSonyId, 1)},                                  // only in kind 7
      {"cam", 7, id7(7, irdbtest::kSonyId, 1)},
      {"fan", 3, std::nullopt},  // no such remote in the tables
      {"toaster", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"cam,slr", std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(remoteseed::machineTypeOfName(row.name), row.type);
    if (row.type) {
      EXPECT_EQ(remoteseed::firstRemoteId(ir::irDbTables(), *row.type), row.id);
    }
  }
}

// In an empty data folder the databases are made as at launch; the TV and
// the air conditioner (with the display template) are stored with their keys
// and linked to the current scene; an unknown name stores nothing.
TEST_F(RemoteSeedTest, StoresTvAndAirConditionerInTheCurrentScene) {
  startup::copyData();
  const auto results = remoteseed::seedRemotes({"tv", "air", "toaster", "fan"});
  ASSERT_EQ(results.size(), 4u);

  auto store = MVDataManager::sharedManager();
  // The air conditioner is the group's first protocol with the timer key: 680
  // (the key sets of 1 and 21 have none).
  const std::string tvId = id0(1, 0, 0, irdbtest::kSony),
                    airId = id0(2, 0, irdbtest::kAirProtocols[2], irdbtest::kOther);
  struct Row {
    size_t index;
    std::string id;
    int machineType;
  };
  for (const auto& row : std::vector<Row>{{0, tvId, 1}, {1, airId, 2}}) {
    SCOPED_TRACE(row.id);
    const auto& result = results[row.index];
    ASSERT_TRUE(result.remote) << result.error;
    EXPECT_FALSE(result.sceneName.empty());
    auto stored = store->getRemote(row.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->machine()->_machineType, row.machineType);
    EXPECT_FALSE(stored->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{}).empty());
    EXPECT_NE(remoteseed::describe(result).find(row.id), std::string::npos);
  }
  EXPECT_EQ(store->getRemote(airId)->_model_id, std::string(remoteseed::kAirTemplateWithDisplay));
  EXPECT_NE(store->getRemote(tvId)->_model_id, std::string(remoteseed::kAirTemplateWithDisplay));

  std::vector<std::string> expected = {tvId, airId};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sceneRemoteIds(), expected);
  // Listed with the user's own remotes, which the socket's thermostat and
  // the accessory's "Add" choose from.
  std::vector<std::string> own;
  for (const auto& remote : store->getDownloadRemotes()) own.push_back(remote->_id.value_or(""));
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, expected);

  for (size_t i : {2u, 3u}) {
    SCOPED_TRACE(results[i].name);
    EXPECT_FALSE(results[i].remote);
    EXPECT_FALSE(results[i].error.empty());
    EXPECT_NE(remoteseed::describe(results[i]).find("nothing stored"), std::string::npos);
  }
}

// Seeding again keeps one remote of each and one link.
TEST_F(RemoteSeedTest, SeedingTwiceKeepsOneOfEach) {
  startup::copyData();
  remoteseed::seedRemotes({"tv"});
  const auto again = remoteseed::seedRemotes({"tv"});
  ASSERT_TRUE(again[0].remote) << again[0].error;
  EXPECT_EQ(sceneRemoteIds(), std::vector<std::string>{id0(1, 0, 0, irdbtest::kSony)});
}

}  // namespace
