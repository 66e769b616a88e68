// SPDX-License-Identifier: GPL-3.0-or-later
// Finishing a self-made remote: the change test, the three ways of storing
// it (new, the user's own in place, another author's copied), a store that
// fails, the typed brand and the keyboard overlap of the form.
#include <regex>

#include "RemoteRecordsFixture.h"
#include "platform/MVStringUtil.h"
#include "remote/DIYRemoteSaver.h"

namespace remote_records_test {
namespace {

using remote::DIYRemoteSaver;

// Accepts exactly 32 lower-case hex digits, without dashes. A missing id gives false, and
// regex_match must match the whole string, so a longer id holding such a run fails too. Ids the
// tests make up, such as "tv-k800", fail, which is how a freshly made id is told from a kept one.
bool isCompactId(const std::optional<std::string>& id) {
  static const std::regex compact("[0-9a-f]{32}");
  return id && std::regex_match(*id, compact);
}

// Builds remotes to edit and the saver inputs that match them, and collects the "updateRemoteList"
// notifications posted meanwhile.
class DIYRemoteSaverTest : public RemoteRecordsTest {
 protected:
  void SetUp() override {
    RemoteRecordsTest::SetUp();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "updateRemoteList", [this](const platform::Notification& n) { posted_.push_back(n); });
  }

  // Gives the first template the store has for the type, or null when the list is missing or
  // empty.
  std::shared_ptr<MVRemoteModel> templateOf(int32_t machineType) {
    auto templates = store()->getRemoteTemplate(machineType);
    return templates && !templates->empty() ? templates->front() : nullptr;
  }

  // A TV remote "tv" of `author` with two learned keys (800 with two codes,
  // 801 with one) and a macro key of two codes, made the store's current
  // remote.
  std::shared_ptr<MVRemote> storeEditedRemote(const std::string& author, const std::string& id = "tv") {
    // The ids derive from the remote's id: "tv" gets the machine "machine-tv" and the keys
    // "tv-k800", "tv-k801" and "tv-k-90", and the second code of 800 is "tv-k800-c1". The tests
    // look rows up by these ids.
    auto remote = storeRemote(id, author, {{800, {1, 2}}, {801, {3}}, {-90, {4, 5}, "Movie"}}, 1,
                              MVRemoteUtil::kTvTemplateId);
    // The saver is handed no remote, so it compares an edit with the store's current one.
    store()->setCurRemote(remote);
    return remote;
  }

  // The finishing inputs for an unchanged edit of `remote`.
  DIYRemoteSaver editOf(const std::shared_ptr<MVRemote>& remote) {
    // A missing model name or note becomes an empty string here, as a form field would show it.
    // The saver still tells the two apart, so an edit of a remote without a note counts as
    // changed.
    DIYRemoteSaver saver;
    saver.isNewRemote = false;
    saver.machineType = remote->machine()->_machineType;
    saver.model = store()->getRemoteModel(remote->_model_id);
    saver.brand = remote->machine()->brand();
    saver.modelName = remote->machine()->_serialnumber.value_or("");
    saver.remoteRemarks = remote->_note.value_or("");
    saver.diyKeys = remote->keys().value_or(DIYRemoteSaver::KeyList{});
    return saver;
  }

  // A brand as if typed into the form. It gets a new brand number and has no row in tb_brand until
  // a remote using it is saved.
  std::shared_ptr<MVBrand> acme() { return DIYRemoteSaver::typedBrand("Acme", "Select Brand", 1); }

