// SPDX-License-Identifier: GPL-3.0-or-later
// A refused change to a remote leaves its screen as the store holds it: on a
// read-only or a full data folder, each editor of a remote is walked as a
// user walks it (Edit IR to its last Done and back, the layout editor, the
// layout's reset, a favourite added from the favourites key), the refusal is
// said, and back on the remote every key is pressed: each sends the codes
// the store holds for that very key, the "…" sheet reads as before, and the
// screen offers what it offers after a restart on the same folder. Read
// from the file itself, not through the store, so that a store that keeps
// the wrong thing cannot agree with itself. The user's own remote is saved
// in place; another author's remote is copied on save.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/AudioSignals.h"
#include "fakes/ScriptedEmitter.h"
#include "finding/FoundRemoteAdder.h"
#include "irengine/CodeCipher.h"
#include "irengine/MVLocalIrDb.h"
#include "model/MVRemoteUtil.h"
#include "platform/DataFolderNotice.h"
#include "platform/UserDefaults.h"
#include "remote/screens/AddFavoriateViewController.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/FinishedViewController.h"
#include "remote/screens/KeyButton.h"
#include "remote/screens/LayoutViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "remote/screens/RemoteTabFixture.h"
#include "remote/screens/SelfMadeScreenFixture.h"
#include "store/MVDataManager.h"
#include "store/WriteFailure.h"
#include "support/BuiltDataSet.h"
#include "support/FolderFaults.h"
#include "support/TempDir.h"
#include "ui/widgets/PopupView.h"
#include "ui/kit/testing/AppHarness.h"

namespace refused_edit_test {
namespace {

namespace fs = std::filesystem;
using remote_tab_test::RemoteTabFixture;
using Menu = RemoteTabFixture::Menu;
constexpr int32_t kFavouritesTag = RemoteTabFixture::kFavouritesTag;
constexpr int32_t kNumberPadTag = RemoteTabFixture::kNumberPadTag;
constexpr int32_t kSheetTag = RemoteTabFixture::kSheetTag;

constexpr const char* kTvTemplate = "3ec3b70802724cfe9e07a6ded347f9b7";
constexpr const char* kOtherAuthorId = "9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b";
constexpr int32_t kPowerKey = 800;
// A message gone before this is gone before it could be read.
constexpr double kReadingSeconds = 1.5;

// What the store file holds, read with SQLite alone.
class StoredFile {
 public:
  explicit StoredFile(const fs::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~StoredFile() { sqlite3_close(db_); }
  StoredFile(const StoredFile&) = delete;
  StoredFile& operator=(const StoredFile&) = delete;

  // The codes of a key of `remoteId`, in their order; none for a key of
  // another remote or no key.
  std::vector<Bytes> codesOf(const std::string& remoteId, const std::string& keyId) const {
    std::vector<Bytes> out;
    for (const auto& row : query("SELECT i.infraredValue FROM tb_infrared i JOIN tb_key k ON k.id = i.key_id "
                                 "WHERE k.controller_id = ?1 AND lower(k.id) = lower(?2) ORDER BY i.priority",
                                 {remoteId, keyId}))
      out.push_back(row);
    return out;
  }
  // The ids of the keys of `remoteId` that hold a code and are not the
  // layout's own (a favourite is sent from the favourites).
  std::vector<std::string> keysWithCodes(const std::string& remoteId) const {
    std::vector<std::string> out;
    for (const auto& row : query("SELECT DISTINCT lower(k.id) FROM tb_key k JOIN tb_infrared i ON i.key_id = k.id "
                                 "WHERE k.controller_id = ?1 AND k.keyType <> -90 ORDER BY 1",
                                 {remoteId}))
      out.emplace_back(row.begin(), row.end());
    return out;
  }

 private:
  std::vector<Bytes> query(const char* sql, const std::vector<std::string>& args) const {
    std::vector<Bytes> rows;
    sqlite3_stmt* statement = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return rows;
    for (size_t i = 0; i < args.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, 0));
      rows.emplace_back(bytes, bytes + sqlite3_column_bytes(statement, 0));
    }
    sqlite3_finalize(statement);
    return rows;
  }
  sqlite3* db_ = nullptr;
};

// One key the remote screen offers and what pressing it sent.
struct Offered {
  std::string where;  // "pad", "number pad", "sheet"
  std::string title;  // the sheet's title (the pad draws pictures)
  std::string keyId;
  bool live = false;
  std::vector<Bytes> sent;
  bool operator==(const Offered&) const = default;
};

std::string describe(const std::vector<Offered>& offered) {
  std::string out;
  for (const Offered& o : offered)
    out += o.where + " \"" + o.title + "\" " + o.keyId + (o.live ? " live, " : " dimmed, ") +
           std::to_string(o.sent.size()) + " sent\n";
  return out;
}

class RefusedEditKeepsKeysTest : public RemoteTabFixture {
 public:
  void SetUp() override {
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    resetProcessState();
    registerShellScreens();
  }
  void TearDown() override {
    closeScreens();
    resetProcessState();
    loop().runUntilIdle();
  }

