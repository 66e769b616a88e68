// SPDX-License-Identifier: GPL-3.0-or-later
// "Edit IR" on a stored remote and what it leaves behind: a favourite keeps
// the codes it copied when one of its source keys loses its code, and an
// edit left without its Done (Escape) puts the removed code back, so that no
// later save stores the removal; a Done after Back from the finishing screen
// stores every key. Each road is read back after a restart of
// the store and, for the favourite, heard on the dongle.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "remote/FavoriteKeys.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/DiyDetailCell.h"
#include "remote/screens/DiyMainCell.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/FinishedViewController.h"
#include "remote/screens/SelfMadeScreenFixture.h"
#include "ui/widgets/JSPopupView.h"

namespace edit_ir_keeps_codes_test {

using self_made_test::digitKeys;

class EditIrKeepsCodesTest : public self_made_test::SelfMadeDongleTest {
 protected:
  void TearDown() override {
    editor_.reset();
    SelfMadeDongleTest::TearDown();
  }

  // "Edit IR" on `remote`, pushed on a plain root.
  void openEdit(const std::shared_ptr<MVRemote>& remote) {
    store()->setCurRemote(remote);
    editor_ = ui::make<DIYRemoteViewController>();
    editor_->setIsNewRemote(false);
    showPushed(editor_);
  }
  int sectionOf(int32_t type) {
    const auto& keys = editor_->learning().diyKeys();
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i]->_keyType == type) return static_cast<int>(i);
    return -1;
  }
  // Opens the key's section and deletes its first code with the row's button.
  void deleteFirstCode(int32_t type) {
    const int section = sectionOf(type);
    ASSERT_GE(section, 0);
    auto& table = *editor_->tableView();
    table.tapRow(ui::IndexPath::forRow(0, section));
    settle();
    auto cell = std::dynamic_pointer_cast<DiyDetailCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, section)));
    ASSERT_TRUE(cell);
    touchDown(*cell->delBtn());
    touchUp();
    settle();
  }
  std::shared_ptr<ui::JSPopupView> frontPopup() { return self_made_test::frontJsPopup(*this); }
  // Done and the confirmation's OK: the finishing screen in front (nullptr
  // where it is not, or where no confirmation came, which fails the test).
  std::shared_ptr<FinishedViewController> doneAndConfirm() {
    tap(*editor_->doneButton());
    settle();
    auto confirm = frontPopup();
    EXPECT_TRUE(confirm);
    if (!confirm) return nullptr;
    tap(*confirm->buttons().at(1));
    settle();
    return std::dynamic_pointer_cast<FinishedViewController>(topViewController());
  }
  // Done, the confirmation's OK and the finishing screen's Done.
  void finish() {
    auto finished = doneAndConfirm();
    ASSERT_TRUE(finished);
    tap(*finished->doneButton());
    settle();
    EXPECT_EQ(topViewController(), root_) << "saved and back";
  }
  // The store opened afresh over the same files, the dongle plugged in.
  void restart() {
    window().setRootViewController(nullptr);
    nav_.reset();
    editor_.reset();
    loop().runUntilIdle();
    MVDataManager::resetForTesting();
    store()->irSender()->setDevice(MVAudioIrDevice::getDevice());
  }
  int64_t codesOfKey(const std::string& keyId) {
    return rows("SELECT count(*) FROM tb_infrared WHERE key_id=?", {Json(keyId)});
  }

  std::shared_ptr<DIYRemoteViewController> editor_;
};

TEST_F(EditIrKeepsCodesTest, AFavouriteKeepsTheCodesItCopiedWhenItsKeyLosesItsCode) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  auto added = remote::FavoriteKeys::addChannel(remote, 123, "News");
  ASSERT_TRUE(added.stored);
  auto keys = remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
  keys.push_back(added.key);
  remote->setKeys(keys);
  const std::string favouriteId = added.key->_id.value();

  openEdit(remote);
  deleteFirstCode(1);
  finish();
  EXPECT_EQ(codesOfKey("tv-k1"), 0) << "the deletion is saved";
  EXPECT_EQ(codesOfKey(favouriteId), 3) << "the favourite's own copies stay";

  restart();
  auto stored = store()->getRemote("tv");
  ASSERT_TRUE(stored);
  std::shared_ptr<MVIrKey> favourite;
  for (const auto& key : stored->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{}))
    if (key->_id == favouriteId) favourite = key;
  ASSERT_TRUE(favourite);
  auto grid = std::dynamic_pointer_cast<FavoriatesCollectionviewController>(
      ui::Storyboard::instantiate("remote", "Favoriate"));
  ASSERT_TRUE(grid);
  grid->setMacroKeys(std::make_shared<FavoriatesCollectionviewController::KeyList>(
      FavoriatesCollectionviewController::KeyList{favourite}));
  grid->setRemote(stored);
  showPushed(grid);
  audio_->clearPlayed();
  grid->didSelectItem(0);
  advance(3);
  // 1, 2 and 3, each once.
  self_made_test::expectPlayedCodes(audio_->played(), {{1, 0}, {2, 0}, {3, 0}});
}

