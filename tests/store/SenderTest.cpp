// SPDX-License-Identifier: GPL-3.0-or-later
// The serial sender over the emitter interface, and the stand-in dongle.
#include "StoreFixture.h"
#include "emitters/MVIrSender.h"

namespace store_test {
namespace {

using SenderTest = StoreTest;

// Builds a code from a carrier and a single payload byte, so a test can tell from either which
// code reached the emitter.
std::shared_ptr<MVInfrared> code(int32_t freq, uint8_t byte) {
  auto c = std::make_shared<MVInfrared>();
  c->_freq = freq;
  c->_infraredValue = Bytes{byte};
  return c;
}

TEST_F(SenderTest, IntervalFromTheUserDefaults) {
  struct Case {
    std::optional<int64_t> stored;
    uint64_t expected;
  };
  // A stored interval counts only above 10: with nothing stored, 5 or 10 the sender starts at 300,
  // while 11 and 500 are taken as they stand.
  const std::vector<Case> cases = {{std::nullopt, 300}, {5, 300}, {10, 300}, {11, 11}, {500, 500}};
  for (const auto& c : cases) {
    if (c.stored) {
      defaults().setInteger("Interval", *c.stored);
    } else {
      defaults().removeObjectForKey("Interval");
    }
    EXPECT_EQ(MVIrSender::create()->interval(), c.expected) << (c.stored ? *c.stored : -1);
  }
  auto sender = MVIrSender::create();
  // The lower bound belongs to the stored value read by create(). The setter takes 5 unchanged.
  sender->setInterval(5);
  EXPECT_EQ(sender->interval(), 5u);
}

TEST_F(SenderTest, TakesTheDongleWithItsKindAndVolumeOnlyWhenConnected) {
  auto dongle = MVAudioIrDevice::getDevice();
  EXPECT_EQ(dongle->deviceType(), 1);
  EXPECT_FALSE(dongle->isConnected());
  EXPECT_EQ(dongle->sendIR(38000, Bytes{1}, nullptr), MVIrDevice::kNoDevice);
  EXPECT_EQ(dongle->learnIR(10, nullptr), MVIrDevice::kNoDevice);

  // Both values must be stored before create(), which reads them. The kind is handed over even
  // while the dongle is disconnected; the volume is not, so the count of volume changes stays 0.
  defaults().setInteger("DeviceType", 2);
  defaults().setInteger("Volume", 80);
  auto sender = MVIrSender::create();
  EXPECT_EQ(sender->device(), dongle);
  EXPECT_EQ(dongle->deviceType(), 2);
  EXPECT_EQ(dongle->volumeChanges(), 0);

  dongle->setConnectedForTesting(true);
  // Called for its effect on the shared dongle: now that it is connected, the stored volume of 80
  // is passed on, once.
  MVIrSender::create();
  EXPECT_EQ(dongle->volumeChanges(), 1);
  EXPECT_EQ(dongle->deviceVolume(), 80);
}

TEST_F(SenderTest, DropsListsWhileDisconnectedOrEmpty) {
  auto sender = MVIrSender::create();
  auto fake = std::make_shared<FakeEmitter>();
  // Three lists are dropped for three reasons: no connection, no codes, no device. Connecting
  // again before the second call also shows that the first list was not kept for later.
  fake->connected = false;
  sender->setDevice(fake);
  sender->sendSignals({code(38000, 1)});
  fake->connected = true;
  sender->sendSignals({});
  sender->setDevice(nullptr);
  sender->sendSignals({code(38000, 2)});
  loop_->advance(1000);
  EXPECT_TRUE(fake->sent.empty());
  EXPECT_EQ(sender->queuedCount(), 0u);
}

TEST_F(SenderTest, SendsInOrderPacedByTheIntervalAfterEachCompletion) {
  auto sender = MVIrSender::create();
  sender->setInterval(120);
  auto fake = std::make_shared<FakeEmitter>();
  sender->setDevice(fake);
  sender->sendSignals({code(38000, 1), code(40000, 2)});
  ASSERT_EQ(fake->sent.size(), 1u);
  EXPECT_EQ(fake->sent[0].freq, 38000);
  EXPECT_EQ(fake->sent[0].blob, Bytes{1});

  loop_->advance(500);  // nothing moves before the first completion
  EXPECT_EQ(fake->sent.size(), 1u);
  // The pause runs from the completion, not from the send. The 500 ms already waited count for
  // nothing: 119 ms after the completion the second code is still held, and at 120 ms it goes out.
  const Date completedAt = loop_->now();
  fake->completeNext();
  loop_->advance(119);
  EXPECT_EQ(fake->sent.size(), 1u);
  loop_->advance(1);
  ASSERT_EQ(fake->sent.size(), 2u);
  EXPECT_EQ(fake->sent[1].freq, 40000);
  EXPECT_EQ(fake->sent[1].blob, Bytes{2});
  EXPECT_EQ(fake->sent[1].at - completedAt, std::chrono::milliseconds(120));
  fake->completeNext();
  loop_->advance(1000);
  EXPECT_EQ(fake->sent.size(), 2u);

  // Idle again: a new list starts at once.
  sender->sendSignals({code(36000, 3)});
  EXPECT_EQ(fake->sent.size(), 3u);
}

TEST_F(SenderTest, TheStoreMakesOneSenderAtStartup) {
  auto s = store();
  ASSERT_TRUE(s->irSender());
  EXPECT_EQ(s->device(), MVAudioIrDevice::getDevice());
  auto sender = s->irSender();
  // Closing the store does not end the sender: the store fetched afterwards holds the same object.
  s->close();
  EXPECT_EQ(store()->irSender(), sender);
}

}  // namespace
}  // namespace store_test
