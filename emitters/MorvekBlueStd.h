// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide manager of the infrared accessory: it owns the Bluetooth
// LE central, scans for accessories (recognised by an advertised name that
// begins with a space), keeps those found as MVBlueDevice records, connects
// one through its one driver, checks names, and forwards infrared and
// accessory operations to the driver while the link is usable. It is also
// the emitter the infrared sender uses when the accessory is chosen.
//
// Scan and connect answer 0 started, 1001 no Bluetooth LE, 1004 no
// peripheral, 1006 not authorised, 10002 Bluetooth off. Everything runs on
// the main queue; there is no lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emitters/MVBlueLeIrDevice.h"
#include "emitters/MVIrDevice.h"
#include "platform/Ble.h"
#include "platform/MainQueue.h"

// One accessory found by a scan.
class MVBlueDevice {
 public:
  std::string identifier;    // the peripheral's identifier (UUID text)
  std::string name;          // the advertised name, trimmed
  std::string devId;         // from the version reply
  std::string version = "1.0";
  int versionCode = 0;
  std::shared_ptr<platform::BlePeripheral> device;
};

// Scan completion: a record for each accessory found (or found again under
// another name), nullptr once when the scan ends.
using MVBlueScanCallback = std::function<void(std::shared_ptr<MVBlueDevice>)>;

class MorvekBlueStd : public MVIrDevice,
                      public platform::BleCentralDelegate,
                      public std::enable_shared_from_this<MorvekBlueStd> {
 public:
  static constexpr int kStarted = 0;
  static constexpr int kNoBluetoothLe = 1001;
  static constexpr int kNoPeripheral = 1004;
  static constexpr int kNotAuthorized = 1006;
  static constexpr int kBluetoothOff = 10002;
  static constexpr size_t kMaxNameBytes = 13;

  // The shared manager, made on first use with a central of the installed
  // BLE platform.
  static std::shared_ptr<MorvekBlueStd> getDevice();
  // Closes the shared manager and lets the next getDevice() make a new one.
  static void resetForTesting();

  explicit MorvekBlueStd(std::shared_ptr<platform::BleCentral> central);
  ~MorvekBlueStd() override;

  int startScan(int seconds, MVBlueScanCallback callback);
  void stopScan();
  void cancelScanTimer();
  void onScanTimeout();
  int connect(const std::shared_ptr<MVBlueDevice>& device, int seconds, MVBlueStateCallback callback);

  // ---- MVIrDevice
  int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) override;
  // Time-outs of 10 s or less become 30 s.
  int learnIR(int32_t seconds, MVIrCompletion completion) override;
  void cancel() override;
  void close() override;
  int64_t deviceType() const override { return 3; }
  bool supportLearning() const override { return true; }
  bool isConnected() const override;

  // The central's state, 0 without a central.
  int bleState() const;
  std::shared_ptr<MVBlueDevice> getBlueDevice() const;
  std::string getName() const;
  bool isScanning() const { return mScanning_; }
  const std::map<std::string, std::shared_ptr<MVBlueDevice>>& deviceMap() const { return deviceMap_; }
  const std::shared_ptr<MVBlueLeIrDevice>& irDevice() const { return irDevice_; }

  // ---- forwarded while the link is usable (else NO or nothing)
  void alarm(bool on);
  void pindle(bool on);
  bool rename(const std::string& name, MVBlueBoolCallback callback);
  bool deleteRemote(int machineType, int storeLoc, MVBlueBoolCallback callback);
  bool deleteAllRemote(MVBlueBoolCallback callback);
  bool addRemote(const std::shared_ptr<MVLiteRemote>& remote, MVBlueDownloadCallback callback);
  bool addRemoteList(const std::vector<std::shared_ptr<MVLiteRemote>>& remotes, MVBlueDownloadCallback callback);
  bool replaceAllRemote(const std::vector<std::shared_ptr<MVLiteRemote>>& remotes, MVBlueDownloadCallback callback);
  bool upgradeFirmware(const Bytes& file, MVBlueFirmwareCallback callback);

  // 0 valid, 1 missing or empty after trimming, 2 longer than 13 UTF-8 bytes.
  static int validateName(const std::optional<std::string>& name);
  // An accessory's advertised name: present, not empty, beginning with a space.
  static bool isTarget(const std::optional<std::string>& name);

  // ---- central events
  void centralDidUpdateState(platform::BleCentral& central) override;
  void centralDidDiscover(platform::BleCentral& central, const std::shared_ptr<platform::BlePeripheral>& peripheral,
                          const std::optional<std::string>& name, const std::string& identifier) override;
  void centralDidConnect(platform::BleCentral& central, const std::shared_ptr<platform::BlePeripheral>& peripheral) override;
  void centralDidFailToConnect(platform::BleCentral& central, const std::shared_ptr<platform::BlePeripheral>& peripheral,
                               const std::optional<platform::BleError>& error) override;
  void centralDidDisconnect(platform::BleCentral& central, const std::shared_ptr<platform::BlePeripheral>& peripheral,
                            const std::optional<platform::BleError>& error) override;

 private:
  void attach();

  std::shared_ptr<platform::BleCentral> bleManager_;
  std::map<std::string, std::shared_ptr<MVBlueDevice>> deviceMap_;
  bool mScanning_ = false;
  int scanTimeout_ = 0;
  platform::CancelHandle scanTimer_;
  MVBlueScanCallback scanCallback_;
  std::shared_ptr<MVBlueLeIrDevice> irDevice_;
  MVBlueStateCallback deviceStateChangedCallback_;
  bool attached_ = false;
};
