// SPDX-License-Identifier: GPL-3.0-or-later
// The macro-key screen and its step screen: the remotes and keys offered,
// the key picker's buttons, the steps added and swiped away, the toasts,
// storing the macro, a store failure and the copy of another author's
// remote.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hub/MVManager.h"
#include "remote/screens/AddFavoriateViewController.h"
#include "remote/screens/AddMacroKeySignalViewController.h"
#include "remote/screens/AddMacroKeyViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/SelfMadeScreenFixture.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "tv/MVOttRemote.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "support/KeyNameAlone.h"

namespace macro_key_screen_test {

using Grid = FavoriatesCollectionviewController;
using self_made_test::digitKeys;
using self_made_test::KeyRecipe;

// The helpers build on one another: openMacro fills grid_, list_ and macro_, openStep needs macro_
// and fills step_, and chooseRemote and pickKey need step_. They return void because gtest's
// ASSERT macros compile only in such functions, so what they find is left in the fields.
class MacroKeyScreenTest : public self_made_test::SelfMadeScreenTest {
 protected:
  // Closes a key picker a test left open while its step screen is still held, then releases the
  // screens in the reverse order of their opening, before the base fixture takes down what they
  // stand on. Both pointers are checked because a test may never open the step screen, and the
  // helper stays null until the picker has opened.
  void TearDown() override {
    if (step_ && step_->keySelectHelper()) step_->keySelectHelper()->dismiss();
    settle();
    step_.reset();
    macro_.reset();
    grid_.reset();
    SelfMadeScreenTest::TearDown();
  }

  // The grid of `remote`, its add screen and the macro screen, pushed.
  void openMacro(const std::shared_ptr<MVRemote>& remote) {
    grid_ = std::dynamic_pointer_cast<Grid>(ui::Storyboard::instantiate("remote", "Favoriate"));
    list_ = std::make_shared<Grid::KeyList>();
    // The grid shares this list with the test, so a macro that reaches the grid can be seen
    // through list_. It starts empty.
    grid_->setMacroKeys(list_);
    grid_->setRemote(remote);
    showPushed(grid_);
    // With no keys in the list, item 0 is the tile that leads to the add screen.
    grid_->didSelectItem(0);
    settle();
    auto add = std::dynamic_pointer_cast<AddFavoriateViewController>(topViewController());
    ASSERT_TRUE(add);
    tap(*add->macroKeyButton());
    settle();
    macro_ = std::dynamic_pointer_cast<AddMacroKeyViewController>(topViewController());
    ASSERT_TRUE(macro_);
  }

  // The step screen, opened from "Add key".
  void openStep() {
    tap(*macro_->addKeyButton());
    settle();
    // Replaced at every call, so after several steps step_ is the screen of the latest one.
    step_ = std::dynamic_pointer_cast<AddMacroKeySignalViewController>(topViewController());
    ASSERT_TRUE(step_);
    EXPECT_EQ(step_->storyboardIdentifier(), "add_macro_key_signal");
  }

  // Chooses row `row` of the remote picker.
  void chooseRemote(int row) {
    tap(*step_->remoteButton());
    settle();
    auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
    ASSERT_TRUE(picker && picker->pickerView());
    // The picker is expected to open at row 0, which is why row 0 needs no spin before Done. Rows
    // follow the order of the step screen's remoteList().
    EXPECT_EQ(picker->pickerView()->selectedRowInComponent(0), 0);
    if (row > 0) spin(*picker->pickerView(), 0, row);
    tap(*picker->doneButton());
    settle();
  }

