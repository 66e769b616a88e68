// SPDX-License-Identifier: GPL-3.0-or-later
// The screens of the registry: which class each name makes, which
// optional tab operations each answers, and the intro's "Enter".
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVNoticeMessage.h"
#include "account/screens/AdviseViewController.h"
#include "account/screens/BoxHelperViewController.h"
#include "account/screens/FaqViewController.h"
#include "account/screens/LoginViewController.h"
#include "account/screens/RegisterViewController.h"
#include "account/screens/TaskIndexViewController.h"
#include "app/screens/ADViewController.h"
#include "app/screens/LeadViewController.h"
#include "app/screens/MVSmartViewController.h"
#include "app/screens/MoreTableViewController.h"
#include "app/screens/ScanCodeViewController.h"
#include "app/screens/SeniorSetTableViewController.h"
#include "app/screens/ShellScreens.h"
#include "hub/screens/MVManagerViewController.h"
#include "model/MVBaseRemote.h"
#include "finding/screens/MatchViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/LayoutViewController.h"
#include "remote/screens/RemoteListViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "socket/screens/SocketConfigViewController.h"
#include "socket/screens/SocketViewController.h"
#include "store/MVDataManager.h"
#include "tv/screens/BoxRemoteViewController.h"
#include "tv/screens/PPPCollectionViewController.h"
#include "tv/screens/StationCollectionViewController.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/JSPopupView.h"
#include "ui/widgets/TabOperations.h"

namespace {

// A plain screen standing for the home screen in the intro's tests.
class HomeMarker final : public ui::ViewController {};

// Fixture that puts the screens' two pieces of shared state, the data manager and the scene
// registry, into a known condition around each test. The window, event loop, taps and the list of
// shown screens come from the harness.
class RegisteredScreensTest : public ui::test::AppHarness {
 protected:
  // The reset drops what an earlier test in the same process left in the data manager.
  // Registration has to be done before a test body runs, because the tests get their screens from
  // the registry by name.
  void SetUp() override {
    MVDataManager::resetForTesting();
    registerShellScreens();
  }
  void TearDown() override {
    // The order matters: the screens leave the window first, the loop then runs what they still
    // had queued, and the data manager is reset last. Resetting it earlier would let leftover work
    // meet a fresh manager.
    window().setRootViewController(nullptr);
    loop().runUntilIdle();
    MVDataManager::resetForTesting();
  }
};

// ---------------------------------------------------------------- registry and labels

TEST_F(RegisteredScreensTest, RegisteredClassesAreTheRealScreens) {
  // The intro pages and the demonstration page are the real screens.
  EXPECT_TRUE(std::dynamic_pointer_cast<ADViewController>(ui::Storyboard::make("ADViewController")));
  // The cast gives null for a screen of another class, so a name bound to the wrong factory fails
  // here. EXPECT is used so that one wrong name does not hide the ones after it.
  EXPECT_TRUE(std::dynamic_pointer_cast<LeadViewController>(ui::Storyboard::make("LeadViewController")));
  // The hub's page is the real screen.
  EXPECT_TRUE(std::dynamic_pointer_cast<MVManagerViewController>(ui::Storyboard::make("MVManagerViewController")));
  // The socket panel and the provisioning screen are real screens, not stand-ins.
  EXPECT_TRUE(std::dynamic_pointer_cast<SocketConfigViewController>(ui::Storyboard::make("SocketConfigViewController")));
  EXPECT_TRUE(std::dynamic_pointer_cast<SocketViewController>(ui::Storyboard::make("SocketViewController")));
  // The scenes.
  EXPECT_TRUE(std::dynamic_pointer_cast<RemoteListViewController>(ui::Storyboard::instantiate("remote", "remote_list")));
  // A scene is found by storyboard and identifier together, and the identifier need not resemble
  // the class: "mv_smart" in "remote" must give an MVSmartViewController.
  EXPECT_TRUE(std::dynamic_pointer_cast<MVSmartViewController>(ui::Storyboard::instantiate("remote", "mv_smart")));
  EXPECT_TRUE(std::dynamic_pointer_cast<remote::LayoutViewController>(ui::Storyboard::instantiate("remote", "layout")));
  EXPECT_TRUE(std::dynamic_pointer_cast<RemoteShowViewController>(ui::Storyboard::make("RemoteShowViewController")));
  // The favourites grid is the real screen, not a stand-in.
  EXPECT_TRUE(std::dynamic_pointer_cast<FavoriatesCollectionviewController>(
      ui::Storyboard::instantiate("remote", "Favoriate")));
  EXPECT_TRUE(std::dynamic_pointer_cast<MatchViewController>(ui::Storyboard::instantiate("remote", "Match")));
  EXPECT_TRUE(std::dynamic_pointer_cast<ScanCodeViewController>(ui::Storyboard::make("ScanCodeViewController")));
  // The gold-coin task page is a real screen.
  EXPECT_TRUE(std::dynamic_pointer_cast<TaskIndexViewController>(
      ui::Storyboard::instantiate("more", "TaskIndexViewController")));
  // The settings menu and its advanced settings.
  EXPECT_TRUE(std::dynamic_pointer_cast<MoreTableViewController>(ui::Storyboard::instantiate("more", "more")));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<SeniorSetTableViewController>(ui::Storyboard::instantiate("more", "senior_config")));
  // The account screens are built.
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(ui::Storyboard::instantiate("more", "login")));
  EXPECT_TRUE(std::dynamic_pointer_cast<RegisterViewController>(ui::Storyboard::instantiate("more", "register")));
  EXPECT_TRUE(std::dynamic_pointer_cast<AdviseViewController>(ui::Storyboard::instantiate("more", "feedback")));
  EXPECT_TRUE(std::dynamic_pointer_cast<FaqViewController>(ui::Storyboard::make("FaqViewController")));
  EXPECT_TRUE(std::dynamic_pointer_cast<BoxHelperViewController>(ui::Storyboard::instantiate("box", "boxHelper")));
}

