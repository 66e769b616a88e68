// SPDX-License-Identifier: GPL-3.0-or-later
// The audio-jack infrared dongle: plays codes as sound through the headset
// jack (MVPCMAudioPlayer) and learns codes by recording it
// (MVPCMAudioRecorder).
//
// A dongle counts as present while an output port of the current route has a
// port type containing "Head" (any case). Route changes (from any thread)
// with reason 2 or 1 re-check the route through updateHeadsetAvailable(),
// which posts "kMVInfraredDeviceAvailabilityChangedNotification" on the main
// queue when presence changed; a change without a reason re-checks directly;
// other reasons do nothing. A route check that finds no headset cancels what
// is running (completion 5).
//
// Locks: sendIR, learnIR and close run under the dongle's lock, and take the
// player's or recorder's lock inside it, never the reverse; the route check
// and cancel take no lock of the dongle. After close() route changes are no
// longer observed; the next send or learn checks the route again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "emitters/MVIrDevice.h"
#include "emitters/MVPCMAudioPlayer.h"
#include "emitters/MVPCMAudioRecorder.h"
#include "platform/Audio.h"

inline constexpr const char* kMVInfraredDeviceAvailabilityChangedNotification =
    "kMVInfraredDeviceAvailabilityChangedNotification";

class MVAudioIrDevice : public MVIrDevice, public std::enable_shared_from_this<MVAudioIrDevice> {
 public:
  // The one dongle of the process, made on first use over the installed
  // audio platform (install the platform before the first call).
  static std::shared_ptr<MVAudioIrDevice> getDevice();
  // Closes the one dongle and lets the next getDevice() make a new one.
  static void resetForTesting();

  // Not connected, kind 1, no player, no recorder, over `platform` (the
  // installed one when null). getDevice() follows it with setupAudioSession().
  explicit MVAudioIrDevice(std::shared_ptr<platform::AudioPlatform> platform = nullptr);
  ~MVAudioIrDevice() override;

  void setupAudioSession();
  // Play-and-record, no output override, 48 kHz and 0.016 s buffers preferred
  // (only when the current values differ), active. Errors are ignored.
  void activeAudioSession();
  bool checkHeadsetPluggedIn();
  void onAudioRouteChanged(std::optional<int> reason);
  void updateHeadsetAvailable(bool available);
  bool setupDevice();

  int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) override;
  int learnIR(int32_t seconds, MVIrCompletion completion) override;
  void cancel() override;
  void close() override;
  // The dongle kind (0, 1 or 2), 1 until setWexoType changes it.
  int64_t deviceType() const override;
  bool supportLearning() const override;
  bool isConnected() const override;

  void setWexoType(int64_t kind);
  bool checkRecordPermission() const;
  // The media volume as 0-100 (rounded to nearest).
  int32_t deviceVolume() const;
  // Sets the media volume to volume / 100, clamped into 0.0-1.0.
  void setDeviceVolume(int32_t volume);
  // The length (us) of the signal being played; 0 when none plays.
  int64_t currentSendingSignalTime() const;

  std::shared_ptr<MVPCMAudioPlayer> audioPlayer() const;
  std::shared_ptr<MVPCMAudioRecorder> audioRecorder() const;

 private:
  void stopObserving();

  std::shared_ptr<platform::AudioPlatform> platform_;
  mutable std::mutex mutex_;  // the dongle's lock
  std::atomic<bool> connected_{false};
  std::atomic<int64_t> kind_{1};

  mutable std::mutex partsMutex_;  // guards only the two pointers and the observer id
  std::shared_ptr<MVPCMAudioPlayer> player_;
  std::shared_ptr<MVPCMAudioRecorder> recorder_;
  uint64_t routeObserver_ = 0;
};
