// SPDX-License-Identifier: GPL-3.0-or-later
// The finishing form of a self-made remote: what it shows for a new and an
// existing remote, the checks before a save, the brand list and the typed
// brand, the keyboard, and Done in each way of saving, a store failure
// included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "finding/screens/BrandListTableViewController.h"
#include "model/MVRemoteUtil.h"
#include "remote/DIYRemoteSaver.h"
#include "remote/screens/FinishedViewController.h"
#include "remote/screens/SelfMadeScreenFixture.h"
#include "tv/MVOttRemote.h"
#include "ui/kit/Keyboard.h"

namespace finishing_screen_test {

// Drives the finishing form as a user would and checks it from outside: its widgets, the screen on
// top, the toasts, the row counts in the store and the requests posted. The fixture's open() hands
// the form its inputs and pushes it, done() taps Done and lets the result settle, and screen_
// keeps the form for the checks. An existing remote is not passed to open(): the form finds it
// through the store's current remote, so current() has to run first. Most tests walk a table of
// cases and open a new form for each row.
constexpr const char* kTvTemplate = "3ec3b70802724cfe9e07a6ded347f9b7";

class FinishingScreenTest : public self_made_test::SelfMadeScreenTest {
 public:  // the rows of the tables act on the fixture
  // The form for a new remote of the TV template (`isNew`) or for the
  // store's current remote, with `keys`.
  std::shared_ptr<FinishedViewController> open(bool isNew, std::vector<std::shared_ptr<MVIrKey>> keys = {},
                                               int32_t machineType = 1) {
    screen_ = std::dynamic_pointer_cast<FinishedViewController>(ui::Storyboard::instantiate("remote", "finishDiy"));
    EXPECT_TRUE(screen_);
    // Keys, flags and model are handed over before showPushed, so the form has them by the time it
    // is displayed.
    screen_->setDiyKeys(std::move(keys));
    screen_->setRemoteKeyChanged(false);
    screen_->setMachineType(machineType);
    screen_->setIsNewRemote(isNew);
    screen_->setModel(store()->getRemoteModel(std::string(kTvTemplate)));
    showPushed(screen_);
    return screen_;
  }

  // An existing TV remote of the template, made the store's current remote.
  std::shared_ptr<MVRemote> current(const std::string& id, const std::string& authorId) {
    // The author id decides what Done does with the remote later: kUserId saves in place, another
    // author's id makes a copy. Type and template match the defaults of open().
    auto remote = storeRemote(id, 1, authorId, self_made_test::digitKeys(), std::string(kTvTemplate));
    store()->setCurRemote(remote);
    return remote;
  }

  // Without a number the brand stands for the list's "Other", which clears the form's brand. The
  // three language names are equal, so the text shown does not depend on the interface language.
  static std::shared_ptr<MVBrand> brand(std::optional<std::string> number, const std::string& name) {
    auto b = std::make_shared<MVBrand>();
    b->_brand_number = std::move(number);
    b->_brand_en = b->_brand_cn = b->_brand_tw = name;
    return b;
  }

  // Settling after the tap lets a toast or the return to the root take place before the caller
  // checks for it.
  void done() {
    tap(*screen_->doneButton());
    settle();
  }
  // Gives an empty string when no toast shows, so a missing toast fails the comparison instead of
  // calling back() on an empty list.
  std::string lastToast() {
    const auto shown = toasts(*screen_->view());
    return shown.empty() ? std::string() : shown.back();
  }

