// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SimBle.h"

#include <algorithm>
#include <chrono>

#include "platform/SentCodeReport.h"

namespace platform {

namespace {

// Simulates a Bluetooth LE central, its peripherals and a scripted infrared accessory, with their
// events run as tasks on the main queue. A client's write goes through the peripheral to the
// accessory, which sorts it into command frames and data packets and builds numbered replies.
// Replies pass one fault-injection stage, then go out as notifications or wait in a queue that
// reads drain. Link state and subscriptions are checked at delivery, so a task posted earlier may
// come to nothing. An exchange counter, advanced on abort and disconnection, makes replies posted
// before that point lapse. Centrals and peripherals must be owned by shared_ptr, because their
// tasks hold weak references to them.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(mainQueue().now().time_since_epoch()).count();
}

// A zero or negative delay still goes through the queue, so fn does not run inside the caller.
void postOnMain(int64_t delayMs, std::function<void()> fn) {
  if (delayMs <= 0) {
    mainQueue().async(std::move(fn));
  } else {
    mainQueue().after(delayMs, std::move(fn));
  }
}

}  // namespace

// ---------------------------------------------------------------- GATT objects

std::vector<std::shared_ptr<BleCharacteristic>> SimBleService::characteristics() const {
  return {chars_.begin(), chars_.end()};
}

std::shared_ptr<SimBleCharacteristic> SimBleService::add(std::string uuid, uint32_t properties) {
  auto ch = std::make_shared<SimBleCharacteristic>(std::move(uuid), properties);
  chars_.push_back(ch);
  return ch;
}

SimBlePeripheral::SimBlePeripheral(std::weak_ptr<SimBleCentral> central, std::string identifier,
                                   std::optional<std::string> name)
    : central_(std::move(central)), identifier_(std::move(identifier)), name_(std::move(name)) {}

template <typename Fn>
void SimBlePeripheral::post(int64_t delayMs, Fn fn) {
  // The task holds only a weak reference, so a queued event does not keep the peripheral alive.
  // The delegate is looked up at delivery: one set after posting still gets the event, and an
  // expired one loses it.
  std::weak_ptr<SimBlePeripheral> weak = shared_from_this();
  postOnMain(delayMs, [weak, fn = std::move(fn)]() {
    auto self = weak.lock();
    if (!self) return;
    auto delegate = self->delegate_.lock();
    if (!delegate) return;
    fn(self, *delegate);
  });
}

void SimBlePeripheral::discoverServices() {
  post(0, [](const std::shared_ptr<SimBlePeripheral>& self, BlePeripheralDelegate& d) {
    d.peripheralDidDiscoverServices(self, std::nullopt);
  });
}

std::vector<std::shared_ptr<BleService>> SimBlePeripheral::services() const {
  return {services_.begin(), services_.end()};
}

void SimBlePeripheral::discoverCharacteristics(const std::shared_ptr<BleService>& service) {
  post(0, [service](const std::shared_ptr<SimBlePeripheral>& self, BlePeripheralDelegate& d) {
    d.peripheralDidDiscoverCharacteristics(self, service, std::nullopt);
  });
}

void SimBlePeripheral::setNotifyValue(bool enabled, const std::shared_ptr<BleCharacteristic>& characteristic) {
  // A null or foreign characteristic fails the cast and is ignored. No event reports the change of
  // subscription.
  auto ch = std::dynamic_pointer_cast<SimBleCharacteristic>(characteristic);
  if (ch) ch->notifying = enabled;
}

