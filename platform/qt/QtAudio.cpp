// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtAudio.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>

#ifdef MORVEK_HAVE_QT_AUDIO
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "platform/AudioQueueParts.h"
#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"
#endif

namespace platform {

// ---------------------------------------------------------------- mapping

namespace qtaudio {

// Moves sound between buffer queues and Qt's audio devices, and maps the default output to a port
// list that tells headphones from speaker. Each queue has its own worker thread, where its Qt
// audio objects are made, used and deleted; public calls post work there and return at once. The
// posted work holds the shared state, not the queue, so it can outlive the queue. The session
// compares port lists to find headset changes. Without MORVEK_HAVE_QT_AUDIO only the mapping and a
// factory for NoAudioPlatform are built.
bool mentionsHead(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("head") != std::string::npos;
}

// One match in either text is enough, in any letter case: "USB Headset" gives headphones. The
// forced flag wins whatever the device is called.
std::string portTypeFor(std::string_view description, std::string_view id, bool forcedDongle) {
  if (forcedDongle || mentionsHead(description) || mentionsHead(id)) return kAudioPortHeadphones;
  return kAudioPortSpeaker;
}

std::vector<AudioPort> routePorts(bool hasDefaultOutput, std::string_view description, std::string_view id,
                                  bool supportsFormat, bool forcedDongle) {
  if (!hasDefaultOutput) return {};
  // The format test comes first, so a device that cannot take the output format counts as a
  // speaker even with the forced flag set.
  const std::string type = supportsFormat ? portTypeFor(description, id, forcedDongle) : kAudioPortSpeaker;
  return {{type, std::string(description)}};
}

// Compares only headset ports, by name. Losses are looked for before arrivals, so replacing
// headset A with headset B reports the old device as unavailable, not the new one as available.
// Equal headset names give nullopt, even if other ports changed.
std::optional<int> routeChangeReason(const std::vector<AudioPort>& before, const std::vector<AudioPort>& after) {
  auto headsets = [](const std::vector<AudioPort>& ports) {
    std::vector<std::string> names;
    for (const auto& p : ports) {
      if (mentionsHead(p.portType)) names.push_back(p.portName);
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto was = headsets(before);
  const auto is = headsets(after);
  for (const auto& name : was) {
    if (std::find(is.begin(), is.end(), name) == is.end()) return kAudioRouteOldDeviceUnavailable;
  }
  for (const auto& name : is) {
    if (std::find(was.begin(), was.end(), name) == was.end()) return kAudioRouteNewDeviceAvailable;
  }
  return std::nullopt;
}

}  // namespace qtaudio

#ifndef MORVEK_HAVE_QT_AUDIO

std::shared_ptr<AudioPlatform> makeQtAudioPlatform() { return std::make_shared<NoAudioPlatform>(); }

#else

namespace {

// One frame is 4 bytes: two channels of 16-bit samples. The byte and frame arithmetic in
// enqueue(), startSink() and tick() depends on this layout and rate.
QAudioFormat outputFormat() {
  QAudioFormat f;
  f.setSampleRate(48000);
  f.setChannelCount(2);
  f.setSampleFormat(QAudioFormat::Int16);
  return f;
}

QAudioFormat inputFormat() {
  QAudioFormat f;
  f.setSampleRate(48000);
  f.setChannelCount(1);
  f.setSampleFormat(QAudioFormat::Int16);
  return f;
}

// A thread with its own event loop and an object living on it, to run work there.
struct Worker {
  QThread* thread = nullptr;
  QObject* context = nullptr;

  // The context object moves to the thread before the thread starts, so whatever is posted to it
  // runs there. It is deleted when the thread finishes, so nothing may be posted after finish().
  Worker() {
    thread = new QThread();
    context = new QObject();
    context->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, context, &QObject::deleteLater);
    thread->start();
  }
  template <class F>
  void post(F&& fn) {
    QMetaObject::invokeMethod(context, std::forward<F>(fn), Qt::QueuedConnection);
  }
  // Ends the thread without waiting for it (a callback may be waiting for a
  // lock the caller holds); the thread object is freed once it has ended.
  void finish() {
    QThread* t = thread;
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    // The quit is queued like other work, so clean-up posted earlier still runs before the event
    // loop ends.
    post([t]() { t->quit(); });
  }
};

class QtMediaVolume final : public MediaVolume {
 public:
  float volume() const override { return value_.load(); }
  void setVolume(float volume) override { value_.store(std::clamp(volume, 0.0f, 1.0f)); }

 private:
  // Atomic because callers set it from their own thread while the output workers read it.
  std::atomic<float> value_{1.0f};
};

// ---------------------------------------------------------------- output

struct OutputState : AudioQueueState<AudioOutputQueue::Callback> {
  struct Item {
    AudioQueueBuffer* buffer = nullptr;
    QByteArray data;
    qint64 read = 0;
    qint64 endFrame = 0;  // frames since the sink's start when this buffer has played
  };
  // Oldest first. An item stays here after its bytes have been read, until tick() finds that it
  // has played. The mutex guards this list, the frame count and the queue volume.
  std::deque<Item> items;
  qint64 framesQueued = 0;
  float queueVolume = 1.0f;
  std::shared_ptr<QtMediaVolume> media;
  // Worker thread only.
  QAudioSink* sink = nullptr;
  QIODevice* device = nullptr;
  QTimer* timer = nullptr;
  qint64 processedBase = 0;  // the sink's processed time (us) when it last started
};

// Serves the queued buffers to the sink.
class BufferDevice final : public QIODevice {
 public:
  explicit BufferDevice(std::shared_ptr<OutputState> state) : state_(std::move(state)) {}
  bool isSequential() const override { return true; }

 protected:
  // Fills one request from as many items as it takes: with 600 and 800 bytes left and room for
  // 1000, it copies 600 and then 400, leaving 400 for the next call. With nothing queued it
  // returns 0, meaning no data at present.
  qint64 readData(char* data, qint64 maxSize) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    qint64 done = 0;
    for (auto& item : state_->items) {
      if (done >= maxSize) break;
      const qint64 left = item.data.size() - item.read;
      if (left <= 0) continue;
      const qint64 n = std::min(left, maxSize - done);
      std::memcpy(data + done, item.data.constData() + item.read, static_cast<size_t>(n));
      item.read += n;
      done += n;
    }
    return done;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<OutputState> state_;
};

class QtOutputQueue final : public AudioOutputQueue {
 public:
  QtOutputQueue(Callback callback, std::shared_ptr<QtMediaVolume> media) : s_(std::make_shared<OutputState>()) {
    s_->callback = std::move(callback);
    s_->media = std::move(media);
  }
  ~QtOutputQueue() override { dispose(); }

  AudioQueueBuffer* allocateBuffer(uint32_t bytes) override { return s_->allocateBuffer(bytes); }

  int enqueue(AudioQueueBuffer* buffer) override {
    return s_->enqueue(buffer, [this](AudioQueueBuffer* b) {
      OutputState::Item item;
      item.buffer = b;
      // The stated size is capped at what the 16-bit samples really hold, so the copy cannot read
      // past them.
      const auto bytes = static_cast<qsizetype>(std::min<size_t>(b->byteSize, b->samples.size() * 2));
      item.data = QByteArray(reinterpret_cast<const char*>(b->samples.data()), bytes);
      // A running total gives each buffer its end position: two buffers of 3840 bytes are 960
      // frames each and end at 960 and 1920.
      s_->framesQueued += bytes / 4;
      item.endFrame = s_->framesQueued;
      s_->items.push_back(std::move(item));
    });
  }

  int setVolume(float volume) override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->queueVolume = std::clamp(volume, 0.0f, 1.0f);
    return 0;
  }

  int start() override {
    auto s = s_;
    worker_.post([s]() { startSink(s); });
    return 0;
  }

  int flush() override { return 0; }

  int stopNow() override {
    {
      std::lock_guard<std::mutex> lock(s_->mutex);
      // Dropped buffers are not handed to the callback. The frame count returns to zero because
      // startSink() takes a new time base when it restarts the stopped sink, and both must count
      // from the same point.
      s_->items.clear();
      s_->framesQueued = 0;
    }
    auto s = s_;
    worker_.post([s]() {
      if (s->sink) s->sink->stop();
      if (s->timer) s->timer->stop();
    });
    return 0;
  }

  int dispose() override {
    {
      std::lock_guard<std::mutex> lock(s_->mutex);
      // The destructor calls dispose() too; leaving here when already disposed keeps the worker
      // from being finished twice.
      if (!s_->markDisposed()) return 0;
      s_->items.clear();
    }
    auto s = s_;
    // The sink stops before the device it reads from is deleted. Deleting the timer and the device
    // also releases their shared pointers to the state, which would otherwise keep itself alive
    // through them.
    worker_.post([s]() {
      if (s->sink) s->sink->stop();
      delete s->timer;
      delete s->sink;
      delete s->device;
      s->timer = nullptr;
      s->sink = nullptr;
      s->device = nullptr;
    });
    worker_.finish();
    return 0;
  }

 private:
  // On the worker thread.
  static void startSink(const std::shared_ptr<OutputState>& s) {
    if (!s->sink) {
      const QAudioDevice out = QMediaDevices::defaultAudioOutput();
      s->sink = new QAudioSink(out, outputFormat());
      // 48000 frames of 4 bytes, divided by 10, is 19200 bytes.
      s->sink->setBufferSize(48000 * 4 / 10);  // 100 ms ahead
      s->device = new BufferDevice(s);
      s->device->open(QIODevice::ReadOnly);
      s->timer = new QTimer();
      s->timer->setInterval(5);
      QObject::connect(s->timer, &QTimer::timeout, [s]() { tick(s); });
    }
    applyVolume(s);
    // Starting a sink that is already running leaves it and its time base alone; only the volume
    // and the timer are renewed.
    if (s->sink->state() == QAudio::StoppedState) {
      s->sink->start(s->device);
      s->processedBase = s->sink->processedUSecs();
    }
    s->timer->start();
  }

  static void applyVolume(const std::shared_ptr<OutputState>& s) {
    float volume = 1.0f;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      // The two volumes multiply: 0.5 and 0.5 give 0.25. tick() repeats this, so a change to the
      // shared media volume reaches a running queue without any call to it.
      volume = s->queueVolume * (s->media ? s->media->volume() : 1.0f);
    }
    if (s->sink) s->sink->setVolume(volume);
  }

