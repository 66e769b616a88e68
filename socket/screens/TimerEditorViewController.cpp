// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/TimerEditorViewController.h"

#include <algorithm>

#include "platform/Strings.h"
#include "socket/screens/SocketReadBack.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/SharedViewHelpers.h"

// Carries an editor's save or delete to the socket as one replacement of its whole task list.
// sendChange reads the list the socket holds, changed() works the edit into it, and sendTasks
// sends the result. The answer updates the phone's copies through keepList, or parks the sent list
// in pending_ and arms a read-back that compares later reads with it. pending_ is shared with the
// callbacks, so an answer can still be handled once the editor is gone; the callbacks hold the
// editor itself weakly and lock it on arrival.
TimerEditorViewController::TimerEditorViewController() = default;

TimerEditorViewController::~TimerEditorViewController() = default;

// Null both when no tasks were set and when the list is empty; sendChange takes null to mean a new
// timer and skips its check that the timer still exists.
SocketTaskTime::TaskPtr TimerEditorViewController::firstEditTask() const {
  return editTasks_ && !editTasks_->empty() ? editTasks_->front() : nullptr;
}

void TimerEditorViewController::offerDelete() {
  if (!editTasks_) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The button belongs to this editor's own navigation item, so its action holds the editor
  // weakly; a strong pointer would make the two keep each other alive.
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withTitle(platform::localized("Delete"), [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock())) self->btnDeleteAction();
      }));
}

void TimerEditorViewController::chooseSignal() { socket_screens::pushRemotePicker(*this, kToastSeconds); }

void TimerEditorViewController::adoptSignal(const socket_screens::ChosenSignal& signal) {
  showSignalText(signal.text);
  infrared_ = signal.infrared;
  // Popping to the editor, rather than popping once, closes whatever stands above it, however many
  // screens the picker pushed.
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

// One match among the edited tasks is enough, so a timer made of several tasks is taken out as a
// whole by a predicate built on this. A null task matches nothing.
bool TimerEditorViewController::isEditedTask(const SocketTaskTime::TaskPtr& task) const {
  if (!task || !editTasks_) return false;
  return std::any_of(editTasks_->begin(), editTasks_->end(),
                     [&](const SocketTaskTime::TaskPtr& edited) { return edited && edited->_id_seq == task->_id_seq; });
}

// The kept tasks stay in the socket's order. With held ids 1, 2, 3, `edited` picking 2 and one
// added task N, the result is N, 1, 3 when addedFirst is set and 1, 3, N otherwise. An empty
// `edited` is tested before the call, because calling an empty std::function throws.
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
  // Shared by the two ways of ending before a send: no service for the socket, and a read that
  // failed or brought no list.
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
    // Checked before merging, since changed() would otherwise add the new version of a timer that
    // has been deleted on the socket. The timer counts as present while at least one of its tasks
    // is found.
    if (editing && std::none_of(held->begin(), held->end(), [&](const auto& t) { return self->isEditedTask(t); })) {
      if (spinner) spinner->hide(true);
      return self->closeOn(*held, platform::localized("插座上已没有这个定时任务"));
    }
    TaskList tasks = changed(*held, change);
    // Counted after the merge, so replacing one task with one in a full list still passes: one is
    // taken out and one added. A list of exactly kMaxTasks is accepted, and a refusal leaves the
    // editor open.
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
  // One immutable copy serves the send, the callback and, after a failure, pending->unconfirmed,
  // so later reads are compared with exactly what was sent.
  auto tasks = std::make_shared<const TaskList>(std::move(list));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  pending_->listShown = serviceTimerTasks_;
  // Rebuilt on each send, because an editor left open by a failure can send again.
  pending_->editedIds.clear();
  if (editTasks_)
    for (const auto& edited : *editTasks_)
      if (edited) pending_->editedIds.push_back(edited->_id_seq);
  // Numbered before the request goes out, so that the answer can be matched to this change and
  // reads issued earlier can be recognised as outdated.
  const uint64_t change = pending_->changes.sent();
  auto done = [weak, socket = socket_, pending = pending_, change, spinner, tasks, success, failure,
               madeLate](int32_t code) {
    if (spinner) spinner->hide(true);
    // The spinner is hidden first, so an answer that the sequence turns down still takes its own
    // spinner away while changing nothing else.
    if (!pending->changes.answered(change)) return;
    auto self = std::dynamic_pointer_cast<TimerEditorViewController>(weak.lock());
    auto readBack = pending->readBack.lock();
    if (code != 0) {
      // The two unanswered codes get their own words, because silence does not show whether the
      // socket took the list; other codes use the plain failure text.
      const std::string words = code == MVWiFiSocketOutletResponseUtil::kUnanswered ||
                                        code == MVWiFiSocketOutletResponseUtil::kUnansweredLocal
                                    ? socket_screens::failedWords(peer_actions::PeerAction::SocketTimerSave, code)
                                    : failure;
      if (self) {
        ui::showToast(words, self->view().get(), kToastSeconds);
      } else {
        socket_screens::sayInFront(*socket, words);  // the editor was closed before the answer
      }
      // The socket may have taken it late, or hold another list: read when
      // it is next heard from, the editor open or not.
      pending->unconfirmed = tasks;
      pending->madeLate = madeLate;
      if (!readBack) {
        readBack = makeReadBack(socket, pending, weak);
        // Pending refers to the read-back weakly since the read-back's own callback holds pending
        // strongly; the editor keeps the strong reference.
        pending->readBack = readBack;
      }
      if (self) self->readBack_ = readBack;
      readBack->arm(code);
      return;
    }
    // Also clears what an earlier failed send left behind, so its read-back cannot report a late
    // success for a list that has since been replaced.
    pending->unconfirmed.reset();
    if (readBack) readBack->disarm();
    // Done before looking at the editor, so the phone's copies follow the socket even when the
    // editor has closed.
    keepList(socket, pending, *tasks);
    if (!self) return socket_screens::sayInFront(*socket, success);
    ui::showToast(success, self->view().get(), kToastSeconds);
    if (auto* navigation = self->navigationController()) navigation->pop(true);
  };
  auto service = socket_screens::serviceFor(socket_);
  if (!service) {
    // Having no service takes the same path as a failed send: the spinner goes, the change is
    // marked answered and the read-back is armed.
    done(-1);
    return;
  }
  service->addTimerTask(*tasks, done);
}

