// SPDX-License-Identifier: GPL-3.0-or-later
// The link half of the accessory driver: connection set-up, characteristic
// roles, framing, paged transfers, numbering and the replies. The
// operations live in MVBlueLeIrDeviceOperations.cpp.
#include "emitters/MVBlueLeIrDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "emitters/MorvekBlueStd.h"
#include "emitters/MorvekDevUtil.h"
#include "platform/MVStringUtil.h"

namespace {

// Byte offsets at which the code points of a UTF-8 text start, plus its end.
// A byte that starts no valid sequence counts as one code point.
std::vector<size_t> codePointStarts(const std::string& s) {
  // The result has one more entry than there are code points, because the total size closes the
  // list: "é1" (C3 A9 31) gives 0, 2, 3. An empty text gives just 0.
  std::vector<size_t> starts;
  size_t i = 0;
  while (i < s.size()) {
    starts.push_back(i);
    const auto b = static_cast<uint8_t>(s[i]);
    size_t len = 1;
    if (b >= 0xF0 && b < 0xF8) {
      len = 4;
    } else if (b >= 0xE0) {
      len = b < 0xF0 ? 3 : 1;
    } else if (b >= 0xC0) {
      len = 2;
    }
    // A sequence cut off by the end of the text counts as its lead byte alone, which also keeps
    // the check below from reading past the end.
    if (i + len > s.size()) len = 1;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    }
    i += len;
  }
  starts.push_back(s.size());
  return starts;
}

}  // namespace

MVBlueLeIrDevice::MVBlueLeIrDevice(std::shared_ptr<platform::BleCentral> central) : bleManager_(std::move(central)) {}

// Takes the link down without going through close(), so no completion is called from here.
// Notifications are switched off while the connection still exists, and the catch keeps an
// exception from leaving the destructor, which would end the process.
MVBlueLeIrDevice::~MVBlueLeIrDevice() {
  try {
    taskTimer_.cancel();
    connectTimer_.cancel();
    if (bleDevice_) {
      if (ntChar_) bleDevice_->setNotifyValue(false, ntChar_);
      if (bleManager_) bleManager_->cancelConnection(bleDevice_);
      bleDevice_->setDelegate({});
    }
  } catch (...) {
  }
}

// Reads the clock of the main queue, the same queue that runs the timers, so that measured times
// and timers agree.
int64_t MVBlueLeIrDevice::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(platform::mainQueue().now().time_since_epoch()).count();
}

// A connection alone is not enough: commands need a characteristic to write to, and replies need
// one that can be read or that notifies.
bool MVBlueLeIrDevice::isConnected() const { return connected_ && bleDevice_ && txChar_ && (rxChar_ || ntChar_); }

// ---------------------------------------------------------------- connection

bool MVBlueLeIrDevice::connect(const std::shared_ptr<MVBlueDevice>& device, int seconds, MVBlueStateCallback callback) {
  // Checked before close(), so a call without a device leaves an existing link untouched. A return
  // of true means that the attempt has begun; its outcome arrives through the callback.
  if (!device || !device->device) return false;
  close();
  cancelConnectTimer();
  ++connectionGeneration_;
  linkReported_ = false;
  // The timer and the peripheral hold the driver weakly, so a pending connection does not keep it
  // alive.
  auto weak = weakSelf();
  connectTimer_ = platform::mainQueue().after(static_cast<int64_t>(seconds) * 1000, [weak]() {
    if (auto self = weak.lock()) self->onConnectTimeout();
  });
  // Stored after close(), which clears the callback, the record and the peripheral of the
  // connection before.
  stateChangedCallback_ = std::move(callback);
  device_ = device;
  bleDevice_ = device->device;
  bleDevice_->setDelegate(weak);
  if (bleManager_) bleManager_->connect(bleDevice_);
  return true;
}

