// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory manager: recognising accessories, scans and connections
// under each central state, forwarding, name checks, and the way from a
// stored remote and from the store's send into the simulated accessory.
#include "MVBlueLeIrDeviceFixture.h"

#include <sstream>

#include "emitters/MVIrSender.h"
#include "emitters/PindleKeyMapUtil.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "store/MVDataManager.h"

namespace emitters_test {
namespace {

using platform::SimPindle;

// Drives the accessory manager against a simulated central on a hand-run event loop. A call such
// as startScan or connect returns its result code at once, while reports and completions are
// checked after runUntilIdle has delivered them. Time-outs need advance, which moves the clock in
// milliseconds. The fixture supplies the manager, the loop and the connected accessory, so each
// test only sets up a central state, makes its calls, runs the loop and then compares what was
// recorded.
class BlueManagerTest : public BlueTest {
 protected:
  using Found = std::vector<std::shared_ptr<MVBlueDevice>>;
  // Scan reports go into the fixture: a scan still running at the end
  // reports its end while the fixture closes the manager.
  MVBlueScanCallback recordScan(std::shared_ptr<Found> out) {
    // The callback shares ownership of the vector, so a report that arrives after the test body
    // has returned still has a live vector to write to. A null device is stored as it comes.
    return [out](std::shared_ptr<MVBlueDevice> d) { out->push_back(std::move(d)); };
  }
  static std::vector<std::string> namesOf(const std::vector<std::shared_ptr<MVBlueDevice>>& found) {
    std::vector<std::string> out;
    // A scan reports its end with a null device, which becomes "<end>" here so that the order of
    // finds and ends can be compared as plain strings.
    for (const auto& d : found) out.push_back(d ? d->name : "<end>");
    return out;
  }
};

TEST_F(BlueManagerTest, AccessoriesAreRecognisedByTheLeadingSpace) {
  SimPindle::create(ble_->central());
  central().addPeripheral("11111111-0000-5000-8000-000000000001", std::string("Bedroom"));
  central().addPeripheral("11111111-0000-5000-8000-000000000002", std::nullopt);
  central().addPeripheral("11111111-0000-5000-8000-000000000003", std::string(""));
  auto foundPtr = std::make_shared<Found>();
  auto& found = *foundPtr;
  ASSERT_EQ(manager()->startScan(15, recordScan(foundPtr)), 0);
  loop_->runUntilIdle();
  EXPECT_EQ(namesOf(found), (std::vector<std::string>{"Bedroom"}));
  // The name alone does not settle which peripheral was found, because the one without a leading
  // space is also called Bedroom. The identifier shows that it was the simulated accessory, whose
  // name is reported with the space removed.
  EXPECT_EQ(found[0]->identifier, "6F1C3A52-0B7D-5E94-8A21-3C4D5E6F7A8B");
  EXPECT_EQ(found[0]->version, "1.0");
  EXPECT_TRUE(MorvekBlueStd::isTarget(std::string(" x")));
  EXPECT_FALSE(MorvekBlueStd::isTarget(std::string("x ")));
}

TEST_F(BlueManagerTest, TheSameNameIsReportedOnceAndAChangedNameAgain) {
  auto pindle = SimPindle::create(ble_->central());
  auto foundPtr = std::make_shared<Found>();
  auto& found = *foundPtr;
  ASSERT_EQ(manager()->startScan(15, recordScan(foundPtr)), 0);
  loop_->runUntilIdle();
  // A second advertisement under an unchanged name must add nothing. If it did, the size check
  // after the renaming would see three entries instead of two.
  central().advertise(pindle->peripheral());
  loop_->runUntilIdle();
  pindle->peripheral()->setName(std::string(" Attic"));
  loop_->runUntilIdle();
  // One record, reported again under its new name.
  ASSERT_EQ(found.size(), 2u);
  // Both entries are the same object, so found[0] now reads "Attic" as well. The earlier name can
  // no longer be checked through the vector.
  EXPECT_EQ(found[0], found[1]);
  EXPECT_EQ(found[1]->name, "Attic");
  EXPECT_EQ(manager()->deviceMap().size(), 1u);
  // Moves the clock by the scan's whole 15 seconds, which is what brings the end report.
  loop_->advance(15000);
  EXPECT_EQ(namesOf(found).back(), "<end>");
  EXPECT_FALSE(manager()->isScanning());
}

TEST_F(BlueManagerTest, AScanEndsTheRunningScanAndTheConnection) {
  auto pindle = connectPindle();
  ASSERT_TRUE(manager()->isConnected());
  auto firstPtr = std::make_shared<Found>();
  auto secondPtr = std::make_shared<Found>();
  auto& first = *firstPtr;
  auto& second = *secondPtr;
  ASSERT_EQ(manager()->startScan(15, recordScan(firstPtr)), 0);
  // Checked before the loop runs: the manager counts as disconnected as soon as startScan returns,
  // while the peripheral's own link is checked after the loop has had its turn.
  EXPECT_FALSE(manager()->isConnected());
  loop_->runUntilIdle();
  EXPECT_FALSE(pindle->peripheral()->connected);
  ASSERT_EQ(manager()->startScan(15, recordScan(secondPtr)), 0);
  loop_->runUntilIdle();
  // The first callback gets its end when the second scan starts, not after 15 seconds. The second
  // scan reports the accessory afresh, although the first had already found it, and has no end yet
  // because no time has passed.
  EXPECT_EQ(namesOf(first), (std::vector<std::string>{"Bedroom", "<end>"}));
  EXPECT_EQ(namesOf(second), (std::vector<std::string>{"Bedroom"}));
  EXPECT_TRUE(manager()->isScanning());
}

TEST_F(BlueManagerTest, ScanAndConnectAnswerByCentralState) {
  // The scan and connect fields are the expected return codes, where 0 means accepted. When
  // afterProbe is set, it is the state the central takes on when the manager refreshes it.
  struct Case {
    int state;
    std::optional<int> afterProbe;
    int scan;
    int connect;
  };
  const std::vector<Case> cases = {
      {platform::kBleStatePoweredOn, std::nullopt, 0, 0},
      {platform::kBleStateUnsupported, std::nullopt, 1001, 1001},
      {platform::kBleStateUnauthorized, std::nullopt, 1006, 1006},
      {platform::kBleStatePoweredOff, std::nullopt, 10002, 10002},
      {platform::kBleStateUnknown, platform::kBleStatePoweredOn, 0, 10002},
      {platform::kBleStateResetting, std::nullopt, 10002, 10002},
  };
  for (const auto& c : cases) {
    // Each case gets a new manager and a new simulated platform, so a scan or state left by the
    // case before cannot affect the codes compared here.
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    auto pindle = SimPindle::create(ble_->central());
    central().setState(c.state);
    loop_->runUntilIdle();
    // Set after the loop has settled, so that the scan's own refresh is what turns the unknown
    // state into powered on. That is why this case scans with 0 but connects with 10002.
    if (c.afterProbe) central().setStateOnRefresh(*c.afterProbe);
    EXPECT_EQ(manager()->startScan(15, nullptr), c.scan) << c.state;
    auto record = std::make_shared<MVBlueDevice>();
    record->device = pindle->peripheral();
    // The probe's answer holds from then on; connect reads the state as it is.
    if (c.afterProbe) central().setState(c.state);
    loop_->runUntilIdle();
    EXPECT_EQ(manager()->connect(record, 30, nullptr), c.connect) << c.state;
    loop_->runUntilIdle();
  }
  // A record without a peripheral.
  central().setState(platform::kBleStatePoweredOn);
  loop_->runUntilIdle();
  // The last case left the central resetting, which would answer 10002. With the central powered
  // on first, the missing peripheral is the reason for the refusal.
  EXPECT_EQ(manager()->connect(std::make_shared<MVBlueDevice>(), 30, nullptr), 1004);
}

TEST_F(BlueManagerTest, PowerOffWhileConnectedTellsTheConnectionCompletion) {
  connectPindle();
  ASSERT_TRUE(record_);
  central().setState(platform::kBleStatePoweredOff);
  loop_->runUntilIdle();
  // The 1 and 2 were reported while connecting; losing power adds the 0 through the same
  // completion, without a call to disconnect.
  EXPECT_EQ(linkReports_, (std::vector<int>{1, 2, 0}));
  EXPECT_FALSE(manager()->isConnected());
  EXPECT_FALSE(manager()->getBlueDevice());
  EXPECT_EQ(manager()->getName(), "");
}

TEST_F(BlueManagerTest, PoweringOnAgainRestartsAMarkedScan) {
  SimPindle::create(ble_->central());
  auto foundPtr = std::make_shared<Found>();
  auto& found = *foundPtr;
  ASSERT_EQ(manager()->startScan(15, recordScan(foundPtr)), 0);
  loop_->runUntilIdle();
  central().setState(platform::kBleStateResetting);
  loop_->runUntilIdle();
  central().setState(platform::kBleStatePoweredOn);
  loop_->runUntilIdle();
  // The reset ends the scan for its callback, and powering on starts it again with the same
  // callback. The test calls startScan once, yet the central counts two scans.
  EXPECT_EQ(namesOf(found), (std::vector<std::string>{"Bedroom", "<end>", "Bedroom"}));
  EXPECT_EQ(central().scanCount(), 2);
  EXPECT_TRUE(manager()->isScanning());
}

TEST_F(BlueManagerTest, LinkLossReportsZeroAndCloses) {
  auto pindle = connectPindle();
  central().dropLink(pindle->peripheral());
  loop_->runUntilIdle();
  EXPECT_EQ(linkReports_, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(driver().state(), 0);
  EXPECT_FALSE(manager()->getBlueDevice());
}

TEST_F(BlueManagerTest, ShortLearnTimeOutsBecomeThirtySeconds) {
  struct Case {
    int asked;
    int seconds;
  };
  auto pindle = connectPindle();
  pindle->scriptLearn(1000000, 38000, {});
  // The boundary lies between 10 and 11: 10 seconds is still replaced by 30, while 11 is kept as
  // asked.
  for (const auto& c : {Case{5, 30}, Case{10, 30}, Case{11, 11}}) {
    std::vector<Completion> done;
    const Date start = now();
    ASSERT_EQ(manager()->learnIR(c.asked, recordInto(done)), 0);
    // Goes well past the longest expected time-out, so a second completion would show up in the
    // size check below.
    loop_->advance(60000);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].at - start, std::chrono::seconds(c.seconds)) << c.asked;
  }
}

TEST_F(BlueManagerTest, ForwardingWhileUnlinkedRefusesAndNeverCompletes) {
  SimPindle::create(ble_->central());
  auto m = manager();
  int calls = 0;
  // The generic parameter pack accepts the arguments of every completion type used below, so one
  // counter covers them all.
  auto count = [&calls](auto&&...) { ++calls; };
  EXPECT_EQ(m->sendIR(38000, unitsBlob({100, 50, 100, 50}), count), MVIrDevice::kNoDevice);
  EXPECT_EQ(m->learnIR(20, count), MVIrDevice::kNoDevice);
  EXPECT_FALSE(m->rename("Den", count));
  EXPECT_FALSE(m->deleteRemote(1, 1, count));
  EXPECT_FALSE(m->deleteAllRemote(count));
  EXPECT_FALSE(m->addRemote(std::make_shared<MVLiteRemote>(), count));
  EXPECT_FALSE(m->addRemoteList({std::make_shared<MVLiteRemote>()}, count));
  EXPECT_FALSE(m->replaceAllRemote({std::make_shared<MVLiteRemote>()}, count));
  EXPECT_FALSE(m->upgradeFirmware(Bytes(100), count));
  m->alarm(true);
  m->pindle(true);
  // Gives a late completion or a time-out a full minute to appear before the counter is checked.
  loop_->advance(60000);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(m->deviceType(), 3);
  EXPECT_TRUE(m->supportLearning());
}

TEST_F(BlueManagerTest, NamesAreCheckedInUtf8Bytes) {
  const std::string threeByte = "\xE5\x8D\xA7";
  struct Case {
    std::optional<std::string> name;
    int expected;
  };
  // Results are 0 for a usable name, 1 for a blank or missing one and 2 for one that is too long.
  // Thirteen bytes pass and fourteen do not; five three-byte characters make 15 bytes and fail,
  // four make 12 and pass.
  const std::vector<Case> cases = {
      {std::string("Abcdefghijklm"), 0},
      {std::string("Abcdefghijklmn"), 2},
      {threeByte + threeByte + threeByte + threeByte + threeByte, 2},
      {threeByte + threeByte + threeByte + threeByte, 0},
      {std::string(" \t\n "), 1},
      {std::string(""), 1},
      {std::nullopt, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(MorvekBlueStd::validateName(c.name), c.expected) << c.name.value_or("<none>");
}

// ---------------------------------------------------------------- end to end

std::vector<int32_t> codeUnits(int keyType) { return {100 + keyType % 20, 50, 35, 35, 35, 105, 35, 2000}; }

std::shared_ptr<MVIrKey> tvKey(int keyType) {
  auto key = std::make_shared<MVIrKey>();
  key->_keyType = keyType;
  auto code = std::make_shared<MVInfrared>();
  code->_keyType = keyType;
  code->_freq = 38000;
  const auto units = codeUnits(keyType);
  code->_infraredValue = BlueTest::unitsBlob(std::vector<int>(units.begin(), units.end()));
  key->setInfrareds(std::vector{code});
  return key;
}

TEST_F(BlueManagerTest, ATvRemoteIsStoredAtLocationOneWithItsCodes) {
  auto pindle = connectPindle();
  auto remote = std::make_shared<MVRemote>();
  remote->_id = "tv-remote";
  remote->_name = "Living room";
  auto machine = std::make_shared<MVMachine>();
  machine->_machineType = 1;
  remote->setMachine(machine);
  // Pairs of key type and expected location; the test never sets a location itself, so the key map
  // has to supply it. Types 0, 1 and 2 land on 48, 49 and 50.
  const std::vector<std::pair<int, int>> placed = {{800, 4}, {809, 22}, {810, 23}, {0, 48}, {1, 49}, {2, 50}};
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (const auto& [type, loc] : placed) keys.push_back(tvKey(type));
  remote->setKeys(keys);

  auto lite = PindleKeyMapUtil::makeLiteRemote(remote);
  ASSERT_TRUE(lite);
  std::vector<DownloadResult> results;
  ASSERT_TRUE(manager()->addRemote(lite, recordDownloads(results)));
  loop_->runUntilIdle();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].id, "tv-remote");
  EXPECT_EQ(results[0].location, 1);
  EXPECT_EQ(results[0].code, 0);
  ASSERT_TRUE(pindle->store().count(1));
  const auto& stored = pindle->store().at(1);
  EXPECT_EQ(stored.type, 1);
  EXPECT_EQ(stored.extraFlag & 1u, 1u);  // number keys were placed
  const auto codes = SimPindle::decodeImage(stored.image);
  ASSERT_EQ(codes.size(), placed.size());
  for (const auto& [type, loc] : placed) {
    // The init-capture copies loc because a structured binding cannot be captured directly before
    // C++20.
    auto it = std::find_if(codes.begin(), codes.end(), [loc = loc](const auto& c) { return c.locationByte == loc; });
    ASSERT_NE(it, codes.end()) << loc;
    EXPECT_EQ(it->carrier, 38000);
    // The timings come back unchanged because each code has an even number of durations and ends
    // in a space of 2000 units, below the 2500 at which a final space is cut.
    EXPECT_EQ(it->durations, codeUnits(type)) << loc;
  }
}

TEST_F(BlueManagerTest, TheStoreSendsThroughTheAccessoryWhenItIsTheEmitter) {
  // The store is a shared instance, so it is reset here and again at the end to keep this test's
  // choice of emitter out of other tests.
  MVDataManager::resetForTesting();
  // The simulation names each code it is asked to send (as the application
  // has it do on standard error).
  std::ostringstream report;
  platform::SimPindleOptions options;
  options.reportSent = &report;
  auto pindle = connectPindle(options);
  auto store = MVDataManager::sharedManager();
  ASSERT_TRUE(store->irSender());
  store->irSender()->useBlueStdDevice();
  EXPECT_EQ(store->irSender()->device(), manager());
  std::vector<std::shared_ptr<MVInfrared>> codes;
  const std::vector<std::vector<int32_t>> runs = {codeUnits(3), {342, 171, 21, 64, 21, 21, 21, 64, 21, 1500}};
  for (const auto& r : runs) {
    auto code = std::make_shared<MVInfrared>();
    code->_freq = 38000;
    code->_infraredValue = unitsBlob(std::vector<int>(r.begin(), r.end()));
    codes.push_back(code);
  }
  store->sendSignals(codes);
  loop_->advance(2000);
  ASSERT_EQ(pindle->emitted().size(), 2u);
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(pindle->emitted()[i].durations, runs[i]) << i;
    EXPECT_EQ(pindle->emitted()[i].carrier, 38000);
  }
  // One line a code: the carrier and the first eight timings in microseconds.
  std::vector<std::string> lines;
  std::istringstream in(report.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  // Searching with rfind from position 0 tests for a prefix.
  EXPECT_EQ(lines[0].rfind("PinDle Bedroom: sends 38000 Hz, " + std::to_string(runs[0].size()) + " timings: +", 0), 0u)
      << lines[0];
  // Units are 16 us, so 342 gives 5472, 171 gives 2736, 21 gives 336 and 64 gives 1024. Marks
  // carry a plus and spaces a minus, and the dots stand for the last two of the ten timings.
  EXPECT_EQ(lines[1], "PinDle Bedroom: sends 38000 Hz, 10 timings: +5472 -2736 +336 -1024 +336 -336 +336 -1024 ... (us)");
  store->irSender()->useAudioIrDevice();
  MVDataManager::resetForTesting();
}

}  // namespace
}  // namespace emitters_test