  // Set by open() and replaced on each call. Holding it here keeps the form readable after Done
  // has popped it.
  std::shared_ptr<FinishedViewController> screen_;
};

TEST_F(FinishingScreenTest, TheFormShowsANewOrTheCurrentRemote) {
  struct Case {
    const char* name;
    bool isNew;
    bool loggedIn;
    bool currentIsRemote;
    std::string brandText, brandPlaceholder, model, comment, author;
  };
  // The texts of the "existing" row must match what storeRemote writes for the id "mine". In the
  // last row the form is opened for editing but the current item is not an MVRemote, so the fields
  // are expected as blank as for a new remote.
  const std::vector<Case> cases{
      {"new, anonymous", true, false, false, "", "Select Brand", "", "", "Anonymous"},
      {"new, logged in", true, true, false, "", "Select Brand", "", "", "Tester"},
      {"existing", false, true, true, "Brand mine", "", "RC-mine", "kitchen", "Tester"},
      {"editing, the current item no remote any more", false, true, false, "", "Select Brand", "", "", "Tester"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MVDataManager::resetForTesting();
    if (c.loggedIn) logIn();
    std::vector<std::shared_ptr<MVIrKey>> keys;
    if (c.currentIsRemote) {
      keys = *current("mine", kUserId)->keys();
    } else {
      // The last key's codes were all deleted: it is handed on, not counted.
      for (int i = 0; i < 3; ++i) {
        auto key = std::make_shared<MVIrKey>();
        key->_keyType = i;
        // Keys 0 and 1 get one code each and key 2 gets none: three keys are handed to the form,
        // but the label must say 2 groups.
        if (i < 2) key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{std::make_shared<MVInfrared>()});
        keys.push_back(key);
      }
      if (!c.isNew) store()->setCurRemote(std::make_shared<MVOttRemote>());
    }
    open(c.isNew, keys, 1);
    EXPECT_EQ(screen_->title(), "Learning your remote");
    EXPECT_EQ(store()->machineType, 1);
    EXPECT_EQ(screen_->brandNameTextField()->text(), c.brandText);
    EXPECT_EQ(screen_->brandNameTextField()->placeholder(), c.brandPlaceholder);
    EXPECT_EQ(screen_->remoteModelTextField()->text(), c.model);
    EXPECT_EQ(screen_->commentTextView()->text(), c.comment) << "the note is shown, so finishing keeps it";
    EXPECT_EQ(screen_->diyAuthorTextField()->text(), c.author);
    // The expected name comes from the same lookup for type 1 and the template, so the check does
    // not depend on the wording of one language.
    EXPECT_EQ(screen_->machineTypeField()->text(),
              MVRemoteUtil::localeMachineTypeName(1, std::string(kTvTemplate), std::nullopt));
    // The count the learning screen's prompt showed: the keys that hold a code.
    const size_t counted = c.currentIsRemote ? keys.size() : 2;
    EXPECT_EQ(screen_->groupLabel()->text(), "Received " + std::to_string(counted) + " groups of signals");
    EXPECT_EQ(screen_->diyKeys().size(), keys.size());
    EXPECT_EQ(screen_->remoteModelTextField()->returnKeyType(), ui::TextField::ReturnKey::Done);
    if (c.isNew && !c.loggedIn) saveSnapshot("finishing-new.png");
    // A stored remote keeps its brand: the list is not offered.
    EXPECT_EQ(screen_->selectBrandButton()->isHidden(), c.currentIsRemote);
    if (!c.isNew && !c.currentIsRemote) {
      // As for a new remote, a brand can be chosen.
      tap(*screen_->selectBrandButton());
      settle();
      EXPECT_TRUE(std::dynamic_pointer_cast<BrandListTableViewController>(topViewController()));
    }
  }
}

TEST_F(FinishingScreenTest, DoneChecksTheModelAndTheBrandFirst) {
  struct Case {
    const char* name;
    const char* model;
    std::function<void(FinishingScreenTest&)> brand;
    const char* toast;
  };
  // Each row breaks one rule only. The blank model comes with a valid brand, so its toast can come
  // only from the model check; the other rows have a model, so theirs comes from the brand check.
  const std::vector<Case> cases{
      {"blank model", "  ", [](FinishingScreenTest& t) { t.screen_->onBrandSelected(brand("b-1", "Acme")); },
       "Model is empty"},
      {"no brand", "X1", [](FinishingScreenTest&) {}, "Select Brand"},
      {"the brand list's Other", "X1",
       [](FinishingScreenTest& t) {
         // A valid brand is chosen first, so the toast proves that "Other" drops the earlier
         // choice.
         t.screen_->onBrandSelected(brand("b-1", "Acme"));
         t.screen_->onBrandSelected(brand(std::nullopt, "Other"));
       },
       "Select Brand"},
      {"a typed brand equal to the placeholder", "X1",
       [](FinishingScreenTest& t) {
         t.typeText(*t.screen_->brandNameTextField(), "Select Brand");
         // tapHandler ends the editing, which is when typed text is taken over as the brand.
         t.screen_->tapHandler();
       },
       "Select Brand"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(true);
    // The store is not reset between rows, so the count is compared with the one before Done: a
    // refused save must add no remote.
    const int64_t remotesBefore = rows("SELECT count(*) FROM tb_controller");
    screen_->remoteModelTextField()->setText(c.model);
    c.brand(*this);
    done();
    EXPECT_EQ(lastToast(), c.toast);
    EXPECT_EQ(topViewController(), screen_);
    EXPECT_EQ(rows("SELECT count(*) FROM tb_controller"), remotesBefore);
    advance(2.5);
  }
}

TEST_F(FinishingScreenTest, TheBrandListIsOpenedOnlyForANewRemote) {
  struct Case {
    const char* name;
    bool isNew;
    bool opens;
  };
  // "existing" has to stay last: it leaves the loop body at the continue, and the checks after the
  // loop use its form.
  for (const auto& c : {Case{"new", true, true}, Case{"existing", false, false}}) {
    SCOPED_TRACE(c.name);
    MVDataManager::resetForTesting();
    if (!c.isNew) current("mine", "");
    open(c.isNew);
    tap(*screen_->selectBrandButton());
    settle();
    auto list = std::dynamic_pointer_cast<BrandListTableViewController>(topViewController());
    EXPECT_EQ(static_cast<bool>(list), c.opens);
    if (!list) continue;
    EXPECT_TRUE(list->picker().loadAllBrandOnAllSelected);
    EXPECT_TRUE(list->picker().backOnOtherSelected);
    EXPECT_TRUE(list->picker().backAfterDone);
    // The list is closed by hand and the choice is then passed straight to onBrandSelected, so
    // only the form's side of the choice is tested.
    nav_->pop(false);
    settle();
    // A brand with a number shows its name; one without clears the field.
    screen_->onBrandSelected(brand("b-9", "Acme"));
    EXPECT_EQ(screen_->brandNameTextField()->text(), "Acme");
    // The filled field opens the list again instead of editing.
    EXPECT_FALSE(screen_->brandNameTextField()->becomeFirstResponder());
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<BrandListTableViewController>(topViewController()));
    nav_->pop(false);
    settle();
    screen_->onBrandSelected(brand(std::nullopt, "Other"));
    EXPECT_EQ(screen_->brandNameTextField()->text(), "");
    EXPECT_FALSE(screen_->brand());
  }
  // The filled brand field of an existing remote neither edits nor opens anything.
  EXPECT_FALSE(screen_->brandNameTextField()->becomeFirstResponder());
  settle();
  EXPECT_EQ(topViewController(), screen_);
}

TEST_F(FinishingScreenTest, TheFocusedFieldIsKeptAboveTheKeyboard) {
  useOnScreenKeyboard(ui::kKeyboardHeight);
  open(true);
  auto scroll = screen_->scrollView();
  struct Case {
    const char* name;
    std::function<ui::View*(FinishedViewController&)> focus;
  };
  const std::vector<Case> cases{
      {"model field",
       [](FinishedViewController& s) {
         s.remoteModelTextField()->becomeFirstResponder();
         return s.remoteModelTextField().get();
       }},
      {"comment view",
       [](FinishedViewController& s) {
         s.commentTextView()->becomeFirstResponder();
         return s.commentTextView().get();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::View* focused = c.focus(*screen_);
    settle();
    // The offsets below are worked out from this view's frame, so they mean nothing if another
    // view has the focus.
    ASSERT_EQ(screen_->getFirstResponseView(), focused);
    const double height = scroll->frame().height();
    const auto frame = focused->frame();
    // A keyboard tall enough to cover the view by 30 points.
    const double keyboard = height - (frame.y() + frame.height() + 2) + 30.4;
    changeKeyboard(keyboard);
    EXPECT_EQ(scroll->contentOffset(), ui::Point(0, 30));
    // A keyboard that leaves the view free keeps the offset.
    changeKeyboard(ui::kKeyboardHeight);
    EXPECT_EQ(scroll->contentOffset(), ui::Point(0, 30));
    // Comparing the pointers is enough, as the first row is compared with itself; one snapshot is
    // taken.
    if (c.name == cases.front().name) saveSnapshot("finishing-keyboard.png");
    // Also puts the offset back to 0, from which the next row starts.
    screen_->tapHandler();
    settle();
    EXPECT_EQ(screen_->getFirstResponseView(), nullptr);
    EXPECT_EQ(scroll->contentOffset(), ui::Point(0, 0)) << "hiding returns the form to the top";
  }
}

TEST_F(FinishingScreenTest, DoneStoresTheRemoteAndReturnsToTheRoot) {
  struct Case {
    const char* name;
    bool isNew;
    const char* author;  // of the current remote
    bool changeModel;
    bool stored;
    bool copied;
  };
  // "stored" means that Done writes and posts an update; "copied" means that the current remote
  // gives way to a copy under another id.
  const std::vector<Case> cases{
      {"new", true, "", true, true, false},
      {"own, in place", false, kUserId, true, true, false},
      {"another author's, copied", false, kOtherAuthorId, true, true, true},
      {"no change", false, kUserId, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's index makes the name unique, X-0 to X-3, so the count in tb_machine finds only
    // what this row saved. The "no change" row never enters its name and expects no match.
    const std::string modelName = std::string("X-") + std::to_string(&c - cases.data());
    const std::vector<Json> model{Json(modelName)};
    MVDataManager::resetForTesting();
    logIn();
    auto remote = c.isNew ? nullptr : current("r1", c.author);
    const auto keys = remote ? *remote->keys() : std::vector<std::shared_ptr<MVIrKey>>{};
    open(c.isNew, keys);
    if (c.isNew) {
      // The blanks around the typed name must be trimmed: "  Acme  " becomes the brand "Acme".
      typeText(*screen_->brandNameTextField(), "  Acme  ");
      screen_->tapHandler();
      ASSERT_TRUE(screen_->brand());
      EXPECT_EQ(screen_->brand()->_brand_en, std::optional<std::string>("Acme"));
    }
    if (c.changeModel) screen_->remoteModelTextField()->setText(modelName);
    // Counted after current() has stored r1 and before Done, so only the effect of the save shows
    // in the difference.
    const int64_t remotesBefore = rows("SELECT count(*) FROM tb_controller");
    const auto updatesBefore = posted("updateRemoteList").size();
    done();
    EXPECT_EQ(topViewController(), root_);
    // Reads as (isNew || copied) ? 0 : 1: r1 remains only when it was saved in place or left
    // unchanged.
    EXPECT_EQ(rows("SELECT count(*) FROM tb_controller WHERE id='r1'"), c.isNew || c.copied ? 0 : 1);
    // A copy replaces r1, so the total stays at one although the id changes; only a new remote
    // adds a row.
    EXPECT_EQ(rows("SELECT count(*) FROM tb_controller"), remotesBefore + (c.isNew ? 1 : 0));
    // Only whether an update was posted is checked, not how many.
    EXPECT_EQ(posted("updateRemoteList").size() > updatesBefore, c.stored);
    EXPECT_EQ(rows("SELECT count(*) FROM tb_machine WHERE serialnumber=?", model), c.stored ? 1 : 0);
    if (!c.stored) continue;
    EXPECT_EQ(rows("SELECT count(*) FROM tb_controller WHERE note='kitchen'"), c.isNew ? 0 : 1)
        << "the note shown is kept";
    if (c.isNew) {
      EXPECT_EQ(rows("SELECT count(*) FROM tb_brand WHERE brand_en='Acme'"), 1);
    }
  }
}

TEST_F(FinishingScreenTest, ASaveTheStoreFailsIsReportedAndTheFormStays) {
  logIn();
  open(true);
  screen_->onBrandSelected(brand("b-1", "Acme"));
  screen_->remoteModelTextField()->setText("X-100");
  screen_->commentTextView()->setText("living room");
  // Blocks writes with a trigger named refuse_tb_controller, which is dropped by that name further
  // down.
  refuseWritesTo("tb_controller");
  done();
  EXPECT_EQ(lastToast(), "Save failed");
  EXPECT_EQ(topViewController(), screen_);
  EXPECT_EQ(screen_->remoteModelTextField()->text(), "X-100");
  EXPECT_EQ(screen_->commentTextView()->text(), "living room");
  EXPECT_EQ(screen_->brandNameTextField()->text(), "Acme");
  // The machine row must be absent too: a failed save leaves no part of the remote behind.
  EXPECT_EQ(rows("SELECT count(*) FROM tb_machine WHERE serialnumber='X-100'"), 0);
  // Once the store writes again, Done saves.
  ASSERT_TRUE(store()->db()->execute("DROP TRIGGER refuse_tb_controller"));
  advance(2.5);
  // Nothing is entered again, so this save succeeds only if the form has kept its values through
  // the failure.
  done();
  EXPECT_EQ(topViewController(), root_);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_machine WHERE serialnumber='X-100'"), 1);
}

}  // namespace finishing_screen_test
