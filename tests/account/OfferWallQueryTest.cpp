// SPDX-License-Identifier: GPL-3.0-or-later
// The offer wall's signed query: the values of this machine, the signed text
// in key order, its MD5, and the query with every value encoded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/OfferWallQuery.h"
#include "net/MVDoVavSdk.h"
#include "platform/DeviceFacts.h"
#include "platform/DeviceProfile.h"
#include "platform/NetworkInterfaces.h"
#include "platform/ProjectConstants.h"

namespace {

// Puts settable device facts and network interfaces in place of the real ones, so the signed text
// and its digest can be compared with fixed strings on whatever machine runs the tests.
class OfferWallQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    facts_->setSystemVersion("12 LTS");
    // The space and the ampersand are there on purpose. An unencoded "&" would cut the query in
    // two at this value, while the signed text has to keep both characters as they are.
    facts_->setModel("My Box & Co");
    platform::setDeviceFacts(facts_);
    platform::setNetworkInterfaces(interfaces_);
    // The first bytes are below 0x10 so that the padding shows: each byte gives two upper-case
    // digits and no separator, here 02005E10ABCD.
    interfaces_->setHardwareAddress(Bytes{0x02, 0x00, 0x5e, 0x10, 0xab, 0xcd});
    interfaces_->setIPv4Address("10.0.0.7");
    platform::setDeviceProfile(platform::DeviceProfile::phone());
  }
  void TearDown() override {
    platform::setDeviceFacts(nullptr);
    platform::setNetworkInterfaces(nullptr);
    platform::setDeviceProfile(platform::DeviceProfile::phone());
  }
  // The collected values with a fixed device id in "uid".
  OfferWallValues fixed(int64_t userId = 123) {
    // The collected uid ends in the id of the running machine, which would change the digest from
    // one machine to the next. Overwriting it with "123-dev" makes the signature a constant.
    OfferWallValues v = OfferWallQuery::collect(userId);
    v.uid = std::to_string(userId) + "-dev";
    return v;
  }

  std::shared_ptr<platform::SettableDeviceFacts> facts_ = std::make_shared<platform::SettableDeviceFacts>();
  std::shared_ptr<platform::SettableNetworkInterfaces> interfaces_ =
      std::make_shared<platform::SettableNetworkInterfaces>();
};

TEST_F(OfferWallQueryTest, TheSignedTextOrdersTheKeysAndTheQueryEncodesEveryValue) {
  const OfferWallValues v = fixed();
  EXPECT_EQ(v.app_id.size(), 32u);
  // The keys are sorted and the values left raw: "My Box & Co" keeps its spaces and ampersand. The
  // signature itself is not part of this text.
  EXPECT_EQ(OfferWallQuery::signedText(v),
            "app_id=5d3f8a2c9b1e4f6a8c7d0e2b4a6f8c1d&client_ip=10.0.0.7&device_name=My Box & Co&device_type=iPhone"
            "&f=2&idfa=00000000-0000-0000-0000-000000000000&isSearch=1&lad=1&mac=02005E10ABCD&net=wifi"
            "&openudid=6F9619FF-8B86-D011-B42D-00C04FC964FF&os_version=12 LTS&uid=123-dev");
  // Because this is a digest, a change of one character, or of the order of two keys, gives an
  // entirely different value. If it fails, look at the signed text checked above first.
  EXPECT_EQ(OfferWallQuery::signature(v), "a78904ca7aa2d6faee9e4517e5aebc5c");
  // The query has its own key order, unlike the signed text, and carries the digest as "key"
  // between openudid and f. A space becomes %20, not "+", and the ampersand becomes %26.
  EXPECT_EQ(OfferWallQuery::query(v),
            "app_id=5d3f8a2c9b1e4f6a8c7d0e2b4a6f8c1d&device_type=iPhone&os_version=12%20LTS&net=wifi"
            "&mac=02005E10ABCD&device_name=My%20Box%20%26%20Co&idfa=00000000-0000-0000-0000-000000000000&lad=1"
            "&client_ip=10.0.0.7&uid=123-dev&openudid=6F9619FF-8B86-D011-B42D-00C04FC964FF"
            "&key=a78904ca7aa2d6faee9e4517e5aebc5c&f=2&isSearch=1");
  // rfind with start 0 tests for a prefix. A base address with or without a closing slash must
  // give the same single slash before "ios".
  EXPECT_EQ(OfferWallQuery::url("http://127.0.0.1:9", v).rfind("http://127.0.0.1:9/ios/app/api?app_id=", 0), 0u);
  EXPECT_EQ(OfferWallQuery::url("http://127.0.0.1:9/", v),
            "http://127.0.0.1:9/ios/app/api?" + OfferWallQuery::query(v));
}

