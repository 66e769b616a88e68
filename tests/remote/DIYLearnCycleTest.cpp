// SPDX-License-Identifier: GPL-3.0-or-later
// The learning cycle on the virtual clock: its transitions over a scripted
// emitter, the end of a wait that hears nothing, and the real audio dongle
// recording the simulated input (a wait timing out, a frame learned,
// cancels, the dongle pulled out, earphone mode) and the simulated accessory.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emitters/MVAudioIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "fakes/AudioSignals.h"
#include "fakes/ScriptedEmitter.h"
#include "irengine/CodeCipher.h"
#include "platform/SimAudio.h"
#include "platform/SimBle.h"
#include "remote/DIYLearnCycle.h"
#include "remote/DIYLearningModel.h"
#include "store/StoreFixture.h"

namespace diy_learn_cycle_test {

using remote::DIYLearnCycle;

// Checks when the learning cycle starts, repeats, cancels and ends a learn, by moving a manual
// clock and counting the calls that reach this view and the emitter. The base fixture installs a
// scripted emitter as the store's sending device, and tests complete its learns by hand. Two
// derived fixtures replace it with the audio dongle driver over simulated audio and with the
// Bluetooth driver over a simulated accessory. Time passes only through the loop's advance(), so a
// check can sit one millisecond before a deadline and the next one right on it.
class RecordingView : public remote::DIYLearnCycleView {
 public:
  void showWaitingPopup() override { ++waiting; }
  void dismissPopupWithoutAnimation() override { ++dismissed; }
  void showNoEmitterPopup() override { ++noEmitter; }
  void showReceivedSignal(const std::shared_ptr<MVIrData>& data) override { received.push_back(data); }
  void showLearnTimedOut() override { ++timedOut; }
  int waiting = 0, dismissed = 0, noEmitter = 0, timedOut = 0;
  std::vector<std::shared_ptr<MVIrData>> received;
};

std::vector<int32_t> necTimings(uint32_t bits = 0x10EF8877) { return fakes::necTimings(bits); }

// Passing empty bytes gives a signal object without content, which the cycle has to treat like no
// signal at all.
std::shared_ptr<MVIrData> signal(Bytes bytes = {1, 2, 3}, int quality = 1) {
  auto d = std::make_shared<MVIrData>();
  d->_data = std::move(bytes);
  d->_quality = quality;
  d->_freq = 38000;
  return d;
}

class LearnCycleTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    // The base class comes first because store() depends on it, and the emitter is in place before
    // a cycle can ask for it.
    StoreTest::SetUp();
    store()->irSender()->setDevice(emitter_);
    model_ = std::make_shared<remote::DIYLearningModel>();
    cycle_ = std::make_shared<DIYLearnCycle>(view_, model_);
  }
  void TearDown() override {
    // The cycle goes first and the loop is drained while the store still exists, so leftover
    // callbacks do not run after the store's teardown.
    cycle_.reset();
    loop_->runUntilIdle();
    StoreTest::TearDown();
  }

 public:
  // Public, like the members below, because the table's lambdas take a LearnCycleTest&: a derived
  // test class may not reach protected members through a reference to its base.
  platform::ManualRunLoop& runLoop() { return *loop_; }
  std::shared_ptr<fakes::ScriptedEmitter> emitter_ = std::make_shared<fakes::ScriptedEmitter>();
  std::shared_ptr<RecordingView> view_ = std::make_shared<RecordingView>();
  std::shared_ptr<remote::DIYLearningModel> model_;
  std::shared_ptr<DIYLearnCycle> cycle_;
};

