// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SimAudio.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <sstream>

#include "platform/AudioQueueParts.h"
#include "platform/MainQueue.h"
#include "platform/SentCodeReport.h"

namespace platform {

namespace {

// Plays and records audio against the main queue's clock and reads played samples back into the
// code they carry. Output buffers are timed one after another, come back through a queued task and
// end up in a record held by SimAudio; while a report stream is set, their samples are also
// gathered and described once the queue runs dry or is stopped. Fed microphone samples take the
// opposite path, from timed tasks into whichever input queue is active at delivery. Queues and
// tasks hold the shared record weakly, so they may outlive SimAudio. Where two locks nest, the
// queue state's comes before the shared one.
int64_t nowUs(const MainQueue& queue) {
  return std::chrono::duration_cast<std::chrono::microseconds>(queue.now().time_since_epoch()).count();
}

Date dateFromUs(int64_t us) {
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::microseconds(us)));
}

// Microseconds that `frames` take at 48 kHz, rounded up.
int64_t framesToUs(int64_t frames) { return (frames * 125 + 5) / 6; }

// Rounds up so that a task never runs before its moment: 1000 us gives 1 ms, 1001 us gives 2 ms.
int64_t usToDelayMs(int64_t us) { return us <= 0 ? 0 : (us + 999) / 1000; }

// Microseconds of `frames` at 48 kHz, to the nearest.
int32_t framesToNearestUs(int64_t frames) { return static_cast<int32_t>((frames * 1000000 + 24000) / 48000); }

// Needs the signal that demodulateCarrier() made from these same samples, as its run lengths are
// used as indexes into them. Even runs are marks, odd ones spaces. For a single mark of 480 frames
// with 379 sign changes the estimate is (758 + 1) * 48000 / 960 = 37950, which rounds to 38000 Hz.
// Without marks the carrier stays 0.
PlayedCode readCarrierWaveform(const std::vector<int16_t>& stereo, const DemodulatedSignal& signal) {
  PlayedCode code;
  int64_t markFrames = 0;
  int64_t signChanges = 0;
  int64_t marks = 0;
  size_t frame = static_cast<size_t>(signal.leadingSilence);
  for (size_t i = 0; i < signal.runs.size(); ++i) {
    const size_t end = frame + static_cast<size_t>(signal.runs[i]);
    if (i % 2 == 0) {
      // The sine at half the carrier changes its sign twice a period.
      markFrames += signal.runs[i];
      // The part of a period before the first change and after the last
      // one: half a change on average.
      ++marks;
      // Starts anew for each mark, so a change of sign across a space is not counted. Zero samples
      // are skipped below, so plus, zero, minus counts as one change.
      int16_t last = 0;
      for (size_t f = frame; f < end; ++f) {
        const int16_t left = stereo[2 * f];
        if (left == 0) continue;
        if (last != 0 && (left > 0) != (last > 0)) ++signChanges;
        last = left;
      }
    }
    code.markSpaceUs.push_back(framesToNearestUs(signal.runs[i]));
    frame = end;
  }
  // Carrier = twice the sine's frequency, an estimate from whole samples:
  // to the nearest kilohertz.
  code.carrierHz = static_cast<int32_t>(
      markFrames > 0 ? ((2 * signChanges + marks) * 48000 / (2 * markFrames) + 500) / 1000 * 1000 : 0);
  return code;
}

// The tone-burst waveform's fixed parts, in frames at 48 kHz.
constexpr int64_t kLeadPeriodFrames[] = {48, 960};  // 1000 and 20000 us
constexpr int64_t kEndQuietFrames = 960;            // 20 ms before the end marker
constexpr int64_t kEndPeriodFrames = 48;            // each of the two end periods
// Frames a lead-in or end-marker spacing may be off by (the rounding of the
// waveform's frame counts).
constexpr int64_t kSpacingSlack = 2;

bool aboutFrames(int64_t actual, int64_t expected) { return std::llabs(actual - expected) <= kSpacingSlack; }

