// SPDX-License-Identifier: GPL-3.0-or-later
// The registry's MQTT client ids (one per socket for the life of the process,
// a fresh one for every unknown socket) and its network map (mirrored in the
// user default "DeviceWiFiMap").
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <string>

#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "support/TempDir.h"

namespace {

// Checks what the socket registry singleton hands out for a token: a client id, and the network
// the socket was last seen on. Each test starts with user defaults pointed at a temporary folder
// and the old registry dropped, so nothing from an earlier test is read. The instance is dropped
// again before the folder goes away, because the singleton outlives the fixture.
class SocketRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(dir_.str());
    MVWiFiSocketOutletHelper::resetForTesting();
  }
  void TearDown() override { MVWiFiSocketOutletHelper::resetForTesting(); }

  testing_support::TempDir dir_;
};

TEST_F(SocketRegistryTest, ClientIdsLastPerTokenAndAreFreshWithoutOne) {
  auto helper = MVWiFiSocketOutletHelper::sharedInstance();
  const std::regex shape("[0-9a-f]{16}");
  const std::string first = helper->getMQTTClientId(std::string("token-a"));
  EXPECT_TRUE(std::regex_match(first, shape)) << first;
  EXPECT_EQ(helper->getMQTTClientId(std::string("token-a")), first);
  EXPECT_NE(helper->getMQTTClientId(std::string("token-b")), first);
  for (const std::optional<std::string>& none : {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(none ? "empty" : "absent");
    const std::string a = helper->getMQTTClientId(none);
    EXPECT_TRUE(std::regex_match(a, shape)) << a;
    // The same blank argument must give a new id on each call. An MQTT broker disconnects the
    // earlier client when a second connects with the same id, so two unknown sockets must not
    // share one.
    EXPECT_NE(helper->getMQTTClientId(none), a);
  }
  EXPECT_EQ(MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(std::string("token-a")), first);
}

TEST_F(SocketRegistryTest, NetworkMapChangesOnlyWithTokenAndNameAndIsReadBackAtCreation) {
  auto helper = MVWiFiSocketOutletHelper::sharedInstance();
  helper->updateDeviceWiFi(std::string("t1"), std::string("HomeNet"));
  // Taken after the one valid update, so the loop below can show that refused updates change
  // neither the map in memory nor its stored copy.
  const auto stored = platform::UserDefaults::standard().objectForKey("DeviceWiFiMap");
  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::optional<std::string> wifi;
  };
  for (const Case& c : {Case{"no name", "t1", std::nullopt}, Case{"empty name", "t1", ""},
                        Case{"no token", std::nullopt, "Other"}, Case{"empty token", "", "Other"}}) {
    SCOPED_TRACE(c.name);
    helper->updateDeviceWiFi(c.token, c.wifi);
    EXPECT_EQ(helper->deviceWiFiMap(), (std::map<std::string, std::string>{{"t1", "HomeNet"}}));
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey("DeviceWiFiMap"), stored);
  }

  // Written past the registry, which is then dropped: "t2" can reach the new instance only by
  // being read from the defaults.
  platform::UserDefaults::standard().setDictionary("DeviceWiFiMap", Json{{"t1", "HomeNet"}, {"t2", "Office"}});
  MVWiFiSocketOutletHelper::resetForTesting();
  EXPECT_EQ(MVWiFiSocketOutletHelper::sharedInstance()->deviceWiFiMap(),
            (std::map<std::string, std::string>{{"t1", "HomeNet"}, {"t2", "Office"}}));
}

}  // namespace
