// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's Escape key, one rule for the whole kit: it closes what is in
// front (a pop-up, the edit menu, an action sheet, an alert: as its cancel
// choice, or without a choice where it has none), else pops the front pushed
// screen, and does nothing on a root screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/DrawerController.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/JSPopupView.h"
#include "ui/widgets/PopupView.h"

namespace {

using ui::make;

// What the dialogs report, in order.
class EscapeRecorder : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
 public:
  // Dialog callbacks in the tables write here as well, so one list shows which choices were
  // reported, and in what order, whichever kind of dialog was shown.
  std::vector<std::string> calls;
  void alertView(ui::AlertView&, int index) override { calls.push_back("alert " + std::to_string(index)); }
  void actionSheet(ui::ActionSheet&, int index) override { calls.push_back("sheet " + std::to_string(index)); }
};

// The fixture keeps a navigation stack under whatever a test shows. A test presses the key, then
// compares the recorder's list and the stack's titles, which tells a key used up by a dialog from
// one that went on to pop a screen.
class EscapeKeyTest : public ui::test::AppHarness {
 public:
  void SetUp() override {
    root_ = make<ui::ViewController>();
    root_->setTitle("root");
    nav_ = make<ui::NavigationController>(root_);
    setRoot(nav_);
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    // The menu controller is shared by the whole process and its items may capture this fixture,
    // so it must not carry them into the next test.
    ui::MenuController::resetForTesting();
  }

