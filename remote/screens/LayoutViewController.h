// SPDX-License-Identifier: GPL-3.0-or-later
// The screen of one remote. The remote tab holds it as a child screen, sizes
// its view and tells it which remote to show and when to enter, save or leave
// edit mode. It builds a new key layout engine on its own view for every
// build, answers the engine, and turns every touched key into infrared codes
// for the current emitter: through the remote helper for ordinary keys,
// through the panel's state for an air conditioner with display, through a
// picker for the air conditioner's timer, and repeatedly while a Volume key
// is held. Without a usable emitter it counts the presses and shows the
// emitter help pop-up. In edit mode keys and groups are dragged on a grid,
// snapped to it, or dropped into the extended keys. A small banner offers the
// smart socket.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "platform/NotificationCenter.h"
#include "remote/screens/KeyGroupLayout.h"
#include "remote/screens/LayoutGridView.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Timer.h"
#include "ui/kit/ViewController.h"

class AirConditionViewController;
class MVPopupDemoView;

namespace remote {

class LayoutViewController : public ui::ViewController,
                             public KeyGroupLayoutDelegate,
                             public ui::AlertViewDelegate {
 public:
  // User-default keys.
  static constexpr const char* kInvalidKeysKey = "NumberofInvalidKeys";
  static constexpr const char* kVibrateKey = "Vibrate";
  static constexpr const char* kSocketDemoTimeKey = "BeforeShowSocketDemoTimes";
  static constexpr const char* kLastUseRemoteKey = "lastUseRemoteID";
  // Seconds between two offers of the smart socket after a tap on the banner.
  static constexpr double kSocketDemoPeriod = 604800;
  // Seconds between two sends of a held Volume key.
  static constexpr double kVolumeRepeat = 0.3;

  LayoutViewController();
  ~LayoutViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- what the remote tab asks
  // Shows the remote (or clears the screen without one).
  void showRemoteLayout(const std::shared_ptr<MVRemote>& remote);
  // Enters or leaves edit mode: the grid, the screen and the engine.
  void enableEdit(bool enable);
  // Saves the moved keys when something changed, then builds again.
  void saveLayout();

  // ---- key presses
  void onRequestSendKeySignal(const std::shared_ptr<MVIrKey>& key) override;
  // The key of that id (case ignored) handled like a press; an unknown id sends nothing.
  void sendKeySignal(const std::string& keyId);
  std::shared_ptr<MVIrKey> findKeyByKeyID(const std::string& keyId) const;
  // The timer picker of the air conditioner with display.
  void sendAirTimerSignals(const std::shared_ptr<MVIrKey>& key);
  void alertView(ui::AlertView& alert, int buttonIndex) override;

  // ---- the engine's other calls
  void onKeyMovedOutFromMore(const std::shared_ptr<MVIrKey>& key) override;
  void panKeyGroupMove(ui::PanGestureRecognizer& recognizer) override;
  void btnFavorites(KeyButton& button) override;
  void volumeTouchBegin(KeyButton& button) override;
  void volumeTouchEnd(KeyButton& button) override;
  ui::NavigationController* navigationController() const override {
    return ui::ViewController::navigationController();
  }
  // Drops a container into the extended keys: every key of it the remote has.
  void dealMergeCustom(ui::View& container);

  // ---- the smart-socket banner
  bool isShowSocketLead();
  void demoPopupView();
  void cancelDemoPoupuView();
  // Closes and forgets the emitter help pop-up.
  void insertAudioHandler();
  // A press with no emitter to send it: the emitter help pop-up on the
  // first such press and every fifth after, else a short toast on `toastOn`
  // (this screen's view when none). Also for the favourites of this remote.
  void showNoEmitterHelp(ui::View* toastOn = nullptr);
  static constexpr const char* kNoEmitterToast = "No infrared emitter is connected: nothing was sent.";
  // Said at an air-conditioner key whose state the settings refused, with
  // the data folder's reason.
  static constexpr const char* kAirStateNotKept = "AirStateNotKept %@";

  // ---- state
  std::shared_ptr<LayoutGridView> gridView();
  const std::shared_ptr<MVRemote>& remote() const { return remote_; }
  const std::shared_ptr<KeyGroupLayout>& layout() const { return layout_; }
  const std::shared_ptr<AirConditionViewController>& airViewController() const { return airViewController_; }
  const std::shared_ptr<MVPopupDemoView>& demoView() const { return demoView_; }
  const ui::ViewPtr& socketDemoView() const { return socketDemoView_; }
  const std::shared_ptr<ui::Timer>& volumeTimer() const { return volumeTimer_; }
  ui::Rect customKeyFrame() const { return customKeyFrame_; }
  double pace() const { return pace_; }
  bool editEnable() const { return editEnable_; }
  bool layoutChanged() const { return layoutChanged_; }
  bool hasScreenAirCondition() const { return hasScreenAirCondition_; }
  bool volumeFlag() const { return volumeFlag_; }

 private:
  void countInvalidPress(const std::shared_ptr<MVIrKey>& key);
  void sendAirKey(const std::shared_ptr<MVIrKey>& key);
  void showSentAirState();
  void showAirKeysLive();
  void stopVolumeRepeat();
  void markKeyDropped(const std::string& keyId);
  void showSocketLead();
  void pushDemo(int32_t type, const char* label, const char* eventId);

  ui::Rect customKeyFrame_;
  double pace_ = 0;
  bool editEnable_ = false;
  bool layoutChanged_ = false;
  bool hasScreenAirCondition_ = false;
  bool volumeFlag_ = false;
  std::shared_ptr<KeyGroupLayout> layout_;
  std::shared_ptr<AirConditionViewController> airViewController_;
  std::shared_ptr<MVRemote> remote_;
  std::shared_ptr<ui::Timer> volumeTimer_;
  std::shared_ptr<MVPopupDemoView> demoView_;
  std::weak_ptr<ui::ProgressHUD> noEmitterToast_;
  ui::ViewPtr socketDemoView_;
  std::shared_ptr<ui::AlertView> alert_;
};

}  // namespace remote
