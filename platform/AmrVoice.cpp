// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AmrVoice.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/DataFolderDoor.h"
#include "platform/MainQueue.h"
#include "platform/ProjectConstants.h"

namespace platform {

namespace amr {

int frameDataSize(uint8_t modeByte) {
  // Speech bytes per mode: 4.75, 5.15, 5.9, 6.7, 7.4, 7.95, 10.2, 12.2 kbit/s,
  // then the comfort-noise frame; 15 is "no data".
  static constexpr int kSizes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, -1, -1, -1, -1, -1, -1, 0};
  // Bits 3 to 6 hold the mode and the mask drops the top bit: 0x04 gives index 0 and 12 bytes,
  // 0x3C gives index 7 and 31 bytes. The mask also keeps the index within the 16 entries for any
  // byte a file may hold.
  return kSizes[(modeByte >> 3) & 0x0F];
}

Decimator::Decimator() {
  // An odd count puts the centre on a whole tap (index 31), so the m == 0 case below is met
  // exactly once.
  constexpr int kTaps = 63;
  // Has to stay below 4 kHz, half the output rate; what lies above that would fold back into the
  // speech once samples are dropped.
  constexpr double kCutoff = 3600.0 / kAudioSampleRate;  // cycles per sample
  taps_.resize(kTaps);
  double sum = 0;
  for (int i = 0; i < kTaps; ++i) {
    const double m = i - (kTaps - 1) / 2.0;
    // At the centre the quotient would be 0/0, so its limit, twice the cut-off, is used instead.
    const double sinc = m == 0 ? 2 * kCutoff : std::sin(2 * std::numbers::pi * kCutoff * m) / (std::numbers::pi * m);
    const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (kTaps - 1));
    taps_[static_cast<size_t>(i)] = static_cast<float>(sinc * window);
    sum += sinc * window;
  }
  // Scaled to a sum of 1, so a steady input keeps its level.
  for (auto& t : taps_) t = static_cast<float>(t / sum);
  history_.assign(taps_.size() - 1, 0.0f);
}

// Filters the new samples with the previous 62 in front of them, so cutting the input into calls
// of any size gives the same output as one long call. Appends to out and leaves what is already
// there.
void Decimator::process(const int16_t* in, size_t count, std::vector<int16_t>& out) {
  const size_t n = taps_.size();
  // The window over the history followed by the new samples.
  std::vector<float> window(history_);
  window.reserve(history_.size() + count);
  for (size_t i = 0; i < count; ++i) window.push_back(static_cast<float>(in[i]));
  for (size_t i = 0; i < count; ++i) {
    if (phase_ == 0) {
      float acc = 0;
      // For i = 0 the window's first 62 entries are history and x[62] is in[0]; each further i
      // moves the view on by one sample.
      const float* x = window.data() + i;  // x[n - 1] is the newest sample
      for (size_t k = 0; k < n; ++k) acc += taps_[k] * x[n - 1 - k];
      // The filter can overshoot on loud input, and without the clamp the narrowing to 16 bits
      // would wrap a peak to the opposite sign.
      out.push_back(static_cast<int16_t>(std::clamp(std::lround(acc), -32768L, 32767L)));
    }
    // Carried over between calls: 100 samples from phase 0 give 17 outputs and leave phase 4, so
    // the next call skips two samples before its first output.
    phase_ = (phase_ + 1) % kDecimation;
  }
  // Taken from the joined window and not from the input, so a call with fewer than 62 samples
  // still keeps the older ones it needs.
  history_.assign(window.end() - static_cast<std::ptrdiff_t>(n - 1), window.end());
}

// The 0 turns discontinuous transmission off, so silence is coded as ordinary speech frames and
// the frame size stays constant.
Encoder::Encoder() : state_(Encoder_Interface_init(0)) {}
Encoder::~Encoder() { Encoder_Interface_exit(state_); }

