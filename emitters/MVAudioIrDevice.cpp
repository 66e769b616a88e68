// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MVAudioIrDevice.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

namespace {

// Sends and learns infrared signals through the headset port, using a player and a recorder that
// are made on first need. One shared device is kept in a slot; its setup registers a route
// observer, activates the audio session and looks for a headset. Losing the headset cancels
// whatever is running. mutex_ makes sending, learning and closing take turns, while partsMutex_
// guards only the part pointers and the observer's id. Where both are needed mutex_ is taken
// first, and partsMutex_ is released before a part is called.
struct DeviceSlot {
  std::mutex mutex;
  std::shared_ptr<MVAudioIrDevice> device;
};

DeviceSlot& deviceSlot() {
  // Allocated once and never destroyed, so the slot can still be locked while static objects are
  // being torn down.
  static auto* slot = new DeviceSlot();
  return *slot;
}

bool containsHead(const std::string& portType) {
  std::string lower(portType);
  // Lower-casing makes "Headphones" match "head". The unsigned char parameter matters, as
  // tolower() is undefined for negative values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("head") != std::string::npos;
}

}  // namespace

std::shared_ptr<MVAudioIrDevice> MVAudioIrDevice::getDevice() {
  auto& slot = deviceSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.device) {
    try {
      auto device = std::make_shared<MVAudioIrDevice>();
      // Must follow make_shared: setupAudioSession() calls weak_from_this(), which is empty while
      // the constructor runs.
      device->setupAudioSession();
      slot.device = device;
    } catch (...) {
    }
  }
  return slot.device;
}

void MVAudioIrDevice::resetForTesting() {
  std::shared_ptr<MVAudioIrDevice> old;
  {
    auto& slot = deviceSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    // Taken out under the lock but closed after it is released, so close() never runs with the
    // slot's mutex held.
    old = std::move(slot.device);
    slot.device = nullptr;
  }
  if (old) old->close();
}

MVAudioIrDevice::MVAudioIrDevice(std::shared_ptr<platform::AudioPlatform> platform)
    : platform_(platform ? std::move(platform) : platform::audioPlatform()) {}

MVAudioIrDevice::~MVAudioIrDevice() {
  try {
    stopObserving();
  } catch (...) {
  }
}

void MVAudioIrDevice::stopObserving() {
  uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(partsMutex_);
    // Reading and clearing the id in one locked step lets only one caller remove a given observer;
    // 0 means none is registered.
    id = routeObserver_;
    routeObserver_ = 0;
  }
  if (id != 0) {
    if (auto session = platform_->session()) session->removeRouteChangeObserver(id);
  }
}

void MVAudioIrDevice::setupAudioSession() {
  try {
    // Drops an earlier registration, so that repeated setup leaves one observer and not several.
    stopObserving();
    if (auto session = platform_->session()) {
      // The weak pointer keeps the session's observer from holding the device alive; a route
      // change after its end does nothing.
      std::weak_ptr<MVAudioIrDevice> weak = weak_from_this();
      const uint64_t id = session->addRouteChangeObserver([weak](std::optional<int> reason) {
        if (auto self = weak.lock()) self->onAudioRouteChanged(reason);
      });
      std::lock_guard<std::mutex> lock(partsMutex_);
      routeObserver_ = id;
    }
    activeAudioSession();
    checkHeadsetPluggedIn();
  } catch (...) {
  }
}

void MVAudioIrDevice::activeAudioSession() {
  try {
    auto session = platform_->session();
    if (!session) return;
    // Settings are touched only where they differ: a sample rate within 1 Hz is accepted, and the
    // buffer is shortened only when above 16 ms. Activation comes last, after the requests are
    // made.
    const auto category = session->category();
    if (!category || *category != platform::kAudioCategoryPlayAndRecord) {
      session->setCategory(platform::kAudioCategoryPlayAndRecord);
    }
    session->overrideOutputAudioPort(platform::AudioOutputOverride::None);
    if (std::fabs(session->sampleRate() - platform::kAudioSampleRate) > 1.0) {
      session->setPreferredSampleRate(platform::kAudioSampleRate);
    }
    if (session->ioBufferDuration() > 0.016) session->setPreferredIOBufferDuration(0.016);
    session->setActive(true);
  } catch (...) {
  }
}

bool MVAudioIrDevice::checkHeadsetPluggedIn() {
  bool found = false;
  try {
    if (auto session = platform_->session()) {
      for (const auto& port : session->currentOutputs()) {
        if (containsHead(port.portType)) {
          found = true;
          break;
        }
      }
    }
  } catch (...) {
  }
  connected_.store(found);
  // An exception while reading the ports also counts as no headset, and so cancels a running send
  // or learn.
  if (!found) cancel();
  return found;
}

void MVAudioIrDevice::onAudioRouteChanged(std::optional<int> reason) {
  // Without a reason the state is refreshed but no notification is posted; reasons other than the
  // two below are ignored.
  if (!reason) {
    checkHeadsetPluggedIn();
  } else if (*reason == platform::kAudioRouteOldDeviceUnavailable) {
    updateHeadsetAvailable(false);
  } else if (*reason == platform::kAudioRouteNewDeviceAvailable) {
    updateHeadsetAvailable(true);
  }
}

