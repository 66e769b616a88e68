// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated Bluetooth LE central for tests, with scripted peripherals,
// and SimPindle, a simulated infrared accessory that speaks the accessory's
// framed link protocol over one of them.
//
// Every event is posted to the main queue (async, or after a virtual delay),
// never delivered from inside the call that caused it. A write produces
// exactly one write event (no value with it); the reply the accessory sends
// for it is posted after that event.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ble.h"
#include "platform/MainQueue.h"
#include "platform/Types.h"

namespace platform {

class SimBleCentral;

class SimBleCharacteristic final : public BleCharacteristic {
 public:
  SimBleCharacteristic(std::string uuid, uint32_t properties) : uuid_(std::move(uuid)), properties_(properties) {}
  std::string uuid() const override { return uuid_; }
  uint32_t properties() const override { return properties_; }
  std::optional<Bytes> value() const override { return value_; }
  void setValue(std::optional<Bytes> value) { value_ = std::move(value); }
  bool notifying = false;

 private:
  std::string uuid_;
  uint32_t properties_;
  std::optional<Bytes> value_;
};

class SimBleService final : public BleService {
 public:
  explicit SimBleService(std::string uuid) : uuid_(std::move(uuid)) {}
  std::string uuid() const override { return uuid_; }
  std::vector<std::shared_ptr<BleCharacteristic>> characteristics() const override;
  std::shared_ptr<SimBleCharacteristic> add(std::string uuid, uint32_t properties);
  const std::vector<std::shared_ptr<SimBleCharacteristic>>& simCharacteristics() const { return chars_; }

 private:
  std::string uuid_;
  std::vector<std::shared_ptr<SimBleCharacteristic>> chars_;
};

// What a scripted peripheral does with writes and reads.
class SimPeripheralBehaviour {
 public:
  virtual ~SimPeripheralBehaviour() = default;
  virtual void onWrite(const Bytes& value, const std::shared_ptr<SimBleCharacteristic>& characteristic) = 0;
  // The answer of a read, taken when it is delivered.
  virtual Bytes onRead(const std::shared_ptr<SimBleCharacteristic>& characteristic) = 0;
  virtual void onDisconnected() {}
};

class SimBlePeripheral final : public BlePeripheral, public std::enable_shared_from_this<SimBlePeripheral> {
 public:
  SimBlePeripheral(std::weak_ptr<SimBleCentral> central, std::string identifier, std::optional<std::string> name);

  std::string identifier() const override { return identifier_; }
  std::optional<std::string> name() const override { return name_; }
  void setDelegate(std::weak_ptr<BlePeripheralDelegate> delegate) override { delegate_ = std::move(delegate); }
  void discoverServices() override;
  std::vector<std::shared_ptr<BleService>> services() const override;
  void discoverCharacteristics(const std::shared_ptr<BleService>& service) override;
  void setNotifyValue(bool enabled, const std::shared_ptr<BleCharacteristic>& characteristic) override;
  void writeValue(const Bytes& value, const std::shared_ptr<BleCharacteristic>& characteristic) override;
  void readValue(const std::shared_ptr<BleCharacteristic>& characteristic) override;

  // Scripting.
  std::shared_ptr<SimBleService> addService(std::string uuid);
  void setBehaviour(std::weak_ptr<SimPeripheralBehaviour> behaviour) { behaviour_ = std::move(behaviour); }
  // Changes the advertised name (a discovery follows while the central scans).
  void setName(std::optional<std::string> name);
  // Posts a notification of `value` on `characteristic` after `delayMs`.
  void notify(const std::shared_ptr<SimBleCharacteristic>& characteristic, Bytes value, int64_t delayMs = 0);
  // Delivers a notification now (from a task already on the main queue).
  void notifyNow(const std::shared_ptr<SimBleCharacteristic>& characteristic, const Bytes& value);
  // Every following write is answered with an error, `count` times.
  void failWrites(int count) { failWrites_ = count; }
  bool connectable = true;
  bool connected = false;
  // Milliseconds from a read to its answer.
  int64_t readDelayMs = 10;
  std::shared_ptr<BlePeripheralDelegate> delegate() const { return delegate_.lock(); }
  // The connection ended: notifications stop and the behaviour is told.
  void linkEnded();

 private:
  template <typename Fn>
  void post(int64_t delayMs, Fn fn);

