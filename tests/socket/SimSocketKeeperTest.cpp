// SPDX-License-Identifier: GPL-3.0-or-later
// What socket-sim keeps across a restart: the simulated socket renamed and
// switched through its streams protocol, written down, and a socket started
// again on the same file in a temporary folder, read back through the same
// protocol.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletSwitchStatus.h"
#include "socket/sim/SimSocketDevice.h"
#include "socket/sim/SimSocketKeeper.h"
#include "support/TempDir.h"

namespace sim_socket_keeper_test {

using Util = MVWiFiSocketOutletResponseUtil;

constexpr const char* kToken = "sim-token-1";

// The socket as socket-sim starts it, with what the file kept laid over it.
void start(SimSocketDevice& device, const SimSocketKeeper& keeper) {
  device.edit([&](SimSocketState& s) {
    s.name = "MorVek Socket";
    s.version = "MV_SOCKET_V29";
    s.power = 1;
    keeper.restore(s);
  });
}

struct Seen {
  std::string name;
  std::string version;
  std::vector<int32_t> switches;  // power, USB, repeat
};

// What the app reads from the socket: its record (stream 200) and its switches.
Seen read(SimSocketDevice& device) {
  const MVWiFiSocketOutletPayloadUtil payloads("user-1");
  Seen seen;
  const std::string record = device.handleRequest(payloads.getDeviceInfo()).reply;
  Util::onGetDeviceInfo(Util::readStreams(record), [&](int32_t c, auto info) {
    EXPECT_EQ(c, 0);
    if (info) seen.version = info->_version.value_or("");
  });
  // The reader shows the socket's fixed display name: the name the socket
  // holds is read from the record itself.
  const Json reply = Json::parse(record, nullptr, false);
  if (reply.is_object() && reply.contains("streams") && !reply["streams"].empty()) {
    Json value = reply["streams"][0].value("value", Json());
    if (value.is_string()) value = Json::parse(value.get<std::string>(), nullptr, false);
    if (value.is_object() && value.contains("name") && value["name"].is_string()) seen.name = value["name"].get<std::string>();
  }
  Util::onGetSwicthStatus(Util::readStreams(device.handleRequest(payloads.getSwicthStatus()).reply),
                          [&](int32_t c, auto status) {
                            EXPECT_EQ(c, 0);
                            if (status) seen.switches = {status->_power, status->_usb, status->_repeat};
                          });
  return seen;
}

int32_t code(SimSocketDevice& device, const std::string& request) {
  int32_t result = 99;
  Util::onGetResponse(Util::readStreams(device.handleRequest(request).reply), [&](int32_t c) { result = c; });
  return result;
}

TEST(SimSocketKeeperTest, TheNameAndSwitchesOutliveARestart) {
  testing_support::TempDir folder;
  const auto file = folder / "socket-sim.json";
  const MVWiFiSocketOutletPayloadUtil payloads("user-1");
  {
    // The first run: a new socket, renamed and switched as the panel does.
    SimSocketKeeper keeper(file);
    SimSocketDevice device(kToken);
    start(device, keeper);
    const Seen fresh = read(device);
    EXPECT_EQ(fresh.name, "MorVek Socket");
    EXPECT_EQ(fresh.switches, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_TRUE(keeper.keep(device.state())) << "the start-up state is written down";
    EXPECT_FALSE(keeper.keep(device.state())) << "nothing changed: not written again";
    EXPECT_EQ(code(device, payloads.setDeviceName("Desk lamp")), 0);
    EXPECT_EQ(code(device, payloads.setSwicth(1302, 0)), 0);
    EXPECT_EQ(code(device, payloads.setSwicth(1301, 1)), 0);
    EXPECT_EQ(code(device, payloads.setSwicth(1303, 1)), 0);
    device.edit([](SimSocketState& s) { s.version = "MV_SOCKET_V30"; });  // as after an accepted upgrade
    EXPECT_TRUE(keeper.keep(device.state()));
  }
  // The restart: a new socket object and a new reading of the same file.
  SimSocketKeeper keeper(file);
  SimSocketDevice device(kToken);
  start(device, keeper);
  const Seen again = read(device);
  EXPECT_EQ(again.name, "Desk lamp");
  EXPECT_EQ(again.version, "MV_SOCKET_V30");
  EXPECT_EQ(again.switches, (std::vector<int32_t>{0, 1, 1}));
  EXPECT_FALSE(keeper.keep(device.state())) << "restored as kept";
}

TEST(SimSocketKeeperTest, WhatTheFileHoldsBesideTheSocket) {
  testing_support::TempDir folder;
  const auto file = folder / "socket-sim.json";
  struct Case {
    const char* name;
    std::optional<std::string> text;  // the file's text; none: no file
  };
  for (const Case& c : {Case{"no file", std::nullopt}, Case{"not JSON", "{\"socket\": "},
                        Case{"not an object", "[1, 2]"}, Case{"a socket part of another shape", R"({"socket": 5})"}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    if (c.text) std::ofstream(file, std::ios::binary) << *c.text;
    // Nothing kept: the socket starts as new, and what is set is written whole.
    SimSocketKeeper keeper(file);
    SimSocketDevice device(kToken);
    start(device, keeper);
    const Seen fresh = read(device);
    EXPECT_EQ(fresh.name, "MorVek Socket");
    EXPECT_EQ(fresh.switches, (std::vector<int32_t>{1, 0, 0}));
    keeper.set({{"token", kToken}, {"names", {{kToken, "Lamp"}}}});
    EXPECT_TRUE(keeper.keep(device.state()));
    const SimSocketKeeper reread(file);
    EXPECT_EQ(reread.value("token"), Json(kToken));
    EXPECT_EQ(reread.value("names"), (Json{{kToken, "Lamp"}}));
    EXPECT_EQ(reread.value("socket")["name"], Json("MorVek Socket"));
    EXPECT_TRUE(reread.value("grants").is_null());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  }
}

}  // namespace sim_socket_keeper_test
