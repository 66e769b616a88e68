// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MorvekBlueStd.h"

#include "platform/MVStringUtil.h"

namespace {

// Keeps one shared object that finds and connects a Bluetooth LE infrared emitter and passes
// commands on to it. It is the delegate of bleManager_: discoveries fill deviceMap_ and reach the
// scan callback, while connection events for the chosen peripheral go on to irDevice_, which does
// the actual sending and learning. connect takes a record found by a scan, and the forwarded
// commands are refused until irDevice_ reports a connection. No method here takes a lock.
std::shared_ptr<MorvekBlueStd>& sharedSlot() {
  static std::shared_ptr<MorvekBlueStd> instance;
  return instance;
}

}  // namespace

std::shared_ptr<MorvekBlueStd> MorvekBlueStd::getDevice() {
  auto& slot = sharedSlot();
  if (!slot) {
    try {
      slot = std::make_shared<MorvekBlueStd>(platform::blePlatform()->makeCentral());
      // Not possible in the constructor, where weak_from_this() is still empty. If anything here
      // throws, the slot is emptied, the caller gets nullptr and the next call tries again.
      slot->attach();
    } catch (...) {
      slot.reset();
    }
  }
  return slot;
}

void MorvekBlueStd::resetForTesting() {
  auto& slot = sharedSlot();
  if (slot) {
    try {
      slot->close();
      if (slot->bleManager_) slot->bleManager_->setDelegate({});
    } catch (...) {
    }
  }
  slot.reset();
}

// irDevice_ is built from bleManager_, not from the moved-from parameter. Members are initialised
// in the order of their declaration, so bleManager_ has to stay declared before irDevice_.
MorvekBlueStd::MorvekBlueStd(std::shared_ptr<platform::BleCentral> central)
    : bleManager_(std::move(central)), irDevice_(std::make_shared<MVBlueLeIrDevice>(bleManager_)) {}

MorvekBlueStd::~MorvekBlueStd() {
  try {
    // Ends the scan without telling the scan callback, unlike stopScan.
    scanTimer_.cancel();
    if (bleManager_) bleManager_->stopScan();
  } catch (...) {
  }
}

// Does its work once; later calls return at once. The delegate is passed as a weak pointer, so
// registering does not itself keep this object alive.
void MorvekBlueStd::attach() {
  if (attached_ || !bleManager_) return;
  attached_ = true;
  bleManager_->setDelegate(weak_from_this());
}

// ---------------------------------------------------------------- scanning

int MorvekBlueStd::startScan(int seconds, MVBlueScanCallback callback) {
  attach();
  // Ends any scan and closes the emitter before the state checks, so even a call that then fails
  // drops the old connection and the found devices. The callback arrives by value and therefore
  // survives the clearing of scanCallback_.
  close();
  if (!bleManager_) return kNoBluetoothLe;
  int state = bleManager_->state();
  if (state == platform::kBleStateUnsupported) return kNoBluetoothLe;
  if (state == platform::kBleStateUnauthorized) return kNotAuthorized;
  if (state != platform::kBleStatePoweredOn) {
    // A short probe: scanning makes the platform read its power state.
    bleManager_->scanForPeripherals();
    bleManager_->refreshState();
    bleManager_->stopScan();
    state = bleManager_->state();
    if (state != platform::kBleStatePoweredOn) return kBluetoothOff;
  }
  mScanning_ = true;
  deviceMap_.clear();
  scanCallback_ = std::move(callback);
  // Kept so that centralDidUpdateState can start the scan again with the same duration.
  scanTimeout_ = seconds;
  std::weak_ptr<MorvekBlueStd> weak = weak_from_this();
  scanTimer_ = platform::mainQueue().after(static_cast<int64_t>(seconds) * 1000, [weak]() {
    if (auto self = weak.lock()) self->onScanTimeout();
  });
  bleManager_->scanForPeripherals();
  return kStarted;
}

void MorvekBlueStd::cancelScanTimer() {
  scanTimer_.cancel();
  scanTimer_ = {};
}

void MorvekBlueStd::onScanTimeout() { stopScan(); }

