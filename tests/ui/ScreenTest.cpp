// SPDX-License-Identifier: GPL-3.0-or-later
// Screens: lifecycle on the navigation stack, storyboards and placeholders,
// the application and its window.
#include <gtest/gtest.h>

#include "support/qt/ShownTexts.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;

// Records its lifecycle into a shared log.
class Screen : public ui::ViewController {
 public:
  // The log is borrowed, so it must outlive the screen. A null log is allowed and makes the screen
  // record nothing.
  Screen(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { note("load"); }
  void viewWillAppear(bool) override { note("willAppear"); }
  void viewDidAppear(bool) override { note("didAppear"); }
  void viewWillDisappear(bool) override { note("willDisappear"); }
  void viewDidDisappear(bool) override { note("didDisappear"); }

 private:
  // Entries read name, dot, event, for example "root.willAppear", so one log shows the order of
  // events across several screens.
  void note(const std::string& what) {
    if (log_) log_->push_back(name_ + "." + what);
  }
  std::string name_;
  std::vector<std::string>* log_;
};

class ScreenTest : public ui::test::AppHarness {
 protected:
  // Whatever the root logs while it is put on the window is cleared at the end, so a test body
  // starts with an empty log and a stack holding the root alone.
  void SetUp() override {
    root = make<Screen>("root", &log);
    nav = make<ui::NavigationController>(root);
    setRoot(nav);
    log.clear();
  }
  // The screens write into `log`: take them off the window while it lives.
  void TearDown() override { window().setRootViewController(nullptr); }
  // Declared before the screens on purpose: members are destroyed in reverse order, so the log is
  // still there when these pointers let go. The window belongs to the base class and outlives all
  // three, which is why TearDown has to empty it.
  std::vector<std::string> log;
  std::shared_ptr<Screen> root;
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(ScreenTest, PushAndPopFollowThePhonesLifecycleOrder) {
  struct Case {
    bool animated;
  };
  // Both passes share one stack. The pop at the end of a pass leaves the root alone again, so the
  // animated pass starts from the same state as the plain one.
  for (const Case c : {Case{false}, Case{true}}) {
    log.clear();
    auto second = make<Screen>("second", &log);
    nav->push(second, c.animated);
    // An animated push loads the new screen and sends both "will" calls at once, while the "did"
    // calls wait for the end of the 0.35 s transition. At 0.349 s the log still has three entries;
    // the last 0.001 s brings the other two. Without animation all five are there when push
    // returns.
    if (c.animated) {
      EXPECT_EQ(log, (std::vector<std::string>{"second.load", "root.willDisappear", "second.willAppear"}));
      advance(0.349);
      EXPECT_EQ(log.size(), 3u);
      advance(0.001);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"second.load", "root.willDisappear", "second.willAppear",
                                             "root.didDisappear", "second.didAppear"}));
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_EQ(second->navigationController(), nav.get());
    log.clear();
    // The local pointer is dropped so that the stack is left holding the screen. If anything still
    // owned it after the pop, the weak pointer would not expire.
    std::weak_ptr<Screen> weak = second;
    second.reset();
    EXPECT_TRUE(nav->pop(c.animated));
    // Time for a full transition passes in both cases; the plain pop does not need it, the
    // animated one gets its "did" calls from it.
    advance(0.35);
    EXPECT_EQ(log, (std::vector<std::string>{"second.willDisappear", "root.willAppear", "second.didDisappear",
                                             "root.didAppear"}));
    EXPECT_TRUE(weak.expired()) << "a screen off the stack is released";
  }
}

