// SPDX-License-Identifier: GPL-3.0-or-later
// The route-based reachability answer and the utilities' view of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "net/MVNetUtil.h"
#include "platform/LinuxReachability.h"
#include "support/TempDir.h"

namespace {

// Writes small copies of the kernel's route tables and interface flags into a temporary directory
// and asks a LinuxReachability pointed at them for its answer. interface() and routes() set the
// scene, and reachable() reads it. The interfaces stay in place while the tables are replaced row
// by row.
class RouteTables : public ::testing::Test {
 protected:
  void interface(const std::string& name, const std::string& flags) {
    std::filesystem::create_directories(dir_ / "net" / name);
    std::ofstream(dir_ / "net" / name / "flags") << flags << "\n";
  }
  void routes(const std::string& v4, const std::string& v6) {
    // Like the kernel's files, the IPv4 table has a heading line and the IPv6 table has none, so
    // empty arguments still leave a well-formed pair. Opening a stream truncates its file, so no
    // route from the previous row remains.
    std::ofstream(dir_ / "route") << "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
                                  << v4;
    std::ofstream(dir_ / "ipv6_route") << v6;
  }
  bool reachable() const {
    // A new object for each question, so no answer can carry over from the row before.
    platform::LinuxReachability r((dir_ / "route").string(), (dir_ / "ipv6_route").string(),
                                  (dir_ / "net").string());
    return r.isReachable();
  }
  testing_support::TempDir dir_;
};

TEST_F(RouteTables, DefaultRouteOnAnUpInterface) {
  // Bit 0x1 means up and bit 0x8 loopback: 0x1003 is up, 0x1002 is down, and 0x9 is up but
  // loopback.
  interface("eth0", "0x1003");
  interface("lo", "0x9");
  interface("down0", "0x1002");
  struct Case {
    const char* name;
    std::string v4;
    std::string v6;
    bool reachable;
  };
  const std::string v6Default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
      "00000400 00000001 00000000 00000003 eth0\n";
  // A default route has an all-zero destination and mask (for IPv6, prefix length 00). It counts
  // when its interface is up and isn't loopback, so the down0 and lo rows fail although their
  // routes have the right form.
  const std::vector<Case> cases = {
      {"ipv4 default on eth0", "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "", true},
      {"only a local subnet", "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", "", false},
      {"default on a down interface", "down0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "", false},
      {"default on loopback", "lo\t00000000\t00000000\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "", false},
      {"ipv6 default", "", v6Default, true},
      {"no tables", "", "", false},
  };
  for (const auto& c : cases) {
    routes(c.v4, c.v6);
    EXPECT_EQ(reachable(), c.reachable) << c.name;
  }
}

TEST(NetUtilReachability, FollowsTheInstalledAnswer) {
  // With no answer installed the utilities report no connection.
  platform::setReachability(nullptr);
  EXPECT_FALSE(MVNetUtil::isConnectedToNetwork());
  auto sim = std::make_shared<platform::SimReachability>(true);
  platform::setReachability(sim);
  EXPECT_TRUE(MVNetUtil::isConnectedToNetwork());
  // The change is made on the object already installed, so the utilities must ask it again on each
  // call and not keep the first answer.
  sim->setReachable(false);
  EXPECT_FALSE(MVNetUtil::isConnectedToNetwork());
  // The installed answer is shared by the whole process and must not reach later tests.
  platform::setReachability(nullptr);
}

}  // namespace

#include "net/ServiceEndpoints.h"

namespace {

TEST(ServiceEndpointsTest, DefaultsStayOnThisMachineAndCanBeOverridden) {
  const ServiceEndpoints d = ServiceEndpoints::defaults();
  for (const std::string& base : {d.user, d.remote, d.official, d.guide, d.forum, d.video})
    EXPECT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
  EXPECT_EQ(d.official, "http://127.0.0.1:8080/iquendarofficial/services/");
  EXPECT_EQ(d.guide, "http://127.0.0.1:8080/epg/shmv/tv/");

  // The base comes without a closing slash. Each service adds its own path to it, which for video
  // and offerwall is a lone slash.
  const ServiceEndpoints fake = ServiceEndpoints::allAt("http://127.0.0.1:4321");
  EXPECT_EQ(fake.user, "http://127.0.0.1:4321/iquendar/services/");
  EXPECT_EQ(fake.video, "http://127.0.0.1:4321/");
  EXPECT_EQ(d.offerwall, "http://127.0.0.1/");
  EXPECT_EQ(fake.offerwall, "http://127.0.0.1:4321/");

  // Overrides replace a whole address, not just the host. The number given for "user" isn't text,
  // so that entry keeps its default.
  const ServiceEndpoints over = ServiceEndpoints::withOverrides(
      Json{{"guide", "http://127.0.0.1:9/g/"}, {"user", 5}, {"offerwall", "http://127.0.0.1:7/"}});
  EXPECT_EQ(over.guide, "http://127.0.0.1:9/g/");
  EXPECT_EQ(over.offerwall, "http://127.0.0.1:7/");
  EXPECT_EQ(over.user, d.user);
}

}  // namespace