void Encoder::encode(const int16_t* frame, Bytes& out) {
  unsigned char buffer[64];
  const int written = Encoder_Interface_Encode(state_, MR475, frame, buffer, 0);
  if (written > 0) out.insert(out.end(), buffer, buffer + written);
}

Bytes encodeFile(const std::vector<int16_t>& samples8k) {
  Bytes file(kHeader, kHeader + kHeaderSize);
  Encoder encoder;
  // A tail shorter than a frame is left out: 400 samples give two frames, a file of 6 + 26 = 32
  // bytes, and the last 80 samples are dropped.
  for (size_t at = 0; at + kSamplesPerFrame <= samples8k.size(); at += kSamplesPerFrame)
    encoder.encode(samples8k.data() + at, file);
  return file;
}

std::optional<std::vector<int16_t>> decodeFile(const Bytes& file) {
  // The size is tested first because the comparison reads six bytes of the file.
  if (file.size() < kHeaderSize || !std::equal(kHeader, kHeader + kHeaderSize, file.begin())) return std::nullopt;
  std::vector<int16_t> samples;
  void* state = Decoder_Interface_init();
  size_t at = kHeaderSize;
  int16_t frame[kSamplesPerFrame];
  while (at < file.size()) {
    const int size = frameDataSize(file[at]);
    // What was decoded before this point is kept. A mode 0 frame at byte 6 needs the file to reach
    // 19 bytes; with 18 the loop ends here. A size of 0 is valid and still yields 160 samples.
    if (size < 0 || at + 1 + static_cast<size_t>(size) > file.size()) break;  // bad mode or cut short
    // The decoder is given the frame from its mode byte on, since it reads the mode from there
    // itself.
    Decoder_Interface_Decode(state, file.data() + at, frame, 0);
    samples.insert(samples.end(), frame, frame + kSamplesPerFrame);
    at += 1 + static_cast<size_t>(size);
  }
  Decoder_Interface_exit(state);
  return samples;
}

std::vector<int16_t> toOutput(const std::vector<int16_t>& samples8k) {
  std::vector<int16_t> out;
  out.reserve(samples8k.size() * kDecimation * 2);
  for (size_t i = 0; i < samples8k.size(); ++i) {
    const int a = samples8k[i];
    // The last sample has no successor and is held for its six output steps.
    const int b = i + 1 < samples8k.size() ? samples8k[i + 1] : a;
    for (int k = 0; k < kDecimation; ++k) {
      // Multiplying before dividing keeps the steps: from 0 to 60 this gives 0, 10, 20, 30, 40,
      // 50, and the next round starts at 60. The result lies between a and b, so the cast loses
      // nothing.
      const auto v = static_cast<int16_t>(a + (b - a) * k / kDecimation);
      out.push_back(v);
      out.push_back(v);
    }
  }
  return out;
}

}  // namespace amr

namespace {

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty, which decodeFile then rejects for its missing
  // header.
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int64_t kFramesPerSecond = 50;
constexpr uint32_t kAmplitudeWindow = 4800;  // 100 ms at 48 kHz

}  // namespace

// ---------------------------------------------------------------- recorder

struct AmrVoiceRecorder::Session {
  std::mutex mutex;  // everything below; taken by the input callback
  std::unique_ptr<AudioInputQueue> queue;
  std::FILE* file = nullptr;
  amr::Decimator decimator;
  amr::Encoder encoder;
  std::vector<int16_t> pending;  // 8 kHz samples short of a frame
  int64_t frames = 0;
  bool closed = false;
  // Set once, so that several buffers arriving after the limit queue only one end.
  bool limitReached = false;
  int peak = 0;
  uint32_t sinceReport = 0;
  std::function<void(double)> amplitude;
  Finished ended;
};

AmrVoiceRecorder::AmrVoiceRecorder(std::shared_ptr<AudioPlatform> platform) : platform_(std::move(platform)) {}

