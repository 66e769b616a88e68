// SPDX-License-Identifier: GPL-3.0-or-later
// The Bluetooth LE central the accessory manager and its driver talk
// through: the central (power state, scanning, connections) and the
// peripherals it finds (services, characteristics, notifications, writes
// with response and reads).
//
// One BlePlatform makes the central; it is installed once at start-up (the
// application installs the Qt Bluetooth adapter, tests the simulation of
// platform/SimBle.h). With none installed the central reports state 2
// (unsupported) and finds nothing.
//
// Every event reaches the main queue, one at a time, and never from inside
// the call that caused it. Delegates are held weakly.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

// Central states.
inline constexpr int kBleStateUnknown = 0;
inline constexpr int kBleStateResetting = 1;
inline constexpr int kBleStateUnsupported = 2;
inline constexpr int kBleStateUnauthorized = 3;
inline constexpr int kBleStatePoweredOff = 4;
inline constexpr int kBleStatePoweredOn = 5;

// Characteristic property bits.
inline constexpr uint32_t kBlePropRead = 0x02;
inline constexpr uint32_t kBlePropWriteWithoutResponse = 0x04;
inline constexpr uint32_t kBlePropWrite = 0x08;
inline constexpr uint32_t kBlePropNotify = 0x10;
inline constexpr uint32_t kBlePropIndicate = 0x20;
inline constexpr uint32_t kBlePropNotifyEncrypted = 0x100;
inline constexpr uint32_t kBlePropIndicateEncrypted = 0x200;

struct BleError {
  int code = 0;
  std::string message;
};

class BleCharacteristic {
 public:
  virtual ~BleCharacteristic() = default;
  virtual std::string uuid() const = 0;
  virtual uint32_t properties() const = 0;
  // The last value read or notified; absent when none (as after a write).
  virtual std::optional<Bytes> value() const = 0;
};

class BleService {
 public:
  virtual ~BleService() = default;
  virtual std::string uuid() const = 0;
  // Known once the characteristics were discovered, in the platform's order.
  virtual std::vector<std::shared_ptr<BleCharacteristic>> characteristics() const = 0;
};

class BlePeripheral;

class BlePeripheralDelegate {
 public:
  virtual ~BlePeripheralDelegate() = default;
  virtual void peripheralDidDiscoverServices(const std::shared_ptr<BlePeripheral>& /*peripheral*/,
                                             const std::optional<BleError>& /*error*/) {}
  virtual void peripheralDidDiscoverCharacteristics(const std::shared_ptr<BlePeripheral>& /*peripheral*/,
                                                    const std::shared_ptr<BleService>& /*service*/,
                                                    const std::optional<BleError>& /*error*/) {}
  // A write with response was confirmed (or failed); no value comes with it.
  virtual void peripheralDidWriteValue(const std::shared_ptr<BlePeripheral>& /*peripheral*/,
                                       const std::shared_ptr<BleCharacteristic>& /*characteristic*/,
                                       const std::optional<BleError>& /*error*/) {}
  // A notification or the answer of a read.
  virtual void peripheralDidUpdateValue(const std::shared_ptr<BlePeripheral>& /*peripheral*/,
                                        const std::shared_ptr<BleCharacteristic>& /*characteristic*/,
                                        const std::optional<Bytes>& /*value*/,
                                        const std::optional<BleError>& /*error*/) {}
  virtual void peripheralDidUpdateName(const std::shared_ptr<BlePeripheral>& /*peripheral*/) {}
};

