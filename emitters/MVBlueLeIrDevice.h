// SPDX-License-Identifier: GPL-3.0-or-later
// The driver of one connected infrared accessory over Bluetooth LE: the
// link (characteristic roles, command frames, reply frames, data packets,
// paged transfers, packet numbering) and the operations built on it (send,
// learn, remote downloads, delete, rename, alarm, switch, version, firmware
// upgrade, cancel), each with its completion and codes.
//
// Everything runs on the main queue and takes no lock; the state field
// serialises the operations. Timers (connection, task, the pause before the
// version command) are MainQueue::after steps with cancel handles.
//
// States: 0 no usable link, 1 idle, 2 reading the version, 3 downloading
// remotes, 4 sending, 5 learning, 6 writing a command without reply,
// 7 renaming, 8 deleting, 9 upgrading firmware.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emitters/MVIrDevice.h"
#include "emitters/MVLiteRemote.h"
#include "platform/Ble.h"
#include "platform/MainQueue.h"
#include "platform/Types.h"

class MVBlueDevice;

// Connection completion: 0 not connected, lost or timed out; 1 usable link;
// 2 version read.
using MVBlueStateCallback = std::function<void(std::shared_ptr<MVBlueDevice>, int)>;
// Download completion: remote id, storage location, code (0 stored).
using MVBlueDownloadCallback = std::function<void(std::optional<std::string>, int, int)>;
using MVBlueBoolCallback = std::function<void(bool)>;
// Firmware completion: (1, percent) progress, (0, 100) done, (code, 0) failed.
using MVBlueFirmwareCallback = std::function<void(int, int)>;

// One queued write or read.
struct MVBlueOperation_ {
  bool isRead = false;
  bool ignoreResult = false;
  bool runing = false;
  int reteyCount = 0;
  int delay = 0;  // carried, never waited on
  Bytes value;
  void reset() {
    ignoreResult = false;
    runing = false;
    reteyCount = 0;
    delay = 0;
    value.clear();
  }
};

// One page of a paged transfer.
struct MVBluePageData_ {
  int index = 0;
  Bytes data;
  uint64_t txLength = 0;
  std::optional<Bytes> head;
  bool headDone = false;
};

// One remote waiting for download.
struct MVBlueRemoteDownloadTask_ {
  int retryCount = 0;
  int mode = 0;
  int storeLoc = 0;
  std::shared_ptr<MVLiteRemote> remote;
  MVBlueDownloadCallback callback;
};

struct MVBlueIRLearningTask_ {
  int timeout = 0;  // seconds
  int length = 0;
  int freq = 0;
};