  // Hands back every buffer that has played.
  static void tick(const std::shared_ptr<OutputState>& s) {
    if (!s->sink) return;
    applyVolume(s);
    // Microseconds to frames: 20000 us since the start is 960 frames.
    const qint64 played = (s->sink->processedUSecs() - s->processedBase) * 48000 / 1000000;
    const bool idle = s->sink->state() == QAudio::IdleState;
    std::vector<AudioQueueBuffer*> back;
    Callback callback;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      while (!s->items.empty()) {
        const auto& item = s->items.front();
        const bool allRead = item.read >= item.data.size();
        // Normally a buffer goes back once its end position has played. An idle sink has run out
        // of data, so a fully read buffer goes back then even if the processed time falls short of
        // its end. Stopping at the first unfinished item keeps the order.
        if (!(item.endFrame <= played || (idle && allRead))) break;
        back.push_back(item.buffer);
        s->items.pop_front();
      }
      callback = s->callback;
    }
    if (!callback) return;
    // Called with the mutex released, because a callback may call back into the queue, and
    // setVolume() for one takes the same mutex.
    for (auto* b : back) callback(b);
  }

  std::shared_ptr<OutputState> s_;
  Worker worker_;
};

// ---------------------------------------------------------------- input

struct InputState : AudioInputState {
  // Worker thread only.
  QAudioSource* source = nullptr;
  QIODevice* io = nullptr;
  // Bytes received that do not yet fill a whole input buffer.
  QByteArray pending;
};