TEST_F(ScreenTest, APushDuringATransitionFinishesTheRunningOneFirst) {
  auto a = make<Screen>("a", &log);
  auto b = make<Screen>("b", &log);
  nav->push(a, true);
  // No time passes between the two pushes, so the "did" calls for the root and a come from the
  // second push itself, which completes the first transition before b is even loaded. b then waits
  // for its own 0.35 s.
  nav->push(b, true);
  EXPECT_EQ(log, (std::vector<std::string>{"a.load", "root.willDisappear", "a.willAppear", "root.didDisappear",
                                           "a.didAppear", "b.load", "a.willDisappear", "b.willAppear"}));
  advance(0.35);
  EXPECT_EQ(log.back(), "b.didAppear");
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  // The stack is root, a, b. popToRoot hands back the screens it removed, hence two, and leaves
  // the root on top.
  const auto popped = nav->popToRoot(false);
  EXPECT_EQ(popped.size(), 2u);
  EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(ScreenTest, TheBarTakesFortyFourPointsUnlessHidden) {
  auto view = root->view();
  runUntilIdle();
  // Converting to nullptr gives window coordinates. The window is 375 by 667 points, so below a
  // 44-point bar the screen keeps 667 - 44 = 623; with the bar hidden it gets the full height from
  // y 0.
  EXPECT_EQ(view->convertRect(view->bounds(), nullptr), ui::Rect(0, 44, 375, 623));
  nav->setNavigationBarHidden(true, false);
  runUntilIdle();
  EXPECT_EQ(view->convertRect(view->bounds(), nullptr), ui::Rect(0, 0, 375, 667));
  EXPECT_TRUE(nav->navigationBar()->isHidden());
}

TEST_F(ScreenTest, BarShowsTitleItemsAndATextlessBackArrow) {
  // The lifecycle does not matter here, so the screen gets no log.
  auto second = make<Screen>("second", nullptr);
  second->setTitle("Settings");
  bool done = false;
  second->navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done, [&](ui::BarButtonItem&) { done = true; }));
  nav->push(second, false);
  runUntilIdle();
  auto bar = nav->navigationBar();
  EXPECT_EQ(bar->titleLabel()->text(), "Settings");
  EXPECT_FALSE(bar->backButton()->isHidden());
  // The arrow carries no text: the button's title and the title of the pushed screen's own back
  // item are both empty, even though a screen lies below.
  EXPECT_EQ(bar->backButton()->currentTitle(), "");
  EXPECT_EQ(second->navigationItem().backBarButtonItem()->title(), "");
  ASSERT_EQ(bar->rightViews().size(), 1u);
  tap(*bar->rightViews()[0]);
  EXPECT_TRUE(done);
  tap(*bar->backButton());
  // The back button's pop is given a full transition's time before the stack is checked.
  advance(0.35);
  EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(ScreenTest, ALongTitleTakesTheRoomBetweenTheItemsThenASecondLine) {
  struct Row {
    const char* title;
    int lines;  // drawn
  };
  const std::vector<Row> rows = {
      {"Sync", 1},
      {"Key mapping", 1},                     // wider than the centred room, not the whole room
      {"Redeem accessories", 2},  // wider than the room
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    auto screen = make<Screen>("titled", nullptr);
    screen->setTitle(row.title);
    // The wide right item is what squeezes the title. With a short item the longest title could
    // fit on one line and the two-line row would prove nothing.
    screen->navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("Unbind main account", [](ui::BarButtonItem&) {}));
    nav->push(screen, false);
    runUntilIdle();
    auto bar = nav->navigationBar();
    // This refers to the label inside the bar, so it is used up before the pop changes what the
    // bar shows.
    const auto& title = *bar->titleLabel();
    EXPECT_EQ(title.drawnLines().size(), static_cast<size_t>(row.lines));
    EXPECT_EQ(testing_support::cutTexts(*bar), std::vector<std::string>{});
    // Between the back arrow and the right item, over neither.
    EXPECT_GE(title.frame().minX(), bar->backButton()->frame().maxX());
    EXPECT_LE(title.frame().maxX(), bar->rightViews().front()->frame().minX());
    // Popping here lets the next title start from the root again instead of piling up screens on
    // the stack.
    nav->pop(false);
    runUntilIdle();
  }
}