void SimBlePeripheral::writeValue(const Bytes& value, const std::shared_ptr<BleCharacteristic>& characteristic) {
  auto ch = std::dynamic_pointer_cast<SimBleCharacteristic>(characteristic);
  // A write without a link vanishes: no write event follows and the behaviour does not see it.
  if (!ch || !connected) return;
  // A scripted failure uses up one count and returns before onWrite, so the accessory neither logs
  // nor answers that write.
  if (failWrites_ > 0) {
    --failWrites_;
    post(0, [ch](const std::shared_ptr<SimBlePeripheral>& self, BlePeripheralDelegate& d) {
      d.peripheralDidWriteValue(self, ch, BleError{1, "write failed"});
    });
    return;
  }
  // Queued before onWrite runs, so that the write event comes ahead of any reply the behaviour
  // posts in response.
  post(0, [ch](const std::shared_ptr<SimBlePeripheral>& self, BlePeripheralDelegate& d) {
    d.peripheralDidWriteValue(self, ch, std::nullopt);
  });
  if (auto behaviour = behaviour_.lock()) behaviour->onWrite(value, ch);
}

void SimBlePeripheral::readValue(const std::shared_ptr<BleCharacteristic>& characteristic) {
  auto ch = std::dynamic_pointer_cast<SimBleCharacteristic>(characteristic);
  if (!ch || !connected) return;
  std::weak_ptr<SimPeripheralBehaviour> behaviour = behaviour_;
  // The behaviour is asked when the delay has passed, not now, so a value that becomes ready in
  // the meantime is still returned.
  post(readDelayMs, [ch, behaviour](const std::shared_ptr<SimBlePeripheral>& self, BlePeripheralDelegate& d) {
    // The link may have ended during the delay. Leaving here also avoids taking a value from the
    // behaviour that nobody would receive.
    if (!self->connected) return;
    Bytes value;
    if (auto b = behaviour.lock()) value = b->onRead(ch);
    ch->setValue(value);
    d.peripheralDidUpdateValue(self, ch, value, std::nullopt);
  });
}

std::shared_ptr<SimBleService> SimBlePeripheral::addService(std::string uuid) {
  auto service = std::make_shared<SimBleService>(std::move(uuid));
  services_.push_back(service);
  return service;
}

void SimBlePeripheral::setName(std::optional<std::string> name) {
  name_ = std::move(name);
  post(0, [](const std::shared_ptr<SimBlePeripheral>& self, BlePeripheralDelegate& d) { d.peripheralDidUpdateName(self); });
  if (auto central = central_.lock()) {
    // Announces the peripheral again, since a scan otherwise reports each known peripheral once,
    // when it starts.
    if (central->isScanning()) central->advertise(shared_from_this());
  }
}

void SimBlePeripheral::notify(const std::shared_ptr<SimBleCharacteristic>& characteristic, Bytes value,
                              int64_t delayMs) {
  post(delayMs, [characteristic, value = std::move(value)](const std::shared_ptr<SimBlePeripheral>& self,
                                                           BlePeripheralDelegate& d) {
    // Checked at delivery, so subscribing during the delay is early enough and unsubscribing
    // during it suppresses the value.
    if (!self->connected || !characteristic->notifying) return;
    characteristic->setValue(value);
    d.peripheralDidUpdateValue(self, characteristic, value, std::nullopt);
  });
}

void SimBlePeripheral::linkEnded() {
  connected = false;
  // Subscriptions do not survive the link: after reconnecting, the client must call setNotifyValue
  // again before it gets notifications.
  for (const auto& s : services_) {
    for (const auto& c : s->simCharacteristics()) c->notifying = false;
  }
  if (auto behaviour = behaviour_.lock()) behaviour->onDisconnected();
}

void SimBlePeripheral::notifyNow(const std::shared_ptr<SimBleCharacteristic>& characteristic, const Bytes& value) {
  auto delegate = delegate_.lock();
  // A null characteristic is accepted and ignored, which SimPindle::emit relies on when it has no
  // second notify characteristic.
  if (!delegate || !connected || !characteristic || !characteristic->notifying) return;
  characteristic->setValue(value);
  delegate->peripheralDidUpdateValue(shared_from_this(), characteristic, value, std::nullopt);
}

// ---------------------------------------------------------------- central

void SimBleCentral::refreshState() {
  // The pending state is used once; later refreshes keep state_ until another one is set.
  if (pendingState_) {
    state_ = *pendingState_;
    pendingState_.reset();
  }
}

