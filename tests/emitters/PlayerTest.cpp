// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform player over the simulated audio output.
#include "EmitterFixture.h"
#include "emitters/AudioIrWaveform.h"
#include "emitters/MVPCMAudioPlayer.h"
#include "fakes/AudioSignals.h"

namespace emitters_test {
namespace {

// Drives the PCM player on a simulated audio output and a loop whose time the tests advance by
// hand, so completion times can be compared to the millisecond. A code blob is built into samples,
// a callback is set, and the player is started; the callback's results collect in a log while the
// fake output records what was played. Some tests look at timing and at ending a signal early,
// others demodulate the recorded samples to see which marks and spaces came out. A build is
// refused while a signal is running, so each signal must finish or be stopped before the next.
std::vector<int32_t> necTimings(uint32_t bits = 0x00FF30CF) { return fakes::necTimings(bits); }

// A blob whose plain text is empty: one block of pure padding.
Bytes emptyBlob() {
  // The IV needs no particular value; it only has to match the copy stored in the blob.
  uint8_t iv[16];
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<uint8_t>(i * 7 + 1);
  uint8_t block[16];
  // This is one block of CBC done by hand: the plain block, sixteen bytes of value 16, is XORed
  // with the IV before encryption. Deciphering gives back a full block of padding, which leaves
  // nothing once it is removed.
  for (int i = 0; i < 16; ++i) block[i] = static_cast<uint8_t>(16 ^ iv[i]);
  ir::engineCipher().encryptBlock(block, block);
  Bytes blob(32);
  // The encrypted block comes first and the IV takes the last 16 bytes.
  std::copy(block, block + 16, blob.begin());
  std::copy(iv, iv + 16, blob.begin() + 16);
  return blob;
}

class PlayerTest : public EmitterTest {
 protected:
  void SetUp() override {
    EmitterTest::SetUp();
    player_ = std::make_shared<MVPCMAudioPlayer>(audio_);
  }
  // The player is closed and released before the base fixture goes down. Some tests have already
  // closed it or never started it, so close must accept both.
  void TearDown() override {
    player_->close();
    player_.reset();
    EmitterTest::TearDown();
  }

  // Builds and starts; the completion goes to `log_`.
  int play(const Bytes& code, int64_t kind = 0, int32_t freq = 38000) {
    const int built = player_->buildAudioData(freq, code, kind);
    if (built != MVIrDevice::kOk) return built;
    player_->setSendFinishCallback(recordInto(log_));
    EXPECT_TRUE(player_->start());
    return built;
  }

