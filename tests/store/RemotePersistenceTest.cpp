// SPDX-License-Identifier: GPL-3.0-or-later
// Remotes, keys, codes and layouts in the remote database.
#include <sqlite3.h>

#include "RemoteFactory.h"
#include "StoreFixture.h"
#include "model/MVRemoteUtil.h"

namespace store_test {
namespace {

using RemotePersistenceTest = StoreTest;

// The save is checked on both sides: in the rows it writes and in the object it was given. The
// default makeRemote has two keys with two codes each, so the counts are 2 keys, 2 positions and 2
// x 2 = 4 codes, beside one machine, author and brand row.
TEST_F(RemotePersistenceTest, SaveCompletedRemoteWritesTheWholeTree) {
  auto s = store();
  auto remote = makeRemote("r1");
  EXPECT_TRUE(s->saveCompletedRemote(remote));

  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_controller WHERE id='r1'"), 1);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_key WHERE controller_id='r1'"), 2);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_key_position WHERE key_id LIKE 'r1-key-%'"), 2);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_infrared WHERE key_id LIKE 'r1-key-%'"), 4);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_machine WHERE id='machine-r1'"), 1);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_user WHERE id='author-1'"), 1);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_brand WHERE brand_number='BR-r1'"), 1);
  // The save must finish the transaction it works in; one left open would swallow later writes on
  // this connection.
  EXPECT_FALSE(s->db()->isInTransaction());

  // Missing ids and the creation time were filled in.
  EXPECT_EQ(remote->_createTime, std::optional<std::string>("2016-01-01 00:00:00"));
  // The lists are held in locals so that they outlive the loops: value() of a temporary optional
  // would be gone before the first pass.
  const auto savedKeys = remote->keys().value();
  for (const auto& key : savedKeys) {
    const auto codes = key->infrareds().value();
    for (const auto& code : codes) {
      // Ids are written back to the caller's own objects, not only to the rows, so the remote can
      // be used on without reading it again.
      ASSERT_TRUE(code->_id);
      EXPECT_EQ(code->_id->size(), 32u);
    }
    ASSERT_TRUE(key->position()->_id);
    EXPECT_EQ(key->position()->_id->size(), 32u);
  }

  auto keys = s->getKeysByCtrlID("r1");
  ASSERT_EQ(keys.size(), 2u);
  auto codes = s->getKeyInfraredsByKeyID("r1-key-0");
  ASSERT_EQ(codes.size(), 2u);
  // Codes come back in rising priority; the strict comparison also rules out two equal ones.
  EXPECT_LT(codes[0]->_priority, codes[1]->_priority);
  EXPECT_EQ(s->getRemote("r1")->_name, std::optional<std::string>("remote r1"));
  EXPECT_EQ(s->getKeyPositionByKeyID("r1-key-1")->_irow, 1);
}

// Both remotes name the author author-1, so the second save meets a user row that exists already.
// It must still succeed, and the row keeps "first name"; an overwrite would show "changed".
TEST_F(RemotePersistenceTest, AnAuthorAlreadyStoredStaysUnchanged) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  auto second = makeRemote("r2");
  second->author()->_nickName = "changed";
  EXPECT_TRUE(s->saveCompletedRemote(second));
  EXPECT_EQ(s->getUserByID("author-1")->_nickName, std::optional<std::string>("first name"));
}

