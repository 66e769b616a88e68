// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel's decisions: heartbeats and switch-status answers applied
// to a socket, the firmware check and the firmware known to the process, the
// temperature pick from the sensor history, sockets made from the cloud list
// and the section bookkeeping after removals.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProjectConstants.h"
#include "socket/SocketPanelRules.h"

namespace socket_panel_rules_test {

using namespace socketpanel;

// Feeds hand-made messages, versions, readings and cloud entries to the panel's rule functions and
// checks what they return. The two apply functions change the socket passed in and return a mask
// of the views to redraw, with 0 when nothing visible changed. The other rules answer from their
// arguments alone, except for the known firmware, which is static state shared by the whole
// process and so is reset around its test.
std::shared_ptr<MVWiFiSocketOutletHeartBeatData> beat(int32_t id, int32_t value) {
  auto data = std::make_shared<MVWiFiSocketOutletHeartBeatData>();
  data->_id = id;
  data->_value = value;
  return data;
}

// USB is off while power and repeat are on, so the cases can show changes in both directions. Each
// case takes a new socket, as the rules modify it.
MVWiFiSocketOutlet connectedOn() {
  MVWiFiSocketOutlet socket;
  socket._connectState = kPowerOn;
  socket._power = true;
  socket._usb = false;
  socket._repeat = true;
  socket._deviceTemp = 23.6f;
  return socket;
}

TEST(SocketPanelRules, HeartbeatsChangeWhatDiffersAndNameTheViews) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<MVWiFiSocketOutletHeartBeatData>> data;
    uint32_t mask;
    int32_t state;
    bool power, usb, repeat;
    float temp;
  };
  // Stream 1302 is power, 1301 USB, 1303 repeat, and 300 the temperature in tenths, so 240 becomes
  // 24.0 and -50 becomes -5.0. A value of 236 must count as equal to the stored 23.6f; compared
  // with the double 23.6 it would look like a change. Several changes in one heartbeat are joined
  // into one mask, and only power moves the connect state.
  const std::vector<Case> cases{
      {"power off", {beat(1302, 0)}, kMaskHeader, kPowerOff, false, false, true, 23.6f},
      {"power on again is no change", {beat(1302, 1)}, 0, kPowerOn, true, false, true, 23.6f},
      {"usb on", {beat(1301, 1)}, kMaskUsb, kPowerOn, true, true, true, 23.6f},
      {"repeat off", {beat(1303, 0)}, kMaskRepeat, kPowerOn, true, false, false, 23.6f},
      {"same temperature in tenths", {beat(300, 236)}, 0, kPowerOn, true, false, true, 23.6f},
      {"new temperature", {beat(300, 240)}, kMaskTemperature, kPowerOn, true, false, true, 24.0f},
      {"ignored streams", {beat(1300, 0), beat(1304, 0), beat(301, 999)}, 0, kPowerOn, true, false, true, 23.6f},
      {"several at once", {beat(1302, 0), beat(1301, 1), beat(300, -50)},
       kMaskHeader | kMaskUsb | kMaskTemperature, kPowerOff, false, true, true, -5.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto socket = connectedOn();
    EXPECT_EQ(applyHeartbeat(socket, c.data), c.mask);
    EXPECT_EQ(socket._connectState, c.state);
    EXPECT_EQ(socket._power, c.power);
    EXPECT_EQ(socket._usb, c.usb);
    EXPECT_EQ(socket._repeat, c.repeat);
    EXPECT_FLOAT_EQ(socket._deviceTemp, c.temp);
  }
}

