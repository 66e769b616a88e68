// SPDX-License-Identifier: GPL-3.0-or-later
// The operation half of the accessory driver: the serial queue of single
// writes and reads with their retries, the task time-outs, and the
// operations with their completions.
#include <algorithm>

#include "emitters/MVBlueLeIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/MorvekDevUtil.h"

// ---------------------------------------------------------------- queue

MVBlueLeIrDevice::OpPtr MVBlueLeIrDevice::takeOperation() {
  // Reuses an operation that onOperationFinish() has reset and parked, and allocates one only when
  // none is parked.
  if (cachedOperationQuene_.empty()) return std::make_shared<MVBlueOperation_>();
  auto op = cachedOperationQuene_.front();
  cachedOperationQuene_.pop_front();
  return op;
}

void MVBlueLeIrDevice::requestWrite(const Bytes& frame) {
  auto op = takeOperation();
  op->isRead = false;
  op->value = frame;
  op->delay = 5;
  operationQuene_.push_back(op);
  // Only an operation that enters an empty queue is started here. With another one ahead, the new
  // entry waits until that one has been popped and executeNext() runs again.
  if (operationQuene_.size() == 1) executeNext();
}

void MVBlueLeIrDevice::requestRead(bool ignoreResult, int delay) {
  auto op = takeOperation();
  op->isRead = true;
  op->ignoreResult = ignoreResult;
  op->delay = delay;
  operationQuene_.push_back(op);
  if (operationQuene_.size() == 1) executeNext();
}

void MVBlueLeIrDevice::executeNext() {
  // Nothing is issued in state 0 or 1, so a caller has to enter its task state, 2 to 9, before it
  // queues a command.
  if (!isConnected() || operationQuene_.empty() || state_ < 2 || state_ > 9) return;
  auto op = operationQuene_.front();
  // Keeps the head from being issued twice while its result is pending; onExecuted() and
  // retryLast() clear the flag.
  if (op->runing) return;
  op->runing = true;
  if (op->isRead) {
    doRead(op);
  } else {
    doWrite(op);
  }
}

void MVBlueLeIrDevice::doWrite(const OpPtr& op) {
  // The delay travels with the operation; the write happens at once.
  if (op->value.empty() || !bleDevice_ || !txChar_ || state_ < 2 || state_ > 9) return;
  bleDevice_->writeValue(op->value, txChar_);
}

void MVBlueLeIrDevice::doRead(const OpPtr&) {
  // With notifications the next notification is the answer.
  if (ntChar_ || !rxChar_ || !bleDevice_) return;
  bleDevice_->readValue(rxChar_);
}

// Takes the outcome of the operation at the head of the queue. It is matched by kind alone, so a
// read result that arrives while a write is at the head fails the whole task instead of being
// credited to the wrong operation.
void MVBlueLeIrDevice::onExecuted(bool isRead, bool success, std::optional<Bytes> value) {
  auto head = operationQuene_.empty() ? nullptr : operationQuene_.front();
  // A write reported without a value takes the bytes that were queued, so the emptiness test below
  // does not turn a successful write into a retry.
  if (!isRead && !value && head) value = head->value;
  const bool usable = value && success && !value->empty();
  if (!head || head->isRead != isRead) {
    onOperationFail();
    return;
  }
  head->runing = false;
  // Tested before ignoreResult: even an operation whose answer is discarded must succeed with a
  // non-empty value, or it is retried.
  if (!usable) {
    retryLast();
  } else if (head->ignoreResult) {
    onOperationFinish();
    executeNext();
  } else if (isRead) {
    onRead(head, *value);
  } else {
    onWrite(head, *value);
  }
}

// Issues the head again or gives it up. Reads are limited by time, since an answer may take as
// long as the task allows; writes are limited by count.
void MVBlueLeIrDevice::retryLast() {
  if (operationQuene_.empty()) return;
  auto head = operationQuene_.front();
  bool again = false;
  if (head->isRead) {
    // A learn polls for as long as its caller asked; other reads stop kTaskSeconds after
    // startTask() set taskStartTime_. The limit is in seconds, hence the factor 1000 against
    // nowMs().
    const int64_t limit = (state_ == 5 && learnTask_) ? learnTask_->timeout : kTaskSeconds;
    again = nowMs() - taskStartTime_ < limit * 1000;
  } else {
    // Counting from 0, the values 0 to 4 pass, which gives five retries after the first attempt.
    again = head->reteyCount <= 4;
  }
  if (again) {
    ++head->reteyCount;
    head->runing = false;
    executeNext();
    return;
  }
  // The dead operation is popped before the failure is handled, because onOperationFail() may
  // start a download again and queue new writes, which must not end up behind it.
  onOperationFinish();
  onOperationFail();
}

