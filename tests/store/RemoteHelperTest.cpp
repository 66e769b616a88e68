// SPDX-License-Identifier: GPL-3.0-or-later
// Key press to codes: toggle halves of ordinary keys, codes of protocol air
// conditioners made from the changed state, and learned air-conditioner
// codes chosen to fit the state.
#include <gtest/gtest.h>

#include "irengine/IrCodeBlob.h"
#include "irengine/ac/AirEncoder.h"
#include "model/MVMachine.h"
#include "model/MVRemoteUtil.h"
#include "net/MVNetUtil.h"
#include "store/MVRemoteHelper.h"

namespace {

using CodePtr = std::shared_ptr<MVInfrared>;
using KeyPtr = std::shared_ptr<MVIrKey>;
using StatePtr = std::shared_ptr<MVAirRemoteState>;

// For learned air conditioners the remarks hold a temperature and functionType the mode, or on (0)
// and off (1) for the power key; for ordinary keys the remarks name the toggle half. The default
// blob is a filler for tests that compare pointers and do not decode it.
CodePtr code(const std::string& remarks, int functionType = 0, Bytes blob = {1, 2, 3}) {
  auto c = std::make_shared<MVInfrared>();
  c->_id = MVNetUtil::newStringId();
  c->_remarks = remarks;
  c->_functionType = functionType;
  c->_infraredValue = std::move(blob);
  return c;
}

// With protocol 0 the key answers from its own codes. With protocol 1 the air-conditioner tests
// give it no codes at all, since they are made from the state.
KeyPtr key(int keyType, std::vector<CodePtr> codes, int protocol = 0) {
  auto k = std::make_shared<MVIrKey>();
  k->_id = MVNetUtil::newStringId();
  k->_keyType = keyType;
  k->_protocol = protocol;
  k->setInfrareds(std::move(codes));
  return k;
}

// Machine type 2 is used for the air conditioners here and type 1 for ordinary remotes. The model
// id is set only for tests in which the template matters.
std::shared_ptr<MVRemote> remote(std::vector<KeyPtr> keys, int machineType = 1, const char* modelId = nullptr) {
  auto r = std::make_shared<MVRemote>();
  r->_id = MVNetUtil::newStringId();
  if (modelId) r->_model_id = modelId;
  auto m = std::make_shared<MVMachine>();
  m->_machineType = machineType;
  r->setMachine(m);
  r->setKeys(std::move(keys));
  return r;
}

// The common starting point: on, cool (4), 26 degrees, last key 811. It must stay in step with c26
// below, which builds the expected encoder input for the same setting.
StatePtr cool26() {
  auto s = std::make_shared<MVAirRemoteState>();
  s->_protocol = 1;
  s->_power = 1;
  s->_mode = 4;
  s->_temp = 26;
  s->_wind_amount = 4;
  s->_current_key = 811;
  return s;
}

// The timings a code's blob decodes to.
std::vector<int32_t> decoded(const std::optional<Bytes>& blob) {
  // A missing blob and one that does not decode both give an empty list. Only the first n entries
  // are copied, because the array may be larger than what was filled.
  if (!blob) return {};
  ir::IrTimingArray a;
  const int n = ir::ir_blob_to_timings(*blob, a);
  return n > 0 ? std::vector<int32_t>(a.entries.begin(), a.entries.begin() + n) : std::vector<int32_t>{};
}

// The timings of the code the encoder makes for a state.
std::vector<int32_t> encoded(ir::air_state s) {
  // The expected timings also go through the blob and back, so that both sides of a comparison
  // have passed the same conversion.
  uint32_t carrier = 0;
  ir::IrTimingArray t;
  ir::IrBlobBuffer blob;
  const int len = ir::encode_air_state(s, carrier, t, blob);
  return decoded(ir::ir_blob_data(blob, len));
}

// The power defaults to on because the helper changes the state first and encodes afterwards: a
// press that switches on is encoded with power 1.
ir::air_state c26(int key, int power = 1) {
  ir::air_state s;
  s.protocol = 1;
  s.power = static_cast<uint8_t>(power);
  s.mode = 4;
  s.temp = 26;
  s.wind_amount = 4;
  s.current_key = static_cast<int16_t>(key);
  return s;
}

// The bytes of the first frame a state encodes to.
std::vector<uint8_t> firstFrame(const ir::air_state& s) {
  const ir::AirFrames f = ir::air_frames(s);
  if (f.count == 0) return {};
  const auto sent = f.frame[0].sent();
  return {sent.begin(), sent.end()};
}

class RemoteHelperTest : public ::testing::Test {
 protected:
  // Each test gets its own helper, so toggle marks and sending turns left by one test cannot reach
  // the next.
  MVRemoteHelper helper;
};

}  // namespace