void MorvekBlueStd::stopScan() {
  cancelScanTimer();
  const bool was = mScanning_;
  // Cleared before the callback runs, so a callback that calls stopScan or close again is not told
  // a second time.
  mScanning_ = false;
  if (was && scanCallback_) {
    // The callback may replace or clear scanCallback_, so a copy is called. nullptr tells it that
    // the scan is over.
    auto cb = scanCallback_;
    cb(nullptr);
  }
  if (bleManager_) bleManager_->stopScan();
}

// Emitters are recognised by a leading space in the name: " Box" passes, while "Box", an empty
// name and a missing one do not.
bool MorvekBlueStd::isTarget(const std::optional<std::string>& name) {
  return name && !name->empty() && (*name)[0] == ' ';
}

void MorvekBlueStd::centralDidDiscover(platform::BleCentral&, const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                       const std::optional<std::string>& name, const std::string& identifier) {
  if (!peripheral || !isTarget(name)) return;
  const std::string trimmed = mvstring::trim(*name);
  auto it = deviceMap_.find(identifier);
  std::shared_ptr<MVBlueDevice> record;
  if (it != deviceMap_.end()) {
    // A device already reported under this name is skipped. With a new name the same record is
    // changed and reported again, so holders of the record see the new name too.
    if (it->second->name == trimmed) return;
    it->second->name = trimmed;
    record = it->second;
  } else {
    record = std::make_shared<MVBlueDevice>();
    record->identifier = identifier;
    record->name = trimmed;
    record->device = peripheral;
    deviceMap_[identifier] = record;
  }
  if (scanCallback_) {
    auto cb = scanCallback_;
    cb(record);
  }
}

// ---------------------------------------------------------------- connection

int MorvekBlueStd::connect(const std::shared_ptr<MVBlueDevice>& device, int seconds, MVBlueStateCallback callback) {
  attach();
  // Only the scan ends here; deviceMap_ is kept, unlike in startScan.
  stopScan();
  if (!bleManager_) return kNoBluetoothLe;
  const int state = bleManager_->state();
  if (state == platform::kBleStateUnsupported) return kNoBluetoothLe;
  if (state == platform::kBleStatePoweredOn) {
    // A copy stays here for the power-off case, and the original goes to irDevice_. kStarted means
    // only that the attempt was accepted; the outcome arrives later through the delegate methods.
    deviceStateChangedCallback_ = callback;
    return irDevice_->connect(device, seconds, std::move(callback)) ? kStarted : kNoPeripheral;
  }
  if (state == platform::kBleStateUnauthorized) return kNotAuthorized;
  return kBluetoothOff;
}

void MorvekBlueStd::centralDidUpdateState(platform::BleCentral& central) {
  const int state = central.state();
  if (state == platform::kBleStatePoweredOn && mScanning_ && scanTimeout_ != 0) {
    startScan(scanTimeout_, scanCallback_);
  } else if (state == platform::kBleStatePoweredOff) {
    auto record = irDevice_->device();
    if (record) {
      // Reported before close(), which clears both this callback and the scan state.
      auto cb = deviceStateChangedCallback_;
      if (cb) cb(record, 0);
    }
    close();
  }
}

void MorvekBlueStd::centralDidConnect(platform::BleCentral&, const std::shared_ptr<platform::BlePeripheral>& peripheral) {
  // Events for other peripherals are ignored. The three connection handlers pass 0 for connected,
  // -1 for a failed attempt and 1 for a lost connection.
  if (peripheral && peripheral == irDevice_->bleDevice()) irDevice_->onConnected(0);
}

void MorvekBlueStd::centralDidFailToConnect(platform::BleCentral& central,
                                            const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                            const std::optional<platform::BleError>&) {
  if (!peripheral || peripheral != irDevice_->bleDevice()) return;
  // The pending connection is dropped before the failure is reported.
  central.cancelConnection(peripheral);
  irDevice_->onConnected(-1);
}

void MorvekBlueStd::centralDidDisconnect(platform::BleCentral&, const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                         const std::optional<platform::BleError>&) {
  if (peripheral && peripheral == irDevice_->bleDevice()) irDevice_->onConnected(1);
}

