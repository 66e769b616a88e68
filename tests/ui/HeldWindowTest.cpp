// SPDX-License-Identifier: GPL-3.0-or-later
// What holds the window holds it until it goes: behind an alert (either
// form), an action sheet or a pop-up menu no key, paste, composed text or
// click reaches the screen, whose text field gives up the keyboard and gets
// it back once the overlay has been answered. A HUD that waits takes the
// clicks on the view it covers and leaves the keys to its field; a toast
// takes neither.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "platform/Pasteboard.h"
#include "platform/TextToast.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/TextInput.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/JSPopupView.h"

namespace {

using ui::make;
using ui::Rect;

class HeldWindowTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    screen_ = make<ui::ViewController>();
    setRoot(screen_);
    field_ = make<ui::TextField>(Rect(20, 100, 280, 30));
    field_->addTarget(ui::control_event::EditingDidEndOnExit, [this](ui::Control&) { ++returns_; });
    screen_->view()->addSubview(field_);
    button_ = make<ui::Button>(Rect(20, 300, 280, 44));
    button_->setTitle("Send");
    button_->addTarget(ui::control_event::TouchUpInside, [this](ui::Control&) { ++presses_; });
    screen_->view()->addSubview(button_);
    settle();
    ASSERT_TRUE(tap(*field_));
    typeKeys("ab");
    ASSERT_EQ(field_->text(), "ab");
  }

  // Every road by which a key or a text reaches the screen, then a click
  // on its button (which closes a pop-up menu, as a click beside it does).
  void tryEverythingBehind() {
    pressKey("Return");
    pressKey("Return");
    typeKeys("xy");
    platform::generalPasteboard()->setString("pasted");
    pressKey("Ctrl+V");
    pressKey("Backspace");
    enterBy(ui::EntryRoad::Composed, u"中");
    EXPECT_EQ(field_->text(), "ab");
    tapAt(button_->convertPoint(button_->bounds().center(), nullptr));
  }
  void expectNothingReachedBehind() {
    EXPECT_EQ(field_->text(), "ab");
    EXPECT_EQ(returns_, 0) << "Return reached the field behind";
    EXPECT_EQ(presses_, 0) << "a click reached the button behind";
  }
  // The field has the keyboard again: typing goes into it.
  void expectTheFieldTypesAgain() {
    EXPECT_TRUE(field_->isFirstResponder());
    typeKeys("c");
    EXPECT_EQ(field_->text(), "abc");
  }

  // Each overlay that holds the window: how it is shown and answered.
  struct Overlay {
    const char* name;
    std::function<void()> show;
    std::function<void()> answer;
  };
  std::vector<Overlay> overlays() {
    return {
        {"alert view",
         [] { ui::AlertView::create("", "Cannot send an empty message", nullptr, "OK", {})->show(); },
         [this] { ASSERT_TRUE(answerAlert("OK")); }},
        {"alert controller",
         [] {
           auto alert = ui::AlertController::create("Delete?", "");
           alert->addAction(ui::AlertAction::create("Cancel", ui::AlertAction::Style::Cancel));
           alert->addAction(ui::AlertAction::create("Delete", ui::AlertAction::Style::Destructive));
           alert->present();
         },
         [this] { ASSERT_TRUE(answerAlert("Cancel")); }},
        {"action sheet",
         [this] { ui::ActionSheet::create("Kind", nullptr, "Cancel", "", {"One", "Two"})->showInView(screen_->view().get()); },
         [this] { ASSERT_TRUE(chooseSheet(0)); }},
        {"pop-up menu",
         [this] {
           ui::PopupMenu::create({{"Copy", "copy"}, {"Share", "share"}})->showFromRect(Rect(20, 60, 40, 20),
                                                                                     screen_->view().get());
         },
         // A click beside it closes it (or already has).
         [this] { tapAt(ui::Point{300, 620}); }},
        {"two alerts, one over the other",
         [] {
           ui::AlertView::create("", "First", nullptr, "OK", {})->show();
           ui::AlertView::create("", "Second", nullptr, "OK", {})->show();
         },
         [this] {
           ASSERT_TRUE(answerAlert("OK"));
           settle();
           EXPECT_FALSE(field_->isFirstResponder()) << "the first alert still holds the window";
           ASSERT_TRUE(answerAlert("OK"));
         }},
    };
  }

  // The application's own pop-up, answered by its Cancel.
  Overlay popUp() {
    return {"pop-up",
            [] { ui::JSPopupView::showWithTitle("Prompt", "Hello", std::vector<std::string>{"Cancel", "OK"}, {}); },
            [this] {
              auto* cancel = ui::test::findButton(window(), "Cancel");
              ASSERT_TRUE(cancel);
              ASSERT_TRUE(tap(*cancel));
            }};
  }

  std::shared_ptr<ui::ViewController> screen_;
  std::shared_ptr<ui::TextField> field_;
  std::shared_ptr<ui::Button> button_;
  int returns_ = 0;
  int presses_ = 0;
};

