// SPDX-License-Identifier: GPL-3.0-or-later
// The serial sender over a scripted emitter and over the simulated dongle.
#include <thread>

#include "EmitterFixture.h"
#include "emitters/MVIrSender.h"
#include "fakes/AudioSignals.h"
#include "fakes/ScriptedEmitter.h"

namespace emitters_test {
namespace {

// Drives MVIrSender through its cycle of send, completion and pause, with a scripted emitter that
// holds a signal until the test completes it, and near the end with the audio dongle. The usual
// path is sendSignals, which starts the first record at once and queues the rest, then
// completeNext, then an advance of the loop by the interval, which starts the next record.
// Settings that the sender reads on creation must be in defaults() before create is called.
std::shared_ptr<MVInfrared> record(int32_t freq, Bytes blob) {
  auto r = std::make_shared<MVInfrared>();
  r->_freq = freq;
  r->_infraredValue = std::move(blob);
  return r;
}

class SenderTest : public EmitterTest {
 protected:
  void SetUp() override {
    EmitterTest::SetUp();
    // A new emitter for each test, so the sent list and the cancel count hold that test's calls
    // alone.
    emitter_ = std::make_shared<fakes::ScriptedEmitter>();
  }

  std::shared_ptr<MVIrSender> senderOn(uint64_t interval) {
    auto sender = MVIrSender::create();
    // The explicit interval replaces the one create() took from the settings, so the pauses below
    // don't depend on stored values.
    sender->setDevice(emitter_);
    sender->setInterval(interval);
    return sender;
  }