// A change to the shown remote's stored children (its layout reset, a
// favourite deleted) drops what its keys hold of them in memory: no later
// save of the whole remote (Edit IR's, or the copy a re-layout or a
// favourite makes of another user's remote) writes them back.
TEST_F(EditIrKeepsCodesTest, NoLaterSaveWritesARemovedLayoutOrFavouriteBack) {
  enum class Change { resetLayout, deleteFavourite };
  enum class Save { editIr, copy };
  struct Case {
    const char* name;
    Change change;
    Save save;
  };
  const Case cases[] = {
      {"reset layout, then Edit IR's save", Change::resetLayout, Save::editIr},
      {"reset layout, then a copy", Change::resetLayout, Save::copy},
      {"a deleted favourite, then Edit IR's save", Change::deleteFavourite, Save::editIr},
      {"a deleted favourite, then a copy", Change::deleteFavourite, Save::copy},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "tv-" + std::to_string(++n);
    auto remote = storeRemote(id, 1, kAnonymous, digitKeys());
    auto keys = remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
    for (const auto& key : keys) {
      auto position = std::make_shared<MVKeyPosition>();
      position->_key_id = key->_id;
      position->_row = key->_keyType;
      ASSERT_TRUE(store()->saveKeyPosition(position));
    }
    auto added = remote::FavoriteKeys::addChannel(remote, 123, "Films");
    ASSERT_TRUE(added.stored);
    keys.push_back(added.key);
    remote->setKeys(keys);
    const std::string favouriteId = added.key->_id.value();
    // The remote shown, its keys' positions and codes held in memory.
    store()->setCurRemote(remote);
    for (const auto& key : keys) {
      key->positions();
      key->infrareds();
    }
    const std::string positionsOf =
        "SELECT count(*) FROM tb_key_position WHERE key_id IN (SELECT id FROM tb_key WHERE controller_id=?)";
    const int64_t laid = rows(positionsOf, {Json(id)});
    ASSERT_GE(laid, 10);

    if (c.change == Change::resetLayout) ASSERT_TRUE(store()->removeLayout(remote->_id));
    else ASSERT_TRUE(store()->removeMacroKey(favouriteId));
    auto held = std::dynamic_pointer_cast<MVRemote>(store()->curRemote());
    ASSERT_TRUE(held);
    if (c.save == Save::editIr) ASSERT_TRUE(store()->saveCompletedRemote(held));
    else ASSERT_TRUE(store()->refreshRemote(held));
    const std::string savedId = held->_id.value();

    restart();
    const int64_t positions = rows(positionsOf, {Json(savedId)});
    const int64_t favourites =
        rows("SELECT count(*) FROM tb_key WHERE controller_id=? AND keyType=?", {Json(savedId), Json(added.key->_keyType)});
    if (c.change == Change::resetLayout) EXPECT_EQ(positions, 0);
    else EXPECT_GT(positions, 0) << "a layout not reset stays";
    EXPECT_EQ(favourites, c.change == Change::deleteFavourite ? 0 : 1);
    EXPECT_EQ(codesOfKey(favouriteId), 0 + (c.change == Change::resetLayout && c.save == Save::editIr ? 3 : 0));
  }
}