// Finds the burst onsets, checks the lead-in and end marker, then turns the spacings between them
// into runs. A waveform that fails a check gives a code with toneBursts set and no timings.
PlayedCode readToneBursts(const std::vector<int16_t>& stereo) {
  PlayedCode code;
  code.toneBursts = true;
  // A burst starts where the right channel leaves silence.
  std::vector<int64_t> onsets;
  // Starting out quiet lets a burst at frame 0 count as an onset.
  bool quiet = true;
  const size_t frames = stereo.size() / 2;
  for (size_t f = 0; f < frames; ++f) {
    const bool sounding = stereo[2 * f + 1] != 0;
    if (sounding && quiet) onsets.push_back(static_cast<int64_t>(f));
    quiet = !sounding;
  }
  // Two lead-in bursts, at least one edge and the two end-marker bursts.
  const size_t n = onsets.size();
  if (n < 5) return code;
  if (!aboutFrames(onsets[1] - onsets[0], kLeadPeriodFrames[0]) ||
      !aboutFrames(onsets[2] - onsets[1], kLeadPeriodFrames[1]) ||
      !aboutFrames(onsets[n - 1] - onsets[n - 2], kEndPeriodFrames))
    return code;
  // Onsets 0 and 1 belong to the lead-in and the last two to the end marker. With five onsets only
  // i = 2 is visited; if the next onset is 1440 frames later, the 960 quiet frames are taken off
  // and 480 frames, or 10000 us, remain.
  for (size_t i = 2; i + 2 < n; ++i) {
    int64_t spacing = onsets[i + 1] - onsets[i];
    // The last run ends where the quiet before the end marker begins.
    if (i + 3 == n) spacing -= kEndQuietFrames;
    // Gives up the whole code, including the runs already read, rather than answering with part of
    // it.
    if (spacing <= 0) return PlayedCode{true, 0, {}};
    code.markSpaceUs.push_back(framesToNearestUs(spacing));
  }
  return code;
}

// Describes a code read back from the samples an output queue played.
void reportPlayed(std::ostream& out, const std::vector<int16_t>& stereo) {
  const PlayedCode code = readPlayedCode(stereo);
  reportSentCode(out, code.toneBursts ? "Audio dongle (tone bursts)" : "Audio dongle", code.carrierHz,
                 code.markSpaceUs);
}

// Default stream formatting drops trailing zeros, which gives log entries such as 48000 and 0.016.
std::string formatDouble(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

// One frame whose right sample is not the negated left one is enough to choose the tone-burst
// reader. Empty or silent input counts as mirrored and yields a carrier code with no runs.
PlayedCode readPlayedCode(const std::vector<int16_t>& stereo) {
  const DemodulatedSignal signal = demodulateCarrier(stereo);
  return signal.mirrored ? readCarrierWaveform(stereo, signal) : readToneBursts(stereo);
}

DemodulatedSignal demodulateCarrier(const std::vector<int16_t>& stereo, int bridge) {
  DemodulatedSignal result;
  const size_t frames = stereo.size() / 2;
  std::vector<bool> mark(frames);
  for (size_t f = 0; f < frames; ++f) {
    const int32_t l = stereo[2 * f];
    const int32_t r = stereo[2 * f + 1];
    // The 32-bit values matter for a left sample of -32768: its negation is 32768, which no 16-bit
    // right sample can equal, so such a frame is not mirrored.
    if (r != -l) result.mirrored = false;
    mark[f] = l != 0;
  }
  // Bridge short zero gaps between mark frames.
  for (size_t f = 0; f < frames;) {
    if (mark[f]) {
      ++f;
      continue;
    }
    size_t end = f;
    while (end < frames && !mark[end]) ++end;
    // Only gaps with a mark on both sides are filled, so leading and trailing silence keep their
    // length. With the default bridge a gap of 2 frames becomes mark and one of 3 stays a space.
    if (f > 0 && end < frames && static_cast<int>(end - f) <= bridge) {
      for (size_t k = f; k < end; ++k) mark[k] = true;
    }
    f = end;
  }
  size_t f = 0;
  while (f < frames && !mark[f]) ++f;
  result.leadingSilence = static_cast<int32_t>(f);
  // The leading silence has been skipped, so the first run is a mark and levels alternate from
  // there. readCarrierWaveform() relies on this when it tells marks from spaces by index.
  while (f < frames) {
    const bool level = mark[f];
    size_t end = f;
    while (end < frames && mark[end] == level) ++end;
    result.runs.push_back(static_cast<int32_t>(end - f));
    f = end;
  }
  return result;
}

// ---------------------------------------------------------------- shared state

struct SimInputState;
struct SimSoundState;

// The record behind SimAudio, guarded by its mutex. Input queues and sound players are listed
// weakly, so the entry of a destroyed one merely expires. The report stream is not owned and must
// stay alive while it is set here.
struct SimAudio::Shared {
  std::mutex mutex;
  // output
  std::vector<PlayedBuffer> played;
  int outputQueuesMade = 0;
  int inFlight = 0;
  float outputVolume = 1.0f;
  int cutOffs = 0;
  bool outputAvailable = true;
  std::ostream* report = nullptr;
  // input
  int inputQueuesMade = 0;
  std::weak_ptr<SimInputState> activeInput;
  int64_t inputClockUs = 0;
  size_t inputPending = 0;
  // sound
  std::vector<std::weak_ptr<SimSoundState>> soundPlayers;
  std::vector<std::string> sounds;
};

// ---------------------------------------------------------------- session

std::optional<std::string> SimAudioSession::category() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return category_;
}