TEST_F(LearnCycleTest, Transitions) {
  struct Expect {
    // The braces in the rows follow this order. For example {1, 2, 0, 0, 2, 1, 0} is status 1, two
    // waiting pop-ups, no dismissal, no missing-emitter pop-up, two learns, one cancel and no
    // signal: a start, the user's cancel and another start.
    int status, waiting, dismissed, noEmitter, learns, cancels;
    size_t received;
  };
  struct Row {
    const char* name;
    std::function<void(LearnCycleTest&)> from;   // brings the cycle to its start state
    std::function<void(LearnCycleTest&)> event;  // then this happens
    Expect after;                                // counted from the start
  };
  auto waiting = [](LearnCycleTest& t) { t.cycle_->start(); };
  auto cancelled = [](LearnCycleTest& t) {
    t.cycle_->start();
    t.cycle_->cancelByUser();
  };
  // The second start finds no emitter and sets the status to 0, but does not cancel the learn
  // already running. A signal from that learn is still shown, which is why its row counts two
  // dismissals and one received signal.
  auto idleWithALearnRunning = [](LearnCycleTest& t) {
    t.cycle_->start();
    t.emitter_->setConnected(false);
    t.cycle_->start();  // status 0, the learn goes on
    t.emitter_->setConnected(true);
  };
  auto start = [](LearnCycleTest& t) { t.cycle_->start(); };
  auto complete = [](std::shared_ptr<MVIrData> d) {
    return [d](LearnCycleTest& t) {
      ASSERT_TRUE(t.emitter_->completeLearn(d, d ? MVIrDevice::kDone : MVIrDevice::kNothingLearned));
      // Stops one millisecond short of the one-second pause, so the learn count is taken before a
      // retry could be due.
      t.runLoop().advance(999);
    };
  };
  // A cancel reaches the emitter when the user cancels and when the emitter refuses to start the
  // learn. A learn that merely ends, or an emitter that has gone away, costs none.
  const std::vector<Row> rows = {
      {"start, usable, from 0", [](LearnCycleTest&) {}, start, {1, 1, 0, 0, 1, 0, 0}},
      {"start, usable, from 2", cancelled, start, {1, 2, 0, 0, 2, 1, 0}},
      {"retry from 1: no second pop-up", waiting,
       [](LearnCycleTest& t) {
         t.emitter_->completeLearn(nullptr, MVIrDevice::kNothingLearned);
         t.runLoop().advance(1000);
       },
       {1, 1, 0, 0, 2, 0, 0}},
      {"start, not usable, from 1", waiting,
       [](LearnCycleTest& t) {
         // The running wait is given up: its pop-up closes before the missing-emitter one counts,
         // while the waiting count stays at 1.
         t.emitter_->setConnected(false);
         t.cycle_->start();
       },
       {0, 1, 1, 1, 1, 0, 0}},
      {"start, not usable, from 0",
       [](LearnCycleTest& t) { t.emitter_->setConnected(false); }, start, {0, 0, 0, 1, 0, 0, 0}},
      {"learn refused with code 4",
       [](LearnCycleTest& t) { t.emitter_->scriptLearnStartCodes({MVIrDevice::kBusy}); }, start,
       {0, 1, 1, 0, 1, 1, 0}},
      {"completion with a signal in 1", waiting, complete(signal()), {0, 1, 1, 0, 1, 0, 1}},
      {"completion with a signal in 0", idleWithALearnRunning, complete(signal()), {0, 1, 2, 1, 1, 0, 1}},
      {"completion without a signal: a learn 1 s later", waiting,
       [](LearnCycleTest& t) {
         t.emitter_->completeLearn(nullptr, MVIrDevice::kNothingLearned);
         t.runLoop().advance(999);
         // Checked inside the event, since the final count of 2 could not tell a retry after one
         // second from an immediate one.
         EXPECT_EQ(t.emitter_->learnCount(), 1);
         t.runLoop().advance(1);
       },
       {1, 1, 0, 0, 2, 0, 0}},
      {"completion with empty bytes counts as none", waiting,
       [](LearnCycleTest& t) {
         // The completion code says done, yet the empty bytes decide: the cycle tries again after
         // a second, as after a failure.
         t.emitter_->completeLearn(signal(Bytes{}), MVIrDevice::kDone);
         t.runLoop().advance(1000);
       },
       {1, 1, 0, 0, 2, 0, 0}},
      {"\"Cancel\"", waiting, [](LearnCycleTest& t) { t.cycle_->cancelByUser(); }, {2, 1, 0, 0, 1, 1, 0}},
      {"any completion in 2 is ignored", cancelled,
       [](LearnCycleTest& t) {
         t.emitter_->completeLearn(signal(), MVIrDevice::kDone);
         // Five seconds is well past the one-second pause, so a retry wrongly left pending would
         // show in the learn count.
         t.runLoop().advance(5000);
       },
       {2, 1, 0, 0, 1, 1, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Emitter, view and cycle are new for each row, so the expected counts start from zero; only
    // the model is shared.
    emitter_ = std::make_shared<fakes::ScriptedEmitter>();
    store()->irSender()->setDevice(emitter_);
    view_ = std::make_shared<RecordingView>();
    cycle_ = std::make_shared<DIYLearnCycle>(view_, model_);
    row.from(*this);
    row.event(*this);
    loop_->runUntilIdle();
    EXPECT_EQ(cycle_->learnStatus(), row.after.status);
    EXPECT_EQ(view_->waiting, row.after.waiting);
    EXPECT_EQ(view_->dismissed, row.after.dismissed);
    EXPECT_EQ(view_->noEmitter, row.after.noEmitter);
    EXPECT_EQ(emitter_->learnCount(), row.after.learns);
    EXPECT_EQ(emitter_->cancelCount(), row.after.cancels);
    EXPECT_EQ(view_->received.size(), row.after.received);
  }
}

TEST_F(LearnCycleTest, StartForgetsTheChosenKeyAndThePickerList) {
  model_->loadMachineKeys();
  model_->updateDIYShowKeys();
  model_->setConfigSelectedKey(std::make_shared<MVIrKey>());
  // Guards the test itself: with a list that was empty from the beginning, the check after start()
  // would prove nothing.
  ASSERT_FALSE(model_->allKeyList()->empty());
  cycle_->start();
  EXPECT_FALSE(model_->configSelectedKey());
  // The list is emptied, not taken away: callers still get a valid pointer.
  ASSERT_TRUE(model_->allKeyList());
  EXPECT_TRUE(model_->allKeyList()->empty());
}

TEST_F(LearnCycleTest, StoppingEndsTheWaitAndNoRetryFollows) {
  struct Row {
    const char* name;
    bool duringPause;
  };
  for (const auto& row : {Row{"during a learn", false}, Row{"during the pause", true}}) {
    SCOPED_TRACE(row.name);
    emitter_ = std::make_shared<fakes::ScriptedEmitter>();
    store()->irSender()->setDevice(emitter_);
    view_ = std::make_shared<RecordingView>();
    cycle_ = std::make_shared<DIYLearnCycle>(view_, model_);
    cycle_->start();
    if (row.duringPause) {
      emitter_->completeLearn(nullptr, MVIrDevice::kNothingLearned);
      // Halfway through the one-second pause: no learn is running, but a retry is due in 500 ms
      // and stop() has to prevent it.
      loop_->advance(500);
    }
    cycle_->stop();
    EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kCancelled);
    // The emitter is cancelled once in both rows, also in the pause when it has no learn to break
    // off.
    EXPECT_EQ(emitter_->cancelCount(), 1);
    EXPECT_EQ(view_->dismissed, 1);
    // A completion that comes after the stop must neither show its signal nor bring about another
    // learn.
    emitter_->completeLearn(signal(), MVIrDevice::kDone);
    loop_->advance(5000);
    EXPECT_EQ(emitter_->learnCount(), 1);
    EXPECT_TRUE(view_->received.empty());
    // Shown again, "Start Learning" starts afresh.
    cycle_->screenAppeared();
    cycle_->start();
    EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kWaiting);
    EXPECT_EQ(view_->waiting, 2);
    EXPECT_EQ(emitter_->learnCount(), 2);
  }
}