void MVBlueLeIrDevice::onOperationFinish() {
  if (operationQuene_.empty()) return;
  auto op = operationQuene_.front();
  operationQuene_.pop_front();
  // Parks at most four finished operations: with three in the cache one more is added, with four
  // the operation is simply released.
  if (cachedOperationQuene_.size() <= 3) {
    op->reset();
    cachedOperationQuene_.push_back(op);
  }
}

// Ends the task that the current state stands for. An upgrade reports its own failure, a download
// may be tried once more, and every other state goes through cancel().
void MVBlueLeIrDevice::onOperationFail() {
  cancelTaskTimer();
  if (state_ == 9) {
    onUpgradeFirmwareFail(kTransferFailed);
  } else if (state_ == 3) {
    onDownloadFail(kTransferFailed);
  } else {
    cancel();
  }
}

// ---------------------------------------------------------------- tasks

void MVBlueLeIrDevice::startTask(int seconds) {
  // One timer serves all tasks, so starting a task replaces the time-out of the previous one.
  cancelTaskTimer();
  // The weak reference lets the device be destroyed while the timer is pending; the callback then
  // does nothing.
  auto weak = weakSelf();
  taskTimer_ = platform::mainQueue().after(static_cast<int64_t>(seconds) * 1000, [weak]() {
    if (auto self = weak.lock()) {
      // The handle of the timer that has just fired is dropped first, so cancelTaskTimer() inside
      // onOperationFail() works on an empty one.
      self->taskTimer_ = {};
      self->onOperationFail();
    }
  });
  taskStartTime_ = nowMs();
}

void MVBlueLeIrDevice::cancelTaskTimer() {
  taskTimer_.cancel();
  taskTimer_ = {};
}

