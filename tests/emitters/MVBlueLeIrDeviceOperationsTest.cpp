// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory driver's operations: refusals, send and learn outcomes,
// downloads with their retry and queue, delete and replace-all, firmware
// upgrades, write and read retries, and the failure that leads to the abort.
#include "MVBlueLeIrDeviceFixture.h"

namespace emitters_test {
namespace {

using platform::SimPindle;
using platform::SimPindleOptions;

// Runs the accessory driver's operations against a simulated accessory and checks what each one
// reports when the accessory answers, refuses, stays silent or drops the link. The usual path is
// to connect, script a fault on the accessory, start an operation, then run the loop so that
// writes and replies can pass. Time-outs need advance(), because running the loop until idle does
// not move the virtual clock towards them. State 1 is the idle driver and command 33 is the abort
// sent after a failure, so failure tests often end by checking both. Tests that need a fresh link
// per case rebuild manager, platform and accessory inside their loop.
class BlueOperationsTest : public BlueTest {
 protected:
  // A TV remote with one code at location 2.
  static std::shared_ptr<MVLiteRemote> liteRemote(const std::string& id, int type = 1, int storeLoc = 0) {
    auto ir = std::make_shared<MVLiteInfrared>();
    ir->freq = 38000;
    // Durations above 127 units spread over several plain bytes: 560 becomes four bytes of 127 and
    // one of 52, each with the mark bit, and 280 becomes 127, 127 and 26 without it.
    ir->data = unitsBlob({560, 280, 35, 35, 35, 105, 35, 2000});
    auto key = std::make_shared<MVLiteKey>();
    // This is the key's place within the remote. The place in the accessory's store comes from
    // storeLoc or, failing that, from the type.
    key->location = 2;
    key->infrareds = std::vector<std::shared_ptr<MVLiteInfrared>>{ir};
    auto r = std::make_shared<MVLiteRemote>();
    r->type = type;
    r->kind = MVLiteRemote::kKindKeyed;
    r->storeLoc = storeLoc;
    r->_id = id;
    r->keys = std::vector<std::shared_ptr<MVLiteKey>>{key};
    return r;
  }
};

TEST_F(BlueOperationsTest, SendRefusalsByState) {
  auto pindle = connectPindle();
  std::vector<Completion> done;
  // Too short a payload: answered 3, the driver stays idle.
  EXPECT_EQ(driver().sendIR(38000, unitsBlob({}), recordInto(done)), MVIrDevice::kBadData);
  EXPECT_EQ(driver().state(), 1);
  EXPECT_EQ(driver().sendIR(38000, Bytes{}, recordInto(done)), MVIrDevice::kBadData);

  // The refusal depends on what is already running: asking for the same kind of operation again
  // gives kBusy, asking for the other kind gives kNotIdle. The learn further down shows the same
  // rule from its side.
  ASSERT_EQ(driver().sendIR(38000, blobWithPayload(40), recordInto(done)), 0);
  EXPECT_EQ(driver().sendIR(38000, blobWithPayload(40), recordInto(done)), MVIrDevice::kBusy);
  EXPECT_EQ(driver().learnIR(10, recordInto(done)), MVIrDevice::kNotIdle);
  loop_->runUntilIdle();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].code, 0);

  // The answer is scripted 100 s away and the clock is not moved, so the learn stays open while
  // the refusals below are checked.
  pindle->scriptLearn(100000, 38000, {});
  ASSERT_EQ(driver().learnIR(30, recordInto(done)), 0);
  EXPECT_EQ(driver().sendIR(38000, blobWithPayload(40), recordInto(done)), MVIrDevice::kNotIdle);
  EXPECT_EQ(driver().learnIR(30, recordInto(done)), MVIrDevice::kBusy);
  // Refused operations never complete.
  EXPECT_FALSE(driver().rename("X", nullptr));
  EXPECT_FALSE(driver().deleteRemote(1, 1, nullptr));
  EXPECT_FALSE(driver().upgradeFirmware(Bytes(10), nullptr));
  EXPECT_EQ(done.size(), 1u);
  // Ends the open learn while `done`, which its completion writes to, is still alive. TearDown
  // would come only after the test's locals are gone.
  manager()->cancel();
}