// A wait lasts one learn time and the pause after it: early fruitless
// learns start again within it; when it is over the emitter is cancelled,
// the pop-up closes and the screen says that no signal came. A completion
// after that changes nothing.
TEST_F(LearnCycleTest, TheWaitEndsAfterTheLearnTimeAndItsPause) {
  cycle_->start();
  loop_->advance(10000);
  emitter_->completeLearn(nullptr, MVIrDevice::kNothingLearned);  // an early failure
  loop_->advance(1000);
  EXPECT_EQ(emitter_->learnCount(), 2);
  // 11000 ms have gone by, 10000 before the failure and 1000 of pause, so this ends one
  // millisecond before the wait does. The wait is counted from start(); the retry does not extend
  // it.
  loop_->advance(DIYLearnCycle::kWaitMs - 11000 - 1);
  EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kWaiting);
  EXPECT_EQ(view_->timedOut, 0);
  loop_->advance(1);
  EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kIdle);
  EXPECT_EQ(view_->timedOut, 1);
  EXPECT_EQ(view_->dismissed, 1);
  EXPECT_EQ(emitter_->cancelCount(), 1);
  // The status is 0, as in the table's row where a signal is still accepted, but here the wait was
  // ended and its learn cancelled, so the signal is dropped.
  emitter_->completeLearn(signal(), MVIrDevice::kDone);
  loop_->advance(60000);
  EXPECT_TRUE(view_->received.empty());
  EXPECT_EQ(emitter_->learnCount(), 2);
  EXPECT_EQ(view_->timedOut, 1);
  // "Start Learning" waits afresh, for the whole time again.
  cycle_->start();
  // Had the first wait's time carried over, this second one would have ended long before this
  // point.
  loop_->advance(DIYLearnCycle::kWaitMs - 1);
  EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kWaiting);
  emitter_->completeLearn(signal(), MVIrDevice::kDone);
  // The signal came one millisecond before the deadline; running far past it shows that the
  // deadline no longer fires.
  loop_->advance(60000);
  EXPECT_EQ(view_->received.size(), 1U);
  EXPECT_EQ(view_->timedOut, 1);
}