// refreshRemote works on the object it is given: its id is replaced in place, the rows under the
// old ids go away, and whatever pointed at the old id, here the scene link and the provider
// configuration, has to follow to the new one.
TEST_F(RemotePersistenceTest, RefreshRemoteMakesACopyUnderNewIds) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1", 2, 2, 5)));
  auto scene = s->curScene();
  ASSERT_TRUE(s->addRemoteToScene(s->getRemote("r1"), scene));
  // This configuration refers to the remote by id alone. If the refresh left it on r1, it would
  // point at a remote that is no longer stored; the last two checks find the same configuration
  // under the new id.
  auto config = std::make_shared<MVRoomConfig>();
  config->_city_id = 1101;
  config->_provider_id = 2;
  config->_remote_id = "r1";
  EXPECT_TRUE(s->saveUserProviderConfig(config, {}));

  auto remote = s->getRemote("r1");  // keys, codes and positions load from the store
  EXPECT_TRUE(s->refreshRemote(remote));
  ASSERT_TRUE(remote->_id);
  const std::string newId = *remote->_id;
  EXPECT_NE(newId, "r1");
  EXPECT_EQ(remote->_ctr_source_type, 2);
  EXPECT_EQ(remote->_mender_id, std::optional<std::string>(MVRemoteUtil::kAnonymousUserId));

  // Each entry is a table with its filter column, completed to, for example, "SELECT count(*) FROM
  // tb_key WHERE controller_id='r1'".
  for (const char* table : {"tb_controller WHERE id", "tb_key WHERE controller_id",
                            "tb_scene_controller WHERE controller_id"}) {
    EXPECT_EQ(countRows(*s, std::string("SELECT count(*) FROM ") + table + "='r1'"), 0) << table;
  }
  // Codes and positions refer to a key and not to the remote, so leftovers are looked for by the
  // prefix of the old key ids.
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_infrared WHERE key_id LIKE 'r1-key-%'"), 0);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_key_position WHERE key_id LIKE 'r1-key-%'"), 0);

  auto keys = s->getKeysByCtrlID(newId);
  ASSERT_EQ(keys.size(), 2u);
  for (const auto& key : keys) {
    // rfind with position 0 can match only at the start, so npos means that the key id does not
    // begin with the old prefix.
    EXPECT_EQ(key->_id->rfind("r1-key-", 0), std::string::npos);
    EXPECT_EQ(s->getKeyInfraredsByKeyID(*key->_id).size(), 2u);
    EXPECT_TRUE(s->getKeyPositionByKeyID(*key->_id));
  }
  // The machine gets a new id as well, and the row behind that id must exist, or the remote would
  // refer to nothing.
  EXPECT_NE(remote->_machine_id, std::optional<std::string>("machine-r1"));
  EXPECT_TRUE(s->getMachineByMachineID(*remote->_machine_id));
  EXPECT_TRUE(s->isRemoteInScene(remote, scene));
  ASSERT_TRUE(s->selectedUserProviderConfig());
  EXPECT_EQ(s->selectedUserProviderConfig()->_remote_id, remote->_id);
  EXPECT_EQ(s->getUserProviderConfigByRemoteId(newId)->_id, config->_id);
}

TEST_F(RemotePersistenceTest, RemoveRemoteDeletesItsRowsAndTidiesItsDefault) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  // The default is stored under the bare remote id, which is the key that removeRemote has to
  // clear along with the rows.
  EXPECT_TRUE(defaults().setString("r1", "left over"));
  EXPECT_TRUE(s->removeRemote("r1"));
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_controller WHERE id='r1'"), 0);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_key WHERE controller_id='r1'"), 0);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_infrared WHERE key_id LIKE 'r1-key-%'"), 0);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_key_position WHERE key_id LIKE 'r1-key-%'"), 0);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_machine WHERE id='machine-r1'"), 1);  // machines stay
  EXPECT_FALSE(defaults().objectForKey("r1"));
  EXPECT_FALSE(s->removeRemote(""));
}

TEST_F(RemotePersistenceTest, RemoveRemoteAnswersNoOnAClosedDatabase) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  // Only the connection is closed while the store object lives on, so removeRemote has to report
  // the failure through its result.
  s->close();
  EXPECT_FALSE(s->removeRemote("r1"));
}

// With a transaction already open, removeRemote must neither commit nor end it. The rollback
// proves this: it brings r1 back, which it could not do after a commit inside the call.
TEST_F(RemotePersistenceTest, RemoveRemoteJoinsTheCallersTransaction) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  ASSERT_TRUE(s->beginTransaction());
  EXPECT_TRUE(s->removeRemote("r1"));
  EXPECT_TRUE(s->db()->isInTransaction());
  ASSERT_TRUE(s->db()->rollback());
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_controller WHERE id='r1'"), 1);
}

// Single saves and a whole-tree save share one transaction of the caller. If saveCompletedRemote
// ended it early, endTransaction would have nothing left to commit. Of r1 only one key and one
// code are saved, so the key is looked up by its own id.
TEST_F(RemotePersistenceTest, SavesInsideTheCallersTransactionAreKept) {
  auto s = store();
  auto remote = makeRemote("r1");
  ASSERT_TRUE(s->beginTransaction());
  auto key = remote->keys().value()[0];
  EXPECT_TRUE(s->saveKey(key));
  EXPECT_TRUE(s->saveInfrared(key->infrareds().value()[0]));
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r2")));
  EXPECT_TRUE(s->endTransaction());
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_key WHERE id='r1-key-0'"), 1);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_key WHERE controller_id='r2'"), 2);
}