  // Pushed without animation and settled, so the new screen is already the top one when a test
  // goes on to use topViewController().
  void pushScreen(const std::string& title) {
    auto screen = make<ui::ViewController>();
    screen->setTitle(title);
    nav_->push(screen, false);
    settle();
  }
  // Runs from the root to the front screen, so comparing the whole list catches a pop too many as
  // well as one too few.
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& vc : nav_->viewControllers()) out.push_back(vc->title());
    return out;
  }
  // How many views of a kind the window holds in front of its screens.
  template <class T>
  int inFront() {
    // Looks at the window's direct subviews only. The dynamic cast also counts classes derived
    // from T, so a base class can stand for its variants.
    int n = 0;
    for (const auto& v : window().subviews())
      if (std::dynamic_pointer_cast<T>(v)) ++n;
    return n;
  }

  std::shared_ptr<EscapeRecorder> recorder_ = std::make_shared<EscapeRecorder>();
  std::shared_ptr<ui::ViewController> root_;
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(EscapeKeyTest, ClosesTheFrontDialogAsItsCancelElsePopsTheFrontScreen) {
  struct Row {
    std::string what;
    std::function<void(EscapeKeyTest&)> show;
    // An empty list means the dialog closed without reporting a choice.
    std::vector<std::string> calls;   // what the dialog reported
    std::vector<std::string> stack;   // the screens after Escape
  };
  const std::vector<Row> rows = {
      {"pop-up menu (nothing chosen)",
       [](EscapeKeyTest& t) {
         auto menu = ui::PopupMenu::create(
             {{"One", "1"}, {"Two", "2"}},
             [&t](ui::PopupMenu&, const ui::PopupMenuItem& item, int) { t.recorder_->calls.push_back("menu " + item.key); });
         menu->showFromRect(ui::Rect(100, 100, 20, 20), &t.window());
       },
       {},
       {"root", "pushed"}},
      {"edit menu (nothing chosen)",
       [](EscapeKeyTest& t) {
         ui::MenuController::shared().setMenuItems({{"Copy", [&t] { t.recorder_->calls.push_back("copy"); }}});
         ui::MenuController::shared().showMenu(ui::Rect(100, 200, 50, 20), t.window());
       },
       {},
       {"root", "pushed"}},
      {"action sheet with a cancel button",
       [](EscapeKeyTest& t) {
         // An action sheet's cancel button comes last in the numbering: Delete is 0, Share is 1
         // and Cancel is 2. In an alert view the cancel button is 0.
         ui::ActionSheet::create("Sheet", t.recorder_, "Cancel", "Delete", {"Share"})->showInView(&t.window());
       },
       {"sheet 2"},
       {"root", "pushed"}},
      {"action sheet without a cancel button",
       [](EscapeKeyTest& t) { ui::ActionSheet::create("Sheet", t.recorder_, "", "", {"A", "B"})->showInView(&t.window()); },
       {},
       {"root", "pushed"}},
      {"alert with a cancel button",
       [](EscapeKeyTest& t) { ui::AlertView::create("Alert", "", t.recorder_, "Cancel", {"OK"})->show(); },
       {"alert 0"},
       {"root", "pushed"}},
      {"alert without a cancel button",
       [](EscapeKeyTest& t) { ui::AlertView::create("Alert", "", t.recorder_, "", {"Yes", "No"})->show(); },
       {},
       {"root", "pushed"}},
      {"alert controller with a cancel action",
       [](EscapeKeyTest& t) {
         auto alert = ui::AlertController::create("Alert", "");
         alert->addAction(ui::AlertAction::create("OK", ui::AlertAction::Style::Default,
                                                  [&t](ui::AlertAction&) { t.recorder_->calls.push_back("ok"); }));
         // Cancel is added second, so Escape has to find it by its style and not by its position.
         alert->addAction(ui::AlertAction::create("Cancel", ui::AlertAction::Style::Cancel,
                                                  [&t](ui::AlertAction&) { t.recorder_->calls.push_back("cancel"); }));
         alert->present();
       },
       {"cancel"},
       {"root", "pushed"}},
      {"the application's pop-up (as a tap beside it)",
       [](EscapeKeyTest& t) {
         // One of the buttons is titled Cancel, yet no index may be reported: Escape counts as a
         // tap beside the pop-up and not as a press of that button.
         ui::JSPopupView::showWithTitle("Prompt", "Message", std::vector<std::string>{"Cancel", "OK"},
                                        [&t](ui::JSPopupView&, long index) {
                                          t.recorder_->calls.push_back("popup " + std::to_string(index));
                                        });
       },
       {},
       {"root", "pushed"}},
      {"the application's picker sheet (its cancel)",
       [](EscapeKeyTest& t) {
         // Both callbacks write to the list, so the row also shows that the done callback stays
         // silent on a cancel.
         ui::HQActionSheetStringPicker::showWithTitle(
             std::nullopt, std::vector<std::string>{"a", "b"}, 0, "OK", "Cancel",
             [&t](ui::HQActionSheetStringPicker&, long, std::optional<std::string>) {
               t.recorder_->calls.push_back("done");
             },
             [&t](ui::HQActionSheetStringPicker&) { t.recorder_->calls.push_back("picker cancel"); });
       },
       {"picker cancel"},
       {"root", "pushed"}},
      {"a pushed screen", [](EscapeKeyTest&) {}, {}, {"root"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // This screen is what an Escape that went past the dialog would pop. Finding it still on the
    // stack shows that the dialog used up the key.
    pushScreen("pushed");
    recorder_->calls.clear();
    row.show(*this);
    settle();
    pressKey("Esc");
    settle();
    EXPECT_EQ(recorder_->calls, row.calls);
    EXPECT_EQ(titles(), row.stack);
    EXPECT_FALSE(frontAlert());
    EXPECT_FALSE(frontActionSheet());
    EXPECT_FALSE(frontPopupMenu());
    EXPECT_FALSE(ui::MenuController::shared().isMenuVisible());
    // These two are counted among the window's subviews, since the front-dialog checks above ask
    // for other kinds.
    EXPECT_EQ(inFront<ui::JSPopupView>() + inFront<ui::HQActionSheetPicker>(), 0);
    // Except in the last row the pushed screen is still there, and the next row expects to start
    // from the root alone.
    nav_->popToRoot(false);
    settle();
  }
}

TEST_F(EscapeKeyTest, DoesNothingOnARootScreenAndOneThingAtATime) {
  // Nothing has been pushed yet, so there is neither a dialog to close nor a screen to pop.
  pressKey("Esc");
  EXPECT_EQ(titles(), std::vector<std::string>{"root"});

  pushScreen("first");
  pushScreen("second");
  ui::AlertView::create("Older", "", recorder_, "Cancel", {})->show();
  // This alert has no cancel button and closes without a report, so the single "alert 0" expected
  // below can only come from the older one.
  ui::AlertView::create("Newer", "", recorder_, "", {"OK"})->show();
  // The newest alert is in front: each Escape closes one thing, front first.
  pressKey("Esc");
  ASSERT_TRUE(frontAlert());
  EXPECT_EQ(frontAlert()->title(), "Older");
  pressKey("Esc");
  EXPECT_FALSE(frontAlert());
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"alert 0"});
  // Two keys have been pressed and two alerts closed, so neither screen has gone yet.
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "first", "second"}));
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "first"}));
  pressKey("Esc");
  settle();
  // The two presses before this one popped "second" and "first"; this one finds only the root and
  // must leave it.
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), std::vector<std::string>{"root"});
}