void MVBlueLeIrDevice::onConnected(int status) {
  if (status == 0) {
    // The connection time-out keeps running until the link is usable: a
    // peripheral without the accessory's characteristics ends with it.
    connected_ = true;
    if (bleDevice_) bleDevice_->discoverServices();
  } else if (status == 1) {
    connected_ = false;
    // The callback and the record are copied and used before close(), which clears both members;
    // afterwards nobody could be told of the loss.
    auto cb = stateChangedCallback_;
    auto device = device_;
    if (cb) cb(device, 0);
    close();
  } else {
    cancelConnectTimer();
  }
}

void MVBlueLeIrDevice::onConnectTimeout() {
  cancelConnectTimer();
  // Discovery may have made the link usable in the meantime; the time-out then changes nothing.
  if (isConnected()) return;
  auto cb = stateChangedCallback_;
  auto device = device_;
  if (cb) cb(device, 0);
  close();
}

void MVBlueLeIrDevice::cancelConnectTimer() {
  connectTimer_.cancel();
  connectTimer_ = {};
}

void MVBlueLeIrDevice::notifyStateChanged() {
  cancelConnectTimer();
  auto cb = stateChangedCallback_;
  auto device = device_;
  if (device && cb) cb(device, isConnected() ? 1 : 0);
}

// Order matters: cancel() runs while the state, the completions and the characteristics are still
// in place, and notifications go off before ntChar_ and the peripheral are dropped. The state
// callback is cleared without a call, so whoever wants to report a loss does so before calling
// close().
void MVBlueLeIrDevice::close() {
  cancel();
  irCallback_ = nullptr;
  renameDeviceCallback_ = nullptr;
  if (ntChar_ && bleDevice_) bleDevice_->setNotifyValue(false, ntChar_);
  connected_ = false;
  txChar_.reset();
  rxChar_.reset();
  ntChar_.reset();
  if (bleDevice_) {
    if (bleManager_) bleManager_->cancelConnection(bleDevice_);
    bleDevice_->setDelegate({});
    bleDevice_.reset();
  }
  cancelConnectTimer();
  stateChangedCallback_ = nullptr;
  device_.reset();
  state_ = 0;
  cachedOperationQuene_.clear();
  // Makes a version step that is still waiting from this connection recognise that it is out of
  // date.
  ++connectionGeneration_;
  linkReported_ = false;
}

void MVBlueLeIrDevice::peripheralDidDiscoverServices(const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                                     const std::optional<platform::BleError>&) {
  // Events of a peripheral from an earlier connection are dropped here, and so are those that
  // arrive after close(), when bleDevice_ is null.
  if (!peripheral || peripheral != bleDevice_) return;
  for (const auto& service : peripheral->services()) peripheral->discoverCharacteristics(service);
}

void MVBlueLeIrDevice::peripheralDidDiscoverCharacteristics(const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                                            const std::shared_ptr<platform::BleService>& service,
                                                            const std::optional<platform::BleError>&) {
  if (!peripheral || peripheral != bleDevice_ || !service) return;
  // One characteristic can take several roles, and where several qualify for the same role, the
  // last one found holds it. This runs once per service, so the roles may be filled by different
  // services.
  for (const auto& ch : service->characteristics()) {
    if (!ch) continue;
    const uint32_t props = ch->properties();
    if (useNotify_ && (props & (platform::kBlePropNotify | platform::kBlePropIndicate |
                                platform::kBlePropNotifyEncrypted | platform::kBlePropIndicateEncrypted))) {
      ntChar_ = ch;
      peripheral->setNotifyValue(true, ch);
    }
    if (props & (platform::kBlePropWrite | platform::kBlePropWriteWithoutResponse)) txChar_ = ch;
    if (props & platform::kBlePropRead) rxChar_ = ch;
  }
  // A running exchange (the version read among them) is left alone: a
  // further service's characteristics only settle an idle or unlinked driver.
  if (state_ <= 1) enterIdle();
  // The link is reported, and the version read, once per connection: the
  // first time the link is usable.
  if (!isConnected() || linkReported_) return;
  linkReported_ = true;
  notifyStateChanged();
  const uint64_t generation = connectionGeneration_;
  auto weak = weakSelf();
  platform::mainQueue().after(kVersionPauseMs, [weak, generation]() {
    auto self = weak.lock();
    // The link may have been closed, or closed and opened again, during the pause. Either moves
    // the generation on, for example from 2 to 3, and the old step then does nothing.
    if (!self || self->connectionGeneration_ != generation || !self->isConnected()) return;
    self->readVersionInfo();
  });
}