  std::weak_ptr<SimBleCentral> central_;
  std::string identifier_;
  std::optional<std::string> name_;
  std::weak_ptr<BlePeripheralDelegate> delegate_;
  std::weak_ptr<SimPeripheralBehaviour> behaviour_;
  std::vector<std::shared_ptr<SimBleService>> services_;
  int failWrites_ = 0;
};

class SimBleCentral final : public BleCentral, public std::enable_shared_from_this<SimBleCentral> {
 public:
  void setDelegate(std::weak_ptr<BleCentralDelegate> delegate) override { delegate_ = std::move(delegate); }
  int state() const override { return state_; }
  void refreshState() override;
  void scanForPeripherals() override;
  void stopScan() override { scanning_ = false; }
  bool isScanning() const override { return scanning_; }
  void connect(const std::shared_ptr<BlePeripheral>& peripheral) override;
  void cancelConnection(const std::shared_ptr<BlePeripheral>& peripheral) override;

  // Scripting.
  // A peripheral that advertises while the central scans.
  std::shared_ptr<SimBlePeripheral> addPeripheral(std::string identifier, std::optional<std::string> name);
  // Changes the state now (an event follows).
  void setState(int state);
  // The state the next refreshState() reads (no event).
  void setStateOnRefresh(int state) { pendingState_ = state; }
  // The link to `peripheral` is lost (a disconnect event with an error follows).
  void dropLink(const std::shared_ptr<SimBlePeripheral>& peripheral);
  void advertise(const std::shared_ptr<SimBlePeripheral>& peripheral);
  int scanCount() const { return scanCount_; }
  int connectCount() const { return connectCount_; }
  int cancelCount() const { return cancelCount_; }

 private:
  std::weak_ptr<BleCentralDelegate> delegate_;
  int state_ = kBleStatePoweredOn;
  std::optional<int> pendingState_;
  bool scanning_ = false;
  int scanCount_ = 0;
  int connectCount_ = 0;
  int cancelCount_ = 0;
  std::vector<std::shared_ptr<SimBlePeripheral>> peripherals_;
};

// The simulated platform: every makeCentral() answers its one central.
class SimBle final : public BlePlatform {
 public:
  SimBle() : central_(std::make_shared<SimBleCentral>()) {}
  std::shared_ptr<BleCentral> makeCentral() override { return central_; }
  const std::shared_ptr<SimBleCentral>& central() const { return central_; }

 private:
  std::shared_ptr<SimBleCentral> central_;
};

// ---------------------------------------------------------------- the accessory

struct SimPindleOptions {
  std::string name = " Bedroom";
  std::string identifier = "6F1C3A52-0B7D-5E94-8A21-3C4D5E6F7A8B";
  bool extraServiceFirst = false;   // a service without a usable characteristic, listed first
  bool secondUsableService = false;  // another service with write and notify characteristics
  bool polling = false;              // a read-only reply characteristic and no notify
  bool reportLocation = false;       // download replies carry the location used in byte 4
  Bytes version = {0x01, 0x02, 0x03, 0x04, 0x02, 0x00, 0x0A};
  // Where each code the accessory is asked to send is described
  // (platform/SentCodeReport), or nowhere.
  std::ostream* reportSent = nullptr;
};

class SimPindle final : public SimPeripheralBehaviour, public std::enable_shared_from_this<SimPindle> {
 public:
  static constexpr uint8_t kDone = 102;
  static constexpr uint8_t kNotReady = 9;

  static std::shared_ptr<SimPindle> create(const std::shared_ptr<SimBleCentral>& central,
                                           SimPindleOptions options = {});

  struct Received {
    Date at;
    Bytes value;
  };
  struct Stored {
    int type = 0;
    int kind = 0;
    uint32_t extraFlag = 0;
    Bytes image;
  };
  struct Emitted {
    int32_t carrier = 0;
    std::vector<int32_t> durations;  // 16-us units, mark first
    Bytes payload;
  };
  struct DecodedCode {
    uint8_t locationByte = 0;
    int32_t carrier = 0;
    std::vector<int32_t> durations;
  };

  const std::shared_ptr<SimBlePeripheral>& peripheral() const { return peripheral_; }
  // Every frame and packet received, in order, with its virtual time.
  const std::vector<Received>& log() const { return log_; }
  // The command codes of the frames received (packets left out).
  std::vector<uint8_t> commands() const;
  size_t packetCount() const;
  const std::map<int, Stored>& store() const { return store_; }
  const std::vector<Emitted>& emitted() const { return emitted_; }
  const Bytes& firmware() const { return firmware_; }
  std::optional<bool> alarm() const { return alarm_; }
  std::optional<bool> pindleOn() const { return pindle_; }
  std::string advertisedName() const { return peripheral_->name().value_or(""); }