  void resetProcessState() {
    MVDataManager::resetForTesting();
    DataFolderNotice::resetForTesting();
    platform::UserDefaults::resetForTesting(documents().string());
    emitter_ = std::make_shared<fakes::ScriptedEmitter>();
    store()->irSender()->setDevice(emitter_);
  }
  // A new process on the same folder.
  void restart() {
    closeScreens();
    resetProcessState();
  }
  // ---- the remotes
  // A television's remote as the built-in set gives one: power, volume,
  // channels, arrows and OK, the digits, and keys the collection names,
  // which the "…" sheet shows; each key with a code of its own.
  static void givenRemote(const std::string& id, const std::string& authorId) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_model_id = kTvTemplate;
    remote->_machine_id = "machine-" + id;
    remote->_author_id = authorId;
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = 1;
    machine->_serialnumber = "RM-" + id;
    machine->_brand_number = "BR-" + id;
    auto brand = std::make_shared<MVBrand>();
    brand->_brand_number = machine->_brand_number;
    brand->_brand_en = brand->_brand_cn = brand->_brand_tw = "Brand " + id;
    machine->setBrand(brand);
    remote->setMachine(machine);
    struct Seed {
      int32_t type;
      const char* text;
    };
    const Seed seeds[] = {{kPowerKey, ""},  {804, ""}, {817, ""}, {818, ""}, {819, ""},        {820, ""},
                          {821, ""},        {807, ""}, {808, ""}, {809, ""}, {810, ""},        {0, ""},
                          {1, ""},          {2, ""},   {3, ""},   {4, ""},   {5, ""},          {6, ""},
                          {7, ""},          {8, ""},   {9, ""},   {-101, "Md Play"},           {-102, "TapeA Rew"},
                          {-103, "Tuner"}};
    std::vector<std::shared_ptr<MVIrKey>> keys;
    int n = 0;
    for (const Seed& seed : seeds) {
      auto key = std::make_shared<MVIrKey>();
      key->_id = id + "-" + std::to_string(seed.type);
      key->_controller_id = id;
      key->_keyType = seed.type;
      if (*seed.text) key->_displayText = seed.text;
      auto code = std::make_shared<MVInfrared>();
      code->_id = *key->_id + "-code";
      code->_key_id = key->_id;
      code->_keyType = seed.type;
      code->_freq = 38000;
      code->_infraredValue = ir::engineCipher()
                                 .blobEncrypt(fakes::runLengthBytes(self_made_test::codeTimings(n % 40, n / 40)))
                                 .value_or(Bytes());
      key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
      ++n;
      keys.push_back(key);
    }
    remote->setKeys(keys);
    ASSERT_TRUE(store()->saveCompletedRemote(remote));
    ASSERT_TRUE(store()->addRemoteToScene(store()->getRemote(id), store()->curScene()));
  }
  // Remote `serial` of `brand` in the built-in set, found and added as the
  // search adds it; its id (none when the set lacks it).
  static std::optional<std::string> givenBuiltRemote(const std::string& brand, const std::string& serial) {
    static const std::vector<testing_support::BuiltRemote> kBuilt = [] {
      const ir::LoadResult loaded = testing_support::builtDataSet();
      return loaded.ok() ? testing_support::builtRemotes(loaded.tables) : std::vector<testing_support::BuiltRemote>{};
    }();
    const auto at = std::find_if(kBuilt.begin(), kBuilt.end(),
                                 [&](const auto& r) { return r.brand == brand && r.serial == serial; });
    if (at == kBuilt.end()) return std::nullopt;
    const auto remote = MVLocalIrDb::getIrDb()->downloadReomte(at->id, std::nullopt, 2);
    if (!remote) return std::nullopt;
    // Added once: a download names its keys afresh, and the folder keeps
    // what an earlier row added (every change to it refused).
    if (store()->getRemote(remote->_id)) return remote->_id;
    if (!FoundRemoteAdder::store(remote) || !store()->addRemoteToScene(remote, store()->curScene()))
      return std::nullopt;
    return remote->_id;
  }
  // What is said on the screen now, kept for the check after the walk.
  void noteSaid() {
    for (const std::string& text : toastsShown()) said_.push_back(text);
  }
  // What the emitter was given by one press of `key`.
  std::vector<Bytes> press(remote::KeyButton& key) {
    const size_t before = emitter_->sent().size();
    tap(key);
    settle();
    // Each code goes once the one before is done.
    for (int i = 0; i < 20 && emitter_->completeNext(); ++i) advance(1);
    std::vector<Bytes> sent;
    const auto all = emitter_->sent();
    for (size_t i = before; i < all.size(); ++i) sent.push_back(all[i].blob);
    return sent;
  }
  void pressInto(std::vector<Offered>& out, const std::string& where, remote::KeyButton& key) {
    Offered o{where, where == "sheet" ? key.currentTitle() : std::string(), key.keyid(), key.isEnabled(), {}};
    if (o.live) o.sent = press(key);
    out.push_back(std::move(o));
  }
  // Every key the screen offers, pressed as a user presses it.
  std::vector<Offered> pressEveryKey() {
    std::vector<Offered> out;
    for (auto* key : padKeys()) {
      if (key->tag() == kFavouritesTag || key->tag() == kNumberPadTag || key->tag() == kSheetTag) continue;
      pressInto(out, "pad", *key);
    }
    for (const auto& [tag, where] : {std::pair{kNumberPadTag, "number pad"}, std::pair{kSheetTag, "sheet"}})
      forEachPopupKey(tag, [&, where = where](remote::KeyButton& key) { pressInto(out, where, key); });
    return out;
  }
  // Each live key sends the codes the file holds for that very key of the
  // remote shown, and every key of it that holds a code is reached.
  void expectEachKeySendsItsStoredCodes(const std::vector<Offered>& offered) {
    const std::string remoteId = tab_->remote() ? tab_->remote()->getId().value_or("") : "";
    StoredFile file(documents() / "iquendar.db");
    std::vector<std::string> reached;
    for (const Offered& o : offered) {
      if (o.where == "sheet") { EXPECT_FALSE(o.title.empty()) << "a blank tile on the sheet"; }
      if (!o.live || o.keyId.empty()) continue;
      SCOPED_TRACE(o.where + " key " + o.keyId);
      const auto stored = file.codesOf(remoteId, o.keyId);
      EXPECT_FALSE(stored.empty()) << "a live key of no stored code";
      EXPECT_FALSE(o.sent.empty()) << "pressed, sent nothing";
      for (const Bytes& sent : o.sent)
        EXPECT_NE(std::find(stored.begin(), stored.end(), sent), stored.end()) << "sent a code not its own";
      std::string lower = o.keyId;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      reached.push_back(lower);
    }
    std::sort(reached.begin(), reached.end());
    reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
    EXPECT_EQ(reached, file.keysWithCodes(remoteId)) << "not every stored key is reached";
  }