TEST_F(BlueOperationsTest, FailedSendsCompleteWithCancelledAndAbort) {
  struct Case {
    const char* label;
    std::function<void(SimPindle&)> fault;
    int64_t advanceMs;
  };
  // The last argument of refuse() picks the reply to spoil: 0 is the one to the head, 1 the one to
  // the page after it. Only the lost reply needs time to pass before the send gives up; the other
  // three faults fail it with the clock standing still.
  const std::vector<Case> cases = {
      {"refused head", [](SimPindle& p) { p.refuse(20, 5, 0); }, 0},
      {"refused page", [](SimPindle& p) { p.refuse(20, 7, 1); }, 0},
      {"no reply", [](SimPindle& p) { p.dropReplies(20, 1); }, 5000},
      {"writes fail", [](SimPindle& p) { p.failWrites(6); }, 0},
  };
  for (const auto& c : cases) {
    // A fault left over from one case must not reach the next, so each case starts with a new
    // manager, platform and accessory. The platform has to be installed before connectPindle(),
    // which creates its accessory on ble_ and scans for it through the manager.
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    auto pindle = connectPindle();
    c.fault(*pindle);
    std::vector<Completion> done;
    ASSERT_EQ(manager()->sendIR(38000, blobWithPayload(100), recordInto(done)), 0) << c.label;
    loop_->runUntilIdle();
    loop_->advance(c.advanceMs);
    ASSERT_EQ(done.size(), 1u) << c.label;
    EXPECT_EQ(done[0].code, MVIrDevice::kAccessoryFailed) << c.label;
    // The abort is the last thing the accessory hears, and the driver is idle again after it,
    // ready for another operation.
    EXPECT_EQ(pindle->commands().back(), 33) << c.label;
    EXPECT_EQ(driver().state(), 1) << c.label;
  }
}

TEST_F(BlueOperationsTest, AWriteIsTriedSixTimesInAll) {
  auto pindle = connectPindle();
  struct Case {
    int failures;
    bool succeeds;
  };
  // Five failures leave the sixth try to get through, while six use up every try and the rename
  // reports false. Each case consumes the failures it asked for, so both can share one connection.
  for (const Case c : {Case{5, true}, Case{6, false}}) {
    pindle->failWrites(c.failures);
    bool renamed = false;
    bool called = false;
    ASSERT_TRUE(driver().rename("Den", [&](bool ok) {
      called = true;
      renamed = ok;
    }));
    loop_->runUntilIdle();
    EXPECT_TRUE(called) << c.failures;
    EXPECT_EQ(renamed, c.succeeds) << c.failures;
  }
}

TEST_F(BlueOperationsTest, LearnOutcomes) {
  struct Case {
    const char* label;
    int64_t waitMs;
    Bytes timings;
    int seconds;
    int64_t runMs;
    int code;
  };
  // The run time fits the case: 1000 ms covers the 500 ms wait of the good code, and 12000 ms is
  // exactly the 12 s time-out of the learn whose signal would come only after 60 s. The single
  // byte 0x80 does arrive, but no code can be made from it.
  const std::vector<Case> cases = {
      {"good", 500, SimPindle::encodeLearnedTimings({562, 281, 35, 35, 35, 105, 35, 4000}), 15, 1000, 0},
      {"nothing usable", 0, Bytes{0x80}, 15, 100, MVIrDevice::kNoUsableSignal},
      {"held at 9", 60000, {}, 12, 12000, MVIrDevice::kAccessoryFailed},
  };
  for (const auto& c : cases) {
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    auto pindle = connectPindle();
    pindle->scriptLearn(c.waitMs, 36000, c.timings);
    std::vector<Completion> done;
    const Date start = now();
    ASSERT_EQ(driver().learnIR(c.seconds, recordInto(done)), 0) << c.label;
    loop_->advance(c.runMs);
    ASSERT_EQ(done.size(), 1u) << c.label;
    EXPECT_EQ(done[0].code, c.code) << c.label;
    // A learned code is handed over on success only, so callers must look at the code before they
    // touch the data.
    EXPECT_EQ(static_cast<bool>(done[0].data), c.code == 0) << c.label;
    if (c.code == 0) {
      EXPECT_EQ(done[0].data->_freq, 36000);
    }
    if (c.code == MVIrDevice::kAccessoryFailed) {
      // The completion time is compared exactly, which works because the clock moves only under
      // the loop's control.
      EXPECT_EQ(done[0].at - start, std::chrono::seconds(c.seconds));
    }
  }
}

