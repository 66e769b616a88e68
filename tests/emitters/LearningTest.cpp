// SPDX-License-Identifier: GPL-3.0-or-later
// Learning: the analysis of recorded buffers (directly) and the recorder over
// the simulated input.
#include <random>

#include "EmitterFixture.h"
#include "emitters/AudioIrLearning.h"
#include "emitters/MVPCMAudioRecorder.h"
#include "fakes/AudioSignals.h"

namespace emitters_test {
namespace {

constexpr int kBuffer = 9216;

std::vector<int32_t> necTimings(uint32_t bits = 0x10EF8877) { return fakes::necTimings(bits); }

// The sample distances between the generator's edges of `timings` (0 first).
std::vector<int32_t> generatedDistances(const std::vector<int32_t>& timings) {
  std::vector<int32_t> d = {0};
  int64_t t = 0;
  for (int32_t us : timings) {
    const auto from = static_cast<int64_t>(std::llround(static_cast<double>(t) * 0.048));
    t += us;
    const auto to = static_cast<int64_t>(std::llround(static_cast<double>(t) * 0.048));
    d.push_back(static_cast<int32_t>(to - from));
  }
  return d;
}

// Learned bytes of a distance list.
Bytes learnedBytes(const std::vector<int32_t>& distances, int* quality = nullptr) {
  Bytes out(audioir::kLearnedBytesCapacity);
  const auto r = audioir::buildLearnedBytes(distances, out);
  out.resize(static_cast<size_t>(r.length));
  if (quality) *quality = r.quality;
  return out;
}

// ---------------------------------------------------------------- analysis

struct Analyser {
  explicit Analyser(size_t capacity = audioir::kWindowCapacity) : storage(capacity) { window.items = storage; }
  // Feeds `samples` in buffers of 9,216; answers how many buffers went in
  // when the capture completed (0 when it did not).
  int feed(const std::vector<int16_t>& samples) {
    for (size_t at = 0, n = 1; at < samples.size(); at += kBuffer, ++n) {
      const size_t len = std::min<size_t>(kBuffer, samples.size() - at);
      audioir::analyseBuffer(status, window, std::span<const int16_t>(samples.data() + at, len));
      if (status.diyend) return static_cast<int>(n);
    }
    return 0;
  }
  std::vector<int32_t> distances() const {
    return std::vector<int32_t>(status.data.begin(), status.data.begin() + status.count);
  }
  std::vector<int16_t> storage;
  audioir::SampleWindow window;
  audioir::AudioDiyStatus status;
};

TEST(LearningAnalysis, AWindowIsAnalysedOnceItHolds33600CountedSamples) {
  struct Case {
    int firstEdge;  // sample index of the first edge in the window
    int completedAfter;  // buffers
  };
  // A window opening at a buffer's first sample is scanned after four
  // buffers (36,864 samples); the capture spans 33,600 samples from the first
  // edge, so an edge among the first 3,265 samples completes at once.
  const std::vector<Case> cases = {{0, 4}, {3264, 4}, {3265, 5}, {20000, 6}};
  const auto timings = necTimings();
  for (const auto& c : cases) {
    std::vector<int16_t> samples(static_cast<size_t>(c.firstEdge), 0);
    const auto signal = fakes::squareWavePcm(timings, 0, 1000000);
    samples.insert(samples.end(), signal.begin(), signal.end());
    Analyser a;
    EXPECT_EQ(a.feed(samples), c.completedAfter) << c.firstEdge;
    // One clean signal, whichever analysis completed it.
    EXPECT_EQ(a.distances(), generatedDistances(timings)) << c.firstEdge;
  }
}

TEST(LearningAnalysis, TheWindowOpensAtTheFirstStepThatIsNotTheIdleStep) {
  Analyser a;
  // A rising ramp of exact idle steps keeps the window shut.
  a.status.prevX = -30000 - 1638;
  std::vector<int16_t> exact(20);
  for (int i = 0; i < 20; ++i) exact[static_cast<size_t>(i)] = static_cast<int16_t>(-30000 + 1638 * i);
  audioir::analyseBuffer(a.status, a.window, exact);
  EXPECT_EQ(a.status.begin, 0);
  EXPECT_EQ(a.window.count, 0);
  EXPECT_EQ(a.status.prevX, exact.back());
  std::vector<int16_t> opening = {static_cast<int16_t>(exact.back() + 1638), 5, 6, 7};
  audioir::analyseBuffer(a.status, a.window, opening);
  EXPECT_EQ(a.status.begin, 1);
  EXPECT_EQ(a.status.sample, 3);  // from the sample that broke the pattern
  EXPECT_EQ(a.status.prevX, 5);
  EXPECT_EQ(a.window.count, 4);
}

TEST(LearningAnalysis, QuietWindowsAreDroppedAndNothingIsCaptured) {
  Analyser a;
  std::vector<int16_t> quiet(kBuffer * 40);
  for (size_t i = 0; i < quiet.size(); ++i) quiet[i] = static_cast<int16_t>((i / 7) % 2 ? 600 : -600);  // range 1200: threshold 90
  EXPECT_EQ(a.feed(quiet), 0);
  EXPECT_EQ(a.status.count, 0);
  EXPECT_LE(a.window.count, 4 * kBuffer);
}

TEST(LearningAnalysis, ABufferThatWouldOverflowTheWindowEmptiesItFirst) {
  // A tiny window: the late signal is not complete at the first scan, and
  // the next buffer does not fit.
  Analyser a(40000);
  std::vector<int16_t> samples(30000, 0);
  const auto signal = fakes::squareWavePcm(necTimings(), 0, 2000000);
  samples.insert(samples.end(), signal.begin(), signal.end());
  a.storage.push_back(0x7777);  // a guard just past the window
  a.window.items = std::span<int16_t>(a.storage.data(), 40000);
  EXPECT_EQ(a.feed(samples), 0);
  EXPECT_EQ(a.storage.back(), 0x7777);
  EXPECT_LE(a.window.count, 40000);
  // The first part of the signal was dropped with the window, so no full
  // NEC frame could be captured from it; recording went on without harm.
  EXPECT_NE(a.distances(), generatedDistances(necTimings()));
}

TEST(LearningAnalysis, FullScaleInputIsFilteredWithoutOverflow) {
  const auto signal = fakes::squareWavePcm(necTimings(), 10000, 1000000, 32767);
  std::vector<int16_t> samples = signal;
  for (auto& s : samples) {
    if (s == -32767) s = -32768;
  }
  Analyser a;
  EXPECT_GT(a.feed(samples), 0);
  EXPECT_EQ(a.distances(), generatedDistances(necTimings()));
}

TEST(LearnedBytes, RunsAndTheEnd) {
  EXPECT_EQ(learnedBytes({0}).size(), 0u);
  // Five entries: two marks and two spaces.
  EXPECT_EQ(learnedBytes({0, 27, 27, 81, 27}), (Bytes{0x80 | 35, 35, 0x80 | 105, 35}));
  // A space of 65 ms or more ends the bytes after it.
  const Bytes ended = learnedBytes({0, 27, 3120, 27, 27});
  ASSERT_EQ(ended.size(), 1u + 32u);
  EXPECT_EQ(ended[1], 0x7F);
  EXPECT_EQ(ended.back() & 0x80, 0);
  // A space just under 65 ms does not.
  EXPECT_EQ(learnedBytes({0, 27, 3119, 27}).size(), 1u + 32u + 1u);
}

TEST(LearnedBytes, LongRunsSplitInto127UnitBytes) {
  struct Case {
    int64_t us;
    bool mark;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {4100, true, {0xFF, 0xFF, 0x82}},  // 2 x 2032 us, then (36 + 8) / 16 = 2 units
      {4100, false, {0x7F, 0x7F, 0x02}},
      {2032, true, {0xFF, 0x80}},
      {560, false, {35}},
      {7, true, {0x80}},
  };
  for (const auto& c : cases) {
    Bytes out(16);
    out.resize(static_cast<size_t>(audioir::writeRunBytes(c.us, c.mark, out)));
    EXPECT_EQ(out, c.bytes) << c.us;
  }
  Bytes small(2);
  EXPECT_EQ(audioir::writeRunBytes(10000, true, small), 2);  // never past the buffer
}

TEST(LearnedBytes, SamplesBecomeMicrosecondsWithACarry) {
  audioir::SampleRounding r;
  EXPECT_EQ(r.take(1), 21);  // 10,000 / 480 = 20 r 400: up, carry 160
  EXPECT_EQ(r.carry, 160);
  EXPECT_EQ(r.take(1), 21);  // 10,160: 21 r 80
  EXPECT_EQ(r.carry, 80);
  audioir::SampleRounding exact;
  EXPECT_EQ(exact.take(24), 500);  // 240,000 / 480 = 500 r 0
}

TEST(LearnedBytes, QualityFromTheNumberOfMarkWidths) {
  struct Case {
    const char* name;
    std::vector<int32_t> marks;  // samples
    int quality;
  };
  const std::vector<Case> cases = {
      {"no mark", {}, 2},
      {"one width", {27, 27, 27}, 0},
      {"560 and 1690 us", {27, 81, 27, 81}, 0},
      {"with 9000 us", {27, 81, 432, 27}, 1},
      {"a fourth width", {27, 81, 432, 216, 27}, 2},
      {"near widths join", {27, 29, 26, 81}, 0},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> data = {0};
    for (int32_t m : c.marks) {
      data.push_back(m);
      data.push_back(27);
    }
    int quality = -9;
    learnedBytes(data, &quality);
    EXPECT_EQ(quality, c.quality) << c.name;
  }
}

// ---------------------------------------------------------------- recorder

class RecorderTest : public EmitterTest {
 protected:
  void SetUp() override {
    EmitterTest::SetUp();
    recorder_ = std::make_shared<MVPCMAudioRecorder>(audio_);
  }
  void TearDown() override {
    recorder_->close();
    recorder_.reset();
    EmitterTest::TearDown();
  }
  void start(int32_t timeout = 30) {
    recorder_->setTimeout(timeout);
    recorder_->setLearnFinishCallback(recordInto(log_));
    ASSERT_TRUE(recorder_->start());
  }

