// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/BoxKeyboardRemoteViewController.h"

#include <vector>

#include "platform/Bundle.h"
#include "platform/DeviceProfile.h"
#include "platform/NotificationCenter.h"
#include "tv/MVBoxService.h"
#include "ui/kit/DisabledLook.h"

namespace {

// One view of the key remote in grid units; code 0 is the volume background.
struct KeyPlace {
  int code;
  const char* image;
  double x, y, w, h;
};

const std::vector<KeyPlace>& keyPlaces() {
  static const std::vector<KeyPlace> places = {
      {19, "white/menu_up.png", 10, 5, 14, 5},    {20, "white/menu_down.png", 10, 23, 14, 5},
      {21, "white/menu_left.png", 10, 5, 5, 14},  {22, "white/menu_right.png", 28, 5, 5, 14},
      {66, "white/menu_ok.png", 18, 13, 6, 6},    {0, "white/bg_vol.png", 39, 6, 4, 12},
      {24, "white/up.png", 39, 6, 4, 4},          {25, "white/down.png", 39, 22, 4, 4},
      {23, "white/home.png", 1, 5, 4, 4},         {82, "white/menu.png", 1, 20, 4, 4},
      {26, "white/power.png", 1, 35, 4, 4},       {4, "white/back.png", 39, 35, 4, 4},
      {164, "white/mute.png", 20, 35, 4, 4},
  };
  return places;
}

// A key drawn disabled: as the kit dims a control (its picture at
// kDisabledAlpha over the light grey behind the pad), but opaque, since the
// direction pad's pieces overlap and translucent ones would darken where they
// meet. The colour filter's c' = (c + b - 0.5) * a + 0.5 equals
// a * c + (1 - a) * grey for b = ((1 - a) * grey - 0.5) / a + 0.5.
ui::Image disabledPicture(const ui::Image& picture) {
  constexpr double kGrey = 0.9;
  constexpr double a = ui::kDisabledAlpha;
  return picture.colorControls(((1 - a) * kGrey - 0.5) / a + 0.5, a, 1.0);
}

}  // namespace

BoxKeyboardRemoteViewController::~BoxKeyboardRemoteViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void BoxKeyboardRemoteViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  setView(root);
}

void BoxKeyboardRemoteViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::fromWhite(0.8, 0.5));
  pace_ = view()->bounds().width() / 48;
  factor_ = 2;

  // The picture comes from the resource file itself; without one (the
  // drawn placeholders) the catalog's picture of that name stands in.
  btnTest_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  btnTest_->setIdentifier("btnTest");
  ui::Image power;
  if (auto path = platform::Bundle::main().pathForResource("images/white/power", "png")) power = ui::Image::fromFile(*path);
  if (power.isNull()) power = ui::Image::fromBundle("white", "power", "png");
  btnTest_->setImage(power);
  btnTest_->setHidden(true);
  view()->addSubview(btnTest_);

  for (const auto& place : keyPlaces()) {
    const ui::Rect frame = getLayoutFrame(place.x, place.y, place.w, place.h);
    if (place.code == 0) {
      view()->addSubview(createImageViewWithFrame(frame, place.image));
    } else {
      view()->addSubview(createButtonWithTag(place.code, frame, place.image));
    }
  }
  // Under the power key's row, across the remote.
  silent_.addTo(*view());
  silent_.layout(view()->bounds(), ui::Rect(0, 45 * pace_, view()->bounds().width(), 6 * pace_));
  // Without a current box, or with one that does not answer, a key sends
  // nothing: the keys say so by their look, and come alive as soon as a box
  // is set or answers again.
  showBoxPresence();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  for (const char* name : {MVBoxService::kCurrentBoxChangedNotification, box_answering::kChangedNotification}) {
    platform::NotificationCenter::defaultCenter().addObserver(this, name, [weak](const platform::Notification&) {
      if (auto self = std::dynamic_pointer_cast<BoxKeyboardRemoteViewController>(weak.lock())) self->showBoxPresence();
    });
  }
}

void BoxKeyboardRemoteViewController::showBoxPresence() {
  const bool live = box_answering::keysLive();
  for (const auto& place : keyPlaces())
    if (place.code != 0)
      if (auto* key = dynamic_cast<ui::Button*>(view()->viewWithTag(place.code))) key->setEnabled(live);
  silent_.show(box_answering::silent());
}

ui::Rect BoxKeyboardRemoteViewController::getLayoutFrame(double x, double y, double width, double height) const {
  return ui::Rect(x * pace_, y * pace_, width * pace_ * factor_, height * pace_ * factor_);
}

std::shared_ptr<ui::Button> BoxKeyboardRemoteViewController::createButtonWithTag(int tag, ui::Rect frame,
                                                                                  const std::string& image) {
  auto button = ui::make<ui::Button>(frame, ui::Button::Type::Custom);
  const ui::Image picture = ui::Image::named(image);
  button->setBackgroundImage(picture);
  button->setBackgroundImage(disabledPicture(picture), ui::control_state::Disabled);
  button->setIgnoresTransparentTouches(true);
  button->setTag(tag);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control& control) {
    auto self = std::dynamic_pointer_cast<BoxKeyboardRemoteViewController>(weak.lock());
    if (auto* b = dynamic_cast<ui::Button*>(&control); self && b) self->btnKeyDownHandler(*b);
  });
  return button;
}

std::shared_ptr<ui::ImageView> BoxKeyboardRemoteViewController::createImageViewWithFrame(ui::Rect frame,
                                                                                         const std::string& image) {
  auto view = ui::make<ui::ImageView>(frame);
  view->setImage(ui::Image::named(image));
  return view;
}

void BoxKeyboardRemoteViewController::btnKeyDownHandler(ui::Button& button) {
  MVBoxService::sharedInstance()->clickKey(button.tag(), box_answering::afterCommand());
}
