// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes, their links to remotes, the shown remote list and the set-top boxes.
#include <functional>

#include "RemoteFactory.h"
#include "StoreFixture.h"

namespace store_test {
namespace {

// Runs on the store of the base fixture and records each updateRemoteList notification from SetUp
// on, so that a test can count the posts and look at their values in the order they came.
class ScenesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        this, "updateRemoteList", [this](const platform::Notification& n) { posted_.push_back(n); });
  }

  // The id doubles as the name. The fixed time in 2015 lies before the test clock, which starts in
  // 2016, so a scene made here ranks as older than one stamped by the store during a test.
  std::shared_ptr<MVScene> newScene(const std::string& id) {
    auto scene = std::make_shared<MVScene>();
    scene->_id = id;
    scene->_name = id;
    scene->_lastUseTime = "2015-06-01 00:00:00";
    EXPECT_TRUE(store()->saveScene(scene));
    return scene;
  }

  // Returns what getRemote() gives after the save and not the object built here, so that tests
  // work with the remote as the store hands it out. The save is checked with EXPECT, as
  // googletest's fatal assertions need a function returning void.
  std::shared_ptr<MVRemote> stored(const std::string& id, int32_t machineType = 1) {
    auto remote = makeRemote(id, 1, 1, machineType);
    EXPECT_TRUE(store()->saveCompletedRemote(remote));
    return store()->getRemote(id);
  }

  platform::ObserverId observer_ = 0;
  std::vector<platform::Notification> posted_;
};

TEST_F(ScenesTest, ReaddingALinkedRemoteWritesNoSecondLinkButStillPosts) {
  auto s = store();
  auto scene = s->curScene();
  auto remote = stored("r1");
  ASSERT_TRUE(s->addRemoteToScene(remote, scene));
  ASSERT_TRUE(s->addRemoteToScene(s->getRemote("r1"), scene));
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_scene_controller WHERE controller_id='r1'"), 1);
  EXPECT_EQ(s->remoteList().size(), 1u);
  // The second call adds no link row and no list entry, yet it posts again, so listeners also hear
  // about a remote that was already linked.
  ASSERT_EQ(posted_.size(), 2u);
  for (const auto& n : posted_) {
    auto shown = n.get<std::shared_ptr<MVBaseRemote>>("showRemote");
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)->getId(), std::optional<std::string>("r1"));
    EXPECT_EQ(n.get<bool>("remoteChanged"), std::optional<bool>(true));
  }
  // Without an id there is nothing to link: the call fails and posts nothing, so the count stays
  // at 2.
  auto noId = std::make_shared<MVRemote>();
  EXPECT_FALSE(s->addRemoteToScene(noId, scene));
  EXPECT_EQ(posted_.size(), 2u);
}

TEST_F(ScenesTest, UnlinkingKeepsRowsUntilTheLastSceneGoes) {
  auto s = store();
  auto first = s->curScene();
  auto second = newScene("second");
  auto box = stored("box", 5);
  ASSERT_TRUE(s->addRemoteToScene(box, first));
  ASSERT_TRUE(s->addRemoteToScene(box, second));
  // Tied to the box through _remote_id alone, so it shows whether removing the remote also clears
  // rows that merely refer to it.
  auto config = std::make_shared<MVRoomConfig>();
  config->_city_id = 1101;
  config->_provider_id = 1;
  config->_remote_id = "box";
  EXPECT_TRUE(s->saveUserProviderConfig(config, {}));

  // One link is left, so the remote and its provider configuration must both stay.
  EXPECT_TRUE(s->removeRemoteFromScene(box, second));
  EXPECT_TRUE(s->getRemote("box"));
  EXPECT_TRUE(s->getUserProviderConfigByRemoteId(std::string("box")));

  // This was the last link. The remote, its keys and its provider configuration go with it, and so
  // does its entry in the shown list.
  EXPECT_TRUE(s->removeRemoteFromScene(box, first));
  EXPECT_FALSE(s->getRemote("box"));
  EXPECT_TRUE(s->getKeysByCtrlID("box").empty());
  EXPECT_FALSE(s->getUserProviderConfigByRemoteId(std::string("box")));
  EXPECT_TRUE(s->remoteList().empty());
}

