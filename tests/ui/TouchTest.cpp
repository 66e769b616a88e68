// SPDX-License-Identifier: GPL-3.0-or-later
// Controls and gesture recognisers, fed through the window's one dispatcher.
#include <gtest/gtest.h>

#include <QImage>

#include "ui/kit/Control.h"
#include "ui/kit/DisabledLook.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Switch.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;
using ui::Rect;
using namespace ui::control_event;

class TouchTest : public ui::test::AppHarness {
 protected:
  // The button lies in the container and the tap recogniser sits on the container, so one touch on
  // the button could serve either. The tests read events and containerTaps to see which of them
  // got it. In the window the button covers x 100 to 180 and y 200 to 244.
  void SetUp() override {
    container = make<ui::View>(Rect(0, 100, 375, 300));
    window().addSubview(container);
    button = make<ui::Button>(Rect(100, 100, 80, 44));
    button->setTitle("OK");
    container->addSubview(button);
    // Does nothing and logs nothing, so events holds just what the four handlers below record.
    button->addTarget(AllEvents, [this](ui::Control&) {});
    // One handler for each event, each with its own copy of the bit, so the log names the event
    // that was sent.
    for (int bit : {TouchDown, TouchUpInside, TouchUpOutside, TouchCancel})
      button->addTarget(bit, [this, bit](ui::Control&) { events.push_back(bit); });
    containerTap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { ++containerTaps; });
    container->addGestureRecognizer(containerTap);
  }

  // In window coordinates, as the touch functions take them: (140, 222) for the fixture's button.
  // Worked out on each call, because a test may put another button in its place.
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
  // A disabled control does not claim the touch, so the tap goes to the recogniser on the
  // container behind it.
  button->setEnabled(false);
  tap(*button);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(containerTaps, 1);
}

TEST_F(TouchTest, ReleaseFarOutsideIsUpOutside) {
  // Pressed and released in two calls, so that the highlight can be checked while the finger is
  // down.
  touchDown(buttonCenter());
  EXPECT_TRUE(button->isHighlighted());
  // Straight down, so the container's pan-free tap simply fails.
  touchUpAt({buttonCenter().x, buttonCenter().y + 150});
  EXPECT_EQ(events, (std::vector<int>{TouchDown, TouchUpOutside}));
}

TEST_F(TouchTest, AControlReportsEachEndOfATouchAsDriven) {
  struct Case {
    const char* name;
    // Takes the fixture as an argument, so the table of cases needs no captures. Each entry ends
    // the touch that the loop has begun.
    std::function<void(TouchTest&)> end;
    std::vector<int> expected;
  };
  const std::vector<Case> cases{
      {"lifted inside", [](TouchTest& t) { t.touchUp(true); }, {TouchDown, TouchUpInside}},
      {"lifted outside", [](TouchTest& t) { t.touchUp(false); }, {TouchDown, TouchUpOutside}},
      {"cancelled", [](TouchTest& t) { t.cancelTouch(); }, {TouchDown, TouchCancel}},
  };
  for (const auto& c : cases) {
    // The button is shared by all the cases, so the log starts empty each time. containerTaps is
    // not reset: it has to stay 0 throughout.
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
  // The touch starts on the button, which gets its TouchDown first. Once the pan begins, the
  // button is sent a cancel and never an up, so dragging off a button cannot press it.
  pan(*button, {{20, 0}, {40, 0}, {60, 0}, {80, 0}, {100, 0}});
  EXPECT_EQ(events, (std::vector<int>{TouchDown, TouchCancel}));
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), ui::GestureRecognizer::State::Began);
  EXPECT_EQ(states.back(), ui::GestureRecognizer::State::Ended);
  // Measured from where the touch went down, not from where the pan was recognised, so the full
  // 100 points count.
  EXPECT_DOUBLE_EQ(panner->translationInView(container.get()).x, 100);
  EXPECT_NEAR(panner->velocityInView(container.get()).x, 400, 1);  // 20 points every 0.05 s
}