TEST_F(BlueOperationsTest, DownloadLocationFollowsTheStoreLocation) {
  struct Case {
    int type;
    int storeLoc;
    int expected;
  };
  // A store location of 0, 5 or -1 gives way to the default of the type: 1 for type 1, 2 for type
  // 5 and 4 for type 6. The valid 4 is kept even though type 1 would go to 1.
  const std::vector<Case> cases = {{1, 0, 1}, {1, 5, 1}, {1, -1, 1}, {1, 4, 4}, {5, 0, 2}, {6, 0, 4}};
  auto pindle = connectPindle();
  for (const auto& c : cases) {
    std::vector<DownloadResult> results;
    ASSERT_TRUE(manager()->addRemote(liteRemote("r", c.type, c.storeLoc), recordDownloads(results)));
    loop_->runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, 0);
    EXPECT_EQ(results[0].location, c.expected) << c.storeLoc;
    ASSERT_TRUE(pindle->store().count(c.expected));
    // The store is shared by the cases, so the type also shows that a later download replaces an
    // earlier one: location 4 first holds type 1 and then type 6.
    EXPECT_EQ(pindle->store().at(c.expected).type, c.type);
  }
}

TEST_F(BlueOperationsTest, ADownloadThatTimesOutIsSentOnceMore) {
  auto pindle = connectPindle();
  std::vector<DownloadResult> results;
  pindle->dropReplies(19, 1);
  // The types differ so that the remotes go to different locations, 1 and 2.
  ASSERT_TRUE(driver().addRemoteList({liteRemote("a"), liteRemote("b", 5)}, recordDownloads(results)));
  loop_->runUntilIdle();
  loop_->advance(120000);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].code, 0);
  EXPECT_EQ(results[1].code, 0);
  // Three heads are two for "a", whose first reply was dropped, and one for "b". The count covers
  // the whole connection, so it has to be taken before the second half of the test adds more.
  EXPECT_EQ(count(pindle->commands(), 19).size(), 3u);

  // Twice: 4 for that remote, and the next one starts.
  results.clear();
  // Two dropped replies use up both the first attempt and the repeat of "a". The longer advance
  // leaves room for both time-outs.
  pindle->dropReplies(19, 2);
  ASSERT_TRUE(driver().addRemoteList({liteRemote("a"), liteRemote("b", 5)}, recordDownloads(results)));
  loop_->runUntilIdle();
  loop_->advance(240000);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].id, "a");
  EXPECT_EQ(results[0].code, MVBlueLeIrDevice::kTransferFailed);
  EXPECT_EQ(results[1].id, "b");
  EXPECT_EQ(results[1].code, 0);
}

TEST_F(BlueOperationsTest, ARemoteWithoutImageReportsNoImageAndTheNextStarts) {
  auto pindle = connectPindle();
  auto air = std::make_shared<MVLiteRemote>();
  air->type = 2;
  air->kind = MVLiteRemote::kKindAirProtocol;
  air->protocol = 19;  // no image for it
  air->_id = std::string("air");
  std::vector<DownloadResult> results;
  // The remote without an image comes first, so the test also shows that its failure does not hold
  // up the rest of the list.
  ASSERT_TRUE(driver().addRemoteList({air, liteRemote("tv")}, recordDownloads(results)));
  loop_->runUntilIdle();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].code, MVBlueLeIrDevice::kDownloadNoImage);
  EXPECT_EQ(results[1].code, 0);
  // The only head belongs to "tv": a remote without an image fails before anything is sent for it.
  EXPECT_EQ(count(pindle->commands(), 19).size(), 1u);
}

