// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MVAudioIrDevice.h"

namespace {

std::mutex& deviceMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}

std::shared_ptr<MVAudioIrDevice>& deviceSlot() {
  static auto* slot = new std::shared_ptr<MVAudioIrDevice>();
  return *slot;
}

}  // namespace

std::shared_ptr<MVAudioIrDevice> MVAudioIrDevice::getDevice() {
  std::lock_guard<std::mutex> lock(deviceMutex());
  if (!deviceSlot()) deviceSlot() = std::make_shared<MVAudioIrDevice>();
  return deviceSlot();
}

void MVAudioIrDevice::resetForTesting() {
  std::lock_guard<std::mutex> lock(deviceMutex());
  deviceSlot() = std::make_shared<MVAudioIrDevice>();
}

int MVAudioIrDevice::sendIR(int32_t, const Bytes&, MVIrCompletion) { return kNoDevice; }

int MVAudioIrDevice::learnIR(int32_t, MVIrCompletion) { return kNoDevice; }

void MVAudioIrDevice::cancel() {}

void MVAudioIrDevice::close() {}

int64_t MVAudioIrDevice::deviceType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return kind_;
}

bool MVAudioIrDevice::supportLearning() const { return true; }

bool MVAudioIrDevice::isConnected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connected_;
}

void MVAudioIrDevice::setWexoType(int64_t kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  kind_ = kind;
}

void MVAudioIrDevice::setDeviceVolume(int32_t volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  volume_ = volume;
  ++volumeChanges_;
}

int32_t MVAudioIrDevice::deviceVolume() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return volume_;
}

int MVAudioIrDevice::volumeChanges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return volumeChanges_;
}

void MVAudioIrDevice::setConnectedForTesting(bool connected) {
  std::lock_guard<std::mutex> lock(mutex_);
  connected_ = connected;
}
