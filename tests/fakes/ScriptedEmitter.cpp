// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/ScriptedEmitter.h"

#include "platform/MainQueue.h"

namespace fakes {

// Plays back scripted start codes for sends and learns, and holds the completions of accepted
// calls in two queues until the test releases them, oldest first. One mutex guards the scripts,
// the queues, the counters and the connection flag; onSend and the completions run outside it. A
// send's completion runs before completeNext returns, while a learn's completion is posted to the
// main queue.
ScriptedEmitter::~ScriptedEmitter() = default;

void ScriptedEmitter::scriptStartCodes(std::vector<int> codes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces whatever was left of an earlier script rather than adding to it.
  startCodes_.assign(codes.begin(), codes.end());
}

void ScriptedEmitter::setConnected(bool connected) {
  std::lock_guard<std::mutex> lock(mutex_);
  connected_ = connected;
}

bool ScriptedEmitter::isConnected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connected_;
}

int ScriptedEmitter::sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) {
  int code = kOk;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With a script of {7}, the first send answers 7 and the second falls back to kOk.
    if (!startCodes_.empty()) {
      code = startCodes_.front();
      startCodes_.pop_front();
    }
    sent_.push_back({freq, blob, platform::mainQueue().now(), code});
    // A refused send is recorded in sent_ but its completion is dropped, so openSends() can be
    // smaller than the number of sends.
    if (code == kOk) open_.push_back(std::move(completion));
  }
  // Must run after the lock is released, since the mutex is not recursive and the hook may call
  // back in. The completion is already queued, so the hook can even finish this send before sendIR
  // returns.
  if (onSend) onSend();
  return code;
}

void ScriptedEmitter::scriptLearnStartCodes(std::vector<int> codes) {
  std::lock_guard<std::mutex> lock(mutex_);
  learnStartCodes_.assign(codes.begin(), codes.end());
}

int ScriptedEmitter::learnIR(int32_t, MVIrCompletion completion) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++learns_;
  int code = kOk;
  if (!learnStartCodes_.empty()) {
    code = learnStartCodes_.front();
    learnStartCodes_.pop_front();
  }
  if (code == kOk) openLearns_.push_back(std::move(completion));
  return code;
}

bool ScriptedEmitter::completeLearn(std::shared_ptr<MVIrData> data, int code) {
  MVIrCompletion completion;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (openLearns_.empty()) return false;
    completion = std::move(openLearns_.front());
    openLearns_.pop_front();
  }
  if (completion) {
    // A true result means that a learn was taken off the queue, not that its completion has run.
    platform::mainQueue().async([completion, data = std::move(data), code]() { completion(data, code); });
  }
  return true;
}

int ScriptedEmitter::learnCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return learns_;
}

size_t ScriptedEmitter::openLearns() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return openLearns_.size();
}

// Only counts the call. Open sends and learns stay queued, so the test still decides when they
// complete.
void ScriptedEmitter::cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++cancels_;
}

void ScriptedEmitter::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++closes_;
  connected_ = false;
}

bool ScriptedEmitter::completeNext(int code, bool otherThread) {
  MVIrCompletion completion;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_.empty()) return false;
    completion = std::move(open_.front());
    open_.pop_front();
  }
  // An accepted send without a callback still counts as completed.
  if (!completion) return true;
  if (otherThread) {
    // Capturing the local completion by reference is sound only because the thread is joined
    // before the function returns.
    std::thread worker([&completion, code]() { completion(nullptr, code); });
    worker.join();
  } else {
    completion(nullptr, code);
  }
  return true;
}

std::vector<ScriptedEmitter::Sent> ScriptedEmitter::sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

size_t ScriptedEmitter::openSends() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_.size();
}

int ScriptedEmitter::cancelCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cancels_;
}

int ScriptedEmitter::closeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}

}  // namespace fakes