// Codes that were not read are unknown, which differs from an empty list. An update that took them
// for empty would delete the 4 stored codes; they must all survive while the remote's own row
// changes.
TEST_F(RemotePersistenceTest, UpdateDIYRemoteKeepsCodesThatWereNeverRead) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  auto remote = s->getRemote("r1");  // keys load; their codes are not read yet
  s->updateDIYRemote(remote);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_key WHERE controller_id='r1'"), 2);
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_infrared WHERE key_id LIKE 'r1-key-%'"), 4);
  EXPECT_EQ(countRows(*s, "SELECT ctr_source_type FROM tb_controller WHERE id='r1'"), 2);
  EXPECT_EQ(remote->_visibility, 1);
}

TEST_F(RemotePersistenceTest, UpdateRemoteAcceptsOnlyColumnNames) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  EXPECT_TRUE(s->updateRemoteAttribute(std::string("r1"), std::string("uploaded"), Json(1)));
  EXPECT_TRUE(s->getRemote("r1")->_uploaded);
  // A column name cannot be bound as a statement parameter, so it has to be checked before it
  // becomes part of the SQL. The list has an unknown column, a text with a second assignment, one
  // that closes a backtick quote and an empty name.
  const std::vector<std::string> bad = {"nope", "uploaded=1, name", "name`='x' --", ""};
  for (const auto& column : bad) {
    EXPECT_FALSE(s->updateRemoteAttribute(std::string("r1"), column, Json("x"))) << column;
  }
  // Two of the refused texts aim at the name column, so the unchanged name shows that neither
  // reached the row.
  EXPECT_EQ(s->getRemote("r1")->_name, std::optional<std::string>("remote r1"));
  EXPECT_FALSE(s->updateRemoteAttribute(std::nullopt, std::string("uploaded"), Json(1)));
}

// Positions belong to a template and a screen size together. The test reads them for one size,
// switches to another that has none, adds and removes one there, then switches back.
TEST_F(RemotePersistenceTest, TemplatePositionsThroughAliasAndScreenFactor) {
  auto s = store();
  const std::string tv = MVRemoteUtil::kTvTemplateId;
  auto positions = s->getModelPositions(tv);
  ASSERT_FALSE(positions.empty());
  for (const auto& p : positions) EXPECT_EQ(p->_resolution, std::optional<std::string>("375:667"));
  // An empty template id reads the default template's positions.
  const std::string used = MVRemoteUtil::getRemoteModelPositionUsedModelId(std::nullopt);
  EXPECT_EQ(s->getModelPositions(std::nullopt).size(), s->getModelPositions(used).size());
  EXPECT_TRUE(s->getModelPositionByKeyType(positions[0]->_keyType, tv));

  auto facts = std::make_shared<platform::SettableDeviceFacts>();
  facts->setScreenSize({414, 736});
  platform::setDeviceFacts(facts);
  // The template is the same, but no positions are stored for 414:736, so the answer is empty and
  // does not fall back to those of 375:667.
  EXPECT_TRUE(s->getModelPositions(tv).empty());
  auto p = std::make_shared<MVModelPosition>();
  p->_id = "extra";
  p->_model_id = tv;
  p->_keyType = 800;
  EXPECT_TRUE(s->saveKeyModelPosition(p));
  // The resolution was not set above; saveKeyModelPosition fills it in from the current screen
  // size, on the caller's object too.
  EXPECT_EQ(p->_resolution, std::optional<std::string>("414:736"));
  EXPECT_EQ(s->getModelPositions(tv).size(), 1u);
  EXPECT_TRUE(s->removeModelLayout(tv));
  EXPECT_TRUE(s->getModelPositions(tv).empty());
  // Passing nullptr ends the override, which would otherwise stay on for later tests. The old
  // count then shows that removeModelLayout took only the positions of 414:736.
  platform::setDeviceFacts(nullptr);
  EXPECT_EQ(s->getModelPositions(tv).size(), positions.size());
}

TEST_F(RemotePersistenceTest, LayoutsAndTemplates) {
  auto s = store();
  // An unknown remote counts as an empty layout, the same answer as for a stored remote whose
  // layout was removed.
  EXPECT_TRUE(s->isEmptyLayout("no-such-remote"));
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  EXPECT_FALSE(s->isEmptyLayout("r1"));
  EXPECT_TRUE(s->removeLayout("r1"));
  EXPECT_TRUE(s->isEmptyLayout("r1"));
  // A type without templates gives no list at all instead of an empty one, so callers must test
  // the optional before using it.
  EXPECT_EQ(s->getRemoteTemplate(12), std::nullopt);
  auto tvTemplates = s->getRemoteTemplate(1);
  ASSERT_TRUE(tvTemplates);
  EXPECT_FALSE(tvTemplates->empty());
  EXPECT_TRUE(s->getRemoteModel(std::string(MVRemoteUtil::kTvTemplateId)));
  EXPECT_EQ(s->getRemote(""), nullptr);
  EXPECT_EQ(s->getRemote(std::nullopt), nullptr);
}