  std::shared_ptr<MVPCMAudioPlayer> player_;
  std::vector<Completion> log_;
};

// Building alone never sets the player running, so the cases can follow one another without a stop
// in between.
TEST_F(PlayerTest, BuildAnswers) {
  struct Case {
    const char* name;
    Bytes code;
    int64_t kind;
    int expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 0, MVIrDevice::kNoData},
      {"nothing to play, kind 0", emptyBlob(), 0, MVIrDevice::kBadData},
      {"nothing to play, kind 1", emptyBlob(), 1, MVIrDevice::kBadData},
      {"nothing to play, kind 2", emptyBlob(), 2, MVIrDevice::kBadData},
      {"a code", blobOf(fakes::runLengthBytes({560, 560})), 0, MVIrDevice::kOk},
      {"plain bytes that do not decipher", {0x90, 0x10, 0x88}, 2, MVIrDevice::kOk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(player_->buildAudioData(38000, c.code, c.kind), c.expected) << c.name;
    EXPECT_FALSE(player_->isRunning()) << c.name;
  }
}

TEST_F(PlayerTest, CompletesOnTheMainQueueAfterTheSignalAndItsTail) {
  const Bytes code = blobOf(fakes::runLengthBytes(necTimings()));
  const Date start = now();
  ASSERT_EQ(play(code), MVIrDevice::kOk);
  // Samples are counted over two channels at 48000 frames a second, so 96 samples last 1 ms. With
  // 9600 samples, playMs rounds up to 100, and the completion is due at 100 + 100 + 10 = 210 ms.
  const int32_t samples = player_->sampleCount();
  const int64_t playMs = (samples / 2 * 1000 + 47999) / 48000;  // the one buffer comes back
  const int64_t doneMs = playMs + samples / 96 + 10;

  struct Probe {
    int64_t atMs;
    bool running;
    int buildAnswer;  // a second build at that moment
  };
  const std::vector<Probe> probes = {
      {1, true, MVIrDevice::kBusy},             // playing
      {playMs + 1, true, MVIrDevice::kBusy},    // the tail
      {doneMs - 1, true, MVIrDevice::kBusy},
      {doneMs, false, MVIrDevice::kOk},
  };
  for (const auto& p : probes) {
    // Probe times count from the start while advance takes a step, so the time already passed is
    // subtracted.
    loop_->advance(p.atMs - msSince(start));
    EXPECT_EQ(player_->isRunning(), p.running) << p.atMs;
    if (p.running) {
      // A refused build must also leave the running signal alone; the completion checked below
      // still arrives on time.
      EXPECT_EQ(player_->buildAudioData(38000, code, 0), p.buildAnswer) << p.atMs;
      EXPECT_TRUE(log_.empty()) << p.atMs;
    }
  }
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].code, MVIrDevice::kDone);
  EXPECT_FALSE(log_[0].data);
  EXPECT_TRUE(log_[0].onMainThread);
  EXPECT_EQ(log_[0].at - start, std::chrono::milliseconds(doneMs));
  EXPECT_EQ(player_->buildAudioData(38000, code, 0), MVIrDevice::kOk);
}

TEST_F(PlayerTest, ATwoSecondSignalPlaysWholeBeforeItsCompletion) {
  // 2 s of alternating 10 ms marks and spaces: three output buffers.
  std::vector<int32_t> timings(200, 10000);
  const Bytes code = blobOf(fakes::runLengthBytes(timings));
  const Date start = now();
  ASSERT_EQ(play(code), MVIrDevice::kOk);
  const int32_t samples = player_->sampleCount();
  // The signal must need a third buffer, otherwise the checks on queueing below would prove
  // little. At 768 ms a buffer, 2 s fills two and part of a third.
  ASSERT_GT(samples, 2 * audioir::kBufferSamples);

  loop_->advance(5000);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(audio_->outputCutOffs(), 0);
  const auto played = audio_->played();
  ASSERT_EQ(played.size(), 3u);
  for (const auto& p : played) EXPECT_FALSE(p.cutOff);
  EXPECT_EQ(audio_->playedSamples().size(), static_cast<size_t>(samples));
  EXPECT_EQ(audio_->outputBuffersInFlight(), 0);
  // The last buffer ended before the completion came.
  const auto lastEnd = played.back().startedAt +
                       std::chrono::microseconds(static_cast<int64_t>(played.back().samples.size() / 2) * 125 / 6);
  // One frame lasts 125/6 microseconds, so a full buffer of 36864 frames gives 768000, the 768 ms
  // used below.
  EXPECT_LT(lastEnd, log_[0].at);
  // The completion follows the first buffer back after all were queued
  // (768 ms) by the signal's duration plus 10 ms.
  EXPECT_EQ(log_[0].at - start, std::chrono::milliseconds(768 + samples / 96 + 10));
  // Demodulated, the signal is whole.
  const auto d = fakes::demodulateCarrier(audio_->playedSamples());
  EXPECT_EQ(d.runs.size(), 200u);
}

