// SPDX-License-Identifier: GPL-3.0-or-later
// Changes that meet a full disk (a file-size limit) or a read-only data
// folder: each is refused whole, its fault is kept for the screen that asked,
// the window notice is posted once, and the remote database holds exactly
// what it held before (no orphan keys, codes or links). Once space is freed
// the same change goes through.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/RemoteFactory.h"
#include "store/StoreFixture.h"
#include "finding/CloudSync.h"
#include "finding/FoundRemoteAdder.h"
#include "platform/DataFolderNotice.h"
#include "remote/FavoriteKeys.h"
#include "remote/KeyLayoutPlanner.h"
#include "store/WriteFailure.h"
#include "support/FolderFaults.h"
#include "support/TempDir.h"
#include "tv/MVRoomConfigSetting.h"

namespace store_test {
namespace {

// Every row of every table of the file, read through a connection of its own.
std::string dumpDatabase(const std::string& path) {
  auto db = MVSQLiteDatabase::create();
  if (!db->open(path, SQLITE_OPEN_READONLY)) return "<not opened>";
  std::string out;
  for (const auto& name : db->fetchArray("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
    const std::string table = name.get<std::string>();
    std::vector<std::string> rows;
    for (const auto& row : db->fetchAll("SELECT * FROM `" + table + "`")) rows.push_back(row.values().dump());
    std::sort(rows.begin(), rows.end());
    out += table + ": " + std::to_string(rows.size()) + " rows\n";
    for (const auto& row : rows) out += "  " + row + "\n";
  }
  return out;
}

// One change a user makes; `check` looks at the store after it went through.
struct Change {
  const char* name;
  std::function<bool(MVDataManager&)> make;
  std::function<void(MVDataManager&)> check;
};

class FailedWritesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto s = store();
    // A remote of someone else's in the current scene: a favourite on it
    // makes the user's own copy first.
    auto shown = makeRemote("shown", 3, 2, 1, "author-1");
    ASSERT_TRUE(s->saveCompletedRemote(shown));
    ASSERT_TRUE(s->addRemoteToScene(s->getRemote("shown"), s->curScene()));
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver(this, "updateRemoteList", [this](const platform::Notification&) {
      ++listUpdates_;
      // Announced only once committed.
      EXPECT_FALSE(store()->db()->isInTransaction());
    });
    centre.addObserver(this, kDataFolderWriteFailedNotification, [this](const platform::Notification& n) {
      auto it = n.userInfo.find("text");
      notices_.push_back(it == n.userInfo.end() ? "" : std::any_cast<std::string>(it->second));
    });
    listUpdates_ = 0;
    DataFolderNotice::resetForTesting();
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    StoreTest::TearDown();
  }

  std::string snapshot() { return dumpDatabase(documents_.remoteDatabasePath()); }