  // Touches row `row` of the key picker, then its button `button` (0 OK).
  void pickKey(std::optional<int> row, int button) {
    // Needs a chosen remote, since without one the key button opens no picker. An empty `row`
    // presses the button with nothing touched; button 1 is Cancel.
    tap(*step_->keyButton());
    settle();
    auto* helper = step_->keySelectHelper();
    ASSERT_TRUE(helper);
    if (row) {
      auto cell = helper->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(*row, 0));
      ASSERT_TRUE(cell);
      tap(*cell);
      settle();
    }
    const auto buttons = helper->popupView()->buttons();
    ASSERT_GT(buttons.size(), static_cast<size_t>(button));
    tap(*buttons[static_cast<size_t>(button)]);
    settle();
  }

  // Adds the key of picker row `keyRow` of remote row `remoteRow` as a step.
  void addStep(int remoteRow, int keyRow) {
    openStep();
    chooseRemote(remoteRow);
    pickKey(keyRow, 0);
    // OK with a touched key must lead back to the macro screen; the next addStep starts from its
    // "Add key" button.
    EXPECT_EQ(topViewController(), macro_);
  }

  void done() {
    // Taps the first right-hand view of the navigation bar, so it acts on whichever screen is in
    // front at the time of the call.
    auto right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    tap(*right.front());
    settle();
  }

  std::shared_ptr<Grid> grid_;
  // Still empty after a refused save, which is how the tests tell that no macro reached the grid.
  std::shared_ptr<Grid::KeyList> list_;
  std::shared_ptr<AddMacroKeyViewController> macro_;
  std::shared_ptr<AddMacroKeySignalViewController> step_;
};

TEST_F(MacroKeyScreenTest, OnlyInfraredRemotesOtherThanAirConditionersAreOffered) {
  auto tv = storeRemote("tv", 1, kAnonymous, digitKeys());
  // "air", "fan" and "other" get the same single key and differ, besides their names, in the
  // second argument: 2, 3 and -1. With 1 for the television, 1 and 3 are offered while 2 and -1
  // are not.
  storeRemote("air", 2, kAnonymous, {{800}});
  auto fan = storeRemote("fan", 3, kAnonymous, {{800}});
  storeRemote("other", -1, kAnonymous, {{800}});
  // A reference to the store's own list, so the three devices pushed here stand beside the stored
  // remotes when the step screen picks what to offer.
  auto& list = store()->remoteList();
  list.push_back(std::make_shared<MVOttRemote>());
  list.push_back(std::make_shared<MVWiFiSocketOutlet>());
  list.push_back(std::make_shared<MVManager>());
  openMacro(tv);
  openStep();
  std::vector<std::string> offered;
  // A missing id becomes an empty string, so a device offered by mistake would still take a place
  // in the vector and break the comparison.
  for (const auto& remote : step_->remoteList()) offered.push_back(remote->_id.value_or(""));
  EXPECT_EQ(offered, (std::vector<std::string>{"tv", "fan"}));
  EXPECT_EQ(step_->navigationItem().rightBarButtonItem()->systemItem(), ui::BarButtonItem::SystemItem::Done);
  EXPECT_EQ(step_->navigationItem().leftBarButtonItem()->systemItem(), ui::BarButtonItem::SystemItem::Cancel);
  // Neither field ever starts editing.
  EXPECT_FALSE(step_->remoteTextField()->becomeFirstResponder());
  EXPECT_FALSE(step_->keyTextField()->becomeFirstResponder());
}