void SimBleCentral::scanForPeripherals() {
  scanning_ = true;
  ++scanCount_;
  for (const auto& p : peripherals_) advertise(p);
}

void SimBleCentral::advertise(const std::shared_ptr<SimBlePeripheral>& peripheral) {
  std::weak_ptr<SimBleCentral> weak = shared_from_this();
  postOnMain(0, [weak, peripheral]() {
    auto self = weak.lock();
    // Scanning is tested at delivery, so discoveries still queued when stopScan is called are
    // dropped. The name is also read then, which gives the latest one.
    if (!self || !self->scanning_) return;
    if (auto d = self->delegate_.lock()) d->centralDidDiscover(*self, peripheral, peripheral->name(), peripheral->identifier());
  });
}

void SimBleCentral::connect(const std::shared_ptr<BlePeripheral>& peripheral) {
  auto p = std::dynamic_pointer_cast<SimBlePeripheral>(peripheral);
  if (!p) return;
  // Counts attempts, including those that later fail.
  ++connectCount_;
  std::weak_ptr<SimBleCentral> weak = shared_from_this();
  postOnMain(0, [weak, p]() {
    auto self = weak.lock();
    if (!self) return;
    auto d = self->delegate_.lock();
    // Both conditions are read when the task runs, so a test can still change the outcome between
    // connect() and its event.
    if (p->connectable && self->state_ == kBleStatePoweredOn) {
      p->connected = true;
      if (d) d->centralDidConnect(*self, p);
    } else if (d) {
      d->centralDidFailToConnect(*self, p, BleError{2, "connection failed"});
    }
  });
}

void SimBleCentral::cancelConnection(const std::shared_ptr<BlePeripheral>& peripheral) {
  auto p = std::dynamic_pointer_cast<SimBlePeripheral>(peripheral);
  if (!p) return;
  // Counts every cancel of a simulated peripheral, even one that is not connected and so produces
  // no disconnect event.
  ++cancelCount_;
  if (!p->connected) return;
  // The link ends at once and only the event is delayed: on return, connected is already false and
  // the behaviour has been reset.
  p->linkEnded();
  std::weak_ptr<SimBleCentral> weak = shared_from_this();
  postOnMain(0, [weak, p]() {
    auto self = weak.lock();
    if (!self) return;
    // No error marks a disconnection that was asked for; dropLink reports error 3 instead.
    if (auto d = self->delegate_.lock()) d->centralDidDisconnect(*self, p, std::nullopt);
  });
}

std::shared_ptr<SimBlePeripheral> SimBleCentral::addPeripheral(std::string identifier, std::optional<std::string> name) {
  auto p = std::make_shared<SimBlePeripheral>(weak_from_this(), std::move(identifier), std::move(name));
  peripherals_.push_back(p);
  // A peripheral added during a scan missed the announcements made at its start, so it gets its
  // own.
  if (scanning_) advertise(p);
  return p;
}

void SimBleCentral::setState(int state) {
  // state() shows the new value immediately; the delegate hears of it later from the queue.
  state_ = state;
  std::weak_ptr<SimBleCentral> weak = shared_from_this();
  postOnMain(0, [weak]() {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate_.lock()) d->centralDidUpdateState(*self);
  });
}

void SimBleCentral::dropLink(const std::shared_ptr<SimBlePeripheral>& p) {
  if (!p || !p->connected) return;
  p->linkEnded();
  std::weak_ptr<SimBleCentral> weak = shared_from_this();
  postOnMain(0, [weak, p]() {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate_.lock()) d->centralDidDisconnect(*self, p, BleError{3, "link lost"});
  });
}

// ---------------------------------------------------------------- the accessory