  static std::vector<Change> changes() {
    return {
        {"adding a remote found",
         [](MVDataManager&) { return FoundRemoteAdder::storeAndLink(makeRemote("found", 40, 3, 2, "author-2")); },
         [](MVDataManager& s) {
           EXPECT_TRUE(s.getRemote("found"));
           EXPECT_EQ(s.getKeysByCtrlID("found").size(), 40u);
           EXPECT_TRUE(s.isRemoteInScene(s.getRemote("found"), s.curScene()));
         }},
        {"renaming the scene",
         [](MVDataManager& s) {
           auto scene = s.getSceneByID(s.curScene()->_id);
           scene->_name = scene->_displayText = "Renamed";
           return s.renameScene(scene);
         },
         [](MVDataManager& s) { EXPECT_EQ(s.getSceneByID(s.curScene()->_id)->_name, "Renamed"); }},
        {"adding a scene",
         [](MVDataManager& s) { return s.addScene("Garage", "Garage", std::string("scene_z5.png")); },
         [](MVDataManager& s) {
           const auto scenes = s.getSceneList();
           EXPECT_EQ(std::count_if(scenes.begin(), scenes.end(), [](const auto& x) { return x->_name == "Garage"; }),
                     1);
         }},
        {"saving a re-layout",
         [](MVDataManager& s) {
           remote::KeyLayoutPlanner planner(375, 667);
           planner.showLayout(s.getRemote("shown"));
           auto placed = planner.placedContainers();
           if (placed.empty()) return false;
           for (auto& container : placed) container.y += 3 * planner.pace();
           return planner.saveLayout(placed);
         },
         [](MVDataManager& s) {
           // The keys' old positions gave way to the new layout.
           EXPECT_EQ(s.db()->getInt("SELECT count(*) FROM tb_key_position WHERE key_id LIKE 'shown-key-%' AND "
                                    "irow IN (0, 1, 2) AND icol=0"),
                     0);
         }},
        {"adding a favourite",
         [](MVDataManager& s) {
           auto remote = s.getRemote("shown");
           auto steps = remote->keys().value();
           const auto added = remote::FavoriteKeys::addMacro(remote, steps, "Evening");
           // What failed leaves the remote in memory as it is stored.
           if (!added.stored) { EXPECT_EQ(remote->_id, "shown"); }
           return added.stored;
         },
         [](MVDataManager& s) {
           EXPECT_EQ(s.db()->getInt("SELECT count(*) FROM tb_key WHERE keyType=-90 AND displayText='Evening'"), 1);
           // The favourite is on the user's own copy, which took the remote's place.
           EXPECT_FALSE(s.getRemote("shown"));
         }},
        // Near the end: it replaces every scene the rows above work in.
        {"replacing the scenes by the cloud ones",
         [](MVDataManager& s) {
           auto scene = std::make_shared<MVScene>();
           scene->_id = "cloud-1";
           scene->_name = scene->_displayText = "Attic";
           scene->_lastUseTime = "2024-01-01 00:00:00";
           // The remote of the current scene (the user's own copy, once a
           // favourite was added) and one the store lacks.
           auto present = std::make_shared<MVRemote>();
           const auto linked = s.curScene()->remotes().value_or(MVScene::Remotes::value_type{});
           present->_id = linked.empty() ? std::string("shown") : linked.front()->_id.value_or("shown");
           auto absent = std::make_shared<MVRemote>();
           absent->_id = "cloud-only";
           scene->setRemotes(std::vector<std::shared_ptr<MVRemote>>{present, absent});
           const auto shown = s.sceneList();
           std::vector<std::shared_ptr<MVRemote>> missing;
           const bool stored = CloudSync::storeScenes(s, {scene}, missing);
           if (!stored) {
             // Nothing of the cloud's is taken for stored.
             EXPECT_TRUE(missing.empty());
             EXPECT_EQ(s.sceneList(), shown);
             return false;
           }
           EXPECT_EQ(missing.size(), 1u);
           if (!missing.empty()) {
             EXPECT_EQ(missing.front()->_id, "cloud-only");
           }
           return true;
         },
         [](MVDataManager& s) {
           ASSERT_EQ(s.sceneList().size(), 1u);
           EXPECT_EQ(s.sceneList().front()->_id, "cloud-1");
           EXPECT_EQ(s.db()->getInt("SELECT count(*) FROM tb_scene"), 1);
           EXPECT_EQ(s.db()->getInt("SELECT count(*) FROM tb_scene_controller WHERE scene_id='cloud-1'"), 2);
           EXPECT_EQ(s.db()->getInt("SELECT count(*) FROM tb_scene_controller WHERE scene_id<>'cloud-1'"), 0);
         }},
        // After it: the remote the cloud's scene links and the store lacks
        // arrives from the download.
        {"storing a remote the cloud download fetched",
         [](MVDataManager& s) {
           StoreWriteFault fault = StoreWriteFault::none;
           const bool stored =
               CloudSync::storeDownloadedRemote(s, makeRemote("cloud-only", 12, 2, 1, "author-3"), {}, fault);
           // The run's screen is told what stood in the way.
           EXPECT_EQ(stored, fault == StoreWriteFault::none);
           return stored;
         },
         [](MVDataManager& s) {
           ASSERT_TRUE(s.getRemote("cloud-only"));
           EXPECT_EQ(s.getKeysByCtrlID("cloud-only").size(), 12u);
           const auto shown = s.getRemotesBySceneID("cloud-1");
           EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const auto& r) { return r->_id == "cloud-only"; }),
                     1);
         }},
    };
  }

  int listUpdates_ = 0;
  std::vector<std::string> notices_;
};