TEST_F(ScreenTest, ChildScreensGetTheAppearanceOfTheirParent) {
  auto parent = make<Screen>("parent", &log);
  auto child = make<Screen>("child", &log);
  // The order matters: link the controllers, put the child's view in place, then tell the child it
  // has moved. Removal goes the other way round, with willMove(nullptr) before the link is cut.
  parent->addChildViewController(child);
  parent->view()->addSubview(child->view());
  child->didMoveToParentViewController(parent.get());
  nav->push(parent, false);
  // The parent alone is pushed, so this entry shows that its appearance is passed on to the child.
  // The child also finds the navigation controller through its parent, not being on the stack
  // itself.
  EXPECT_NE(std::find(log.begin(), log.end(), "child.didAppear"), log.end());
  EXPECT_EQ(child->parentViewController(), parent);
  EXPECT_EQ(child->navigationController(), nav.get());
  child->willMoveToParentViewController(nullptr);
  child->removeFromParentViewController();
  EXPECT_TRUE(parent->childViewControllers().empty());
}

TEST_F(ScreenTest, StoryboardGivesRegisteredScenesOrPlainPlaceholders) {
  // The registry is static and outlives a single test. It is reset here and at the end, so that
  // neither earlier registrations nor these ones change what other tests get.
  ui::Storyboard::resetForTesting();
  ui::Storyboard::registerScene("remote", "air", [] { return make<Screen>("air", nullptr); });
  struct Case {
    std::string storyboard, identifier;
    bool placeholder;
    std::string message;
  };
  // One scene is registered, so the other two pairs fall back to a placeholder whose message is
  // built as identifier, "in", storyboard: "login" of "more" gives "login in more: not built yet".
  // The storyboard and identifier are set on real screens and placeholders alike.
  for (const auto& c : std::vector<Case>{{"remote", "air", false, ""},
                                         {"remote", "Match", true, "Match in remote: not built yet"},
                                         {"more", "login", true, "login in more: not built yet"}}) {
    auto vc = ui::Storyboard::instantiate(c.storyboard, c.identifier);
    ASSERT_TRUE(vc);
    EXPECT_EQ(vc->storyboardName(), c.storyboard);
    EXPECT_EQ(vc->storyboardIdentifier(), c.identifier);
    // The cast gives null for a registered screen, which is how the two kinds are told apart.
    auto placeholder = std::dynamic_pointer_cast<ui::PlaceholderViewController>(vc);
    EXPECT_EQ(static_cast<bool>(placeholder), c.placeholder) << c.identifier;
    if (placeholder) {
      EXPECT_EQ(placeholder->message(), c.message);
      auto* label = ui::test::findLabel(*placeholder->view(), c.message);
      EXPECT_NE(label, nullptr);
    }
  }
  // What is registered, by name.
  EXPECT_EQ(ui::Storyboard::scenes(), (std::vector<std::pair<std::string, std::string>>{{"remote", "air"}}));
  // Scenes and classes are listed separately; registering a scene adds no class.
  EXPECT_EQ(ui::Storyboard::classes(), std::vector<std::string>{});
  // Making a screen by class name involves no storyboard, so the message has the class name alone
  // and the storyboard name stays empty.
  auto plain = ui::Storyboard::make("MVSceneViewController");
  auto placeholder = std::dynamic_pointer_cast<ui::PlaceholderViewController>(plain);
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->message(), "MVSceneViewController: not built yet");
  EXPECT_TRUE(plain->storyboardName().empty());
  // A placeholder keeps values and call names given to it, so callers can treat it like the real
  // screen. Asking for a key that was not set gives a null Json, not an error.
  placeholder->setValue("remote", Json{{"id", "r1"}});
  placeholder->record("reloadData");
  EXPECT_EQ(placeholder->value("remote")["id"], "r1");
  EXPECT_TRUE(placeholder->value("missing").is_null());
  EXPECT_TRUE(placeholder->received("reloadData"));
  // The same make call that gave a placeholder above now runs this factory, so registration takes
  // effect for later calls.
  ui::Storyboard::registerClass("MVSceneViewController", [] { return make<Screen>("scene", nullptr); });
  EXPECT_FALSE(std::dynamic_pointer_cast<ui::PlaceholderViewController>(ui::Storyboard::make("MVSceneViewController")));
  EXPECT_EQ(ui::Storyboard::classes(), std::vector<std::string>{"MVSceneViewController"});
  ui::Storyboard::resetForTesting();
}