TEST_F(HeldWindowTest, NothingReachesTheScreenBehindAnOverlayUntilItIsAnsweredThenTheFieldTypesAgain) {
  for (const Overlay& row : overlays()) {
    SCOPED_TRACE(row.name);
    row.show();
    settle();
    EXPECT_FALSE(field_->isFirstResponder()) << "the keyboard stays with the field behind";
    EXPECT_TRUE(window().isHeldBack(*field_));
    // The field asking for the keyboard meanwhile gets it once the overlay goes.
    EXPECT_FALSE(field_->becomeFirstResponder());
    tryEverythingBehind();
    expectNothingReachedBehind();
    row.answer();
    settle();
    EXPECT_TRUE(window().overlays().empty());
    expectTheFieldTypesAgain();
    field_->setText("ab");
  }
}

// A press begun before an overlay came and released under it is
// cancelled: the button behind does not act on the release and is drawn
// pressed no longer; once the overlay is answered it acts on a tap again.
// So too when the button's own press brought the overlay up.
TEST_F(HeldWindowTest, APressBegunBeforeAnOverlayAndReleasedUnderItActsOnNothingBehind) {
  std::vector<Overlay> rows = overlays();
  rows.push_back(popUp());
  std::function<void()> showOnPress;
  button_->addTarget(ui::control_event::TouchDown, [&](ui::Control&) {
    if (showOnPress) showOnPress();
  });
  const size_t shownLater = rows.size();
  for (size_t i = 0; i < shownLater; ++i) rows.push_back(rows[i]);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Overlay& row = rows[i];
    const bool byThePress = i >= shownLater;
    SCOPED_TRACE(std::string(row.name) + (byThePress ? ", brought up by the press" : ", come meanwhile"));
    field_->resignFirstResponder();
    showOnPress = byThePress ? row.show : nullptr;
    touchDown(*button_);
    if (!byThePress) {
      EXPECT_TRUE(button_->isHighlighted());
      row.show();
    }
    showOnPress = nullptr;
    settle();
    EXPECT_FALSE(button_->isHighlighted()) << "drawn pressed under the overlay";
    touchUp(true);
    settle();
    EXPECT_EQ(presses_, 0) << "the release under the overlay pressed the button behind";
    row.answer();
    settle();
    EXPECT_TRUE(window().overlays().empty());
    ASSERT_TRUE(tap(*button_));
    EXPECT_EQ(presses_, 1) << "the button no longer acts once the overlay is answered";
    presses_ = 0;
  }
}

// An overlay a tap brings up on its release (a card's header offering a
// delete) leaves the touch to end as it is: once answered, the same tap
// brings it up again, and a tap of the view around it acts as before.
TEST_F(HeldWindowTest, AnOverlayATapBringsUpOnItsReleaseComesAgainOnTheNextTap) {
  std::vector<Overlay> rows = overlays();
  rows.push_back(popUp());
  auto around = make<ui::View>(Rect(0, 420, 320, 120));
  auto header = make<ui::View>(Rect(20, 20, 280, 40));
  around->addSubview(header);
  screen_->view()->addSubview(around);
  int aroundTaps = 0;
  around->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++aroundTaps; }));
  std::function<void()> show;
  int shown = 0;
  header->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) {
    ++shown;
    if (show) show();
  }));
  settle();
  for (const Overlay& row : rows) {
    SCOPED_TRACE(row.name);
    show = row.show;
    shown = 0;
    for (int time = 1; time <= 2; ++time) {
      SCOPED_TRACE(time);
      ASSERT_TRUE(tap(*header));
      settle();
      EXPECT_EQ(shown, time) << "the tap did not act";
      EXPECT_FALSE(window().overlays().empty()) << "nothing came up";
      row.answer();
      settle();
      advance(1);
      EXPECT_TRUE(window().overlays().empty());
    }
    show = nullptr;
    aroundTaps = 0;
    tapAt(around->convertPoint(ui::Point{300, 100}, nullptr));
    settle();
    EXPECT_EQ(aroundTaps, 1) << "the view around no longer acts on a tap";
  }
}

// A toast an overlay then comes over is not lost under it: it stays while
// the overlay is up, and shows its whole time once the overlay is answered.
TEST_F(HeldWindowTest, AToastAnOverlayComesOverWaitsForItsAnswerThenShowsItsWholeTime) {
  for (const Overlay& row : overlays()) {
    SCOPED_TRACE(row.name);
    platform::textToast()->show("Not kept", screen_->view().get(), 2);
    settle();
    row.show();
    settle();
    advance(5);
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"Not kept"}) << "it went while the overlay hid it";
    row.answer();
    settle();
    advance(1.5);
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"Not kept"}) << "it went as the overlay did";
    advance(1);
    EXPECT_TRUE(toasts(*screen_->view()).empty()) << "it stays past its time";
    EXPECT_TRUE(window().overlays().empty());
  }
}