TEST_F(FailedWritesTest, AFullDiskRefusesEachChangeWholeAndFreedSpaceLetsItThrough) {
  for (const auto& change : changes()) {
    SCOPED_TRACE(change.name);
    auto s = store();
    const std::string before = snapshot();
    listUpdates_ = 0;
    {
      testing_support::ScopedFileSizeLimit full(1);
      EXPECT_FALSE(change.make(*s));
    }
    EXPECT_EQ(s->lastWriteFault(), StoreWriteFault::full);
    EXPECT_EQ(s->lastWriteFaultText(), "Not enough space to save");
    EXPECT_FALSE(s->db()->isInTransaction());
    EXPECT_EQ(listUpdates_, 0);
    EXPECT_EQ(snapshot(), before);
    // Nothing shown that is not stored either.
    restart();
    EXPECT_EQ(snapshot(), before);

    // Space freed: the same change goes through (a remote added is announced).
    EXPECT_TRUE(change.make(*store()));
    if (std::string(change.name) == "adding a remote found") { EXPECT_EQ(listUpdates_, 1); }
    change.check(*store());
    EXPECT_NE(snapshot(), before);
  }
  // The window is told once, with the folder and what to do.
  ASSERT_GE(notices_.size(), 1u);
  EXPECT_NE(notices_.front().find(documents_.path().string()), std::string::npos) << notices_.front();
  EXPECT_EQ(notices_.front(), dataFolderNoticeText(StoreWriteFault::full, documents_.path().string()));
}

TEST_F(FailedWritesTest, TheWindowNoticeIsPostedOnceARun) {
  auto s = store();
  {
    testing_support::ScopedFileSizeLimit full(1);
    for (const auto& change : changes()) EXPECT_FALSE(change.make(*s)) << change.name;
  }
  EXPECT_EQ(notices_.size(), 1u);
  // The window's one place for such notices has it, as from a start on a
  // full folder.
  EXPECT_EQ(DataFolderNotice::told(), notices_);
  EXPECT_EQ(notices_.front(), DataFolderNotice::text(DataFolderProblem::folderFull, documents_.path().string()));
}

TEST_F(FailedWritesTest, AReadOnlyDataFolderRefusesEveryChange) {
  const std::string before = snapshot();
  const auto folder = documents_.path();
  const auto file = std::filesystem::path(documents_.remoteDatabasePath());
  {
    // File permissions hold for this thread even as root; the store opens
    // the database inside the hold, as a start on a read-only folder would.
    testing_support::ScopedPermissionsHold hold;
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    restart();
    for (const auto& change : changes()) {
      SCOPED_TRACE(change.name);
      listUpdates_ = 0;
      EXPECT_FALSE(change.make(*store()));
      EXPECT_EQ(store()->lastWriteFault(), StoreWriteFault::readOnly);
      EXPECT_EQ(store()->lastWriteFaultText(), "The data folder is read-only");
      EXPECT_EQ(listUpdates_, 0);
      // The scene list and the shown list are what is stored.
      EXPECT_EQ(store()->getSceneList().size(), 1u);
      EXPECT_EQ(store()->remoteList().size(), 1u);
    }
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0], dataFolderNoticeText(StoreWriteFault::readOnly, folder.string()));
    EXPECT_NE(notices_[0].find(folder.string()), std::string::npos) << notices_[0];
    restart();
  }
  ::chmod(folder.c_str(), 0755);
  ::chmod(file.c_str(), 0644);
  EXPECT_EQ(snapshot(), before);
  // Writable again: a change goes through.
  EXPECT_TRUE(changes()[2].make(*store()));
}

TEST_F(FailedWritesTest, AUseOfASceneThatCannotBeStoredIsNotTakenForTheNewest) {
  constexpr const char* kOld = "2024-01-01 00:00:00";
  ASSERT_TRUE(store()->db()->execute("UPDATE tb_scene SET lastUseTime=?", {Json(kOld)}));
  restart();
  auto s = store();
  auto scene = s->curScene();
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->_lastUseTime, kOld);
  const std::string before = snapshot();
  {
    testing_support::ScopedFileSizeLimit full(1);
    EXPECT_FALSE(s->changeScene(scene));
    EXPECT_FALSE(s->updateSceneLastUseTimeBySceneID(scene->_id));
  }
  // Said like every other failed write, and the scene is still the one shown.
  EXPECT_EQ(s->lastWriteFault(), StoreWriteFault::full);
  EXPECT_EQ(notices_.size(), 1u);
  EXPECT_EQ(s->curScene(), scene);
  EXPECT_EQ(s->remoteList().size(), 1u);
  // Memory keeps the stored use.
  EXPECT_EQ(scene->_lastUseTime, kOld);
  EXPECT_EQ(snapshot(), before);

  EXPECT_TRUE(s->changeScene(scene));
  EXPECT_NE(scene->_lastUseTime, kOld);
  EXPECT_EQ(s->getSceneByID(scene->_id)->_lastUseTime, scene->_lastUseTime);
}

