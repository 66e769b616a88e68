// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/AirConditionViewController.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "remote/screens/RemoteScreenImageNames.h"
#include "store/MVAirRemoteStateManager.h"
#include "ui/kit/Color.h"
#include "ui/kit/Font.h"

namespace {

constexpr double kCornerRadius = 10;
constexpr double kBorderWidth = 2;
// One cycle of the automatic fan and of the swinging louvre.
constexpr double kAnimationCycle = 3;
// The indicators while the air conditioner is off.
constexpr double kPowerOffAlpha = 0.35;

// The picture of `index` in `names`; none outside the table.
template <size_t N>
ui::Image imageAt(const std::array<const char*, N>& names, int index) {
  if (index < 0 || index >= static_cast<int>(N)) return {};
  return ui::Image::named(names[static_cast<size_t>(index)]);
}

template <size_t N>
std::vector<ui::Image> allImages(const std::array<const char*, N>& names) {
  std::vector<ui::Image> images;
  for (const char* name : names) images.push_back(ui::Image::named(name));
  return images;
}

// An on/off function: its picture is set once, its visibility every time.
void showSwitch(ui::ImageView& view, int32_t value, const char* image) {
  if (view.image().isNull()) view.setImage(ui::Image::named(image));
  view.setHidden(value == 0);
}

// An indicator with a fixed picture for some values and an endless image
// sequence for one: a fixed picture (or none, outside the table) stops the
// sequence first.
template <size_t N>
void showCycling(ui::ImageView& view, const std::array<const char*, N>& names, int fixedIndex, bool animated) {
  if (animated) {
    view.setImage({});
    view.setAnimationImages(allImages(names));
    view.setAnimationDuration(kAnimationCycle);
    view.setAnimationRepeatCount(0);
    if (!view.isAnimating()) view.startAnimating();
    return;
  }
  view.stopAnimating();
  view.setImage(imageAt(names, fixedIndex));
}

ui::ImageViewPtr makeIndicator(const ui::ViewPtr& panel) {
  auto view = ui::make<ui::ImageView>();
  view->setContentMode(ui::ContentMode::ScaleAspectFit);
  panel->addSubview(view);
  return view;
}

}  // namespace

AirConditionViewController::AirConditionViewController() {
  // Whoever changed the state of the remote shown, the panel draws it.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, MVAirRemoteStateManager::kStateChangedNotification, [this](const platform::Notification& note) {
        const auto id = note.get<std::string>("remoteId");
        if (!id || !remote_ || remote_->_id != id) return;
        // A state forgotten and made again under the same id is the one shown from now on.
        state_ = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(remote_->_id);
        drawState();
        if (onStateDrawn_) onStateDrawn_();
      });
}

AirConditionViewController::~AirConditionViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void AirConditionViewController::loadView() {
  ui::ViewController::loadView();
  view()->setBackgroundColor(ui::Color::clearColor());
  panel_ = ui::make<ui::View>(view()->bounds());
  panel_->setBackgroundColor(ui::Color::fromRGB255(65, 105, 225, 0.55));
  view()->addSubview(panel_);

  for (auto* indicator : {&modeImageView_, &tempImageView_, &windLevelImageView_, &windDirectionImageView_,
                          &horizonWindDirectionImageView_, &innerTempImageView_, &muteImageView_, &anionImageView_,
                          &aidHotImageView_, &wetImageView_, &timerImageView_, &comfortImageView_, &sleepImageView_,
                          &aerationImageView_, &energyImageView_, &lightImageView_, &enhanceImageView_})
    *indicator = makeIndicator(panel_);

  tempUnitLabel_ = ui::make<ui::Label>();
  tempUnitLabel_->setText("\u2103");
  tempUnitLabel_->setTextColor(ui::Color::whiteColor());
  tempUnitLabel_->setFont(ui::Font::system(18));
  panel_->addSubview(tempUnitLabel_);
}

void AirConditionViewController::viewDidLoad() {
  panel_->setCornerRadius(kCornerRadius);
  panel_->setBorderWidth(kBorderWidth);
  panel_->setBorderColor(ui::Color::whiteColor());
  placeIndicators();
}

void AirConditionViewController::viewDidLayoutSubviews() { placeIndicators(); }

// Mode and the displayed temperature at the top left, the set temperature
// large in the centre with its unit, fan speed and louvre (or swing) on the
// right, and the on/off functions in a row along the bottom.
void AirConditionViewController::placeIndicators() {
  const ui::Rect bounds = view()->bounds();
  panel_->setFrame(bounds);
  const double w = bounds.size.width, h = bounds.size.height;
  const double margin = 8;
  const double row = std::max(0.0, h * 0.2);  // height of the bottom row
  const double icon = std::max(0.0, (h - row - 3 * margin) / 2);

  modeImageView_->setFrame(ui::Rect(margin, margin, icon, icon));
  innerTempImageView_->setFrame(ui::Rect(margin, margin * 2 + icon, icon, icon));

  const double tempHeight = std::max(0.0, h - row - 3 * margin);
  const double tempWidth = tempHeight * 1.2;
  tempImageView_->setFrame(ui::Rect((w - tempWidth) / 2, margin, tempWidth, tempHeight));
  tempUnitLabel_->setFrame(ui::Rect((w + tempWidth) / 2 + 2, margin, 30, 24));

  windLevelImageView_->setFrame(ui::Rect(w - margin - icon, margin, icon, icon));
  windDirectionImageView_->setFrame(ui::Rect(w - margin - icon, margin * 2 + icon, icon, icon));
  horizonWindDirectionImageView_->setFrame(windDirectionImageView_->frame());

  const std::vector<ui::ImageViewPtr> bottom = {
      muteImageView_,     anionImageView_,  aidHotImageView_, timerImageView_, comfortImageView_, sleepImageView_,
      aerationImageView_, energyImageView_, lightImageView_,  wetImageView_,   enhanceImageView_};
  const double step = (w - 2 * margin) / static_cast<double>(bottom.size());
  const double side = std::max(0.0, std::min(step - 2, row));
  for (size_t i = 0; i < bottom.size(); ++i)
    bottom[i]->setFrame(
        ui::Rect(margin + step * static_cast<double>(i) + (step - side) / 2, h - margin - side, side, side));
}