TEST(SocketPanelRules, SwitchStatusTakesReportedValuesAndPowerOffShowsOnTheHeader) {
  struct Case {
    const char* name;
    // A value of -1 means the answer did not report that switch, and the socket keeps what it had.
    int32_t power, usb, repeat;
    uint32_t mask;
    int32_t state;
  };
  // The socket starts connected, on, USB off, repeat on.
  const std::vector<Case> cases{
      {"nothing reported", -1, -1, -1, 0, kPowerOn},
      {"same values", 1, 0, 1, 0, kPowerOn},
      {"usb and repeat changed", 1, 1, 0, kMaskUsb | kMaskRepeat, kPowerOn},
      {"power off", 0, -1, -1, kMaskHeader, kPowerOff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto socket = connectedOn();
    MVWiFiSocketOutletSwitchStatus status;
    status._power = c.power;
    status._usb = c.usb;
    status._repeat = c.repeat;
    EXPECT_EQ(applySwitchStatus(socket, status), c.mask);
    EXPECT_EQ(socket._connectState, c.state);
  }
  // A socket already off is shown off even when nothing changed.
  auto off = connectedOn();
  // Power is now off while the connect state still says on. An answer that reports nothing must
  // still settle this, which is why the header bit is expected without any switch changing.
  off._power = false;
  MVWiFiSocketOutletSwitchStatus none;
  EXPECT_EQ(applySwitchStatus(off, none), kMaskHeader);
  EXPECT_EQ(off._connectState, kPowerOff);
}

TEST(SocketPanelRules, FirmwareUpgradeIsDueOnlyForAKnownOlderVersion) {
  EXPECT_TRUE(needsFirmwareUpgrade(29, 30));
  EXPECT_TRUE(needsFirmwareUpgrade(1, 30));
  // Zero and negative versions mean the installed firmware is not known, and no upgrade is offered
  // for them although they are below 30.
  EXPECT_FALSE(needsFirmwareUpgrade(0, 30));
  EXPECT_FALSE(needsFirmwareUpgrade(30, 30));
  EXPECT_FALSE(needsFirmwareUpgrade(31, 30));
  EXPECT_FALSE(needsFirmwareUpgrade(-3, 30));
}

TEST(SocketPanelRules, TheCloudNamesNewerFirmwareOnlyWithACompleteAnswer) {
  Firmware::resetForTesting();
  EXPECT_EQ(Firmware::latestFirmwareVersion(), 30);
  EXPECT_EQ(Firmware::latestFirmwareUrl(), std::string(project::kDefaultSocketFirmwareUrl));
  // Each of these four answers fails on one point only: the code is not 10000, the version is 0,
  // the address is missing, or the address is empty. Version 31 would be newer than 30, so it is
  // not the version that holds back the other three.
  Firmware::takeAnswer(10001, 31, "http://127.0.0.1/a.bin");
  Firmware::takeAnswer(10000, 0, "http://127.0.0.1/a.bin");
  Firmware::takeAnswer(10000, 31, std::nullopt);
  Firmware::takeAnswer(10000, 31, "");
  EXPECT_EQ(Firmware::latestFirmwareVersion(), 30);
  Firmware::takeAnswer(10000, 32, "http://127.0.0.1/b.bin");
  EXPECT_EQ(Firmware::latestFirmwareVersion(), 32);
  EXPECT_EQ(Firmware::latestFirmwareUrl(), "http://127.0.0.1/b.bin");
  // Puts the defaults back for later tests in this process. The checks above are non-fatal, so
  // this line is reached even when one of them fails.
  Firmware::resetForTesting();
}

std::shared_ptr<MVWiFiSocketOutletSensorData> reading(int32_t type, int32_t value, std::optional<std::string> at) {
  auto data = std::make_shared<MVWiFiSocketOutletSensorData>();
  data->_type = type;
  data->_value = value;
  data->_at = std::move(at);
  return data;
}

TEST(SocketPanelRules, TemperatureIsTheNewestTemperatureReading) {
  EXPECT_FALSE(newestTemperature({}).has_value());
  EXPECT_FALSE(newestTemperature({reading(2, 300, "2026-12-12 10:00:00")}).has_value());
  // The pick is 235 in tenths, so 23.5. A later reading replaces the pick only if its time is
  // strictly newer, and entries with a missing or unreadable time are passed over however high
  // their value.
  const auto picked = newestTemperature({
      reading(1, 220, "2026-12-12 10:00:00"),
      reading(1, 235, "2026-12-12 10:05:00"),
      reading(2, 999, "2026-12-12 10:09:00"),  // not a temperature
      reading(1, 240, "2026-12-12 10:05:00"),  // same time: the first stays
      reading(1, 500, "yesterday"),            // time unreadable
      reading(1, 510, std::nullopt),
  });
  ASSERT_TRUE(picked.has_value());
  EXPECT_FLOAT_EQ(*picked, 23.5f);
}

TEST(SocketPanelRules, CloudEntriesBecomeUnconnectedSockets) {
  MVWiFiSocketOutletAuthDevice unnamed;
  unnamed._device_token = "tok-1";
  unnamed._device_name = "";
  unnamed._remote_id = "77";
  unnamed._group = 1;
  auto first = socketFromAuthDevice(unnamed);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->_token, "tok-1");
  EXPECT_EQ(first->_name, "Morvek智能遥控插座");
  EXPECT_EQ(first->_id, "77");
  EXPECT_EQ(first->_group, 1);
  EXPECT_EQ(first->_connectState, kNotConnected);

  MVWiFiSocketOutletAuthDevice named;
  named._device_token = "tok-2";
  named._device_name = "Desk";
  named._group = 2;
  auto second = socketFromAuthDevice(named);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->_name, "Desk");
  EXPECT_FALSE(second->_id.has_value());

  // The token is required: without one, or with an empty one, the result is null even though a
  // name is given, so callers must test the pointer.
  MVWiFiSocketOutletAuthDevice tokenless;
  tokenless._device_name = "Lost";
  EXPECT_EQ(socketFromAuthDevice(tokenless), nullptr);
  tokenless._device_token = "";
  EXPECT_EQ(socketFromAuthDevice(tokenless), nullptr);
}

TEST(SocketPanelRules, SectionsFollowRemovals) {
  // The first argument is the current section and the second the removed one. Removing an earlier
  // section shifts the current one down, removing the current one leaves none, and removing a
  // later one changes nothing.
  EXPECT_EQ(sectionAfterRemoval(2, 0), 1);
  EXPECT_EQ(sectionAfterRemoval(2, 2), kNoSection);
  EXPECT_EQ(sectionAfterRemoval(1, 2), 1);
  EXPECT_EQ(sectionAfterRemoval(kNoSection, 0), kNoSection);
  // The second argument is the number of sections, so an index equal to it is already out of
  // range.
  EXPECT_TRUE(isValidSection(0, 1));
  EXPECT_FALSE(isValidSection(1, 1));
  EXPECT_FALSE(isValidSection(-1, 3));
  EXPECT_FALSE(isValidSection(kNoSection, 3));
}

}  // namespace socket_panel_rules_test