// Ends a running recording and closes its file without calling the ended callback.
AmrVoiceRecorder::~AmrVoiceRecorder() {
  std::shared_ptr<Session> session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session.swap(session_);
  }
  if (session) close(session);
}

void AmrVoiceRecorder::start(const std::string& path, std::function<void(double)> amplitude, Finished ended) {
  auto fail = [&ended](int32_t code) {
    if (ended) ended(code, 0);
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (session_) return fail(amr::kBusy);
  }
  auto platform = platform_ ? platform_ : audioPlatform();
  auto session = std::make_shared<Session>();
  session->amplitude = std::move(amplitude);
  // Copied, not moved: fail refers to the parameter and still needs it on the error returns below.
  session->ended = ended;
  std::weak_ptr<AmrVoiceRecorder> weakSelf = weak_from_this();
  std::weak_ptr<Session> weakSession = session;
  // The session owns the queue and the queue holds this callback, so a strong pointer here would
  // keep the session alive through itself. The weak pointer to the recorder requires that it be
  // owned by a shared_ptr; otherwise the lock fails and every buffer is ignored.
  session->queue = platform->makeInputQueue([weakSelf, weakSession](AudioQueueBuffer* buffer, uint32_t packets) {
    auto self = weakSelf.lock();
    auto s = weakSession.lock();
    if (self && s) self->onInput(s, buffer, packets);
  });
  if (!session->queue) return fail(amr::kNoAudioInput);
  session->file = createStreamedFile(path);
  // The header goes in before the queue starts, so the frames from onInput follow it.
  if (!session->file || std::fwrite(amr::kHeader, 1, amr::kHeaderSize, session->file) != amr::kHeaderSize) {
    if (session->file) std::fclose(session->file);
    session->file = nullptr;
    session->queue->dispose();
    return fail(amr::kCannotWrite);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session_ = session;
  }
  // An input callback that comes while the buffers are handed out waits here until the start is
  // done.
  std::lock_guard<std::mutex> lock(session->mutex);
  for (int i = 0; i < kAudioInputBufferCount; ++i)
    session->queue->enqueue(session->queue->allocateBuffer(kAudioInputBufferBytes));
  if (session->queue->start() != 0) {
    // Reported like a missing input, from the main queue (never from start()).
    std::weak_ptr<AmrVoiceRecorder> weak = weak_from_this();
    mainQueue().async([weak, session] {
      auto self = weak.lock();
      if (!self) return;
      {
        std::lock_guard<std::mutex> l(self->mutex_);
        // If stop() has taken the session by now, it reports the end and this task stays silent.
        if (self->session_ != session) return;
        self->session_.reset();
      }
      self->close(session);
      if (session->ended) session->ended(amr::kNoAudioInput, 0);
    });
  }
}