int SimAudioSession::setCategory(const std::string& category) {
  std::lock_guard<std::mutex> lock(mutex_);
  category_ = category;
  log_.push_back("category " + category);
  return 0;
}

int SimAudioSession::overrideOutputAudioPort(AudioOutputOverride value) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back(value == AudioOutputOverride::None ? "override none" : "override speaker");
  return 0;
}

double SimAudioSession::sampleRate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rate_;
}

double SimAudioSession::ioBufferDuration() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return duration_;
}

// A preference is only logged: sampleRate() goes on answering the value given to
// setHardwareSampleRate(), as hardware may ignore a request. The preferred buffer duration is
// treated the same way.
int SimAudioSession::setPreferredSampleRate(double rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back("preferredRate " + formatDouble(rate));
  return 0;
}

int SimAudioSession::setPreferredIOBufferDuration(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back("preferredDuration " + formatDouble(seconds));
  return 0;
}

int SimAudioSession::setActive(bool active) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back(active ? "active 1" : "active 0");
  return 0;
}

std::vector<AudioPort> SimAudioSession::currentOutputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ports_;
}

uint64_t SimAudioSession::addRouteChangeObserver(AudioRouteChangeHandler handler) {
  return observers_.add(std::move(handler));
}

void SimAudioSession::removeRouteChangeObserver(uint64_t id) { observers_.remove(id); }

// Replaces the whole list, using each type for both fields of the port, and tells no observer.
// Call it before postRouteChange() if the observers are to see the new ports.
void SimAudioSession::setOutputPorts(const std::vector<std::string>& portTypes) {
  std::lock_guard<std::mutex> lock(mutex_);
  ports_.clear();
  for (const auto& type : portTypes) ports_.push_back({type, type});
}

void SimAudioSession::setHardwareSampleRate(double rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  rate_ = rate;
}

void SimAudioSession::setIOBufferDurationValue(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  duration_ = seconds;
}

// Changes the category without a log entry, so a test can set up a state that does not look like a
// call by the code under test.
void SimAudioSession::setCategoryValue(std::optional<std::string> category) {
  std::lock_guard<std::mutex> lock(mutex_);
  category_ = std::move(category);
}

// Runs without holding mutex_, so an observer can call the session's getters and setters, which
// lock it, without a deadlock.
void SimAudioSession::postRouteChange(std::optional<int> reason) { observers_.notify(reason); }

std::vector<std::string> SimAudioSession::log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void SimAudioSession::clearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

size_t SimAudioSession::observerCount() const { return observers_.count(); }

// ---------------------------------------------------------------- media volume

float SimMediaVolume::volume() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return value_;
}