TEST_F(LearnCycleTest, ACompletionOfAReplacedLearnChangesNothing) {
  cycle_->start();
  cycle_->cancelByUser();
  cycle_->start();  // the first learn's completion is still to come
  emitter_->completeLearn(nullptr, MVIrDevice::kNothingLearned);  // the first one's
  // Longer than the one-second pause: if the old completion were taken for the current learn's, a
  // retry would make the count 3.
  loop_->advance(2000);
  EXPECT_EQ(emitter_->learnCount(), 2);
  emitter_->completeLearn(signal(), MVIrDevice::kDone);
  loop_->runUntilIdle();
  EXPECT_EQ(view_->received.size(), 1U);
}

// ---------------------------------------------------------------- the audio dongle

class DongleLearnCycleTest : public LearnCycleTest {
 protected:
  void SetUp() override {
    // The simulated audio and its headphone route are in place before the dongle driver is asked
    // for, since the driver depends on both.
    platform::setAudioPlatform(audio_);
    audio_->simSession()->setOutputPorts({"Headphones"});
    LearnCycleTest::SetUp();
    // Replaces the scripted emitter that the base SetUp has just installed, so emitter_ plays no
    // part in these tests.
    store()->irSender()->setDevice(MVAudioIrDevice::getDevice());
  }
  void TearDown() override {
    LearnCycleTest::TearDown();
    // The driver is reset and its leftover callbacks drained before the audio platform it uses is
    // taken away.
    MVAudioIrDevice::resetForTesting();
    loop_->runUntilIdle();
    platform::setAudioPlatform(nullptr);
  }
  // One fruitless learn: 31 s of silence fed and recorded, the time-out.
  void silentLearn() {
    audio_->feedSilence(31);
    // Ends inside the pause after the learn, before the wait is over: the tests below can still
    // cancel or pull out the dongle there.
    loop_->advance(30400);
  }
  std::shared_ptr<platform::SimAudio> audio_ = std::make_shared<platform::SimAudio>();
};

TEST_F(DongleLearnCycleTest, ASilentLearnTimesOutAndAFrameInTheNextIsReceived) {
  cycle_->start();
  EXPECT_EQ(audio_->inputQueuesMade(), 1);
  silentLearn();
  EXPECT_EQ(audio_->inputQueuesMade(), 1);
  // Now 31400 ms after the start, the wait is over. It ends with the time-out instead of another
  // learn, so the number of input queues stays at 1.
  loop_->advance(1000);
  EXPECT_EQ(view_->timedOut, 1);
  EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kIdle);
  EXPECT_FALSE(audio_->inputRunning());
  loop_->advance(40000);
  EXPECT_EQ(audio_->inputQueuesMade(), 1) << "nothing starts again by itself";
  // The frame comes during the next learn.
  cycle_->start();
  EXPECT_EQ(audio_->inputQueuesMade(), 2);
  // Fed only after the second start, so the frame reaches the new input queue and not the one of
  // the silent learn.
  audio_->feed(fakes::squareWavePcm(necTimings(), 50000, 1000000));
  loop_->advance(3000);
  ASSERT_EQ(view_->received.size(), 1U);
  const auto& learned = *view_->received[0];
  EXPECT_EQ(learned._quality, 0);
  ASSERT_TRUE(learned._data);
  // The learned bytes are an encrypted blob; a result that is not negative shows that the engine's
  // cipher can read it back.
  EXPECT_GE(ir::engineCipher().blobDecrypt(*learned._data).result, 0);
  EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kIdle);
  EXPECT_EQ(view_->waiting, 2);
  EXPECT_EQ(view_->dismissed, 2);
  loop_->advance(40000);
  EXPECT_EQ(audio_->inputQueuesMade(), 2);
  EXPECT_EQ(view_->timedOut, 1);
}