TEST_F(BlueOperationsTest, ReplaceAllDeletesFirstAndARefusalFailsEveryRemoteWithoutHeads) {
  struct Case {
    std::optional<uint8_t> refusal;
    std::vector<int> codes;
    size_t heads;
  };
  // A refusal status becomes the code of each remote in the list, as with 5. Status 0 cannot be
  // passed on like that, since a download code of 0 means success, so it is reported as -1.
  const std::vector<Case> cases = {{std::nullopt, {0, 0, 0}, 3}, {5, {5, 5, 5}, 0}, {0, {-1, -1, -1}, 0}};
  for (const auto& c : cases) {
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    auto pindle = connectPindle();
    // This asks whether a refusal was given, not whether it is nonzero; the case with status 0
    // does script one.
    if (c.refusal) pindle->refuse(18, *c.refusal);
    // Taken after connecting, so that the version read is left out and cmds[from] is the first
    // command of the replace-all.
    const size_t from = pindle->commands().size();
    std::vector<DownloadResult> results;
    ASSERT_TRUE(manager()->replaceAllRemote({liteRemote("a", 1), liteRemote("b", 5), liteRemote("c", 6)},
                                            recordDownloads(results)));
    loop_->runUntilIdle();
    const auto cmds = pindle->commands();
    EXPECT_EQ(cmds[from], 18);
    ASSERT_EQ(results.size(), 3u);
    std::vector<int> codes;
    for (const auto& r : results) codes.push_back(r.code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(count(cmds, 19).size(), c.heads);
    EXPECT_EQ(driver().state(), 1);
  }
}

TEST_F(BlueOperationsTest, CancelDuringTheDeleteOfAReplaceAll) {
  struct Case {
    const char* label;
    bool ownDeleteCompletion;
  };
  for (const Case c : {Case{"replace-all", false}, Case{"delete-all while downloading", true}}) {
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    auto pindle = connectPindle();
    // Holding replies back for a second keeps the delete unanswered, which is the moment the
    // cancel has to hit.
    pindle->delayReplies(1000);
    std::vector<DownloadResult> results;
    std::optional<bool> deleted;
    if (c.ownDeleteCompletion) {
      ASSERT_TRUE(driver().addRemoteList({liteRemote("a"), liteRemote("b")}, recordDownloads(results)));
      // A delete-all is accepted while downloads are under way and takes over from them. The
      // remotes of the list stay open, so the cancel has to settle them as well as the delete.
      ASSERT_TRUE(driver().deleteAllRemote([&deleted](bool ok) { deleted = ok; }));
    } else {
      ASSERT_TRUE(driver().replaceAllRemote({liteRemote("a"), liteRemote("b")}, recordDownloads(results)));
    }
    loop_->runUntilIdle();
    EXPECT_EQ(driver().state(), 8) << c.label;
    manager()->cancel();
    // The loop has not run since the cancel: outstanding completions are called from within
    // cancel() itself, so a caller must expect them before it returns.
    ASSERT_EQ(results.size(), 2u) << c.label;
    EXPECT_EQ(results[0].code, MVIrDevice::kAccessoryFailed);
    EXPECT_EQ(results[1].code, MVIrDevice::kAccessoryFailed);
    if (c.ownDeleteCompletion) {
      EXPECT_EQ(deleted, false) << c.label;
    }
    // Two seconds let the delayed replies come in. The late answer to the delete must not disturb
    // the driver, which ends up idle after the abort.
    loop_->advance(2000);
    EXPECT_EQ(pindle->commands().back(), 33) << c.label;
    EXPECT_EQ(driver().state(), 1) << c.label;
  }
}

TEST_F(BlueOperationsTest, ALinkLostMidTransferFailsTheSendAndReportsZero) {
  auto pindle = connectPindle();
  // A 300-byte payload takes a head and 16 packets, so the third write falls well inside the
  // transfer.
  pindle->disconnectAfterWrites(3);
  std::vector<Completion> done;
  ASSERT_EQ(manager()->sendIR(38000, blobWithPayload(300), recordInto(done)), 0);
  loop_->runUntilIdle();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].code, MVIrDevice::kAccessoryFailed);
  // 1 and 2 come from connecting and 0 is the loss. The link callback given to connect() stays in
  // use after the connection is made.
  EXPECT_EQ(linkReports_, (std::vector<int>{1, 2, 0}));
  EXPECT_FALSE(manager()->isConnected());
  EXPECT_EQ(driver().state(), 0);
  EXPECT_EQ(manager()->sendIR(38000, blobWithPayload(40), recordInto(done)), MVIrDevice::kNoDevice);
}