// Each row makes one tab's screen, asks it for the two optional interfaces and compares the
// answers in both directions, so an operation gained by accident fails just as a lost one does.
// Where it is possible, the operations are then called.
TEST_F(RegisteredScreensTest, TabsAnswerExactlyTheirOperations) {
  struct Row {
    const char* name;
    // A factory rather than a finished screen, so that each screen is made inside the loop under
    // its own trace, and so that rows can use either way of looking a screen up.
    std::function<ui::ViewControllerPtr()> make;
    bool menu;
    bool pageChange;
  };
  const std::vector<Row> rows = {
      {"RemoteShowViewController", [] { return ui::Storyboard::make("RemoteShowViewController"); }, true, false},
      {"SocketViewController", [] { return ui::Storyboard::make("SocketViewController"); }, true, false},
      {"MVManagerViewController", [] { return ui::Storyboard::make("MVManagerViewController"); }, false, false},
      {"stationCollection", [] { return ui::Storyboard::instantiate("TV", "stationCollection"); }, true, true},
      {"ppp", [] { return ui::Storyboard::instantiate("TV", "ppp"); }, true, true},
      {"boxRemote", [] { return ui::Storyboard::instantiate("box", "boxRemote"); }, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto screen = row.make();
    // A cast across to an interface the base screen class does not promise. Null is a valid result
    // and means that the tab does not answer this operation.
    auto* menu = dynamic_cast<ui::ShowMenuHandler*>(screen.get());
    auto* page = dynamic_cast<ui::TabDidChangedHandler*>(screen.get());
    EXPECT_EQ(menu != nullptr, row.menu);
    EXPECT_EQ(page != nullptr, row.pageChange);
    // The programme guide and the video catalogue are real screens that
    // would go to their services: only what they answer is checked.
    if (dynamic_cast<StationCollectionViewController*>(screen.get()) ||
        dynamic_cast<PPPCollectionViewController*>(screen.get()))
      continue;
    // For a real screen these calls only show that the operation can run on a screen that was
    // never put in a window. A placeholder also logs them, in this order.
    if (menu) menu->showMenuHandler();
    if (page) page->tabDidChanged();
    // Every call is recorded on a placeholder.
    std::vector<std::string> expected;
    // Built in the same order as the calls above, since the lists are compared element by element:
    // a placeholder with both operations must give "showMenuHandler", then "tabDidChanged".
    if (row.menu) expected.push_back("showMenuHandler");
    if (row.pageChange) expected.push_back("tabDidChanged");
    // Stays empty for a screen that is not a placeholder. MVManagerViewController is such a
    // screen, and its row has neither operation, so an empty list is compared with an empty list.
    std::vector<std::string> recorded;
    if (auto* p = dynamic_cast<ui::PlaceholderViewController*>(screen.get()))
      for (const auto& op : p->operations()) recorded.push_back(op.name);
    // The remote tabs (infrared and set-top box) and the socket panel are
    // real screens: they answer and record nothing.
    if (!dynamic_cast<RemoteShowViewController*>(screen.get()) &&
        !dynamic_cast<BoxRemoteViewController*>(screen.get()) && !dynamic_cast<SocketViewController*>(screen.get())) {
      EXPECT_EQ(recorded, expected);
    }
  }
}

// Comparing shared pointers compares addresses, so the getters must hand back the very objects
// that were set; an equal copy would fail.
TEST_F(RegisteredScreensTest, FavouritesAndMatchKeepWhatTheyAreGiven) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = "r1";
  // A list of two default elements is enough, because only the identity of the list is looked at
  // and not its contents.
  auto macros = std::make_shared<FavoriatesCollectionviewController::KeyList>(2);
  auto favourites =
      std::dynamic_pointer_cast<FavoriatesCollectionviewController>(ui::Storyboard::instantiate("remote", "Favoriate"));
  ASSERT_TRUE(favourites);
  favourites->setMacroKeys(macros);
  favourites->setRemote(remote);
  // Read after both setters have run, so this also shows that setting the remote does not drop the
  // macro keys given before it.
  EXPECT_EQ(favourites->macroKeys(), macros);
  EXPECT_EQ(favourites->remote(), remote);

  auto match = std::dynamic_pointer_cast<MatchViewController>(ui::Storyboard::instantiate("remote", "Match"));
  ASSERT_TRUE(match);
  match->setNotAudioRemote(remote);
  EXPECT_EQ(match->notAudioRemote(), remote);
}