std::shared_ptr<SimPindle> SimPindle::create(const std::shared_ptr<SimBleCentral>& central, SimPindleOptions options) {
  auto pindle = std::make_shared<SimPindle>();
  pindle->options_ = options;
  pindle->central_ = central;
  auto p = central->addPeripheral(options.identifier, options.name);
  pindle->peripheral_ = p;
  // This characteristic has no properties, so a client that simply takes the first service finds
  // nothing to write to or listen on.
  if (options.extraServiceFirst) p->addService("1800")->add("2A00", 0x00);
  auto main = p->addService("FFE0");
  main->add("FFE1", kBlePropWrite | kBlePropWriteWithoutResponse);
  if (options.polling) {
    pindle->readChar_ = main->add("FFE2", kBlePropRead);
  } else {
    pindle->notifyChar_ = main->add("FFE2", kBlePropNotify);
  }
  if (options.secondUsableService) {
    auto second = p->addService("FFF0");
    second->add("FFF1", kBlePropWrite);
    if (options.polling) {
      pindle->readChar_ = second->add("FFF2", kBlePropRead);
    } else {
      pindle->secondNotifyChar_ = second->add("FFF2", kBlePropNotify);
    }
  }
  p->readDelayMs = 10;
  // The peripheral keeps only a weak reference, because the accessory already owns the peripheral
  // and a strong one would form a cycle. The caller must therefore hold the returned pointer, or
  // writes go unanswered.
  p->setBehaviour(pindle);
  return pindle;
}

std::vector<uint8_t> SimPindle::commands() const {
  std::vector<uint8_t> out;
  for (const auto& r : log_) {
    // A first byte below 0x20 marks a frame, whose command code is byte 2. Shorter frames have no
    // code and are skipped.
    if (r.value.size() >= 3 && r.value[0] < 0x20) out.push_back(r.value[2]);
  }
  return out;
}

size_t SimPindle::packetCount() const {
  return static_cast<size_t>(std::count_if(log_.begin(), log_.end(), [](const Received& r) {
    return !r.value.empty() && r.value[0] >= 0x20 && r.value[0] < 0x40;
  }));
}

void SimPindle::scriptLearn(int64_t waitMs, int32_t carrierHz, Bytes timings, std::optional<uint16_t> announcedLength) {
  // The script is not used up: it serves every later learn command until it is replaced.
  learn_ = LearnScript{waitMs, carrierHz, std::move(timings), announcedLength};
}

// Each code has one refusal at a time; a new one replaces it, and it stays in force after being
// used.
void SimPindle::refuse(uint8_t code, uint8_t status, int step) { refusals_[code] = {status, step}; }

uint8_t SimPindle::statusFor(uint8_t code, int step) {
  auto it = refusals_.find(code);
  if (it != refusals_.end() && it->second.second == step) return it->second.first;
  return kDone;
}

void SimPindle::sendUnsolicited(Bytes value, int64_t delayMs) {
  // Goes around emit, so muting, drops and the other reply faults do not apply. In polling mode
  // there is no notify characteristic, and the value waits for a read.
  auto ch = notifyChar_ ? notifyChar_ : secondNotifyChar_;
  if (ch) {
    peripheral_->notify(ch, std::move(value), delayMs);
  } else {
    pending_.push_back(std::move(value));
  }
}

