// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory link: framing, pages and packets, numbering, version,
// names, characteristic roles and the learn exchange, over the simulated
// accessory.
#include "MVBlueLeIrDeviceFixture.h"

namespace emitters_test {
namespace {

using platform::SimPindle;
using platform::SimPindleOptions;

// Checks the bytes that cross the link between the driver and the simulated accessory, and the
// steps that build the link up. Short commands travel as one frame of length, number and code;
// longer bodies follow a head frame as pages of small packets, with a reply awaited after the head
// and after each page. The packet number ties a reply to its command, so it has to carry on across
// wraps and reconnections. The tests read the accessory's log to see what was sent, and the
// completions and driver state to see how replies were taken.
class BlueLinkTest : public BlueTest {};

TEST_F(BlueLinkTest, FramesCarryLengthNumberAndCode) {
  // The length counts the number and the payload but not itself, so one payload byte gives 2.
  EXPECT_EQ(MVBlueLeIrDevice::frameOf({23}, 7), (Bytes{2, 7, 23}));
  const Bytes rename = MVBlueLeIrDevice::truncateName("Abcdefghijklm");
  const Bytes frame = MVBlueLeIrDevice::frameOf(rename, 0);
  // The longest name, 13 bytes, plus three bytes ahead of it makes a payload of 16 and a frame of
  // 18, with 17 in its first byte.
  EXPECT_EQ(frame.size(), 18u);
  EXPECT_EQ(frame[0], 17);
}

TEST_F(BlueLinkTest, NamesAreTrimmedCutByCodePointAndSplitIntoHeadAndTail) {
  const std::string threeByte = "\xE5\x8D\xA7";  // one 3-byte character
  struct Case {
    std::string name;
    std::string sent;
    int head;
    int tail;
  };
  // Names are limited to 13 bytes without splitting a character. In the third case four characters
  // take 12 bytes, the fifth would reach 15 and is left out, and the "x" after it still fits. Its
  // head is 6, not 7, because a cut at 7 would split the third character.
  const std::vector<Case> cases = {
      {"  Bedroom  ", "Bedroom", 7, 0},
      {"Abcdefghij", "Abcdefghij", 7, 0},
      {threeByte + threeByte + threeByte + threeByte + threeByte + "x",
       threeByte + threeByte + threeByte + threeByte + "x", 6, 1},
      {"Abcdefghijklmnop", "Abcdefghijklm", 7, 0},
  };
  for (const auto& c : cases) {
    const Bytes payload = MVBlueLeIrDevice::truncateName(c.name);
    ASSERT_GE(payload.size(), 3u) << c.name;
    EXPECT_EQ(payload[0], 25);
    EXPECT_EQ(payload[1], c.head) << c.name;
    EXPECT_EQ(payload[2], c.tail) << c.name;
    EXPECT_EQ(std::string(payload.begin() + 3, payload.end()), c.sent) << c.name;
  }
  // Nothing is left after trimming, and then the payload is empty, without even the code and the
  // two counts.
  EXPECT_TRUE(MVBlueLeIrDevice::truncateName(" \n\t ").empty());
}

TEST_F(BlueLinkTest, VersionBytesFillTheRecord) {
  MVBlueDevice d;
  const uint8_t v[] = {0x01, 0x02, 0x03, 0x04, 0x02, 0x00, 0x0A};
  MVBlueLeIrDevice::decodeVersion(d, v);
  EXPECT_EQ(d.version, "2.10");
  // The last three bytes, 02 00 0A, read high byte first: 2 * 65536 + 10 = 131082. The device id
  // is not the plain value of the first four bytes, which would be 16909060.
  EXPECT_EQ(d.versionCode, 131082);
  EXPECT_EQ(d.devId, "148228");
}

TEST_F(BlueLinkTest, ConnectingReportsTheLinkThenReadsTheVersionAfterAPause) {
  auto pindle = connectPindle();
  EXPECT_EQ(linkReports_, (std::vector<int>{1, 2}));
  ASSERT_TRUE(record_);
  EXPECT_EQ(record_->version, "2.10");
  ASSERT_FALSE(pindle->log().empty());
  // The first frame of a new manager carries number 0 and the code 23, which asks for the version.
  EXPECT_EQ(pindle->log()[0].value, (Bytes{2, 0, 23}));
  EXPECT_EQ(driver().state(), 1);
  EXPECT_TRUE(manager()->isConnected());
}

TEST_F(BlueLinkTest, RolesFollowThePropertyBits) {
  struct Case {
    const char* label;
    SimPindleOptions options;
    bool notify;
  };
  SimPindleOptions polling;
  polling.polling = true;
  const std::vector<Case> cases = {{"notify", {}, true}, {"polling", polling, false}};
  for (const auto& c : cases) {
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    // The reports collect in the fixture and outlive the manager, so without this the later case
    // would also see those of the earlier one.
    linkReports_.clear();
    connectPindle(c.options);
    ASSERT_TRUE(driver().txChar()) << c.label;
    EXPECT_EQ(driver().txChar()->properties(), platform::kBlePropWrite | platform::kBlePropWriteWithoutResponse);
    // Replies come in one of two ways: by notification through ntChar, or by reading rxChar.
    // Exactly one of the two is set.
    EXPECT_EQ(static_cast<bool>(driver().ntChar()), c.notify) << c.label;
    EXPECT_EQ(static_cast<bool>(driver().rxChar()), !c.notify) << c.label;
    EXPECT_EQ(linkReports_, (std::vector<int>{1, 2})) << c.label;
  }
}

TEST_F(BlueLinkTest, NotificationsAreSwitchedOn) {
  connectPindle();
  // The notifying flag belongs to the simulated characteristic, hence the cast.
  auto ch = std::dynamic_pointer_cast<platform::SimBleCharacteristic>(driver().ntChar());
  ASSERT_TRUE(ch);
  EXPECT_TRUE(ch->notifying);
}

TEST_F(BlueLinkTest, ExtraServicesReadTheVersionOnce) {
  SimPindleOptions extra;
  extra.extraServiceFirst = true;
  SimPindleOptions second;
  second.secondUsableService = true;
  SimPindleOptions both = extra;
  both.secondUsableService = true;
  const std::vector<SimPindleOptions> cases = {extra, second, both};
  for (const auto& options : cases) {
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    linkReports_.clear();
    auto pindle = connectPindle(options);
    // Several services are discovered on one link, and each could start the version read. It must
    // go out once, and the link reports must not repeat either.
    EXPECT_EQ(count(pindle->commands(), 23).size(), 1u);
    EXPECT_EQ(linkReports_, (std::vector<int>{1, 2}));
  }
}

TEST_F(BlueLinkTest, PagesAndPacketsOfAPagedTransfer) {
  auto pindle = connectPindle();
  // A 300-byte send: head; reply; 15 packets of 19 bytes and one of 15; reply; done.
  std::vector<Completion> done;
  const size_t from = pindle->log().size();
  ASSERT_EQ(driver().sendIR(38000, blobWithPayload(300), recordInto(done)), 0);
  loop_->runUntilIdle();
  const auto got = receivedSince(from);
  ASSERT_EQ(got.size(), 17u);
  // The head gives the payload size low byte first: 0x2C + 0x01 * 256 = 300.
  EXPECT_EQ(got[0], (Bytes{4, 1, 20, 0x2C, 0x01}));
  // The first byte of a packet is 0x20 plus the number of data bytes: 0x33 for 19 and 0x2F for the
  // last 15.
  for (size_t i = 1; i < 16; ++i) EXPECT_EQ(got[i][0], 0x33) << i;
  EXPECT_EQ(got[16][0], 0x2F);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].code, 0);
  EXPECT_FALSE(done[0].data);
  ASSERT_EQ(pindle->emitted().size(), 1u);
  EXPECT_EQ(pindle->emitted()[0].payload.size(), 300u);
}