void SimMediaVolume::setVolume(float volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  value_ = std::clamp(volume, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- output queue

namespace {

// Keeps enqueued buffers in order and gives each a slot on the virtual clock once started. Its
// data lives in a separate State that pending tasks hold weakly, so the queue can be destroyed
// while tasks are still waiting.
class SimOutputQueue final : public AudioOutputQueue {
 public:
  // One enqueued buffer. The samples are a copy taken at enqueue, and the pointer serves to hand
  // the buffer back to the callback. The times and the handle mean something only once scheduled
  // is true.
  struct Item {
    uint64_t id = 0;
    AudioQueueBuffer* buffer = nullptr;
    std::vector<int16_t> samples;
    bool scheduled = false;
    int64_t startUs = 0;
    int64_t endUs = 0;
    CancelHandle handle;
  };
  struct State : AudioQueueState<Callback> {
    std::shared_ptr<MainQueue> queue;
    std::weak_ptr<SimAudio::Shared> shared;
    std::deque<Item> items;
    // What played since the last code was reported (only while reporting).
    std::vector<int16_t> code;
    bool started = false;
    int64_t playheadUs = 0;
    // Not reset when the queue is stopped, so a late task for a dropped item can never match a
    // newer one.
    uint64_t nextId = 1;
  };

  SimOutputQueue(Callback callback, std::shared_ptr<MainQueue> queue, std::weak_ptr<SimAudio::Shared> shared)
      : s_(std::make_shared<State>()) {
    s_->callback = std::move(callback);
    s_->queue = std::move(queue);
    s_->shared = std::move(shared);
  }

  ~SimOutputQueue() override { dispose(); }

  AudioQueueBuffer* allocateBuffer(uint32_t bytes) override { return s_->allocateBuffer(bytes); }

  int enqueue(AudioQueueBuffer* buffer) override {
    return s_->enqueue(buffer, [this](AudioQueueBuffer* b) {
      Item item;
      item.id = s_->nextId++;
      item.buffer = b;
      // byteSize counts bytes and a sample takes two; the limit keeps a byteSize beyond the
      // buffer's storage from reading past its end.
      const size_t count = std::min<size_t>(b->byteSize / 2, b->samples.size());
      item.samples.assign(b->samples.begin(), b->samples.begin() + static_cast<std::ptrdiff_t>(count));
      s_->items.push_back(std::move(item));
      if (auto shared = s_->shared.lock()) {
        std::lock_guard<std::mutex> sharedLock(shared->mutex);
        ++shared->inFlight;
      }
      if (s_->started) schedule(s_, s_->items.back());
    });
  }

  // Only remembers the value for outputQueueVolume(); the recorded samples are not scaled.
  int setVolume(float volume) override {
    if (auto shared = s_->shared.lock()) {
      std::lock_guard<std::mutex> lock(shared->mutex);
      shared->outputVolume = volume;
    }
    return 0;
  }

  int start() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (s_->disposed) return -50;
    if (s_->started) return 0;
    s_->started = true;
    // Buffers enqueued before the start have no times yet. Scheduling them in order lets each one
    // move the playhead for the next.
    for (auto& item : s_->items) {
      if (!item.scheduled) schedule(s_, item);
    }
    return 0;
  }

  int flush() override { return 0; }

  int stopNow() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    // Must come before reportCode(), since it adds the played part of the interrupted buffer to
    // the code.
    dropAll();
    reportCode(*s_);
    return 0;
  }

  int dispose() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (s_->disposed) return 0;
    dropAll();
    reportCode(*s_);
    s_->markDisposed();
    s_->buffers.clear();
    return 0;
  }

 private:
  // With the state's lock held.
  static void schedule(const std::shared_ptr<State>& s, Item& item) {
    const int64_t now = nowUs(*s->queue);
    // A buffer starts when the one before it ends, or now if the queue has run dry. Two buffers of
    // 4800 frames scheduled at time 0 run from 0 to 100000 us and from 100000 to 200000 us, so
    // their tasks fire after 100 and 200 ms.
    item.startUs = std::max(now, s->playheadUs);
    item.endUs = item.startUs + framesToUs(static_cast<int64_t>(item.samples.size() / 2));
    s->playheadUs = item.endUs;
    item.scheduled = true;
    std::weak_ptr<State> weak = s;
    const uint64_t id = item.id;
    item.handle = s->queue->after(usToDelayMs(item.endUs - now), [weak, id]() { played(weak, id); });
  }

  static void played(const std::weak_ptr<State>& weak, uint64_t id) {
    auto s = weak.lock();
    if (!s) return;
    AudioQueueBuffer* buffer = nullptr;
    Callback callback;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      // The task may find its item already dropped by a stop; then there is nothing to record or
      // hand back.
      if (s->items.empty() || s->items.front().id != id) return;
      Item item = std::move(s->items.front());
      s->items.pop_front();
      if (auto shared = s->shared.lock()) {
        std::lock_guard<std::mutex> sharedLock(shared->mutex);
        // Has to copy the samples before the next line moves them into the played record.
        if (shared->report) s->code.insert(s->code.end(), item.samples.begin(), item.samples.end());
        shared->played.push_back({dateFromUs(item.startUs), std::move(item.samples), false});
        --shared->inFlight;
      }
      buffer = item.buffer;
      callback = s->callback;
    }
    // Called with no lock held, because the callback may refill, stop or dispose of the queue. The
    // local strong pointer keeps the state alive even if the callback destroys the queue.
    if (callback) callback(buffer);
    // Nothing more queued after the refill: the code has played.
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->items.empty()) reportCode(*s);
  }

  // With the state's lock held: describes what played since the last report.
  static void reportCode(State& s) {
    if (s.code.empty()) return;
    // Empties the collected samples even when no stream is set any more, so they cannot leak into
    // a later report.
    std::vector<int16_t> code = std::move(s.code);
    s.code.clear();
    std::ostream* out = nullptr;
    if (auto shared = s.shared.lock()) {
      std::lock_guard<std::mutex> sharedLock(shared->mutex);
      out = shared->report;
    }
    if (out) reportPlayed(*out, code);
  }

  // With the state's lock held.
  void dropAll() {
    const int64_t now = s_->queue ? nowUs(*s_->queue) : 0;
    auto shared = s_->shared.lock();
    std::unique_lock<std::mutex> sharedLock;
    if (shared) sharedLock = std::unique_lock<std::mutex>(shared->mutex);
    // Counts one cut-off per stop, however many buffers are dropped, and none if the queue was
    // never started.
    if (shared && !s_->items.empty() && s_->started) ++shared->cutOffs;
    for (auto& item : s_->items) {
      item.handle.cancel();
      // Only the buffer whose slot contains the present moment is recorded, up to the cut. Stopped
      // 40000 us after its start, it has played 1920 frames, so 3840 interleaved samples are kept.
      if (shared && item.scheduled && item.startUs <= now && now < item.endUs) {
        const int64_t frames = (now - item.startUs) * 48000 / 1000000;
        const size_t count = std::min(item.samples.size(), static_cast<size_t>(frames * 2));
        shared->played.push_back({dateFromUs(item.startUs),
                                  std::vector<int16_t>(item.samples.begin(), item.samples.begin() + static_cast<std::ptrdiff_t>(count)),
                                  true});
        if (shared->report)
          s_->code.insert(s_->code.end(), item.samples.begin(), item.samples.begin() + static_cast<std::ptrdiff_t>(count));
      }
    }
    if (shared) shared->inFlight -= static_cast<int>(s_->items.size());
    s_->items.clear();
    s_->started = false;
    s_->playheadUs = 0;
  }

  std::shared_ptr<State> s_;
};

}  // namespace