class QtInputQueue final : public AudioInputQueue {
 public:
  explicit QtInputQueue(Callback callback) : s_(std::make_shared<InputState>()) { s_->callback = std::move(callback); }
  ~QtInputQueue() override { dispose(); }

  AudioQueueBuffer* allocateBuffer(uint32_t bytes) override { return s_->allocateBuffer(bytes); }
  int enqueue(AudioQueueBuffer* buffer) override { return s_->enqueue(buffer); }
  int setVolume(float) override { return 0; }
  int start() override {
    auto s = s_;
    worker_.post([s]() {
      // A repeated start does nothing until stop() has cleared the source.
      if (s->source) return;
      s->source = new QAudioSource(QMediaDevices::defaultAudioInput(), inputFormat());
      s->io = s->source->start();
      if (!s->io) return;
      QObject::connect(s->io, &QIODevice::readyRead, [s]() { readInput(s); });
    });
    return 0;
  }
  int stop() override {
    auto s = s_;
    worker_.post([s]() {
      if (s->source) s->source->stop();
      delete s->source;
      s->source = nullptr;
      // The source owns this device, so the pointer is only cleared. Dropping the pending bytes
      // keeps the end of one recording out of the next.
      s->io = nullptr;
      s->pending.clear();
    });
    return 0;
  }
  int dispose() override {
    {
      std::lock_guard<std::mutex> lock(s_->mutex);
      if (!s_->markDisposed()) return 0;
      s_->enqueued.clear();
    }
    // Must come before finish(), so that the source is deleted on the worker while its event loop
    // still runs.
    stop();
    worker_.finish();
    return 0;
  }