// A dialog the user's act brings up is not read as answered by words said
// before that act: a toast shown before the act has ended as the dialog
// opens, while one said on the road to the dialog (after the act) waits
// for its answer as above. A pop-up menu is no dialog: it leaves toasts be.
// One toast shows at a time (a later one takes the place of the earlier),
// so each overlay is walked with a toast said before the act and, apart,
// with one said after it.
TEST_F(HeldWindowTest, ADialogTheUserBringsUpEndsTheToastsSaidBeforeTheAct) {
  for (const Overlay& row : overlays()) {
    for (const bool saidAfterTheAct : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (saidAfterTheAct ? ", a toast said after the act" : ", a toast said before"));
      const bool dialog = std::string(row.name) != "pop-up menu";
      platform::textToast()->show("Not enough space", screen_->view().get(), 2);
      settle();
      advance(0.5);
      // The act: a click on the screen, beside its controls.
      tapAt(ui::Point{160, 500});
      settle();
      if (saidAfterTheAct) {
        platform::textToast()->show("Renamed", screen_->view().get(), 2);
        settle();
      }
      row.show();
      settle();
      std::vector<std::string> left;
      if (saidAfterTheAct) left = {"Renamed"};
      else if (!dialog) left = {"Not enough space"};
      EXPECT_EQ(toasts(*screen_->view()), left);
      row.answer();
      settle();
      advance(3);
      EXPECT_TRUE(toasts(*screen_->view()).empty());
      EXPECT_TRUE(window().overlays().empty());
    }
  }
}

// An alert with a field of its own takes the keys into it; the field
// behind gets the keyboard back when it is answered (here by Escape).
TEST_F(HeldWindowTest, AnAlertsOwnFieldTakesTheKeysAndTheFieldBehindGetsThemBack) {
  auto alert = ui::AlertView::create("Rename", "", nullptr, "Cancel", {"Save"});
  alert->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
  alert->show();
  settle();
  typeKeys("Den");
  EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "Den");
  EXPECT_EQ(field_->text(), "ab");
  pressKey("Esc");
  settle();
  EXPECT_FALSE(alert->isShowing());
  expectTheFieldTypesAgain();
}

// A HUD that waits takes the clicks on the view it covers, never the keys:
// the field keeps the keyboard, and what is typed, pasted or composed while
// the work runs goes into it, Return too. A toast takes neither.
TEST_F(HeldWindowTest, AWaitingHudTakesTheClicksAndLeavesTheKeysToTheField) {
  auto hud = ui::ProgressHUD::showHUDAddedTo(screen_->view().get(), false);
  settle();
  EXPECT_FALSE(window().isHeldBack(*field_));
  typeKeys("cd");
  platform::generalPasteboard()->setString("e");
  pressKey("Ctrl+V");
  enterBy(ui::EntryRoad::Composed, u"中");
  pressKey("Backspace");
  EXPECT_EQ(field_->text(), "abcde") << "keys typed under the spinner were lost";
  pressKey("Return");
  EXPECT_EQ(returns_, 1) << "Return did not reach the field";
  tapAt(button_->convertPoint(button_->bounds().center(), nullptr));
  EXPECT_EQ(presses_, 0) << "a click reached the button under the spinner";
  hud->hide(false);
  settle();
  EXPECT_TRUE(field_->isFirstResponder());
  typeKeys("f");
  EXPECT_EQ(field_->text(), "abcdef");

  platform::textToast()->show("Saved", screen_->view().get(), 2);
  settle();
  EXPECT_FALSE(window().isHeldBack(*field_));
  typeKeys("g");
  EXPECT_EQ(field_->text(), "abcdefg");
  tapAt(button_->convertPoint(button_->bounds().center(), nullptr));
  EXPECT_EQ(presses_, 1) << "a toast took the click";
}

// An overlay answered by a choice that takes the keyboard elsewhere, or
// that leaves the screen, does not hand it back to the field behind.
TEST_F(HeldWindowTest, TheKeyboardIsNotGivenBackWhereTheAnswerTookItElsewhere) {
  auto other = make<ui::TextField>(Rect(20, 200, 280, 30));
  screen_->view()->addSubview(other);
  auto alert = ui::AlertView::create("", "Edit the other?", nullptr, "Cancel", {"Edit"});
  alert->setOnButton([other](ui::AlertView& a, int index) {
    if (index != a.cancelButtonIndex()) other->becomeFirstResponder();
  });
  alert->show();
  settle();
  ASSERT_TRUE(answerAlert("Edit"));
  settle();
  EXPECT_TRUE(other->isFirstResponder());
  typeKeys("q");
  EXPECT_EQ(other->text(), "q");
  EXPECT_EQ(field_->text(), "ab");
}

}  // namespace
