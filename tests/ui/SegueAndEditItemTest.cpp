// SPDX-License-Identifier: GPL-3.0-or-later
// Storyboard segues (the source prepares the destination, which is pushed;
// an unknown segue is a misuse) and the screen's Edit / Done item.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;

// Records the segues it prepares and the editing changes it gets.
class SegueSource : public ui::ViewController {
 public:
  // Keeps a copy of the segue, so a test can inspect it after the call. A call without a sender is
  // recorded as -1; a sender that is not an int makes any_cast throw. The title set here later
  // shows that the prepared controller is the one pushed.
  void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override {
    prepared.push_back(segue);
    senders.push_back(sender.has_value() ? std::any_cast<int>(sender) : -1);
    segue.destination->setTitle("prepared");
  }
  void setEditing(bool editing, bool animated) override {
    ui::ViewController::setEditing(editing, animated);
    edits.push_back({editing, animated});
  }
  std::vector<ui::StoryboardSegue> prepared;
  std::vector<int> senders;
  std::vector<std::pair<bool, bool>> edits;
};

class SegueAndEditItemTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    source = ui::Storyboard::instantiate("remote", "add_favoriate");
    // Must run before registerScene: until then the name yields a placeholder. A scene left
    // registered by an earlier test would fail here.
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::PlaceholderViewController>(source));
    ui::Storyboard::registerScene("remote", "add_favoriate", [] { return make<SegueSource>(); });
    source = ui::Storyboard::instantiate("remote", "add_favoriate");
    nav = make<ui::NavigationController>(source);
    setRoot(nav);
  }
  // Takes the controllers off the window before the fixture's own pointers to them are destroyed.
  void TearDown() override { window().setRootViewController(nullptr); }

  // Throws std::bad_cast if the source is not a SegueSource, as with the placeholder.
  SegueSource& screen() { return dynamic_cast<SegueSource&>(*source); }

  ui::ViewControllerPtr source;
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(SegueAndEditItemTest, ASeguePreparesItsDestinationAndPushesIt) {
  ui::ViewControllerPtr made;
  // The factory writes to a local by reference, so it may run only while this test body does.
  ui::Storyboard::registerSegue("remote", "add_favoriate", "macro_key", [&made] {
    made = make<ui::ViewController>();
    return made;
  });
  screen().performSegue("macro_key", 7);
  ASSERT_EQ(screen().prepared.size(), 1u);
  const auto& segue = screen().prepared[0];
  EXPECT_EQ(segue.identifier, "macro_key");
  EXPECT_EQ(segue.source, source.get());
  EXPECT_EQ(segue.destination, made);
  EXPECT_EQ(screen().senders, std::vector<int>{7});
  // Checked before settle(), while the push is still animating.
  EXPECT_TRUE(nav->isTransitioning()) << "pushed animated";
  settle();
  EXPECT_EQ(nav->topViewController(), made);
  EXPECT_EQ(made->title(), "prepared") << "prepared before it was shown";
  EXPECT_EQ(made->storyboardName(), "remote") << "its own scenes come from the source's storyboard";
}

TEST_F(SegueAndEditItemTest, AnUnknownSegueIsAMisuseAndDoesNothing) {
  // Registered for another scene, so the same identifier stays unknown to this screen.
  ui::Storyboard::registerSegue("remote", "Favoriate", "macro_key", [] { return make<ui::ViewController>(); });
  allowMisuse(true);
  screen().performSegue("macro_key");
  screen().performSegue("nothing");
  allowMisuse(false);
  // Stops the test here on a wrong count, since the next line reads index 1.
  ASSERT_EQ(misuses().size(), 2u);
  EXPECT_THAT(misuses()[1], ::testing::HasSubstr("nothing"));
  EXPECT_TRUE(screen().prepared.empty());
  settle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(SegueAndEditItemTest, TheEditItemTogglesEditingAndItsTitle) {
  auto item = screen().editButtonItem();
  EXPECT_EQ(item, screen().editButtonItem()) << "one item per screen";
  EXPECT_EQ(item->systemItem(), ui::BarButtonItem::SystemItem::Edit);
  screen().navigationItem().setRightBarButtonItem(item);
  settle();
  // Each row is the state after one tap. From not editing, three taps give Done, Edit, Done, so
  // the loop ends while editing.
  const std::vector<std::pair<bool, std::string>> expected{{true, "Done"}, {false, "Edit"}, {true, "Done"}};
  EXPECT_EQ(item->title(), "Edit");
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // Looked up by the current title on each pass, because the previous tap changed it.
    auto* button = ui::test::findButton(*nav->navigationBar(), item->title());
    ASSERT_TRUE(button);
    ASSERT_TRUE(tap(*button));
    EXPECT_EQ(screen().isEditing(), expected[i].first);
    EXPECT_EQ(item->title(), expected[i].second);
    EXPECT_EQ(screen().edits.back(), std::make_pair(expected[i].first, true));
  }
  // Editing is still on after the third tap, so this is a real change made without the button.
  screen().setEditing(false, false);
  EXPECT_EQ(item->title(), "Edit") << "follows editing set by the screen too";
}

}  // namespace
