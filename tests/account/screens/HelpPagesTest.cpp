// SPDX-License-Identifier: GPL-3.0-or-later
// The help pages: the FAQ page by interface language opened in the browser
// from its resource file, and the set-top box help with its forum link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "account/screens/BoxHelperViewController.h"
#include "account/screens/FaqViewController.h"
#include "app/screens/ShellScreens.h"
#include "platform/Strings.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/TempDir.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

namespace fs = std::filesystem;

// The pages are stubs in a temporary directory that the environment variable names as the resource
// directory, so a test can take a page away without touching the real resources.
class HelpPagesTest : public ui::test::AppHarness {
 protected:
  // Only English, simplified Chinese and Thai get a page; every other language code has to fall
  // back. Each temporary stream closes at the end of its statement, so the files are complete
  // before a test starts.
  void SetUp() override {
    MVDataManager::resetForTesting();
    registerShellScreens();
    for (const char* name : {"faq-en", "faq-zh-Hans", "faq-th"})
      std::ofstream(resources_ / (std::string(name) + ".html")) << name;
  }
  void TearDown() override {
    // The window and nav_ both let go of the screens first, then the loop runs what is still
    // queued, and only then is the shared manager reset.
    window().setRootViewController(nullptr);
    nav_.reset();
    loop().runUntilIdle();
    MVDataManager::resetForTesting();
  }
  void show(const ui::ViewControllerPtr& screen) {
    // The screen is pushed over a plain root controller, so a stack of one means that it was
    // popped. Each call replaces the stack of the call before.
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
    nav_->push(screen, false);
    settle();
  }
  std::string url(const std::string& name) const { return platform::fileUrl((resources_ / name).string()); }