  // Filled from SetUp on, so a test that counts notifications clears it right before the save.
  std::vector<platform::Notification> posted_;
};

TEST_F(DIYRemoteSaverTest, OnlyAChangedRemoteIsStoredAgain) {
  struct Case {
    const char* name;
    // Gets both sides of the comparison, the saver's inputs and the current remote, so a row can
    // alter either one.
    std::function<void(DIYRemoteSaver&, MVRemote&)> change;
    bool modified;
  };
  const std::vector<Case> cases{
      {"a new remote", [](DIYRemoteSaver& s, MVRemote&) { s.isNewRemote = true; }, true},
      {"keys changed while learning", [](DIYRemoteSaver& s, MVRemote&) { s.remoteKeyChanged = true; }, true},
      {"same type, template, model name and comment", [](DIYRemoteSaver&, MVRemote&) {}, false},
      {"template id differing only in case",
       [](DIYRemoteSaver& s, MVRemote&) {
         // The id is changed on a copy, so the model object the store handed out keeps its own.
         s.model = std::make_shared<MVRemoteModel>(*s.model);
         s.model->_id = "3EC3B70802724CFE9E07A6DED347F9B7";
       },
       false},
      {"remote without a template id", [](DIYRemoteSaver&, MVRemote& r) { r._model_id.reset(); }, false},
      {"another template", [](DIYRemoteSaver& s, MVRemote&) { s.model->_id = "another"; }, true},
      {"comment changed", [](DIYRemoteSaver& s, MVRemote&) { s.remoteRemarks = "hall"; }, true},
      {"model name changed", [](DIYRemoteSaver& s, MVRemote&) { s.modelName = "RC-2"; }, true},
      {"stored model name missing", [](DIYRemoteSaver&, MVRemote& r) { r.machine()->_serialnumber.reset(); }, true},
      {"stored note missing, comment empty",
       [](DIYRemoteSaver& s, MVRemote& r) {
         // The saver took over the old note before this runs, so its comment is cleared as well.
         // What remains is a missing note against an empty comment, which counts as a difference.
         r._note.reset();
         s.remoteRemarks.clear();
       },
       true},
      {"another machine type", [](DIYRemoteSaver&, MVRemote& r) { r.machine()->_machineType = 5; }, true},
  };
  storeEditedRemote(MVRemoteUtil::kAnonymousUserId);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto remote = store()->getRemote("tv");
    // The row's change is made to this same object after it became current, and the saver has to
    // notice it through the store.
    store()->setCurRemote(remote);
    // The inputs are taken before the change, so that the row's change is the one difference
    // between them and the remote.
    auto saver = editOf(remote);
    c.change(saver, *remote);
    EXPECT_EQ(saver.checkModification(), c.modified);
  }
}

