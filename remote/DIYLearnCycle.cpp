// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/DIYLearnCycle.h"

#include "emitters/MVIrDevice.h"
#include "remote/DIYLearningModel.h"
#include "store/MVDataManager.h"

namespace remote {

// Runs learns on the store's current emitter one after another and tells the screen how the wait
// ends. start() opens the wait, arms its end timer and begins a learn; the completion either shows
// the signal or schedules a retry, which calls start() again. Each learn has a number, and
// completions and retries with an outdated number are dropped. The callbacks hold the cycle
// weakly, so a shared_ptr must own it before start() is called, or they do nothing.
DIYLearnCycle::DIYLearnCycle(std::weak_ptr<DIYLearnCycleView> view, std::weak_ptr<DIYLearningModel> model)
    : view_(std::move(view)), model_(std::move(model)) {}

DIYLearnCycle::~DIYLearnCycle() {
  pendingRetry_.cancel();
  waitEnd_.cancel();
}

void DIYLearnCycle::start() {
  pendingRetry_.cancel();
  if (auto model = model_.lock()) model->clearChosenKeyAndList();
  auto store = MVDataManager::sharedManager();
  auto device = store ? store->device() : nullptr;
  const bool usable = store && device && store->isConnected() && !store->isEarphone;
  auto view = view_.lock();
  if (!usable) {
    // Reached by a retry that finds the emitter gone: the waiting pop-up is closed before the
    // other one is shown.
    if (status_ == kWaiting) {
      if (view) view->dismissPopupWithoutAnimation();
      status_ = kIdle;
      waitEnd_.cancel();
    }
    if (view) view->showNoEmitterPopup();
    return;
  }
  // A retry comes in with the status still waiting, so the pop-up is not shown twice and the end
  // timer is not restarted: 30 * 1000 + 1000 = 31000 ms cover all learns of one wait together.
  if (status_ != kWaiting) {
    status_ = kWaiting;
    std::weak_ptr<DIYLearnCycle> weak = weak_from_this();
    waitEnd_.cancel();
    waitEnd_ = platform::mainQueue().after(kWaitMs, [weak]() {
      if (auto self = weak.lock()) self->timedOut();
    });
    if (view) view->showWaitingPopup();
  }
  // Raised before the learn begins, so a completion of the learn before it no longer matches.
  const uint64_t learn = ++learn_;
  std::weak_ptr<DIYLearnCycle> weak = weak_from_this();
  const int answer = device->learnIR(kLearnSeconds, [weak, learn](std::shared_ptr<MVIrData> data, int) {
    if (auto self = weak.lock()) self->completed(learn, data);
  });
  if (answer != MVIrDevice::kOk) {
    device->cancel();
    if (auto v = view_.lock()) v->dismissPopupWithoutAnimation();
    status_ = kIdle;
    waitEnd_.cancel();
  }
}

void DIYLearnCycle::completed(uint64_t learn, const std::shared_ptr<MVIrData>& data) {
  // A late completion of a learn already replaced by a newer one, or of a
  // cancelled wait, changes nothing.
  if (learn != learn_ || status_ == kCancelled) return;
  if (DIYLearningModel::hasSignal(data)) {
    auto view = view_.lock();
    if (view) view->dismissPopupWithoutAnimation();
    status_ = kIdle;
    waitEnd_.cancel();
    if (view) view->showReceivedSignal(data);
    return;
  }
  std::weak_ptr<DIYLearnCycle> weak = weak_from_this();
  pendingRetry_.cancel();
  pendingRetry_ = platform::mainQueue().after(kRetryMs, [weak, learn]() {
    if (auto self = weak.lock()) self->retry(learn);
  });
}

void DIYLearnCycle::retry(uint64_t learn) {
  if (learn != learn_ || status_ != kWaiting || !onScreen_) return;
  start();
}

void DIYLearnCycle::timedOut() {
  if (status_ != kWaiting) return;
  // The learn running now, if any, is let go: its completion is not awaited.
  status_ = kIdle;
  // The idle status alone would not keep a late completion out, since completed() refuses only the
  // cancelled status; the new number does.
  ++learn_;
  pendingRetry_.cancel();
  auto store = MVDataManager::sharedManager();
  auto device = store ? store->device() : nullptr;
  if (device) device->cancel();
  // An emitter that went away during the wait (its retry falls on the end of
  // the wait) is told as gone, not as a wait that heard nothing.
  const bool usable = store && device && store->isConnected() && !store->isEarphone;
  if (auto view = view_.lock()) {
    view->dismissPopupWithoutAnimation();
    if (usable)
      view->showLearnTimedOut();
    else
      view->showNoEmitterPopup();
  }
}

void DIYLearnCycle::cancelByUser() {
  // Set before the emitter is cancelled, so a completion that the cancelling brings about is
  // ignored.
  status_ = kCancelled;
  pendingRetry_.cancel();
  waitEnd_.cancel();
  auto store = MVDataManager::sharedManager();
  if (auto device = store ? store->device() : nullptr) device->cancel();
}

void DIYLearnCycle::stop() {
  onScreen_ = false;
  pendingRetry_.cancel();
  waitEnd_.cancel();
  // With no wait running, the status, the emitter and the pop-ups are left as they are.
  if (status_ != kWaiting) return;
  status_ = kCancelled;
  auto store = MVDataManager::sharedManager();
  if (auto device = store ? store->device() : nullptr) device->cancel();
  if (auto view = view_.lock()) view->dismissPopupWithoutAnimation();
}

}  // namespace remote