// ---------------------------------------------------------------- intro

TEST_F(RegisteredScreensTest, EnterMakesTheHomeScreenTheOnlyScreen) {
  // Binds the home scene to the marker after SetUp has registered the shell's screens, so that
  // Enter leads to a plain screen the test can recognise by its class.
  ui::Storyboard::registerScene("remote", "remote_home", [] { return ui::make<HomeMarker>(); });
  // The three places the intro can be in when Enter is tapped. screenBelow has a meaning only
  // together with inStack.
  struct Row {
    const char* name;
    bool inStack;
    bool screenBelow;
  };
  const std::vector<Row> rows = {{"alone in a stack", true, false},
                                 {"above another screen", true, true},
                                 {"the window's root", false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto lead = ui::Storyboard::make("LeadViewController");
    if (row.inStack) {
      auto nav = ui::make<ui::NavigationController>(lead);
      // Replaces the stack by a plain screen with the intro on top. It is not animated, so no
      // transition of the set-up's own is running when the test later asks whether Enter's change
      // is animated.
      if (row.screenBelow) nav->setViewControllers({ui::make<ui::ViewController>(), lead}, false);
      setRoot(nav);
    } else {
      setRoot(lead);
    }
    auto intro = std::dynamic_pointer_cast<LeadViewController>(lead);
    ASSERT_TRUE(intro);
    // Goes straight to the intro's last page before its Enter bar is tapped, instead of swiping
    // through the pages.
    intro->showLastImageView();
    ASSERT_TRUE(tap(*intro->enterBar()));
    // Read again from the window, not taken from the set-up: in the last row the intro itself was
    // the root, and Enter must have put a navigation controller in its place.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(window().rootViewController());
    ASSERT_TRUE(nav);
    if (row.inStack) {
      // Has to be asked before settle(), which lets the transition finish.
      EXPECT_TRUE(nav->isTransitioning()) << "the change is animated";
    }
    settle();
    // The whole stack is compared, so neither the intro nor the plain screen below it in the
    // second row may remain.
    EXPECT_EQ(stack(), std::vector<std::string>{"remote_home"});
    EXPECT_TRUE(std::dynamic_pointer_cast<HomeMarker>(nav->topViewController()));
  }
}

}  // namespace
