// SPDX-License-Identifier: GPL-3.0-or-later
// The socket registry's client ids and network map, and the socket endpoints.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/SocketEndpoints.h"
#include "support/TempDir.h"

namespace socket_registry_test {

// User defaults, the shared registry and the current endpoints are process-wide, so each test
// resets them on both sides and works in its own temporary directory. The tests then go through
// the shared registry and look at the stored map separately, to tell a change in memory from one
// that was saved.
class SocketRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The defaults come first because the registry takes its network map, and the endpoints their
    // overrides, from whatever store is in place when they are built.
    platform::UserDefaults::resetForTesting(dir_.str());
    MVWiFiSocketOutletHelper::resetForTesting();
    SocketEndpoints::resetForTesting();
  }
  void TearDown() override {
    MVWiFiSocketOutletHelper::resetForTesting();
    SocketEndpoints::resetForTesting();
    platform::UserDefaults::resetForTesting(dir_.str());
  }
  // An absent key becomes a JSON null, so a comparison fails cleanly instead of reading an empty
  // optional.
  static Json storedMap() {
    return platform::UserDefaults::standard().objectForKey("DeviceWiFiMap").value_or(Json());
  }

  testing_support::TempDir dir_;
};

TEST_F(SocketRegistryTest, ClientIdsAreKeptPerTokenAndFreshWithoutOne) {
  auto registry = MVWiFiSocketOutletHelper::sharedInstance();
  const std::string first = registry->getMQTTClientId("dev-a");
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
  EXPECT_EQ(registry->getMQTTClientId("dev-a"), first);
  EXPECT_NE(registry->getMQTTClientId("dev-b"), first);

  // The set drops duplicates: four rounds of two calls reach a size of 8 only if each id is
  // different.
  std::set<std::string> fresh;
  for (int i = 0; i < 4; ++i) {
    fresh.insert(registry->getMQTTClientId(""));
    fresh.insert(registry->getMQTTClientId(std::nullopt));
  }
  EXPECT_EQ(fresh.size(), 8u) << "an absent or empty token gets a new id every time";
  EXPECT_EQ(fresh.begin()->size(), 16u);
  // Handing out ids without a token must not disturb the one kept for dev-a.
  EXPECT_EQ(registry->getMQTTClientId("dev-a"), first);
}

TEST_F(SocketRegistryTest, NetworkMapIsStoredOnlyWithTokenAndName) {
  auto registry = MVWiFiSocketOutletHelper::sharedInstance();
  registry->updateDeviceWiFi("dev-a", "home");
  // updateDeviceWiFi saves at once; no syncDeviceWiFi call is needed after it.
  EXPECT_EQ(storedMap(), Json({{"dev-a", "home"}}));

  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::optional<std::string> wifi;
  };
  const std::vector<Case> unchanged = {
      {"no name", "dev-a", std::nullopt},
      {"empty name", "dev-a", ""},
      {"no token", std::nullopt, "office"},
      {"empty token", "", "office"},
  };
  for (const auto& c : unchanged) {
    SCOPED_TRACE(c.name);
    registry->updateDeviceWiFi(c.token, c.wifi);
    EXPECT_EQ(registry->deviceWiFiMap(), (std::map<std::string, std::string>{{"dev-a", "home"}}));
    EXPECT_EQ(storedMap(), Json({{"dev-a", "home"}}));
  }

  // The cloud client fills the map itself, then stores it.
  registry->deviceWiFiMap()["dev-b"] = "office";
  // The assignment above goes through the returned reference and changes memory only. Without this
  // call the stored map would still hold just dev-a.
  registry->syncDeviceWiFi();
  EXPECT_EQ(storedMap(), Json({{"dev-a", "home"}, {"dev-b", "office"}}));

  // A registry made later starts from the stored map, also after a restart.
  platform::UserDefaults::resetForTesting(dir_.str());
  // Reopening the store from the same directory and dropping the shared registry forces the next
  // sharedInstance() to load from what was written to disk.
  MVWiFiSocketOutletHelper::resetForTesting();
  EXPECT_EQ(MVWiFiSocketOutletHelper::sharedInstance()->deviceWiFiMap(),
            (std::map<std::string, std::string>{{"dev-a", "home"}, {"dev-b", "office"}}));
}

TEST_F(SocketRegistryTest, NetworkMapIgnoresEntriesThatAreNotText) {
  // The number under dev-b costs only that entry; dev-a is still loaded. A directly constructed
  // registry is enough here because the constructor does the loading.
  EXPECT_TRUE(platform::UserDefaults::standard().setDictionary("DeviceWiFiMap", Json{{"dev-a", "home"}, {"dev-b", 5}}));
  EXPECT_EQ(MVWiFiSocketOutletHelper().deviceWiFiMap(), (std::map<std::string, std::string>{{"dev-a", "home"}}));
}

TEST_F(SocketRegistryTest, EndpointsDefaultsAndOverrides) {
  const SocketEndpoints defaults = SocketEndpoints::defaults();
  EXPECT_EQ(defaults.brokerHost, "127.0.0.1");
  EXPECT_EQ(defaults.brokerPort, 1883);
  EXPECT_EQ(defaults.keepAliveSeconds, 30);
  EXPECT_EQ(defaults.coapPort, 5683);
  EXPECT_EQ(defaults.discoveryHost, "255.255.255.255");
  EXPECT_EQ(defaults.discoveryPort, 1025);
  // This first call also fixes the cached value, which the "read once, then kept" check below
  // depends on.
  EXPECT_EQ(SocketEndpoints::current(), defaults);

  SocketEndpoints expected = defaults;
  expected.brokerHost = "127.0.0.5";
  expected.brokerPort = 18830;
  expected.discoveryPort = 10250;
  // Each override is judged by itself. Port 70000 is above 65535, so coapPort stays 5683, the
  // empty host leaves the broadcast address, and keepAliveSeconds stays 30 because it cannot be
  // overridden, although it is a field. The three valid entries still apply.
  EXPECT_TRUE(platform::UserDefaults::standard().setDictionary(
      "SocketEndpoints", Json{{"brokerHost", "127.0.0.5"}, {"brokerPort", 18830}, {"coapPort", 70000},
                              {"discoveryHost", ""}, {"discoveryPort", 10250}, {"keepAliveSeconds", 5}}));
  EXPECT_EQ(SocketEndpoints::fromUserDefaults(), expected) << "bad port, empty host and unknown keys ignored";
  EXPECT_EQ(SocketEndpoints::current(), defaults) << "read once, then kept";
  SocketEndpoints::resetForTesting();
  EXPECT_EQ(SocketEndpoints::current(), expected);

  SocketEndpoints test = defaults;
  test.coapPort = 40000;
  SocketEndpoints::setCurrent(test);
  EXPECT_EQ(SocketEndpoints::current(), test);
  // JSON that is not an object overrides nothing. The result starts from the defaults and not from
  // the current endpoints, whose coapPort is 40000 at this point.
  EXPECT_EQ(SocketEndpoints::withOverrides(Json::array({1, 2})), defaults);
}

}  // namespace socket_registry_test
