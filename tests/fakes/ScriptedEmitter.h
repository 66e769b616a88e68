// SPDX-License-Identifier: GPL-3.0-or-later
// An emitter whose answers a test scripts: the start code of each send, and
// completions delivered on command, on the main thread or on another thread;
// and scripted learns: the start code of each learn and completions delivered
// on the main queue. It stands in for emitters that are not the audio dongle
// (smart sockets, the home hub) in the sender's tests, and for an emitter
// whose learn answers a test decides.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "emitters/MVIrDevice.h"
#include "platform/Types.h"

namespace fakes {

class ScriptedEmitter : public MVIrDevice {
 public:
  struct Sent {
    int32_t freq;
    Bytes blob;
    Date at;        // the main queue's time of the call
    int startCode;  // what sendIR answered
  };

  ~ScriptedEmitter() override;

  // Start codes of the next sends, in order; kOk once the script is used up.
  void scriptStartCodes(std::vector<int> codes);
  // Called inside sendIR (after the call is recorded), e.g. to re-enter the sender.
  std::function<void()> onSend;
  // Answer of isConnected().
  void setConnected(bool connected);
  // Completes the oldest accepted send still open with `code`; on another
  // thread (joined before this returns) when `otherThread`. False when none is open.
  bool completeNext(int code = kDone, bool otherThread = false);

  // Start codes of the next learns, in order; kOk once the script is used up.
  void scriptLearnStartCodes(std::vector<int> codes);
  // Delivers, on the main queue, the completion of the oldest accepted learn
  // still open. False when none is open.
  bool completeLearn(std::shared_ptr<MVIrData> data, int code = kDone);
  int learnCount() const;  // learnIR calls, accepted or not
  size_t openLearns() const;

  std::vector<Sent> sent() const;
  size_t openSends() const;
  int cancelCount() const;
  int closeCount() const;

  int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) override;
  int learnIR(int32_t seconds, MVIrCompletion completion) override;
  void cancel() override;
  void close() override;
  int64_t deviceType() const override { return 4; }
  bool supportLearning() const override { return true; }
  bool isConnected() const override;

 private:
  mutable std::mutex mutex_;
  std::deque<int> startCodes_;
  std::vector<Sent> sent_;
  std::deque<MVIrCompletion> open_;
  std::deque<int> learnStartCodes_;
  std::deque<MVIrCompletion> openLearns_;
  int learns_ = 0;
  bool connected_ = true;
  int cancels_ = 0;
  int closes_ = 0;
};

}  // namespace fakes