void SimPindle::emit(uint8_t code, Bytes value) {
  // A negative count means no limit. With muteAfterReplies(2) two calls pass, taking the count
  // from 2 to 0, and the third mutes the accessory. Dropped replies and learned timing packets
  // count too.
  if (muteAfter_ == 0) muted_ = true;
  if (muted_) return;
  if (muteAfter_ > 0) --muteAfter_;
  auto drop = drops_.find(code);
  if (drop != drops_.end() && drop->second > 0) {
    --drop->second;
    return;
  }
  // Collects what goes out in order: empty values, the misnumbered copy, injected values, then the
  // real reply. A dropped or muted reply returns earlier and leaves these faults armed for the
  // next one.
  std::vector<Bytes> out;
  for (; emptyValues_ > 0; --emptyValues_) out.push_back({});
  if (wrongNumber_ && value.size() >= 2) {
    wrongNumber_ = false;
    Bytes wrong = value;
    // Byte 1 is the number in both frames and timing packets. A 5 becomes 4, and 0 wraps to 255.
    wrong[1] = static_cast<uint8_t>(wrong[1] - 1);
    out.push_back(wrong);
  }
  for (auto& v : injected_) out.push_back(std::move(v));
  injected_.clear();
  out.push_back(std::move(value));
  std::weak_ptr<SimPindle> weak = weak_from_this();
  // Remembers the current exchange, so that a delivery still queued when resetTransfer advances
  // the counter is discarded.
  const uint64_t exchange = exchange_;
  for (auto& v : out) {
    // Values stored directly need no exchange check, because resetTransfer clears pending_.
    if (options_.polling && delayMs_ <= 0) {
      pending_.push_back(std::move(v));
      continue;
    }
    auto deliver = [weak, exchange, v]() {
      auto self = weak.lock();
      if (!self || self->exchange_ != exchange) return;
      if (self->options_.polling) {
        self->pending_.push_back(v);
        return;
      }
      // The notification goes out on the characteristic the central listens to.
      auto ch = (self->notifyChar_ && self->notifyChar_->notifying) ? self->notifyChar_ : self->secondNotifyChar_;
      self->peripheral_->notifyNow(ch, v);
    };
    if (delayMs_ <= 0) {
      mainQueue().async(deliver);
    } else {
      mainQueue().after(delayMs_, deliver);
    }
  }
}

void SimPindle::reply(uint8_t code, uint8_t number, uint8_t status, const Bytes& extra) {
  // The first byte counts the bytes after it: number, code, status and any extra. Command 17 with
  // number 5, when done, is answered by 3, 5, 17, 102.
  Bytes frame = {static_cast<uint8_t>(3 + extra.size()), number, code, status};
  frame.insert(frame.end(), extra.begin(), extra.end());
  emit(code, std::move(frame));
}

void SimPindle::onWrite(const Bytes& value, const std::shared_ptr<SimBleCharacteristic>&) {
  // Logged before any check, so the log also holds values that are then ignored.
  log_.push_back({mainQueue().now(), value});
  if (!value.empty()) {
    if (value[0] < 0x20) {
      onFrame(value);
    } else if (value[0] < 0x40) {
      onPacket(value);
    }
  }
  // Counted after the write is handled. A reply to that last write is already prepared, but losing
  // the link resets the exchange and it never arrives. Zero means no countdown.
  if (disconnectAfter_ > 0 && --disconnectAfter_ == 0) {
    if (auto central = central_.lock()) central->dropLink(peripheral_);
  }
}

Bytes SimPindle::onRead(const std::shared_ptr<SimBleCharacteristic>&) {
  // With nothing waiting, the read still completes, with an empty value, and the client has to
  // poll again.
  if (pending_.empty()) return {};
  Bytes v = std::move(pending_.front());
  pending_.pop_front();
  return v;
}

void SimPindle::onDisconnected() { resetTransfer(); }

void SimPindle::resetTransfer() {
  // Invalidates posted replies, while the lines below drop the open transfer, the learn timer and
  // the values waiting for reads. Stored codes, firmware and armed faults are kept.
  ++exchange_;
  transfer_.reset();
  learnTimer_.cancel();
  pending_.clear();
}

