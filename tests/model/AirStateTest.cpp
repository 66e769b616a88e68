// SPDX-License-Identifier: GPL-3.0-or-later
// The air-conditioner state: its packet, the encoder record and the defaults.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/MVAdvancedAirRemoteParam.h"
#include "model/MVAirRemoteState.h"
#include "model/RecordFakes.h"

namespace {

// Checks the air-conditioner state in its three outward forms: the 19-byte packet, the encoder
// record with narrower fields, and JSON. One known cooling state and its packet serve as the
// reference for both directions and as the base for the refused and altered variants. A state made
// for a remote starts with usable defaults and a wind mask taken from the remote's keys, whereas
// one read from JSON starts at zero.
const Bytes kPacket = {0x00, 0x14, 0x1A, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                       0x00, 0x01, 0x2C, 0x03, 0x40, 0x00, 0x03, 0x00, 0x00};

// Matches kPacket byte by byte: power 1 and mode 4 share 0x14, 26 degrees is 0x1A, and wind amount
// 4 with direction 2 gives 0x42. The two-byte values are high byte first: protocol 300 is 01 2C,
// key 832 is 03 40 and click count 3 is 00 03.
MVAirRemoteState coolingState() {
  MVAirRemoteState s;
  s._power = 1;
  s._mode = 4;
  s._temp = 26;
  s._wind_amount = 4;
  s._wind_dir = 2;
  s._light = 1;
  s._protocol = 300;
  s._current_key = 832;
  s._click_count = 3;
  s._timer_value = 0;
  return s;
}

TEST(AirStateTest, PacketBothWays) {
  const MVAirRemoteState state = coolingState();
  EXPECT_EQ(state.toSocketOutletPacket(), kPacket);

  auto back = MVAirRemoteState::fromSocketOutletPacket(kPacket);
  ASSERT_TRUE(back);
  Json expected = state.toJsonObject();
  // The remote id does not take part in the packet round trip; the other exported fields must come
  // back equal.
  expected.erase("remote_id");
  EXPECT_EQ(back->toJsonObject(), expected);
}

// A packet needs at least 19 bytes and a first byte of 0. Bytes after the nineteenth are ignored,
// so the 20-byte case writes back as the plain packet.
TEST(AirStateTest, PacketsThatAreRefused) {
  Bytes shortPacket(kPacket.begin(), kPacket.end() - 1);
  Bytes wrongKind = kPacket;
  wrongKind[0] = 1;
  Bytes longer = kPacket;
  longer.push_back(0xFF);
  struct Case {
    std::string what;
    std::optional<Bytes> packet;
    bool read;
  };
  const std::vector<Case> cases = {
      {"absent", std::nullopt, false},   {"empty", Bytes{}, false},   {"18 bytes", shortPacket, false},
      {"first byte 1", wrongKind, false}, {"20 bytes", longer, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto state = MVAirRemoteState::fromSocketOutletPacket(c.packet);
    EXPECT_EQ(state != nullptr, c.read);
    if (state) {
      EXPECT_EQ(state->toSocketOutletPacket(), kPacket);
    }
  }
}

TEST(AirStateTest, PacketKeepsEightBitsOfEachNibblePair) {
  MVAirRemoteState s;
  s._power = 1;
  // The halves are combined by OR: 0x10 for power with 0x1F stays 0x1F, where a sum would give
  // 0x2F. The protocol keeps its low 16 bits, 0x2345.
  s._mode = 0x1F;  // spills into the high half
  s._protocol = 0x12345;
  const Bytes packet = s.toSocketOutletPacket();
  EXPECT_EQ(packet[1], 0x1F);
  EXPECT_EQ(packet[11], 0x23);
  EXPECT_EQ(packet[12], 0x45);
}

// Too large values wrap and are not clamped: protocol 70000 - 65536 = 4464 and temperature 276 -
// 256 = 20. Key 883 passes unchanged, so its field is wider than a byte.
TEST(AirStateTest, EncoderRecordTakesValuesModuloTheFieldWidth) {
  MVAirRemoteState s = coolingState();
  s._protocol = 70000;
  s._current_key = 883;
  s._temp = 256 + 20;
  s._mute = 1;
  const ir::air_state c = s.toCAirState();
  EXPECT_EQ(c.protocol, 4464);
  EXPECT_EQ(c.current_key, 883);
  EXPECT_EQ(c.click_count, 3);
  EXPECT_EQ(c.power, 1);
  EXPECT_EQ(c.mode, 4);
  EXPECT_EQ(c.temp, 20);
  EXPECT_EQ(c.wind_amount, 4);
  EXPECT_EQ(c.wind_dir, 2);
  EXPECT_EQ(c.light, 1);
  EXPECT_EQ(c.mute, 1);
  // The byte fields as one array, in order.
  EXPECT_EQ(c.values[0], c.power);
  EXPECT_EQ(c.values[2], c.temp);
  EXPECT_EQ(c.values[16], c.light);
  EXPECT_EQ(c.values[18], c.mute);
}

TEST_F(RecordTest, NewStateOfARemote) {
  struct Case {
    std::string what;
    std::vector<int32_t> keyTypes;
    int32_t mask;
  };
  // Each direction key adds its own bit. 870 and 835 together give 5, and 834 adds 2 to make 7;
  // the order of the keys does not matter.
  const std::vector<Case> cases = {
      {"870 and 835", {800, 870, 835}, 5},
      {"all direction keys", {834, 835, 870}, 7},
      {"no direction keys", {800, 811, 812}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::shared_ptr<MVIrKey>> keys;
    for (int32_t type : c.keyTypes) keys.push_back(makeKey(type));
    // The remote itself gets just an id; its keys are found in the record store under that id.
    store.keys["r1"] = keys;
    auto remote = std::make_shared<MVRemote>();
    remote->_id = "r1";
    auto state = MVAirRemoteState::stateWithRemote(remote);
    EXPECT_EQ(state->_wind_mask, c.mask);
    EXPECT_EQ(state->_remote_id, "r1");
    const Json json = state->toJsonObject();
    const Json expected = Json::parse(R"({"wind_mask":0,"protocol":0,"current_key":0,"last_key":0,
        "click_count":0,"timer_value":0,"power":0,"mode":0,"temp":26,"wind_amount":4,"wind_dir":0,
        "wind_hor":0,"wind_ver":0,"super_mode":0,"sleep":0,"aid_hot":0,"timer":0,"temp_disp":3,
        "power_saving":0,"anion":0,"comfort":0,"fresh_air":0,"light":1,"wet":0,"mute":0})");
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      // The mask depends on the keys and was checked above; the other defaults are the same for
      // each remote.
      if (it.key() == "wind_mask") continue;
      EXPECT_EQ(json.at(it.key()), it.value()) << it.key();
    }
  }
}

// Reading JSON does not apply the defaults of a new remote state: light is 0 here and not 1, wind
// amount 0 and not 4. Exporting and reading again must not change anything.
TEST(AirStateTest, PlainStateIsAllZeroAndReadsItsJson) {
  auto state = MVAirRemoteState::objectWithDictionary(Json{{"temp", 22}, {"remote_id", "r"}});
  EXPECT_EQ(state->_temp, 22);
  EXPECT_EQ(state->_light, 0);
  EXPECT_EQ(state->_wind_amount, 0);
  auto back = MVAirRemoteState::objectWithDictionary(state->toJsonObject());
  EXPECT_EQ(back->toJsonObject(), state->toJsonObject());
}

// Compares the whole object, so an additional exported member would fail as well as a wrong value.
TEST(AirStateTest, AdvancedParameterIsOnFromCreation) {
  MVAdvancedAirRemoteParam param;
  const nlohmann::json exported = param.toJsonObject();  // member order does not matter
  EXPECT_EQ(exported, nlohmann::json::parse(R"({"power":1,"mode":0,"temp":0,"wind_amount":0})"));
}

}  // namespace