  // ---- Edit IR, from the tab's menu
  std::shared_ptr<DIYRemoteViewController> openEditIr() {
    EXPECT_TRUE(choose(Menu::kEditIR));
    return std::dynamic_pointer_cast<DIYRemoteViewController>(nav_->topViewController());
  }
  // Done, the confirmation's OK and the form's Done; then back to the remote.
  void finishEditAndGoBack(DIYRemoteViewController& editor) {
    tap(*editor.doneButton());
    settle();
    auto confirm = self_made_test::frontJsPopup(*this);
    ASSERT_TRUE(confirm);
    tap(*confirm->buttons().at(1));
    settle();
    auto form = std::dynamic_pointer_cast<FinishedViewController>(nav_->topViewController());
    ASSERT_TRUE(form);
    tap(*form->doneButton());
    settle();
    ASSERT_EQ(nav_->topViewController(), form) << "a refused save leaves the form in front";
    advance(kReadingSeconds);
    noteSaid();
    back();
    back();
    ASSERT_EQ(nav_->topViewController(), tab_);
  }
  std::shared_ptr<fakes::ScriptedEmitter> emitter_;
  std::vector<std::string> said_;
};

// One editor of a remote, walked from the remote's tab back to it.
struct Editor {
  const char* name;
  std::function<void(RefusedEditKeepsKeysTest&)> walk;
  // Whether the remote's screen offers it (none: always).
  std::function<bool(RefusedEditKeepsKeysTest&)> offered = nullptr;
  // Refused by a full disk too (a reset of a remote without a stored
  // layout deletes nothing, which a full disk takes).
  bool refusedWhenFull = true;
};