TEST_F(ScenesTest, RemovingASceneKeepsOnlyTheRemoteSharedWithAnother) {
  auto s = store();
  auto doomed = newScene("doomed");
  auto other = newScene("other");
  for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(s->addRemoteToScene(stored(id), doomed));
  ASSERT_TRUE(s->addRemoteToScene(s->getRemote("b"), other));
  // Brings both new scenes into the cached list before it is counted.
  s->reloadSceneList();
  const size_t before = s->sceneList().size();

  EXPECT_TRUE(s->removeScene(doomed));
  EXPECT_FALSE(s->db()->isInTransaction());
  // Counts the whole table: of a, b and c just b is left, as it is linked to the other scene too.
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_controller"), 1);
  EXPECT_TRUE(s->getRemote("b"));
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_key WHERE controller_id IN ('a','c')"), 0);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_infrared WHERE key_id LIKE 'a-key-%' OR key_id LIKE 'c-key-%'"), 0);
  EXPECT_FALSE(s->getSceneByID(std::string("doomed")));
  // The list is one shorter without another reload, so removeScene has to keep it up to date
  // itself.
  EXPECT_EQ(s->sceneList().size(), before - 1);
}

// A scene holding a set-top box (its guide configuration in "tv.db", its
// settings under its id) and a TV remote is removed whole or not at all:
// whichever database refuses its part, the scene list, both databases and
// the box's settings stay as they were; when both take it, everything of
// the box is gone, its settings too.
TEST_F(ScenesTest, ASceneWithABoxIsRemovedWholeOrNotAtAll) {
  enum class Refusing { none, guide, remotes };
  struct Case {
    const char* name;
    Refusing refusing;
  };
  for (const Case& c : {Case{"both databases take it", Refusing::none},
                        Case{"the guide database refuses its write", Refusing::guide},
                        Case{"the remotes database refuses its own", Refusing::remotes}}) {
    SCOPED_TRACE(c.name);
    // The cases share the same files. The restart closes the connections, and with them goes the
    // temporary trigger of the case before.
    restart();
    auto s = store();
    // Clears guide rows that an earlier case or the starting data may have left in the file.
    ASSERT_TRUE(s->tvdb()->execute("DELETE FROM tb_room_config"));
    auto doomed = newScene("doomed");
    newScene("kept");
    auto box = makeRemote("box", 1, 1, /*machineType=*/5);
    // The 2017 time is later than the test clock, which puts the box ahead of the TV remote in
    // order of use.
    box->_lastUseTime = "2017-01-01 00:00:00";  // removed first
    ASSERT_TRUE(s->saveCompletedRemote(box));
    ASSERT_TRUE(s->addRemoteToScene(s->getRemote("box"), doomed));
    ASSERT_TRUE(s->addRemoteToScene(stored("tv"), doomed));
    auto config = std::make_shared<MVRoomConfig>();
    config->_city_id = 3;
    config->_provider_id = 4;
    config->_remote_id = "box";
    ASSERT_TRUE(s->saveUserProviderConfig(config, {}));
    EXPECT_TRUE(defaults().setObject("box", Json("the box's own")));
    ASSERT_TRUE(defaults().synchronize());
    s->reloadSceneList();
    const size_t scenes = s->sceneList().size();

    if (c.refusing == Refusing::guide) {
      // A temporary trigger lives in the connection and not in the file. It makes the store's own
      // DELETE fail, and the restart further down then reads the data without it.
      ASSERT_TRUE(s->tvdb()->execute(
          "CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.tb_room_config BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else if (c.refusing == Refusing::remotes) {
      // Fires for the TV remote alone. The box comes first, so its part has already been done when
      // the refusal arrives and must be undone in both databases.
      ASSERT_TRUE(s->db()->execute("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.tb_controller WHEN old.id='tv' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    const bool removed = s->removeScene(doomed);
    EXPECT_EQ(removed, c.refusing == Refusing::none);
    // A refused removal must not leave a transaction open on either database.
    EXPECT_FALSE(s->db()->isInTransaction());
    EXPECT_FALSE(s->tvdb()->isInTransaction());
    // What the scene screen lists, and what a restart finds.
    EXPECT_EQ(s->sceneList().size(), removed ? scenes - 1 : scenes);
    // Opens the store again, so that the checks below read what was written to the files and not
    // what the old store had in memory.
    restart();
    s = store();
    EXPECT_EQ(static_cast<bool>(s->getSceneByID(std::string("doomed"))), !removed);
    EXPECT_EQ(static_cast<bool>(s->getRemote("box")), !removed);
    EXPECT_EQ(static_cast<bool>(s->getRemote("tv")), !removed);
    EXPECT_EQ(static_cast<bool>(s->getUserProviderConfigByRemoteId(std::string("box"))), !removed);
    EXPECT_EQ(static_cast<bool>(defaults().objectForKey("box")), !removed);
  }
}

// The shown list follows the current scene only: removing another scene
// leaves a remote it shares with the current one in the list, while the
// remote only the removed scene held is deleted.
TEST_F(ScenesTest, RemovingAnotherSceneLeavesTheShownListAlone) {
  auto s = store();
  auto current = s->curScene();
  // Guards the dereference of the id further down.
  ASSERT_TRUE(current && current->_id);
  auto other = newScene("other");
  ASSERT_TRUE(s->addRemoteToScene(stored("shared"), current));
  ASSERT_TRUE(s->addRemoteToScene(s->getRemote("shared"), other));
  ASSERT_TRUE(s->addRemoteToScene(stored("alone"), other));
  s->reloadRemoteList();
  EXPECT_TRUE(s->changeScene(current));
  // Just "shared" is listed: "alone" is stored as well, but its one link is to the other scene.
  ASSERT_EQ(s->remoteList().size(), 1u);

  EXPECT_TRUE(s->removeScene(other));
  ASSERT_EQ(s->remoteList().size(), 1u);
  EXPECT_EQ(s->remoteList().front()->getId(), std::optional<std::string>("shared"));
  EXPECT_TRUE(s->getRemote("shared"));
  EXPECT_TRUE(s->isRemoteInScene(s->getRemote("shared"), current));
  EXPECT_FALSE(s->getRemote("alone"));

  // The current scene named in another case is still the current scene.
  auto sameScene = std::make_shared<MVScene>();
  std::string upper = *current->_id;
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  sameScene->_id = upper;
  // A different object with nothing but its id set, so the store has to recognise the current
  // scene by id, ignoring case. Otherwise the link or the shown entry would stay.
  EXPECT_TRUE(s->removeRemoteFromScene(s->getRemote("shared"), sameScene));
  EXPECT_TRUE(s->remoteList().empty());
}

TEST_F(ScenesTest, ChangeSceneListsNewestUseFirstAndStampsTheScene) {
  auto s = store();
  auto scene = newScene("room");
  // Given in an order that is neither the expected one nor its reverse, so a list that merely
  // follows insertion cannot pass.
  const std::vector<std::pair<std::string, std::string>> remotes = {
      {"old", "2016-01-01 00:00:00"}, {"new", "2016-03-01 00:00:00"}, {"mid", "2016-02-01 00:00:00"}};
  for (const auto& [id, time] : remotes) {
    auto r = stored(id);
    ASSERT_TRUE(s->addRemoteToScene(r, scene));
    // Set after linking, so that this is the time the sorting finds even if linking stamped the
    // remote.
    EXPECT_TRUE(s->updateRemoteAttribute(id, std::string("lastUseTime"), Json(time)));
  }
  // Moves the clock by three seconds. The stamp checked below is therefore 00:00:03, which cannot
  // be confused with the starting time.
  loop_->advance(3000);
  EXPECT_TRUE(s->changeScene(scene));
  // Compares pointers: the object passed in becomes the current scene, not a copy of it.
  EXPECT_EQ(s->curScene(), scene);
  std::vector<std::string> ids;
  for (const auto& item : s->remoteList()) ids.push_back(item->getId().value_or(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"new", "mid", "old"}));
  EXPECT_EQ(s->getSceneByID(std::string("room"))->_lastUseTime, std::optional<std::string>("2016-01-01 00:00:03"));
  s->reloadSceneList();
  EXPECT_EQ(s->sceneList().front()->_id, std::optional<std::string>("room"));
  EXPECT_EQ(s->getRemoteCountBySceneID(std::string("room")), 3);
}

TEST_F(ScenesTest, SetTopBoxesOfTheCurrentScene) {
  auto s = store();
  auto scene = s->curScene();
  EXPECT_TRUE(s->getWifiRemoteList().empty());
  // The second address sorts before the first, so the checks below show that the list keeps the
  // order of adding.
  const std::vector<std::pair<std::string, std::string>> boxes = {{"AA:01", "Box one"}, {"00:02", "Box two"}};
  for (const auto& [mac, name] : boxes) {
    auto box = std::make_shared<MVOttRemote>();
    box->_mac = mac;
    box->_name = name;
    ASSERT_TRUE(s->addWifiRemote(box, scene));
  }
  auto list = s->getWifiRemoteList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->_mac, std::optional<std::string>("AA:01"));
  EXPECT_EQ(list[1]->_name, std::optional<std::string>("Box two"));

  auto probe = std::make_shared<MVOttRemote>();
  probe->_mac = "AA:01";
  EXPECT_TRUE(s->isWifiRemote(probe, scene));
  // Addresses are compared with their case, unlike scene ids.
  probe->_mac = "aa:01";
  EXPECT_FALSE(s->isWifiRemote(probe, scene));

  probe->_mac = "AA:01";
  probe->_name = "Renamed";
  // The probe is a separate object, so the stored box is found by its address and takes the new
  // name from the probe.
  EXPECT_TRUE(s->updateWifiRemoteName(probe, scene));
  EXPECT_EQ(s->getWifiRemoteList()[0]->_name, std::optional<std::string>("Renamed"));
  EXPECT_TRUE(s->removeWifiRemote(probe, scene));
  EXPECT_EQ(s->getWifiRemoteList().size(), 1u);
  EXPECT_FALSE(s->isWifiRemote(probe, scene));

  // The boxes survive a restart and lead the rebuilt list.
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  EXPECT_TRUE(s->addRemoteToScene(s->getRemote("r1"), scene));
  restart();
  auto again = store();
  // One box is left after the removal above, plus the ordinary remote r1. The box comes first
  // although r1 was added later.
  ASSERT_EQ(again->remoteList().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<MVOttRemote>(again->remoteList()[0]));
}

TEST_F(ScenesTest, WrongKindsInTheDefaultsReadAsEmpty) {
  auto s = store();
  // A list where a map from scene id to boxes is expected.
  EXPECT_TRUE(defaults().setObject("wifiRemotes", Json::array({1, 2})));
  EXPECT_TRUE(s->getWifiRemoteList().empty());
  Json odd = Json::object();
  // Here the outer map is right, but the entry of the current scene is a text.
  odd[*s->curScene()->_id] = "not a map";
  EXPECT_TRUE(defaults().setObject("wifiRemotes", odd));
  EXPECT_TRUE(s->getWifiRemoteList().empty());
  auto box = std::make_shared<MVOttRemote>();
  box->_mac = "m";
  box->_name = "n";
  // Adding must work over the wrong entry and leave one proper box in the list.
  ASSERT_TRUE(s->addWifiRemote(box, s->curScene()));
  EXPECT_EQ(s->getWifiRemoteList().size(), 1u);
}

TEST_F(ScenesTest, SocketDownloadRemotePostsTheLastSocketOrNull) {
  auto s = store();
  auto scene = s->curScene();
  ASSERT_TRUE(s->addWifiSocketDownloadRemote(stored("r1"), scene));
  ASSERT_EQ(posted_.size(), 1u);
  // Without a socket the value is a JSON null and not an empty remote pointer, so it is read as
  // another type than in the second half of the test.
  auto shown = posted_[0].get<Json>("showRemote");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->is_null());

  auto user = std::make_shared<MVUser>();
  user->_id = "u";
  user->_token = "account";
  EXPECT_TRUE(s->login(user));
  auto socket = std::make_shared<MVWiFiSocketOutlet>();
  socket->_mac = "AB:CD";
  socket->_token = "dev";
  ASSERT_TRUE(s->addWifiSocket0(socket));
  ASSERT_TRUE(s->addWifiSocketDownloadRemote(stored("r2"), scene));
  ASSERT_EQ(posted_.size(), 2u);
  // The notification shows the socket and not r2, the remote that was just added.
  auto socketShown = posted_[1].get<std::shared_ptr<MVBaseRemote>>("showRemote");
  ASSERT_TRUE(socketShown);
  EXPECT_EQ(std::dynamic_pointer_cast<MVWiFiSocketOutlet>(*socketShown)->_mac, std::optional<std::string>("AB:CD"));
}

TEST_F(ScenesTest, SceneBackupNeedsAUser) {
  auto s = store();
  // Nobody is logged in yet, so there is no user to attach the backup to.
  EXPECT_EQ(s->getLocalSceneRemoteSettings(), nullptr);
  auto user = std::make_shared<MVUser>();
  user->_id = "u1";
  EXPECT_TRUE(s->login(user));
  auto settings = s->getLocalSceneRemoteSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->_user_id, std::optional<std::string>("u1"));
  // One entry, for the single scene the store starts with.
  EXPECT_EQ(settings->_settings->size(), 1u);
}

TEST_F(ScenesTest, ACallersTransactionAroundRestoreRollsBackToTheOldScenes) {
  auto s = store();
  EXPECT_TRUE(s->addRemoteToScene(stored("r1"), s->curScene()));
  auto db = s->db();
  // The store's own calls run inside this outer transaction on the same connection, so returning
  // false has to undo the deletion and the new scene together.
  const bool committed = db->executeBlockInTransaction([&](MVSQLiteDatabase&) {
    EXPECT_TRUE(s->deleteSceneRemoteSettings());
    auto restored = std::make_shared<MVScene>();
    restored->_id = "restored";
    EXPECT_TRUE(s->saveScene(restored));
    return false;  // the write-back failed
  });
  EXPECT_FALSE(committed);
  // Fetches the scenes anew instead of using the cached sceneList(), which could still reflect the
  // calls that were rolled back.
  auto scenes = s->getSceneList();
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]->_id, std::optional<std::string>("8f2c4b6e1a3d4c5e9b7a6f0d2e4c8a1b"));
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_scene_controller"), 1);
}

