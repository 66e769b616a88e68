// SPDX-License-Identifier: GPL-3.0-or-later
// Sending codes through the store and keying in channel numbers, over a fake
// emitter and the virtual clock.
#include <gtest/gtest.h>

#include "RemoteFactory.h"
#include "StoreFixture.h"
#include "model/MVMachine.h"
#include "net/MVNetUtil.h"
#include "store/MVRemoteHelper.h"

using namespace store_test;

namespace {

// A code whose carrier tells the digit it belongs to.
std::shared_ptr<MVInfrared> digitCode(int digit) {
  auto c = std::make_shared<MVInfrared>();
  c->_id = MVNetUtil::newStringId();
  // drain() takes the 1000 off again: digit 7 travels as 1007 and is read back as 7. The first
  // payload byte could not serve for this, since 800 cut to eight bits is 32.
  c->_freq = 1000 + digit;
  c->_infraredValue = Bytes{static_cast<uint8_t>(digit), 1, 2};
  return c;
}

// Each key carries its digit as key type and has one code, so the digits passed in decide which
// numbers can be keyed in. Leaving one out gives a remote without that key.
std::shared_ptr<MVRemote> digitRemote(const std::vector<int>& digits) {
  auto r = std::make_shared<MVRemote>();
  r->_id = MVNetUtil::newStringId();
  auto m = std::make_shared<MVMachine>();
  m->_machineType = 1;
  r->setMachine(m);
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (int d : digits) {
    auto k = std::make_shared<MVIrKey>();
    k->_id = MVNetUtil::newStringId();
    k->_keyType = d;
    k->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{digitCode(d)});
    keys.push_back(k);
  }
  // Every remote made here also has this key. Were it picked by mistake, drain() would report 800
  // among the digits.
  auto power = std::make_shared<MVIrKey>();
  power->_id = MVNetUtil::newStringId();
  power->_keyType = 800;
  power->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{digitCode(800)});
  keys.push_back(power);
  r->setKeys(keys);
  return r;
}

class SendingTest : public StoreTest {
 protected:
  bool withShippedDatabases() const override { return false; }
  void SetUp() override {
    // The base must run first: it resets the store and installs the virtual clock and loop. An
    // emitter set before that would go to a store that is then dropped.
    StoreTest::SetUp();
    emitter_ = std::make_shared<FakeEmitter>();
    store()->irSender()->setDevice(emitter_);
    // Equal to the step by which drain() advances the clock. With a longer interval the next code
    // would not be out yet when drain() looks for open sends, and it would stop early.
    store()->updateMacroKeyInterval(5);
  }
  // Completes every send, letting the sender pace the queue; the carriers sent.
  std::vector<int32_t> drain() {
    // Completing a send starts the pause, and advancing by 5 ends it, so the next queued code
    // refills pending. The loop stops once nothing follows, or after 50 rounds if the sender never
    // runs dry.
    for (int i = 0; i < 50 && !emitter_->pending.empty(); ++i) {
      emitter_->completeNext();
      loop_->advance(5);
    }
    std::vector<int32_t> out;
    // Reads the whole record without clearing it, so a second call in the same test returns the
    // earlier digits too.
    for (const auto& s : emitter_->sent) out.push_back(s.freq - 1000);
    return out;
  }
  std::shared_ptr<FakeEmitter> emitter_;
};

}  // namespace

TEST_F(SendingTest, EarphoneModeSendsNothing) {
  auto s = store();
  EXPECT_TRUE(s->isConnected());
  EXPECT_EQ(s->device(), emitter_);
  // The store now reports no connection although the emitter still has one, and the list is
  // dropped rather than held back. With the mode off, the answer follows the emitter again.
  s->isEarphone = true;
  EXPECT_FALSE(s->isConnected());
  s->sendSignals(std::vector<std::shared_ptr<MVInfrared>>{digitCode(1)});
  EXPECT_TRUE(drain().empty());
  s->isEarphone = false;
  emitter_->connected = false;
  EXPECT_FALSE(s->isConnected());
}

