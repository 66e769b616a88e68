// SPDX-License-Identifier: GPL-3.0-or-later
// Controls and gesture recognisers, fed through the window's one dispatcher.
#include <gtest/gtest.h>

#include "ui/kit/Control.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Switch.h"
#include "ui/kit/testing/UiTest.h"

namespace {

using ui::make;
using ui::Rect;
using namespace ui::control_event;

class TouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    container = make<ui::View>(Rect(0, 100, 375, 300));
    ui.window().addSubview(container);
    button = make<ui::Button>(Rect(100, 100, 80, 44));
    button->setTitle("OK");
    container->addSubview(button);
    button->addTarget(AllEvents, [this](ui::Control&) {});
    for (int bit : {TouchDown, TouchUpInside, TouchUpOutside, TouchCancel})
      button->addTarget(bit, [this, bit](ui::Control&) { events.push_back(bit); });
    containerTap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { ++containerTaps; });
    container->addGestureRecognizer(containerTap);
  }

  ui::Point buttonCenter() const { return ui::test::centerInWindow(*button); }

  ui::test::UiHarness ui;
  std::shared_ptr<ui::View> container;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::TapGestureRecognizer> containerTap;
  std::vector<int> events;
  int containerTaps = 0;
};

TEST_F(TouchTest, TapOnAnEnabledControlBelongsToTheControl) {
  ASSERT_TRUE(ui::test::tap(*button));
  EXPECT_EQ(events, (std::vector<int>{TouchDown, TouchUpInside}));
  EXPECT_EQ(containerTaps, 0);
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(TouchTest, DisabledControlLetsTheAncestorsTapFire) {
  button->setEnabled(false);
  ui::test::tap(*button);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(containerTaps, 1);
}

TEST_F(TouchTest, ReleaseFarOutsideIsUpOutside) {
  ui::test::press(ui.window(), buttonCenter());
  EXPECT_TRUE(button->isHighlighted());
  // Straight down, so the container's pan-free tap simply fails.
  ui::test::release(ui.window(), {buttonCenter().x, buttonCenter().y + 150});
  EXPECT_EQ(events, (std::vector<int>{TouchDown, TouchUpOutside}));
}

TEST_F(TouchTest, APanThatBeginsCancelsTheControlsTouch) {
  std::vector<ui::GestureRecognizer::State> states;
  auto pan = std::make_shared<ui::PanGestureRecognizer>(
      [&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
  container->addGestureRecognizer(pan);
  const ui::Point from = buttonCenter();
  ui::test::drag(ui.window(), from, {from.x + 100, from.y}, 5, 0.1);
  EXPECT_EQ(events, (std::vector<int>{TouchDown, TouchCancel}));
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), ui::GestureRecognizer::State::Began);
  EXPECT_EQ(states.back(), ui::GestureRecognizer::State::Ended);
  EXPECT_DOUBLE_EQ(pan->translationInView(container.get()).x, 100);
  EXPECT_NEAR(pan->velocityInView(container.get()).x, 1000, 1);
}

TEST_F(TouchTest, LongPressBeginsWhenTheVirtualClockPassesHalfASecond) {
  std::vector<ui::GestureRecognizer::State> states;
  auto press = std::make_shared<ui::LongPressGestureRecognizer>(
      [&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
  container->addGestureRecognizer(press);
  const ui::Point p{20, 120};
  ui::test::press(ui.window(), p);
  ui.advance(0.499);
  EXPECT_TRUE(states.empty());
  ui.advance(0.001);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0], ui::GestureRecognizer::State::Began);
  ui::test::release(ui.window(), p);
  EXPECT_EQ(states.back(), ui::GestureRecognizer::State::Ended);
  EXPECT_EQ(containerTaps, 0);  // the long press won the touch

  states.clear();
  ui::test::tapAt(ui.window(), p);  // a short press is a tap, no long press
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(containerTaps, 1);
}

TEST_F(TouchTest, SwipesRecogniseOnlyTheirDirections) {
  struct Case {
    int directions;
    ui::Point delta;
    bool recognised;
  };
  const std::vector<Case> cases{
      {ui::SwipeGestureRecognizer::Right, {80, 5}, true},
      {ui::SwipeGestureRecognizer::Right, {-80, 5}, false},
      {ui::SwipeGestureRecognizer::Left, {-80, 0}, true},
      {ui::SwipeGestureRecognizer::Up, {0, -80}, true},
      {ui::SwipeGestureRecognizer::Down, {0, 80}, true},
      {ui::SwipeGestureRecognizer::Left | ui::SwipeGestureRecognizer::Right, {-80, 0}, true},
      {ui::SwipeGestureRecognizer::Down, {60, 80}, false},  // too much sideways
      {ui::SwipeGestureRecognizer::Right, {30, 0}, false},  // too short
  };
  for (const auto& c : cases) {
    int count = 0;
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([&](ui::GestureRecognizer&) { ++count; });
    swipe->direction = c.directions;
    container->addGestureRecognizer(swipe);
    const ui::Point from{187, 250};
    ui::test::drag(ui.window(), from, {from.x + c.delta.x, from.y + c.delta.y}, 4, 0.2);
    EXPECT_EQ(count == 1, c.recognised) << c.directions << " " << c.delta;
    container->removeGestureRecognizer(swipe.get());
  }
}

TEST_F(TouchTest, RecognisersAskBeforeTheyReceiveATouch) {
  containerTap->setShouldReceiveTouch([](ui::GestureRecognizer&, ui::View*, ui::Point p) { return p.x > 200; });
  ui::test::tapAt(ui.window(), {20, 120});
  EXPECT_EQ(containerTaps, 0);
  ui::test::tapAt(ui.window(), {300, 120});
  EXPECT_EQ(containerTaps, 1);
  containerTap->setEnabled(false);
  ui::test::tapAt(ui.window(), {300, 120});
  EXPECT_EQ(containerTaps, 1);
}

TEST_F(TouchTest, SwitchFlipsOnTapAndSendsValueChanged) {
  auto sw = make<ui::Switch>(Rect(10, 10, 0, 0));
  container->addSubview(sw);
  int changes = 0;
  sw->addTarget(ValueChanged, [&](ui::Control&) { ++changes; });
  EXPECT_EQ(sw->frame().size, (ui::Size{51, 31}));
  ui::test::tap(*sw);
  EXPECT_TRUE(sw->isOn());
  EXPECT_EQ(changes, 1);
  sw->setOn(false, true);  // programmatic: no event
  EXPECT_EQ(changes, 1);
}

TEST_F(TouchTest, ButtonTitlesFallBackToTheNormalState) {
  using namespace ui::control_state;
  button->setTitle("Pressed", Highlighted);
  button->setTitleColor(ui::Color::redColor(), Disabled);
  EXPECT_EQ(button->titleForState(Selected), "OK");
  EXPECT_EQ(button->titleForState(Highlighted), "Pressed");
  button->setEnabled(false);
  EXPECT_EQ(button->currentTitleColor(), ui::Color::redColor());
  EXPECT_EQ(button->titleLabel()->text(), "OK");
  button->setEnabled(true);
  ui::test::press(ui.window(), buttonCenter());
  EXPECT_EQ(button->titleLabel()->text(), "Pressed");
  ui::test::release(ui.window(), buttonCenter());
  EXPECT_EQ(button->titleLabel()->text(), "OK");
}

}  // namespace
