// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/AmrVoice.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/ProjectConstants.h"
#include "platform/SimAudio.h"
#include "support/TempDir.h"

namespace {

// The sample count is seconds times rate, cut to a whole number: 0.5 s at 48000 gives 24000
// samples. The amplitude must stay within the int16_t range, as nothing clamps the cast.
std::vector<int16_t> tone(double hz, double seconds, double amplitude = 12000, double rate = 48000) {
  std::vector<int16_t> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return out;
}

// The strength of `hz` in mono samples (a single-bin Fourier magnitude,
// normalised to the amplitude of a pure tone).
double strength(const std::vector<int16_t>& s, double hz, double rate, size_t stride = 1, size_t offset = 0) {
  double re = 0, im = 0;
  size_t n = 0;
  for (size_t i = offset; i < s.size(); i += stride, ++n) {
    // Time follows the samples taken, not the index. With stride 2 over interleaved stereo, one
    // channel is then measured at its true rate; using i would shift the frequency.
    const double t = static_cast<double>(n) / rate;
    re += s[i] * std::cos(2 * std::numbers::pi * hz * t);
    im += s[i] * std::sin(2 * std::numbers::pi * hz * t);
  }
  // A matching sine of amplitude A sums to about A * n / 2, so the factor 2 / n gives back A. With
  // no samples the result is 0 instead of a division by zero.
  return n ? 2 * std::hypot(re, im) / static_cast<double>(n) : 0;
}

// A file that cannot be opened yields empty bytes, so callers check the size before reading the
// header.
Bytes readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AmrCodec, EncodeDecodeRoundTrip) {
  // 8 kHz: a 440 Hz tone for one second.
  std::vector<int16_t> pcm8k(8000);
  for (size_t i = 0; i < pcm8k.size(); ++i)
    pcm8k[i] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 8000));
  const Bytes file = platform::amr::encodeFile(pcm8k);
  // 8000 samples at 160 per frame make 50 frames. Each takes 13 bytes, one mode byte and 12 of
  // data, after the 6 byte header: 656 bytes in all.
  ASSERT_EQ(file.size(), 6u + 50 * 13);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "#!AMR\n");
  for (size_t at = 6; at < file.size(); at += 13) EXPECT_EQ(platform::amr::frameDataSize(file[at]), 12);
  const auto decoded = platform::amr::decodeFile(file);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 8000u);
  // The codec keeps the tone (skip the first frames while it settles).
  std::vector<int16_t> steady(decoded->begin() + 1600, decoded->end());
  // The codec is lossy, so the 8000 amplitude tone only has to stay well above the level at 1500
  // Hz, a frequency that was not put in.
  EXPECT_GT(strength(steady, 440, 8000), 3000);
  EXPECT_LT(strength(steady, 1500, 8000), 800);
}

