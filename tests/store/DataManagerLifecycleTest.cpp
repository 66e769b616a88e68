// SPDX-License-Identifier: GPL-3.0-or-later
// The central store's life: opening and reopening both files, start-up
// loading, and the small shared services.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "StoreFixture.h"
#include "model/MVRecordLookup.h"

namespace store_test {
namespace {

// Exercises the central store from its first opening to a restart over saved data, start-up
// without usable files, and small helpers such as date texts, toasts and new ids. Two helper
// functions reach a database file through their own SQLite connection, so a test can plant a
// user_version before the store opens the file and later read what the store left on disk. Calling
// store() opens or reopens the files, so file state has to be planted before that call.
int userVersionOf(const std::string& path) {
  sqlite3* db = nullptr;
  // The result stays -1 when the open, the prepare or the step fails.
  int version = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      version = sqlite3_column_int(stmt, 0);
    }
    // Finalizing a null statement does nothing, so this also fits a failed prepare.
    sqlite3_finalize(stmt);
  }
  // SQLite can hand out a handle even when the open fails, so the close stands outside the success
  // branch.
  sqlite3_close(db);
  return version;
}

// A failed ASSERT ends only this helper; the calling test goes on.
void setUserVersion(const std::string& path, int version) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::string sql = "PRAGMA user_version=" + std::to_string(version);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

using LifecycleTest = StoreTest;

TEST_F(LifecycleTest, FirstCallOpensBothFilesAndStampsTheGuideVersion) {
  setUserVersion(documents_.guideDatabasePath(), 12);
  auto s = store();
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->isOpen());
  EXPECT_FALSE(s->db()->isClosed());
  EXPECT_FALSE(s->tvdb()->isClosed());
  EXPECT_EQ(s->tvdb()->userVersion(), MVDataManager::kGuideUserVersion);
  EXPECT_EQ(store().get(), s.get());
}

TEST_F(LifecycleTest, CloseThenNextCallReopensAndStampsAgain) {
  auto s = store();
  s->close();
  EXPECT_FALSE(s->isOpen());
  EXPECT_EQ(s->db(), nullptr);
  // Changed while the store has the file closed, so the check below passes only if reopening
  // stamps the version a second time.
  setUserVersion(documents_.guideDatabasePath(), 7);
  EXPECT_TRUE(store()->isOpen());
  EXPECT_EQ(userVersionOf(documents_.guideDatabasePath()), MVDataManager::kGuideUserVersion);
}

TEST_F(LifecycleTest, StartupLoadsTheDefaultSceneAndTheSelectedConfiguration) {
  {
    // The block drops this pointer before restart(), so the test keeps no hold on the store that
    // did the saving.
    auto s = store();
    auto config = std::make_shared<MVRoomConfig>();
    config->_city_id = 1101;
    config->_provider_id = 3;
    config->_remote_id = "box";
    EXPECT_TRUE(s->saveUserProviderConfig(config, {}));
  }
  restart();
  auto s = store();
  ASSERT_TRUE(s->curScene());
  EXPECT_EQ(s->curScene()->_id, std::optional<std::string>("8f2c4b6e1a3d4c5e9b7a6f0d2e4c8a1b"));
  ASSERT_EQ(s->sceneList().size(), 1u);
  ASSERT_TRUE(s->selectedUserProviderConfig());
  EXPECT_EQ(s->selectedUserProviderConfig()->_remote_id, std::optional<std::string>("box"));
}

TEST_F(LifecycleTest, RegistersItselfAsTheRecordLookup) {
  auto s = store();
  EXPECT_EQ(MVRecordLookup::current(), s.get());
  s->close();
  // A lookup through a record reopens the store first.
  auto machine = mvlookup::getMachineByMachineID("none");
  EXPECT_EQ(machine, nullptr);
  // The id matches no machine, so this check, not the null result, shows that the lookup reopened
  // the store.
  EXPECT_TRUE(s->isOpen());
}

// Among these cases only 1, 10 and 11 have an image of their own; the rest, negative and zero
// included, share the "other" image.
TEST_F(LifecycleTest, MachineImagesByType) {
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {-1, "machine_other_tag.png"}, {0, "machine_other_tag.png"},  {10, "machine_stb_tag.png"},
      {11, "machine_ott_tag.png"},   {12, "machine_other_tag.png"}, {13, "machine_other_tag.png"},
      {1, "machine_tv_tag.png"},
  };
  auto s = store();
  for (const auto& [type, image] : cases) EXPECT_EQ(s->getMachineImageByType(type), image) << type;
}

TEST_F(LifecycleTest, ScreenFactorFollowsDeviceFacts) {
  EXPECT_EQ(store()->getScreenFactor(), "375:667");
  auto facts = std::make_shared<platform::SettableDeviceFacts>();
  // Fractions are cut, not rounded: 414.6 becomes 414, where rounding would give 415.
  facts->setScreenSize({414.6, 736.2});
  platform::setDeviceFacts(facts);
  EXPECT_EQ(store()->getScreenFactor(), "414:736");
}

