// SPDX-License-Identifier: GPL-3.0-or-later
// The audio-jack dongle over the simulated session, output and input.
#include <thread>

#include "EmitterFixture.h"
#include "fakes/AudioSignals.h"

namespace emitters_test {
namespace {

// Drives the shared dongle object by changing the simulated output ports, posting route changes,
// feeding input and moving the run loop on, then looks at return codes, completions and what was
// played. Completions and notifications are checked after the loop has run, as they arrive through
// it. The connection state is remembered between checks, so tests that change the ports either
// reset the device, post a route change or send. The observer added in SetUp notes for each
// availability notification whether it came on the main thread.
class DongleTest : public EmitterTest {
 protected:
  void SetUp() override {
    // Has to come first: it makes the run loop and resets the notification centre, and the
    // observer below needs both.
    EmitterTest::SetUp();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kMVInfraredDeviceAvailabilityChangedNotification,
        [this](const platform::Notification&) { posted_.push_back(loop_->isMainThread()); });
  }

  std::shared_ptr<MVAudioIrDevice> dongle() { return MVAudioIrDevice::getDevice(); }
  // A signal of about 2 s.
  static Bytes longCode() { return blobOf(fakes::runLengthBytes(std::vector<int32_t>(200, 10000))); }
  // Three runs of 560 us last 1.68 ms, so such a send is over well within the second that the
  // tests advance.
  static Bytes shortCode() { return blobOf(fakes::runLengthBytes({560, 560, 560})); }

  std::vector<bool> posted_;  // one entry per availability notification: on the main thread?
};

TEST_F(DongleTest, AHeadsetPortMeansConnected) {
  struct Case {
    std::vector<std::string> ports;
    bool connected;
  };
  // Port names match whatever their case, and one headset-type port among several is enough. A
  // Bluetooth output does not count.
  const std::vector<Case> cases = {
      {{"Headphones"}, true},
      {{"headphones"}, true},
      {{"Speaker"}, false},
      {{"BluetoothA2DPOutput"}, false},
      {{"Speaker", "HeadsetMic"}, true},
      {{}, false},
  };
  for (const auto& c : cases) {
    session().setOutputPorts(c.ports);
    // No route change is posted here, so a new device is needed to pick up the new ports.
    MVAudioIrDevice::resetForTesting();
    EXPECT_EQ(dongle()->isConnected(), c.connected) << (c.ports.empty() ? "" : c.ports[0]);
  }
}

TEST_F(DongleTest, RefusedSendsAndLearns) {
  std::vector<Completion> log;
  EXPECT_EQ(dongle()->sendIR(38000, {}, recordInto(log)), MVIrDevice::kNoData);  // even with no dongle
  EXPECT_EQ(dongle()->sendIR(38000, shortCode(), recordInto(log)), MVIrDevice::kNoDevice);
  EXPECT_EQ(dongle()->learnIR(30, recordInto(log)), MVIrDevice::kNoDevice);
  plugIn();
  EXPECT_EQ(dongle()->sendIR(38000, shortCode(), recordInto(log)), MVIrDevice::kOk);  // the send re-checks the route
  // The clock has not moved since the send before, which is therefore still under way.
  EXPECT_EQ(dongle()->sendIR(38000, shortCode(), recordInto(log)), MVIrDevice::kBusy);
  loop_->advance(1000);
  ASSERT_EQ(log.size(), 1u);  // refused operations never complete
  EXPECT_EQ(log[0].code, MVIrDevice::kDone);
  EXPECT_EQ(audio_->played().size(), 1u);
}

TEST_F(DongleTest, UnpluggingDuringASendCancelsItAndTellsTheMainQueueOnce) {
  plugIn();
  std::vector<Completion> log;
  ASSERT_EQ(dongle()->sendIR(38000, longCode(), recordInto(log)), MVIrDevice::kOk);
  // The time is in microseconds: 200 runs of 10000 make 2000000, and the bound leaves 5 percent
  // for rounding.
  EXPECT_GT(dongle()->currentSendingSignalTime(), 1900000);
  loop_->advance(300);
  session().setOutputPorts({"Speaker"});
  // The route change is posted from another thread to show that the completion and the
  // notification still reach the main one. The join ensures that the handler has run before the
  // checks.
  std::thread platformThread([this]() { session().postRouteChange(platform::kAudioRouteOldDeviceUnavailable); });
  platformThread.join();
  EXPECT_FALSE(dongle()->isConnected());
  // Long past the signal's own end, so a second completion from the cancelled send would show up
  // in the log.
  loop_->advance(5000);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].code, MVIrDevice::kCancelled);
  EXPECT_TRUE(log[0].onMainThread);
  EXPECT_EQ(posted_, std::vector<bool>{true});
  EXPECT_EQ(audio_->outputCutOffs(), 1);
  EXPECT_EQ(dongle()->currentSendingSignalTime(), 0);
}