TEST_F(BlueOperationsTest, DeleteAndRenameReportTheStatus) {
  auto pindle = connectPindle();
  std::vector<DownloadResult> results;
  ASSERT_TRUE(manager()->addRemote(liteRemote("a"), recordDownloads(results)));
  loop_->runUntilIdle();
  ASSERT_TRUE(pindle->store().count(1));
  std::optional<bool> deleted;
  // The remote has type 1 and no store location of its own, so it was stored at 1.
  ASSERT_TRUE(manager()->deleteRemote(1, 0, [&deleted](bool ok) { deleted = ok; }));
  loop_->runUntilIdle();
  EXPECT_EQ(deleted, true);
  EXPECT_FALSE(pindle->store().count(1));

  pindle->refuse(25, 3);
  std::optional<bool> renamed;
  ASSERT_TRUE(manager()->rename("Lounge", [&renamed](bool ok) { renamed = ok; }));
  loop_->runUntilIdle();
  EXPECT_EQ(renamed, false);
  // The name is trimmed first, and nothing is left to send. The refusal is the return value, with
  // no completion involved.
  EXPECT_FALSE(manager()->rename("   ", nullptr));
}

TEST_F(BlueOperationsTest, AlarmAndSwitchAreWrittenWithoutReply) {
  auto pindle = connectPindle();
  manager()->alarm(true);
  loop_->runUntilIdle();
  EXPECT_EQ(driver().state(), 1);
  manager()->pindle(false);
  loop_->runUntilIdle();
  EXPECT_EQ(pindle->alarm(), true);
  EXPECT_EQ(pindle->pindleOn(), false);
  EXPECT_EQ(driver().state(), 1);
  // No reply was awaited: the number did not move.
  EXPECT_EQ(driver().packetNumber(), 1);
}

TEST_F(BlueOperationsTest, FirmwareSizesAndProgress) {
  auto pindle = connectPindle();
  // Both ends of the size range are refused at the call. Four bytes of a file are not part of the
  // paged body, so a file of 4 has an empty body and one of 28677 a body of 28673.
  EXPECT_FALSE(driver().upgradeFirmware(Bytes(4), nullptr));
  EXPECT_FALSE(driver().upgradeFirmware(Bytes(28677), nullptr));
  std::vector<std::pair<int, int>> reports;
  ASSERT_TRUE(driver().upgradeFirmware(Bytes(1925, 0x5A), [&reports](int a, int b) { reports.emplace_back(a, b); }));
  loop_->runUntilIdle();
  // 1925 bytes leave a body of 1921, which makes three pages of at most 960. Progress is rounded
  // to the nearest percent, so two pages of three give 67, and a closing report with 0 follows the
  // last page.
  const std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 33}, {1, 67}, {1, 100}, {0, 100}};
  EXPECT_EQ(reports, expected);
}

TEST_F(BlueOperationsTest, AFirmwareUpgradeThatStopsBeingAnsweredFailsAfter30Seconds) {
  auto pindle = connectPindle();
  // Four pages; the accessory answers the head and the first page, then nothing.
  pindle->muteAfterReplies(2);
  std::vector<std::pair<int, int>> reports;
  // 3000 bytes leave a body of 2996: three full pages, 2880 bytes, and one of 116. One answered
  // page of four is 25 percent.
  ASSERT_TRUE(driver().upgradeFirmware(Bytes(3000, 1), [&reports](int a, int b) { reports.emplace_back(a, b); }));
  loop_->runUntilIdle();
  const std::vector<std::pair<int, int>> progress = {{1, 0}, {1, 25}};
  EXPECT_EQ(reports, progress);
  // One millisecond short of the limit nothing has been reported yet; the next step lands exactly
  // on 30 s and brings the failure, 4 with progress 0.
  loop_->advance(29999);
  EXPECT_EQ(reports.size(), 2u);
  loop_->advance(1);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2], std::make_pair(4, 0));
  EXPECT_EQ(driver().state(), 1);
}

