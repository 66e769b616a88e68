// SPDX-License-Identifier: GPL-3.0-or-later
// From the store's sendSignals to the simulated audio output, and from a
// simulated remote through learning back to the output.
#include "EmitterFixture.h"

#include <sstream>

#include "emitters/AudioIrWaveform.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrSender.h"
#include "fakes/AudioSignals.h"
#include "platform/SimAudio.h"
#include "store/MVDataManager.h"

namespace emitters_test {
namespace {

using fakes::necTimings;

std::vector<int32_t> unitsOf(const Bytes& runLengthBytes) {
  std::vector<int32_t> units(1024);
  units.resize(static_cast<size_t>(audioir::readRuns(runLengthBytes, units)));
  return units;
}

class EndToEndTest : public EmitterTest {
 protected:
  void SetUp() override {
    EmitterTest::SetUp();
    MVDataManager::resetForTesting();
  }
  void TearDown() override {
    MVDataManager::resetForTesting();
    EmitterTest::TearDown();
  }
};

TEST_F(EndToEndTest, StoreSendsTwoCodesThroughTheDongle) {
  plugIn();
  auto store = MVDataManager::sharedManager();
  ASSERT_TRUE(store->isConnected());
  store->updateMacroKeyInterval(150);
  const Bytes first = fakes::runLengthBytes(necTimings(0x00FF30CF));
  const Bytes second = fakes::runLengthBytes({2400, 600, 1200, 600, 600, 600});
  std::vector<std::shared_ptr<MVInfrared>> codes;
  for (const auto& plain : {first, second}) {
    auto code = std::make_shared<MVInfrared>();
    code->_freq = 38000;
    code->_infraredValue = blobOf(plain);
    codes.push_back(code);
  }
  // The simulation names each code it plays, as the application has it do
  // on standard error.
  std::ostringstream report;
  audio_->setSentCodeReport(&report);
  const Date start = now();
  store->sendSignals(codes);
  loop_->advance(3000);
  audio_->setSentCodeReport(nullptr);
  std::vector<std::string> lines;
  std::istringstream in(report.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  // Read back from whole frames: within a frame or two (21 us each) of the code.
  EXPECT_EQ(lines[0].rfind("Audio dongle: sends 38000 Hz, 67 timings: +9000 -4500 +563 -1688 +563 ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "Audio dongle: sends 38000 Hz, 6 timings: +2396 -604 +1208 -625 +604 -646 (us)");

  const auto played = audio_->played();
  ASSERT_EQ(played.size(), 2u);
  // The second waveform starts `interval` ms after the first one's completion:
  // its buffer came back, then the signal's duration plus 10 ms.
  const auto firstSamples = static_cast<int64_t>(played[0].samples.size());
  const int64_t firstBack = (firstSamples / 2 * 1000 + 47999) / 48000;
  const int64_t completedAt = firstBack + firstSamples / 96 + 10;
  EXPECT_EQ(played[1].startedAt - start, std::chrono::milliseconds(completedAt + 150));
  EXPECT_EQ(played[0].startedAt, start);
  for (size_t i = 0; i < 2; ++i) {
    const auto d = fakes::demodulateCarrier(played[i].samples);
    EXPECT_TRUE(d.mirrored);
    EXPECT_EQ(d.leadingSilence, 1);
    auto expected = fakes::expectedFrames(unitsOf(i == 0 ? first : second));
    ASSERT_EQ(d.runs.size(), expected.size()) << i;
    // A sine sample that rounds to zero at a mark's end moves one frame
    // from the mark to the space after it.
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(d.runs[k], expected[k], 1) << i << " run " << k;
  }
}

// "Super" mode (dongle kind 2) sends tone bursts at the code's edges in place
// of the carrier: read back from what the output played, its timings are
// those the standard mode (kind 0) sends for the same code.
TEST_F(EndToEndTest, SuperModeSendsTheStandardModesTimings) {
  plugIn();
  auto store = MVDataManager::sharedManager();
  ASSERT_TRUE(store->isConnected());
  auto dongle = std::dynamic_pointer_cast<MVAudioIrDevice>(store->device());
  ASSERT_TRUE(dongle);
  struct Case {
    const char* name;
    int32_t freq;
    std::vector<int32_t> timings;
  };
  const std::vector<Case> cases = {
      {"NEC frame", 38000, necTimings(0x00FF30CF)},
      {"short even code", 38000, {2400, 600, 1200, 600, 600, 600}},
      {"long space inside", 36000, {3000, 12000, 500, 800, 500, 25000}},
      {"odd run count", 40000, {8900, 4400, 600, 1650, 600}},
  };
  // What one press of the code plays in `kind`, read back.
  auto playedIn = [&](int64_t kind, const Case& c) {
    dongle->setWexoType(kind);
    auto code = std::make_shared<MVInfrared>();
    code->_freq = c.freq;
    code->_infraredValue = blobOf(fakes::runLengthBytes(c.timings));
    const size_t before = audio_->played().size();
    store->sendSignals(std::vector<std::shared_ptr<MVInfrared>>{code});
    loop_->advance(40000);
    const auto played = audio_->played();
    EXPECT_EQ(played.size(), before + 1);
    return played.empty() ? platform::PlayedCode{} : platform::readPlayedCode(played.back().samples);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::PlayedCode standard = playedIn(0, c);
    const platform::PlayedCode super = playedIn(2, c);
    EXPECT_FALSE(standard.toneBursts);
    EXPECT_TRUE(super.toneBursts);
    EXPECT_EQ(standard.carrierHz, c.freq);
    // The tone bursts name no carrier: the dongle keeps its own.
    EXPECT_EQ(super.carrierHz, 0);
    // An odd run count ends on a 10 ms space in that mode.
    std::vector<int32_t> expected = standard.markSpaceUs;
    std::vector<int32_t> sent = c.timings;
    if (c.timings.size() % 2 == 1) {
      expected.push_back(10000);
      sent.push_back(10000);
    }
    ASSERT_EQ(super.markSpaceUs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // Whole frames of 20.8 us each, rounded on their own in each mode (and
      // a carrier mark may lose its last frame to a zero sample): the same
      // timings within two frames, and within two frames of the code.
      EXPECT_NEAR(super.markSpaceUs[i], expected[i], 42) << "timing " << i;
      EXPECT_NEAR(super.markSpaceUs[i], sent[i], 42) << "timing " << i;
    }
  }
  // The report line names the timings it read.
  std::ostringstream report;
  audio_->setSentCodeReport(&report);
  playedIn(2, cases[1]);
  audio_->setSentCodeReport(nullptr);
  EXPECT_EQ(report.str().rfind("Audio dongle (tone bursts): sends unknown carrier, 6 timings: +2417 -604 +1208 ", 0),
            0u)
      << report.str();
}

TEST_F(EndToEndTest, NothingPlaysInEarphoneMode) {
  plugIn();
  auto store = MVDataManager::sharedManager();
  store->isEarphone = true;
  EXPECT_FALSE(store->isConnected());
  auto code = std::make_shared<MVInfrared>();
  code->_freq = 38000;
  code->_infraredValue = blobOf(fakes::runLengthBytes({560, 560}));
  store->sendSignals(std::vector<std::shared_ptr<MVInfrared>>{code});
  loop_->advance(3000);
  EXPECT_TRUE(audio_->played().empty());
  store->isEarphone = false;
  store->sendSignals(std::vector<std::shared_ptr<MVInfrared>>{code});
  loop_->advance(3000);
  EXPECT_EQ(audio_->played().size(), 1u);
}

TEST_F(EndToEndTest, ALearnedCodePlaysBackCloseToTheOriginal) {
  plugIn();
  auto dongle = MVAudioIrDevice::getDevice();
  std::vector<Completion> learned;
  ASSERT_EQ(dongle->learnIR(30, recordInto(learned)), MVIrDevice::kOk);
  const auto timings = necTimings(0x20DF10EF);
  audio_->feed(fakes::squareWavePcm(timings, 30000, 1000000));
  loop_->advance(2000);
  ASSERT_EQ(learned.size(), 1u);
  ASSERT_TRUE(learned[0].data && learned[0].data->_data);

  std::vector<Completion> sent;
  ASSERT_EQ(dongle->sendIR(learned[0].data->_freq, *learned[0].data->_data, recordInto(sent)), MVIrDevice::kOk);
  loop_->advance(1000);
  ASSERT_EQ(sent.size(), 1u);
  const auto d = fakes::demodulateCarrier(audio_->playedSamples());
  ASSERT_EQ(d.runs.size(), timings.size());
  // Tolerance 3 frames (62 us): the recording places each edge on a whole
  // sample (+-1), the learned bytes round to 16 us units (+-1/3 frame), the
  // playback rounds to whole frames with a carry (+-1), and a zero sine
  // sample at a mark's end can shift one frame.
  for (size_t k = 0; k < timings.size(); ++k) {
    EXPECT_NEAR(d.runs[k], timings[k] * 0.048, 3.0) << "run " << k;
  }
}

}  // namespace
}  // namespace emitters_test