// ---------------------------------------------------------------- input queue

struct SimInputState : AudioInputState {
  bool started = false;
};

namespace {

// Start and stop only set a flag that deliverInput() checks. Stopping leaves the enqueued buffers
// in place for a later start, while disposing clears them.
class SimInputQueue final : public AudioInputQueue {
 public:
  explicit SimInputQueue(std::shared_ptr<SimInputState> state) : s_(std::move(state)) {}
  ~SimInputQueue() override { dispose(); }

  AudioQueueBuffer* allocateBuffer(uint32_t bytes) override { return s_->allocateBuffer(bytes); }
  int enqueue(AudioQueueBuffer* buffer) override { return s_->enqueue(buffer); }
  int setVolume(float) override { return 0; }
  int start() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (s_->disposed) return -50;
    s_->started = true;
    return 0;
  }
  int stop() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->started = false;
    return 0;
  }
  int dispose() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->started = false;
    s_->markDisposed();
    s_->enqueued.clear();
    s_->buffers.clear();
    return 0;
  }

 private:
  std::shared_ptr<SimInputState> s_;
};

// Hands `samples` (possibly none) to the oldest enqueued buffer of `input`.
void deliverInput(const std::shared_ptr<SimInputState>& input, const std::vector<int16_t>& samples) {
  if (!input) return;
  AudioInputHandOver handOver;
  {
    std::lock_guard<std::mutex> lock(input->mutex);
    // Returning here loses the samples for good, as nothing puts them back.
    if (!input->started || input->disposed) return;
    handOver = input->fillOldest(samples.data(), samples.size());
  }
  // Runs after the lock is released, so the client's callback can enter the queue again, for
  // example to stop it.
  handOver();
}

}  // namespace

