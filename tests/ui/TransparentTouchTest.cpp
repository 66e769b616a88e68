// SPDX-License-Identifier: GPL-3.0-or-later
// Buttons that let touches on the transparent pixels of their image pass to
// the view beneath: which pixel a touch lands on for a stretched background
// image and for an image drawn by the image view, and what the view beneath
// (here a dragged container) then receives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Image.h"
#include "ui/kit/Painter.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;
using ui::Point;
using ui::Rect;
using namespace ui::control_event;

// A key picture: an opaque disc on a transparent 60-point square.
ui::Image disc() {
  return ui::Image::render({60, 60}, 2, false,
                           [](ui::Painter& p) { p.fillEllipse(Rect(0, 0, 60, 60), ui::Color::redColor()); });
}

class TransparentTouchTest : public ui::test::AppHarness {
 protected:
  // A container with a pan recogniser holding one button at (10, 10) that
  // ignores touches on transparent pixels.
  void build(Rect buttonFrame, const std::function<void(ui::Button&)>& style) {
    container = make<ui::View>(Rect(20, 100, 200, 200));
    window().addSubview(container);
    pan = std::make_shared<ui::PanGestureRecognizer>([this](ui::GestureRecognizer& r) {
      if (r.state() == ui::GestureRecognizer::State::Began) ++pans;
    });
    container->addGestureRecognizer(pan);
    button = make<ui::Button>(buttonFrame.offset(10, 10));
    button->setIgnoresTransparentTouches(true);
    style(*button);
    for (int bit : {TouchDown, TouchUpInside})
      button->addTarget(bit, [this, bit](ui::Control&) { events.push_back(bit); });
    container->addSubview(button);
  }

  Point inWindow(Point inButton) const { return button->convertPoint(inButton, nullptr); }

  // Taps, then drags 40 points down, from a point of the button.
  void tapAndDrag(Point inButton) {
    const Point at = inWindow(inButton);
    touchDown(at);
    touchUpAt(at);
    touchDown(at);
    touchMove({at.x, at.y + 20});
    touchMove({at.x, at.y + 40});
    touchUpAt({at.x, at.y + 40});
  }

  std::shared_ptr<ui::View> container;
  std::shared_ptr<ui::PanGestureRecognizer> pan;
  std::shared_ptr<ui::Button> button;
  std::vector<int> events;
  int pans = 0;
};

TEST_F(TransparentTouchTest, TouchesReachTheButtonOnlyOnDrawnPixels) {
  const auto background = [](ui::Button& b) { b.setBackgroundImage(disc()); };
  const auto foreground = [](ui::Button& b) { b.setImage(disc()); };
  const auto titleOnly = [](ui::Button& b) { b.setTitle("Key"); };
  struct Case {
    const char* name;
    Rect frame;
    std::function<void(ui::Button&)> style;
    Point touch;  // in the button
    bool buttonGetsIt;
  };
  const std::vector<Case> cases{
      {"key image, transparent corner", Rect(0, 0, 62.5, 62.5), background, {3, 3}, false},
      {"key image, opaque centre", Rect(0, 0, 62.5, 62.5), background, {31, 31}, true},
      // The background is stretched to an ellipse over a wide button: pixels
      // are taken where they are drawn, not at the picture's own scale.
      {"stretched, right end of the ellipse", Rect(0, 0, 100, 40), background, {95, 20}, true},
      {"stretched, top of the ellipse", Rect(0, 0, 100, 40), background, {50, 2}, true},
      {"stretched, corner", Rect(0, 0, 100, 40), background, {8, 4}, false},
      // The image view centres the 60-point picture in an 80-point button.
      {"image, outside the picture", Rect(0, 0, 80, 80), foreground, {5, 40}, false},
      {"image, transparent corner of the picture", Rect(0, 0, 80, 80), foreground, {12, 12}, false},
      {"image, left edge of the disc", Rect(0, 0, 80, 80), foreground, {13, 40}, true},
      {"image, centre", Rect(0, 0, 80, 80), foreground, {40, 40}, true},
      {"no image, corner", Rect(0, 0, 62.5, 62.5), titleOnly, {1, 1}, true},
      {"no image, centre", Rect(0, 0, 62.5, 62.5), titleOnly, {31, 31}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.frame, c.style);
    EXPECT_EQ(window().hitTest(inWindow(c.touch)), c.buttonGetsIt ? button.get() : container.get());
    tapAndDrag(c.touch);
    if (c.buttonGetsIt) {
      EXPECT_EQ(events, (std::vector<int>{TouchDown, TouchUpInside, TouchDown}));
    } else {
      EXPECT_TRUE(events.empty());
    }
    // The container's drag starts either way, on the button too.
    EXPECT_EQ(pans, 1);
    container->removeFromSuperview();
    events.clear();
    pans = 0;
  }
}

TEST_F(TransparentTouchTest, TheMaskFollowsTheStateAndCanBeTurnedOff) {
  build(Rect(0, 0, 62.5, 62.5), [](ui::Button& b) {
    // Pressed: a fully opaque picture.
    b.setBackgroundImage(disc());
    b.setBackgroundImage(ui::Image::render({60, 60}, 2, true, {}), ui::control_state::Highlighted);
  });
  const Point corner = inWindow({3, 3});
  EXPECT_EQ(window().hitTest(corner), container.get());
  button->setHighlighted(true);
  EXPECT_EQ(window().hitTest(corner), button.get());
  button->setHighlighted(false);
  button->setIgnoresTransparentTouches(false);
  EXPECT_EQ(window().hitTest(corner), button.get());
}

}  // namespace