TEST_F(LifecycleTest, DeviceClassByPlatformName) {
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"iPad 2 (WiFi)", 1}, {"iPhone 4S", 1}, {"iPhone 6", 2}, {"Linux", 2}};
  auto facts = std::make_shared<platform::SettableDeviceFacts>();
  // The facts object is set once and then changed in place, so each round passes only if the store
  // asks for the name again.
  platform::setDeviceFacts(facts);
  for (const auto& [name, expected] : cases) {
    facts->setPlatformString(name);
    EXPECT_EQ(store()->getDeviceOrietation(), expected) << name;
  }
  // Fixed when the store was made, under the first name.
  EXPECT_EQ(store()->orientation(), 1);
  platform::setDeviceFacts(nullptr);
  EXPECT_EQ(store()->getDeviceOrietation(), 2);
}

TEST_F(LifecycleTest, DateTextsInLocalTime) {
  auto s = store();
  EXPECT_EQ(s->getDateString(std::nullopt), std::nullopt);
  EXPECT_EQ(s->getShortDateString(std::nullopt), std::nullopt);
  // The expected texts equal the UTC clock, so the test needs a local time zone without an offset
  // from UTC.
  const Date date = platform::dateFromMilliseconds(1451649600000LL);  // 2016-01-01 12:00:00 UTC
  EXPECT_EQ(s->getDateString(date), std::optional<std::string>("2016-01-01 12:00:00"));
  EXPECT_EQ(s->getShortDateString(date), std::optional<std::string>("2016-01-01"));
  // The current date follows the loop's clock, not the system's: 61 seconds after midnight reads
  // 00:01:01.
  loop_->advance(61000);
  EXPECT_EQ(s->getCurDateString(), "2016-01-01 00:01:01");
}

TEST_F(LifecycleTest, ToastsGoThroughTheToastSeam) {
  auto toast = std::make_shared<platform::RecordingTextToast>();
  platform::setTextToast(toast);
  // Only the address of this variable matters; it is compared with the view that was recorded.
  int view = 0;
  MVDataManager::showToast("a", &view);
  MVDataManager::showLongToast("b", &view);
  MVDataManager::showModalToast("c", nullptr);
  auto shown = toast->shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].message, "a");
  EXPECT_EQ(shown[0].seconds, 3);
  EXPECT_EQ(shown[0].view, &view);
  EXPECT_EQ(shown[1].seconds, 8);
  EXPECT_EQ(shown[2].seconds, 5);
}

TEST_F(LifecycleTest, NewStringIdsAre32LowerHexDigits) {
  const std::string id = MVDataManager::newStringID();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(id, MVDataManager::newStringID());
}

// Begins with neither database file in Documents, so each test decides which file appears and
// when.
class EmptyDocumentsTest : public StoreTest {
 protected:
  bool withShippedDatabases() const override { return false; }
};

TEST_F(EmptyDocumentsTest, StartsWithoutFilesCreatesNothingAndOpensThemLater) {
  auto s = store();
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->isOpen());
  EXPECT_TRUE(s->getSceneList().empty());
  EXPECT_TRUE(s->getAllRemotes().empty());
  EXPECT_TRUE(s->getProvinceList().empty());
  EXPECT_EQ(s->curScene(), nullptr);
  EXPECT_EQ(s->getRemote("x"), nullptr);
  EXPECT_FALSE(s->removeRemote("x"));
  // -2 means that no configuration is selected; GuideTest shows -1 for a channel without a number
  // in a selected one.
  EXPECT_EQ(s->getChannelNum(1), -2);
  // Checked after the reads above, because opening with SQLite's create flag would have left empty
  // files behind.
  EXPECT_FALSE(std::filesystem::exists(documents_.remoteDatabasePath()));
  EXPECT_FALSE(std::filesystem::exists(documents_.guideDatabasePath()));

  ASSERT_TRUE(documents_.copyShippedDatabases());
  auto again = store();
  // The store object made without files is the one that opens them later, so pointers already held
  // stay usable.
  EXPECT_EQ(again.get(), s.get());
  EXPECT_TRUE(again->isOpen());
  EXPECT_EQ(again->getSceneList().size(), 1u);
  EXPECT_FALSE(again->getProvinceList().empty());
}

TEST_F(EmptyDocumentsTest, ATablelessRemoteDatabaseDoesNotStopStartup) {
  ASSERT_TRUE(documents_.copyShippedDatabase("tv"));
  { std::ofstream(documents_.remoteDatabasePath()); }  // an empty file: no tables
  auto s = store();
  ASSERT_TRUE(s);
  // SQLite accepts a zero-length file as an empty database, so the open succeeds and only the
  // table reads come back empty.
  EXPECT_TRUE(s->isOpen());
  EXPECT_TRUE(s->getSceneList().empty());
  EXPECT_EQ(s->curScene(), nullptr);
  EXPECT_TRUE(s->remoteList().empty());
  EXPECT_EQ(s->getKeyImage(800), "white/");
}

}  // namespace
}  // namespace store_test