class MVBlueLeIrDevice : public MVIrDevice,
                         public platform::BlePeripheralDelegate,
                         public std::enable_shared_from_this<MVBlueLeIrDevice> {
 public:
  static constexpr size_t kPageSize = 960;
  static constexpr size_t kPacketData = 19;
  static constexpr size_t kRxBufferSize = 2048;
  static constexpr size_t kMaxNameBytes = 13;
  static constexpr size_t kMinFirmware = 5;
  static constexpr size_t kMaxFirmware = 28676;
  static constexpr int kStatusDone = 102;
  static constexpr int kStatusNotReady = 9;
  static constexpr int kTaskSeconds = 30;
  static constexpr int kDownloadSeconds = 120;
  static constexpr int kSendSeconds = 5;
  static constexpr int64_t kVersionPauseMs = 500;
  // Download codes besides the accessory's own statuses.
  static constexpr int kDownloadNoImage = 10002;
  static constexpr int kTransferFailed = 4;

  explicit MVBlueLeIrDevice(std::shared_ptr<platform::BleCentral> central);
  ~MVBlueLeIrDevice() override;

  // ---- connection
  bool connect(const std::shared_ptr<MVBlueDevice>& device, int seconds, MVBlueStateCallback callback);
  // From the manager: 0 link up, 1 link lost, -1 connection failed.
  void onConnected(int status);
  std::shared_ptr<MVBlueDevice> device() const { return device_; }
  std::shared_ptr<platform::BlePeripheral> bleDevice() const { return bleDevice_; }

  // ---- MVIrDevice
  int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) override;
  int learnIR(int32_t seconds, MVIrCompletion completion) override;
  void cancel() override;
  void close() override;
  int64_t deviceType() const override { return 3; }
  bool supportLearning() const override { return true; }
  bool isConnected() const override;

  // ---- accessory operations
  bool addRemote(const std::shared_ptr<MVLiteRemote>& remote, MVBlueDownloadCallback callback);
  bool addRemoteList(const std::vector<std::shared_ptr<MVLiteRemote>>& remotes, MVBlueDownloadCallback callback);
  bool replaceAllRemote(const std::vector<std::shared_ptr<MVLiteRemote>>& remotes, MVBlueDownloadCallback callback);
  bool deleteRemote(int machineType, int storeLoc, MVBlueBoolCallback callback);
  bool deleteAllRemote(MVBlueBoolCallback callback);
  bool rename(const std::string& name, MVBlueBoolCallback callback);
  void alarm(bool on);
  void pindle(bool on);
  void readVersionInfo();
  bool upgradeFirmware(const Bytes& file, MVBlueFirmwareCallback callback);

  // ---- link helpers
  // The payload of a rename: [25, head, tail, name]; empty when nothing is to be sent.
  static Bytes truncateName(const std::string& name);
  // The command frame of a payload: [(n + 1) & 0x1F, number, payload...].
  static Bytes frameOf(const Bytes& payload, uint8_t number);
  // Fills the record from the version bytes A to G.
  static void decodeVersion(MVBlueDevice& device, const uint8_t* bytes);

  int state() const { return state_; }
  int packetNumber() const { return packetNumber_; }
  void setPacketNumberForTesting(int value) { packetNumber_ = value; }
  bool useNotify() const { return useNotify_; }
  void setUseNotify(bool value) { useNotify_ = value; }
  std::shared_ptr<platform::BleCharacteristic> txChar() const { return txChar_; }
  std::shared_ptr<platform::BleCharacteristic> rxChar() const { return rxChar_; }
  std::shared_ptr<platform::BleCharacteristic> ntChar() const { return ntChar_; }
  size_t queuedDownloads() const { return downloadRemotes_.size(); }

  // ---- platform events
  void peripheralDidDiscoverServices(const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                     const std::optional<platform::BleError>& error) override;
  void peripheralDidDiscoverCharacteristics(const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                            const std::shared_ptr<platform::BleService>& service,
                                            const std::optional<platform::BleError>& error) override;
  void peripheralDidWriteValue(const std::shared_ptr<platform::BlePeripheral>& peripheral,
                               const std::shared_ptr<platform::BleCharacteristic>& characteristic,
                               const std::optional<platform::BleError>& error) override;
  void peripheralDidUpdateValue(const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                const std::shared_ptr<platform::BleCharacteristic>& characteristic,
                                const std::optional<Bytes>& value,
                                const std::optional<platform::BleError>& error) override;

 private:
  using OpPtr = std::shared_ptr<MVBlueOperation_>;

  // link
  void writeCmd(const Bytes& payload);
  void writeData(const Bytes& head, const Bytes& data);
  void writeNextPage();
  void writeNextPacket();
  void onWrite(const OpPtr& op, const Bytes& value);
  void onRead(const OpPtr& op, const Bytes& value);
  void onReadVersionInfo(const uint8_t* bytes);
  void enterIdle();
  void reset();
  void resetTxRx();

  // queue
  OpPtr takeOperation();
  void requestWrite(const Bytes& frame);
  void requestRead(bool ignoreResult, int delay);
  void executeNext();
  void onExecuted(bool isRead, bool success, std::optional<Bytes> value);
  void retryLast();
  void onOperationFinish();
  void onOperationFail();
  void doWrite(const OpPtr& op);
  void doRead(const OpPtr& op);

  // tasks
  void startTask(int seconds);
  void cancelTaskTimer();
  void onWriteFinish();
  bool downloadNextRemote();
  void downloadRemote(MVBlueRemoteDownloadTask_& task);
  void onDownloadSuccess();
  void onDownloadFail(int code);
  void onCancelDownload(int code);
  void onLearnIrDone();
  void onUpgradeFirmwareFail(int code);
  void reportFirmwareProgress();
  void notifyStateChanged();
  void onConnectTimeout();
  void cancelConnectTimer();
  int64_t nowMs() const;
  std::weak_ptr<MVBlueLeIrDevice> weakSelf() { return weak_from_this(); }

  std::shared_ptr<platform::BleCentral> bleManager_;
  std::shared_ptr<MVBlueDevice> device_;
  std::shared_ptr<platform::BlePeripheral> bleDevice_;
  bool connected_ = false;
  bool useNotify_ = true;
  std::shared_ptr<platform::BleCharacteristic> txChar_, rxChar_, ntChar_;
  int packetNumber_ = 0;
  std::array<uint8_t, kRxBufferSize> rxBuffer_{};
  size_t readLength_ = 0;
  int state_ = 0;
  int currentPageIndex_ = -1;
  uint64_t currentPageCount_ = 0;

  MVIrCompletion irCallback_;
  MVBlueStateCallback stateChangedCallback_;
  MVBlueBoolCallback renameDeviceCallback_;
  MVBlueBoolCallback deleteRemoteCallback_;
  MVBlueFirmwareCallback upgradeFirmwareCallback_;
  // Progress reports of the upgrade numbered here still go out; a failure
  // or cancel moves it on so that late reports are dropped.
  uint64_t firmwareGeneration_ = 0;
  uint64_t firmwareLiveGeneration_ = 0;

  platform::CancelHandle connectTimer_;
  platform::CancelHandle taskTimer_;
  int64_t taskStartTime_ = 0;  // milliseconds since 1970; 0 when no task ran since the last reset
  // Counts connections and closes; the pause before the version command
  // belongs to the connection it was scheduled in.
  uint64_t connectionGeneration_ = 0;
  bool linkReported_ = false;

  std::deque<OpPtr> operationQuene_;
  std::deque<OpPtr> cachedOperationQuene_;
  std::deque<MVBluePageData_> writeQueue_;
  std::deque<MVBlueRemoteDownloadTask_> downloadRemotes_;
  std::optional<MVBlueIRLearningTask_> learnTask_;
};