void SimPindle::onFrame(const Bytes& frame) {
  if (frame.size() < 3) return;
  const uint8_t number = frame[1];
  const uint8_t code = frame[2];
  const Bytes params(frame.begin() + 3, frame.end());
  // A reply repeats the command's number, and later replies in the same exchange count on from it,
  // wrapping from 255 to 0.
  next_ = static_cast<uint8_t>(number + 1);
  // Reads a low-byte-first value: bytes 44 and 1 give 300. It yields 0 when the parameters are too
  // short.
  auto u16 = [&](size_t i) { return i + 1 < params.size() ? static_cast<size_t>(params[i] | (params[i + 1] << 8)) : 0; };
  switch (code) {
    case 17: {
      const uint8_t status = statusFor(code, 0);
      // Byte 1 of the parameters is the location. Erasing an empty location changes nothing and is
      // still answered as done.
      if (status == kDone && params.size() >= 2) store_.erase(params[1]);
      reply(code, number, status);
      break;
    }
    case 18: {
      const uint8_t status = statusFor(code, 0);
      if (status == kDone) store_.clear();
      reply(code, number, status);
      break;
    }
    case 19:
    case 20:
    case 32: {
      Transfer t;
      t.code = code;
      t.headParams = params;
      // The announced byte count sits at parameter 4 for code 19 and at parameter 0 for the other
      // two.
      t.total = code == 19 ? u16(4) : u16(0);
      if (code == 32 && params.size() >= 6) {
        // The four bytes after the length open the firmware image; finishTransfer appends the
        // transferred data to them.
        firmware_.assign(params.begin() + 2, params.begin() + 6);
      }
      const uint8_t status = statusFor(code, 0);
      if (status == kDone) transfer_ = t;
      Bytes extra;
      if (code == 19 && options_.reportLocation && params.size() >= 2) extra.push_back(params[1]);
      reply(code, number, status, extra);
      break;
    }
    case 21: {
      learnStartedMs_ = nowMs();
      // Stops the tick of an earlier learn command, which would otherwise run alongside the new
      // one and use up reply numbers.
      learnTimer_.cancel();
      // The first answer carries the command's number.
      next_ = number;
      learnTick(code);
      break;
    }
    case 22:
      if (!params.empty()) alarm_ = params[0] != 0;
      next_ = number;
      break;
    case 24:
      if (!params.empty()) pindle_ = params[0] != 0;
      next_ = number;
      break;
    case 23: {
      Bytes frameOut = {9, number, 23};
      frameOut.insert(frameOut.end(), options_.version.begin(), options_.version.end());
      // Seven version bytes fill the frame exactly to the 9 announced. A shorter version is padded
      // with zeros and a longer one cut. This reply has no status byte.
      frameOut.resize(10, 0);
      emit(code, std::move(frameOut));
      break;
    }
    case 25: {
      const uint8_t status = statusFor(code, 0);
      if (status == kDone && params.size() >= 2) {
        // The new name starts at parameter 2 and is advertised with a leading space, like the
        // default name.
        peripheral_->setName(" " + std::string(params.begin() + 2, params.end()));
      }
      reply(code, number, status);
      break;
    }
    case 33:
      // An abort gets no reply, and it also cancels replies still on their way.
      resetTransfer();
      next_ = number;
      break;
    default:
      next_ = number;
      break;
  }
}

void SimPindle::learnTick(uint8_t code) {
  const int64_t elapsed = nowMs() - learnStartedMs_;
  // Ticks come every 100 ms, so with a wait of 250 the ones at 0, 100 and 200 answer not ready and
  // the one at 300 gives the result. Without a script this goes on until a reset cancels the
  // timer.
  if (!learn_ || elapsed < learn_->waitMs) {
    reply(code, next_++, kNotReady);
    std::weak_ptr<SimPindle> weak = weak_from_this();
    learnTimer_ = mainQueue().after(100, [weak, code]() {
      if (auto self = weak.lock()) self->learnTick(code);
    });
    return;
  }
  // A scripted refusal shows up here only, after the wait; the not-ready answers before it are
  // unaffected.
  const uint8_t status = statusFor(code, 0);
  // An announced length changes only this reply: the real timings are still sent in full, unless
  // the length is 0, which ends the exchange.
  const uint16_t length = learn_->announced.value_or(static_cast<uint16_t>(learn_->timings.size()));
  // The carrier travels in units of 2 Hz, low byte first: 38000 becomes 19000, sent as 0x38, 0x4A.
  const uint16_t carrier = static_cast<uint16_t>(learn_->carrier / 2);
  reply(code, next_++, status,
        {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(carrier & 0xFF),
         static_cast<uint8_t>(carrier >> 8)});
  if (status != kDone || length == 0) return;
  const Bytes& t = learn_->timings;
  for (size_t i = 0; i < t.size(); i += 18) {
    const size_t n = std::min<size_t>(18, t.size() - i);
    // The low five bits count the number byte plus the timings. Forty timing bytes go out as 18,
    // 18 and 4, with first bytes 0x33, 0x33 and 0x25.
    Bytes packet = {static_cast<uint8_t>(0x20 | (n + 1)), next_++};
    packet.insert(packet.end(), t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i + n));
    emit(code, std::move(packet));
  }
}

