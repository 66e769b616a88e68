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
#include "ui/kit/MenuController.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/JSPopupView.h"

namespace {

using ui::make;

// What the dialogs report, in order.
class EscapeRecorder : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
 public:
  std::vector<std::string> calls;
  void alertView(ui::AlertView&, int index) override { calls.push_back("alert " + std::to_string(index)); }
  void actionSheet(ui::ActionSheet&, int index) override { calls.push_back("sheet " + std::to_string(index)); }
};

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
    ui::MenuController::resetForTesting();
  }

  void pushScreen(const std::string& title) {
    auto screen = make<ui::ViewController>();
    screen->setTitle(title);
    nav_->push(screen, false);
    settle();
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& vc : nav_->viewControllers()) out.push_back(vc->title());
    return out;
  }
  // How many views of a kind the window holds in front of its screens.
  template <class T>
  int inFront() {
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
         alert->addAction(ui::AlertAction::create("Cancel", ui::AlertAction::Style::Cancel,
                                                  [&t](ui::AlertAction&) { t.recorder_->calls.push_back("cancel"); }));
         alert->present();
       },
       {"cancel"},
       {"root", "pushed"}},
      {"the application's pop-up (as a tap beside it)",
       [](EscapeKeyTest& t) {
         ui::JSPopupView::showWithTitle("Prompt", "Message", std::vector<std::string>{"Cancel", "OK"},
                                        [&t](ui::JSPopupView&, long index) {
                                          t.recorder_->calls.push_back("popup " + std::to_string(index));
                                        });
       },
       {},
       {"root", "pushed"}},
      {"the application's picker sheet (its cancel)",
       [](EscapeKeyTest& t) {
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
    EXPECT_EQ(inFront<ui::JSPopupView>() + inFront<ui::HQActionSheetPicker>(), 0);
    nav_->popToRoot(false);
    settle();
  }
}

TEST_F(EscapeKeyTest, DoesNothingOnARootScreenAndOneThingAtATime) {
  pressKey("Esc");
  EXPECT_EQ(titles(), std::vector<std::string>{"root"});

  pushScreen("first");
  pushScreen("second");
  ui::AlertView::create("Older", "", recorder_, "Cancel", {})->show();
  ui::AlertView::create("Newer", "", recorder_, "", {"OK"})->show();
  // The newest alert is in front: each Escape closes one thing, front first.
  pressKey("Esc");
  ASSERT_TRUE(frontAlert());
  EXPECT_EQ(frontAlert()->title(), "Older");
  pressKey("Esc");
  EXPECT_FALSE(frontAlert());
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"alert 0"});
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "first", "second"}));
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "first"}));
  pressKey("Esc");
  settle();
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), std::vector<std::string>{"root"});
}

TEST_F(EscapeKeyTest, ReachesTheWindowFromAFocusedFieldAndSparesAScreenWithoutABackButton) {
  pushScreen("form");
  auto field = make<ui::TextField>(ui::Rect(20, 100, 200, 30));
  nav_->topViewController()->view()->addSubview(field);
  typeText(*field, "abc");
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), std::vector<std::string>{"root"});

  pushScreen("no way back");
  nav_->topViewController()->navigationItem().setHidesBackButton(true);
  pressKey("Esc");
  settle();
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "no way back"}));
}

TEST_F(EscapeKeyTest, APresentedScreenCoversTheStackBeneathIt) {
  pushScreen("beneath");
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
  EXPECT_EQ(inner->viewControllers().size(), 1u);
  EXPECT_EQ(titles(), (std::vector<std::string>{"root", "beneath"}));
  nav_->topViewController()->dismissViewController(false);
}

}  // namespace
