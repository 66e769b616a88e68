// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/TimerEditorViewController.h"

#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/SharedViewHelpers.h"

TimerEditorViewController::TimerEditorViewController() = default;

TimerEditorViewController::~TimerEditorViewController() = default;

SocketTaskTime::TaskPtr TimerEditorViewController::firstEditTask() const {
  return editTasks_ && !editTasks_->empty() ? editTasks_->front() : nullptr;
}

void TimerEditorViewController::offerDelete() {
  if (!editTasks_) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withTitle(platform::localized("Delete"), [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock())) self->btnDeleteAction();
      }));
}

void TimerEditorViewController::chooseSignal() { socket_screens::pushRemotePicker(*this, kToastSeconds); }

void TimerEditorViewController::adoptSignal(const socket_screens::ChosenSignal& signal) {
  showSignalText(signal.text);
  infrared_ = signal.infrared;
  if (auto* navigation = navigationController()) navigation->popTo(this, true);
}

void TimerEditorViewController::didSelectRemote(const std::shared_ptr<MVRemote>& remote,
                                                const std::shared_ptr<MVIrKey>& key) {
  adoptSignal(socket_screens::signalOfKey(remote, key));
}

void TimerEditorViewController::didSelectAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote,
                                                            const std::shared_ptr<MVIrKey>& key, int power) {
  adoptSignal(socket_screens::signalOfAirPower(remote, key, power));
}

TimerEditorViewController::TaskList TimerEditorViewController::tasksWithout(
    const std::function<bool(const SocketTaskTime::TaskPtr&)>& edited) const {
  TaskList kept;
  if (!serviceTimerTasks_) return kept;
  for (const auto& task : *serviceTimerTasks_) {
    if (!edited(task)) kept.push_back(task);
  }
  return kept;
}

void TimerEditorViewController::sendTasks(TaskList list, const std::string& success, const std::string& failure) {
  auto tasks = std::make_shared<const TaskList>(std::move(list));
  auto spinner = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto done = [weak, spinner, tasks, success, failure](int32_t code) {
    if (spinner) spinner->hide(true);
    auto self = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock());
    if (!self) return;
    if (code != 0) {
      ui::showToast(failure, self->view().get(), kToastSeconds);
      return;
    }
    ui::showToast(success, self->view().get(), kToastSeconds);
    if (self->serviceTimerTasks_) *self->serviceTimerTasks_ = *tasks;
    if (auto store = MVDataManager::sharedManager()) {
      store->setLocalTimerTask(*tasks, self->socket_ ? self->socket_->_token : std::nullopt);
    }
    if (auto* navigation = self->navigationController()) navigation->pop(true);
  };
  auto service = socket_screens::serviceFor(socket_);
  if (!service) {
    done(-1);
    return;
  }
  service->addTimerTask(*tasks, done);
}