// Completes the tasks that are over once their data is written: send, download and upgrade. Other
// states are left untouched here.
void MVBlueLeIrDevice::onWriteFinish() {
  switch (state_) {
    case 4: {
      enterIdle();
      // The callback is moved out and the member cleared before the call. A callback that starts
      // another send stores a new irCallback_, which clearing afterwards would wipe out.
      auto cb = std::move(irCallback_);
      irCallback_ = nullptr;
      if (cb) cb(nullptr, kDone);
      break;
    }
    case 3:
      onDownloadSuccess();
      break;
    case 9: {
      enterIdle();
      auto cb = std::move(upgradeFirmwareCallback_);
      upgradeFirmwareCallback_ = nullptr;
      // Told on the main queue, behind the progress reports already posted.
      if (cb) platform::mainQueue().async([cb]() { cb(0, 100); });
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------- send and learn

int MVBlueLeIrDevice::sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) {
  if (state_ != 1) return state_ == 4 ? kBusy : kNotIdle;
  // The state is claimed before the payload is built, so the refusal below has to go back through
  // enterIdle().
  state_ = 4;
  auto payload = MorvekDevUtil::blueIrOut(0, freq, blob);
  if (!payload || payload->size() <= 3) {
    enterIdle();
    return kBadData;
  }
  // Stored only once the payload is accepted, so a refused send never calls its completion.
  irCallback_ = std::move(completion);
  startTask(kSendSeconds);
  const auto n = payload->size();
  // The payload size follows the command byte, low byte first: 300 bytes (0x012C) are announced as
  // 44, 1.
  writeData({20, static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF)}, *payload);
  return kOk;
}

int MVBlueLeIrDevice::learnIR(int32_t seconds, MVIrCompletion completion) {
  if (state_ != 1) return state_ == 5 ? kBusy : kNotIdle;
  state_ = 5;
  // The same number of seconds drives the task timer and, through learnTask_->timeout, the read
  // retries in retryLast().
  learnTask_ = MVBlueIRLearningTask_{seconds, 0, 0};
  irCallback_ = std::move(completion);
  // onLearnIrDone() uses readLength_ as its bound on rxBuffer_, so a count left from an earlier
  // read must not survive into this learn.
  readLength_ = 0;
  startTask(seconds);
  writeCmd({21});
  return kOk;
}

void MVBlueLeIrDevice::onLearnIrDone() {
  auto cb = std::move(irCallback_);
  irCallback_ = nullptr;
  std::shared_ptr<MVIrData> data;
  if (learnTask_ && learnTask_->length >= 1) {
    // Takes no more than was both announced and received: a length of 200 with readLength_ at 180
    // passes on 180 bytes.
    const size_t n = std::min(static_cast<size_t>(learnTask_->length), readLength_);
    data = MorvekDevUtil::blueIrIn(learnTask_->freq, Bytes(rxBuffer_.begin(), rxBuffer_.begin() + static_cast<std::ptrdiff_t>(n)));
  }
  learnTask_.reset();
  // The signal has been extracted by now, and the callback runs only after the device has been
  // reset.
  reset();
  if (cb) cb(data, data ? kDone : kNoUsableSignal);
}

// ---------------------------------------------------------------- downloads

bool MVBlueLeIrDevice::addRemote(const std::shared_ptr<MVLiteRemote>& remote, MVBlueDownloadCallback callback) {
  if (!remote || (state_ != 1 && state_ != 3)) return false;
  state_ = 3;
  downloadRemotes_.push_back(MVBlueRemoteDownloadTask_{0, 0, remote->storeLoc, remote, std::move(callback)});
  downloadNextRemote();
  return true;
}

bool MVBlueLeIrDevice::addRemoteList(const std::vector<std::shared_ptr<MVLiteRemote>>& remotes,
                                     MVBlueDownloadCallback callback) {
  if (remotes.empty() || (state_ != 1 && state_ != 3)) return false;
  bool any = false;
  for (const auto& r : remotes) {
    if (!r) continue;
    downloadRemotes_.push_back(MVBlueRemoteDownloadTask_{0, 0, r->storeLoc, r, callback});
    any = true;
  }
  // A list of nothing but null entries is refused with the state unchanged, which is why state 3
  // is entered only below.
  if (!any) return false;
  state_ = 3;
  downloadNextRemote();
  return true;
}

bool MVBlueLeIrDevice::replaceAllRemote(const std::vector<std::shared_ptr<MVLiteRemote>>& remotes,
                                        MVBlueDownloadCallback callback) {
  if (remotes.empty() || state_ != 1) return false;
  state_ = 3;
  for (const auto& r : remotes) {
    if (r) downloadRemotes_.push_back(MVBlueRemoteDownloadTask_{0, 0, r->storeLoc, r, callback});
  }
  // deleteAllRemote() accepts state 3 for this call and moves on to state 8. The remotes queued
  // above wait for the deletion; if it is cancelled, cancel() fails them all.
  return deleteAllRemote(nullptr);
}

// Works on the front of the queue, which stays there during its transfer and is removed by
// onDownloadSuccess() or onDownloadFail(). An empty queue ends the download state through reset().
bool MVBlueLeIrDevice::downloadNextRemote() {
  cancelTaskTimer();
  if (state_ != 3) return false;
  if (downloadRemotes_.empty()) {
    reset();
  } else {
    downloadRemote(downloadRemotes_.front());
  }
  return true;
}

void MVBlueLeIrDevice::downloadRemote(MVBlueRemoteDownloadTask_& task) {
  auto image = MorvekDevUtil::buildBlueRemote(0, 0, task.remote);
  if (state_ != 3) return;
  if (task.mode != 0 || !image || image->empty()) {
    // `task` refers to the front entry, which onDownloadFail() moves out and pops, so it must not
    // be used after this call.
    onDownloadFail(kDownloadNoImage);
    return;
  }
  startTask(kDownloadSeconds);
  const auto& r = *task.remote;
  // A location outside 1 to 4 falls back to the machine type's default: storeLoc 0 with type 2
  // gives 3.
  const int loc = (task.storeLoc >= 1 && task.storeLoc <= 4) ? task.storeLoc : MVLiteRemote::getDefaultStoreLocation(r.type);
  const auto n = image->size();
  writeData({19, static_cast<uint8_t>(r.extra_flag & 0xFF), static_cast<uint8_t>(loc), static_cast<uint8_t>(r.type),
             static_cast<uint8_t>(r.kind), static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF)},
            *image);
}