TEST_F(ScreenTest, APushedPlaceholderShowsTheBarItsParentHid) {
  // The root hides the bar; a placeholder inside it as a child leaves it
  // hidden, a pushed one brings it back so the user can return.
  nav->setNavigationBarHidden(true, false);
  auto child = ui::Storyboard::make("ChildTab");
  root->addChildViewController(child);
  root->view()->addSubview(child->view());
  child->didMoveToParentViewController(root.get());
  // The child was added after its parent was already on the window, so its appearance is driven by
  // hand with a begin and end pair. That is the moment at which a placeholder could wrongly bring
  // the bar back.
  child->beginAppearanceTransition(true, false);
  child->endAppearanceTransition();
  EXPECT_TRUE(nav->isNavigationBarHidden());

  nav->push(ui::Storyboard::instantiate("remote", "add_remote"), true);
  settle();
  // Both the controller's flag and the bar view itself are checked, since they could disagree.
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_FALSE(nav->navigationBar()->isHidden());
}

TEST_F(ScreenTest, PresentedScreensCoverTheWindowUntilDismissed) {
  auto modal = make<Screen>("modal", &log);
  bool presented = false;
  root->presentViewController(modal, true, [&] { presented = true; });
  // The exact match also shows that the root gets no willDisappear at this point: it stays
  // underneath the modal screen.
  EXPECT_EQ(log, (std::vector<std::string>{"modal.load", "modal.willAppear"}));
  advance(0.35);
  EXPECT_TRUE(presented);
  EXPECT_EQ(log.back(), "modal.didAppear");
  EXPECT_EQ(window().overlays().back(), modal->view());
  EXPECT_EQ(modal->presentingViewController(), root.get());
  // Without animation the dismissal is complete on return, so no time is advanced before the
  // checks.
  modal->dismissViewController(false);
  EXPECT_EQ(log.back(), "modal.didDisappear");
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_EQ(modal->view()->superview(), nullptr);
}

// Writes one word per application event into calls; an opened URL is logged as "open " followed by
// the address. Launch and openURL return true, reporting the event as handled.
class RecordingDelegate : public ui::ApplicationDelegate {
 public:
  std::vector<std::string> calls;
  bool didFinishLaunching(const Json&) override {
    calls.push_back("launch");
    return true;
  }
  void willEnterForeground() override { calls.push_back("foreground"); }
  void didBecomeActive() override { calls.push_back("active"); }
  void willResignActive() override { calls.push_back("resign"); }
  void didEnterBackground() override { calls.push_back("background"); }
  void willTerminate() override { calls.push_back("terminate"); }
  bool openURL(const std::string& url, const std::string&) override {
    calls.push_back("open " + url);
    return true;
  }
};