void MVBlueLeIrDevice::peripheralDidWriteValue(const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                               const std::shared_ptr<platform::BleCharacteristic>&,
                                               const std::optional<platform::BleError>& error) {
  if (!peripheral || peripheral != bleDevice_) return;
  // A write event carries no value: the frame just written stands for it.
  onExecuted(false, !error, std::nullopt);
}

void MVBlueLeIrDevice::peripheralDidUpdateValue(const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                                const std::shared_ptr<platform::BleCharacteristic>&,
                                                const std::optional<Bytes>& value,
                                                const std::optional<platform::BleError>& error) {
  // Answers to reads and notifications both arrive here and are handled alike, as the result of a
  // read.
  if (!peripheral || peripheral != bleDevice_) return;
  onExecuted(true, !error, value);
}

// ---------------------------------------------------------------- framing

Bytes MVBlueLeIrDevice::frameOf(const Bytes& payload, uint8_t number) {
  // The first byte counts the number byte and the payload but not itself: payload [25, 4, 0] with
  // number 7 becomes [4, 7, 25, 4, 0]. Only five bits hold the count, so a payload may have at
  // most 30 bytes. The three clear top bits let onWrite() tell a command from a data packet.
  Bytes frame;
  frame.reserve(payload.size() + 2);
  frame.push_back(static_cast<uint8_t>((payload.size() + 1) & 0x1F));
  frame.push_back(number);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

// The packet number is used but not advanced here: the reply must carry the same number, and
// onRead() moves it on when it accepts that reply.
void MVBlueLeIrDevice::writeCmd(const Bytes& payload) {
  if (payload.empty()) return;
  requestWrite(frameOf(payload, static_cast<uint8_t>(packetNumber_ & 0xFF)));
}

// Cuts the data into pages of 960 bytes and starts with the header command: 2000 bytes become
// pages 0, 1 and 2 with 960, 960 and 80 bytes. The state must already be that of the running
// operation, since writeNextPacket() sends nothing in states 0 and 1.
void MVBlueLeIrDevice::writeData(const Bytes& head, const Bytes& data) {
  resetTxRx();
  int index = 0;
  for (size_t off = 0; off < data.size(); off += kPageSize, ++index) {
    MVBluePageData_ page;
    page.index = index;
    page.data.assign(data.begin() + static_cast<std::ptrdiff_t>(off),
                     data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), off + kPageSize)));
    writeQueue_.push_back(std::move(page));
  }
  // The header travels on the first page, so even empty data needs a page to carry it.
  if (writeQueue_.empty()) writeQueue_.push_back(MVBluePageData_{});
  writeQueue_.front().head = head;
  currentPageCount_ = writeQueue_.size();
  writeNextPacket();
}

