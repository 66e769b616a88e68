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

bool TimerEditorViewController::isEditedTask(const SocketTaskTime::TaskPtr& task) const {
  if (!task || !editTasks_) return false;
  return std::any_of(editTasks_->begin(), editTasks_->end(),
                     [&](const SocketTaskTime::TaskPtr& edited) { return edited && edited->_id_seq == task->_id_seq; });
}

TimerEditorViewController::TaskList TimerEditorViewController::changed(const TaskList& held, const ListChange& change) {
  TaskList kept;
  for (const auto& task : held) {
    if (!change.edited || !change.edited(task)) kept.push_back(task);
  }
  TaskList out = change.addedFirst ? change.added : kept;
  const TaskList& rest = change.addedFirst ? kept : change.added;
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void TimerEditorViewController::sendChange(ListChange change, peer_actions::PeerAction action) {
  using peer_actions::Said;
  const std::string success = peer_actions::said(action, Said::Succeeded);
  const std::string failure = peer_actions::said(action, Said::Failed);
  const std::string madeLate = peer_actions::said(action, Said::MadeLate);
  auto spinner = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto service = socket_screens::serviceFor(socket_);
  auto unread = [weak, spinner, failure] {
    if (spinner) spinner->hide(true);
    auto self = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock());
    // Nothing was sent: the socket keeps what it had.
    if (self) ui::showToast(failure, self->view().get(), kToastSeconds);
  };
  if (!service) return unread();
  // What the socket holds now is what the change is made over: another
  // phone's change made while this editor was open stays.
  service->getTimerTask([weak, spinner, unread, change = std::move(change), success, failure,
                         madeLate](int32_t code, const std::optional<TaskList>& held) {
    auto self = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock());
    if (!self) {
      if (spinner) spinner->hide(true);
      return;
    }
    if (code != 0 || !held) return unread();
    const bool editing = self->firstEditTask() != nullptr;
    if (editing && std::none_of(held->begin(), held->end(), [&](const auto& t) { return self->isEditedTask(t); })) {
      if (spinner) spinner->hide(true);
      return self->closeOn(*held, platform::localized("插座上已没有这个定时任务"));
    }
    TaskList tasks = changed(*held, change);
    if (tasks.size() > SocketTaskTime::kMaxTasks) {
      if (spinner) spinner->hide(true);
      ui::showToast(platform::localized("定时任务数量达到插座上限，请先删除一些定时任务！"), self->view().get(),
                    kToastSeconds);
      return;
    }
    self->sendTasks(std::move(tasks), spinner, success, failure, madeLate);
  });
}

void TimerEditorViewController::sendTasks(TaskList list, std::shared_ptr<ui::ProgressHUD> spinner,
                                          const std::string& success, const std::string& failure,
                                          const std::string& madeLate) {
  auto tasks = std::make_shared<const TaskList>(std::move(list));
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
        using Answer = socket_screens::SocketReadBack::Answer;
        self->readBack_ = socket_screens::SocketReadBack::make(self->socket_, [weak](std::function<void(Answer)> read) {
          auto editor = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock());
          auto service = editor ? socket_screens::serviceFor(editor->socket_) : nullptr;
          if (!service) return read(Answer::Unanswered);
          service->getTimerTask([weak, read](int32_t answer, const std::optional<TaskList>& held) {
            if (answer != 0 || !held) return read(Answer::Unanswered);
            auto shown = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock());
            read(shown && !shown->readAfterFailure(*held) ? Answer::NotYet : Answer::Settled);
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

bool TimerEditorViewController::readAfterFailure(const TaskList& held) {
  if (!unconfirmed_) return true;
  if (tasksJson(held) == tasksJson(*unconfirmed_)) {
    unconfirmed_.reset();
    closeOn(held, madeLate_);
    return true;
  }
  // A timer being edited that the socket no longer has cannot be saved.
  if (firstEditTask() &&
      std::none_of(held.begin(), held.end(), [&](const auto& task) { return isEditedTask(task); })) {
    unconfirmed_.reset();
    closeOn(held, platform::localized("插座上已没有这个定时任务"));
    return true;
  }
  // Not taken yet: the list sent may still reach the socket after this
  // read. The editor stays open on what was typed.
  return false;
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
