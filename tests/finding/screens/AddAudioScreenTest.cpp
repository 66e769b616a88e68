// SPDX-License-Identifier: GPL-3.0-or-later
// The audio accessory step: what it shows, its help pop-up with the two
// demonstrations, and the emitter change that replaces it with the
// add-remote screen — only until it first leaves the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/ADViewController.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "store/MVDataManager.h"
#include "finding/screens/AddAudioViewController.h"
#include "finding/screens/AddRemoteViewController.h"
#include "finding/screens/AddingScreenFixture.h"
#include "platform/NotificationCenter.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

// The help pop-up's demo button named as in the rows: "Audio demo" (tag 101)
// or "Socket demo" (tag 102, shown for the Chinese interface languages).
inline ui::Button* demoButtonOf(MVPopupDemoView& demo, const std::string& which) {
  return which == "Audio demo" ? demo.audioButton().get() : demo.socketButton().get();
}

class AddAudioScreenTest : public adding_screens::AddingScreenTest {
 protected:
  // The step pushed, as the smart-devices page pushes it, over the root and
  // the screens given.
  std::shared_ptr<AddAudioViewController> open(int screensBetween = 0) {
    openStack();
    for (int i = 0; i < screensBetween; ++i) nav_->push(ui::make<ui::ViewController>(), false);
    auto step = std::dynamic_pointer_cast<AddAudioViewController>(ui::Storyboard::make("AddAudioViewController"));
    EXPECT_TRUE(step) << "\"AddAudioViewController\" is not the audio accessory step";
    if (step) nav_->push(step, true);
    settle();
    return step;
  }

  static void emitterChanged() {
    platform::NotificationCenter::defaultCenter().post(AddAudioViewController::kUpdateTitleNotification);
  }
};

TEST_F(AddAudioScreenTest, AsksForTheAccessoryUnderItsPicture) {
  auto step = open();
  ASSERT_TRUE(step);
  EXPECT_EQ(step->view()->backgroundColor(), ui::Color::whiteColor());
  auto request = step->requestLabel();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->text(), "Please connect the device");
  EXPECT_EQ(request->textColor(), ui::Color::redColor());
  EXPECT_TRUE(ui::test::isShown(*request));
  EXPECT_TRUE(ui::test::isShown(*step->helpButton()));
  // The pair is centred: the label's centre lies half the button left of the middle.
  auto titleView = step->navigationItem().titleView();
  ASSERT_TRUE(titleView);
  EXPECT_EQ(titleView->bounds().size, (ui::Size{240, 44}));
  EXPECT_DOUBLE_EQ(request->frame().center().x, 120 - 21);
  EXPECT_DOUBLE_EQ(step->helpButton()->frame().x(), request->frame().maxX());
  EXPECT_EQ(step->helpButton()->frame().width(), 42);

  const ui::Rect b = step->view()->bounds();
  const ui::Rect picture = step->pictureView()->frame();
  EXPECT_FALSE(step->pictureView()->image().isNull());
  EXPECT_DOUBLE_EQ(picture.width(), b.width() * 0.6);
  EXPECT_DOUBLE_EQ(picture.center().x, b.width() / 2);
  EXPECT_DOUBLE_EQ(picture.maxY(), b.height() / 2 + 30);
  const ui::Rect text = step->instructionLabel()->frame();
  EXPECT_EQ(step->instructionLabel()->text(), "As pictured, please insert audio IR accessories");
  EXPECT_DOUBLE_EQ(text.y(), picture.maxY() + 30);
  EXPECT_EQ(text.width(), b.width());
  EXPECT_EQ(step->instructionLabel()->textAlignment(), ui::TextAlignment::Center);
  saveSnapshot("audio-step.png");
}

TEST_F(AddAudioScreenTest, AnEmitterChangeGivesWayToTheAddRemoteScreenAboveTheRoot) {
  for (int between : {0, 2}) {
    SCOPED_TRACE(between);
    auto step = open(between);
    ASSERT_TRUE(step);
    auto root = nav_->viewControllers().front();
    emitterChanged();
    EXPECT_FALSE(nav_->isTransitioning()) << "without animation";
    const auto& screens = nav_->viewControllers();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0], root);
    EXPECT_TRUE(std::dynamic_pointer_cast<AddRemoteViewController>(screens[1]));
    EXPECT_EQ(screens[1]->storyboardIdentifier(), "add_remote");
    // Gone from the stack, the step listens no more.
    settle();
    EXPECT_FALSE(step->isListening());
    emitterChanged();
    EXPECT_EQ(nav_->viewControllers()[1], screens[1]);
  }
}

TEST_F(AddAudioScreenTest, AfterADemonstrationAndBackNothingMoves) {
  struct Row {
    const char* button;
    int type;
  };
  for (const auto& row : {Row{"Audio demo", 0}, Row{"Socket demo", 2}}) {
    SCOPED_TRACE(row.button);
    auto step = open();
    ASSERT_TRUE(step);
    // The socket's demonstration is offered in the Chinese interface languages.
    MVDataManager::sharedManager()->setCurLang(0);
    ASSERT_TRUE(tap(*step->helpButton()));
    auto demo = step->demoView();
    ASSERT_TRUE(demo && demo->isShown());
    auto* choice = demoButtonOf(*demo, row.button);
    ASSERT_TRUE(choice);
    ASSERT_TRUE(tap(*choice));
    settle();
    auto page = std::dynamic_pointer_cast<ADViewController>(topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type(), row.type);
    nav_->pop(true);
    settle();
    ASSERT_EQ(topViewController(), step);
    emitterChanged();
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "AddAudioViewController"}));
  }
}

}  // namespace