 private:
  // Input arrives in pieces of varying size and is cut into fixed chunks: with two and a half
  // chunks pending, the loop runs twice and the half waits for more. The chunk is halved for
  // fillOldest() because a sample is 2 bytes, and the hand-over runs after the lock is released.
  static void readInput(const std::shared_ptr<InputState>& s) {
    if (!s->io) return;
    s->pending.append(s->io->readAll());
    const qsizetype chunk = kAudioInputBufferBytes;
    while (s->pending.size() >= chunk) {
      AudioInputHandOver handOver;
      {
        std::lock_guard<std::mutex> lock(s->mutex);
        handOver = s->fillOldest(s->pending.constData(), static_cast<size_t>(chunk / 2));
      }
      s->pending.remove(0, chunk);  // without a free buffer the samples are lost
      handOver();
    }
  }

  std::shared_ptr<InputState> s_;
  Worker worker_;
};

// ---------------------------------------------------------------- session

class QtAudioSession final : public AudioSession {
 public:
  // The ports are read before the signal is connected, so the first change has a list to be
  // compared with.
  QtAudioSession() {
    ports_ = readPorts();
    devices_ = new QMediaDevices();
    QObject::connect(devices_, &QMediaDevices::audioOutputsChanged, [this]() { outputsChanged(); });
  }
  // Deleting the sender ends its signals, whose handler uses this object.
  ~QtAudioSession() override { delete devices_; }

  std::optional<std::string> category() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return category_;
  }
  int setCategory(const std::string& category) override {
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = category;
    return 0;
  }
  int overrideOutputAudioPort(AudioOutputOverride) override { return 0; }
  double sampleRate() const override {
    const QAudioDevice out = QMediaDevices::defaultAudioOutput();
    // This is the device's preferred rate, which can differ from the fixed 48000 of the queues.
    return out.isNull() ? kAudioSampleRate : static_cast<double>(out.preferredFormat().sampleRate());
  }
  double ioBufferDuration() const override { return 0.016; }
  int setPreferredSampleRate(double) override { return 0; }
  int setPreferredIOBufferDuration(double) override { return 0; }
  int setActive(bool) override { return 0; }
  // Read afresh, since ports_ holds the list as of the last change signal.
  std::vector<AudioPort> currentOutputs() const override { return readPorts(); }
  uint64_t addRouteChangeObserver(AudioRouteChangeHandler handler) override {
    return observers_.add(std::move(handler));
  }
  void removeRouteChangeObserver(uint64_t id) override { observers_.remove(id); }

 private:
  static std::vector<AudioPort> readPorts() {
    const QAudioDevice out = QMediaDevices::defaultAudioOutput();
    const bool forced = UserDefaults::standard().boolForKey(std::string(project::kForceAudioDongleKey));
    return qtaudio::routePorts(!out.isNull(), out.description().toStdString(), out.id().toStdString(),
                               !out.isNull() && out.isFormatSupported(outputFormat()), forced);
  }

  void outputsChanged() {
    const auto now = readPorts();
    std::optional<int> reason;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reason = qtaudio::routeChangeReason(ports_, now);
      ports_ = now;
    }
    // Observers run outside the lock, so they may call category() or setCategory(), which take it.
    observers_.notify(reason);
  }

  mutable std::mutex mutex_;
  std::optional<std::string> category_;
  std::vector<AudioPort> ports_;
  AudioRouteObservers observers_;
  QMediaDevices* devices_ = nullptr;
};