TEST_F(EscapeKeyTest, ReachesTheWindowFromAFocusedFieldAndSparesAScreenWithoutABackButton) {
  pushScreen("form");
  auto field = make<ui::TextField>(ui::Rect(20, 100, 200, 30));
  nav_->topViewController()->view()->addSubview(field);
  // Typing leaves the field with the focus, so the key arrives there first and has to travel on
  // for the screen to be popped.
  typeText(*field, "abc");
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), std::vector<std::string>{"root"});

  pushScreen("no way back");
  // Escape stands in for the back button, so a screen that hides the button must not be left by
  // the key either.
  nav_->topViewController()->navigationItem().setHidesBackButton(true);
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "no way back"}));
}

// What a screen shows in its own view or as its own state is closed before
// a screen is popped: a pop-up panel in the screen, then an open drawer.
TEST_F(EscapeKeyTest, ClosesAPanelInTheScreenAndAnOpenDrawerBeforePopping) {
  pushScreen("pushed");
  // The existing stack becomes the drawer's centre, so the screen pushed above is still there to
  // be popped last.
  auto drawer = make<ui::DrawerController>(nav_, make<ui::ViewController>());
  setRoot(drawer);
  // The panel is a local object and has to live through the key presses, as its background view is
  // looked at afterwards.
  ui::PopupView panel;
  panel.show(nav_->view().get(), ui::Rect(20, 100, 300, 300), "Number key", {});
  // The drawer opens after the panel was shown, yet the first Escape must close the panel: what
  // counts is the kind of thing, not which came last.
  drawer->openLeftDrawer(false);
  settle();
  ASSERT_TRUE(ui::test::isShown(*panel.backgroundView()));
  pressKey("Esc");
  settle();
  // No superview means the panel was taken out of the screen; the drawer must still be open at
  // this point, as one key closes one thing.
  EXPECT_FALSE(panel.backgroundView()->superview());
  EXPECT_TRUE(drawer->isLeftDrawerOpen());
  pressKey("Esc");
  settle();
  EXPECT_FALSE(drawer->isLeftDrawerOpen());
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "pushed"}));
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), std::vector<std::string>{"root"});
}