void MVBlueLeIrDevice::writeNextPacket() {
  if (!bleDevice_ || !txChar_ || state_ < 2 || state_ > 9) return;
  if (writeQueue_.empty()) return;
  auto& page = writeQueue_.front();
  // An index of -1 means that the header has not been acknowledged. It is sent once, and its reply
  // moves the index to 0 through writeNextPage(); a page without a header starts at 0 right away.
  if (page.txLength == 0 && currentPageIndex_ < 0) {
    if (!page.head) {
      currentPageIndex_ = 0;
    } else if (!page.headDone) {
      page.headDone = true;
      writeCmd(*page.head);
      return;
    }
  }
  // The index counts acknowledged steps, so a front page with another index means that pages and
  // replies have come apart, and the transfer fails.
  if (currentPageIndex_ != page.index) {
    onOperationFail();
    return;
  }
  const size_t sent = static_cast<size_t>(page.txLength);
  if (sent >= page.data.size()) return;
  // A packet is one byte, 0x20 plus the data count, and up to 19 data bytes. A full page takes 51
  // packets: 50 of 19 bytes (first byte 0x33) and one of 10 (0x2A). txLength is left alone until
  // onWrite() sees the write confirmed.
  const size_t k = std::min(kPacketData, page.data.size() - sent);
  Bytes packet;
  packet.reserve(k + 1);
  packet.push_back(static_cast<uint8_t>(0x20 | k));
  packet.insert(packet.end(), page.data.begin() + static_cast<std::ptrdiff_t>(sent),
                page.data.begin() + static_cast<std::ptrdiff_t>(sent + k));
  requestWrite(packet);
}

// Runs on each positive reply, to the header as well as to a page. The first call moves the index
// from -1 to 0 and keeps page 0, of which nothing has been sent; the next finds it fully sent and
// removes it. Three pages thus take four replies before onWriteFinish().
void MVBlueLeIrDevice::writeNextPage() {
  ++currentPageIndex_;
  if (!writeQueue_.empty()) {
    const auto& first = writeQueue_.front();
    if (!first.data.empty() && first.txLength >= first.data.size()) writeQueue_.pop_front();
  }
  if (state_ == 9) {
    // The upgrade's task timer measures from the latest page step.
    startTask(kTaskSeconds);
    reportFirmwareProgress();
  }
  if (!writeQueue_.empty()) {
    writeNextPacket();
  } else {
    onWriteFinish();
  }
}

// Receives the frame just written and uses its first byte to decide what follows: a command waits
// for its reply, except in state 6, which has none and ends here. A data packet leads to the next
// packet, or to reading the page's reply once the page is complete.
void MVBlueLeIrDevice::onWrite(const OpPtr&, const Bytes& value) {
  onOperationFinish();
  if (value.empty()) return;
  const uint8_t b0 = value[0];
  if (b0 < 0x20) {
    if (state_ == 6) {
      reset();
    } else {
      requestRead(false, 10);
    }
  } else if (b0 < 0x40) {
    if (writeQueue_.empty()) return;
    auto& page = writeQueue_.front();
    page.txLength += b0 & 0x1F;
    if (page.txLength >= page.data.size()) {
      requestRead(false, 50);
    } else {
      writeNextPacket();
    }
  }
}

