// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/AirConditionViewController.h"

#include "store/MVAirRemoteStateManager.h"

AirConditionViewController::AirConditionViewController() = default;

void AirConditionViewController::showPanel(std::shared_ptr<MVRemote> remote) {
  remote_ = std::move(remote);
  state_ = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(remote_ ? remote_->_id : std::nullopt);
  updatePanel();
}

void AirConditionViewController::updatePanel() {
  if (!state_) return;
  saveState();
}

void AirConditionViewController::saveState() { MVAirRemoteStateManager::sharedManager()->synchronize(); }

void AirConditionViewController::loadView() { ui::ViewController::loadView(); }
void AirConditionViewController::viewDidLoad() {}
void AirConditionViewController::viewDidLayoutSubviews() {}
void AirConditionViewController::placeIndicators() {}
void AirConditionViewController::showMode() {}
void AirConditionViewController::showTemp() {}
void AirConditionViewController::showMute() {}
void AirConditionViewController::showAnion() {}
void AirConditionViewController::showAidHot() {}
void AirConditionViewController::showTimer() {}
void AirConditionViewController::showComfort() {}
void AirConditionViewController::showSleep() {}
void AirConditionViewController::showAeration() {}
void AirConditionViewController::showWindLevel() {}
void AirConditionViewController::showWindDirection() {}
void AirConditionViewController::showEnergy() {}
void AirConditionViewController::showLight() {}
void AirConditionViewController::showWet() {}
void AirConditionViewController::showInnerTemp() {}
void AirConditionViewController::showEnhance() {}
void AirConditionViewController::showHorizonWindDirection() {}