TEST(RemoteHelperSingle, HandedOutOnce) {
  EXPECT_NE(MVRemoteUtil::getRemoteHelper(), nullptr);
  EXPECT_EQ(MVRemoteUtil::getRemoteHelper(), MVRemoteHelper::shared());
}

// ---- ordinary keys ----------------------------------------------------------------

TEST_F(RemoteHelperTest, ToggleHalvesAlternatePerRemote) {
  // The halves are marked in mixed case on purpose: "a" and "A" must count as the same half.
  auto a1 = code("A"), b1 = code("b");
  auto a2 = code("a"), b2 = code("B");
  auto k1 = key(809, {a1, b1});
  auto k2 = key(807, {a2, b2});
  auto r = remote({k1, k2});
  auto other = remote({key(809, {code("A"), code("B")})});

  // The first press sends the B half, the second A. The third press is on another key and sends B,
  // as the alternation continues across the keys of one remote.
  EXPECT_EQ(*helper.fetchRemoteInfrared(r, k1), std::vector<CodePtr>{b1});
  EXPECT_EQ(*helper.fetchRemoteInfrared(r, k1), std::vector<CodePtr>{a1});
  EXPECT_EQ(*helper.fetchRemoteInfrared(r, k2), std::vector<CodePtr>{b2}) << "the mark is the remote's";
  EXPECT_EQ(helper.remoteToggleState[*r->_id], MVRemoteHelper::kMarkB);
  // A second remote starts with its own mark.
  auto first = helper.fetchRemoteInfrared(other, (*other->keys())[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)[0]->_remarks, "B");
}

TEST_F(RemoteHelperTest, KeysWithoutHalvesAndLayoutKeys) {
  auto plain1 = code(""), plain2 = code("x");
  // Neither remark names a half, so all the codes of the key go out together.
  auto plain = key(809, {plain1, plain2});
  auto single = code("A");
  auto layout = key(2001, {single});
  auto r = remote({plain, layout});

  EXPECT_EQ(*helper.fetchRemoteInfrared(r, plain), (std::vector<CodePtr>{plain1, plain2}));
  // A press that toggles would have left kMarkB after the first call, so this shows that the mark
  // was not flipped.
  EXPECT_EQ(helper.remoteToggleState[*r->_id], MVRemoteHelper::kMarkA) << "the mark is left";
  // The layout key's only code is marked A and is sent all the same, although a first toggling
  // press would ask for B.
  EXPECT_EQ(*helper.fetchRemoteInfrared(r, layout), std::vector<CodePtr>{single});

  // A missing remote, a missing key and a key without codes give no result rather than an empty
  // list.
  EXPECT_FALSE(helper.fetchRemoteInfrared(nullptr, plain));
  EXPECT_FALSE(helper.fetchRemoteInfrared(r, nullptr));
  EXPECT_FALSE(helper.fetchRemoteInfrared(r, key(809, {})));
  auto air = key(800, {code("")}, 1);
  EXPECT_FALSE(helper.fetchRemoteInfrared(remote({air}, 2, MVRemoteUtil::kAirNoScreenTemplateId), air))
      << "a multi-state air conditioner";
}

// ---- protocol air conditioners -------------------------------------------------------

TEST_F(RemoteHelperTest, OffIgnoresKeysButTheStateMovesOn) {
  auto mode = key(832, {}, 1);
  auto r = remote({mode}, 2);
  auto s = cool26();
  s->_power = 0;
  // Nothing is sent while the unit is off, yet the press still moves the mode from 4 to 2 and is
  // remembered as the current key.
  EXPECT_FALSE(helper.fetchAirRemoteInfrared(r, mode, s));
  EXPECT_EQ(s->_mode, 2);
  EXPECT_EQ(s->_current_key, 832);
}

