// SPDX-License-Identifier: GPL-3.0-or-later
// A small two-screen story told through the test kit alone: push, alert,
// answer, pop, toast. Each step is saved as a picture in the test's folder
// (set MORVEK_SNAPSHOT_DIR to keep copies for a person to look at).
#include <gtest/gtest.h>

#include "platform/TextToast.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;
using ui::Rect;

// Drives a two-screen flow through taps and a controlled clock, checking what each step leaves
// behind. A tap on ScreenA pushes ScreenB, whose button opens an alert with ScreenB as delegate;
// answering OK pops back, and ScreenA toasts when it appears again. Both screens write to one
// Story through raw pointers, and the fixture owns it, so it has to outlive them.
struct Story {
  std::vector<std::string> log;
  std::vector<std::pair<int, int>> answers;  // (tag, index) seen by B
};

// The x of 87.5 centres a 200-wide button in a 375-wide parent: 87.5 + 200 + 87.5 = 375.
std::shared_ptr<ui::Button> addButton(ui::View& parent, const std::string& title, double y) {
  auto button = make<ui::Button>(Rect(87.5, y, 200, 44));
  button->setTitle(title);
  button->setTitleColor(ui::Color::whiteColor());
  button->setBackgroundColor(ui::Color::fromRGB255(0, 122, 255));
  button->setCornerRadius(8);
  parent.addSubview(button);
  return button;
}

class ScreenB : public ui::ViewController, public ui::AlertViewDelegate {
 public:
  explicit ScreenB(Story* story) : story_(story) { setTitle("B"); }
  void viewDidLoad() override {
    view()->setBackgroundColor(ui::Color::fromRGB255(255, 236, 200));
    auto ask = addButton(*view(), "Ask", 200);
    // The button's handler holds the screen weakly. A strong capture would close a loop from
    // screen to view to button to handler and back, and B would never expire after the pop.
    auto weak = std::weak_ptr<ViewController>(weakSelf());
    ask->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
      auto self = std::dynamic_pointer_cast<ScreenB>(weak.lock());
      if (!self) return;
      auto alert = ui::AlertView::create("Prompt", "Go back to A?",
                                         std::dynamic_pointer_cast<ui::AlertViewDelegate>(self), "Cancel", {"OK"});
      alert->setTag(7);
      alert->show();
    });
  }
  // The answer is recorded before the pop because ScreenA reads answers when it appears. Index 0
  // is Cancel, which is recorded too but leaves B on the stack.
  void alertView(ui::AlertView& alert, int index) override {
    story_->answers.push_back({alert.tag(), index});
    if (index == 1 && navigationController()) navigationController()->pop(true);
  }

 private:
  Story* story_;
};

class ScreenA : public ui::ViewController {
 public:
  explicit ScreenA(Story* story) : story_(story) { setTitle("A"); }
  void viewDidLoad() override {
    view()->setBackgroundColor(ui::Color::whiteColor());
    auto next = addButton(*view(), "Next", 200);
    auto weak = std::weak_ptr<ViewController>(weakSelf());
    // The Story pointer is captured by itself because the weak handle is to the base
    // ViewController, which has no story_ to reach through.
    next->addTarget(ui::control_event::TouchUpInside, [weak, story = story_](ui::Control&) {
      auto self = weak.lock();
      if (!self || !self->navigationController()) return;
      self->navigationController()->push(make<ScreenB>(story), true);
    });
  }
  void viewWillAppear(bool) override { story_->log.push_back("A.willAppear"); }
  // On the first appearance answers is empty, so no toast shows. Nothing empties the list
  // afterwards, so each later appearance would toast again.
  void viewDidAppear(bool) override {
    story_->log.push_back("A.didAppear");
    // Back from B with an answer: say so for two seconds.
    if (!story_->answers.empty())
      if (auto toast = platform::textToast()) toast->show("Answered", view().get(), 2);
  }

 private:
  Story* story_;
};

class DemonstrationTest : public ui::test::AppHarness {
 protected:
  // Dropping the root here lets go of the screens while story is still alive; as a member of this
  // class it is destroyed before the harness base.
  void TearDown() override { window().setRootViewController(nullptr); }
  Story story;
};

TEST_F(DemonstrationTest, PushAskAnswerPopAndToast) {
  auto a = make<ScreenA>(&story);
  auto nav = make<ui::NavigationController>(a);
  setRoot(nav);
  saveSnapshot("1-screen-a.png");
  EXPECT_EQ(story.log, (std::vector<std::string>{"A.willAppear", "A.didAppear"}));

  ASSERT_TRUE(tap(*ui::test::findButton(*a->view(), "Next")));
  settle();
  ASSERT_EQ(stack(), (std::vector<std::string>{"ScreenA", "ScreenB"}));
  // Held weakly so that the test itself does not keep B alive and spoil the expiry check after the
  // pop.
  std::weak_ptr<ui::ViewController> b = topViewController();
  saveSnapshot("2-screen-b.png");

  ASSERT_TRUE(tap(*ui::test::findButton(*b.lock()->view(), "Ask")));
  auto alert = frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Prompt");
  EXPECT_EQ(alert->tag(), 7);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "Cancel");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "OK");
  saveSnapshot("3-alert.png");
  // The alert was created with B as its delegate, so the test gives up its own hold before B's
  // release is checked.
  alert.reset();

  // Clearing the log leaves only the calls made by the return to A, so the expected list is again
  // a single pair.
  story.log.clear();
  ASSERT_TRUE(answerAlert(1));
  EXPECT_EQ(story.answers, (std::vector<std::pair<int, int>>{{7, 1}}));
  EXPECT_FALSE(frontAlert());
  settle();
  EXPECT_EQ(story.log, (std::vector<std::string>{"A.willAppear", "A.didAppear"}));
  EXPECT_EQ(topViewController(), a);
  EXPECT_TRUE(b.expired()) << "B is released once popped";

  // The toast started when A appeared; settle() took the clock to that moment.
  advance(1.9);
  EXPECT_EQ(toasts(*a->view()), (std::vector<std::string>{"Answered"}));
  saveSnapshot("4-toast.png");
  // 1.9 + 0.41 = 2.31 seconds, just beyond the 2.3 at which the toast is gone.
  advance(0.41);  // past 2 s and the 0.3 s fade
  EXPECT_TRUE(toasts(*a->view()).empty());
  saveSnapshot("5-toast-gone.png");
}

}  // namespace