TEST_F(FailedWritesTest, AFailedWriteIsSaidOnStandardErrorWithSQLitesMessage) {
  // (A read-only file rather than a size limit: the captured standard error
  // is itself a file.)
  const auto file = std::filesystem::path(documents_.remoteDatabasePath());
  std::string said;
  {
    testing_support::ScopedPermissionsHold hold;
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    restart();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store()->addScene("Garage", "Garage", std::string("scene_z5.png")));
    said = testing::internal::GetCapturedStderr();
    restart();
  }
  ::chmod(file.c_str(), 0644);
  EXPECT_NE(said.find("Could not write " + documents_.remoteDatabasePath()), std::string::npos) << said;
  EXPECT_NE(said.find("readonly database"), std::string::npos) << said;
  EXPECT_NE(said.find("rolled back"), std::string::npos) << said;
}

TEST_F(FailedWritesTest, FaultsAreToldApartBySQLitesCodeAndTheSystemError) {
  struct Case {
    int code;
    int systemErrno;
    StoreWriteFault fault;
  };
  for (const auto& c : std::vector<Case>{{SQLITE_FULL, 0, StoreWriteFault::full},
                                         {SQLITE_IOERR_WRITE, EFBIG, StoreWriteFault::full},
                                         {SQLITE_IOERR_WRITE, ENOSPC, StoreWriteFault::full},
                                         {SQLITE_IOERR_WRITE, EDQUOT, StoreWriteFault::full},
                                         {SQLITE_READONLY, 0, StoreWriteFault::readOnly},
                                         {SQLITE_IOERR_WRITE, EROFS, StoreWriteFault::readOnly},
                                         {SQLITE_CANTOPEN, EACCES, StoreWriteFault::readOnly},
                                         {SQLITE_IOERR_FSYNC, EIO, StoreWriteFault::io},
                                         {SQLITE_CORRUPT, 0, StoreWriteFault::io},
                                         // A stale system error does not make a refusal a disk fault.
                                         {SQLITE_CONSTRAINT, EACCES, StoreWriteFault::none},
                                         {SQLITE_BUSY, ENOSPC, StoreWriteFault::none}}) {
    SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.systemErrno));
    EXPECT_EQ(classifyStoreWriteFault(c.code, c.systemErrno), c.fault);
  }
}

// ------------------------------------------------------------------ the guide and the session

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Room configurations as the cloud sends them: each with its channel numbers.
std::shared_ptr<MVRoomConfigSetting> channelBundle(const std::vector<std::pair<int64_t, std::vector<int>>>& rooms) {
  Json settings = Json::array();
  for (const auto& [id, numbers] : rooms) {
    Json nums = Json::array();
    for (int n : numbers) nums.push_back(Json{{"cfg_id", id}, {"channel_id", n}, {"num", 10 + n}});
    settings.push_back(Json{{"id", id}, {"config_name", "Room " + std::to_string(id)}, {"city_id", 1},
                            {"provider_id", 1}, {"remote_id", "shown"}, {"channelNums", nums}});
  }
  return MVRoomConfigSetting::objectWithDictionary(Json{{"user_id", "u-1"}, {"app_version", 316}, {"settings", settings}});
}

// The rows of the guide's configurations, "id:cfg_id/channel=num" each.
std::vector<std::string> storedChannelConfig(MVDataManager& s) {
  std::vector<std::string> out;
  for (const auto& row : s.tvdb()->fetchAll(
           "SELECT c.id AS id, n.channel_id AS channel, n.num AS num FROM tb_room_config c "
           "LEFT JOIN tb_channel_num n ON n.cfg_id = c.id ORDER BY c.id, n.channel_id")) {
    out.push_back(row["id"].dump() + "/" + row["channel"].dump() + "=" + row["num"].dump());
  }
  return out;
}