void SimPindle::onPacket(const Bytes& packet) {
  // Packets that arrive after a refusal, an abort or a finished transfer are ignored without a
  // reply.
  if (!transfer_) return;
  // Here the low five bits count data bytes only, since incoming packets carry no number. Bytes
  // beyond that count are ignored.
  const size_t k = packet[0] & 0x1F;
  if (k + 1 > packet.size()) return;
  auto& t = *transfer_;
  t.data.insert(t.data.end(), packet.begin() + 1, packet.begin() + 1 + static_cast<std::ptrdiff_t>(k));
  t.pageFill += k;
  // A page is 960 bytes, or what remains after the earlier pages. A total of 2000 gives pages of
  // 960, 960 and 80, each answered once; packets inside a page get no reply.
  const size_t pageSize = std::min<size_t>(960, t.total - (t.data.size() - t.pageFill));
  if (t.pageFill < pageSize && t.data.size() < t.total) return;
  t.pageFill = 0;
  // The first page is step 1, as step 0 belongs to the head's reply; refuse() uses the same
  // numbering.
  ++t.step;
  const uint8_t status = statusFor(t.code, t.step);
  // Copied because t refers into transfer_, which the next steps may destroy before the reply is
  // built.
  const uint8_t code = t.code;
  const bool complete = t.data.size() >= t.total;
  // Runs only if the last page is accepted, so refusing that page leaves nothing stored or
  // emitted.
  if (status == kDone && complete) finishTransfer();
  if (status != kDone) transfer_.reset();
  reply(code, next_++, status);
}

void SimPindle::finishTransfer() {
  // Moved out first, since resetting transfer_ destroys the data.
  auto t = std::move(*transfer_);
  transfer_.reset();
  if (t.code == 19 && t.headParams.size() >= 4) {
    // Keyed by location, so a new download replaces the code held there.
    store_[t.headParams[1]] = Stored{t.headParams[2], t.headParams[3], t.headParams[0], t.data};
  } else if (t.code == 20) {
    // A payload that cannot be decoded is not recorded, yet the client still gets the done status
    // chosen in onPacket.
    if (auto e = decodePayload(t.data)) {
      if (options_.reportSent) {
        std::vector<int32_t> us;
        // Units of 16 microseconds become microseconds: 35 gives 560.
        for (int32_t units : e->durations) us.push_back(units * 16);
        const std::string name = options_.name.empty() || options_.name[0] != ' ' ? options_.name : options_.name.substr(1);
        reportSentCode(*options_.reportSent, "PinDle " + name, e->carrier, us);
      }
      emitted_.push_back(*e);
    }
  } else if (t.code == 32) {
    firmware_.insert(firmware_.end(), t.data.begin(), t.data.end());
  }
}

// ---------------------------------------------------------------- decoding

namespace {

// Reads a value of one or two bytes, low seven bits first: 0xAC, 0x02 gives 44 + 256 = 300. The
// second byte counts in full, so the largest value is 32767. Fails if the value runs past end.
bool readVar(const Bytes& b, size_t& i, size_t end, int32_t& out) {
  if (i >= end) return false;
  const uint8_t first = b[i++];
  if (first < 0x80) {
    out = first;
    return true;
  }
  if (i >= end) return false;
  out = (first & 0x7F) | (b[i++] << 7);
  return true;
}

}  // namespace