// ---------------------------------------------------------------- sound player

struct SimSoundState {
  std::mutex mutex;
  bool playing = false;
  std::function<void()> handler;
};

namespace {

// Plays nothing by itself: a sound stays playing until stop() or SimAudio::finishSoundPlayback().
// Only the latter calls the finished handler.
class SimSoundPlayer final : public SoundPlayer {
 public:
  SimSoundPlayer(std::shared_ptr<SimSoundState> state, std::weak_ptr<SimAudio::Shared> shared)
      : s_(std::move(state)), shared_(std::move(shared)) {}
  bool play(const std::string& path) override {
    {
      std::lock_guard<std::mutex> lock(s_->mutex);
      s_->playing = true;
    }
    if (auto shared = shared_.lock()) {
      std::lock_guard<std::mutex> lock(shared->mutex);
      shared->sounds.push_back(path);
    }
    return true;
  }
  void stop() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->playing = false;
  }
  bool isPlaying() const override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->playing;
  }
  void setFinishedHandler(std::function<void()> handler) override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->handler = std::move(handler);
  }

 private:
  std::shared_ptr<SimSoundState> s_;
  std::weak_ptr<SimAudio::Shared> shared_;
};

}  // namespace

// ---------------------------------------------------------------- platform

SimAudio::SimAudio()
    : shared_(std::make_shared<Shared>()),
      session_(std::make_shared<SimAudioSession>()),
      volume_(std::make_shared<SimMediaVolume>()) {}

SimAudio::~SimAudio() = default;

std::shared_ptr<AudioSession> SimAudio::session() { return session_; }

std::unique_ptr<AudioOutputQueue> SimAudio::makeOutputQueue(AudioOutputQueue::Callback callback) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // A refused queue is not counted. Queues made earlier keep working.
    if (!shared_->outputAvailable) return nullptr;
    ++shared_->outputQueuesMade;
  }
  return std::make_unique<SimOutputQueue>(std::move(callback), sharedMainQueue(), shared_);
}

std::unique_ptr<AudioInputQueue> SimAudio::makeInputQueue(AudioInputQueue::Callback callback) {
  auto state = std::make_shared<SimInputState>();
  state->callback = std::move(callback);
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    ++shared_->inputQueuesMade;
    // The newest input queue takes over: from now on deliveries go to it alone, even if an older
    // one is still started.
    shared_->activeInput = state;
  }
  return std::make_unique<SimInputQueue>(state);
}

std::shared_ptr<MediaVolume> SimAudio::mediaVolume() { return volume_; }

std::unique_ptr<SoundPlayer> SimAudio::makeSoundPlayer() {
  auto state = std::make_shared<SimSoundState>();
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->soundPlayers.push_back(state);
  }
  return std::make_unique<SimSoundPlayer>(state, shared_);
}

std::vector<SimAudio::PlayedBuffer> SimAudio::played() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->played;
}

// Buffers are joined end to end, so a pause between them does not show; startedAt in played()
// tells when each began.
std::vector<int16_t> SimAudio::playedSamples() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  std::vector<int16_t> all;
  for (const auto& p : shared_->played) all.insert(all.end(), p.samples.begin(), p.samples.end());
  return all;
}

void SimAudio::clearPlayed() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->played.clear();
}