std::shared_ptr<socket_screens::SocketReadBack> TimerEditorViewController::makeReadBack(
    const std::shared_ptr<MVWiFiSocketOutlet>& socket, const std::shared_ptr<Pending>& pending,
    std::weak_ptr<ui::ViewController> editor) {
  using Answer = socket_screens::SocketReadBack::Answer;
  return socket_screens::SocketReadBack::make(
      socket,
      [socket, pending, editor](std::function<void(Answer)> read) {
        auto service = socket_screens::serviceFor(socket);
        if (!service) return read(Answer::Unanswered);
        // Taken before the request, so a change sent while the read is under way makes its ticket
        // outdated and the old list is not judged against the new change.
        const uint64_t ticket = pending->changes.readIssued();
        service->getTimerTask([socket, pending, editor, ticket, read](int32_t answer,
                                                                      const std::optional<TaskList>& held) {
          if (answer != 0 || !held) return read(Answer::Unanswered);
          // Issued before a newer change, or while one was out.
          if (!pending->changes.current(ticket)) return read(Answer::Superseded);
          if (auto open = std::dynamic_pointer_cast<TimerEditorViewController>(editor.lock()))
            return read(open->readAfterFailure(*held) ? Answer::Settled : Answer::NotYet);
          // The editor is gone: the socket's list is kept as the phone's,
          // and a change taken late said where the user now is.
          read(settleWithoutEditor(socket, pending, *held) ? Answer::Settled : Answer::NotYet);
        });
      },
      peer_actions::PeerAction::SocketTimerSave);
}