void MVBlueLeIrDevice::onDownloadSuccess() {
  cancelTaskTimer();
  if (downloadRemotes_.empty()) {
    downloadNextRemote();
    return;
  }
  // The entry leaves the queue before its callback runs, so a callback that adds remotes finds the
  // finished one gone.
  auto task = std::move(downloadRemotes_.front());
  downloadRemotes_.pop_front();
  const int loc = (task.storeLoc >= 1 && task.storeLoc <= 4)
                      ? task.storeLoc
                      : MVLiteRemote::getDefaultStoreLocation(task.remote ? task.remote->type : 0);
  if (task.callback) task.callback(task.remote ? task.remote->_id : std::nullopt, loc, 0);
  downloadNextRemote();
}

void MVBlueLeIrDevice::onDownloadFail(int code) {
  // Callbacks read 0 as success, so a failure must never carry it.
  if (code == 0) code = -1;
  cancelTaskTimer();
  if (downloadRemotes_.empty()) {
    downloadNextRemote();
    return;
  }
  auto& head = downloadRemotes_.front();
  // A failed transfer gets one more try with the entry still at the front; the second failure
  // removes it and reports the code.
  if (code == kTransferFailed && head.retryCount == 0) {
    ++head.retryCount;
    downloadRemote(head);
    return;
  }
  auto task = std::move(head);
  downloadRemotes_.pop_front();
  if (task.callback) task.callback(task.remote ? task.remote->_id : std::nullopt, task.storeLoc, code);
  // After kAccessoryFailed the remaining remotes are not started from here.
  if (code != kAccessoryFailed) downloadNextRemote();
}

void MVBlueLeIrDevice::onCancelDownload(int code) {
  if (code == 0) code = -1;
  // Every queued remote is failed in queue order, and none of them starts a
  // transfer on the way.
  auto tasks = std::move(downloadRemotes_);
  // A moved-from deque has no guaranteed contents; clearing it makes the queue certainly empty
  // before the callbacks run.
  downloadRemotes_.clear();
  cancelTaskTimer();
  for (auto& task : tasks) {
    if (task.callback) task.callback(task.remote ? task.remote->_id : std::nullopt, task.storeLoc, code);
  }
  reset();
}

// ---------------------------------------------------------------- other operations

bool MVBlueLeIrDevice::deleteRemote(int machineType, int storeLoc, MVBlueBoolCallback callback) {
  if (state_ != 1) return false;
  state_ = 8;
  deleteRemoteCallback_ = std::move(callback);
  startTask(kTaskSeconds);
  const int loc = (storeLoc >= 1 && storeLoc <= 4) ? storeLoc : MVLiteRemote::getDefaultStoreLocation(machineType);
  writeCmd({17, static_cast<uint8_t>(machineType), static_cast<uint8_t>(loc)});
  return true;
}

bool MVBlueLeIrDevice::deleteAllRemote(MVBlueBoolCallback callback) {
  if (state_ != 1 && state_ != 3) return false;
  state_ = 8;
  deleteRemoteCallback_ = std::move(callback);
  startTask(kTaskSeconds);
  writeCmd({18});
  return true;
}

bool MVBlueLeIrDevice::rename(const std::string& name, MVBlueBoolCallback callback) {
  const Bytes payload = truncateName(name);
  if (payload.empty() || state_ != 1) return false;
  state_ = 7;
  renameDeviceCallback_ = std::move(callback);
  startTask(kTaskSeconds);
  writeCmd(payload);
  return true;
}

void MVBlueLeIrDevice::alarm(bool on) {
  if (state_ != 1) return;
  // State 6 lets executeNext() issue the command. No timer is started and no callback is kept for
  // it.
  state_ = 6;
  writeCmd({22, static_cast<uint8_t>(on ? 1 : 0)});
}