TEST_F(BlueLinkTest, FirmwareBodiesAreCutIntoPagesOf960) {
  struct Case {
    size_t body;
    std::vector<size_t> pages;  // packets per page
  };
  // A full page of 960 bytes is 50 packets of 19 and one of 10. One byte more opens a new page
  // with a single packet.
  const std::vector<Case> cases = {
      {40, {3}},
      {960, {51}},
      {961, {51, 1}},
      {1921, {51, 51, 1}},
  };
  for (const auto& c : cases) {
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    linkReports_.clear();
    auto pindle = connectPindle();
    const size_t from = pindle->log().size();
    // Four bytes of the file travel outside the pages, so the file is made that much longer than
    // the body under test.
    Bytes file(c.body + 4);
    // Neighbouring bytes differ, so a lost or misplaced packet shows when the accessory's copy is
    // compared with the file.
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13);
    std::vector<std::pair<int, int>> reports;
    ASSERT_TRUE(driver().upgradeFirmware(file, [&reports](int a, int b) { reports.emplace_back(a, b); }));
    loop_->runUntilIdle();
    const auto got = receivedSince(from);
    size_t packets = 0;
    for (auto n : c.pages) packets += n;
    // The extra one is the head.
    ASSERT_EQ(got.size(), 1 + packets) << c.body;
    EXPECT_EQ(got[0][2], 32);
    if (c.body == 40) {
      EXPECT_EQ(got[1][0], 0x33);
      EXPECT_EQ(got[2][0], 0x33);
      // 40 bytes are 19, 19 and 2, and 0x20 + 2 is 0x22.
      EXPECT_EQ(got[3][0], 0x22);
    }
    EXPECT_EQ(pindle->firmware(), file) << c.body;
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(0, 100));
    // One report per page, plus one at 0 percent and the closing one.
    EXPECT_EQ(reports.size(), c.pages.size() + 2) << c.body;
  }
}