int SimAudio::outputQueuesMade() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->outputQueuesMade;
}

int SimAudio::outputBuffersInFlight() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->inFlight;
}

float SimAudio::outputQueueVolume() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->outputVolume;
}

int SimAudio::outputCutOffs() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->cutOffs;
}

void SimAudio::setSentCodeReport(std::ostream* out) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->report = out;
}

void SimAudio::setOutputAvailable(bool available) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->outputAvailable = available;
}

void SimAudio::feed(const std::vector<int16_t>& samples) {
  auto queue = sharedMainQueue();
  const int64_t now = nowUs(*queue);
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // A feed made while earlier samples are still due lines up behind them instead of overlapping.
  int64_t clock = std::max(now, shared_->inputClockUs);
  std::weak_ptr<Shared> weak = shared_;
  const size_t chunk = kAudioInputBufferBytes / 2;
  for (size_t at = 0; at < samples.size(); at += chunk) {
    const size_t n = std::min(chunk, samples.size() - at);
    std::vector<int16_t> part(samples.begin() + static_cast<std::ptrdiff_t>(at),
                              samples.begin() + static_cast<std::ptrdiff_t>(at + n));
    // The clock advances by the time the chunk takes to record, and the chunk arrives at its end.
    // Feeding 10,000 samples at time 0 delivers 9,216 after 192 ms and the other 784 at 208334 us,
    // rounded up to 209 ms.
    clock += framesToUs(static_cast<int64_t>(n));
    shared_->inputPending += n;
    queue->after(usToDelayMs(clock - now), [weak, part = std::move(part)]() {
      auto shared = weak.lock();
      if (!shared) return;
      std::shared_ptr<SimInputState> input;
      {
        std::lock_guard<std::mutex> l(shared->mutex);
        // Counted off before delivery is tried, so samples that get lost do not stay pending.
        shared->inputPending -= std::min(shared->inputPending, part.size());
        // Looked up at delivery rather than when fed, so a queue made in between receives the
        // samples.
        input = shared->activeInput.lock();
      }
      deliverInput(input, part);
    });
  }
  shared_->inputClockUs = clock;
}

void SimAudio::feedSilence(double seconds) {
  if (seconds <= 0) return;
  feed(std::vector<int16_t>(static_cast<size_t>(seconds * kAudioSampleRate), 0));
}

// Bypasses the input clock and the pending count, so it can arrive ahead of samples fed earlier.
void SimAudio::deliverEmptyBuffer() {
  std::weak_ptr<Shared> weak = shared_;
  sharedMainQueue()->async([weak]() {
    auto shared = weak.lock();
    if (!shared) return;
    std::shared_ptr<SimInputState> input;
    {
      std::lock_guard<std::mutex> l(shared->mutex);
      input = shared->activeInput.lock();
    }
    deliverInput(input, {});
  });
}

int SimAudio::inputQueuesMade() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->inputQueuesMade;
}

bool SimAudio::inputRunning() const {
  std::shared_ptr<SimInputState> input;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Takes a strong pointer and lets go of the shared lock before locking the input state, so the
    // two are not held together.
    input = shared_->activeInput.lock();
  }
  if (!input) return false;
  std::lock_guard<std::mutex> lock(input->mutex);
  return input->started && !input->disposed;
}

size_t SimAudio::inputPending() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->inputPending;
}

// Collects the living players first, so that no lock is held when a handler runs and it may call
// SimAudio or its player.
void SimAudio::finishSoundPlayback() {
  std::vector<std::shared_ptr<SimSoundState>> players;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    for (auto& weak : shared_->soundPlayers) {
      if (auto p = weak.lock()) players.push_back(p);
    }
  }
  for (auto& p : players) {
    std::function<void()> handler;
    {
      std::lock_guard<std::mutex> lock(p->mutex);
      if (!p->playing) continue;
      // Cleared before the handler runs, so a handler that starts the next sound on the same
      // player leaves it playing.
      p->playing = false;
      handler = p->handler;
    }
    if (handler) handler();
  }
}

std::vector<std::string> SimAudio::soundsPlayed() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->sounds;
}

}  // namespace platform