void MorvekBlueStd::close() {
  // Must come before scanCallback_ is cleared, or a running scan would end without its final
  // nullptr.
  stopScan();
  scanCallback_ = nullptr;
  scanTimeout_ = 0;
  deviceStateChangedCallback_ = nullptr;
  deviceMap_.clear();
  irDevice_->close();
}

// Milder than close(): the found devices and the stored callbacks stay, and irDevice_ is not
// closed.
void MorvekBlueStd::cancel() {
  if (mScanning_) stopScan();
  irDevice_->cancel();
}

bool MorvekBlueStd::isConnected() const { return irDevice_->isConnected(); }

int MorvekBlueStd::bleState() const { return bleManager_ ? bleManager_->state() : 0; }

std::shared_ptr<MVBlueDevice> MorvekBlueStd::getBlueDevice() const { return irDevice_->device(); }

std::string MorvekBlueStd::getName() const {
  auto record = irDevice_->device();
  return record ? record->name : std::string();
}

// ---------------------------------------------------------------- forwarding

int MorvekBlueStd::sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) {
  // When refused here, the completion is not called; the return code is the only answer.
  if (!isConnected()) return kNoDevice;
  return irDevice_->sendIR(freq, blob, std::move(completion));
}

int MorvekBlueStd::learnIR(int32_t seconds, MVIrCompletion completion) {
  if (!isConnected()) return kNoDevice;
  // Waits of 10 seconds or less, including zero and negative ones, become 30; 11 stays 11.
  return irDevice_->learnIR(seconds <= 10 ? 30 : seconds, std::move(completion));
}

void MorvekBlueStd::alarm(bool on) {
  if (isConnected()) irDevice_->alarm(on);
}

void MorvekBlueStd::pindle(bool on) {
  if (isConnected()) irDevice_->pindle(on);
}

// Without a connection this returns false and the callback is neither passed on nor called; the
// same holds for the other commands below that return bool. The name is not checked with
// validateName here.
bool MorvekBlueStd::rename(const std::string& name, MVBlueBoolCallback callback) {
  return isConnected() && irDevice_->rename(name, std::move(callback));
}

bool MorvekBlueStd::deleteRemote(int machineType, int storeLoc, MVBlueBoolCallback callback) {
  return isConnected() && irDevice_->deleteRemote(machineType, storeLoc, std::move(callback));
}

bool MorvekBlueStd::deleteAllRemote(MVBlueBoolCallback callback) {
  return isConnected() && irDevice_->deleteAllRemote(std::move(callback));
}

bool MorvekBlueStd::addRemote(const std::shared_ptr<MVLiteRemote>& remote, MVBlueDownloadCallback callback) {
  return isConnected() && irDevice_->addRemote(remote, std::move(callback));
}

bool MorvekBlueStd::addRemoteList(const std::vector<std::shared_ptr<MVLiteRemote>>& remotes,
                                  MVBlueDownloadCallback callback) {
  return isConnected() && irDevice_->addRemoteList(remotes, std::move(callback));
}

bool MorvekBlueStd::replaceAllRemote(const std::vector<std::shared_ptr<MVLiteRemote>>& remotes,
                                     MVBlueDownloadCallback callback) {
  return isConnected() && irDevice_->replaceAllRemote(remotes, std::move(callback));
}

bool MorvekBlueStd::upgradeFirmware(const Bytes& file, MVBlueFirmwareCallback callback) {
  return isConnected() && irDevice_->upgradeFirmware(file, std::move(callback));
}

// Returns 0 for a usable name, 1 for a missing or blank one and 2 for one that is too long.
// Surrounding blanks do not count towards the length.
int MorvekBlueStd::validateName(const std::optional<std::string>& name) {
  if (!name) return 1;
  const std::string trimmed = mvstring::trim(*name);
  if (trimmed.empty()) return 1;
  // The limit is in bytes, not characters: in UTF-8 an accented letter such as é takes two.
  return trimmed.size() <= kMaxNameBytes ? 0 : 2;
}