TEST(AmrCodec, DamagedFiles) {
  std::vector<int16_t> pcm8k(1600, 0);
  Bytes file = platform::amr::encodeFile(pcm8k);  // 10 frames
  struct Case {
    const char* name;
    Bytes bytes;
    // No value means the file is refused as a whole; 0 means it is accepted but holds no audio.
    std::optional<size_t> samples;
  };
  // Removing 5 bytes leaves 8 of the last frame's 13, so that frame is dropped and the nine before
  // it give 1440 samples.
  Bytes truncated(file.begin(), file.end() - 5);
  std::vector<Case> cases{{"not AMR", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, std::nullopt},
                          {"empty", Bytes{}, std::nullopt},
                          {"header only", Bytes(file.begin(), file.begin() + 6), 0},
                          {"last frame cut short", truncated, 9 * 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = platform::amr::decodeFile(c.bytes);
    // Once both sides agree on having a value, reading c.samples below is valid.
    ASSERT_EQ(decoded.has_value(), c.samples.has_value());
    if (decoded) {
      EXPECT_EQ(decoded->size(), *c.samples);
    }
  }
  // An unknown mode byte ends the frames there.
  Bytes unknown = file;
  // Offset 58 is the mode byte of the fifth frame. The mode sits above the low three bits, and
  // 0x48 >> 3 is 9. The four frames before it still decode, giving 640 samples.
  unknown[6 + 13 * 4] = 0x48;  // mode 9
  EXPECT_EQ(platform::amr::decodeFile(unknown)->size(), 4u * 160);
}

class AmrVoiceTest : public ::testing::Test {
 protected:
  // The manual loop serves as main queue and clock, so time passes only when a test advances it.
  // Recorder and player share one simulated audio device.
  void SetUp() override {
    loop_ = std::make_shared<platform::ManualRunLoop>();
    platform::setMainQueue(loop_);
    platform::setCurrentClock(loop_->clock());
    audio_ = std::make_shared<platform::SimAudio>();
    recorder_ = std::make_shared<platform::AmrVoiceRecorder>(audio_);
    player_ = std::make_shared<platform::AmrVoicePlayer>(audio_);
  }
  // Recorder and player go first, then the loop runs what they left queued while queue and clock
  // are still installed. Both are global, so they are cleared for the next test.
  void TearDown() override {
    recorder_.reset();
    player_.reset();
    loop_->runUntilIdle();
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }

  struct Ended {
    int32_t code = 0;
    int32_t seconds = 0;
  };
  // The last callback fires when a recording ends by itself or cannot start; stop() reports
  // through its own. Neither levels_ nor ended_ is cleared here, so a test with several recordings
  // must reset them itself.
  void start() {
    recorder_->start(path_.string(), [this](double a) { levels_.push_back(a); },
                     [this](int32_t code, int32_t seconds) { ended_ = Ended{code, seconds}; });
  }
  // Relies on the recorder calling back before its stop returns; an empty result means that it did
  // not.
  std::optional<Ended> stop() {
    std::optional<Ended> result;
    recorder_->stop([&](int32_t code, int32_t seconds) { result = Ended{code, seconds}; });
    return result;
  }
  // Feeds the samples and lets the simulated input deliver them.
  void record(const std::vector<int16_t>& samples) {
    audio_->feed(samples);
    // 48 samples last one millisecond, so 3 s of tone advance the loop by 3000 ms plus 400 ms of
    // slack for delivery.
    loop_->advance(static_cast<int64_t>(samples.size() / 48) + 400);
  }

  testing_support::TempDir dir_;
  // Must be declared after dir_, because members are initialised in order and this one reads
  // dir_.path().
  std::filesystem::path path_ = dir_.path() / "tmp20260101000000001.amr";
  std::shared_ptr<platform::ManualRunLoop> loop_;
  std::shared_ptr<platform::SimAudio> audio_;
  std::shared_ptr<platform::AmrVoiceRecorder> recorder_;
  std::shared_ptr<platform::AmrVoicePlayer> player_;
  std::vector<double> levels_;
  std::optional<Ended> ended_;
};

TEST_F(AmrVoiceTest, RecordsAToneAndPlaysItBack) {
  start();
  ASSERT_TRUE(audio_->inputRunning());
  record(tone(440, 3.0));
  const auto stopped = stop();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->code, 200);
  EXPECT_FALSE(ended_);
  EXPECT_FALSE(audio_->inputRunning());
  const Bytes file = readAll(path_);
  ASSERT_GE(file.size(), 6u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "#!AMR\n");
  EXPECT_EQ((file.size() - 6) % 13, 0u);
  // 650 bytes a second: three seconds of audio, whole frames.
  EXPECT_EQ((file.size() - 6) / 13, 150u);
  EXPECT_EQ(stopped->seconds, 3);
  // About ten amplitude reports a second, near the tone's peak.
  EXPECT_NEAR(static_cast<double>(levels_.size()), 30, 1);
  // Levels are fractions of full scale: 12000 / 32768 is about 0.366.
  for (double level : levels_) EXPECT_NEAR(level, 12000.0 / 32768, 0.01);

  std::optional<int32_t> played;
  player_->play(path_.string(), [&](int32_t code) { played = code; });
  // The recording lasts 3 s, so playback must be unfinished after 2 s and complete by 4 s.
  loop_->advance(2000);
  EXPECT_FALSE(played);  // still playing
  loop_->advance(2000);
  ASSERT_EQ(played, 200);
  const auto out = audio_->playedSamples();
  // Each 8 kHz sample becomes six at 48 kHz, written to two channels: 150 * 160 * 6 * 2 is 288000.
  ASSERT_EQ(out.size(), 150u * 160 * 6 * 2);  // 48 kHz stereo
  // Both channels carry the tone.
  std::vector<int16_t> steadyLeft(out.begin() + 48000 * 2, out.end());
  // The vector holds both channels interleaved, less the first second. Offset 0 picks one channel
  // and offset 1 the other.
  EXPECT_GT(strength(steadyLeft, 440, 48000, 2, 0), 4000);
  EXPECT_GT(strength(steadyLeft, 440, 48000, 2, 1), 4000);
  EXPECT_LT(strength(steadyLeft, 2500, 48000, 2, 0), 1000);
}