  std::shared_ptr<fakes::ScriptedEmitter> emitter_;
};

TEST_F(SenderTest, IntervalAtCreationAndLater) {
  struct Case {
    std::optional<int64_t> stored;
    std::optional<uint64_t> later;
    uint64_t expected;
  };
  // A stored 10 gives 300, just as a missing value does, while 11 is used as it is. setInterval
  // has no such limit, so 5 stays 5.
  const std::vector<Case> cases = {
      {10, std::nullopt, 300},
      {11, std::nullopt, 11},
      {std::nullopt, std::nullopt, 300},
      {11, 5, 5},
      {11, 0, 0},  // a later value, even 0, is kept as given
  };
  for (const auto& c : cases) {
    if (c.stored) {
      EXPECT_TRUE(defaults().setInteger("Interval", *c.stored));
    } else {
      // Without the removal, the third case would still find the 11 stored by the second and miss
      // the default.
      EXPECT_TRUE(defaults().removeObjectForKey("Interval"));
    }
    auto sender = MVIrSender::create();
    if (c.later) sender->setInterval(*c.later);
    EXPECT_EQ(sender->interval(), c.expected) << (c.stored ? *c.stored : -1);
  }
}

TEST_F(SenderTest, ThreeRecordsGoOutOneAtATimeEachIntervalAfterTheLastCompletion) {
  auto sender = senderOn(120);
  sender->sendSignals({record(38000, {1}), record(40000, {2}), record(36000, {3})});
  // The first record leaves inside sendSignals itself, before the loop has moved, so two of the
  // three are left in the queue.
  ASSERT_EQ(emitter_->sent().size(), 1u);
  EXPECT_EQ(sender->queuedCount(), 2u);

  for (size_t i = 1; i < 3; ++i) {
    loop_->advance(1000);  // nothing moves before the completion
    ASSERT_EQ(emitter_->sent().size(), i);
    // The pause counts from here, not from the send: 1000 ms have already passed since then, yet
    // the next record must still wait the full 120.
    const Date completedAt = now();
    ASSERT_TRUE(emitter_->completeNext());
    loop_->advance(119);
    EXPECT_EQ(emitter_->sent().size(), i);
    loop_->advance(1);
    ASSERT_EQ(emitter_->sent().size(), i + 1);
    EXPECT_EQ(emitter_->sent()[i].at - completedAt, std::chrono::milliseconds(120));
  }
  const auto sent = emitter_->sent();
  EXPECT_EQ(sent[0].freq, 38000);
  EXPECT_EQ(sent[1].blob, Bytes{2});
  EXPECT_EQ(sent[2].freq, 36000);
  // Completing the last record with an empty queue starts nothing more.
  ASSERT_TRUE(emitter_->completeNext());
  loop_->advance(1000);
  EXPECT_EQ(emitter_->sent().size(), 3u);
}

TEST_F(SenderTest, NothingIsQueuedWhileTheEmitterIsMissingOrNotConnected) {
  auto sender = senderOn(10);
  // Two ways to have no emitter: one that is set but not connected, then none at all. Both lists
  // are discarded rather than kept for later.
  emitter_->setConnected(false);
  sender->sendSignals({record(38000, {1}), record(38000, {2})});
  sender->setDevice(nullptr);
  sender->sendSignals({record(38000, {3})});
  EXPECT_EQ(sender->queuedCount(), 0u);

  sender->setDevice(emitter_);
  emitter_->setConnected(true);
  // An empty list over a connected emitter would set off any record kept from before.
  sender->sendSignals({});
  loop_->advance(1000);
  EXPECT_TRUE(emitter_->sent().empty());  // nothing replayed
  sender->sendSignals({record(38000, {4})});
  ASSERT_EQ(emitter_->sent().size(), 1u);
  EXPECT_EQ(emitter_->sent()[0].blob, Bytes{4});
}

TEST_F(SenderTest, ARefusedRecordIsDroppedAndTheRestWaitsForTheNextList) {
  auto sender = senderOn(10);
  // The first start is answered with busy. The scripted emitter still lists the refused record in
  // sent(), hence one entry there and one record in the queue.
  emitter_->scriptStartCodes({MVIrDevice::kBusy});
  sender->sendSignals({record(38000, {1}), record(38000, {2})});
  loop_->advance(1000);
  ASSERT_EQ(emitter_->sent().size(), 1u);
  EXPECT_EQ(sender->queuedCount(), 1u);
  // The new record joins behind the one left over, so the queue is 2, 3 and its head, 2, goes out
  // first.
  sender->sendSignals({record(38000, {3})});
  ASSERT_EQ(emitter_->sent().size(), 2u);
  EXPECT_EQ(emitter_->sent()[1].blob, Bytes{2});
}

TEST_F(SenderTest, CompletionsOfAnyKindAndThreadContinueOnTheMainQueue) {
  struct Case {
    const char* name;
    int code;
    bool otherThread;
  };
  const std::vector<Case> cases = {
      {"success", MVIrDevice::kDone, false},
      {"error", MVIrDevice::kNothingLearned, false},
      {"accessory failure", MVIrDevice::kAccessoryFailed, false},
      {"other thread", MVIrDevice::kDone, true},
  };
  for (const auto& c : cases) {
    auto emitter = std::make_shared<fakes::ScriptedEmitter>();
    auto sender = MVIrSender::create();
    sender->setDevice(emitter);
    sender->setInterval(50);
    bool startedOnMain = false;
    // Each send overwrites the flag, so at the end it tells the thread of the second record, the
    // one started by the completion.
    emitter->onSend = [&]() { startedOnMain = loop_->isMainThread(); };
    sender->sendSignals({record(38000, {1}), record(38000, {2})});
    ASSERT_TRUE(emitter->completeNext(c.code, c.otherThread)) << c.name;
    EXPECT_EQ(emitter->sent().size(), 1u) << c.name;  // not from the completion's own thread
    loop_->advance(50);
    ASSERT_EQ(emitter->sent().size(), 2u) << c.name;
    EXPECT_TRUE(startedOnMain) << c.name;
  }
}

TEST_F(SenderTest, CancelDuringThePauseEmptiesTheListAndCancelsTheEmitter) {
  auto sender = senderOn(100);
  sender->sendSignals({record(38000, {1}), record(38000, {2}), record(38000, {3})});
  ASSERT_TRUE(emitter_->completeNext());
  // Halfway through the 100 ms pause: the first record is done, the next start is already
  // scheduled and two records wait.
  loop_->advance(50);
  sender->cancel();
  EXPECT_EQ(sender->queuedCount(), 0u);
  EXPECT_EQ(emitter_->cancelCount(), 1);
  loop_->advance(1000);  // the deferred start finds nothing
  EXPECT_EQ(emitter_->sent().size(), 1u);
}

TEST_F(SenderTest, AnEmitterMaySendFromInsideSendIR) {
  auto sender = senderOn(10);
  int reentered = 0;
  emitter_->onSend = [&]() {
    // The counter lets only the first send nest; otherwise each nested send would call sendSignals
    // again without end.
    if (reentered++ == 0) sender->sendSignals({record(36000, {9})});
  };
  sender->sendSignals({record(38000, {1})});
  // The nested list went out at once: the lock is not held around sendIR.
  ASSERT_EQ(emitter_->sent().size(), 2u);
  EXPECT_EQ(emitter_->sent()[1].blob, Bytes{9});
}

TEST_F(SenderTest, ReleasingTheSenderCancelsItsEmitter) {
  {
    // The block holds the only named reference to the sender, so leaving it releases the sender
    // while the first signal is still pending.
    auto sender = senderOn(10);
    sender->sendSignals({record(38000, {1}), record(38000, {2})});
  }
  EXPECT_EQ(emitter_->cancelCount(), 1);
  // This completion arrives after its sender is gone and must not start the second record.
  emitter_->completeNext();
  loop_->advance(1000);
  EXPECT_EQ(emitter_->sent().size(), 1u);
}

TEST_F(SenderTest, CreationSetsTheDongleKindAndItsVolumeOnlyWhenPlugged) {
  struct Case {
    const char* name;
    std::optional<int64_t> deviceType;
    std::optional<int64_t> volume;
    bool plugged;
    int64_t expectedKind;
    int32_t expectedVolume;  // the media volume x 100 afterwards
  };
  const std::vector<Case> cases = {
      {"nothing stored, unplugged", std::nullopt, std::nullopt, false, 0, 37},
      {"kind stored", 2, std::nullopt, false, 2, 37},
      {"volume stored, unplugged", 1, 80, false, 1, 37},
      {"volume stored, plugged", 1, 80, true, 1, 80},
      // First launch with the dongle in: the documented default, not 0.
      {"volume absent, plugged", 0, std::nullopt, true, 0, 100},
  };
  for (const auto& c : cases) {
    audio_ = std::make_shared<platform::SimAudio>();
    // The new audio platform goes in before the dongle is reset and the sender created, so each
    // case starts from its own volume and plug state.
    platform::setAudioPlatform(audio_);
    // 0.37 reads back as 37, which is neither the stored 80 nor the default 100, so an untouched
    // volume can be told from a set one.
    audio_->simVolume()->setVolume(0.37f);
    if (c.plugged) plugIn();
    MVAudioIrDevice::resetForTesting();
    c.deviceType ? defaults().setInteger("DeviceType", *c.deviceType) : defaults().removeObjectForKey("DeviceType");
    c.volume ? defaults().setInteger("Volume", *c.volume) : defaults().removeObjectForKey("Volume");
    auto sender = MVIrSender::create();
    auto dongle = MVAudioIrDevice::getDevice();
    EXPECT_EQ(sender->device(), dongle) << c.name;
    EXPECT_EQ(dongle->deviceType(), c.expectedKind) << c.name;
    EXPECT_EQ(dongle->deviceVolume(), c.expectedVolume) << c.name;
  }
}

// Over the simulated dongle: a list given while a signal plays hands its
// head to the busy dongle, which refuses it (4); the rest follows the first
// signal's completion.
TEST_F(SenderTest, ASecondListDuringADongleSignalLosesItsHead) {
  plugIn();
  auto sender = MVIrSender::create();
  sender->setInterval(40);
  // The three signals differ in the length of their first mark, which is how the recorded audio
  // shows which of them was played.
  const Bytes a = blobOf(fakes::runLengthBytes({560, 560}));
  const Bytes b = blobOf(fakes::runLengthBytes({1120, 560}));
  const Bytes c = blobOf(fakes::runLengthBytes({2240, 560}));
  sender->sendSignals({record(38000, a)});
  auto dongle = MVAudioIrDevice::getDevice();
  ASSERT_TRUE(dongle->audioPlayer()->isRunning());
  sender->sendSignals({record(38000, b), record(38000, c)});  // b is refused with 4
  EXPECT_EQ(sender->queuedCount(), 1u);
  // Long enough for the first signal, the 40 ms pause and the whole of the second signal.
  loop_->advance(2000);
  const auto played = audio_->played();
  ASSERT_EQ(played.size(), 2u);
  const auto first = fakes::demodulateCarrier(played[0].samples);
  const auto second = fakes::demodulateCarrier(played[1].samples);
  ASSERT_FALSE(first.runs.empty());
  ASSERT_FALSE(second.runs.empty());
  // At 48 frames per millisecond, 560 us is 26.88 frames, about 27, and 2240 us is 107.52, about
  // 108. The refused b would have given about 54.
  EXPECT_NEAR(first.runs[0], 27, 1);    // 560 us
  EXPECT_NEAR(second.runs[0], 108, 1);  // 2240 us: c, not b
}

}  // namespace
}  // namespace emitters_test
