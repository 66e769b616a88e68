// SPDX-License-Identifier: GPL-3.0-or-later
// The test kit itself: touches that refuse covered views, the misuse hook,
// and the services every screen test relies on.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/Misuse.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TableView.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using testing::HasSubstr;
using ui::make;
using ui::Rect;

// Here the failures raised by the harness are themselves the expected results, so the fixture
// catches them as data that the tests can inspect.
class HarnessTest : public ui::test::AppHarness {
 protected:
  // Runs `fn` with the test's failures caught; answers their messages.
  std::vector<std::string> failuresOf(const std::function<void()>& fn) {
    testing::TestPartResultArray results;
    {
      // The reporter takes over failure messages for as long as it lives, on this thread only. The
      // inner block ends its life before the results are read, so that later failures count
      // against the test again.
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      fn();
    }
    std::vector<std::string> out;
    for (int i = 0; i < results.size(); ++i) out.push_back(results.GetTestPartResult(i).message());
    return out;
  }
};

// The cover spans x 90 to 190 and y 90 to 150, the button x 100 to 180 and y 100 to 144, so no
// point of the button is free. Whether the tap gets through then depends solely on how each case
// changes the cover, or on the views not being in the window.
TEST_F(HarnessTest, TapRefusesACoveredViewAndNamesWhatWasHit) {
  struct Case {
    const char* name;
    std::function<void(ui::View& cover)> setUp;
    bool inWindow;
    std::string failure;  // empty: the tap reaches the button
  };
  const std::vector<Case> cases{
      {"covered by an opaque view", [](ui::View&) {}, true, "the touch hits View \"cover\""},
      {"the cover is hidden", [](ui::View& c) { c.setHidden(true); }, true, ""},
      {"the cover lets touches through", [](ui::View& c) { c.setUserInteractionEnabled(false); }, true, ""},
      {"the cover is transparent", [](ui::View& c) { c.setAlpha(0); }, true, ""},
      {"the button is in no window", [](ui::View&) {}, false, "is not in the test's window"},
  };
  for (const auto& c : cases) {
    auto button = make<ui::Button>(Rect(100, 100, 80, 44));
    button->setTitle("Go");
    int taps = 0;
    button->addTarget(ui::control_event::TouchUpInside, [&](ui::Control&) { ++taps; });
    auto cover = make<ui::View>(Rect(90, 90, 100, 60));
    cover->setIdentifier("cover");
    if (c.inWindow) {
      window().addSubview(button);
      // Added after the button, so it lies in front of it. In the opposite order the button would
      // take the touch in every case.
      window().addSubview(cover);
    }
    c.setUp(*cover);
    bool reached = false;
    // The tap's answer and its failures are kept apart: a successful tap must return true and
    // raise nothing, while a refused one must raise exactly one failure and leave the button's own
    // count at 0.
    const auto failures = failuresOf([&] { reached = tap(*button); });
    if (c.failure.empty()) {
      EXPECT_TRUE(failures.empty()) << c.name;
      EXPECT_TRUE(reached) << c.name;
      EXPECT_EQ(taps, 1) << c.name;
    } else {
      ASSERT_EQ(failures.size(), 1u) << c.name;
      EXPECT_THAT(failures[0], HasSubstr(c.failure)) << c.name;
      EXPECT_THAT(failures[0], HasSubstr("Button title \"Go\"")) << c.name;
      EXPECT_EQ(taps, 0) << c.name;
    }
    // Both views go before the next round, or this round's cover would still lie over the next
    // button.
    button->removeFromSuperview();
    cover->removeFromSuperview();
  }
}

// Asks for a cell under an identifier that nobody registered, which is the misuse under test. It
// falls back to a plain cell when none comes, so that the layout can go on after the report.
class OneItem : public ui::CollectionViewDataSource {
 public:
  int numberOfItems(ui::CollectionView&, int) override { return 1; }
  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& cv, ui::IndexPath ip) override {
    auto cell = cv.dequeueReusableCell("never-registered", ip);
    return cell ? cell : make<ui::CollectionViewCell>();
  }
};

// Gives two rows whatever the section, so the valid rows are 0 and 1, and row 2 is the first one
// outside.
class TwoRows : public ui::TableViewDataSource {
 public:
  int numberOfRows(ui::TableView&, int) override { return 2; }
  ui::TableViewCellPtr cellForRow(ui::TableView&, ui::IndexPath) override {
    return make<ui::TableViewCell>(ui::TableViewCell::Style::Default, "row");
  }
};