TEST_F(RemoteHelperTest, PowerOnReplaysTheLastSettingKey) {
  auto power = key(800, {}, 1);
  auto r = remote({power}, 2);
  auto s = cool26();
  s->_power = 0;
  // Key 832 was the last setting key before the unit went off. Switching on sends the power frame,
  // then repeats 832 without applying it again: the second frame still has mode 4, not 2. The
  // current key ends as 832, so a later power-on could replay it too.
  s->_current_key = 832;
  auto codes = helper.fetchAirRemoteInfrared(r, power, s);
  ASSERT_TRUE(codes);
  ASSERT_EQ(codes->size(), 2u);
  // The expected side comes from the encoder, so this checks the state that was handed over; the
  // literal frames further down pin the encoder's own output.
  EXPECT_EQ(decoded((*codes)[0]->_infraredValue), encoded(c26(800)));
  EXPECT_EQ((*codes)[0]->_keyType, 800);
  EXPECT_EQ(decoded((*codes)[1]->_infraredValue), encoded(c26(832)));
  EXPECT_EQ((*codes)[1]->_keyType, 832);
  EXPECT_EQ(s->_current_key, 832);
  EXPECT_EQ(s->_power, 1);
  // The power frame, then the state frame of the replayed mode key.
  EXPECT_EQ(firstFrame(c26(800)), (std::vector<uint8_t>{0xDF, 0x20, 0x67, 0x98, 0x3C, 0xC3}));
  EXPECT_EQ(firstFrame(c26(832)), (std::vector<uint8_t>{0xEF, 0x10, 0x65, 0x9A, 0x3C, 0xC3}));

  auto fresh = cool26();
  fresh->_power = 0;
  // With the power key as current key and no last key there is no setting to repeat, so one code
  // is sent.
  fresh->_current_key = 800;
  fresh->_last_key = 0;
  auto only = helper.fetchAirRemoteInfrared(r, power, fresh);
  ASSERT_TRUE(only);
  EXPECT_EQ(only->size(), 1u);
}

TEST_F(RemoteHelperTest, TemperatureUpStopsAt31) {
  auto up = key(811, {}, 1);
  auto r = remote({up}, 2);
  auto s = cool26();
  s->_temp = 31;
  // A press at the upper limit still counts and still sends a code; only the temperature stands
  // still.
  s->_click_count = 5;
  auto codes = helper.fetchAirRemoteInfrared(r, up, s);
  ASSERT_TRUE(codes);
  ASSERT_EQ(codes->size(), 1u);
  ir::air_state expected = c26(811);
  expected.temp = 31;
  EXPECT_EQ(decoded((*codes)[0]->_infraredValue), encoded(expected));
  EXPECT_EQ(s->_temp, 31);
  EXPECT_EQ(s->_click_count, 6);
}

TEST_F(RemoteHelperTest, TimerRoad) {
  auto timer = key(876, {}, 1);
  auto s = cool26();
  s->_click_count = 3;
  s->_last_key = 832;
  // Zero minutes sends nothing and must not make the timer key the current one.
  EXPECT_FALSE(helper.fetchAirTimerInfrared(timer, s, 0));
  EXPECT_EQ(s->_timer, 0);
  EXPECT_EQ(s->_current_key, 811);

  auto codes = helper.fetchAirTimerInfrared(timer, s, 90);
  ASSERT_TRUE(codes);
  ASSERT_EQ(codes->size(), 1u);
  EXPECT_EQ((*codes)[0]->_keyType, 876);
  // The timer code carries the switch, the 90 and the unchanged click count. Unlike a normal
  // press, setting the timer leaves the click count at 3 and the last key at 832.
  ir::air_state expected = c26(876);
  expected.timer = 1;
  expected.timer_value = 90;
  expected.click_count = 3;
  EXPECT_EQ(decoded((*codes)[0]->_infraredValue), encoded(expected));
  EXPECT_EQ(s->_timer_value, 90);
  EXPECT_EQ(s->_click_count, 3);
  EXPECT_EQ(s->_last_key, 832);
  // Only the timer key is accepted here, even with a valid state and time.
  EXPECT_FALSE(helper.fetchAirTimerInfrared(key(811, {}, 1), s, 90));
}

TEST_F(RemoteHelperTest, SocketTaskPicksTheKeyOfTheWantedState) {
  auto r = remote({key(800, {}, 1), key(811, {}, 1), key(832, {}, 1)}, 2, MVRemoteUtil::kAirWithScreenTemplateId);
  struct Case {
    int power, mode, key;
  };
  // The state starts on, in cool. Wanted power off picks 800; otherwise the wanted mode decides,
  // cool (4) and heat (3) giving the temperature key 811, and modes 2 and 0 the mode key 832. The
  // wanted temperature is stored in the off case too.
  for (const Case& c : std::vector<Case>{{0, 4, 800}, {1, 4, 811}, {1, 3, 811}, {1, 2, 832}, {1, 0, 832}}) {
    auto s = cool26();
    auto p = std::make_shared<MVAdvancedAirRemoteParam>();
    p->_power = c.power;
    p->_mode = c.mode;
    p->_temp = 24;
    auto codes = helper.fetchAirRemoteInfrared(r, s, p);
    ASSERT_TRUE(codes);
    EXPECT_EQ(s->_current_key, c.key) << c.power << "/" << c.mode;
    EXPECT_EQ(s->_temp, 24);
  }
}

