// SPDX-License-Identifier: GPL-3.0-or-later
// Pages and links on a desktop without a browser: every screen that opens a
// web page takes the opener's own answer. When nothing opened it says so,
// shows where the page is and offers to open it again; once a browser
// answers, the offer opens the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "account/screens/BoxHelperViewController.h"
#include "account/screens/FaqViewController.h"
#include "account/screens/TaskWebViewController.h"
#include "app/screens/ADViewController.h"
#include "app/screens/LeadViewController.h"
#include "app/screens/ShellScreens.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "finding/screens/ConnectRequestTitle.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/BrowserPage.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace honest_outcomes_test {
namespace {

// The text ends in a newline and the page's address follows it, so the tests match it as a prefix
// and then require the whole message to be longer than it.
constexpr const char* kNoBrowser = "No browser could be opened. The page is at:\n";

class HonestOutcomesTest : public ui::test::AppHarness {
 protected:
  // The store is reset before the databases are opened, and the login comes after that because it
  // needs the open store. The assertion on opening ends the setup early, so no test runs on a
  // half-built store.
  void SetUp() override {
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
    platform::setNetworkInterfaces(interfaces_);
    auto user = std::make_shared<MVUser>();
    user->_id = "u-5";
    user->_email = "ann@example.org";
    user->_token = "tok-5";
    EXPECT_TRUE(MVDataManager::sharedManager()->login(user));
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.setInteger("user_id", 5));
    // Nothing listens on the discard port: the intro's notices fail at once.
    EXPECT_TRUE(defaults.setObject("ServiceEndpoints", Json{{"offerwall", "http://127.0.0.1:9/wall/"},
                                                {"task", "http://127.0.0.1:9/task/"},
                                                {"forum", "http://127.0.0.1:9/forum/"}}));
    MVDataManager::sharedManager()->setCurLang(2);
    MVDataManager::sharedManager()->uiCurLang = 2;
  }
  // The window and nav_ let go of the screens first, then the loop drains, so work the screens
  // queued still finds the interfaces and the store it was made with. Resetting the store earlier
  // would run that work against a fresh one.
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    loop().runUntilIdle();
    platform::setNetworkInterfaces(nullptr);
    MVDataManager::resetForTesting();
  }

  // A stack whose root is `root` (a plain screen without one), then `top` pushed.
  void showOnStack(ui::ViewControllerPtr root, ui::ViewControllerPtr top = nullptr) {
    // Builds a new stack on every call and replaces nav_, which pressDemo() and pageView() read.
    // Calling it again therefore moves both helpers on to the new screens.
    nav_ = ui::make<ui::NavigationController>(root ? root : ui::make<ui::ViewController>());
    setRoot(nav_);
    if (top) nav_->push(top, false);
    settle();
  }

  // Presses a demo button (it acts on touch down) and lands on the page.
  void pressDemo(const ui::View& button) {
    touchDown(button);
    touchUp();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<ADViewController>(nav_->topViewController()));
  }

  // The page note of the screen in front, when it has one.
  ui::BrowserPageView* pageView() {
    // Null means there is no stack, no loaded view or no shown note. The walk doesn't stop at a
    // match, so with several shown notes the last one visited is returned.
    auto top = nav_ ? nav_->topViewController() : nullptr;
    if (!top || !top->isViewLoaded()) return nullptr;
    ui::BrowserPageView* found = nullptr;
    ui::test::detail::walk(*top->view(), [&](ui::View& v) {
      if (auto* page = dynamic_cast<ui::BrowserPageView*>(&v); page && ui::test::isShown(v)) found = page;
    });
    return found;
  }

  std::shared_ptr<platform::SettableNetworkInterfaces> interfaces_ =
      std::make_shared<platform::SettableNetworkInterfaces>();
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(HonestOutcomesTest, WithoutABrowserEveryPageSaysNothingOpenedAndOffersToOpenAgain) {
  struct Case {
    const char* name;
    // Runs inside the test through a std::function, so an ASSERT in it leaves just the lambda. The
    // loop has to ask HasFatalFailure() afterwards to stop the test.
    std::function<void()> open;
    bool inAlert;  // a link followed from another screen: an alert tells
  };
  const std::vector<Case> cases = {
      {"FAQ", [&] { showOnStack(nullptr, ui::Storyboard::make("FaqViewController")); }, false},
      {"offer wall", [&] { showOnStack(nullptr, ui::Storyboard::make("TaskWebViewController")); }, false},
      {"intro's audio demo",
       [&] {
         auto lead = std::dynamic_pointer_cast<LeadViewController>(ui::Storyboard::make("LeadViewController"));
         ASSERT_TRUE(lead);
         showOnStack(lead);
         lead->showLastImageView();
         settle();
         pressDemo(*lead->audioDemoButton());
       },
       false},
      {"add-audio's audio demo",
       [&] {
         // The host must be on the stack before the demos are shown, because pressDemo() looks for
         // the page on top of nav_.
         auto host = ui::make<ui::ViewController>();
         showOnStack(host);
         auto demos = showAccessoryDemos(host);
         ASSERT_TRUE(demos && demos->audioButton());
         settle();
         pressDemo(*demos->audioButton());
       },
       false},
      {"set-top box help's forum link",
       [&] {
         auto help = ui::make<BoxHelperViewController>();
         showOnStack(nullptr, help);
         auto* contact = ui::test::find<ui::View>(*help->view(), "contactLabel");
         ASSERT_TRUE(contact);
         ASSERT_TRUE(tap(*contact));
         settle();
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window().setRootViewController(nullptr);
    // With no scheme openable, every attempt to open a page fails, which is the desktop without a
    // browser. It must be set again for each case, since the previous one ended with a browser
    // answering.
    urlOpener().setOpenableSchemes({});
    // The record of opened addresses grows across the cases, so the checks compare with the count
    // at the start of this case and not with zero.
    const size_t before = openedUrls().size();
    c.open();
    if (HasFatalFailure()) return;
    EXPECT_EQ(openedUrls().size(), before);
    std::function<void()> openAgain;
    std::string said;
    if (c.inAlert) {
      auto alert = frontAlert();
      ASSERT_TRUE(alert) << "no alert says that nothing opened";
      said = alert->message();
      std::vector<std::string> titles;
      for (int i = 0; i < alert->numberOfButtons(); ++i) titles.push_back(alert->buttonTitleAtIndex(i));
      EXPECT_NE(std::find(titles.begin(), titles.end(), "Open again"), titles.end());
      // Both branches leave their way of repeating the attempt in openAgain, so the steps after
      // the branch are the same for an alert and for a page note.
      openAgain = [&] { ASSERT_TRUE(answerAlert("Open again")); };
    } else {
      auto* page = pageView();
      ASSERT_TRUE(page) << "the screen shows no page note";
      said = page->noteLabel()->text();
      ASSERT_TRUE(ui::test::isShown(*page->openButton()));
      EXPECT_EQ(page->openButton()->currentTitle(), "Open again");
      // The page pointer is captured by value because the variable ends with this block while
      // openAgain is called after it. The view itself belongs to the screen, which stays in front
      // until then.
      openAgain = [&, page] { ASSERT_TRUE(tap(*page->openButton())); };
    }
    // Searching backwards from position 0 can match at 0 alone, so this is a test for the prefix.
    // A message with the text further along gives npos and fails.
    EXPECT_EQ(said.rfind(kNoBrowser, 0), 0u) << said;
    EXPECT_GT(said.size(), std::string(kNoBrowser).size()) << "it does not say where the page is";
    saveSnapshot(std::string("no-browser-") + c.name + ".png");
    // A browser now answers: the offer opens the page, and says so.
    urlOpener().setOpenableSchemes({"http", "https", "file"});
    openAgain();
    settle();
    // Exactly one more address: none would mean the offer did nothing, two that one press opened
    // the page twice.
    ASSERT_EQ(openedUrls().size(), before + 1);
    if (!c.inAlert) {
      // The note is looked up afresh, and npos here means that its text no longer starts with the
      // failure message.
      EXPECT_EQ(pageView()->noteLabel()->text().rfind(kNoBrowser, 0), std::string::npos);
    }
    if (c.inAlert) {
      // Answering the alert closes it, and a successful opening must not bring up another.
      EXPECT_FALSE(frontAlert());
    }
  }
}

// Said in the interface language, through one piece for every screen.
TEST_F(HonestOutcomesTest, TheNoteIsSaidInTheInterfaceLanguage) {
  struct Case {
    const char* language;
    const char* note;
    const char* button;
  };
  for (const auto& c : std::vector<Case>{{"en", "No browser could be opened. The page is at:\nhttp://x.invalid/", "Open again"},
                                         {"zh-Hans", "无法打开浏览器。页面位于：\nhttp://x.invalid/", "再次打开"}}) {
    SCOPED_TRACE(c.language);
    // The strings are read from the source tree's folder, so the expected texts below must change
    // together with the tables there.
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    urlOpener().setOpenableSchemes({});
    showOnStack(nullptr);
    // The false result and the alert are two separate signs of the same failure: the caller learns
    // of it and so does the user.
    EXPECT_FALSE(ui::openInBrowser("http://x.invalid/"));
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), c.note);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), c.button);
    // Again without a browser: it tells again.
    ASSERT_TRUE(answerAlert(c.button));
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->message(), c.note);
    // Button 0 is the one that gives up. Unlike "Open again" it makes no new attempt, so no
    // further alert follows and the loop ends with a clear screen.
    ASSERT_TRUE(answerAlert(0));
    EXPECT_FALSE(frontAlert());
  }
}

}  // namespace
}  // namespace honest_outcomes_test