TEST_F(HarnessTest, MisuseFailsTheTestUnderTheKitAndIsPrintedInTheApplication) {
  auto table = make<ui::TableView>(Rect(0, 0, 375, 300));
  auto rows = std::make_shared<TwoRows>();
  table->setDataSource(rows);
  window().addSubview(table);
  auto items = std::make_shared<OneItem>();
  struct Case {
    const char* name;
    std::function<void()> misuse;
    std::string message;
  };
  const std::vector<Case> cases{
      {"an unregistered reuse identifier",
       [&] {
         // A fresh collection view is made on each call, because every misuse runs twice. The
         // layout is forced so that the cell is requested while failures are being caught, and the
         // view is removed so that a later layout cannot report it again.
         auto cv = make<ui::CollectionView>(Rect(0, 300, 375, 300), ui::FlowLayout{});
         cv->setDataSource(items);
         window().addSubview(cv);
         cv->layoutIfNeeded();
         cv->removeFromSuperview();
       },
       "no cell registered for reuse identifier \"never-registered\""},
      {"selecting a row past the end", [&] { table->selectRow({0, 2}, false, ui::TableView::ScrollPosition::None); },
       "select row 2 of section 0 outside the rows"},
      {"scrolling to a missing section", [&] { table->scrollToRow({3, 0}, ui::TableView::ScrollPosition::Top, false); },
       "scroll to row 0 of section 3 outside the rows"},
  };
  for (const auto& c : cases) {
    const auto failures = failuresOf(c.misuse);
    ASSERT_FALSE(failures.empty()) << c.name;
    EXPECT_THAT(failures[0], HasSubstr(c.message)) << c.name;
    // Allowed, the same misuse is only collected.
    allowMisuse(true);
    // Reports gathered earlier are still in the list, so the test looks for growth and then at the
    // last entry, not at a fixed count.
    const size_t before = misuses().size();
    EXPECT_TRUE(failuresOf(c.misuse).empty()) << c.name;
    ASSERT_GT(misuses().size(), before) << c.name;
    EXPECT_THAT(misuses().back(), HasSubstr(c.message)) << c.name;
    allowMisuse(false);
  }
  // The refused selection must leave no trace: row 2 was asked for twice and nothing is selected.
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
  // Without the kit's handler the message goes to the standard error.
  ui::setMisuseHandler({});
  testing::internal::CaptureStderr();
  ui::reportMisuse("an example");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ui: misuse: an example\n");
}

TEST_F(HarnessTest, EachTestHasFreshDocumentsDefaultsAndNotifications) {
  // Run twice: the second round must not see the first one's traces, which
  // the harness guarantees per test; within one test the folder is stable.
  EXPECT_EQ(std::filesystem::path(platform::Paths::documents()), documents());
  EXPECT_TRUE(std::filesystem::is_directory(documents()));
  EXPECT_EQ(documents().parent_path(), folder());
  EXPECT_TRUE(platform::UserDefaults::standard().objectForKey("harness.mark").has_value() == false);
  // Leaves a mark on purpose: the next test looks for the same key and must not find it.
  EXPECT_TRUE(platform::UserDefaults::standard().setString("harness.mark", "set"));
  // Exactly one observer: a higher number would mean that one had been carried over from an
  // earlier test.
  EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(), 1u);  // the kit's recorder
  EXPECT_EQ(platform::mainQueue().now(), platform::defaultVirtualStart());
}

// In the usual order this runs right after the test that wrote the mark, and then proves that the
// defaults were emptied and the clock set back. Run alone, it passes without proving that.
TEST_F(HarnessTest, EachTestHasFreshDocumentsDefaultsAndNotificationsAgain) {
  EXPECT_TRUE(platform::UserDefaults::standard().objectForKey("harness.mark").has_value() == false);
  EXPECT_EQ(platform::mainQueue().now(), platform::defaultVirtualStart());
}