TEST_F(BlueLinkTest, OnlyTheExpectedNumberIsAcceptedAndNumbersWrap) {
  auto pindle = connectPindle();
  // Starting at 255 brings the wrap within one command. The reply under a wrong number comes first
  // and must be passed over, or the rename would end on it.
  driver().setPacketNumberForTesting(255);
  pindle->wrongNumberBeforeNextReply();
  bool renamed = false;
  ASSERT_TRUE(driver().rename("Kitchen", [&renamed](bool ok) { renamed = ok; }));
  loop_->runUntilIdle();
  EXPECT_TRUE(renamed);
  EXPECT_EQ(driver().packetNumber(), 0);
  // The next command goes out under 0.
  const size_t from = pindle->log().size();
  ASSERT_TRUE(driver().rename("Hall", nullptr));
  loop_->runUntilIdle();
  EXPECT_EQ(receivedSince(from)[0][1], 0);
  EXPECT_EQ(driver().packetNumber(), 1);
  // The accessory advertises its name with a leading space.
  EXPECT_EQ(pindle->advertisedName(), " Hall");
}

TEST_F(BlueLinkTest, NumbersContinueAcrossAReconnection) {
  auto pindle = connectPindle();
  const int before = driver().packetNumber();
  EXPECT_EQ(before, 1);
  // The record is fetched before the close, to connect to the same accessory again without another
  // scan.
  auto record = manager()->getBlueDevice();
  manager()->irDevice()->close();
  loop_->runUntilIdle();
  ASSERT_EQ(manager()->connect(record, 30, nullptr), 0);
  loop_->runUntilIdle();
  loop_->advance(600);
  // The abort of the close and the second version read used the counter on.
  EXPECT_EQ(pindle->log().back().value[1], before);
  EXPECT_EQ(driver().packetNumber(), before + 1);
}