class BlePeripheral {
 public:
  virtual ~BlePeripheral() = default;
  // A stable identifier as UUID text.
  virtual std::string identifier() const = 0;
  // The name exactly as the platform reports it (not trimmed); absent when none.
  virtual std::optional<std::string> name() const = 0;
  virtual void setDelegate(std::weak_ptr<BlePeripheralDelegate> delegate) = 0;
  // All services, no filter.
  virtual void discoverServices() = 0;
  virtual std::vector<std::shared_ptr<BleService>> services() const = 0;
  // All characteristics of a service, no filter.
  virtual void discoverCharacteristics(const std::shared_ptr<BleService>& service) = 0;
  virtual void setNotifyValue(bool enabled, const std::shared_ptr<BleCharacteristic>& characteristic) = 0;
  // Always with response: one write event follows every call.
  virtual void writeValue(const Bytes& value, const std::shared_ptr<BleCharacteristic>& characteristic) = 0;
  // One update event follows every call.
  virtual void readValue(const std::shared_ptr<BleCharacteristic>& characteristic) = 0;
};

class BleCentral;

class BleCentralDelegate {
 public:
  virtual ~BleCentralDelegate() = default;
  virtual void centralDidUpdateState(BleCentral& /*central*/) {}
  virtual void centralDidDiscover(BleCentral& /*central*/, const std::shared_ptr<BlePeripheral>& /*peripheral*/,
                                  const std::optional<std::string>& /*name*/, const std::string& /*identifier*/) {}
  virtual void centralDidConnect(BleCentral& /*central*/, const std::shared_ptr<BlePeripheral>& /*peripheral*/) {}
  virtual void centralDidFailToConnect(BleCentral& /*central*/, const std::shared_ptr<BlePeripheral>& /*peripheral*/,
                                       const std::optional<BleError>& /*error*/) {}
  virtual void centralDidDisconnect(BleCentral& /*central*/, const std::shared_ptr<BlePeripheral>& /*peripheral*/,
                                    const std::optional<BleError>& /*error*/) {}
};

class BleCentral {
 public:
  virtual ~BleCentral() = default;
  virtual void setDelegate(std::weak_ptr<BleCentralDelegate> delegate) = 0;
  // 0 unknown, 1 resetting, 2 unsupported, 3 unauthorised, 4 powered off,
  // 5 powered on; an event follows every change.
  virtual int state() const = 0;
  // Reads the power state again at once (no event for this read).
  virtual void refreshState() = 0;
  // Scans for every peripheral: no service filter, no options.
  virtual void scanForPeripherals() = 0;
  virtual void stopScan() = 0;
  virtual bool isScanning() const = 0;
  virtual void connect(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
  virtual void cancelConnection(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
};

class BlePlatform {
 public:
  virtual ~BlePlatform() = default;
  virtual std::shared_ptr<BleCentral> makeCentral() = 0;
};

// ---------------------------------------------------------------- no Bluetooth

class NoBleCentral final : public BleCentral {
 public:
  void setDelegate(std::weak_ptr<BleCentralDelegate>) override {}
  int state() const override { return kBleStateUnsupported; }
  void refreshState() override {}
  void scanForPeripherals() override {}
  void stopScan() override {}
  bool isScanning() const override { return false; }
  void connect(const std::shared_ptr<BlePeripheral>&) override {}
  void cancelConnection(const std::shared_ptr<BlePeripheral>&) override {}
};

class NoBlePlatform final : public BlePlatform {
 public:
  std::shared_ptr<BleCentral> makeCentral() override { return std::make_shared<NoBleCentral>(); }
};

namespace detail {
struct BlePlatformSlot {
  std::mutex mutex;
  std::shared_ptr<BlePlatform> value;
};
inline BlePlatformSlot& blePlatformSlot() {
  static auto* slot = new BlePlatformSlot();
  return *slot;
}
}  // namespace detail

// The installed platform; a NoBlePlatform when none was installed.
inline std::shared_ptr<BlePlatform> blePlatform() {
  auto& slot = detail::blePlatformSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.value) slot.value = std::make_shared<NoBlePlatform>();
  return slot.value;
}

// Installs the platform (nullptr goes back to none). Centrals made earlier
// keep the platform they were made with.
inline void setBlePlatform(std::shared_ptr<BlePlatform> platform) {
  auto& slot = detail::blePlatformSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.value = std::move(platform);
}

}  // namespace platform
