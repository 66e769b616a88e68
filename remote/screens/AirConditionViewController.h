// SPDX-License-Identifier: GPL-3.0-or-later
// The air conditioner's display panel on the remote screen: shows, as
// images, the state the air conditioner should be in after the keys sent so
// far (power, mode, temperature, fan speed, louvre, swing and the on/off
// functions), from the stored state as soon as it opens; while the power is
// off the settings show dimmed. It only reads the state; the remote screen changes it before
// sending and calls updatePanel() after each air-conditioner signal. A
// change of the state made elsewhere (a climate task the socket took late)
// is drawn as soon as the state manager announces it.
//
// Made from the storyboard "remote" by the identifier "air".
#pragma once

#include <functional>
#include <memory>

#include "model/MVAirRemoteState.h"
#include "model/MVRemote.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"
#include "ui/kit/ViewController.h"

class AirConditionViewController : public ui::ViewController {
 public:
  AirConditionViewController();

  // Binds the panel to a remote and draws it. When another remote was shown,
  // every state is saved first.
  void showPanel(std::shared_ptr<MVRemote> remote);
  // Redraws from the state and saves every state; whether they are kept.
  // Without a state, nothing (true).
  [[nodiscard]] bool updatePanel();
  // Writes every air conditioner's state to the user defaults; whether it is kept.
  [[nodiscard]] bool saveState();
  // Called after the panel drew a change of its state announced by the
  // state manager (the host's keys may follow the power).
  void setOnStateDrawn(std::function<void()> drawn) { onStateDrawn_ = std::move(drawn); }
  ~AirConditionViewController() override;

  // The remote shown and its state (the state manager's own object, which
  // the remote screen changes before sending).
  std::shared_ptr<MVRemote> remote() const { return remote_; }
  std::shared_ptr<MVAirRemoteState> state() const { return state_; }

  // The panel and its indicators (made with the view).
  ui::ViewPtr panel() const { return panel_; }
  ui::ImageViewPtr modeImageView() const { return modeImageView_; }
  ui::ImageViewPtr tempImageView() const { return tempImageView_; }
  ui::ImageViewPtr windLevelImageView() const { return windLevelImageView_; }
  ui::ImageViewPtr windDirectionImageView() const { return windDirectionImageView_; }
  ui::ImageViewPtr horizonWindDirectionImageView() const { return horizonWindDirectionImageView_; }
  ui::ImageViewPtr innerTempImageView() const { return innerTempImageView_; }
  ui::ImageViewPtr muteImageView() const { return muteImageView_; }
  ui::ImageViewPtr anionImageView() const { return anionImageView_; }
  ui::ImageViewPtr aidHotImageView() const { return aidHotImageView_; }
  ui::ImageViewPtr wetImageView() const { return wetImageView_; }
  ui::ImageViewPtr timerImageView() const { return timerImageView_; }
  ui::ImageViewPtr comfortImageView() const { return comfortImageView_; }
  ui::ImageViewPtr sleepImageView() const { return sleepImageView_; }
  ui::ImageViewPtr aerationImageView() const { return aerationImageView_; }
  ui::ImageViewPtr energyImageView() const { return energyImageView_; }
  ui::ImageViewPtr lightImageView() const { return lightImageView_; }
  ui::ImageViewPtr enhanceImageView() const { return enhanceImageView_; }
  std::shared_ptr<ui::Label> tempUnitLabel() const { return tempUnitLabel_; }

  // The panel fills the view, with rounded corners and a white border.
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // One drawing operation per indicator, run by updatePanel() in this order.
  void showMode();
  void showTemp();
  void showMute();
  void showAnion();
  void showAidHot();
  void showTimer();
  void showComfort();
  void showSleep();
  void showAeration();
  void showWindLevel();
  void showWindDirection();
  void showEnergy();
  void showLight();
  void showWet();
  void showInnerTemp();
  void showEnhance();
  void showHorizonWindDirection();

 private:
  void placeIndicators();
  // Draws the state, writing nothing.
  void drawState();

  std::function<void()> onStateDrawn_;

  std::shared_ptr<MVRemote> remote_;
  std::shared_ptr<MVAirRemoteState> state_;

  ui::ViewPtr panel_;
  ui::ImageViewPtr modeImageView_, tempImageView_, windLevelImageView_, windDirectionImageView_,
      horizonWindDirectionImageView_, innerTempImageView_, muteImageView_, anionImageView_, aidHotImageView_,
      wetImageView_, timerImageView_, comfortImageView_, sleepImageView_, aerationImageView_, energyImageView_,
      lightImageView_, enhanceImageView_;
  std::shared_ptr<ui::Label> tempUnitLabel_;
};
