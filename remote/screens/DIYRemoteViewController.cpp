// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/DIYRemoteViewController.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "remote/screens/FinishedViewController.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"

DIYRemoteViewController::DIYRemoteViewController() : ui::SkeletonViewController("DIYRemoteViewController") {}

void DIYRemoteViewController::loadView() {
  ui::SkeletonViewController::loadView();
  finishButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  finishButton_->setTitle("Finish without learning");
  finishButton_->setTitleColor(ui::Color::whiteColor());
  finishButton_->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  finishButton_->setCornerRadius(6);
  finishButton_->setIdentifier("finishWithoutLearning");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  finishButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock())) self->finishWithoutLearning();
  });
  view()->addSubview(finishButton_);
  viewDidLayoutSubviews();
}

void DIYRemoteViewController::viewDidLayoutSubviews() {
  ui::SkeletonViewController::viewDidLayoutSubviews();
  if (!finishButton_ || !isViewLoaded()) return;
  const auto bounds = view()->bounds();
  finishButton_->setFrame(ui::Rect(20, bounds.height() / 2 + 60, std::max(0.0, bounds.width() - 40), 44));
}

void DIYRemoteViewController::setIsNewRemote(bool isNewRemote) {
  isNewRemote_ = isNewRemote;
  record("setIsNewRemote", Json(isNewRemote));
  showDetail();
}

void DIYRemoteViewController::setModel(std::shared_ptr<MVRemoteModel> model) {
  model_ = std::move(model);
  record("setModel", model_ ? Json{{"id", model_->_id.value_or("")}} : Json());
  showDetail();
}

void DIYRemoteViewController::showDetail() {
  std::string detail = isNewRemote_ ? "A new remote" : "Edits the current remote";
  if (isNewRemote_)
    detail += model_ ? " of the template \"" + model_->localeName() + "\"" : std::string(", no template");
  setDetail(detail + ".");
}

void DIYRemoteViewController::finishWithoutLearning() {
  auto store = MVDataManager::sharedManager();
  std::vector<std::shared_ptr<MVIrKey>> keys;
  int32_t machineType = 0;
  auto model = model_;
  auto edited = isNewRemote_ || !store ? nullptr : std::dynamic_pointer_cast<MVRemote>(store->curRemote());
  if (isNewRemote_) {
    machineType = model ? model->_machineType : 0;
  } else if (edited) {
    // As learning hands them on: ordinary and user-defined keys, then the
    // layout's group and macro keys.
    std::vector<std::shared_ptr<MVIrKey>> layoutKeys;
    keys = MVRemoteUtil::filterKeys(edited->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{}), &layoutKeys);
    keys.insert(keys.end(), layoutKeys.begin(), layoutKeys.end());
    model = store->getRemoteModel(edited->_model_id);
    auto machine = edited->machine();
    machineType = machine ? machine->_machineType : 0;
  }
  auto next = ui::Storyboard::instantiate("remote", "finishDiy");
  if (auto finished = std::dynamic_pointer_cast<FinishedViewController>(next)) {
    finished->setDiyKeys(std::move(keys));
    finished->setRemoteKeyChanged(false);
    finished->setMachineType(machineType);
    finished->setIsNewRemote(isNewRemote_);
    finished->setModel(model);
  }
  if (auto* navigation = navigationController()) navigation->push(next, true);
}
