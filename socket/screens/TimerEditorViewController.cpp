// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/TimerEditorViewController.h"

#include <algorithm>

#include "platform/Strings.h"
#include "socket/screens/SocketReadBack.h"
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

void TimerEditorViewController::sendTasks(TaskList list, const std::string& success, const std::string& failure,
                                          const std::string& madeLate) {
  auto tasks = std::make_shared<const TaskList>(std::move(list));
  auto spinner = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto done = [weak, spinner, tasks, success, failure, madeLate](int32_t code) {
    if (spinner) spinner->hide(true);
    auto self = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock());
    if (!self) return;
    if (code != 0) {
      ui::showToast(failure, self->view().get(), kToastSeconds);
      // The socket may have taken it late, or hold another list: read when
      // it is next heard from.
      self->unconfirmed_ = tasks;
      self->madeLate_ = madeLate;
      if (!self->readBack_) {
        self->readBack_ = socket_screens::SocketReadBack::make(self->socket_, [weak](std::function<void(bool)> read) {
          auto editor = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock());
          auto service = editor ? socket_screens::serviceFor(editor->socket_) : nullptr;
          if (!service) return read(false);
          service->getTimerTask([weak, read](int32_t answer, const std::optional<TaskList>& held) {
            const bool answered = answer == 0 && held;
            auto shown = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock());
            if (shown && answered) shown->readAfterFailure(*held);
            read(answered);
          });
        }, socket_screens::SocketReadBack::kEditorClientIdPrefix);
      }
      self->readBack_->arm();
      return;
    }
    self->unconfirmed_.reset();
    if (self->readBack_) self->readBack_->disarm();
    ui::showToast(success, self->view().get(), kToastSeconds);
    self->keepList(*tasks);
    if (auto* navigation = self->navigationController()) navigation->pop(true);
  };
  auto service = socket_screens::serviceFor(socket_);
  if (!service) {
    done(-1);
    return;
  }
  service->addTimerTask(*tasks, done);
}

namespace {

Json tasksJson(const SocketTaskTime::TaskList& tasks) {
  Json out = Json::array();
  for (const auto& task : tasks) out.push_back(task ? task->toJsonObject() : Json());
  return out;
}

}  // namespace

void TimerEditorViewController::readAfterFailure(const TaskList& held) {
  if (!unconfirmed_) return;
  const bool taken = tasksJson(held) == tasksJson(*unconfirmed_);
  unconfirmed_.reset();
  if (taken) return closeOn(held, madeLate_);
  // A timer being edited that the socket no longer has cannot be saved.
  const auto edited = firstEditTask();
  if (!edited) return;
  const bool kept = std::any_of(held.begin(), held.end(), [&](const SocketTaskTime::TaskPtr& task) {
    return task && task->_id_seq == edited->_id_seq;
  });
  if (!kept) closeOn(held, platform::localized("插座上已没有这个定时任务"));
}

void TimerEditorViewController::keepList(const TaskList& held) {
  if (serviceTimerTasks_) *serviceTimerTasks_ = held;
  if (auto store = MVDataManager::sharedManager()) store->setLocalTimerTask(held, socket_ ? socket_->_token : std::nullopt);
}

void TimerEditorViewController::closeOn(const TaskList& held, const std::string& said) {
  const auto keep = weakSelf().lock();  // through its own closing
  if (readBack_) readBack_->disarm();
  keepList(held);
  auto* navigation = navigationController();
  if (!navigation) return;
  navigation->popTo(this, false);
  navigation->pop(true);
  if (auto below = navigation->topViewController()) ui::showToast(said, below->view().get(), kToastSeconds);
}