std::vector<Editor> editors() {
  using T = RefusedEditKeepsKeysTest;
  return {
      {"Edit IR with no change",
       [](T& t) {
         auto editor = t.openEditIr();
         ASSERT_TRUE(editor);
         t.finishEditAndGoBack(*editor);
       }},
      {"Edit IR with a key learned",
       [](T& t) {
         auto editor = t.openEditIr();
         ASSERT_TRUE(editor);
         ASSERT_GE(self_made_test::learnNewKey(t, *editor), 0);
         t.finishEditAndGoBack(*editor);
       }},
      {"the layout editor's Save of a moved key",
       [](T& t) {
         ASSERT_TRUE(t.choose(Menu::kReLayout));
         auto* power = t.padKey(kPowerKey);
         ASSERT_TRUE(power);
         t.pan(*power, {{12, 8}, {20, 13}});
         t.settle();
         ASSERT_TRUE(t.choose(Menu::kSave));
         t.advance(kReadingSeconds);
         t.noteSaid();
       }},
      {"Reset layout",
       [](T& t) {
         ASSERT_TRUE(t.choose(Menu::kResetLayout));
         t.advance(kReadingSeconds);
         t.noteSaid();
       },
       nullptr, false},
      {"a favourite added from the favourites key",
       [](T& t) {
         auto* favourites = t.padKey(kFavouritesTag);
         ASSERT_TRUE(favourites);
         t.tap(*favourites);
         t.settle();
         auto grid = std::dynamic_pointer_cast<FavoriatesCollectionviewController>(t.nav_->topViewController());
         ASSERT_TRUE(grid);
         auto& tiles = *grid->collectionView();
         const int before = tiles.numberOfItemsInSection(0);
         auto add = tiles.cellForItemAtIndexPath(ui::IndexPath::forItem(before - 1, 0));
         ASSERT_TRUE(add);
         t.tap(*add);
         t.settle();
         auto form = std::dynamic_pointer_cast<AddFavoriateViewController>(t.nav_->topViewController());
         ASSERT_TRUE(form);
         t.typeText(*form->channelNumTextfield(), "12");
         t.typeText(*form->customName(), "News");
         t.tap(*t.nav_->navigationBar()->rightViews().front());
         t.settle();
         t.advance(kReadingSeconds);
         t.noteSaid();
         t.nav_->popTo(grid.get(), false);
         t.settle();
         EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), before) << "a refused favourite in the grid";
         t.nav_->popTo(t.tab_.get(), false);
         t.settle();
       },
       [](T& t) { return t.padKey(kFavouritesTag) != nullptr; }},
  };
}

TEST_F(RefusedEditKeepsKeysTest, AfterARefusedEditEveryKeySendsItsStoredCodeAsAfterARestart) {
  struct Remote {
    const char* name;
    std::function<std::optional<std::string>()> given;
    // Of the full built-in set (a set made from the seed remotes lacks it).
    bool builtIn = false;
  };
  const Remote remotes[] = {
      {"the user's own remote (saved in place)",
       [] {
         givenRemote("own", MVRemoteUtil::kAnonymousUserId);
         return std::optional<std::string>("own");
       }},
      {"another author's remote (copied on save)",
       [] {
         givenRemote("theirs", kOtherAuthorId);
         return std::optional<std::string>("theirs");
       }},
      // A long remote of the built-in set: its "…" sheet scrolls.
      {"Sony RM-S29E of the built-in set (copied on save)", [] { return givenBuiltRemote("Sony", "RM-S29E"); },
       true},
  };
  using testing_support::StoreFault;
  for (const testing_support::StoreFaultCase& f : testing_support::storeFaultCases()) {
    for (const Remote& r : remotes) {
      for (const Editor& editor : editors()) {
        SCOPED_TRACE(std::string(f.name) + ", " + r.name + ": " + editor.name);
        restart();
        const auto id = r.given();
        if (!id && r.builtIn && testing_support::builtDataSet().tables.serialNames7.size() < 2900) continue;
        ASSERT_TRUE(id);
        restart();
        openListedTab(*id);
        if (editor.offered && !editor.offered(*this)) continue;
        const std::vector<Offered> before = pressEveryKey();
        ASSERT_NO_FATAL_FAILURE(expectEachKeySendsItsStoredCodes(before));

        std::vector<Offered> after;
        {
          const testing_support::ScopedStoreFault fault(documents(), f.fault);
          if (f.fault == StoreFault::readOnly) {
            restart();
            openListedTab(*id);
          }
          said_.clear();
          editor.walk(*this);
          if (f.fault == StoreFault::readOnly || editor.refusedWhenFull) {
            EXPECT_NE(std::find(said_.begin(), said_.end(), storeWriteFaultText(f.said)), said_.end())
                << "the refusal is not said";
          }
          EXPECT_EQ(tab_->remote() ? tab_->remote()->getId() : std::nullopt, id) << "the tab shows another remote";
          after = pressEveryKey();
          expectEachKeySendsItsStoredCodes(after);
          closeScreens();
        }
        EXPECT_EQ(describe(after), describe(before)) << "the screen changed with a refused change";

        restart();
        openListedTab(*id);
        const std::vector<Offered> restarted = pressEveryKey();
        EXPECT_EQ(describe(restarted), describe(after)) << "the screen differs after a restart";
      }
    }
  }
}

}  // namespace
}  // namespace refused_edit_test