std::optional<SimPindle::Emitted> SimPindle::decodePayload(const Bytes& p) {
  if (p.size() < 5) return std::nullopt;
  Emitted e;
  e.payload = p;
  // High byte first, in units of 4 Hz: 0x25, 0x1C is 9500, or 38000 Hz.
  e.carrier = ((p[2] << 8) | p[3]) * 4;
  if ((p[0] & 0x40) == 0) {
    // Without the 0x40 bit the durations follow directly. The ten-bit field holds their length in
    // bytes minus one, not the number of durations, and a short payload simply yields fewer.
    const size_t n = (static_cast<size_t>(p[0] & 3) << 8 | p[1]) + 1;
    size_t i = 4;
    const size_t end = std::min(p.size(), 4 + n);
    int32_t d = 0;
    while (i < end && readVar(p, i, end, d)) e.durations.push_back(d);
    return e;
  }
  // Table form: bits 2 to 5 hold the number of mark and space entries minus one, so a first byte
  // of 0x48 means three entries.
  const size_t symbols = ((p[0] >> 2) & 0x0F) + 1;
  const size_t pairs = (static_cast<size_t>(p[0] & 3) << 8 | p[1]) + 1;
  const size_t tableLen = p[4];
  if (5 + tableLen > p.size()) return std::nullopt;
  std::vector<std::pair<int32_t, int32_t>> table;
  size_t i = 5;
  for (size_t s = 0; s < symbols; ++s) {
    int32_t mark = 0, space = 0;
    // Reading stops at the table's declared end, so an incomplete entry rejects the whole payload
    // instead of running into the symbols.
    if (!readVar(p, i, 5 + tableLen, mark) || !readVar(p, i, 5 + tableLen, space)) return std::nullopt;
    table.emplace_back(mark, space);
  }
  // The symbols start after the declared table length, even if the entries took fewer bytes.
  i = 5 + tableLen;
  for (size_t k = 0; k < pairs; ++k) {
    const size_t byte = i + k / 2;
    if (byte >= p.size()) return std::nullopt;
    // Each byte holds two symbols, high half first: 0x12 selects entry 1, then entry 2.
    const size_t sym = (k % 2 == 0) ? (p[byte] >> 4) : (p[byte] & 0x0F);
    if (sym >= table.size()) return std::nullopt;
    e.durations.push_back(table[sym].first);
    e.durations.push_back(table[sym].second);
  }
  return e;
}

std::vector<SimPindle::DecodedCode> SimPindle::decodeImage(const Bytes& image) {
  std::vector<DecodedCode> out;
  if (image.size() < 2) return out;
  const size_t n = image[1];
  // The header is two bytes, then n location bytes, then n two-byte offsets. With two codes the
  // locations are at 2 and 3 and the offsets at 4 to 7.
  if (image.size() < 2 + 3 * n) return out;
  for (size_t k = 0; k < n; ++k) {
    const size_t offset = static_cast<size_t>(image[2 + n + 2 * k] << 8 | image[3 + n + 2 * k]);
    // A code ends where the next one starts, and the last runs to the end of the image, so offsets
    // must ascend.
    const size_t end = k + 1 < n ? static_cast<size_t>(image[2 + n + 2 * (k + 1)] << 8 | image[3 + n + 2 * (k + 1)])
                                 : image.size();
    // A bad range or an undecodable payload skips that code only; the others are still returned.
    if (offset >= end || end > image.size()) continue;
    auto e = decodePayload(Bytes(image.begin() + static_cast<std::ptrdiff_t>(offset),
                                 image.begin() + static_cast<std::ptrdiff_t>(end)));
    if (!e) continue;
    out.push_back({image[2 + k], e->carrier, e->durations});
  }
  return out;
}

Bytes SimPindle::encodeLearnedTimings(const std::vector<int32_t>& durations) {
  Bytes out;
  for (int32_t d : durations) {
    uint32_t v = static_cast<uint32_t>(d);
    // Writes seven bits at a time, lowest first, with the top bit set while more follow: 300
    // becomes 0xAC, 0x02. Testing at the end gives zero its one byte.
    do {
      uint8_t b = v & 0x7F;
      v >>= 7;
      if (v) b |= 0x80;
      out.push_back(b);
    } while (v);
  }
  return out;
}

}  // namespace platform