  // Learning: status 9 every 100 ms for `waitMs`, then 102 with the length
  // (or `announcedLength`) and the carrier, then the timings in packets.
  void scriptLearn(int64_t waitMs, int32_t carrierHz, Bytes timings,
                   std::optional<uint16_t> announcedLength = std::nullopt);
  // Without a script the accessory stays at 9.

  // Faults.
  // Refuses command `code` with `status` at reply `step` (0 the reply to the
  // command or head, k the reply after page k).
  void refuse(uint8_t code, uint8_t status, int step = 0);
  // Drops the next `count` replies to command `code`.
  void dropReplies(uint8_t code, int count) { drops_[code] += count; }
  // Stops answering anything.
  void mute(bool on) { muted_ = on; }
  // Stops answering after `count` more replies.
  void muteAfterReplies(int count) { muteAfter_ = count; }
  void delayReplies(int64_t ms) { delayMs_ = ms; }
  // Sends a copy numbered one less before the next reply.
  void wrongNumberBeforeNextReply() { wrongNumber_ = true; }
  // Sends `count` empty values before the next reply.
  void emptyValuesBeforeNextReply(int count) { emptyValues_ = count; }
  // Sends `value` just before the next reply.
  void injectBeforeNextReply(Bytes value) { injected_.push_back(std::move(value)); }
  void sendUnsolicited(Bytes value, int64_t delayMs = 0);
  void failWrites(int count) { peripheral_->failWrites(count); }
  // Loses the link after the `count`-th write from now.
  void disconnectAfterWrites(int count) { disconnectAfter_ = count; }

  // Decoding helpers.
  static std::optional<Emitted> decodePayload(const Bytes& payload);
  static std::vector<DecodedCode> decodeImage(const Bytes& image);
  static Bytes encodeLearnedTimings(const std::vector<int32_t>& durations);

  void onWrite(const Bytes& value, const std::shared_ptr<SimBleCharacteristic>& characteristic) override;
  Bytes onRead(const std::shared_ptr<SimBleCharacteristic>& characteristic) override;
  void onDisconnected() override;

 private:
  struct LearnScript {
    int64_t waitMs = 0;
    int32_t carrier = 38000;
    Bytes timings;
    std::optional<uint16_t> announced;
  };
  struct Transfer {
    uint8_t code = 0;
    size_t total = 0;
    Bytes data;
    size_t pageFill = 0;
    int step = 0;
    Bytes headParams;
  };

  void onFrame(const Bytes& frame);
  void onPacket(const Bytes& packet);
  void reply(uint8_t code, uint8_t number, uint8_t status, const Bytes& extra = {});
  void emit(uint8_t code, Bytes value);
  void finishTransfer();
  void learnTick(uint8_t code);
  uint8_t statusFor(uint8_t code, int step);
  void resetTransfer();

  SimPindleOptions options_;
  std::weak_ptr<SimBleCentral> central_;
  std::shared_ptr<SimBlePeripheral> peripheral_;
  std::shared_ptr<SimBleCharacteristic> notifyChar_;
  std::shared_ptr<SimBleCharacteristic> secondNotifyChar_;
  std::shared_ptr<SimBleCharacteristic> readChar_;
  std::vector<Received> log_;
  std::map<int, Stored> store_;
  std::vector<Emitted> emitted_;
  Bytes firmware_;
  std::optional<bool> alarm_;
  std::optional<bool> pindle_;
  std::optional<LearnScript> learn_;
  std::optional<Transfer> transfer_;
  uint8_t next_ = 0;
  CancelHandle learnTimer_;
  int64_t learnStartedMs_ = 0;
  std::deque<Bytes> pending_;
  std::map<uint8_t, std::pair<uint8_t, int>> refusals_;
  std::map<uint8_t, int> drops_;
  bool muted_ = false;
  int muteAfter_ = -1;
  int64_t delayMs_ = 0;
  bool wrongNumber_ = false;
  int emptyValues_ = 0;
  std::vector<Bytes> injected_;
  int disconnectAfter_ = 0;
  // Moves on at an abort and at a disconnection: what was posted before is
  // no longer sent.
  uint64_t exchange_ = 0;
};

}  // namespace platform