TEST_F(HarnessTest, RecordsUrlsVibrationsAndNotifications) {
  auto& app = ui::Application::sharedApplication();
  struct Case {
    std::string url;
    bool openable;
  };
  for (const auto& c : std::vector<Case>{{"https://example.org/help", true}, {"tel:12345", false}}) {
    EXPECT_EQ(app.canOpenURL(c.url), c.openable) << c.url;
    EXPECT_EQ(app.openURL(c.url), c.openable) << c.url;
  }
  // The new list replaces the old one and does not add to it: "tel" can now be opened, and "https"
  // no longer can.
  urlOpener().setOpenableSchemes({"tel"});
  EXPECT_TRUE(app.openURL("tel:12345"));
  EXPECT_FALSE(app.canOpenURL("https://example.org"));
  // Just the successful calls are recorded. The first attempt at "tel:12345" was refused and is
  // missing, so the number appears once, from the second attempt.
  EXPECT_EQ(openedUrls(), (std::vector<std::string>{"https://example.org/help", "tel:12345"}));

  EXPECT_EQ(vibrations(), 0);
  app.vibrate();
  app.vibrate();
  EXPECT_EQ(vibrations(), 2);

  auto& center = platform::NotificationCenter::defaultCenter();
  center.post("Learned", std::string("power"));
  // Another name between the two, so the query below has to filter: three notifications were
  // posted, two match, and they keep their order, with "mute" second.
  center.post("Other");
  center.post("Learned", std::string("mute"));
  const auto learned = posted("Learned");
  ASSERT_EQ(learned.size(), 2u);
  EXPECT_EQ(learned[1].objectAs<std::string>(), "mute");
  EXPECT_TRUE(posted("Never").empty());
}

class Named : public ui::ViewController {};

// The stack shows three kinds of name: the scene's identifier for a registered scene, the class
// name for a controller made directly, and "placeholder:" with the identifier for a scene that was
// never registered.
TEST_F(HarnessTest, FindsViewsAndReadsTheStackAndItsTop) {
  ui::Storyboard::registerScene("Main", "Home", [] { return make<Named>(); });
  auto home = ui::Storyboard::instantiate("Main", "Home");
  auto nav = make<ui::NavigationController>(home);
  setRoot(nav);
  nav->push(make<Named>(), false);
  nav->push(ui::Storyboard::instantiate("Main", "Settings"), true);
  // The last push is animated, so the transition has to finish before the stack and its top are
  // read.
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"Home", "Named", "placeholder:Settings"}));
  EXPECT_EQ(topViewController(), nav->viewControllers().back());

  auto view = home->view();
  auto back = make<ui::Label>(Rect(0, 100, 100, 20));
  back->setText("Behind");
  back->setIdentifier("title");
  auto hidden = make<ui::Label>(Rect(0, 130, 100, 20));
  hidden->setText("Hidden");
  // The hidden label marks a difference between the helpers: findLabel() still finds it, while
  // texts() leaves it out because it lists what is visible.
  hidden->setHidden(true);
  auto button = make<ui::Button>(Rect(0, 160, 100, 40));
  button->setTitle("Front");
  button->setIdentifier("go");
  view->addSubview(back);
  view->addSubview(hidden);
  view->addSubview(button);
  EXPECT_EQ(ui::test::find<ui::Label>(*view, "title"), back.get());
  EXPECT_EQ(ui::test::find<ui::Button>(*view, "title"), nullptr);  // the type must match too
  EXPECT_EQ(ui::test::find<ui::Button>(*view, "go"), button.get());
  EXPECT_EQ(ui::test::findButton(*view, "Front"), button.get());
  EXPECT_EQ(ui::test::findLabel(*view, "Hidden"), hidden.get());
  EXPECT_EQ(ui::test::texts(*view), (std::vector<std::string>{"Behind", "Front"}));
}

// The transition and the fade start at the same virtual moment and run side by side, so settling
// takes as long as the longer one, 350 ms, and not the sum of both.
TEST_F(HarnessTest, SettleRunsPastTransitionsAndFades) {
  auto nav = make<ui::NavigationController>(make<Named>());
  setRoot(nav);
  auto next = make<Named>();
  nav->push(next, true);
  auto host = make<ui::View>(Rect(0, 0, 375, 667));
  window().addSubview(host);
  auto hud = ui::ProgressHUD::showHUDAddedTo(host.get(), true);
  hud->hide(true);
  // Read after both animations have begun and before settle(), so the difference measures settle()
  // alone.
  const auto start = platform::mainQueue().now();
  settle();
  EXPECT_TRUE(next->view()->window());
  EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(host.get()).empty());
  // No further than the longest of them: the 0.35 s transition.
  EXPECT_EQ(platform::mainQueue().now() - start, std::chrono::milliseconds(350));
  settle();  // nothing left: the clock stays
  EXPECT_EQ(platform::mainQueue().now() - start, std::chrono::milliseconds(350));
}

}  // namespace
