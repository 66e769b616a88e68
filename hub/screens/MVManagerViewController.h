// SPDX-License-Identifier: GPL-3.0-or-later
// The home hub's page, the only page of the home screen while a hub is the
// current remote. It logs the user's messaging account in, shows whether
// that worked in a bar at the top, makes the hub the infrared emitter and
// offers the hub's functions as picture buttons: family chat, remote
// infrared control, remote photo and timed infrared tasks (these three only
// for a hub of type 1, and only once logged in), then the family's health
// centre and the memos, on a row of their own for every hub.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

class MVManager;

class MVManagerViewController : public ui::ViewController {
 public:
  // States of the bar.
  static constexpr uint32_t kConnecting = 0;
  static constexpr uint32_t kConnected = 1;
  static constexpr uint32_t kFailed = 2;
  static constexpr double kBarHeight = 44;
  static constexpr double kLabelGap = 10;
  static constexpr double kLabelHeight = 20;

  MVManagerViewController();

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void updateLoginStates(uint32_t state);
  // Logs in to the messaging service; `sayFailure`: a failure is also told
  // in a toast (the family button's retry, whose bar may look as before).
  void userLogin(bool sayFailure = false);
  void familyAction();
  void remoteAction();
  void remotePictureAction();
  void timeRemoteAction();
  void healthCenterAction();
  void memoAction();

  uint32_t state() const { return state_; }
  std::shared_ptr<MVManager> manager() const { return manager_; }
  std::shared_ptr<ui::View> connectStateView() const { return connectStateView_; }
  std::shared_ptr<ui::Button> familyBtn() const { return familyBtn_; }
  std::shared_ptr<ui::Button> remoteBtn() const { return remoteBtn_; }
  std::shared_ptr<ui::Button> remotePicBtn() const { return remotePicBtn_; }
  std::shared_ptr<ui::Button> timeRemoteBtn() const { return timeRemoteBtn_; }
  std::shared_ptr<ui::Button> healthBtn() const { return healthBtn_; }
  std::shared_ptr<ui::Button> memoBtn() const { return memoBtn_; }

 private:
  // A picture button that runs `action`, with its label under it.
  std::shared_ptr<ui::Button> addFunction(const std::string& picture, const char* id,
                                          void (MVManagerViewController::*action)(), const char* text,
                                          std::shared_ptr<ui::Label>& label);
  void setFunctionsEnabled(bool enabled, bool on);
  void push(const std::string& className);

  uint32_t state_ = kConnecting;
  std::shared_ptr<MVManager> manager_;
  std::shared_ptr<ui::View> connectStateView_;
  std::shared_ptr<ui::Button> familyBtn_;
  std::shared_ptr<ui::Button> remoteBtn_;
  std::shared_ptr<ui::Button> remotePicBtn_;
  std::shared_ptr<ui::Button> timeRemoteBtn_;
  std::shared_ptr<ui::Button> healthBtn_;
  std::shared_ptr<ui::Button> memoBtn_;
  std::shared_ptr<ui::Label> familyLabel_;
  std::shared_ptr<ui::Label> remoteLabel_;
  std::shared_ptr<ui::Label> remotePicLabel_;
  std::shared_ptr<ui::Label> timeRemoteLabel_;
  std::shared_ptr<ui::Label> healthLabel_;
  std::shared_ptr<ui::Label> memoLabel_;
};
