// SPDX-License-Identifier: GPL-3.0-or-later
// The learning cycle of the learning screen: a 30-second learn on the
// store's current emitter, started again after a 1-second pause when it ends
// early without a signal, until a signal arrives, the user cancels, the
// emitter stops being usable, the screen goes away, or the wait has lasted
// the learn time and the pause after it: then the wait ends as timed out
// (the emitter is cancelled and the screen says that no signal came, or,
// when the emitter is no longer usable, that there is no emitter).
//
// learnStatus: 0 idle, 1 waiting for a signal, 2 waiting cancelled (by the
// user, or because the screen went away). A retry runs only while the status
// is still 1 and the screen is shown; a completion runs only for the learn
// started last and never in status 2. Completion codes are not looked at: a
// signal with bytes is a signal, anything else is none.
#pragma once

#include <cstdint>
#include <memory>

#include "emitters/MVIrData.h"
#include "platform/MainQueue.h"

namespace remote {

class DIYLearningModel;

// What the cycle asks of its screen.
class DIYLearnCycleView {
 public:
  virtual ~DIYLearnCycleView() = default;
  virtual void showWaitingPopup() {}
  virtual void dismissPopupWithoutAnimation() {}
  virtual void showNoEmitterPopup() {}
  virtual void showReceivedSignal(const std::shared_ptr<MVIrData>& /*data*/) {}
  // The wait ended without a signal (its pop-up is already closed).
  virtual void showLearnTimedOut() {}
};

class DIYLearnCycle : public std::enable_shared_from_this<DIYLearnCycle> {
 public:
  static constexpr int kIdle = 0;
  static constexpr int kWaiting = 1;
  static constexpr int kCancelled = 2;
  static constexpr int32_t kLearnSeconds = 30;
  static constexpr int64_t kRetryMs = 1000;
  // How long one wait lasts at most: the learn time of the emitter, which
  // then ends its learn, and the pause after it.
  static constexpr int64_t kWaitMs = kLearnSeconds * 1000 + kRetryMs;

  // Both held weakly; the model (may be none) loses its chosen key and its
  // picker list at every start.
  DIYLearnCycle(std::weak_ptr<DIYLearnCycleView> view, std::weak_ptr<DIYLearningModel> model);
  ~DIYLearnCycle();

  int learnStatus() const { return status_; }
  // The start button, and every retry.
  void start();
  // "Cancel" of the waiting pop-up: status 2 and the emitter cancelled.
  void cancelByUser();
  // The screen is shown (again): retries may run.
  void screenAppeared() { onScreen_ = true; }
  // The screen went away: a running learn is stopped as by "Cancel" and its
  // pop-up closed without animation; no retry runs until it is shown again.
  void stop();

 private:
  void completed(uint64_t learn, const std::shared_ptr<MVIrData>& data);
  void retry(uint64_t learn);
  void timedOut();

  std::weak_ptr<DIYLearnCycleView> view_;
  std::weak_ptr<DIYLearningModel> model_;
  int status_ = kIdle;
  bool onScreen_ = true;
  uint64_t learn_ = 0;  // the learn started last
  platform::CancelHandle pendingRetry_;
  platform::CancelHandle waitEnd_;
};

}  // namespace remote