namespace {

Json tasksJson(const SocketTaskTime::TaskList& tasks) {
  Json out = Json::array();
  // A null task still takes its place as a null value, which keeps the positions of the two lists
  // comparable.
  for (const auto& task : tasks) out.push_back(task ? task->toJsonObject() : Json());
  return out;
}

}  // namespace

// Compares contents through JSON, because the tasks read back are different objects from the ones
// sent.
bool TimerEditorViewController::takenLate(const Pending& pending, const TaskList& held) {
  return pending.unconfirmed && tasksJson(held) == tasksJson(*pending.unconfirmed);
}

bool TimerEditorViewController::editedGone(const Pending& pending, const TaskList& held) {
  // Without edited ids none_of would be true for any list, and a new timer would be reported as
  // gone. With edited id 4, held ids 2 and 5 mean gone, while 2 and 4 do not.
  if (!pending.unconfirmed || pending.editedIds.empty()) return false;
  return std::none_of(held.begin(), held.end(), [&](const SocketTaskTime::TaskPtr& task) {
    return task && std::find(pending.editedIds.begin(), pending.editedIds.end(), task->_id_seq) !=
                       pending.editedIds.end();
  });
}

bool TimerEditorViewController::settleWithoutEditor(const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                                                    const std::shared_ptr<Pending>& pending, const TaskList& held) {
  if (!pending->unconfirmed) return true;
  // Must come before editedGone, because a delete taken late satisfies both. Deleting id 4 sends 2
  // and 5; when the socket then holds 2 and 5, id 4 is missing too, yet the delete succeeded and
  // that is what has to be said.
  if (takenLate(*pending, held)) {
    pending->unconfirmed.reset();
    keepList(socket, pending, held);
    socket_screens::sayInFront(*socket, pending->madeLate);
    return true;
  }
  // A timer being edited that the socket no longer has cannot be saved:
  // the editor that asked is gone, so nothing is left to say.
  if (editedGone(*pending, held)) {
    pending->unconfirmed.reset();
    keepList(socket, pending, held);
    return true;
  }
  return false;
}

bool TimerEditorViewController::readAfterFailure(const TaskList& held) {
  if (!pending_->unconfirmed) return true;
  // Same order as in settleWithoutEditor: a late delete has to be recognised before the missing
  // timer is taken as gone.
  if (takenLate(*pending_, held)) {
    pending_->unconfirmed.reset();
    closeOn(held, pending_->madeLate);
    return true;
  }
  // A timer being edited that the socket no longer has cannot be saved.
  if (editedGone(*pending_, held)) {
    pending_->unconfirmed.reset();
    closeOn(held, platform::localized("插座上已没有这个定时任务"));
    return true;
  }
  // Not taken yet: the list sent may still reach the socket after this
  // read. The editor stays open on what was typed.
  return false;
}

void TimerEditorViewController::keepList(const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                                         const std::shared_ptr<Pending>& pending, const TaskList& held) {
  // Overwrites the contents of the shared list rather than the pointer, so the list screen sees
  // the new tasks through the list it already holds.
  if (auto shown = pending->listShown.lock()) *shown = held;
  if (auto store = MVDataManager::sharedManager())
    store->setLocalTimerTask(held, socket ? socket->_token : std::nullopt);
}

void TimerEditorViewController::closeOn(const TaskList& held, const std::string& said) {
  // Popping can release the last owner of the editor while this method is still running.
  const auto keep = weakSelf().lock();  // through its own closing
  if (readBack_) readBack_->disarm();
  // sendChange can close the editor before sendTasks has ever set this, and keepList would then
  // find no list to update.
  pending_->listShown = serviceTimerTasks_;
  keepList(socket_, pending_, held);
  auto* navigation = navigationController();
  if (!navigation) return;
  // Removes any screen above the editor first, such as an open picker, so that the next pop takes
  // away the editor itself.
  navigation->popTo(this, false);
  navigation->pop(true);
  // Shown on the screen now on top, because the editor's own view is leaving.
  if (auto below = navigation->topViewController()) ui::showToast(said, below->view().get(), kToastSeconds);
}
