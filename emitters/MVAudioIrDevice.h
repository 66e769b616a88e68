// SPDX-License-Identifier: GPL-3.0-or-later
// The audio-jack infrared dongle. For now a stand-in that is never
// connected: it answers "no device" to every send and learn, and remembers
// the kind and the volume it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "emitters/MVIrDevice.h"

class MVAudioIrDevice : public MVIrDevice {
 public:
  // The one dongle of the process.
  static std::shared_ptr<MVAudioIrDevice> getDevice();
  // Replaces the one dongle by a fresh one.
  static void resetForTesting();

  int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) override;
  int learnIR(int32_t seconds, MVIrCompletion completion) override;
  void cancel() override;
  void close() override;
  // The dongle kind, 1 until setWexoType changes it.
  int64_t deviceType() const override;
  bool supportLearning() const override;
  bool isConnected() const override;

  void setWexoType(int64_t kind);
  // Output volume, 0 to 100.
  void setDeviceVolume(int32_t volume);
  int32_t deviceVolume() const;
  // How many times setDeviceVolume was called.
  int volumeChanges() const;
  // Lets tests present the dongle as plugged in.
  void setConnectedForTesting(bool connected);

 private:
  mutable std::mutex mutex_;
  int64_t kind_ = 1;
  int32_t volume_ = 0;
  int volumeChanges_ = 0;
  bool connected_ = false;
};