TEST_F(DIYRemoteSaverTest, EveryWayOfSavingLeavesOneConsistentRemoteInTheScene) {
  // InPlace keeps the ids of the remote and its machine. Copy gives the remote, its machine, keys,
  // positions and codes new ids and removes the original. New has no original.
  enum class Mode { New, InPlace, Copy };
  struct Case {
    const char* name;
    Mode mode;
    std::string author;  // of the edited remote
    bool loggedIn;
  };
  const std::vector<Case> cases{
      {"new, anonymous", Mode::New, "", false},
      {"new, logged in", Mode::New, "", true},
      {"own remote in place", Mode::InPlace, kUserId, true},
      {"anonymous remote without a login, in place", Mode::InPlace, MVRemoteUtil::kAnonymousUserId, false},
      {"another author's remote, copied", Mode::Copy, kOtherAuthorId, true},
  };
  // The rows share one store, so each gets its own id. New rows count too: the two in-place rows
  // edit "tv2" and "tv3", and the copied one is "tv4".
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string originalId = "tv" + std::to_string(n++);
    // The login state carries over from row to row: the anonymous in-place row follows a logged-in
    // one and has to log out first.
    if (c.loggedIn) logIn();
    else EXPECT_TRUE(store()->logout());
    // The saved remote has to carry this language, which is checked as _langue after the restart.
    store()->setCurLang(2);
    const std::string owner = c.loggedIn ? kUserId : MVRemoteUtil::kAnonymousUserId;
    DIYRemoteSaver saver;
    std::shared_ptr<MVRemote> original;
    if (c.mode == Mode::New) {
      saver.model = templateOf(3);  // a fan: visible once it has brand, model name and keys
      saver.machineType = 3;
      for (int32_t type : {800, 801}) {
        auto key = std::make_shared<MVIrKey>();
        key->_id = "learned-" + std::to_string(type);
        key->_keyType = type;
        auto code = std::make_shared<MVInfrared>();
        code->_id = "code-" + std::to_string(type);
        // The code has to name its key, because the codes are looked up by key id after the
        // restart.
        code->_key_id = key->_id;
        code->_infraredValue = Bytes{1, 2};
        key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
        saver.diyKeys.push_back(key);
      }
      saver.brand = acme();
      saver.modelName = "M-1";
      saver.remoteRemarks = "hall";
    } else {
      original = storeEditedRemote(c.author, originalId);
      saver = editOf(original);
      // Nothing else differs from the stored remote, so this flag alone makes the edit a change.
      saver.remoteKeyChanged = true;
    }
    // Saving in place may write into the original object itself, so the creation time and the
    // mender are compared with values copied beforehand.
    const auto originalCopy = original ? std::make_shared<MVRemote>(*original) : nullptr;
    posted_.clear();
    ASSERT_TRUE(saver.saveDIYRemote());
    auto saved = saver.savedRemote();
    ASSERT_TRUE(saved);
    const std::string id = saved->_id.value();

    // What the store posted and what it shows.
    ASSERT_EQ(posted_.size(), 1u);
    auto shown = posted_[0].get<std::shared_ptr<MVBaseRemote>>("showRemote");
    ASSERT_TRUE(shown);
    // Compares the pointers: the list is told to show the very object the saver hands out, not an
    // equal one.
    EXPECT_EQ(shown->get(), saved.get());
    EXPECT_EQ(posted_[0].get<bool>("remoteChanged"), std::optional<bool>(true));
    EXPECT_TRUE(store()->isRemoteInScene(saved, store()->curScene()));

    // From here on the remote is read back from the store after a restart, so a value set in
    // memory but not written would show up.
    restart();
    if (c.loggedIn) logIn();
    auto stored = store()->getRemote(id);
    ASSERT_TRUE(stored);
    auto machine = stored->machine();
    EXPECT_EQ(stored->_ctr_source_type, 2);
    EXPECT_FALSE(stored->_uploaded);
    EXPECT_EQ(stored->_langue, 2);
    EXPECT_EQ(stored->_note, std::optional<std::string>(saver.remoteRemarks));
    EXPECT_EQ(stored->_model_id, saver.model->_id);
    // This holds in place as well, where the creation time is still the original's.
    EXPECT_EQ(stored->_lastUseTime, stored->_createTime);
    EXPECT_EQ(machine->_id, stored->_machine_id);
    EXPECT_EQ(machine->_brand_number, saver.brand->_brand_number);
    EXPECT_EQ(machine->_serialnumber, std::optional<std::string>(saver.modelName));
    EXPECT_EQ(machine->_machineType, saver.model->_machineType);
    const auto keys = store()->getKeysByCtrlID(id);
    // The count catches a key that was dropped or stored twice, which the loop over the stored
    // keys would not notice.
    EXPECT_EQ(keys.size(), saver.diyKeys.size());
    for (const auto& key : keys) {
      for (const auto& code : store()->getKeyInfraredsByKeyID(*key->_id)) EXPECT_EQ(code->_key_id, key->_id);
    }
    switch (c.mode) {
      case Mode::New:
        EXPECT_TRUE(isCompactId(stored->_id));
        EXPECT_TRUE(isCompactId(stored->_machine_id));
        EXPECT_EQ(stored->_author_id, std::optional<std::string>(owner));
        EXPECT_EQ(stored->_visibility, 1);
        // The stored value also has to agree with the rule that computes visibility, not just with
        // the number expected here.
        EXPECT_EQ(stored->_visibility, MVRemoteUtil::checkRemoteVisibility(stored));
        EXPECT_EQ(machine->_remarks, std::optional<std::string>(""));
        // The typed brand had no row before, so one row shows that saving the remote stored it,
        // and stored it once.
        EXPECT_EQ(rows("SELECT count(*) FROM tb_brand WHERE brand_number=?", {Json(*saver.brand->_brand_number)}), 1);
        break;
      case Mode::InPlace:
        EXPECT_EQ(id, originalId);
        EXPECT_EQ(stored->_createTime, originalCopy->_createTime);
        EXPECT_EQ(stored->_author_id, std::optional<std::string>(owner)) << "kept (an anonymous one claimed)";
        EXPECT_EQ(stored->_mender_id, originalCopy->_mender_id);
        EXPECT_EQ(stored->_visibility, 1);
        EXPECT_EQ(stored->_machine_id, std::optional<std::string>("machine-" + originalId));
        // An edited remote keeps its machine's remarks, here "typed-tv2" or "typed-tv3", while a
        // new one starts with empty remarks.
        EXPECT_EQ(machine->_remarks, std::optional<std::string>("typed-" + originalId));
        break;
      case Mode::Copy:
        EXPECT_TRUE(isCompactId(stored->_id));
        EXPECT_TRUE(isCompactId(stored->_machine_id));
        // The user who copies is recorded as the mender and not as the author. The next check
        // accepts an author that is missing or empty.
        EXPECT_EQ(stored->_mender_id, std::optional<std::string>(owner));
        EXPECT_FALSE(stored->_author_id && !stored->_author_id->empty());
        EXPECT_EQ(stored->_visibility, 0);
        EXPECT_EQ(machine->_remarks, std::optional<std::string>("typed-" + originalId));
        // New ids are needed down to the codes and positions: a row still under an old id would
        // belong to the original, which is removed.
        for (const auto& key : keys) {
          EXPECT_TRUE(isCompactId(key->_id));
          auto position = store()->getKeyPositionByKeyID(*key->_id);
          ASSERT_TRUE(position);
          EXPECT_TRUE(isCompactId(position->_id));
          for (const auto& code : store()->getKeyInfraredsByKeyID(*key->_id)) EXPECT_TRUE(isCompactId(code->_id));
        }
        // The copy replaces the original in the store instead of standing beside it.
        EXPECT_EQ(rows("SELECT count(*) FROM tb_controller WHERE id=?", {Json(originalId)}), 0);
        break;
    }
  }
}