void AirConditionViewController::showPanel(std::shared_ptr<MVRemote> remote) {
  if (remote_ && !(remote && remote_->isEqualTo(*remote)) && !saveState()) {
    // Silence is right: the remote left was said where its keys were
    // pressed, when their states were written.
  }
  remote_ = std::move(remote);
  state_ = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(remote_ ? remote_->_id : std::nullopt);
  // Opened, the state is shown as it is: nothing to write.
  drawState();
}

bool AirConditionViewController::updatePanel() {
  if (!state_) return true;
  drawState();
  return saveState();
}

void AirConditionViewController::drawState() {
  if (!state_) return;
  view();  // the indicators come with the view
  showMode();
  showTemp();
  showMute();
  showAnion();
  showAidHot();
  showTimer();
  showComfort();
  showSleep();
  showAeration();
  showWindLevel();
  showWindDirection();
  showEnergy();
  showLight();
  showWet();
  showInnerTemp();
  showEnhance();
  showHorizonWindDirection();
  // Switched off, the display keeps the settings the next power-on sends,
  // dimmed, as a remote's own display does.
  const double alpha = state_->_power == 1 ? 1 : kPowerOffAlpha;
  for (const auto& subview : panel_->subviews()) subview->setAlpha(alpha);
  view()->setNeedsDisplay();
}

bool AirConditionViewController::saveState() { return MVAirRemoteStateManager::sharedManager()->synchronize(); }

void AirConditionViewController::showMode() {
  modeImageView_->setHidden(false);
  modeImageView_->setImage(imageAt(remote::images::kAirModes, state_->_mode));
}

void AirConditionViewController::showTemp() {
  const bool shown = state_->_mode == 3 || state_->_mode == 4;
  tempImageView_->setHidden(!shown);
  tempUnitLabel_->setHidden(!shown);
  if (!shown) return;
  tempImageView_->setImage(imageAt(remote::images::kAirTemps, state_->_temp - remote::images::kAirTempMin));
}

void AirConditionViewController::showMute() { showSwitch(*muteImageView_, state_->_mute, remote::images::kAirMute); }
void AirConditionViewController::showAnion() {
  showSwitch(*anionImageView_, state_->_anion, remote::images::kAirAnion);
}
void AirConditionViewController::showAidHot() {
  showSwitch(*aidHotImageView_, state_->_aid_hot, remote::images::kAirAnion);
}
void AirConditionViewController::showTimer() {
  showSwitch(*timerImageView_, state_->_timer, remote::images::kAirTimer);
}
void AirConditionViewController::showComfort() {
  showSwitch(*comfortImageView_, state_->_comfort, remote::images::kAirComfort);
}
void AirConditionViewController::showSleep() {
  showSwitch(*sleepImageView_, state_->_sleep, remote::images::kAirSleep);
}
void AirConditionViewController::showAeration() {
  showSwitch(*aerationImageView_, state_->_fresh_air, remote::images::kAirFreshAir);
}
void AirConditionViewController::showEnergy() {
  showSwitch(*energyImageView_, state_->_power_saving, remote::images::kAirPowerSaving);
}
void AirConditionViewController::showLight() {
  showSwitch(*lightImageView_, state_->_light, remote::images::kAirLight);
}
void AirConditionViewController::showWet() { showSwitch(*wetImageView_, state_->_wet, remote::images::kAirWet); }
void AirConditionViewController::showEnhance() {
  showSwitch(*enhanceImageView_, state_->_super_mode, remote::images::kAirSuper);
}

// Speeds 0 to 3 are the four pictures; 4 (automatic) cycles through them.
void AirConditionViewController::showWindLevel() {
  windLevelImageView_->setHidden(false);
  showCycling(*windLevelImageView_, remote::images::kAirWindLevels, state_->_wind_amount, state_->_wind_amount == 4);
}

// Positions 1 to 3 are the three pictures; 0 (swinging) cycles through them.
// Hidden while either swing is on.
void AirConditionViewController::showWindDirection() {
  const bool shown = state_->_wind_hor == 0 && state_->_wind_ver == 0;
  windDirectionImageView_->setHidden(!shown);
  if (!shown) return;
  showCycling(*windDirectionImageView_, remote::images::kAirWindDirections, state_->_wind_dir - 1,
              state_->_wind_dir == 0);
}

void AirConditionViewController::showInnerTemp() {
  innerTempImageView_->setHidden(state_->_temp_disp == 3);
  if (state_->_temp_disp != 3)
    innerTempImageView_->setImage(imageAt(remote::images::kAirTempDisplays, state_->_temp_disp));
}

void AirConditionViewController::showHorizonWindDirection() {
  const bool horizontal = state_->_wind_hor != 0, vertical = state_->_wind_ver != 0;
  horizonWindDirectionImageView_->setHidden(!horizontal && !vertical);
  if (horizontal)
    horizonWindDirectionImageView_->setImage(ui::Image::named(remote::images::kAirSwingHorizontal));
  else if (vertical)
    horizonWindDirectionImageView_->setImage(ui::Image::named(remote::images::kAirSwingVertical));
}