TEST_F(TouchTest, LongPressBeginsWhenTheVirtualClockPassesHalfASecond) {
  std::vector<ui::GestureRecognizer::State> states;
  auto press = std::make_shared<ui::LongPressGestureRecognizer>(
      [&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
  container->addGestureRecognizer(press);
  // A window point left of the button and above it. The container starts at y 100, so this is (20,
  // 20) in its own coordinates.
  const ui::Point p{20, 120};
  touchDown(p);
  // One millisecond short of the half second, so the next advance lands exactly on the limit, and
  // that must be enough.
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
  // Brings the first container tap of this test, which also shows that neither long press was
  // counted as one.
  tapAt(p);  // a short press is a tap, no long press
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(containerTaps, 1);
}

TEST_F(TouchTest, SwipesRecogniseOnlyTheirDirections) {
  struct Case {
    // A mask, so one recogniser can accept several directions, as the case with Left and Right
    // together does.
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
    // Four equal steps from the start. The multiplication comes before the division, so {30, 0}
    // gives 7.5, 15, 22.5 and 30.
    for (int i = 1; i <= 4; ++i) steps.push_back({c.delta.x * i / 4, c.delta.y * i / 4});
    pan(*container, steps);
    // A swipe has to report exactly once, not once per step.
    EXPECT_EQ(count == 1, c.recognised) << c.directions << " " << c.delta;
    // Must be detached before the next round: its handler writes to this round's count, which is
    // gone by then, and it would compete for the next stroke.
    container->removeGestureRecognizer(swipe.get());
  }
}

TEST_F(TouchTest, ASwipeReportsItsDirection) {
  using S = ui::SwipeGestureRecognizer;
  std::vector<int> seen;
  std::vector<std::shared_ptr<S>> recognisers;
  // All four are attached together, so each stroke is offered to every one of them and just the
  // matching one may answer.
  for (int d : {S::Right, S::Left, S::Up, S::Down}) {
    auto r = std::make_shared<S>([&seen, d](ui::GestureRecognizer&) { seen.push_back(d); });
    r->direction = d;
    container->addGestureRecognizer(r);
    recognisers.push_back(r);
  }
  // Driven in another order than they were added, so that the position in the list cannot decide
  // which one answers.
  for (int d : {S::Down, S::Left, S::Up, S::Right}) {
    seen.clear();
    swipe(*container, d);
    EXPECT_EQ(seen, std::vector<int>{d}) << "direction " << d;
  }
  EXPECT_EQ(containerTaps, 0);
}

TEST_F(TouchTest, RecognisersAskBeforeTheyReceiveATouch) {
  // Lets through touches right of x 200. The container begins at x 0, so x is the same in its
  // coordinates and in the window's.
  containerTap->setShouldReceiveTouch([](ui::GestureRecognizer&, ui::View*, ui::Point p) { return p.x > 200; });
  tapAt({20, 120});
  EXPECT_EQ(containerTaps, 0);
  tapAt({300, 120});
  EXPECT_EQ(containerTaps, 1);
  // The point at x 300 still passes the filter, so it is being disabled that keeps the count at 1.
  containerTap->setEnabled(false);
  tapAt({300, 120});
  EXPECT_EQ(containerTaps, 1);
}

TEST_F(TouchTest, SwitchFlipsOnTapAndSendsValueChanged) {
  // Made with an empty size on purpose: the switch takes its own fixed size, whatever frame it is
  // given.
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
  // Selected was given no title, so the one for the normal state is used.
  EXPECT_EQ(button->titleForState(Selected), "OK");
  EXPECT_EQ(button->titleForState(Highlighted), "Pressed");
  button->setEnabled(false);
  EXPECT_EQ(button->currentTitleColor(), ui::Color::redColor());
  EXPECT_EQ(button->titleLabel()->text(), "OK");
  // Needed before the press below, since a disabled button takes no touch and would not become
  // highlighted.
  button->setEnabled(true);
  touchDown(buttonCenter());
  EXPECT_EQ(button->titleLabel()->text(), "Pressed");
  touchUpAt(buttonCenter());
  EXPECT_EQ(button->titleLabel()->text(), "OK");
}

// A disabled control is told apart at a glance: what it has no disabled look
// of its own for draws dimmed, and it takes no press.
TEST_F(TouchTest, DisabledControlsDrawDimmed) {
  using namespace ui::control_state;
  // A known backdrop, so that the colour of something half transparent can be worked out from its
  // opacity.
  container->setBackgroundColor(ui::Color::whiteColor());
  // As large as the button: drawn as image or as background, it fills it.
  const ui::Image red =
      ui::Image::render({80, 44}, 1, true, [](ui::Painter& p) { p.fillRect(Rect(0, 0, 80, 44), ui::Color::redColor()); });
  // The colour drawn at the button's centre (its background image there,
  // or its image: both fill the centre).
  // (The picture has the screen's pixels, several to a point.)
  auto scaleOf = [&](const QImage& shot) { return shot.width() / window().bounds().width(); };
  // Saves the window as a picture and reads one pixel of it, so the test judges what is drawn and
  // not what the properties say. It goes through the button member and so follows each replacement
  // below.
  auto centre = [&](const char* file) {
    const QImage shot(QString::fromStdString(saveSnapshot(file).string()));
    const ui::Point c = buttonCenter();
    return shot.pixelColor(static_cast<int>(c.x * scaleOf(shot)), static_cast<int>(c.y * scaleOf(shot)));
  };
  struct Row {
    const char* what;
    std::function<void(ui::Button&)> setUp;
    bool dimmed;
  };
  const std::vector<Row> rows = {
      {"background image", [&](ui::Button& b) { b.setBackgroundImage(red); }, true},
      {"image", [&](ui::Button& b) { b.setImage(red); }, true},
      {"its own disabled background", [&](ui::Button& b) {
         b.setBackgroundImage(red);
         b.setBackgroundImage(red, Disabled);
       }, false},
      {"its own disabled image", [&](ui::Button& b) {
         b.setImage(red);
         b.setImage(red, Disabled);
       }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A new button for each row, so no image set for an earlier row is left on it. It is stored in
    // the fixture's member because buttonCenter() reads that.
    auto key = make<ui::Button>(Rect(100, 100, 80, 44));
    button->removeFromSuperview();
    button = key;
    container->addSubview(button);
    row.setUp(*button);
    int presses = 0;
    button->addTarget(TouchUpInside, [&](ui::Control&) { ++presses; });
    const QColor enabled = centre("enabled.png");
    // Stops here if the picture is not pure red when enabled, as the comparisons below would then
    // mean nothing.
    ASSERT_EQ(enabled, QColor(Qt::red));
    button->setEnabled(false);
    const QColor disabled = centre("disabled.png");
    if (row.dimmed) {
      // Red at a third over white: pale red.
      EXPECT_EQ(disabled.red(), 255);
      // This check does not depend on the constant: green above 150 needs an opacity below about
      // 0.41, so a kDisabledAlpha raised too far fails here.
      EXPECT_GT(disabled.green(), 150);
      // Red has no green of its own, so what shows is the white behind: 255 times the part let
      // through. The 3 leaves room for rounding.
      EXPECT_NEAR(disabled.green(), 255 * (1 - ui::kDisabledAlpha), 3);
    } else {
      EXPECT_EQ(disabled, enabled);
    }
    tap(*button);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(button->isHighlighted());
    button->setEnabled(true);
    // Back to exactly the first colour, so the dimming leaves nothing behind.
    EXPECT_EQ(centre("enabled-again.png"), enabled);
  }

  // A title without a disabled colour fades; a disabled colour stands as given.
  button->setTitle("OK");
  button->setTitleColor(ui::Color::blackColor());
  button->setEnabled(false);
  // The label's colour carries the fade: black keeps its hue and takes the dimmed opacity.
  EXPECT_DOUBLE_EQ(button->titleLabel()->textColor().alpha, ui::kDisabledAlpha);
  // The same black, now given for the disabled state itself, so it is used at full opacity.
  button->setTitleColor(ui::Color::blackColor(), Disabled);
  EXPECT_DOUBLE_EQ(button->titleLabel()->textColor().alpha, 1);

  // A segmented control draws its segments dimmed too.
  auto segments = make<ui::SegmentedControl>(std::vector<std::string>{"One", "Two"});
  // Below the button, at y 200 to 240 in the container, so that the red image stays out of the
  // area measured.
  segments->setFrame(Rect(20, 200, 200, 40));
  container->addSubview(segments);
  settle();
  // Finds the lowest lightness in the control's area, converted from points to the picture's
  // pixels. Taking the darkest pixel spares the test from knowing where the titles or borders lie.
  auto darkest = [&](const char* file) {
    const QImage shot(QString::fromStdString(saveSnapshot(file).string()));
    const double k = scaleOf(shot);
    const Rect b = segments->convertRect(segments->bounds(), nullptr);
    const Rect r(b.x() * k, b.y() * k, b.width() * k, b.height() * k);
    // Starts at the highest lightness there is, so the first darker pixel replaces it.
    int least = 255;
    for (int y = static_cast<int>(r.y()); y < static_cast<int>(r.maxY()); ++y)
      for (int x = static_cast<int>(r.x()); x < static_cast<int>(r.maxX()); ++x)
        least = std::min(least, shot.pixelColor(x, y).lightness());
    return least;
  };
  const int enabledInk = darkest("segments-enabled.png");
  segments->setEnabled(false);
  const int disabledInk = darkest("segments-disabled.png");
  // Lightness runs from 0 to 255. Fading towards the white backdrop must lift even the darkest
  // pixel by more than 60, a difference plain to the eye.
  EXPECT_GT(disabledInk, enabledInk + 60);
}

}  // namespace