TEST_F(AmrVoiceTest, LimitsAndFailures) {
  // Under a second: too short; the file keeps what was recorded.
  start();
  record(tone(300, 0.5));
  auto stopped = stop();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->code, 170008);
  EXPECT_TRUE(std::filesystem::exists(path_));

  // Sixty seconds end the recording by themselves.
  start();
  // Twelve feeds of 5 s reach the limit and the thirteenth is slack. The bound makes a recording
  // that does not end fail the test instead of looping forever.
  for (int i = 0; i < 13 && !ended_; ++i) record(tone(300, 5.0));
  ASSERT_TRUE(ended_);
  EXPECT_EQ(ended_->code, 170006);
  EXPECT_EQ(ended_->seconds, project::kVoiceRecordingLimitSeconds);
  // The path is the one used for the half second recording above, so the exact size also shows
  // that a new start replaces the old contents.
  EXPECT_EQ(std::filesystem::file_size(path_), 6u + 60 * 650);
  EXPECT_FALSE(audio_->inputRunning());
  EXPECT_FALSE(stop()->code == 200);  // nothing left to stop

  // A second start while one runs is refused; the first goes on.
  ended_.reset();
  start();
  std::optional<int32_t> busy;
  recorder_->start((dir_.path() / "other.amr").string(), nullptr, [&](int32_t code, int32_t) { busy = code; });
  // The refusal arrives during the call itself, without the loop being advanced.
  EXPECT_EQ(busy, platform::amr::kBusy);
  record(tone(300, 1.2));
  EXPECT_EQ(stop()->code, 200);

  // No audio input at all.
  auto silent = std::make_shared<platform::AmrVoiceRecorder>(std::make_shared<platform::NoAudioPlatform>());
  std::optional<int32_t> failed;
  silent->start((dir_.path() / "none.amr").string(), nullptr, [&](int32_t code, int32_t) { failed = code; });
  EXPECT_EQ(failed, platform::amr::kNoAudioInput);
}

TEST_F(AmrVoiceTest, PlayingDamagedOrStoppedFiles) {
  const auto write = [&](const std::string& name, const Bytes& bytes) {
    const auto p = dir_.path() / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the player opens it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  };
  std::vector<int16_t> second(8000, 0);
  const Bytes good = platform::amr::encodeFile(second);
  struct Case {
    const char* name;
    Bytes bytes;
    // True when the callback must come from within play(), before the loop advances. A file with
    // only a header decodes to zero samples, yet the player reports it as kNotAmr.
    bool completesAtOnce;
    size_t frames;
  };
  // Cutting 7 bytes off the 50 frame file spoils only the last frame, so 49 are played.
  for (const auto& c : std::vector<Case>{{"not AMR", Bytes{'O', 'g', 'g', 'S'}, true, 0},
                                         {"header only", Bytes(good.begin(), good.begin() + 6), true, 0},
                                         {"cut short", Bytes(good.begin(), good.end() - 7), false, 49}}) {
    SCOPED_TRACE(c.name);
    // Played samples accumulate in the shared device, so each case starts from none.
    audio_->clearPlayed();
    std::optional<int32_t> code;
    player_->play(write("f.amr", c.bytes), [&](int32_t r) { code = r; });
    if (c.completesAtOnce) {
      EXPECT_EQ(code, platform::amr::kNotAmr);
      continue;
    }
    loop_->advance(3000);
    EXPECT_EQ(code, 200);
    // Each frame of 160 samples grows twelvefold, six for the rate and two for the channels: 49
    // frames give 94080 values.
    EXPECT_EQ(audio_->playedSamples().size(), c.frames * 160 * 12);
  }
  EXPECT_EQ(audio_->outputBuffersInFlight(), 0);

  // Stopping drops the rest and never completes; a new play replaces the old.
  std::optional<int32_t> first, secondCode;
  const auto path = write("g.amr", platform::amr::encodeFile(std::vector<int16_t>(8000 * 3, 0)));
  player_->play(path, [&](int32_t r) { first = r; });
  loop_->advance(500);
  player_->play(path, [&](int32_t r) { secondCode = r; });
  loop_->advance(500);
  player_->stop();
  // Longer than the whole 3 s file, so a completion still pending from either play would show up
  // here.
  loop_->advance(5000);
  EXPECT_FALSE(first);
  EXPECT_FALSE(secondCode);
  EXPECT_EQ(audio_->outputBuffersInFlight(), 0);
}

}  // namespace