  std::shared_ptr<MVPCMAudioRecorder> recorder_;
  std::vector<Completion> log_;
};

TEST_F(RecorderTest, SilenceUntilTheTimeOutLearnsNothing) {
  const Date begin = now();
  start(30);
  audio_->feedSilence(40);
  loop_->advance(29900);
  EXPECT_TRUE(log_.empty());
  loop_->advance(10000);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].code, MVIrDevice::kNothingLearned);
  EXPECT_FALSE(log_[0].data);
  EXPECT_TRUE(log_[0].onMainThread);
  // The time-out is checked once per 192 ms buffer.
  EXPECT_GE(log_[0].at - begin, std::chrono::milliseconds(30000));
  EXPECT_LE(log_[0].at - begin, std::chrono::milliseconds(30000 + 192));
  EXPECT_FALSE(recorder_->isRuning());
  EXPECT_FALSE(audio_->inputRunning());
}

TEST_F(RecorderTest, LearnsAnNecFrameIntoABlobOtherOwnersDecipher) {
  start();
  // Buffers with no samples come back to the queue: without that, nothing
  // would be recorded afterwards.
  for (int i = 0; i < 3; ++i) audio_->deliverEmptyBuffer();
  loop_->runUntilIdle();
  const auto timings = necTimings();
  audio_->feed(fakes::squareWavePcm(timings, 50000, 1000000));
  loop_->advance(2000);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].code, MVIrDevice::kDone);
  ASSERT_TRUE(log_[0].data);
  const auto& learned = *log_[0].data;
  EXPECT_EQ(learned._freq, 0);
  EXPECT_EQ(learned._quality, 0);  // two mark widths: the 9 ms lead and 560 us
  ASSERT_TRUE(learned._data);
  const auto plain = ir::engineCipher().blobDecrypt(*learned._data);
  ASSERT_GE(plain.result, 0);
  EXPECT_EQ(plain.bytes, learnedBytes(generatedDistances(timings)));
  EXPECT_FALSE(recorder_->isRuning());
}