// A change of the channel configuration on a full disk leaves the guide
// database byte for byte and the settings as they were, and says why; once
// space is freed the same change goes through whole, the settings pointing
// at it.
TEST_F(FailedWritesTest, AChannelConfigurationOnAFullDiskChangesNeitherTheGuideNorTheSettings) {
  struct Case {
    const char* name;
    std::function<bool(MVDataManager&)> make;
    std::vector<std::string> stored;  // the guide's rows once it went through
    int64_t selected;                 // RoomConfigID once it went through
  };
  const int64_t big = (int64_t{1} << 31) + 5;  // kept whole
  const std::vector<Case> cases{
      {"the cloud's configuration of two rooms",
       [big](MVDataManager& s) { return s.saveUserChannelConfig(channelBundle({{7, {1, 2}}, {big, {3}}})); },
       // Each room replaces the stored room of its id; the others stay.
       {"1/5=15", "7/1=11", "7/2=12", std::to_string(big) + "/3=13"},
       big},
      {"one room's configuration",
       [](MVDataManager& s) {
         auto config = channelBundle({{0, {4}}})->_settings->front();
         config->_city_id = 2;
         return s.saveUserProviderConfig(config, config->_channelNums.value());
       },
       {"1/5=15", "2/4=14"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    auto s = store();
    // What was there: one room of id 1.
    ASSERT_TRUE(s->tvdb()->execute("DELETE FROM tb_room_config"));
    ASSERT_TRUE(s->tvdb()->execute("DELETE FROM tb_channel_num"));
    ASSERT_TRUE(s->saveUserChannelConfig(channelBundle({{1, {5}}})));
    restart();
    s = store();
    const std::string guide = documents_.guideDatabasePath();
    const std::string settings = (documents_.path() / "UserDefaults.json").string();
    const std::string guideBefore = bytesOf(guide), settingsBefore = bytesOf(settings);
    const auto shownBefore = s->selectedUserProviderConfig();
    ASSERT_TRUE(shownBefore);
    ASSERT_EQ(shownBefore->_id, 1);
    notices_.clear();
    DataFolderNotice::resetForTesting();
    {
      testing_support::ScopedFileSizeLimit full(1);
      EXPECT_FALSE(c.make(*s));
    }
    EXPECT_EQ(s->lastWriteFault(), StoreWriteFault::full);
    EXPECT_EQ(s->lastWriteFaultText(), "Not enough space to save");
    EXPECT_EQ(notices_.size(), 1u);
    EXPECT_TRUE(bytesOf(guide) == guideBefore) << "the guide database was written";
    EXPECT_EQ(bytesOf(settings), settingsBefore);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey("RoomConfigID"), 1);
    EXPECT_EQ(s->selectedUserProviderConfig(), shownBefore);
    EXPECT_EQ(storedChannelConfig(*s), std::vector<std::string>{"1/5=15"});

    // Space freed: the same change goes through, the settings after it.
    EXPECT_TRUE(c.make(*s));
    EXPECT_EQ(storedChannelConfig(*s), c.stored);
    EXPECT_EQ(s->selectedUserProviderConfig()->_id, c.selected);
    restart();
    EXPECT_EQ(storedChannelConfig(*store()), c.stored);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey("RoomConfigID"), c.selected);
    ASSERT_TRUE(store()->selectedUserProviderConfig());
    EXPECT_EQ(store()->selectedUserProviderConfig()->_id, c.selected);
  }
}

// A login is stored before the settings say logged in: one whose user row
// cannot be written is no login, and says why; so is a profile change.
TEST_F(FailedWritesTest, ALoginWhoseUserRowCannotBeWrittenIsNotALogin) {
  auto user = std::make_shared<MVUser>();
  user->_id = "u-9";
  user->_email = "ann@example.org";
  user->_token = "tok-9";
  const std::string settings = (documents_.path() / "UserDefaults.json").string();
  EXPECT_TRUE(platform::UserDefaults::standard().synchronize());
  const std::string settingsBefore = bytesOf(settings);
  auto s = store();
  {
    testing_support::ScopedFileSizeLimit full(1);
    EXPECT_FALSE(s->login(user));
  }
  EXPECT_EQ(s->lastWriteFaultText(), "Not enough space to save");
  EXPECT_FALSE(s->isLogin());
  EXPECT_EQ(s->curUser(), nullptr);
  EXPECT_EQ(bytesOf(settings), settingsBefore);
  restart();
  EXPECT_FALSE(store()->isLogin());
  EXPECT_EQ(store()->getCurrentUser(), nullptr);

  // With space: logged in, also after a restart.
  EXPECT_TRUE(store()->login(user));
  restart();
  ASSERT_TRUE(store()->getCurrentUser());
  EXPECT_EQ(store()->getCurrentUser()->_email, "ann@example.org");

  // A profile change that cannot be stored leaves the stored profile the
  // current one.
  auto current = store()->getCurrentUser();
  auto changed = std::make_shared<MVUser>(*current);
  changed->_sex = 2;
  {
    testing_support::ScopedFileSizeLimit full(1);
    EXPECT_FALSE(store()->updateLoginUser(changed));
  }
  EXPECT_EQ(store()->curUser(), current);
  EXPECT_TRUE(store()->updateLoginUser(changed));
  EXPECT_EQ(store()->curUser(), changed);
}