TEST_F(DongleTest, RouteChangesByReason) {
  struct Case {
    const char* name;
    bool pluggedBefore;
    std::vector<std::string> portsAfter;
    std::optional<int> reason;
    bool connectedAfter;
    size_t notifications;
  };
  // A notification is due only when reason 1 or 2 actually changes the state. Without a reason the
  // state is refreshed silently; with reason 3 it is left as it was, so the device still reads as
  // not connected although headphones are in.
  const std::vector<Case> cases = {
      {"plugged in", false, {"Headphones"}, 1, true, 1},
      {"pulled out", true, {"Speaker"}, 2, false, 1},
      {"reason 1 without a headset, already out", false, {"Speaker"}, 1, false, 0},
      {"reason 2 with the headset still in", true, {"Headphones"}, 2, true, 0},
      {"no reason: checked directly, nothing posted", false, {"Headphones"}, std::nullopt, true, 0},
      {"another reason: nothing happens", false, {"Headphones"}, 3, false, 0},
  };
  for (const auto& c : cases) {
    session().setOutputPorts(c.pluggedBefore ? std::vector<std::string>{"Headphones"} : std::vector<std::string>{});
    MVAudioIrDevice::resetForTesting();
    ASSERT_EQ(dongle()->isConnected(), c.pluggedBefore) << c.name;
    // Whatever the reset queued is delivered and then cleared, so the count covers only the route
    // change below.
    loop_->runUntilIdle();
    posted_.clear();
    session().setOutputPorts(c.portsAfter);
    session().postRouteChange(c.reason);
    EXPECT_TRUE(posted_.empty()) << c.name;  // posted later, on the main queue
    loop_->runUntilIdle();
    EXPECT_EQ(dongle()->isConnected(), c.connectedAfter) << c.name;
    EXPECT_EQ(posted_.size(), c.notifications) << c.name;
  }
}

TEST_F(DongleTest, AfterCloseRouteChangesAreIgnoredUntilTheNextSend) {
  plugIn();
  auto d = dongle();
  d->close();
  EXPECT_FALSE(d->isConnected());
  // With its observer gone the device does not hear of the route change, although the headphones
  // are still plugged in.
  EXPECT_EQ(session().observerCount(), 0u);
  session().postRouteChange(platform::kAudioRouteNewDeviceAvailable);
  EXPECT_FALSE(d->isConnected());
  std::vector<Completion> log;
  EXPECT_EQ(d->sendIR(38000, shortCode(), recordInto(log)), MVIrDevice::kOk);
  EXPECT_TRUE(d->isConnected());
  loop_->advance(1000);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(DongleTest, LearnTimeOuts) {
  plugIn();
  struct Case {
    int32_t given;
    int32_t used;
  };
  // A time-out of 10 or less, zero and negative values included, is replaced by 30; 11 is the
  // smallest value here that is used as given.
  const std::vector<Case> cases = {{10, 30}, {11, 11}, {0, 30}, {-5, 30}, {60, 60}};
  for (const auto& c : cases) {
    std::vector<Completion> log;
    ASSERT_EQ(dongle()->learnIR(c.given, recordInto(log)), MVIrDevice::kOk) << c.given;
    EXPECT_EQ(dongle()->audioRecorder()->timeout(), c.used);
    EXPECT_EQ(dongle()->learnIR(c.given, recordInto(log)), MVIrDevice::kBusy);
    // Both the input and the clock must pass the time-out: for 11 that is 12 of silence and then
    // 13000 ms. The learn has then ended, and the next row is not refused as busy.
    audio_->feedSilence(c.used + 1);
    loop_->advance((c.used + 2) * 1000);
    ASSERT_EQ(log.size(), 1u) << c.given;
    EXPECT_EQ(log[0].code, MVIrDevice::kNothingLearned);
  }
}

TEST_F(DongleTest, CancelEndsALearnWithFive) {
  plugIn();
  std::vector<Completion> log;
  ASSERT_EQ(dongle()->learnIR(30, recordInto(log)), MVIrDevice::kOk);
  dongle()->cancel();
  // Draining the queue delivers the completion, whose code tells a cancel apart from a learn that
  // timed out.
  loop_->runUntilIdle();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].code, MVIrDevice::kCancelled);
}

TEST_F(DongleTest, VolumeIsTheMediaVolume) {
  struct Case {
    int32_t set;
    int32_t read;
  };
  // Values are clamped to 0 to 100: 150 reads back as 100 and -5 as 0.
  const std::vector<Case> cases = {{80, 80}, {0, 0}, {100, 100}, {150, 100}, {-5, 0}, {33, 33}};
  for (const auto& c : cases) {
    dongle()->setDeviceVolume(c.set);
    EXPECT_EQ(dongle()->deviceVolume(), c.read) << c.set;
  }
  dongle()->setDeviceVolume(80);
  // The platform holds the volume as a fraction of 1, so the percentage is divided by 100 on the
  // way.
  EXPECT_FLOAT_EQ(audio_->simVolume()->volume(), 0.8f);
}

TEST_F(DongleTest, SessionSetUpTouchesOnlyWhatDiffers) {
  struct Case {
    const char* name;
    std::optional<std::string> category;
    double rate;
    double duration;
    std::vector<std::string> log;
  };
  // The rate has a small tolerance: 48000.5 is left alone, while 48001.5 leads to a request for
  // 48000. A buffer shorter than 16 ms is kept, and 20 ms is brought down. The override and the
  // activation are expected in each row.
  const std::vector<Case> cases = {
      {"fresh session at 44.1 kHz, 20 ms", std::nullopt, 44100, 0.02,
       {"category PlayAndRecord", "override none", "preferredRate 48000", "preferredDuration 0.016", "active 1"}},
      {"already set up", "PlayAndRecord", 48000.5, 0.01, {"override none", "active 1"}},
      {"playback only", "Playback", 48001.5, 0.016,
       {"category PlayAndRecord", "override none", "preferredRate 48000", "active 1"}},
  };
  for (const auto& c : cases) {
    // A new platform starts each row with an empty log. The session values must be in place before
    // dongle() is called, because making the device is what sets the session up.
    audio_ = std::make_shared<platform::SimAudio>();
    platform::setAudioPlatform(audio_);
    session().setCategoryValue(c.category);
    session().setHardwareSampleRate(c.rate);
    session().setIOBufferDurationValue(c.duration);
    MVAudioIrDevice::resetForTesting();
    dongle();
    EXPECT_EQ(session().log(), c.log) << c.name;
  }
}

}  // namespace
}  // namespace emitters_test