TEST_F(ScreenTest, ApplicationLifecycleAndUrls) {
  auto& app = ui::Application::sharedApplication();
  auto delegate = std::make_shared<RecordingDelegate>();
  app.setDelegate(delegate);
  struct Step {
    std::function<void()> act;
    std::string call;
    ui::ApplicationState state;
  };
  // The steps build on each other and must stay in this order. Entering the foreground leads from
  // Background to Inactive, and becoming active is a separate step; an incoming URL leaves the
  // state alone.
  const std::vector<Step> steps{
      {[&] { app.simulateWillResignActive(); }, "resign", ui::ApplicationState::Inactive},
      {[&] { app.simulateDidEnterBackground(); }, "background", ui::ApplicationState::Background},
      {[&] { app.simulateWillEnterForeground(); }, "foreground", ui::ApplicationState::Inactive},
      {[&] { app.simulateDidBecomeActive(); }, "active", ui::ApplicationState::Active},
      {[&] { app.simulateOpenURL("morvek://x"); }, "open morvek://x", ui::ApplicationState::Active},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(delegate->calls.back(), s.call);
    EXPECT_EQ(app.applicationState(), s.state) << s.call;
  }
  EXPECT_EQ(app.keyWindow(), &window());
  EXPECT_TRUE(app.canOpenURL("https://example.org"));
  EXPECT_FALSE(app.canOpenURL("weixin://"));
  // This is the outgoing direction, unlike simulateOpenURL, which goes to the delegate. The
  // refused address must not reach the opener, so its list holds the one accepted.
  EXPECT_TRUE(app.openURL("http://example.org/a"));
  EXPECT_FALSE(app.openURL("tel:123"));
  EXPECT_EQ(urlOpener().opened(), (std::vector<std::string>{"http://example.org/a"}));
  app.vibrate();
  EXPECT_EQ(app.vibrationCount(), 1);
  // A rule may fill in just the mask and leave its other two parts empty. Setting an empty rule
  // afterwards brings back the Portrait default and keeps this one from affecting later tests.
  ui::setOrientationRule({[] { return ui::orientation_mask::PortraitUpsideDown; }, {}, {}});
  EXPECT_EQ(root->supportedInterfaceOrientations(), ui::orientation_mask::PortraitUpsideDown);
  ui::setOrientationRule({});
  EXPECT_EQ(root->supportedInterfaceOrientations(), ui::orientation_mask::Portrait);
}

}  // namespace

namespace {

TEST_F(ScreenTest, ScreensTakenOffTheStackAreReleased) {
  struct Case {
    const char* name;
    bool animated;
    // Takes `a` and `b` off the stack one way or another, keeps `keep`.
    std::function<void(ui::NavigationController&, const ui::ViewControllerPtr& keep)> remove;
  };
  const std::vector<Case> cases{
      {"popToRoot", false, [](ui::NavigationController& n, const ui::ViewControllerPtr&) { n.popToRoot(false); }},
      {"popToRoot animated", true,
       [](ui::NavigationController& n, const ui::ViewControllerPtr&) { n.popToRoot(true); }},
      {"setViewControllers", false,
       [this](ui::NavigationController& n, const ui::ViewControllerPtr& keep) {
         n.setViewControllers({root, keep}, false);
       }},
      {"setViewControllers animated", true,
       [this](ui::NavigationController& n, const ui::ViewControllerPtr& keep) {
         n.setViewControllers({root, keep}, true);
       }},
  };
  for (const auto& c : cases) {
    // The setViewControllers cases leave their kept screen on the stack, so it is cleared before
    // the next case.
    nav->popToRoot(false);
    std::weak_ptr<ui::ViewController> a, b;
    ui::ViewControllerPtr keep = make<Screen>("keep", nullptr);
    {
      // The strong pointers live in this inner block and are gone at its end, so from then on the
      // stack has to be what keeps the screens alive.
      auto sa = make<Screen>("a", nullptr);
      auto sb = make<Screen>("b", nullptr);
      a = sa;
      b = sb;
      nav->push(sa, false);
      nav->push(sb, false);
    }
    // The case name decides: names starting with "set" hold on to the extra screen, as those cases
    // put it on the stack. For "popToRoot" it is dropped, and the root is expected on top below.
    if (std::string(c.name).rfind("set", 0) != 0) keep.reset();
    c.remove(*nav, keep);
    // An animated change may need the outgoing screens until it ends, so their release is checked
    // after it has settled.
    if (c.animated) settle();
    EXPECT_TRUE(a.expired()) << c.name;
    EXPECT_TRUE(b.expired()) << c.name;
    EXPECT_EQ(topViewController(), keep ? keep : ui::ViewControllerPtr(root)) << c.name;
  }
}

}  // namespace