TEST_F(BlueLinkTest, BadValuesAreIgnoredAndTheReadRetried) {
  struct Case {
    const char* label;
    Bytes value;
  };
  const std::vector<Case> cases = {
      {"too short", {2, 1}},
      {"byte 0 at 0x40", {0x43, 1, 25, 102}},
      {"unknown code", {3, 1, 26, 102}},
      {"wrong number", {3, 9, 25, 102}},
  };
  auto pindle = connectPindle();
  for (const auto& c : cases) {
    bool result = false;
    ASSERT_TRUE(driver().rename("Den", [&result](bool ok) { result = ok; })) << c.label;
    // The bad value arrives ahead of the real reply. The rename still succeeds, so the value is
    // dropped while the command goes on waiting.
    pindle->injectBeforeNextReply(c.value);
    loop_->runUntilIdle();
    EXPECT_TRUE(result) << c.label;
    EXPECT_EQ(driver().state(), 1) << c.label;
  }
}

TEST_F(BlueLinkTest, PollingModeReadsThroughEmptyAnswers) {
  SimPindleOptions options;
  options.polling = true;
  auto pindle = connectPindle(options);
  // Reads made in the first 45 ms find no reply yet. They must lead to another read, not to a
  // failure.
  pindle->delayReplies(45);
  bool renamed = false;
  ASSERT_TRUE(driver().rename("Study", [&renamed](bool ok) { renamed = ok; }));
  loop_->advance(200);
  EXPECT_TRUE(renamed);
}

TEST_F(BlueLinkTest, LearnWaitsAtNineAndFailsOnAnEmptyLength) {
  struct Case {
    const char* label;
    int64_t waitMs;
    std::optional<uint16_t> announced;
    Bytes timings;
    int expected;
  };
  const Bytes timings = SimPindle::encodeLearnedTimings({562, 281, 35, 35, 35, 105, 35, 4000});
  // 2049 is one more than the buffer holds. An announced length of 0 or 2049 ends the learn with a
  // failure although usable timings are scripted.
  const std::vector<Case> cases = {
      {"learned after 9s", 2000, std::nullopt, timings, 0},
      {"length 0", 300, 0, timings, MVIrDevice::kAccessoryFailed},
      {"length over the buffer", 300, 2049, timings, MVIrDevice::kAccessoryFailed},
  };
  for (const auto& c : cases) {
    MorvekBlueStd::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    auto pindle = connectPindle();
    pindle->scriptLearn(c.waitMs, 37000, c.timings, c.announced);
    std::vector<Completion> done;
    ASSERT_EQ(manager()->learnIR(20, recordInto(done)), 0) << c.label;
    // 50 ms before the scripted signal the learn must still be open; the next step goes 150 ms
    // past it.
    loop_->advance(c.waitMs - 50);
    EXPECT_TRUE(done.empty()) << c.label;
    loop_->advance(200);
    ASSERT_EQ(done.size(), 1u) << c.label;
    EXPECT_EQ(done[0].code, c.expected) << c.label;
    if (c.expected == 0) {
      ASSERT_TRUE(done[0].data);
      EXPECT_EQ(done[0].data->_freq, 37000);
    } else {
      EXPECT_EQ(pindle->commands().back(), 33) << c.label;
    }
    EXPECT_EQ(driver().state(), 1) << c.label;
  }
}

TEST_F(BlueLinkTest, APacketPastTheBufferIsNotKeptAndTheLearnTimesOut) {
  auto pindle = connectPindle();
  // 2048 announced; after 113 packets of 18 bytes (2034) the next one would
  // pass the end of the buffer.
  pindle->scriptLearn(0, 38000, Bytes(2060, 0x10), 2048);
  std::vector<Completion> done;
  ASSERT_EQ(driver().learnIR(15, recordInto(done)), 0);
  loop_->runUntilIdle();
  EXPECT_TRUE(done.empty());
  loop_->advance(15000);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].code, MVIrDevice::kAccessoryFailed);
  EXPECT_EQ(pindle->commands().back(), 33);
}

}  // namespace
}  // namespace emitters_test