TEST_F(MacroKeyScreenTest, TheChosenRemotesOrdinaryThenUserDefinedKeysAreOffered) {
  // The keys are given out of order on purpose. Of the six, -90 is dropped and five remain: 5, 800
  // and 801 in ascending order, then the user-defined -91 and -92.
  auto tv = storeRemote("tv", 1, kAnonymous,
                        {{801}, {-91, 1, "Lamp"}, {800}, {-90, 1, "Fav"}, {5}, {-92, 1, "Alarm"}});
  openMacro(tv);
  openStep();
  // No remote chosen: the key picker does not open.
  tap(*step_->keyButton());
  settle();
  EXPECT_EQ(step_->keySelectHelper(), nullptr);
  chooseRemote(0);
  EXPECT_EQ(step_->remoteTextField()->text(), tv->localeName());
  std::vector<std::string> keys;
  for (const auto& key : step_->keyList()) keys.push_back(key->_id.value_or(""));
  std::vector<std::string> expected;
  // Comparing with filterKeys shows only that the screen agrees with that helper; the literal ids
  // and the count below pin down what the result must be.
  for (const auto& key : MVRemoteUtil::filterKeys(tv->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{})))
    expected.push_back(key->_id.value_or(""));
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "tv-k-90"), 0) << "favourites and macro keys are not offered";
  ASSERT_EQ(keys.size(), 5U);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3),
            (std::vector<std::string>{"tv-k5", "tv-k800", "tv-k801"}))
      << "ordinary keys first";
}

TEST_F(MacroKeyScreenTest, ThePickersButtonsChooseOrClearTheKey) {
  auto tv = storeRemote("tv", 1, kAnonymous, digitKeys());
  openMacro(tv);
  openStep();
  chooseRemote(0);
  // "OK" without a touched key and none chosen: the toast, the screen stays.
  pickKey(std::nullopt, 0);
  EXPECT_EQ(topViewController(), step_);
  const auto shown = toasts(*nav_->view());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Please select the key");
  advance(2.5);  // the toast blocks touches while it shows
  // A touched key fills the field; "Cancel" clears it.
  pickKey(2, 1);
  EXPECT_EQ(step_->macroKey(), nullptr);
  EXPECT_EQ(step_->keyTextField()->text(), "");
  EXPECT_EQ(topViewController(), step_);
  // The steps of pickKey without its final button, because the field has to be read while the
  // picker is still open: a touch alone already sets the key and its name. TearDown dismisses the
  // picker.
  tap(*step_->keyButton());
  settle();
  auto cell = step_->keySelectHelper()->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
  ASSERT_TRUE(cell);
  tap(*cell);
  settle();
  ASSERT_TRUE(step_->macroKey());
  EXPECT_EQ(step_->keyTextField()->text(), testing_support::nameAlone(step_->macroKey()));
  EXPECT_FALSE(step_->keySelectHelper()->tableView()->highlightKeyWithId());
  saveSnapshot("key-picker.png");
}

TEST_F(MacroKeyScreenTest, StepsAreAddedAndOneIsSwipedAway) {
  auto tv = storeRemote("tv", 1, kAnonymous, digitKeys());
  auto fan = storeRemote("fan", 3, kAnonymous, {{800}, {801}});
  openMacro(tv);
  addStep(0, 1);  // digit 1 of the TV
  addStep(1, 0);  // the fan's power key
  addStep(0, 1);  // digit 1 again
  // A macro may repeat a key: steps 0 and 2 are the same digit and both count.
  ASSERT_EQ(macro_->macroKeys().size(), 3U);
  auto table = macro_->tableview();
  auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->reuseIdentifier(), AddMacroKeyViewController::kCellIdentifier);
  // The row's text names the step's remote, not its key; the key is shown by the picture.
  EXPECT_EQ(cell->textLabel()->text(), fan->localeName());
  // The key's picture, as a square that fits the row.
  ASSERT_FALSE(ui::Image::named(store()->getKeyImage(800)).isNull());
  const auto image = cell->imageView()->image();
  ASSERT_FALSE(image.isNull());
  EXPECT_DOUBLE_EQ(image.size().width, image.size().height);
  EXPECT_LE(image.size().height, cell->frame().height());
  EXPECT_EQ(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))->textLabel()->text(), tv->localeName());
  saveSnapshot("macro-steps.png");
  // Row 2 holds the same key as row 0. Removal by id would take both and leave one step, so the
  // two that remain show that the row's position decides.
  ASSERT_TRUE(deleteRow(*table, ui::IndexPath::forRow(2, 0)));
  settle();
  ASSERT_EQ(macro_->macroKeys().size(), 2U);
  EXPECT_EQ(macro_->macroKeys()[0]->_id, std::optional<std::string>("tv-k1"));
  EXPECT_EQ(macro_->macroKeys()[1]->_id, std::optional<std::string>("fan-k800"));
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(MacroKeyScreenTest, AStepWhoseRemoteIsGoneShowsNoRemoteName) {
  auto tv = storeRemote("tv", 1, kAnonymous, digitKeys());
  openMacro(tv);
  // Built by hand and appended directly, since the step screen offers keys of stored remotes. No
  // stored remote has the id "gone", so the name lookup finds nothing and the text must be empty.
  auto orphan = std::make_shared<MVIrKey>();
  orphan->_id = "orphan";
  orphan->_keyType = 800;
  orphan->_controller_id = "gone";
  macro_->appendStep(orphan);
  settle();
  auto cell = macro_->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "");
}