// Return in a dialog's text field: in the last field it confirms as the
// confirming button would (never the cancel one); in an earlier field it
// moves on to the next.
TEST_F(EscapeKeyTest, ReturnInADialogsFieldConfirmsIt) {
  struct Row {
    std::string what;
    // Shows the dialog and returns its fields in the order Return should walk through them.
    std::function<std::vector<std::shared_ptr<ui::TextField>>(EscapeKeyTest&)> show;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows = {
      {"alert with a text field (rename)",
       [](EscapeKeyTest& t) {
         auto alert = ui::AlertView::create("Rename", "", t.recorder_, "Cancel", {"OK"});
         // The style is set before the alert is shown and gives it the field that is then fetched
         // by index.
         alert->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
         alert->show();
         return std::vector<std::shared_ptr<ui::TextField>>{alert->textFieldAtIndex(0)};
       },
       {"alert 1 Den"}},
      {"alert with a login and a password",
       [](EscapeKeyTest& t) {
         auto alert = ui::AlertView::create("Log in", "", t.recorder_, "Cancel", {"Go"});
         alert->setAlertViewStyle(ui::AlertView::Style::LoginAndPasswordInput);
         alert->show();
         return std::vector<std::shared_ptr<ui::TextField>>{alert->textFieldAtIndex(0), alert->textFieldAtIndex(1)};
       },
       {"alert 1 Den"}},
      {"alert controller with a text field",
       [](EscapeKeyTest& t) {
         auto alert = ui::AlertController::create("Rename", "");
         alert->addAction(ui::AlertAction::create("Cancel", ui::AlertAction::Style::Cancel,
                                                  [&t](ui::AlertAction&) { t.recorder_->calls.push_back("cancel"); }));
         // The alert owns the action and the action owns this handler, so a shared pointer
         // captured here would form a cycle and keep the alert alive for good.
         std::weak_ptr<ui::AlertController> weak = alert;
         alert->addAction(ui::AlertAction::create("Save", ui::AlertAction::Style::Default, [&t, weak](ui::AlertAction&) {
           if (auto a = weak.lock()) t.recorder_->calls.push_back("save " + a->textFields().front()->text());
         }));
         alert->addTextField();
         alert->present();
         alert->textFields().front()->becomeFirstResponder();
         return alert->textFields();
       },
       {"save Den"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    recorder_->calls.clear();
    auto fields = row.show(*this);
    settle();
    for (size_t i = 0; i < fields.size(); ++i) {
      ASSERT_TRUE(fields[i]);
      typeText(*fields[i], "Den");
      // Return is pressed only between fields. With two fields the first press must move the focus
      // and report nothing; the press that confirms comes after the loop.
      if (i + 1 < fields.size()) {
        pressKey("Return");
        EXPECT_TRUE(fields[i + 1]->isFirstResponder());
        EXPECT_TRUE(recorder_->calls.empty());
      }
    }
    // The delegate reads the first field when told of the tap.
    auto alert = frontAlert();
    // The alert controller's row already adds the text in its own Save action; for an alert view
    // it is added here.
    if (alert) {
      recorder_->calls.clear();
      alert->setOnButton([this](ui::AlertView& shown, int index) {
        // Adds to the entry the delegate has just written, turning "alert 1" into "alert 1 Den".
        // This relies on the delegate being told before this block runs, as back() needs a list
        // that is not empty.
        recorder_->calls.back() += " " + shown.textFieldAtIndex(0)->text();
        (void)index;
      });
    }
    pressKey("Return");
    settle();
    EXPECT_EQ(recorder_->calls, row.calls);
    EXPECT_FALSE(frontAlert());
    EXPECT_EQ(inFront<ui::AlertController>(), 0);
  }
}

TEST_F(EscapeKeyTest, APresentedScreenCoversTheStackBeneathIt) {
  pushScreen("beneath");
  // The presented stack starts with only its own root, so the first Escape has nothing to pop
  // there and must not reach through to "beneath".
  auto inner = make<ui::NavigationController>(make<ui::ViewController>());
  nav_->topViewController()->presentViewController(inner, false);
  settle();
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "beneath"}));
  auto pushed = make<ui::ViewController>();
  inner->push(pushed, false);
  settle();
  pressKey("Esc");
  settle();
  // With a second screen on the presented stack the same key pops that one, and the covered stack
  // still keeps both of its screens.
  EXPECT_EQ(inner->viewControllers().size(), 1u);
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "beneath"}));
  nav_->topViewController()->dismissViewController(false);
}

}  // namespace