// The copy of another author's remote moves the guide's configuration of
// the remote with it, as one change: when the guide cannot take it, the copy
// is not made, and the failure is said.
TEST_F(FailedWritesTest, TheGuidesRemoteMovesWithTheCopyOrTheCopyIsRefused) {
  auto s = store();
  ASSERT_TRUE(s->saveUserChannelConfig(channelBundle({{3, {1}}})));
  const auto guideRemote = [this] {
    return store()->tvdb()->getString("SELECT remote_id FROM tb_room_config WHERE id=3").value_or("");
  };
  ASSERT_EQ(guideRemote(), "shown");
  const std::string before = snapshot();
  const auto guide = std::filesystem::path(documents_.guideDatabasePath());
  {
    testing_support::ScopedPermissionsHold hold;
    ASSERT_EQ(::chmod(guide.c_str(), 0444), 0);
    restart();
    auto remote = store()->getRemote("shown");
    ASSERT_TRUE(remote);
    EXPECT_FALSE(store()->refreshRemote(remote));
    EXPECT_EQ(remote->_id, "shown");
    // The folder takes changes: the refusal is the file's own, said as it.
    EXPECT_EQ(store()->lastWriteFault(), StoreWriteFault::fileReadOnly);
    EXPECT_EQ(store()->lastWriteFaultText(), storeWriteFaultText(StoreWriteFault::fileReadOnly, guide.string()));
    restart();
  }
  ::chmod(guide.c_str(), 0644);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(guideRemote(), "shown");

  auto remote = store()->getRemote("shown");
  ASSERT_TRUE(store()->refreshRemote(remote));
  ASSERT_TRUE(remote->_id);
  EXPECT_NE(*remote->_id, "shown");
  EXPECT_EQ(guideRemote(), *remote->_id);
}

// The copy of another author's remote that was added untested stays on the
// list of untested remotes under its new id, in the copy's one change: on a
// full disk or a read-only folder the copy is refused, the list keeps the
// old id and the failure is said; a copy rolled back by the caller's
// transaction takes the list back with it.
TEST_F(FailedWritesTest, TheUntestedMarkMovesWithTheCopyOrTheCopyIsRefused) {
  ASSERT_TRUE(store()->addNotAudioRemoteIds(std::string("shown")));
  const auto folder = documents_.path();
  for (const StoreWriteFault fault : {StoreWriteFault::full, StoreWriteFault::readOnly}) {
    SCOPED_TRACE(storeWriteFaultText(fault));
    {
      std::optional<testing_support::ScopedFileSizeLimit> full;
      std::optional<testing_support::ScopedPermissionsHold> hold;
      if (fault == StoreWriteFault::full) {
        full.emplace(1);
      } else {
        hold.emplace();
        testing_support::setFolderReadOnly(folder, true);
        restart();
      }
      auto remote = store()->getRemote("shown");
      ASSERT_TRUE(remote);
      EXPECT_FALSE(store()->refreshRemote(remote));
      EXPECT_EQ(remote->_id, "shown");
      EXPECT_EQ(store()->lastWriteFault(), fault);
      EXPECT_TRUE(store()->alertNotAudioRemote(std::string("shown")));
      if (hold) restart();
    }
    testing_support::setFolderReadOnly(folder, false);
    restart();
    EXPECT_TRUE(store()->getRemote("shown"));
    EXPECT_TRUE(store()->alertNotAudioRemote(std::string("shown")));
  }

  // Rolled back by the caller: the list as before.
  auto remote = store()->getRemote("shown");
  EXPECT_FALSE(store()->runInTransaction([&] { return store()->refreshRemote(remote) && false; }));
  EXPECT_EQ(remote->_id, "shown");
  EXPECT_TRUE(store()->alertNotAudioRemote(std::string("shown")));

  ASSERT_TRUE(store()->refreshRemote(remote));
  const std::string copy = remote->_id.value_or("");
  EXPECT_NE(copy, "shown");
  restart();
  EXPECT_TRUE(store()->alertNotAudioRemote(copy));
  EXPECT_FALSE(store()->alertNotAudioRemote(std::string("shown")));
}

}  // namespace
}  // namespace store_test
