// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt Bluetooth adapter's mappings: characteristic flags to property
// bits, adapter host mode to central state, device address to identifier.
#include <gtest/gtest.h>

#include <QLowEnergyCharacteristic>

#include "platform/qt/QtBle.h"

namespace {

namespace qb = platform::qtble;

TEST(QtBleMapping, QtFlagsMapOneToOneOntoPropertyBits) {
  struct Case {
    int flags;
    uint32_t bits;
  };
  using C = QLowEnergyCharacteristic;
  const std::vector<Case> cases = {
      {C::Read, platform::kBlePropRead},
      {C::WriteNoResponse, platform::kBlePropWriteWithoutResponse},
      {C::Write, platform::kBlePropWrite},
      {C::Notify, platform::kBlePropNotify},
      {C::Indicate, platform::kBlePropIndicate},
      {C::Write | C::WriteNoResponse, 0x0C},
      {C::Broadcasting | C::WriteSigned | C::ExtendedProperty, 0},
      {C::Unknown, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(qb::propertyBits(c.flags), c.bits) << c.flags;
}

TEST(QtBleMapping, HostModeGivesTheCentralState) {
  struct Case {
    bool valid;
    int hostMode;
    int state;
  };
  const std::vector<Case> cases = {
      {false, 1, platform::kBleStateUnsupported},
      {true, 0, platform::kBleStatePoweredOff},
      {true, 1, platform::kBleStatePoweredOn},
      {true, 2, platform::kBleStatePoweredOn},
      {true, 3, platform::kBleStatePoweredOn},
  };
  for (const auto& c : cases) EXPECT_EQ(qb::centralStateFor(c.valid, c.hostMode), c.state) << c.hostMode;
}

TEST(QtBleMapping, TheIdentifierIsAStableUuidOfTheAddress) {
  // A version-5 UUID (URL namespace) of the upper-case address, computed
  // with another tool.
  EXPECT_EQ(qb::identifierForAddress("AA:BB:CC:DD:EE:FF"), "8149A8B6-DD39-5634-B889-0F930BA5D6BB");
  EXPECT_EQ(qb::identifierForAddress("aa:bb:cc:dd:ee:ff"), "8149A8B6-DD39-5634-B889-0F930BA5D6BB");
  EXPECT_NE(qb::identifierForAddress("AA:BB:CC:DD:EE:00"), qb::identifierForAddress("AA:BB:CC:DD:EE:FF"));
}

}  // namespace