  testing_support::TempDir resources_;
  // Must stay declared after resources_: members are initialised in declaration order and this one
  // reads the directory's path.
  testing_support::ScopedEnv env_{"MORVEK_RESOURCES", resources_.str().c_str()};
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(HelpPagesTest, TheFaqPageFollowsTheInterfaceLanguageAndOpensInTheBrowser) {
  auto* opener = dynamic_cast<ui::test::FakeUrlOpener*>(platform::urlOpener().get());
  ASSERT_TRUE(opener);
  // The pages are file URLs, so "file" has to be among the openable schemes.
  opener->setOpenableSchemes({"http", "https", "file"});
  struct Case {
    const char* name;
    int32_t language;
    bool thaiShipped;
    const char* page;
  };
  // The number picks a language code, the code picks a file, and a missing file or a number
  // outside the table leads to the English page. So 17 gives "th" and faq-th.html while that file
  // exists, and faq-en.html once it is gone.
  const std::vector<Case> cases = {
      {"simplified Chinese", 0, true, "faq-zh-Hans.html"},
      {"traditional Chinese, not shipped", 1, true, "faq-en.html"},
      {"Thai, shipped", 17, true, "faq-th.html"},
      {"Thai, not shipped", 17, false, "faq-en.html"},
      {"outside the table", 25, true, "faq-en.html"},
      {"no language", -1, true, "faq-en.html"},
      {"negative outside the table", -7, true, "faq-en.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The removed page is not put back, so a row that expects the Thai page has to stand before
    // the first one that removes it.
    if (!c.thaiShipped) fs::remove(resources_ / "faq-th.html");
    MVDataManager::sharedManager()->uiCurLang = c.language;
    // The list of opened URLs grows over the whole loop, so each row counts from where it started:
    // one more for showing the screen, two after the button.
    const size_t before = openedUrls().size();
    auto screen = std::dynamic_pointer_cast<FaqViewController>(ui::Storyboard::make("FaqViewController"));
    ASSERT_TRUE(screen) << "FaqViewController is not the FAQ screen";
    show(screen);
    EXPECT_EQ(screen->pageUrl(), url(c.page));
    ASSERT_EQ(openedUrls().size(), before + 1);
    EXPECT_EQ(openedUrls().back(), url(c.page));
    EXPECT_TRUE(ui::test::isShown(*screen->noteLabel()));
    // The button opens the page again.
    ASSERT_TRUE(tap(*screen->openButton()));
    ASSERT_EQ(openedUrls().size(), before + 2);
    EXPECT_EQ(openedUrls().back(), url(c.page));
  }
  // The code table is asked directly here: "uk" has no page among the stubs, so opening the screen
  // would only show the English fallback.
  EXPECT_EQ(FaqViewController::languageCode(20), "uk");
  EXPECT_EQ(FaqViewController::languageCode(2), "en");
  saveSnapshot("faq.png");
}

TEST_F(HelpPagesTest, WithoutABrowserTheFaqSaysSoAndShowsItsFileAndTheRetryStays) {
  auto* opener = dynamic_cast<ui::test::FakeUrlOpener*>(platform::urlOpener().get());
  ASSERT_TRUE(opener);
  // This number picks the page, while setLanguage below picks the wording. They are independent:
  // the Chinese pass still opens faq-en.html and only its note is translated.
  MVDataManager::sharedManager()->uiCurLang = 2;
  // The note shows the plain path, not the file URL that is handed to the opener.
  const std::string file = (resources_ / "faq-en.html").string();
  struct Language {
    const char* code;
    std::string failed;
    std::string opened;
  };
  const std::vector<Language> languages = {
      {"en", "No browser could be opened. The page is at:\n" + file, "The help page has opened in your browser."},
      {"zh-Hans", "无法打开浏览器。页面位于：\n" + file, "帮助页面已在浏览器中打开。"},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.code);
    ASSERT_TRUE(platform::setLanguage(language.code, MORVEK_SOURCE_DIR "/resources/strings"));
    // The desktop has no browser to hand the page to.
    opener->setOpenableSchemes({"http", "https"});
    // Made after the language and the schemes are set, because showing it already tries to open
    // the page and writes the note. The schemes are narrowed anew in each pass, since the one
    // before ended with "file" allowed.
    auto screen = ui::make<FaqViewController>();
    show(screen);
    EXPECT_EQ(screen->noteLabel()->text(), language.failed);
    EXPECT_TRUE(ui::test::isShown(*screen->openButton()));
    // The note is not cut: the button sits below all of it.
    EXPECT_GE(screen->openButton()->frame().y(), screen->noteLabel()->frame().maxY());
    const auto note = screen->noteLabel();
    // Compares the label's height with what its text needs at the width it was given, so a long
    // path that wraps onto more lines must make the label grow.
    EXPECT_GE(note->frame().height(), note->sizeThatFits({note->frame().width(), 0}).height);
    saveSnapshot(std::string("faq-no-browser-") + language.code + ".png");
    // A browser now answers: the retry opens the page and says so.
    opener->setOpenableSchemes({"http", "https", "file"});
    ASSERT_TRUE(tap(*screen->openButton()));
    EXPECT_EQ(openedUrls().back(), url("faq-en.html"));
    EXPECT_EQ(screen->noteLabel()->text(), language.opened);
  }
}

TEST_F(HelpPagesTest, NoFaqPageShippedOpensNothing) {
  // The English page is the last fallback. The Chinese and Thai stubs are still there, but neither
  // may stand in for it: the URL stays empty and there is no button to try again.
  fs::remove(resources_ / "faq-en.html");
  MVDataManager::sharedManager()->uiCurLang = 2;
  auto screen = ui::make<FaqViewController>();
  show(screen);
  EXPECT_TRUE(screen->pageUrl().empty());
  EXPECT_TRUE(openedUrls().empty());
  EXPECT_FALSE(ui::test::isShown(*screen->openButton()));
}

TEST_F(HelpPagesTest, TheBoxHelpCancelsAndItsContactLineOpensTheForum) {
  // Stored before the screen is made, so that the link is built on this base; the screen adds the
  // thread's path and query to it.
  EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints", Json{{"forum", "http://127.0.0.1:9/board"}}));
  auto screen = std::dynamic_pointer_cast<BoxHelperViewController>(ui::Storyboard::instantiate("box", "boxHelper"));
  ASSERT_TRUE(screen) << "\"boxHelper\" of \"box\" is not the box help";
  show(screen);
  EXPECT_EQ(screen->title(), "FAQ");
  EXPECT_FALSE(screen->helpLabel()->text().empty());
  // More than 100 points means that the help text was laid out over several lines and not cut to
  // one.
  EXPECT_GT(screen->helpLabel()->frame().height(), 100);
  saveSnapshot("box-help.png");
  ASSERT_TRUE(tap(*screen->contactLabel()));
  // Comparing the whole list also proves that showing the screen opened nothing and that the tap
  // opened the link once.
  EXPECT_EQ(openedUrls(),
            std::vector<std::string>{"http://127.0.0.1:9/board/forum.php?mod=viewthread&tid=1533&extra="});

  auto cancel = screen->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->systemItem(), ui::BarButtonItem::SystemItem::Cancel);
  const auto& left = nav_->navigationBar()->leftViews();
  ASSERT_EQ(left.size(), 1u);
  // Taps the view the bar built for the item, so the item's action is reached the way a user
  // reaches it.
  ASSERT_TRUE(tap(*left.front()));
  settle();
  // Only the root controller from show() is left, so Cancel popped the help.
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

}  // namespace