// What the user did before closing the application, and the scene the next
// launch opens. Everything happens within one second of the clock, as quick
// taps do; the store is closed and opened again on the same files.
TEST_F(ScenesTest, TheSceneInUseIsTheOneOpenedAfterARestart) {
  struct Case {
    const char* name;
    std::function<void(MVDataManager&, const std::shared_ptr<MVScene>& living)> act;
    const char* opened;
  };
  // addScene reports just success or failure, so the new scene is looked up by its name and then
  // renamed, as a user would do it. If it is not listed, the test is marked as failed and a null
  // pointer comes back.
  auto addKids = [](MVDataManager& s) {
    EXPECT_TRUE(s.addScene(std::string("New"), std::string("New"), std::string("k.png")));
    for (const auto& scene : s.getSceneList()) {
      if (scene->_name != std::optional<std::string>("New")) continue;
      scene->_name = "Kids";
      scene->_displayText = "Kids";
      EXPECT_TRUE(s.renameScene(scene));
      return scene;
    }
    ADD_FAILURE() << "the new scene is not listed";
    return std::shared_ptr<MVScene>();
  };
  const std::vector<Case> cases = {
      {"a scene added and renamed", [&](MVDataManager& s, const auto&) { addKids(s); }, "Living"},
      {"changed to the new scene", [&](MVDataManager& s, const auto&) { EXPECT_TRUE(s.changeScene(addKids(s))); }, "Kids"},
      {"changed to the new scene and back",
       [&](MVDataManager& s, const auto& living) {
         EXPECT_TRUE(s.changeScene(addKids(s)));
         // Fetched again by id, so the way back uses the scene as the store now lists it.
         EXPECT_TRUE(s.changeScene(s.getSceneByID(living->_id)));
       },
       "Living"},
      {"a remote added to another scene",
       [&](MVDataManager& s, const auto&) {
         auto kids = addKids(s);
         auto remote = makeRemote("kids-tv", 1, 1, 1);
         EXPECT_TRUE(s.saveCompletedRemote(remote));
         // Adding a remote to a scene must not make that scene the one in use.
         EXPECT_TRUE(s.addRemoteToScene(s.getRemote("kids-tv"), kids));
       },
       "Living"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // Puts the shipped databases back after the restart and before the store is used, so each case
    // starts from the same scenes.
    ASSERT_TRUE(documents_.copyShippedDatabases());
    auto living = store()->curScene();
    ASSERT_TRUE(living);
    living->_name = "Living";
    ASSERT_TRUE(store()->renameScene(living));
    // Marks Living as used. Times are kept to the second and the clock stands still, so a later
    // change to Kids gets the same time, and the time alone cannot decide which scene opens.
    EXPECT_TRUE(store()->changeScene(living));
    c.act(*store(), living);
    restart();
    auto opened = store()->curScene();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->_name, std::optional<std::string>(c.opened));
  }
}

TEST_F(ScenesTest, AddSceneDropsTheCachedListAndRenameChangesTheRow) {
  auto s = store();
  EXPECT_TRUE(s->addScene(std::string("Kitchen"), std::string("Kitchen"), std::string("k.png")));
  // The cache is emptied and not extended, so callers have to reload it or use getSceneList(),
  // which finds both scenes.
  EXPECT_TRUE(s->sceneList().empty());
  auto scenes = s->getSceneList();
  ASSERT_EQ(scenes.size(), 2u);
  // Picks the new scene by name, as the order of the two is not part of this test.
  auto kitchen = scenes[0]->_name == std::optional<std::string>("Kitchen") ? scenes[0] : scenes[1];
  kitchen->_name = "Cuisine";
  EXPECT_TRUE(s->renameScene(kitchen));
  EXPECT_EQ(s->getSceneByID(kitchen->_id)->_name, std::optional<std::string>("Cuisine"));
}

}  // namespace
}  // namespace store_test