TEST_F(BlueOperationsTest, ANotificationWithNothingQueuedIsAFailureFollowedByTheAbort) {
  auto pindle = connectPindle();
  const size_t from = pindle->commands().size();
  // The value is a well-formed rename reply under the number the driver expects next, 1. It is out
  // of place only because no command is waiting for it.
  pindle->sendUnsolicited({3, 1, 25, 102});
  loop_->runUntilIdle();
  const auto cmds = pindle->commands();
  // Exactly one more command went out, the abort. While a command is waiting, by contrast, a bad
  // value is dropped without one.
  ASSERT_EQ(cmds.size(), from + 1);
  EXPECT_EQ(cmds.back(), 33);
  EXPECT_EQ(driver().state(), 1);
}

TEST_F(BlueOperationsTest, AReadIsRetriedForThirtySecondsOrTheLearnTimeOut) {
  struct Case {
    const char* label;
    bool learn;
    int64_t failsAfterMs;
  };
  SimPindleOptions polling;
  polling.polling = true;
  // The learn gets 45 s, longer than the 30 s of other reads, to show that its own time-out
  // replaces the general limit.
  for (const Case c : {Case{"rename", false, 30000}, Case{"learn", true, 45000}}) {
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    auto pindle = connectPindle(polling);
    // Muting comes after connecting, because the version read needs its answer.
    pindle->mute(true);
    std::vector<Completion> learned;
    std::optional<bool> renamed;
    const Date start = now();
    if (c.learn) {
      ASSERT_EQ(driver().learnIR(45, recordInto(learned)), 0);
    } else {
      ASSERT_TRUE(driver().rename("Den", [&renamed](bool ok) { renamed = ok; }));
    }
    // The check brackets the limit by 100 ms on each side, as repeated reads need not end on the
    // exact millisecond.
    loop_->advance(c.failsAfterMs - 100);
    EXPECT_TRUE(learned.empty() && !renamed) << c.label;
    loop_->advance(200);
    EXPECT_TRUE(learned.size() == 1 || renamed.has_value()) << c.label;
    if (renamed) {
      EXPECT_FALSE(*renamed);
    }
    if (!learned.empty()) {
      EXPECT_EQ(learned[0].code, MVIrDevice::kAccessoryFailed);
    }
    EXPECT_GE(now() - start, std::chrono::milliseconds(c.failsAfterMs - 100));
  }
}

TEST_F(BlueOperationsTest, ALinkThatNeverBecomesUsableTimesOut) {
  pindle_ = SimPindle::create(ble_->central());
  // A peripheral with a single read-only service: the link never becomes usable.
  auto other = central().addPeripheral("A1B2C3D4-0000-5000-8000-000000000001", std::string(" Porch"));
  other->addService("180A")->add("2A29", platform::kBlePropRead);
  std::shared_ptr<MVBlueDevice> porch;
  ASSERT_EQ(manager()->startScan(15, [&porch](std::shared_ptr<MVBlueDevice> d) {
    // The other accessory is found by the same scan, so the name picks the right one. The callback
    // can also be given a null device. The leading space of the advertised name is not part of the
    // record's name.
    if (d && d->name == "Porch") porch = d;
  }), 0);
  loop_->runUntilIdle();
  ASSERT_TRUE(porch);
  std::vector<int> reports;
  ASSERT_EQ(manager()->connect(porch, 30, [&reports](std::shared_ptr<MVBlueDevice>, int s) { reports.push_back(s); }), 0);
  loop_->runUntilIdle();
  // The peripheral is connected, yet no link report is made, not even 1: the caller hears nothing
  // until the time-out.
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(other->connected);
  // These are the 30 s passed to connect(). The time-out reports 0 and also closes the connection
  // that was open underneath.
  loop_->advance(30000);
  EXPECT_EQ(reports, (std::vector<int>{0}));
  EXPECT_FALSE(other->connected);
  EXPECT_EQ(driver().state(), 0);
}

}  // namespace
}  // namespace emitters_test