// Needs a non-empty value. A frame that is malformed or carries an unexpected number goes to
// retryLast() and leaves the packet number unchanged, so the right frame is still accepted later.
void MVBlueLeIrDevice::onRead(const OpPtr&, const Bytes& value) {
  const size_t len = value.size();
  const uint8_t b0 = value[0];
  const size_t c = b0 & 0x1F;
  const uint8_t expected = static_cast<uint8_t>(packetNumber_ & 0xFF);
  if (b0 >= 0x20 && b0 < 0x40) {
    // The count covers the number byte and the data: [0x24, 7, x, y, z] has count 4 and brings 3
    // data bytes.
    if (c < 1 || c >= len || len < 2 || value[1] != expected) {
      retryLast();
      return;
    }
    packetNumber_ = (value[1] + 1) % 256;
    const size_t n = c - 1;
    // Learned data never passes the end of the buffer: a packet that would
    // is not kept, and the learn then runs into its time-out.
    if (readLength_ + n <= kRxBufferSize) {
      std::copy(value.begin() + 2, value.begin() + 2 + static_cast<std::ptrdiff_t>(n),
                rxBuffer_.begin() + static_cast<std::ptrdiff_t>(readLength_));
      readLength_ += n;
    }
    // The expected length comes from the reply with code 21. Until that many bytes are in, the
    // read operation is not finished and reading goes on with the next number.
    if (state_ == 5 && learnTask_ && readLength_ >= static_cast<size_t>(learnTask_->length)) {
      onOperationFinish();
      onLearnIrDone();
    } else {
      retryLast();
    }
    return;
  }
  if (b0 >= 0x20 || len < 4 || c < 3 || value[1] != expected) {
    retryLast();
    return;
  }
  const uint8_t code = value[2];
  const int status = value[3];
  // The code and its minimum length are checked before the number moves on, so that an unknown or
  // short reply does not use up a number. Code 23 carries seven version bytes from offset 3, hence
  // at least 10 bytes in all; it has no status byte.
  switch (code) {
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 25:
    case 32:
      break;
    case 23:
      if (len < 10 || c < 9) {
        retryLast();
        return;
      }
      break;
    default:
      retryLast();
      return;
  }
  packetNumber_ = (value[1] + 1) % 256;
  switch (code) {
    case 17:
    case 18: {
      onOperationFinish();
      auto cb = std::move(deleteRemoteCallback_);
      // A moved-from std::function has no specified content, so it is cleared explicitly; a later
      // reply then cannot call the completion again.
      deleteRemoteCallback_ = nullptr;
      if (cb) cb(status == kStatusDone);
      // With remotes still queued, this reply is the first step of a download: success starts the
      // first remote, and any other status ends the whole list with that status.
      if (code == 18 && !downloadRemotes_.empty()) {
        state_ = 3;
        if (status == kStatusDone) {
          downloadNextRemote();
        } else {
          onCancelDownload(status);
        }
      } else {
        reset();
      }
      break;
    }
    case 19:
      onOperationFinish();
      if (status == kStatusDone) {
        // The storage location is optional in the reply; when present, it is kept with the remote
        // at the front of the queue.
        if (state_ == 3 && c >= 4 && len >= 5 && !downloadRemotes_.empty()) downloadRemotes_.front().storeLoc = value[4];
        writeNextPage();
      } else {
        onDownloadFail(status);
      }
      break;
    case 20:
      onOperationFinish();
      if (status == kStatusDone) {
        writeNextPage();
      } else {
        onOperationFail();
      }
      break;
    case 21:
      // The number has already moved on here, so the next answer is expected under the following
      // one.
      if (status == kStatusNotReady) {
        retryLast();
        return;
      }
      onOperationFinish();
      if (status == kStatusDone && len >= 8 && c >= 7) {
        // Both values are sent low byte first, the frequency halved: 2C 01 gives 300 bytes to
        // read, and 38 4A gives 19000, doubled to 38000. A length of 0 counts as a failed learn.
        const int length = value[4] | (value[5] << 8);
        if (length != 0) {
          if (!learnTask_) return;
          if (static_cast<size_t>(length) > kRxBufferSize) {
            // More than the buffer holds: the learn fails like any other.
            onOperationFail();
            return;
          }
          learnTask_->length = length;
          learnTask_->freq = 2 * (value[6] | (value[7] << 8));
          readLength_ = 0;
          requestRead(false, 3);
          return;
        }
      }
      onOperationFail();
      break;
    case 23:
      // The driver goes idle before the callback runs, so the callback finds state 1 on a usable
      // link and can start the next operation.
      onOperationFinish();
      enterIdle();
      onReadVersionInfo(value.data() + 3);
      break;
    case 25: {
      onOperationFinish();
      enterIdle();
      auto cb = std::move(renameDeviceCallback_);
      renameDeviceCallback_ = nullptr;
      if (cb) cb(status == kStatusDone);
      break;
    }
    case 32:
      onOperationFinish();
      if (status == kStatusDone) {
        writeNextPage();
      } else {
        onUpgradeFirmwareFail(status);
      }
      break;
    default:
      break;
  }
}