TEST_F(DongleLearnCycleTest, CancelDuringALearnOrItsPauseEndsTheCycle) {
  for (bool inPause : {false, true}) {
    SCOPED_TRACE(inPause ? "in the pause" : "during the learn");
    cycle_ = std::make_shared<DIYLearnCycle>(view_, model_);
    // The audio platform is kept for both passes and its queue count goes on rising, so each pass
    // compares with its own starting value.
    const int before = audio_->inputQueuesMade();
    cycle_->start();
    if (inPause) {
      silentLearn();
    } else {
      audio_->feedSilence(1);
      loop_->advance(500);
    }
    cycle_->cancelByUser();
    loop_->advance(40000);  // the dongle's own completion (code 5) comes and is ignored
    EXPECT_EQ(audio_->inputQueuesMade(), before + 1);
    EXPECT_FALSE(audio_->inputRunning());
    EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kCancelled);
  }
}

TEST_F(DongleLearnCycleTest, TheDonglePulledOutInThePauseGivesTheNoEmitterPopUp) {
  cycle_->start();
  silentLearn();
  // The ports change before the notice is posted, so whoever reacts to the notice already finds
  // the dongle gone.
  audio_->simSession()->setOutputPorts({"Speaker"});
  audio_->simSession()->postRouteChange(platform::kAudioRouteOldDeviceUnavailable);
  // The retry falls due in this second and finds no usable emitter: the wait ends with the
  // missing-emitter pop-up and no further input queue is made.
  loop_->advance(1000);
  EXPECT_EQ(view_->dismissed, 1);
  EXPECT_EQ(view_->noEmitter, 1);
  EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kIdle);
  EXPECT_EQ(audio_->inputQueuesMade(), 1);
}

TEST_F(DongleLearnCycleTest, EarphoneModeNeverLearns) {
  // The dongle is plugged in and set as the device, yet this flag alone makes start() report a
  // missing emitter, without a waiting pop-up or any recording.
  store()->isEarphone = true;
  cycle_->start();
  EXPECT_EQ(view_->noEmitter, 1);
  EXPECT_EQ(view_->waiting, 0);
  EXPECT_EQ(audio_->inputQueuesMade(), 0);
}

// ---------------------------------------------------------------- the Bluetooth accessory

class AccessoryLearnCycleTest : public LearnCycleTest {
 protected:
  void SetUp() override {
    LearnCycleTest::SetUp();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    MorvekBlueStd::resetForTesting();
    pindle_ = platform::SimPindle::create(ble_->central(), {});
    std::shared_ptr<MVBlueDevice> found;
    // Zero means that the scan began; the device itself comes through the callback, which may also
    // be called with null. A failed ASSERT in SetUp keeps the test body from running, so the tests
    // can count on a connected accessory.
    ASSERT_EQ(MorvekBlueStd::getDevice()->startScan(15, [&found](std::shared_ptr<MVBlueDevice> d) {
      if (d) found = d;
    }), 0);
    loop_->runUntilIdle();
    ASSERT_TRUE(found);
    ASSERT_EQ(MorvekBlueStd::getDevice()->connect(found, 30, [](std::shared_ptr<MVBlueDevice>, int) {}), 0);
    loop_->runUntilIdle();
    loop_->advance(600);
    // Takes the place of the base fixture's scripted emitter, once the connection is up.
    store()->irSender()->useBlueStdDevice();
    ASSERT_TRUE(store()->isConnected());
  }
  void TearDown() override {
    LearnCycleTest::TearDown();
    MorvekBlueStd::resetForTesting();
    loop_->runUntilIdle();
    platform::setBlePlatform(nullptr);
  }
  // Counting this byte among the commands the accessory received gives the number of learns the
  // driver has started.
  static constexpr uint8_t kLearnCommand = 21;
  std::shared_ptr<platform::SimBle> ble_;
  std::shared_ptr<platform::SimPindle> pindle_;
};