TEST_F(DIYRemoteSaverTest, InPlaceTheCodesOfEveryKeyAreRewrittenAndNothingElseIsLost) {
  logIn();
  auto remote = storeEditedRemote(kUserId);
  auto saver = editOf(remote);
  saver.remoteKeyChanged = true;
  // Learning replaced the second code of 800 by a new record and removed the
  // code of 801; the macro key's codes were never read.
  auto power = saver.diyKeys[0];
  auto codes = power->infrareds().value();
  // Copying the record keeps its key id and other fields, so the replacement differs from the old
  // code in its id and value alone.
  auto replacement = std::make_shared<MVInfrared>(*codes[1]);
  replacement->_id = "replacement";
  replacement->_infraredValue = Bytes{9, 9};
  power->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{codes[0], replacement});
  // An empty list means that the codes were removed, so the stored ones must go. That differs from
  // a list that was not read, as the macro key's, whose stored codes must stay.
  saver.diyKeys[1]->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{});

  ASSERT_TRUE(saver.saveDIYRemote());
  restart();
  auto stored = store()->getRemote("tv");
  auto blobsOf = [&](const std::string& keyId) {
    std::vector<Bytes> blobs;
    for (const auto& code : store()->getKeyInfraredsByKeyID(keyId)) blobs.push_back(code->_infraredValue.value());
    return blobs;
  };
  // The fixture stores code 1 as the bytes {1, 0x5a}. The untouched first code comes back so, and
  // the replacement follows it in the second place.
  EXPECT_EQ(blobsOf("tv-k800"), (std::vector<Bytes>{{1, 0x5a}, {9, 9}}));
  // Asked by the code's own id, since a lookup by key would miss an old row that had merely lost
  // its key.
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared WHERE id='tv-k800-c1'"), 0) << "the replaced code";
  EXPECT_TRUE(blobsOf("tv-k801").empty()) << "the removed code";
  EXPECT_EQ(blobsOf("tv-k-90"), (std::vector<Bytes>{{4, 0x5a}, {5, 0x5a}})) << "the macro key's codes";
  // Rewriting the codes must not cost the keys their places, not even the key left without a code.
  for (const char* key : {"tv-k800", "tv-k801", "tv-k-90"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(store()->getKeyPositionByKeyID(key));
  }
}