// Runs for each filled buffer: measures the peak, reduces the samples to 8 kHz, encodes the whole
// frames and writes them, then gives the buffer back to the queue unless the limit is reached.
void AmrVoiceRecorder::onInput(const std::shared_ptr<Session>& s, AudioQueueBuffer* buffer, uint32_t packets) {
  bool limit = false;
  std::vector<double> reports;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    // After close() the queue has been moved out and the file pointer is null, so a late buffer
    // must not go further.
    if (s->closed || !buffer) return;
    const size_t count = std::min<size_t>(packets, buffer->samples.size());
    const int16_t* in = buffer->samples.data();
    for (size_t i = 0; i < count; ++i) {
      // Widened to int first, because the magnitude of -32768 does not fit 16 bits; that sample
      // reports as 1.0, a peak of 16384 as 0.5.
      s->peak = std::max(s->peak, std::abs(static_cast<int>(in[i])));
      if (++s->sinceReport >= kAmplitudeWindow) {
        reports.push_back(s->peak / 32768.0);
        s->peak = 0;
        s->sinceReport = 0;
      }
    }
    s->decimator.process(in, count, s->pending);
    const int64_t limitFrames = project::kVoiceRecordingLimitSeconds * kFramesPerSecond;
    size_t used = 0;
    Bytes encoded;
    // used never passes the size, so the unsigned subtraction cannot wrap. 960 input samples make
    // one frame; a remainder under 160 waits for the next buffer.
    while (s->pending.size() - used >= static_cast<size_t>(amr::kSamplesPerFrame) && s->frames < limitFrames) {
      s->encoder.encode(s->pending.data() + used, encoded);
      used += amr::kSamplesPerFrame;
      ++s->frames;
    }
    s->pending.erase(s->pending.begin(), s->pending.begin() + static_cast<std::ptrdiff_t>(used));
    if (!encoded.empty() && s->file) std::fwrite(encoded.data(), 1, encoded.size(), s->file);
    if (s->frames >= limitFrames) {
      limit = !s->limitReached;
      s->limitReached = true;
    } else {
      // Past the limit buffers are not returned, so the queue gets no more of them to fill while
      // the end waits on the main queue.
      s->queue->enqueue(buffer);
    }
  }
  if (!reports.empty() && s->amplitude) {
    auto report = s->amplitude;
    for (double level : reports) report(level);
  }
  if (limit) {
    std::weak_ptr<AmrVoiceRecorder> weak = weak_from_this();
    // Closing disposes of the queue, so it is left to the main queue and not done inside the
    // queue's own callback.
    mainQueue().async([weak, s] {
      if (auto self = weak.lock()) self->finishAtLimit(s);
    });
  }
}

void AmrVoiceRecorder::finishAtLimit(const std::shared_ptr<Session>& session) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (session_ != session) return;  // stopped meanwhile
    session_.reset();
  }
  const int32_t seconds = close(session);
  if (session->ended) session->ended(170006, seconds);
}

// May be called again for the same session: the closed flag skips the teardown and the seconds are
// still answered.
int32_t AmrVoiceRecorder::close(const std::shared_ptr<Session>& session) {
  std::unique_ptr<AudioInputQueue> queue;
  int64_t frames = 0;
  {
    std::lock_guard<std::mutex> lock(session->mutex);
    frames = session->frames;
    if (!session->closed) {
      session->closed = true;
      queue = std::move(session->queue);
      if (session->file) std::fclose(session->file);
      session->file = nullptr;
    }
  }
  // Disposed after the lock is released, since onInput takes the same lock and a dispose that
  // waited for a running callback would never return.
  if (queue) queue->dispose();
  // Rounds down: 149 frames count as 2 seconds.
  return static_cast<int32_t>(frames / kFramesPerSecond);
}

void AmrVoiceRecorder::stop(Finished stopped) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Whoever takes the session out of session_ under the lock reports its end. After this swap
    // finishAtLimit finds another value and returns, so the ended callback is not called as well.
    session.swap(session_);
  }
  if (!session) {
    if (stopped) stopped(LoopbackMessagingService::kNotRecording, 0);
    return;
  }
  int64_t frames = 0;
  {
    std::lock_guard<std::mutex> lock(session->mutex);
    frames = session->frames;
  }
  const int32_t seconds = close(session);
  // A frame is 20 ms, so 45 frames make 900 ms. Counted in frames because the whole seconds are
  // too coarse for this test.
  const bool tooShort = frames * 1000 / kFramesPerSecond < project::kVoiceRecordingMinimumMs;
  if (stopped) stopped(tooShort ? 170008 : 200, seconds);
}

// ---------------------------------------------------------------- player

struct AmrVoicePlayer::Session {
  std::mutex mutex;
  std::unique_ptr<AudioOutputQueue> queue;
  std::vector<int16_t> pcm;  // 48 kHz stereo
  // Counts single 16-bit values, two for each stereo pair.
  size_t offset = 0;
  // Buffers the queue has accepted and not yet returned; playback is over when this falls to 0.
  int inFlight = 0;
  bool stopped = false;
  std::function<void(int32_t)> finished;