TEST_F(OfferWallQueryTest, TheValuesComeFromThisMachine) {
  struct Case {
    const char* name;
    std::optional<Bytes> mac;
    std::optional<std::string> ip;
    bool pad;
    std::string expectedMac;
    std::string expectedIp;
    std::string deviceType;
  };
  // A missing address is sent as the word "error". A hardware address that is unreadable or not
  // six bytes long becomes twelve zeros; three bytes 1, 2, 3 are not padded out to 010203000000.
  const std::vector<Case> cases = {
      {"phone", Bytes{0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5}, "192.168.0.2", false, "A0B1C2D3E4F5", "192.168.0.2",
       "iPhone"},
      {"pad preset", Bytes{0, 1, 2, 3, 4, 5}, "10.1.1.1", true, "000102030405", "10.1.1.1", "iPad"},
      {"no interface address", Bytes{0, 1, 2, 3, 4, 5}, std::nullopt, false, "000102030405", "error", "iPhone"},
      {"unreadable hardware address", std::nullopt, "10.1.1.1", false, "000000000000", "10.1.1.1", "iPhone"},
      {"short hardware address", Bytes{1, 2, 3}, "10.1.1.1", false, "000000000000", "10.1.1.1", "iPhone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty optional here makes the interface report that it has no readable address.
    interfaces_->setHardwareAddress(c.mac);
    interfaces_->setIPv4Address(c.ip);
    platform::setDeviceProfile(c.pad ? platform::DeviceProfile::pad() : platform::DeviceProfile::phone());
    const OfferWallValues v = OfferWallQuery::collect(123);
    EXPECT_EQ(v.mac, c.expectedMac);
    EXPECT_EQ(v.client_ip, c.expectedIp);
    EXPECT_EQ(v.device_type, c.deviceType);
    EXPECT_EQ(v.os_version, "12 LTS");
    EXPECT_EQ(v.device_name, "My Box & Co");
    EXPECT_EQ(v.openudid, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(v.uid, "123-" + MVDoVavSdk::getDeviceId());
    // Signed text and query carry the same values.
    EXPECT_NE(OfferWallQuery::signedText(v).find("client_ip=" + c.expectedIp + "&"), std::string::npos);
    EXPECT_NE(OfferWallQuery::query(v).find("&client_ip=" + c.expectedIp + "&"), std::string::npos);
    EXPECT_NE(OfferWallQuery::signedText(v).find("&mac=" + c.expectedMac + "&"), std::string::npos);
  }
  // No interface address: "error" is signed too.
  interfaces_->setHardwareAddress(Bytes{0x02, 0x00, 0x5e, 0x10, 0xab, 0xcd});
  interfaces_->setIPv4Address(std::nullopt);
  platform::setDeviceProfile(platform::DeviceProfile::phone());
  // The other inputs are back at their SetUp values, so the digest differs from the first test's
  // only through "error" standing in place of 10.0.0.7.
  EXPECT_EQ(OfferWallQuery::signature(fixed()), "a166deef69ac29e9452009190a268642");
}

TEST(NetworkInterfacesTest, TheDefaultRouteAndHardwareAddressAreRead) {
  // Laid out like the Linux route table. wlan0 and eth0 both have a default route (destination 0),
  // and eth0 wins with metric 100 against 600. down0 has metric 1 but lacks the "up" flag, so it
  // is passed over. The other eth0 row has a destination and is no default route.
  const std::string table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
      "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "eth0\t0000000A\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
      "down0\t00000000\t0100000A\t0000\t0\t0\t1\t00000000\t0\t0\t0\n";
  EXPECT_EQ(platform::defaultRouteInterface(table), "eth0");
  EXPECT_FALSE(platform::defaultRouteInterface("Iface\tDestination\n"));
  EXPECT_FALSE(platform::defaultRouteInterface(""));
  // Upper and lower case may be mixed, and the line end that a system file puts after the address
  // is accepted.
  EXPECT_EQ(platform::parseHardwareAddress("02:00:5e:10:AB:cd\n"), (Bytes{0x02, 0x00, 0x5e, 0x10, 0xab, 0xcd}));
  // In turn: empty, five pairs, wrong separator, a letter that is no hex digit, and seven pairs. A
  // partly readable address gives no value, not a shortened one.
  for (const char* bad : {"", "02:00:5e:10:ab", "02-00-5e-10-ab-cd", "0g:00:5e:10:ab:cd", "02:00:5e:10:ab:cd:ef"})
    EXPECT_FALSE(platform::parseHardwareAddress(bad)) << bad;
}

}  // namespace