// The second cancel finds nothing running and must not add a completion or another cut-off. The
// player stops being busy at once, before the loop moves on.
TEST_F(PlayerTest, CancelCompletesOnceWithFiveAndCutsTheOutput) {
  std::vector<int32_t> timings(200, 10000);
  ASSERT_EQ(play(blobOf(fakes::runLengthBytes(timings))), MVIrDevice::kOk);
  loop_->advance(500);  // inside the first buffer
  player_->cancel();
  player_->cancel();
  EXPECT_FALSE(player_->isRunning());
  loop_->advance(5000);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].code, MVIrDevice::kCancelled);
  EXPECT_TRUE(log_[0].onMainThread);
  EXPECT_EQ(audio_->outputCutOffs(), 1);
  ASSERT_FALSE(audio_->played().empty());
  EXPECT_TRUE(audio_->played().back().cutOff);
}

// Closing ends the signal early too, but reports kDone where cancel reports kCancelled. The
// further 1000 ms show that no second completion follows.
TEST_F(PlayerTest, CloseDuringASignalCompletesWithZero) {
  ASSERT_EQ(play(blobOf(fakes::runLengthBytes(necTimings()))), MVIrDevice::kOk);
  loop_->advance(20);
  player_->close();
  loop_->advance(1000);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].code, MVIrDevice::kDone);
}

TEST_F(PlayerTest, OneOutputQueueServesSuccessiveSignalsUntilClose) {
  const Bytes code = blobOf(fakes::runLengthBytes({560, 560}));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(play(code), MVIrDevice::kOk);
    // The signal has to complete before the next pass, or the build would answer busy.
    loop_->advance(1000);
  }
  EXPECT_EQ(log_.size(), 3u);
  EXPECT_EQ(audio_->outputQueuesMade(), 1);
  player_->close();
  // Closing gives up the output queue but not the player: the next start makes a new queue.
  ASSERT_EQ(play(code), MVIrDevice::kOk);
  EXPECT_EQ(audio_->outputQueuesMade(), 2);
}

TEST_F(PlayerTest, WhatTheBlobHoldsIsWhatPlays) {
  struct Case {
    const char* name;
    Bytes code;
    std::vector<int32_t> firstRuns;  // demodulated frames
    size_t runCount;
  };
  // More than 4096 bytes: a 33.6 ms mark and space of 2100 one-unit bytes each.
  Bytes longPlain(2100, 0x81);
  longPlain.insert(longPlain.end(), 2100, 0x01);
  Bytes manyRuns;
  // Ten units are 160 microseconds, about 7.7 frames, hence the 8 expected below. The last of the
  // 1025 runs is beyond the limit and is not played.
  for (int i = 0; i < 1025; ++i) manyRuns.push_back(i % 2 == 0 ? 0x8A : 0x0A);
  const std::vector<Case> cases = {
      {"blob over 4096 bytes", blobOf(longPlain), fakes::expectedFrames({2100, 2100}), 2},
      {"bytes that do not decipher", {0x90, 0x10, 0x88}, fakes::expectedFrames({16, 16, 8}), 3},
      {"1025 runs play 1024", blobOf(manyRuns), {8, 8}, 1024},
      {"a single 1.5 s mark", blobOf(fakes::runLengthBytes({1500000})), {72000}, 1},
  };
  for (const auto& c : cases) {
    // The cases share one player and one output, so the recording and the log of the previous case
    // must go first.
    audio_->clearPlayed();
    log_.clear();
    ASSERT_EQ(play(c.code), MVIrDevice::kOk) << c.name;
    loop_->advance(5000);
    ASSERT_EQ(log_.size(), 1u) << c.name;
    const auto d = fakes::demodulateCarrier(audio_->playedSamples());
    EXPECT_TRUE(d.mirrored) << c.name;
    ASSERT_EQ(d.runs.size(), c.runCount) << c.name;
    // One frame of tolerance allows for rounding, since run lengths need not be whole frames: 16
    // units are 256 microseconds, or 12.3 frames.
    for (size_t i = 0; i < c.firstRuns.size(); ++i) EXPECT_NEAR(d.runs[i], c.firstRuns[i], 1) << c.name << " run " << i;
  }
}

}  // namespace
}  // namespace emitters_test