  // With the lock held: fills and enqueues the buffer with what is left.
  bool feed(AudioQueueBuffer* buffer) {
    // With nothing left the buffer is not enqueued again, which is how the queue drains.
    if (!buffer || offset >= pcm.size()) return false;
    const size_t count = std::min(pcm.size() - offset, buffer->samples.size());
    std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(offset),
              pcm.begin() + static_cast<std::ptrdiff_t>(offset + count), buffer->samples.begin());
    // Two bytes a value; the last buffer is usually only partly filled and must say so.
    buffer->byteSize = static_cast<uint32_t>(count * 2);
    offset += count;
    if (queue->enqueue(buffer) != 0) return false;
    ++inFlight;
    return true;
  }
};

AmrVoicePlayer::AmrVoicePlayer(std::shared_ptr<AudioPlatform> platform) : platform_(std::move(platform)) {}

AmrVoicePlayer::~AmrVoicePlayer() { stop(); }

void AmrVoicePlayer::play(const std::string& path, std::function<void(int32_t code)> finished) {
  // Comes before the file is read, so the earlier play ends even when the new file turns out to be
  // unusable.
  stop();
  const auto samples = amr::decodeFile(readFile(path));
  if (!samples || samples->empty()) {
    if (finished) finished(amr::kNotAmr);
    return;
  }
  auto platform = platform_ ? platform_ : audioPlatform();
  auto session = std::make_shared<Session>();
  session->pcm = amr::toOutput(*samples);
  session->finished = std::move(finished);
  std::weak_ptr<AmrVoicePlayer> weakSelf = weak_from_this();
  std::weak_ptr<Session> weakSession = session;
  session->queue = platform->makeOutputQueue([weakSelf, weakSession](AudioQueueBuffer* buffer) {
    auto self = weakSelf.lock();
    auto s = weakSession.lock();
    if (self && s) self->onPlayed(s, buffer);
  });
  if (!session->queue) {
    if (session->finished) session->finished(amr::kNoAudioOutput);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session_ = session;
  }
  // Held until all three buffers are in; otherwise a first one played early could bring the count
  // to 0 and end the play.
  std::lock_guard<std::mutex> lock(session->mutex);
  for (int i = 0; i < 3; ++i) session->feed(session->queue->allocateBuffer(kAudioOutputBufferBytes));
  session->queue->start();
}

void AmrVoicePlayer::onPlayed(const std::shared_ptr<Session>& s, AudioQueueBuffer* buffer) {
  bool done = false;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    // stop() has moved the queue out by then, and feed would call through a null pointer.
    if (s->stopped) return;
    --s->inFlight;
    s->feed(buffer);
    // While data remains the count goes 3, 2, 3; once it is used up the returns take it 2, 1, 0,
    // and only the last one ends the play.
    done = s->inFlight <= 0;
  }
  if (!done) return;
  std::weak_ptr<AmrVoicePlayer> weak = weak_from_this();
  mainQueue().async([weak, s] {
    auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      if (self->session_ != s) return;  // stopped or replaced meanwhile
      self->session_.reset();
    }
    std::unique_ptr<AudioOutputQueue> queue;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      s->stopped = true;
      queue = std::move(s->queue);
    }
    if (queue) queue->dispose();
    if (s->finished) s->finished(200);
  });
}

void AmrVoicePlayer::stop() {
  std::shared_ptr<Session> session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session.swap(session_);
  }
  if (!session) return;
  std::unique_ptr<AudioOutputQueue> queue;
  {
    std::lock_guard<std::mutex> lock(session->mutex);
    // Set under the lock, so a running onPlayed either finishes its feed first or sees the flag
    // and leaves the queue alone.
    session->stopped = true;
    queue = std::move(session->queue);
  }
  if (queue) queue->dispose();
}

}  // namespace platform