TEST_F(MacroKeyScreenTest, DoneAsksForANameAndSteps) {
  auto tv = storeRemote("tv", 1, kAnonymous, digitKeys());
  openMacro(tv);
  struct Case {
    const char* name;
    bool withStep;
    const char* toast;
  };
  // The first case lacks both name and steps and shows that the name is asked for first. The
  // second has a step, so its blank name alone is refused: spaces do not count as a name. The
  // third lacks only steps.
  const std::vector<Case> cases{{"", false, "Enter the macro key name"},
                                {"  ", true, "Enter the macro key name"},
                                {"Movie", false, "please add some keys"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toast);
    // macroKeys() gives access to the screen's own steps, so clearing it keeps the step of one
    // case out of the next.
    macro_->macroKeys().clear();
    if (c.withStep) macro_->appendStep(tv->keys()->front());
    macro_->macroNameTextfield()->setText(c.name);
    done();
    const auto shown = toasts(*macro_->view());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.toast);
    EXPECT_EQ(topViewController(), macro_);
    // Lets the toast go before the next case, as it would block the tap on Done.
    advance(2.5);
  }
  EXPECT_TRUE(list_->empty());
}

TEST_F(MacroKeyScreenTest, DoneStoresTheMacroAndReturnsToTheGrid) {
  auto tv = storeRemote("tv", 1, kAnonymous, digitKeys({2}));
  openMacro(tv);
  addStep(0, 2);  // digit 2: two codes
  addStep(0, 1);  // digit 1
  const size_t keysBefore = tv->keys()->size();
  // The spaces around the name are there to be trimmed: the stored key must read "Movie".
  macro_->macroNameTextfield()->setText(" Movie ");
  done();
  EXPECT_EQ(topViewController(), grid_);
  ASSERT_EQ(list_->size(), 1U);
  auto key = list_->front();
  EXPECT_EQ(key->_keyType, -90);
  EXPECT_EQ(testing_support::nameAlone(key), "Movie");
  EXPECT_EQ(tv->keys()->size(), keysBefore + 1);
  // The macro holds one row per code, not per step, and key_src_id names the key a code came from.
  // Digit 2 has two codes and digit 1 has one, so the rows are tv-k2, tv-k2, tv-k1 with priorities
  // 0, 1, 2.
  auto stored = store()->db()->fetchAll(
      "SELECT key_src_id, priority FROM tb_infrared WHERE key_id=? ORDER BY priority", {Json(*key->_id)});
  ASSERT_EQ(stored.size(), 3U);
  const std::vector<std::string> sources{"tv-k2", "tv-k2", "tv-k1"};
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].valueForKey("key_src_id"), Json(sources[i]));
    EXPECT_EQ(stored[i].valueForKey("priority"), Json(static_cast<int>(i)));
  }
  // This remote is changed in place, so the grid has no new copy to take up; compare the test with
  // another author's remote.
  EXPECT_FALSE(grid_->remoteRefreshed());
}

