// SPDX-License-Identifier: GPL-3.0-or-later
// The memo recorder over the simulated audio input: a real CAF file of
// 8 kHz, one channel, 8-bit linear PCM.
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "hub/MemoVoiceRecorder.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/SimAudio.h"
#include "support/TempDir.h"

namespace memo_recorder_test {

// Builds the number from n bytes with the most significant first, as CAF stores its fields: 00 00
// 1F 44 gives 8004. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over
// the bytes already read. n may be at most 8, and the caller must know that the bytes exist.
uint64_t bigEndian(const std::string& bytes, size_t at, int n) {
  uint64_t value = 0;
  for (int i = 0; i < n; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

class MemoRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setMainQueue(loop_);
    // The current clock is the loop's own, so that advance() moves the time and the queue
    // together.
    platform::setCurrentClock(loop_->clock());
  }
  void TearDown() override {
    platform::setAudioPlatform(nullptr);
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  testing_support::TempDir dir_;
};

TEST_F(MemoRecorder, OneSecondBecomesEightThousandBytesInACafFile) {
  auto audio = std::make_shared<platform::SimAudio>();
  platform::setAudioPlatform(audio);
  const std::string path = (dir_ / "test.caf").string();
  std::string error;
  auto recorder = MemoVoiceRecorder::make(path, error);
  ASSERT_TRUE(recorder) << error;
  for (int take = 0; take < 2; ++take) {
    SCOPED_TRACE(take);
    ASSERT_TRUE(recorder->record());
    EXPECT_TRUE(recorder->isRecording());
    // The 48000 input samples must become 8000 bytes, six samples to one. A constant signal makes
    // the result the same however the six are combined. Only the top byte stays: 0x1234 gives
    // 0x12, and -0x2000, which is 0xE000, gives 0xE0.
    audio->feed(std::vector<int16_t>(48000, static_cast<int16_t>(take == 0 ? 0x1234 : -0x2000)));
    loop_->advance(1500);
    recorder->stop();
    EXPECT_FALSE(recorder->isRecording());
    const std::string file = read(path);
    // Checked before the reads at fixed offsets below, which need the whole header.
    ASSERT_EQ(file.size(), MemoVoiceRecorder::kHeaderBytes + 8000) << "each take writes over the last";
    EXPECT_EQ(file.substr(0, 4), "caff");
    EXPECT_EQ(file.substr(8, 4), "desc");
    double rate = 0;
    const uint64_t bits = bigEndian(file, 20, 8);
    // The rate is a 64-bit float, so its bits are copied and not converted.
    std::memcpy(&rate, &bits, sizeof rate);
    EXPECT_EQ(rate, 8000.0);
    EXPECT_EQ(file.substr(28, 4), "lpcm");
    EXPECT_EQ(bigEndian(file, 36, 4), 1u) << "bytes per packet";
    EXPECT_EQ(bigEndian(file, 44, 4), 1u) << "channels";
    EXPECT_EQ(bigEndian(file, 48, 4), 8u) << "bits";
    EXPECT_EQ(file.substr(52, 4), "data");
    // The data chunk counts its 4-byte edit count with the 8000 samples.
    EXPECT_EQ(bigEndian(file, 56, 8), 8004u);
    EXPECT_EQ(static_cast<uint8_t>(file.back()), take == 0 ? 0x12 : 0xE0);
  }
  audio->feed(std::vector<int16_t>(4800, 1));
  loop_->advance(500);
  EXPECT_EQ(read(path).size(), MemoVoiceRecorder::kHeaderBytes + 8000) << "nothing after the stop";
}

TEST_F(MemoRecorder, NoInputNoRecorder) {
  platform::setAudioPlatform(std::make_shared<platform::NoAudioPlatform>());
  std::string error;
  EXPECT_FALSE(MemoVoiceRecorder::make((dir_ / "test.caf").string(), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace memo_recorder_test