void MVBlueLeIrDevice::pindle(bool on) {
  if (state_ != 1) return;
  state_ = 6;
  writeCmd({24, static_cast<uint8_t>(on ? 1 : 0)});
}

void MVBlueLeIrDevice::readVersionInfo() {
  if (state_ != 1) return;
  state_ = 2;
  startTask(kTaskSeconds);
  writeCmd({23});
}

bool MVBlueLeIrDevice::upgradeFirmware(const Bytes& file, MVBlueFirmwareCallback callback) {
  if (state_ != 1 || file.size() < kMinFirmware || file.size() > kMaxFirmware) return false;
  state_ = 9;
  upgradeFirmwareCallback_ = std::move(callback);
  // Each upgrade gets its own number, which its progress reports carry, so reports of an earlier
  // upgrade can be told apart.
  firmwareLiveGeneration_ = ++firmwareGeneration_;
  // The first four bytes of the file travel in the command itself, so the announced length and the
  // data cover only the rest.
  const size_t body = file.size() - 4;
  startTask(kTaskSeconds);
  writeData({32, static_cast<uint8_t>(body & 0xFF), static_cast<uint8_t>((body >> 8) & 0xFF), file[0], file[1], file[2],
             file[3]},
            Bytes(file.begin() + 4, file.end()));
  return true;
}

void MVBlueLeIrDevice::reportFirmwareProgress() {
  if (!upgradeFirmwareCallback_ || currentPageCount_ == 0) return;
  const uint64_t pages = currentPageCount_;
  const uint64_t left = writeQueue_.size();
  // Rounds to the nearest percent: 8 pages with 5 left give (300 + 4) / 8 = 38.
  const int percent = static_cast<int>(((pages - left) * 100 + pages / 2) / pages);
  auto cb = upgradeFirmwareCallback_;
  const uint64_t generation = firmwareLiveGeneration_;
  auto weak = weakSelf();
  platform::mainQueue().async([weak, cb, generation, percent]() {
    auto self = weak.lock();
    // Dropped once the upgrade failed or was cancelled.
    if (!self || self->firmwareLiveGeneration_ != generation || generation == 0) return;
    cb(1, percent);
  });
}

void MVBlueLeIrDevice::onUpgradeFirmwareFail(int code) {
  if (code == 0) code = -1;
  reset();
  // Cleared before the callback, so progress reports still waiting on the main queue are dropped
  // and none follows the failure.
  firmwareLiveGeneration_ = 0;
  auto cb = std::move(upgradeFirmwareCallback_);
  upgradeFirmwareCallback_ = nullptr;
  if (cb) cb(code, 0);
}

void MVBlueLeIrDevice::cancel() {
  const int was = state_;
  // State 0 holds while the callbacks below run, so an operation started from inside one of them
  // is refused.
  state_ = 0;
  switch (was) {
    case 3:
      onCancelDownload(kAccessoryFailed);
      break;
    case 4: {
      auto cb = std::move(irCallback_);
      irCallback_ = nullptr;
      if (cb) cb(nullptr, kAccessoryFailed);
      break;
    }
    case 5: {
      auto cb = std::move(irCallback_);
      irCallback_ = nullptr;
      learnTask_.reset();
      if (cb) cb(nullptr, kAccessoryFailed);
      break;
    }
    case 7: {
      auto cb = std::move(renameDeviceCallback_);
      renameDeviceCallback_ = nullptr;
      if (cb) cb(false);
      break;
    }
    case 8: {
      auto cb = std::move(deleteRemoteCallback_);
      deleteRemoteCallback_ = nullptr;
      if (cb) cb(false);
      // Remotes queued by replaceAllRemote() may be waiting for this deletion, so they are failed
      // as well.
      onCancelDownload(kAccessoryFailed);
      break;
    }
    case 9: {
      firmwareLiveGeneration_ = 0;
      auto cb = std::move(upgradeFirmwareCallback_);
      upgradeFirmwareCallback_ = nullptr;
      if (cb) cb(kAccessoryFailed, 0);
      break;
    }
    default:
      break;
  }
  reset();
  // The closing command goes out only if reset() came back to idle, and state 6 is needed because
  // executeNext() issues nothing in state 1.
  if (state_ == 1) {
    state_ = 6;
    writeCmd({33});
  }
}