TEST_F(DIYRemoteSaverTest, ACopyTakesTheOriginalsPlaceEverywhere) {
  logIn();
  // One remote before and one after the original make its place in the list visible: a copy added
  // at either end would land on another index.
  storeRemote("before", kUserId, {{800, {1}}});
  auto original = storeEditedRemote(kOtherAuthorId);
  storeRemote("after", kUserId, {{800, {1}}});
  ASSERT_TRUE(store()->addScene("Hall", "Hall", ""));
  auto scenes = store()->getSceneList();
  auto current = store()->curScene();
  // Picks the scene that is not current. The result is dereferenced unchecked, which relies on the
  // scene just added being in the list.
  auto other = *std::find_if(scenes.begin(), scenes.end(), [&](const auto& s) { return !s->isEqual(current); });
  // Written straight into the table, so that the original belongs to two scenes and the copy has
  // to take over both.
  ASSERT_TRUE(store()->db()->insert({{"scene_id", *other->_id}, {"controller_id", "tv"}, {"style", 0}},
                                    "tb_scene_controller", "REPLACE"));
  auto& shown = store()->remoteList();
  // Kept as an index, because the list is changed by the save and an iterator into it might not
  // survive that.
  const auto at = std::find_if(shown.begin(), shown.end(), [](const auto& item) {
                    auto r = std::dynamic_pointer_cast<MVRemote>(item);
                    return r && r->_id == std::optional<std::string>("tv");
                  }) -
                  shown.begin();
  // If the remote is not found, the index equals the size, and the test stops here instead of
  // reading past the end below.
  ASSERT_LT(static_cast<size_t>(at), shown.size());
  const size_t shownCount = shown.size();
  auto config = std::make_shared<MVRoomConfig>();
  config->_id = 7;
  config->_remote_id = "tv";
  store()->setSelectedUserProviderConfig(config);

  auto saver = editOf(original);
  // The model name is the one change, enough to have another author's remote copied.
  saver.modelName = "RC-mine";
  ASSERT_TRUE(saver.saveDIYRemote());
  const auto copy = saver.savedRemote();
  const std::string id = copy->_id.value();

  EXPECT_EQ(store()->remoteList().size(), shownCount);
  EXPECT_EQ(store()->remoteList()[static_cast<size_t>(at)].get(), copy.get());
  EXPECT_EQ(store()->selectedUserProviderConfig()->_remote_id, std::optional<std::string>(id));
  // The scene object was fetched before the save, so this checks that its cached list of remotes
  // was updated too: the copy is in it once and the original is gone.
  auto cached = current->remotes().value();
  EXPECT_EQ(std::count_if(cached.begin(), cached.end(), [&](const auto& r) { return r->_id == copy->_id; }), 1);
  EXPECT_EQ(std::count_if(cached.begin(), cached.end(), [](const auto& r) { return r->_id == "tv"; }), 0);

  restart();
  EXPECT_TRUE(store()->isRemoteInScene(copy, other));
  // The ids of the original's parts begin with "tv-". Rows are searched by their own id and by the
  // id of what they belong to, so a part left behind without its parent is found as well.
  for (const char* sql : {"SELECT count(*) FROM tb_controller WHERE id='tv'",
                          "SELECT count(*) FROM tb_machine WHERE id='machine-tv'",
                          "SELECT count(*) FROM tb_key WHERE controller_id='tv' OR id LIKE 'tv-%'",
                          "SELECT count(*) FROM tb_infrared WHERE key_id LIKE 'tv-%' OR id LIKE 'tv-%'",
                          "SELECT count(*) FROM tb_key_position WHERE key_id LIKE 'tv-%' OR id LIKE 'tv-%'",
                          "SELECT count(*) FROM tb_scene_controller WHERE controller_id='tv'"}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(rows(sql), 0);
  }
  // Two rows, one for the current scene and one for "Hall".
  EXPECT_EQ(rows("SELECT count(*) FROM tb_scene_controller WHERE controller_id=?", {Json(id)}), 2);
  // Two codes of 800, one of 801 and two of the macro key make five.
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared WHERE key_id IN (SELECT id FROM tb_key WHERE controller_id=?)",
                 {Json(id)}),
            5);
}