TEST_F(AccessoryLearnCycleTest, ALearnedSignalCarriesTheAccessorysCarrier) {
  pindle_->scriptLearn(2000, 38000, platform::SimPindle::encodeLearnedTimings(necTimings()));
  cycle_->start();
  EXPECT_EQ(view_->waiting, 1);
  loop_->advance(3000);
  ASSERT_EQ(view_->received.size(), 1U);
  // The carrier scripted at the accessory comes back unchanged with the signal.
  EXPECT_EQ(view_->received[0]->_freq, 38000);
  ASSERT_TRUE(view_->received[0]->_data);
  EXPECT_FALSE(view_->received[0]->_data->empty());
  EXPECT_GE(view_->received[0]->_quality, 0);
  EXPECT_LE(view_->received[0]->_quality, 2);
  EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kIdle);
}

TEST_F(AccessoryLearnCycleTest, AFruitlessLearnRestartsAfterASecond) {
  // An announced length of 0: the accessory's learn fails without a signal.
  pindle_->scriptLearn(300, 38000, platform::SimPindle::encodeLearnedTimings(necTimings()), 0);
  auto learns = [this] {
    // The list is fetched once, so that begin and end surely belong to the same container.
    const auto commands = pindle_->commands();
    return std::count(commands.begin(), commands.end(), kLearnCommand);
  };
  cycle_->start();
  // The fruitless learn is over within this second but its pause is not, so only one learn has
  // been sent so far.
  loop_->advance(1000);
  EXPECT_TRUE(view_->received.empty());
  EXPECT_EQ(learns(), 1);
  // Scripted during the pause, so the second learn finds a complete signal where the first one
  // failed.
  pindle_->scriptLearn(300, 38000, platform::SimPindle::encodeLearnedTimings(necTimings()));
  loop_->advance(2000);
  EXPECT_EQ(learns(), 2) << "a new learn a second after the fruitless one";
  loop_->advance(2000);
  ASSERT_EQ(view_->received.size(), 1U);
  // The retry belongs to the same wait and does not open a second pop-up.
  EXPECT_EQ(view_->waiting, 1);
}

// The accessory answers "still learning" for ever: its driver gives up at
// the learn time, and the wait ends there with the time-out, once.
TEST_F(AccessoryLearnCycleTest, AnAccessoryThatHearsNothingEndsTheWaitAtTheLearnTime) {
  auto learns = [this] {
    const auto commands = pindle_->commands();
    return std::count(commands.begin(), commands.end(), kLearnCommand);
  };
  cycle_->start();
  // Stops 100 ms before the learn time is up, when the driver has not given up yet.
  loop_->advance(DIYLearnCycle::kLearnSeconds * 1000 - 100);
  EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kWaiting);
  EXPECT_EQ(view_->timedOut, 0);
  // Adds exactly what is left: the learn time less 100 ms, plus this step, makes kWaitMs since the
  // start.
  loop_->advance(DIYLearnCycle::kWaitMs - DIYLearnCycle::kLearnSeconds * 1000 + 100);
  EXPECT_EQ(view_->timedOut, 1);
  EXPECT_EQ(view_->dismissed, 1);
  EXPECT_EQ(cycle_->learnStatus(), DIYLearnCycle::kIdle);
  loop_->advance(60000);
  // A minute later there is still just one learn: the time-out ended the cycle and left no retry
  // behind.
  EXPECT_EQ(learns(), 1);
  EXPECT_EQ(view_->timedOut, 1);
  EXPECT_TRUE(view_->received.empty());
  // The accessory is free for the next learn.
  pindle_->scriptLearn(300, 38000, platform::SimPindle::encodeLearnedTimings(necTimings()));
  cycle_->start();
  loop_->advance(3000);
  EXPECT_EQ(view_->received.size(), 1U);
}

}  // namespace diy_learn_cycle_test