void MVAudioIrDevice::updateHeadsetAvailable(bool) {
  const bool before = connected_.load();
  // The ports are read again, so the result and not the reported reason decides. If one output
  // goes but another "head" port remains, the state is unchanged and nothing is posted.
  const bool now = checkHeadsetPluggedIn();
  if (before != now) {
    platform::sharedMainQueue()->async([]() {
      platform::NotificationCenter::defaultCenter().post(kMVInfraredDeviceAvailabilityChangedNotification);
    });
  }
}

bool MVAudioIrDevice::setupDevice() {
  // Must come before partsMutex_ is locked: a failed check calls cancel(), which locks that same
  // non-recursive mutex through audioPlayer().
  if (!connected_.load() && !checkHeadsetPluggedIn()) return false;
  std::lock_guard<std::mutex> lock(partsMutex_);
  if (!player_) {
    player_ = std::make_shared<MVPCMAudioPlayer>(platform_);
    player_->setDeviceType(1);
  }
  if (!recorder_) recorder_ = std::make_shared<MVPCMAudioRecorder>(platform_);
  return player_ && recorder_;
}

int MVAudioIrDevice::sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) {
  if (blob.empty()) return kNoData;
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!setupDevice()) return kNoDevice;
    auto player = audioPlayer();
    if (!player) return kNotIdle;
    // A failed build returns its own code before the completion is handed over, so the caller
    // learns of it from the result alone.
    const int built = player->buildAudioData(freq, blob, kind_.load());
    if (built != kOk) return built;
    activeAudioSession();
    // Set before start(), so that even a very short signal finds its completion in place.
    player->setSendFinishCallback(std::move(completion));
    if (!player->start()) {
      // No output queue could be opened: nothing plays, nothing completes.
      player->setSendFinishCallback(nullptr);
      return kNotIdle;
    }
    return kOk;
  } catch (...) {
    return kNotIdle;
  }
}

int MVAudioIrDevice::learnIR(int32_t seconds, MVIrCompletion completion) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!setupDevice()) return kNoDevice;
    auto recorder = audioRecorder();
    if (!recorder) return kNotIdle;
    // Checked before the timeout and callback are replaced, so a second request leaves the running
    // one untouched.
    if (recorder->isRuning()) return kBusy;
    if (!checkRecordPermission()) return kNoPermission;
    // Ten seconds or fewer, negative values included, select the default timeout; 11 is used as
    // given.
    recorder->setTimeout(seconds <= 10 ? MVPCMAudioRecorder::kDefaultTimeout : seconds);
    activeAudioSession();
    recorder->setLearnFinishCallback(std::move(completion));
    if (!recorder->start()) {
      recorder->setLearnFinishCallback(nullptr);
      return kNotIdle;
    }
    return kOk;
  } catch (...) {
    return kNotIdle;
  }
}

// Does not take mutex_, because close() and setupDevice() reach it while that mutex is already
// held.
void MVAudioIrDevice::cancel() {
  if (auto player = audioPlayer()) player->cancel();
  if (auto recorder = audioRecorder()) recorder->cancel();
}

void MVAudioIrDevice::close() {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    cancel();
    connected_.store(false);
    std::shared_ptr<MVPCMAudioPlayer> player;
    std::shared_ptr<MVPCMAudioRecorder> recorder;
    {
      // The parts are detached under the lock and closed outside it. A later send or learn looks
      // for the headset again and makes new ones.
      std::lock_guard<std::mutex> parts(partsMutex_);
      player = std::move(player_);
      recorder = std::move(recorder_);
      player_ = nullptr;
      recorder_ = nullptr;
    }
    if (player) player->close();
    if (recorder) recorder->close();
    stopObserving();
    if (auto session = platform_->session()) session->setActive(false);
  } catch (...) {
  }
}

int64_t MVAudioIrDevice::deviceType() const { return kind_.load(); }

bool MVAudioIrDevice::supportLearning() const { return true; }

bool MVAudioIrDevice::isConnected() const { return connected_.load(); }

void MVAudioIrDevice::setWexoType(int64_t kind) { kind_.store(kind); }

bool MVAudioIrDevice::checkRecordPermission() const { return true; }

int32_t MVAudioIrDevice::deviceVolume() const {
  try {
    // Converts the fraction to a rounded percentage, 0.5 to 50; no volume control or an exception
    // gives 0.
    if (auto volume = platform_->mediaVolume()) return static_cast<int32_t>(std::lround(volume->volume() * 100.0f));
  } catch (...) {
  }
  return 0;
}

void MVAudioIrDevice::setDeviceVolume(int32_t volume) {
  try {
    if (auto media = platform_->mediaVolume()) {
      // Clamped to 0 to 1, so 150 sets full volume and -5 sets silence.
      media->setVolume(std::clamp(static_cast<float>(volume) / 100.0f, 0.0f, 1.0f));
    }
  } catch (...) {
  }
}

int64_t MVAudioIrDevice::currentSendingSignalTime() const {
  auto player = audioPlayer();
  return player && player->isRunning() ? player->signalTime() : 0;
}

std::shared_ptr<MVPCMAudioPlayer> MVAudioIrDevice::audioPlayer() const {
  // The returned copy shares ownership, so the player outlives a close() that drops the member
  // while a caller still uses it.
  std::lock_guard<std::mutex> lock(partsMutex_);
  return player_;
}

std::shared_ptr<MVPCMAudioRecorder> MVAudioIrDevice::audioRecorder() const {
  std::lock_guard<std::mutex> lock(partsMutex_);
  return recorder_;
}