// ---------------------------------------------------------------- sound player

// A short WAV file played by Qt's sound effect, which decodes WAV itself and
// plays through the audio output: no media framework plug-in is needed (a
// missing one could bring the whole program down when a media player is
// made). Without an output, or when the file cannot be loaded, nothing plays
// and the play reports finished, so the caller can put the session back.
class QtSoundPlayer final : public SoundPlayer {
 public:
  QtSoundPlayer() {
    // Playing also ends through stop(), which clears started_ first, so a deliberate stop is not
    // reported as finished. finish() clears it too, so a play is reported once at most.
    QObject::connect(&effect_, &QSoundEffect::playingChanged, [this] {
      if (!effect_.isPlaying() && started_) finish();
    });
    QObject::connect(&effect_, &QSoundEffect::statusChanged, [this] {
      if (effect_.status() == QSoundEffect::Error && started_) finish();
    });
  }
  bool play(const std::string& path) override {
    if (QMediaDevices::defaultAudioOutput().isNull()) return false;
    effect_.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    // An error already known here makes play() return false without calling the handler; one that
    // shows up later, while the file loads, goes through statusChanged to finish().
    if (effect_.status() == QSoundEffect::Error) return false;
    // Set before playing begins, so that a signal raised during the call is not missed.
    started_ = true;
    effect_.play();
    return true;
  }
  void stop() override {
    started_ = false;
    effect_.stop();
  }
  bool isPlaying() const override { return effect_.isPlaying(); }
  void setFinishedHandler(std::function<void()> handler) override {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
  }

 private:
  void finish() {
    started_ = false;
    std::function<void()> handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The handler is copied and called unlocked, so it may install another handler itself.
      handler = handler_;
    }
    if (handler) handler();
  }

  QSoundEffect effect_;
  bool started_ = false;
  std::mutex mutex_;
  std::function<void()> handler_;
};

// ---------------------------------------------------------------- platform

class QtAudioPlatform final : public AudioPlatform {
 public:
  std::shared_ptr<AudioSession> session() override { return session_; }
  std::unique_ptr<AudioOutputQueue> makeOutputQueue(AudioOutputQueue::Callback callback) override {
    // Without a default output there is no queue, and the caller must check for null.
    if (QMediaDevices::defaultAudioOutput().isNull()) return nullptr;
    return std::make_unique<QtOutputQueue>(std::move(callback), volume_);
  }
  std::unique_ptr<AudioInputQueue> makeInputQueue(AudioInputQueue::Callback callback) override {
    if (QMediaDevices::defaultAudioInput().isNull()) return nullptr;
    return std::make_unique<QtInputQueue>(std::move(callback));
  }
  std::shared_ptr<MediaVolume> mediaVolume() override { return volume_; }
  std::unique_ptr<SoundPlayer> makeSoundPlayer() override { return std::make_unique<QtSoundPlayer>(); }

 private:
  std::shared_ptr<QtAudioSession> session_ = std::make_shared<QtAudioSession>();
  std::shared_ptr<QtMediaVolume> volume_ = std::make_shared<QtMediaVolume>();
};

}  // namespace

// An exception while the Qt platform is being built gives the NoAudioPlatform instead, so the
// caller gets a usable object rather than null.
std::shared_ptr<AudioPlatform> makeQtAudioPlatform() {
  try {
    return std::make_shared<QtAudioPlatform>();
  } catch (...) {
    return std::make_shared<NoAudioPlatform>();
  }
}

#endif  // MORVEK_HAVE_QT_AUDIO

}  // namespace platform