// Reads exactly seven bytes. With A to G as 1, 2, 3, 4, 1, 2, 3 the version code is 66051
// (0x010203), the version "1.515" (2 * 256 + 3) and the id "148228".
void MVBlueLeIrDevice::decodeVersion(MVBlueDevice& device, const uint8_t* v) {
  const uint32_t a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], f = v[5], g = v[6];
  device.versionCode = static_cast<int>(e << 16 | f << 8 | g);
  device.version = std::to_string(e) + "." + std::to_string(f << 8 | g);
  // A is shifted by 14, so its bits overlap B's; the stored lists are keyed by it.
  device.devId = std::to_string((b << 16) | (a << 14) | (c << 8) | d);
}

void MVBlueLeIrDevice::onReadVersionInfo(const uint8_t* bytes) {
  if (!device_) return;
  decodeVersion(*device_, bytes);
  auto cb = stateChangedCallback_;
  auto device = device_;
  if (cb) cb(device, 2);
}

// Stops the task timer and derives the state from the link. Queues and completions stay as they
// are; reset() is the one that also empties the queues.
void MVBlueLeIrDevice::enterIdle() {
  cancelTaskTimer();
  state_ = isConnected() ? 1 : 0;
}

void MVBlueLeIrDevice::resetTxRx() {
  operationQuene_.clear();
  writeQueue_.clear();
  currentPageIndex_ = -1;
  currentPageCount_ = 0;
}

// Remotes still waiting for download are dropped without calling their callbacks, so any report on
// them has to go out first.
void MVBlueLeIrDevice::reset() {
  state_ = 0;
  taskStartTime_ = 0;
  downloadRemotes_.clear();
  resetTxRx();
  readLength_ = 0;
  enterIdle();
}

Bytes MVBlueLeIrDevice::truncateName(const std::string& name) {
  const std::string full = mvstring::trim(name);
  if (full.empty()) return {};
  std::string cur = full;
  // Removes whole code points from the end, never part of one, and trims again after each. The
  // second-last entry of the list is where the last code point starts.
  while (cur.size() > kMaxNameBytes) {
    auto starts = codePointStarts(cur);
    cur = mvstring::trim(cur.substr(0, starts[starts.size() - 2]));
  }
  // Dropping a multi-byte character can leave room, which is filled with the longest ending of the
  // full name that fits. "abcdefghijklé1" has 15 bytes, is cut to 12, and gets the "1" back:
  // "abcdefghijkl1".
  if (cur.size() < kMaxNameBytes && cur.size() < full.size()) {
    const size_t left = kMaxNameBytes - cur.size();
    const auto starts = codePointStarts(full);
    size_t best = full.size();
    for (size_t k = starts.size() - 1; k-- > 0;) {
      if (full.size() - starts[k] > left) break;
      best = starts[k];
    }
    cur += full.substr(best);
  }
  if (cur.empty()) return {};
  const auto starts = codePointStarts(cur);
  const size_t points = starts.size() - 1;
  const size_t n = cur.size();
  // Splits off at most 7 bytes on code point borders: head from the front, tail from the end.
  // Names under 8 bytes are all head, and plain ASCII gives 7 and 0. In "ééééa" (9 bytes) the head
  // stops at 6, since the next border is 8, and the final "a" fits as a tail of 1.
  size_t head = n, tail = 0;
  if (n >= 8) {
    head = 0;
    for (size_t k = 1; k < points; ++k) {
      if (starts[k] < 8) head = starts[k];
    }
    if (head != 7) {
      for (size_t k = points; k-- > 1;) {
        const size_t t = n - starts[k];
        if (head + t < 8) tail = t;
        else break;
      }
    }
  }
  Bytes payload = {25, static_cast<uint8_t>(head), static_cast<uint8_t>(tail)};
  payload.insert(payload.end(), cur.begin(), cur.end());
  return payload;
}
