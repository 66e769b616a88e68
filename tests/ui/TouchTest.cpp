// SPDX-License-Identifier: GPL-3.0-or-later
// Controls and gesture recognisers, fed through the window's one dispatcher.
#include <gtest/gtest.h>

#include "ui/kit/Control.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Switch.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;
using ui::Rect;
using namespace ui::control_event;

class TouchTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    container = make<ui::View>(Rect(0, 100, 375, 300));
    window().addSubview(container);
    button = make<ui::Button>(Rect(100, 100, 80, 44));
    button->setTitle("OK");
    container->addSubview(button);
    button->addTarget(AllEvents, [this](ui::Control&) {});
    for (int bit : {TouchDown, TouchUpInside, TouchUpOutside, TouchCancel})
      button->addTarget(bit, [this, bit](ui::Control&) { events.push_back(bit); });
    containerTap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { ++containerTaps; });
    container->addGestureRecognizer(containerTap);
  }

  ui::Point buttonCenter() const { return button->convertPoint(button->bounds().center(), nullptr); }

  std::shared_ptr<ui::View> container;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::TapGestureRecognizer> containerTap;
  std::vector<int> events;
  int containerTaps = 0;
};

TEST_F(TouchTest, TapOnAnEnabledControlBelongsToTheControl) {
  ASSERT_TRUE(tap(*button));
  EXPECT_EQ(events, (std::vector<int>{TouchDown, TouchUpInside}));
  EXPECT_EQ(containerTaps, 0);
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(TouchTest, DisabledControlLetsTheAncestorsTapFire) {
  button->setEnabled(false);
  tap(*button);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(containerTaps, 1);
}

TEST_F(TouchTest, ReleaseFarOutsideIsUpOutside) {
  touchDown(buttonCenter());
  EXPECT_TRUE(button->isHighlighted());
  // Straight down, so the container's pan-free tap simply fails.
  touchUpAt({buttonCenter().x, buttonCenter().y + 150});
  EXPECT_EQ(events, (std::vector<int>{TouchDown, TouchUpOutside}));
}

TEST_F(TouchTest, AControlReportsEachEndOfATouchAsDriven) {
  struct Case {
    const char* name;
    std::function<void(TouchTest&)> end;
    std::vector<int> expected;
  };
  const std::vector<Case> cases{
      {"lifted inside", [](TouchTest& t) { t.touchUp(true); }, {TouchDown, TouchUpInside}},
      {"lifted outside", [](TouchTest& t) { t.touchUp(false); }, {TouchDown, TouchUpOutside}},
      {"cancelled", [](TouchTest& t) { t.cancelTouch(); }, {TouchDown, TouchCancel}},
  };
  for (const auto& c : cases) {
    events.clear();
    touchDown(*button);
    EXPECT_TRUE(button->isHighlighted()) << c.name;
    c.end(*this);
    EXPECT_EQ(events, c.expected) << c.name;
    EXPECT_FALSE(button->isHighlighted()) << c.name;
    EXPECT_EQ(containerTaps, 0) << c.name;
  }
}

TEST_F(TouchTest, APanThatBeginsCancelsTheControlsTouch) {
  std::vector<ui::GestureRecognizer::State> states;
  auto panner = std::make_shared<ui::PanGestureRecognizer>(
      [&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
  container->addGestureRecognizer(panner);
  pan(*button, {{20, 0}, {40, 0}, {60, 0}, {80, 0}, {100, 0}});
  EXPECT_EQ(events, (std::vector<int>{TouchDown, TouchCancel}));
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), ui::GestureRecognizer::State::Began);
  EXPECT_EQ(states.back(), ui::GestureRecognizer::State::Ended);
  EXPECT_DOUBLE_EQ(panner->translationInView(container.get()).x, 100);
  EXPECT_NEAR(panner->velocityInView(container.get()).x, 400, 1);  // 20 points every 0.05 s
}

TEST_F(TouchTest, LongPressBeginsWhenTheVirtualClockPassesHalfASecond) {
  std::vector<ui::GestureRecognizer::State> states;
  auto press = std::make_shared<ui::LongPressGestureRecognizer>(
      [&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
  container->addGestureRecognizer(press);
  const ui::Point p{20, 120};
  touchDown(p);
  advance(0.499);
  EXPECT_TRUE(states.empty());
  advance(0.001);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0], ui::GestureRecognizer::State::Began);
  touchUpAt(p);
  EXPECT_EQ(states.back(), ui::GestureRecognizer::State::Ended);
  EXPECT_EQ(containerTaps, 0);  // the long press won the touch

  states.clear();
  longPress(*container, {20, 20}, 0.5);  // the same point, held through the kit
  EXPECT_EQ(states, (std::vector<ui::GestureRecognizer::State>{ui::GestureRecognizer::State::Began,
                                                                ui::GestureRecognizer::State::Ended}));
  states.clear();
  tapAt(p);  // a short press is a tap, no long press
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
    std::vector<ui::Point> steps;
    for (int i = 1; i <= 4; ++i) steps.push_back({c.delta.x * i / 4, c.delta.y * i / 4});
    pan(*container, steps);
    EXPECT_EQ(count == 1, c.recognised) << c.directions << " " << c.delta;
    container->removeGestureRecognizer(swipe.get());
  }
}

TEST_F(TouchTest, ASwipeReportsItsDirection) {
  using S = ui::SwipeGestureRecognizer;
  std::vector<int> seen;
  std::vector<std::shared_ptr<S>> recognisers;
  for (int d : {S::Right, S::Left, S::Up, S::Down}) {
    auto r = std::make_shared<S>([&seen, d](ui::GestureRecognizer&) { seen.push_back(d); });
    r->direction = d;
    container->addGestureRecognizer(r);
    recognisers.push_back(r);
  }
  for (int d : {S::Down, S::Left, S::Up, S::Right}) {
    seen.clear();
    swipe(*container, d);
    EXPECT_EQ(seen, std::vector<int>{d}) << "direction " << d;
  }
  EXPECT_EQ(containerTaps, 0);
}

TEST_F(TouchTest, RecognisersAskBeforeTheyReceiveATouch) {
  containerTap->setShouldReceiveTouch([](ui::GestureRecognizer&, ui::View*, ui::Point p) { return p.x > 200; });
  tapAt({20, 120});
  EXPECT_EQ(containerTaps, 0);
  tapAt({300, 120});
  EXPECT_EQ(containerTaps, 1);
  containerTap->setEnabled(false);
  tapAt({300, 120});
  EXPECT_EQ(containerTaps, 1);
}

TEST_F(TouchTest, SwitchFlipsOnTapAndSendsValueChanged) {
  auto sw = make<ui::Switch>(Rect(10, 10, 0, 0));
  container->addSubview(sw);
  int changes = 0;
  sw->addTarget(ValueChanged, [&](ui::Control&) { ++changes; });
  EXPECT_EQ(sw->frame().size, (ui::Size{51, 31}));
  tap(*sw);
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
  touchDown(buttonCenter());
  EXPECT_EQ(button->titleLabel()->text(), "Pressed");
  touchUpAt(buttonCenter());
  EXPECT_EQ(button->titleLabel()->text(), "OK");
}

}  // namespace