// Finished with nothing changed, the user's own remote (kept in place) and
// another author's (copied under a new id) keep their air conditioner's
// state, in memory and for the next start.
TEST_F(DIYRemoteSaverTest, FinishingKeepsTheRemotesAirConditionerState) {
  struct Row {
    const char* what;
    std::string author;
    bool copied;
  };
  logIn();
  for (const Row& row : {Row{"the user's own remote", kUserId, false},
                         Row{"another author's remote", kOtherAuthorId, true}}) {
    SCOPED_TRACE(row.what);
    const std::string id = std::string("air-") + (row.copied ? "copied" : "own");
    auto remote = storeEditedRemote(row.author, id);
    // A remote of the data set has no note: the form's empty one is a change
    // to store, for which another author's remote is copied.
    if (row.copied) remote->_note.reset();
    MVAirRemoteStateManager::resetForTesting();
    auto states = MVAirRemoteStateManager::sharedManager();
    auto state = states->getAirRemoteState(id);
    state->_power = 1;
    state->_mode = 4;
    state->_temp = 28;
    // Writes the state out before the save, so there is a stored state that has to follow the
    // remote to its new id.
    ASSERT_TRUE(states->synchronize());
    const Json before = state->toJsonObject();

    auto saver = editOf(remote);
    // For the user's own remote nothing differs, so nothing is saved, savedRemote() stays null and
    // the id below falls back to the remote's own.
    if (saver.checkModification()) { ASSERT_TRUE(saver.saveDIYRemote()); }
    const auto saved = saver.savedRemote() ? saver.savedRemote()->_id : remote->_id;
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved != id, row.copied);

    const auto expectKept = [&](const char* when) {
      SCOPED_TRACE(when);
      const auto now = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(saved)->toJsonObject();
      for (const char* field : {"power", "mode", "temp"}) EXPECT_EQ(now[field], before[field]) << field;
    };
    expectKept("at once");
    // Pending work on the loop is finished first. Then the manager is dropped, so the second check
    // cannot be answered from the state still in memory.
    loop_->runUntilIdle();
    MVAirRemoteStateManager::resetForTesting();
    restart();
    expectKept("after a restart");
  }
}

TEST_F(DIYRemoteSaverTest, FinishingWithoutAChangeWritesNothing) {
  auto remote = storeEditedRemote(MVRemoteUtil::kAnonymousUserId);
  // Counts show added and removed rows but not a row rewritten in place, which is why the update
  // time is compared as well.
  const auto counts = [&] {
    std::vector<int64_t> n;
    for (const char* table : {"tb_controller", "tb_machine", "tb_key", "tb_infrared", "tb_key_position",
                              "tb_scene_controller", "tb_brand"}) {
      n.push_back(rows(std::string("SELECT count(*) FROM ") + table));
    }
    return n;
  };
  const auto before = counts();
  auto saver = editOf(remote);
  if (saver.checkModification()) { EXPECT_TRUE(saver.saveDIYRemote()); }
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(store()->getRemote("tv")->_lastUpdateTime, std::optional<std::string>("2020-02-02 10:00:00"));
  EXPECT_FALSE(saver.savedRemote());
}