// The edited remote's form takes typing as it shows: its brand is kept, so
// the model's field has the focus and what is typed at once lands there,
// and Done stores it.
TEST_F(EditIrKeepsCodesTest, TheEditFormTakesTypingInTheModelAtOnce) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  openEdit(remote);
  deleteFirstCode(1);
  auto finished = doneAndConfirm();
  ASSERT_TRUE(finished);
  auto model = finished->remoteModelTextField();
  ASSERT_TRUE(model->isFirstResponder());
  const std::string before = model->text();
  typeKeys("X2");
  EXPECT_EQ(model->text(), before + "X2");
  tap(*finished->doneButton());
  settle();
  restart();
  auto stored = store()->getRemote("tv");
  ASSERT_TRUE(stored && stored->machine());
  EXPECT_EQ(stored->machine()->_serialnumber.value_or(""), before + "X2");
}

// Back from the finishing screen lists the edited remote's keys again, and
// a Done after it stores every key the remote holds: a key learned then is
// stored beside them, none of them is dropped.
TEST_F(EditIrKeepsCodesTest, ADoneAfterBackFromTheFormStoresEveryKeyOfTheRemote) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys({4}));
  const auto held = remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
  openEdit(remote);
  const size_t listed = editor_->learning().diyKeys().size();
  ASSERT_EQ(listed, held.size());
  ASSERT_TRUE(doneAndConfirm());
  tap(*nav_->navigationBar()->backButton());
  settle();
  ASSERT_EQ(topViewController(), editor_);
  EXPECT_EQ(editor_->learning().diyKeys().size(), listed) << "the keys are listed again";
  EXPECT_EQ(editor_->tableView()->numberOfSections(), static_cast<int>(listed));

  const int32_t learned = self_made_test::learnNewKey(*this, *editor_);
  ASSERT_GE(sectionOf(learned), 0);
  finish();
  restart();
  auto stored = store()->getRemote("tv");
  ASSERT_TRUE(stored);
  std::set<int32_t> types;
  for (const auto& key : stored->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{})) types.insert(key->_keyType);
  EXPECT_EQ(types.size(), held.size() + 1);
  EXPECT_TRUE(types.count(learned));
  for (const auto& key : held) {
    SCOPED_TRACE(key->_keyType);
    EXPECT_TRUE(types.count(key->_keyType));
    EXPECT_EQ(codesOfKey(key->_id.value()), key->_keyType == 4 ? 2 : 1);
  }
}

TEST_F(EditIrKeepsCodesTest, LeavingWithoutDonePutsTheCodesBackSoNoLaterSaveStoresTheRemoval) {
  struct Case {
    const char* name;
    bool byEscape;  // else the back button of the navigation bar
  };
  for (const Case c : {Case{"Escape", true}, Case{"back", false}}) {
    SCOPED_TRACE(c.name);
    auto remote = storeRemote(std::string("tv-") + c.name, 1, kAnonymous, digitKeys({4}));
    const std::string id = remote->_id.value();
    openEdit(remote);
    deleteFirstCode(4);  // one of its two codes
    deleteFirstCode(7);  // its only code
    EXPECT_TRUE(editor_->learning().checkKeyIrChanged());
    if (c.byEscape) {
      pressKey("Esc");
    } else {
      auto bar = nav_->navigationBar();
      ASSERT_FALSE(bar->backButton()->isHidden());
      tap(*bar->backButton());
    }
    settle();
    EXPECT_EQ(topViewController(), root_);
    // The shared records hold their codes again, as stored.
    const auto shared = remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
    for (const auto& key : shared) {
      SCOPED_TRACE(key->_keyType);
      EXPECT_EQ(key->infrareds().value_or(std::vector<std::shared_ptr<MVInfrared>>{}).size(),
                key->_keyType == 4 ? 2U : 1U);
      EXPECT_TRUE(key->needEnable());
    }

    // A later edit changes another key and is saved.
    openEdit(remote);
    deleteFirstCode(2);
    finish();
    restart();
    EXPECT_EQ(codesOfKey(id + "-k4"), 2) << "the removal left by " << c.name << " is not stored";
    EXPECT_EQ(codesOfKey(id + "-k7"), 1);
    EXPECT_EQ(codesOfKey(id + "-k2"), 0) << "the saved edit is";
    auto stored = store()->getRemote(id);
    ASSERT_TRUE(stored);
    const auto storedKeys = stored->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
    for (const auto& key : storedKeys)
      if (key->_keyType == 2) { EXPECT_FALSE(key->needEnable()) << "a key without a code is drawn dimmed"; }
  }
}

}  // namespace edit_ir_keeps_codes_test