// ---- learned air conditioners --------------------------------------------------------

TEST_F(RemoteHelperTest, LearnedTemperatureStaysWithinItsCodes) {
  std::vector<CodePtr> cool;
  // The codes span 18 to 28 degrees in cool only, so the limits depend on the mode: in heat the
  // maximum falls back to 31.
  for (int t = 18; t <= 28; ++t) cool.push_back(code(std::to_string(t), 4));
  auto up = key(811, cool);
  auto r = remote({up}, 2);
  auto s = cool26();
  s->_protocol = 0;
  s->_temp = 28;
  EXPECT_EQ(MVRemoteHelper::getAirMaxTemp(s, up), 28);
  EXPECT_EQ(MVRemoteHelper::getAirMinTemp(s, up), 18);
  s->_mode = 3;
  EXPECT_EQ(MVRemoteHelper::getAirMaxTemp(s, up), 31) << "no heat codes";
  s->_mode = 4;

  auto codes = helper.fetchAirRemoteInfrared(r, up, s);
  ASSERT_TRUE(codes);
  // At 28 a further press up finds no higher code, so the state stays and the code for 28 is
  // repeated.
  EXPECT_EQ(*codes, std::vector<CodePtr>{cool.back()});
  EXPECT_EQ(s->_temp, 28);
}

TEST_F(RemoteHelperTest, LearnedTemperatureDownTriesLowerSettings) {
  struct Case {
    int temp;            // before the press
    int sentRemark;      // the code answered
    int tempAfter;
  };
  // Cool codes for 20, 22 and 24 only: a press lowers the temperature until it
  // meets one; below the lowest code the state is raised to it.
  const std::vector<Case> cases = {
      {26, 24, 24},  // 25 has no code, the second attempt finds 24
      {23, 22, 22},
      {21, 20, 20},
      {20, 20, 20},  // at the minimum: the state stays and its code goes out
      {18, 20, 20},  // below every code
  };
  for (const Case& c : cases) {
    // Key and codes are made anew for each row, so an earlier row's press cannot influence which
    // code is sent.
    std::vector<CodePtr> cool;
    for (int t : {20, 22, 24}) cool.push_back(code(std::to_string(t), 4));
    auto down = key(812, cool);
    auto r = remote({down}, 2);
    auto s = cool26();
    s->_protocol = 0;
    s->_temp = c.temp;
    auto codes = helper.fetchAirRemoteInfrared(r, down, s);
    ASSERT_TRUE(codes) << c.temp;
    ASSERT_EQ(codes->size(), 1u) << c.temp;
    EXPECT_EQ((*codes)[0]->_remarks, std::optional<std::string>(std::to_string(c.sentRemark))) << c.temp;
    EXPECT_EQ(s->_temp, c.tempAfter) << c.temp;
  }
}

TEST_F(RemoteHelperTest, LearnedPowerOnRepeatsTheLastSettingCode) {
  auto on = code("", 0), off = code("", 1);
  // Two of the three codes are near misses: cool24 has the right mode but the wrong temperature,
  // heat26 the reverse. Only cool26code fits the state on both counts.
  auto cool24 = code("24", 4), cool26code = code("26", 4), heat26 = code("26", 3);
  auto power = key(800, {on, off});
  auto mode = key(832, {cool24, heat26, cool26code});
  auto r = remote({power, mode}, 2);

  // A learned air conditioner that is off, in cool at `temp`, whose last
  // pressed key was `lastPressed`.
  auto switchedOff = [](int lastPressed, int temp) {
    auto s = cool26();
    s->_protocol = 0;
    s->_power = 0;
    s->_current_key = lastPressed;
    s->_temp = temp;
    return s;
  };

  // Power on after the mode key sends the on code and the mode key's code for
  // the current mode and temperature.
  auto s = switchedOff(832, 26);
  EXPECT_EQ(*helper.fetchAirRemoteInfrared(r, power, s), (std::vector<CodePtr>{on, cool26code}));
  // The state was changed in place, so the next press of the same key starts from on and means
  // off.
  EXPECT_EQ(s->_power, 1);
  // Power off sends only the off code.
  EXPECT_EQ(*helper.fetchAirRemoteInfrared(r, power, s), std::vector<CodePtr>{off});
  // No code of the last key fits the state, or nothing was pressed before:
  // only the on code.
  EXPECT_EQ(*helper.fetchAirRemoteInfrared(r, power, switchedOff(832, 30)), std::vector<CodePtr>{on});
  // The last key was the power key itself, so there is no setting code to repeat.
  EXPECT_EQ(*helper.fetchAirRemoteInfrared(r, power, switchedOff(800, 26)), std::vector<CodePtr>{on});
}