TEST_F(RecorderTest, CancelCompletesOnceAndStopsRecording) {
  start();
  audio_->feedSilence(1);
  loop_->advance(500);
  recorder_->cancel();
  recorder_->cancel();
  audio_->feed(fakes::squareWavePcm(necTimings(), 0, 1000000));
  loop_->advance(40000);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].code, MVIrDevice::kCancelled);
  EXPECT_FALSE(log_[0].data);
}

TEST_F(RecorderTest, EndlessNoiseEndsInOneCompletion) {
  start(30);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> level(-32768, 32767);
  std::vector<int16_t> noise(48000 * 40);
  for (auto& s : noise) s = static_cast<int16_t>(level(random));
  audio_->feed(noise);
  loop_->advance(45000);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_TRUE(log_[0].code == MVIrDevice::kDone || log_[0].code == MVIrDevice::kNothingLearned);
  const auto status = recorder_->status();
  EXPECT_LE(status.count, audioir::kMaxDistances);
}

TEST_F(RecorderTest, CloseCompletesWithWhatWasCaptured) {
  start();
  audio_->feedSilence(1);
  loop_->advance(1000);
  recorder_->close();
  loop_->runUntilIdle();
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].code, MVIrDevice::kNothingLearned);
}

}  // namespace
}  // namespace emitters_test