TEST_F(DIYRemoteSaverTest, ASaveTheStoreRefusesKeepsEverythingAndCanBeTriedAgain) {
  auto remote = storeEditedRemote(MVRemoteUtil::kAnonymousUserId);
  auto saver = editOf(remote);
  saver.remoteKeyChanged = true;
  // Removing the two codes of 800 gives the save something to delete before the controller row is
  // refused, so that the rollback can be seen.
  saver.diyKeys[0]->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{});
  refuseWritesTo("tb_controller");
  posted_.clear();
  EXPECT_FALSE(saver.saveDIYRemote());
  EXPECT_FALSE(saver.savedRemote());
  EXPECT_TRUE(posted_.empty());
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared WHERE key_id='tv-k800'"), 2) << "the deletion is rolled back";
  // A transaction left open would also take in the writes of the second try.
  EXPECT_FALSE(store()->db()->isInTransaction());

  // Done again, now unchanged but for what failed: still saved.
  saver.remoteKeyChanged = false;
  // The saver has to remember that its last save failed. With the flag cleared, the removed codes
  // would otherwise go unnoticed and stay stored.
  EXPECT_TRUE(saver.checkModification());
  ASSERT_TRUE(store()->db()->execute("DROP TRIGGER temp.refuse_tb_controller"));
  EXPECT_TRUE(saver.saveDIYRemote());
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared WHERE key_id='tv-k800'"), 0);
}

TEST_F(DIYRemoteSaverTest, ATypedBrandIsANewBrandStoredOnlyWithTheMachine) {
  struct Case {
    const char* name;
    std::string text;
    int32_t machineType;
    std::optional<std::string> expectedName;
    std::string pinyin, remarks;
  };
  const std::vector<Case> cases{
      {"empty", "   ", 1, std::nullopt, "", ""},
      {"the placeholder", "Select Brand", 1, std::nullopt, "", ""},
      {"a Latin name, trimmed", "  Acme  ", 1, "Acme", "Acme", "tv"},
      {"a Chinese name", "海信", 2, "海信", "hai xin", "air"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto brand = DIYRemoteSaver::typedBrand(c.text, "Select Brand", c.machineType);
    // A null brand is the answer for blank text and for the placeholder, so a form left untouched
    // does not create a brand.
    ASSERT_EQ(static_cast<bool>(brand), static_cast<bool>(c.expectedName));
    if (!brand) continue;
    EXPECT_TRUE(isCompactId(brand->_brand_number));
    // The one typed name fills all five name fields, whatever the language it was typed in.
    for (const auto* name : {&brand->_brand_cn, &brand->_brand_tw, &brand->_brand_en, &brand->_brand_ja,
                             &brand->_brand_other}) {
      EXPECT_EQ(*name, c.expectedName);
    }
    // A Latin name is kept as its own pinyin, while a Chinese one becomes syllables with a space
    // between them and no tone marks.
    EXPECT_EQ(brand->_pinyin, std::optional<std::string>(c.pinyin));
    EXPECT_EQ(brand->_remarks, std::optional<std::string>(c.remarks));
    EXPECT_EQ(rows("SELECT count(*) FROM tb_brand WHERE brand_number=?", {Json(*brand->_brand_number)}), 0);
  }
}

TEST_F(DIYRemoteSaverTest, TheKeyboardOverlapMovesTheFormOnlyByWholePoints) {
  struct Case {
    // In points: the keyboard's height, the top and height of the field being edited, and the
    // height of the scroll area.
    double keyboard, top, height, scroll;
    int overlap;
    std::optional<int> offset;
  };
  // The overlap is keyboard + top + height + 2 - scroll, cut to a whole number. The first row
  // gives 216 + 400 + 40 + 2 - 560 = 98. The third gives 0.5, cut to 0, and the fourth 1.9, cut to
  // 1. An offset is returned just when the overlap is above 0.
  const std::vector<Case> cases{
      {216, 400, 40, 560, 98, 98},
      {216, 200, 40, 560, -102, std::nullopt},
      {216, 302.5, 40, 560, 0, std::nullopt},
      {216, 303.9, 40, 560, 1, 1},
      {600, 0, 0, 560, 42, 42},  // no first responder: an empty frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.keyboard << " " << c.top << " " << c.height << " " << c.scroll);
    EXPECT_EQ(DIYRemoteSaver::keyboardOverlap(c.keyboard, c.top, c.height, c.scroll), c.overlap);
    EXPECT_EQ(DIYRemoteSaver::keyboardOffset(c.keyboard, c.top, c.height, c.scroll), c.offset);
  }
}

}  // namespace
}  // namespace remote_records_test