TEST_F(SendingTest, ChannelNumbersKeyInTheirDigits) {
  struct Case {
    int64_t number;
    std::vector<int> keys;
    std::vector<int32_t> sent;
  };
  // Digits go out from the highest place: 105 gives 1, 0, 5. A digit without a key is skipped and
  // the rest still sent, so 42 on a remote lacking 4 gives just 2. Zero and negative numbers send
  // nothing, yet the number is returned in each case.
  const std::vector<Case> cases = {
      {105, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 0, 5}},
      {42, {0, 1, 2, 3, 5, 6, 7, 8, 9}, {2}},
      {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
      {-5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
  };
  for (const Case& c : cases) {
    // The emitter is shared by all rows and drain() reports everything recorded, so the 1, 0, 5 of
    // the first row would otherwise lead the result for 42.
    emitter_->sent.clear();
    emitter_->pending.clear();
    auto s = store();
    s->setCurRemote(digitRemote(c.keys));
    EXPECT_EQ(s->switchChannelByChannelNum(c.number), c.number);
    EXPECT_EQ(drain(), c.sent) << c.number;
  }
}

TEST_F(SendingTest, ChannelByIdNeedsTheProviderConfiguration) {
  auto s = store();
  s->setCurRemote(digitRemote({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Negative answers tell the failures apart: -1 without a provider configuration, -2 when it has
  // no entry for the channel. Otherwise the answer is the number found, here 12 for id 7, keyed in
  // as 1 and 2.
  EXPECT_EQ(s->switchChannelByChannelID(7), -1);

  auto config = std::make_shared<MVRoomConfig>();
  auto entry = std::make_shared<MVChannelNum>();
  entry->_channel_id = 7;
  entry->_num = 12;
  config->_channelNums = std::vector<std::shared_ptr<MVChannelNum>>{entry};
  s->setProviderConfig(config);
  EXPECT_EQ(s->switchChannelByChannelID(8), -2);
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(s->switchChannelByChannelID(7), 12);
  EXPECT_EQ(drain(), (std::vector<int32_t>{1, 2}));
}

TEST_F(SendingTest, ChangeChannelUsesTheSelectedRoomRemote) {
  auto s = store();
  s->changeChannel(3);  // no selected configuration
  auto config = std::make_shared<MVRoomConfig>();
  config->_remote = digitRemote({3, 4});
  // No current remote is set in this test, so the digits can come only from the remote in this
  // configuration. The earlier call for channel 3 left nothing queued, or the result would start
  // with an extra 3.
  s->setSelectedUserProviderConfig(config);
  s->changeChannel(34);
  EXPECT_EQ(drain(), (std::vector<int32_t>{3, 4}));
}

TEST_F(SendingTest, MacroIntervalPacesQueuedCodes) {
  auto s = store();
  s->updateMacroKeyInterval(5);
  EXPECT_EQ(s->irSender()->interval(), 5u);
  s->sendSignals(std::vector<std::shared_ptr<MVInfrared>>{digitCode(1), digitCode(2)});
  ASSERT_EQ(emitter_->sent.size(), 1u);
  emitter_->completeNext();
  loop_->advance(4);
  EXPECT_EQ(emitter_->sent.size(), 1u);
  loop_->advance(1);
  ASSERT_EQ(emitter_->sent.size(), 2u);
  // The first send was completed without moving the clock, so the distance between the two sends
  // is the interval itself.
  EXPECT_EQ(emitter_->sent[1].at - emitter_->sent[0].at, std::chrono::milliseconds(5));
}

TEST_F(SendingTest, VolumeReachesTheDongle) {
  // Reaches the shared dongle even though the store's sender has the fake emitter as its device.
  store()->updateWexoVolume(40);
  EXPECT_EQ(MVAudioIrDevice::getDevice()->deviceVolume(), 40);
}

TEST_F(SendingTest, TheStoreMakesOneSenderForTheProcess) {
  auto s = store();
  auto sender = s->irSender();
  ASSERT_TRUE(sender);
  s->close();
  EXPECT_EQ(store()->irSender(), sender);
}

TEST_F(SendingTest, FindNumKey) {
  auto r = digitRemote({1, 2});
  // The match is on the key type. A digit without a key and a missing key list both give null.
  EXPECT_EQ(MVDataManager::findNumKey(2, r->keys())->_keyType, 2);
  EXPECT_FALSE(MVDataManager::findNumKey(3, r->keys()));
  EXPECT_FALSE(MVDataManager::findNumKey(3, std::nullopt));
}

namespace {

// Sending the stored codes of one key needs the remote database.
class StoredKeySendingTest : public StoreTest {
 protected:
  void SetUp() override {
    // withShippedDatabases() is not overridden here, so the base copies the databases into
    // Documents before store() is first called below.
    StoreTest::SetUp();
    emitter_ = std::make_shared<FakeEmitter>();
    store()->irSender()->setDevice(emitter_);
    store()->updateMacroKeyInterval(5);
  }
  std::shared_ptr<FakeEmitter> emitter_;
};

}  // namespace

TEST_F(StoredKeySendingTest, SendsAKeysStoredCodesInPriorityOrder) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1", 2, 3)));

  s->sendSignalsByKeyID(std::string("r1-key-1"));
  for (int i = 0; i < 10 && !emitter_->pending.empty(); ++i) {
    emitter_->completeNext();
    loop_->advance(5);
  }
  // The factory gives the last code of a key the lowest priority value.
  ASSERT_EQ(emitter_->sent.size(), 3u);
  // The second byte falls from 2 to 0: codes go out by ascending priority value, not in the order
  // the factory made them.
  EXPECT_EQ(emitter_->sent[0].blob, (Bytes{1, 2}));
  EXPECT_EQ(emitter_->sent[1].blob, (Bytes{1, 1}));
  EXPECT_EQ(emitter_->sent[2].blob, (Bytes{1, 0}));

  emitter_->sent.clear();
  // An unknown key and no key at all are both ignored, without a send.
  s->sendSignalsByKeyID(std::string("no-such-key"));
  s->sendSignalsByKeyID(std::nullopt);
  EXPECT_TRUE(emitter_->sent.empty());
}