TEST_F(MacroKeyScreenTest, AMacroWithAStepWithoutACodeIsRefusedNamingTheKey) {
  auto keys = digitKeys();
  keys[1].codes = 0;  // digit 1 has no code
  auto tv = storeRemote("tv", 1, kAnonymous, keys);
  openMacro(tv);
  // The step with a code comes first, so the refusal arises at the second one. The counts below
  // check that nothing of the first step was kept either.
  addStep(0, 2);
  addStep(0, 1);
  const size_t keysBefore = tv->keys()->size();
  const int64_t codesBefore = rows("SELECT count(*) FROM tb_infrared");
  macro_->macroNameTextfield()->setText("Movie");
  done();
  EXPECT_EQ(topViewController(), macro_) << "the screen stays";
  const auto shown = toasts(*macro_->view());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Key 1 has no code: learn it first");
  EXPECT_TRUE(list_->empty());
  EXPECT_EQ(tv->keys()->size(), keysBefore);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_key WHERE keyType=-90"), 0);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared"), codesBefore);
}

TEST_F(MacroKeyScreenTest, AMacroTheStoreFailsToSaveIsAddedNowhere) {
  auto tv = storeRemote("tv", 1, kAnonymous, digitKeys());
  openMacro(tv);
  addStep(0, 1);
  const size_t keysBefore = tv->keys()->size();
  // Set after the remote and the step are in place, so that the macro's own key is the write that
  // fails.
  refuseWritesTo("tb_key");
  macro_->macroNameTextfield()->setText("Movie");
  done();
  EXPECT_EQ(topViewController(), macro_);
  const auto shown = toasts(*macro_->view());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Save failed");
  EXPECT_TRUE(list_->empty());
  // The remote in memory must not gain the key when the store did not take it.
  EXPECT_EQ(tv->keys()->size(), keysBefore);
  EXPECT_EQ(macro_->macroKeys().size(), 1U) << "the steps stay for another try";
}

TEST_F(MacroKeyScreenTest, AnotherAuthorsRemoteIsCopiedFirst) {
  logIn();
  auto tv = storeRemote("official", 1, kOtherAuthorId, digitKeys());
  openMacro(tv);
  addStep(0, 1);
  macro_->macroNameTextfield()->setText("Movie");
  done();
  EXPECT_EQ(topViewController(), grid_);
  EXPECT_TRUE(grid_->remoteRefreshed());
  // The same object the test holds takes the copy's new id. The macro must belong to that id,
  // although its step was picked while the remote was still "official".
  EXPECT_NE(tv->_id, std::optional<std::string>("official"));
  ASSERT_EQ(list_->size(), 1U);
  EXPECT_EQ(list_->front()->_controller_id, tv->_id);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_controller WHERE id='official'"), 0);
}

TEST_F(MacroKeyScreenTest, DoneWhenTheGridIsGoneStoresNothing) {
  auto tv = storeRemote("tv", 1, kAnonymous, digitKeys());
  openMacro(tv);
  // Name and step are both valid, so neither of the usual refusals applies and the missing grid is
  // what decides.
  macro_->appendStep(tv->keys()->front());
  macro_->macroNameTextfield()->setText("Movie");
  // The macro screen alone on a new stack: its grid is gone.
  auto macro = macro_;
  // Taking the grid off the stack and dropping the test's own references lets it be destroyed. The
  // null parent() below confirms that before Done is pressed.
  nav_->setViewControllers({root_, macro}, false);
  grid_.reset();
  list_.reset();
  settle();
  ASSERT_EQ(macro->parent(), nullptr);
  const int64_t before = rows("SELECT count(*) FROM tb_key");
  done();
  EXPECT_EQ(rows("SELECT count(*) FROM tb_key"), before);
  // Done still leaves the macro screen, though nothing was stored.
  EXPECT_EQ(topViewController(), root_);
}

}  // namespace macro_key_screen_test