TEST_F(RemotePersistenceTest, RemoveMacroKeyDeletesTheKeyAndItsCodes) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  EXPECT_TRUE(s->removeMacroKey(std::string("r1-key-0")));
  EXPECT_EQ(s->getKeysByCtrlID("r1").size(), 1u);
  EXPECT_TRUE(s->getKeyInfraredsByKeyID("r1-key-0").empty());
}

// Both remotes have the same source type and both are stored, but only a is linked to a scene.
// That link alone decides which one is listed.
TEST_F(RemotePersistenceTest, DownloadedRemotesAreThoseOfAScene) {
  auto s = store();
  auto a = makeRemote("a");
  a->_ctr_source_type = 1;
  auto b = makeRemote("b");
  b->_ctr_source_type = 1;
  EXPECT_TRUE(s->saveCompletedRemote(a));
  EXPECT_TRUE(s->saveCompletedRemote(b));
  EXPECT_TRUE(s->addRemoteToScene(a, s->curScene()));
  auto list = s->getDownloadRemotes();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->_id, a->_id);
}

// Only the remote database in Documents: the guide file is still missing, so
// every use of the shared store tries to open it again.
class RemoteDatabaseAloneTest : public StoreTest {
 protected:
  bool withShippedDatabases() const override { return false; }
  void SetUp() override {
    StoreTest::SetUp();
    // StoreTest::SetUp has to run first, and then a single database is added. A fatal failure at
    // this point makes GoogleTest skip the test body.
    ASSERT_TRUE(documents_.copyShippedDatabase("iquendar"));
  }
  // Rows as another connection to the file finds them.
  int64_t rowsOnDisk(const std::string& sql) {
    sqlite3* db = nullptr;
    // -1 stands for a query that could not be run, so it cannot be mistaken for a count of 0.
    int64_t n = -1;
    // A second connection sees committed rows only. Counting through the store's own connection
    // would also find rows of a transaction still open.
    if (sqlite3_open_v2(documents_.remoteDatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
      // After a failed prepare stmt is null, which sqlite3_finalize accepts as a no-op.
      sqlite3_finalize(stmt);
    }
    // SQLite usually hands out a handle even when opening fails, so the close stands outside the
    // if.
    sqlite3_close(db);
    return n;
  }
};

// Its author named by id only, as a downloaded remote comes: saving it looks
// the author up through the shared store.
std::shared_ptr<MVRemote> downloadedRemote(const std::string& id) {
  auto remote = makeRemote(id, 2, 2, 1, "");
  remote->_author_id = "author-1";
  return remote;
}

// The author lookup uses the shared store in the middle of a save. The test checks that this
// disturbs neither the save's own transaction nor one opened by the caller.
TEST_F(RemoteDatabaseAloneTest, ACompletedRemoteIsSavedWholeAlsoInsideTheCallersTransaction) {
  ASSERT_FALSE(std::filesystem::exists(documents_.guideDatabasePath()));
  auto s = store();
  ASSERT_TRUE(s->db());
  ASSERT_FALSE(s->db()->isClosed());

  EXPECT_TRUE(s->saveCompletedRemote(downloadedRemote("r1")));
  EXPECT_FALSE(s->db()->isInTransaction());

  ASSERT_TRUE(s->beginTransaction());
  EXPECT_TRUE(s->saveCompletedRemote(downloadedRemote("r2")));
  EXPECT_TRUE(s->db()->isInTransaction()) << "the caller's transaction is still open";
  // The rows of r2 reach the file only with this commit, so rowsOnDisk is asked afterwards.
  EXPECT_TRUE(s->endTransaction());

  for (const std::string id : {"r1", "r2"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(rowsOnDisk("SELECT count(*) FROM tb_controller WHERE id='" + id + "'"), 1);
    EXPECT_EQ(rowsOnDisk("SELECT count(*) FROM tb_key WHERE controller_id='" + id + "'"), 2);
    EXPECT_EQ(rowsOnDisk("SELECT count(*) FROM tb_infrared WHERE key_id LIKE '" + id + "-key-%'"), 4);
    EXPECT_EQ(rowsOnDisk("SELECT count(*) FROM tb_machine WHERE id='machine-" + id + "'"), 1);
  }
}

}  // namespace
}  // namespace store_test