TEST_F(RemoteHelperTest, LearnedModeSearchesOnToASettingWithACode) {
  auto autoCode = code("", 0), coolCode = code("25", 4);
  auto mode = key(832, {autoCode, coolCode});
  auto r = remote({mode}, 2);
  auto s = cool26();
  s->_protocol = 0;
  s->_mode = 4;  // the press makes it dry
  auto codes = helper.fetchAirRemoteInfrared(r, mode, s);
  ASSERT_TRUE(codes);
  // Mode 2 has no code and the cool code is for 25 while the state is at 26. The search therefore
  // goes on to mode 0, whose code names no temperature, and the state keeps that mode.
  EXPECT_EQ(*codes, std::vector<CodePtr>{autoCode});
  EXPECT_EQ(s->_mode, 0);
}

TEST_F(RemoteHelperTest, DirectionKeysUndoThePressAndSendInTurn) {
  auto c1 = code("", 0), c2 = code("", 0);
  // Each type gets a new key with a new id, so its turn starts at c1 although the helper is the
  // same.
  for (int type : {834, 835, 870}) {
    auto k = key(type, {c1, c2});
    auto r = remote({k}, 2);
    auto s = cool26();
    s->_protocol = 0;
    // A copy by value, since the presses below work on the shared state object and a second
    // pointer would show the same changes.
    auto before = *s;
    // Two codes in turn give c1, c2, c1. The wind fields must end as they began, as the choice
    // follows the turn and not the state.
    EXPECT_EQ(*helper.fetchAirRemoteInfrared(r, k, s), std::vector<CodePtr>{c1}) << type;
    EXPECT_EQ(*helper.fetchAirRemoteInfrared(r, k, s), std::vector<CodePtr>{c2}) << type;
    EXPECT_EQ(*helper.fetchAirRemoteInfrared(r, k, s), std::vector<CodePtr>{c1}) << type;
    EXPECT_EQ(s->_wind_hor, before._wind_hor);
    EXPECT_EQ(s->_wind_ver, before._wind_ver);
    EXPECT_EQ(s->_wind_dir, before._wind_dir);
  }
}

TEST_F(RemoteHelperTest, CodesInTurnAndTheEmptyKey) {
  auto c1 = code("1"), c2 = code("2"), c3 = code("3");
  auto k = key(833, {c1, c2, c3});
  std::vector<CodePtr> sent;
  // Four presses on three codes show the wrap: the fourth sends c1 again. An empty key has nothing
  // to take turns with and gives no result, as does a missing one.
  for (int i = 0; i < 4; ++i) sent.push_back(helper.findAirInfraredByKey(k)->at(0));
  EXPECT_EQ(sent, (std::vector<CodePtr>{c1, c2, c3, c1}));
  EXPECT_FALSE(helper.findAirInfraredByKey(key(833, {})));
  EXPECT_FALSE(helper.findAirInfraredByKey(nullptr));
}

TEST(RemoteHelperState, KeyPressesChangeTheState) {
  auto s = cool26();
  // The press moves cool (4) on to mode 2, and the previous current key, 811, becomes the last
  // key.
  MVRemoteHelper::adjustAirState(s, key(832, {}, 1));
  EXPECT_EQ(s->_mode, 2);
  EXPECT_EQ(s->_last_key, 811);
  // Keys 882 and 883 set a whole preset in one press instead of stepping one field: 882 gives cool
  // at 26, 883 heat at 22.
  MVRemoteHelper::adjustAirState(s, key(882, {}, 1));
  EXPECT_EQ(s->_mode, 4);
  EXPECT_EQ(s->_temp, 26);
  EXPECT_EQ(s->_wind_dir, 2);
  EXPECT_EQ(s->_light, 1);
  MVRemoteHelper::adjustAirState(s, key(883, {}, 1));
  EXPECT_EQ(s->_mode, 3);
  EXPECT_EQ(s->_temp, 22);
  // Three presses so far, each counted once, the presets included.
  EXPECT_EQ(s->_click_count, 3);
  MVRemoteHelper::adjustAirState(s, key(800, {}, 1));
  EXPECT_EQ(s->_power, 0);
  // A missing state must be tolerated; the test passes if the call returns.
  MVRemoteHelper::adjustAirState(nullptr, key(800, {}, 1));
  EXPECT_FALSE(MVRemoteHelper::loadAirCodes(nullptr));
}
