// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner operations of the code database facade: codes from a
// state, protocol names, per-protocol facts of remote ids, narrowing a
// recognised code down to a brand's remotes, and toggle-code repair.
#include <algorithm>

#include "../IrFrameTestUtil.h"
#include "IrDbTestUtil.h"
#include "irengine/AirDerivedTemplates.h"
#include "irengine/AirRecognitionTable.h"
#include "irengine/IrFrame.h"
#include "irengine/ac/AirEncoder.h"
#include "irengine/ac/AirRegistry.h"
#include "model/MVMachine.h"
#include "net/MVNetUtil.h"

using namespace irdbtest;

namespace {

// Base state for the encoder calls in this file. Only the protocol varies, so differences between
// two answers come from the protocol.
ir::air_state c26(int protocol) {
  ir::air_state s;
  s.protocol = static_cast<uint16_t>(protocol);
  s.power = 1;
  s.mode = 4;
  s.temp = 26;
  s.wind_amount = 4;
  s.current_key = 811;
  return s;
}

// Encodes a frame the way a learned code is stored. If no data comes back the result is an empty
// Bytes value, so a failed encoding shows up later as a failed comparison and not as an exception
// here.
Bytes blobOf(const ir::IrFrame& frame) {
  ir::IrBlobBuffer blob;
  const int len = ir::ir_frame_to_blob(&frame, blob);
  return ir::ir_blob_data(blob, len).value_or(Bytes{});
}

// "1" repeated, with `insert` written at `at`.
std::string textWith(size_t length, const std::string& insert = "", size_t at = 0) {
  std::string s(length, '1');
  // Overwrites characters instead of inserting them, so the text keeps its length as long as the
  // pattern fits. textWith(67, "00001010", 30) is still 67 symbols long, with the pattern at
  // positions 30 to 37.
  if (!insert.empty()) s.replace(at, insert.size(), insert);
  return s;
}

// A template-501 code (35 + 32 symbols).
Bytes airBlob(const std::string& text) { return blobOf(ir::IrFrame(501, text)); }

// The first valid protocol ids of the dispatch table between 19 and 678.
std::vector<uint16_t> someProtocols(size_t n) {
  // Ids are taken from the dispatch table in table order instead of being written out, so the
  // tests follow the table when it changes. Fewer than n ids come back if the range holds fewer.
  std::vector<uint16_t> out;
  for (uint16_t id : ir::kAirDispatchIds)
    if (id > 18 && id < 679 && out.size() < n) out.push_back(id);
  return out;
}

}  // namespace

// ---- codes from a state -----------------------------------------------------

TEST_F(IrDbTest, AirCodeOfAStateIsAFreshRecordOfTheEncodedSignal) {
  const ir::air_state s = c26(1);
  auto code = db_->getAirCode(&s);
  ASSERT_TRUE(code);
  // The key type is taken from the state's current_key, which c26 sets to 811.
  EXPECT_EQ(code->_keyType, 811);
  EXPECT_EQ(code->_functionType, -9999);
  EXPECT_EQ(code->_remarks.value_or("?"), "");
  EXPECT_EQ(code->_priority, 0);
  EXPECT_EQ(code->_ir_mark, 0);
  EXPECT_EQ(code->_freq, 0);
  ASSERT_TRUE(code->_id);
  EXPECT_FALSE(code->_id->empty());
  // A second call with the same state must give a record with another id, so callers can store
  // both without a clash.
  EXPECT_NE(db_->getAirCode(&s)->_id, code->_id);

  // The bytes decode to the protocol's timings (lead 5996/-7319, 549 marks).
  const auto t = timingsOf(code->_infraredValue);
  // The encoder's own timings serve as the reference, so the comparison covers the step from
  // timings to stored bytes and back.
  const auto expected = ir::air_timings(s);
  ASSERT_GT(t.size(), 4u);
  // A difference of up to 16 is accepted between the decoded durations and those of the encoder.
  EXPECT_NEAR(t[0], expected.entries[0], 16);
  EXPECT_NEAR(t[1], expected.entries[1], 16);
  EXPECT_NEAR(t[2], 549, 16);
}

// Three outcomes are kept apart: a protocol with its own carrier fills _freq, a protocol without
// an encoder gives a record that has no signal, and a null state gives no record at all.
TEST_F(IrDbTest, AirCodeCarrierAndProtocolsWithoutCode) {
  const ir::air_state p21 = c26(21);
  auto code21 = db_->getAirCode(&p21);
  ASSERT_TRUE(code21);
  EXPECT_EQ(code21->_freq, 39500);
  EXPECT_TRUE(code21->_infraredValue);

  const ir::air_state p19 = c26(19);
  auto code19 = db_->getAirCode(&p19);
  ASSERT_TRUE(code19) << "a protocol without encoder still answers a record";
  // The missing signal is an absent value and not an empty byte string, so callers can test the
  // optional itself.
  EXPECT_FALSE(code19->_infraredValue);
  EXPECT_EQ(code19->_freq, 0);

  EXPECT_FALSE(db_->getAirCode(nullptr));
}

// ---- protocol names ---------------------------------------------------------

TEST_F(IrDbTest, ProtocolNameOfALearnedCode) {
  // Four bytes in the usual NEC layout, where the second and fourth are the complements of the
  // first and third: 0x10 and 0xEF together give 0xFF.
  const Bytes nec = blobOf(ir::IrFrame(2, irtest::bitText({0x00, 0xFF, 0x10, 0xEF})));
  EXPECT_EQ(db_->getIRPName(nec, 1), "uPD6121G");
  EXPECT_EQ(db_->getIRPName(airBlob(textWith(67, "00001010", 3)), 2), "格力9");
  // An empty, absent or unreadable code gives an empty name, so the caller gets a string in each
  // of these cases.
  EXPECT_EQ(db_->getIRPName(Bytes{}, 1), "");
  EXPECT_EQ(db_->getIRPName(std::nullopt, 2), "");
  EXPECT_EQ(db_->getIRPName(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 1), "");
}

// ---- per-protocol facts of remote ids ----------------------------------------

class AirRemoteIdTest : public IrDbTest {
 protected:
  static constexpr int kGroup = 1;  // the second air-conditioner group
  // Adds one group to the shared fixture. It is appended, so it has index kGroup only while the
  // fixture itself holds a single group in this collection.
  ir::IrDbTables makeTables() override {
    auto t = fixtureTables();
    ir::IrDbGroup g{1, 2, kAcme, 0, {}, {}};
    g.members = {25,  53,  84,  155, 185, 200, 289, 320, 328, 336, 467, 468, 498,
                 507, 687, 726, 728, 732, 733, 744, 751, 755};
    // The count is derived from the list, so adding a protocol above can't leave the two out of
    // step.
    g.countOrSubId = static_cast<uint16_t>(g.members.size());
    t.collection(0, 2)->groups.push_back(g);
    return t;
  }
  // Builds the id without checking that the group lists the protocol or that the group exists. The
  // tests below use this to make ids that must be refused.
  static std::string airId(int protocol, int group = kGroup) { return id0(2, group, protocol, kAcme); }
};

// The masks in this table fit in five bits. 726 has all five set (31), 53 lacks only the lowest
// (30), and 84 has just bits 2 and 4 (20).
TEST_F(AirRemoteIdTest, ModeMaskByProtocol) {
  const std::vector<std::pair<int, uint32_t>> rows = {
      {53, 30},  {84, 20},  {732, 20}, {155, 26}, {185, 22}, {200, 18}, {289, 14}, {320, 15}, {328, 16},
      {336, 6},  {467, 3},  {468, 7},  {498, 21}, {507, 23}, {687, 28}, {733, 29}, {755, 25}, {726, 31},
  };
  for (const auto& [protocol, mask] : rows) {
    EXPECT_EQ(db_->getAirRemoteModeMask(airId(protocol)), mask) << protocol;
  }
}

TEST_F(AirRemoteIdTest, IdsWithoutAnAirProtocolHaveNoMask) {
  // Each id fails at a different stage of the lookup, from no text at all to a well-formed id
  // whose protocol is not in the group. Both queries must answer with their neutral value, 0 and
  // false.
  const std::vector<std::optional<std::string>> ids = {
      std::nullopt,
      std::string(),
      std::string("not an id"),
      id0(1, 0, 0, kSony),       // a TV
      airId(53, 7),              // a group past the air-conditioner groups
      id0(2, kGroup, 53, 60),    // a brand past the brand table
      airId(54),                 // a protocol the group does not list
  };
  for (const auto& id : ids) {
    EXPECT_EQ(db_->getAirRemoteModeMask(id), 0u) << id.value_or("nil");
    EXPECT_FALSE(db_->isAirRemoteSinglePower(id)) << id.value_or("nil");
  }
}

// 744 and 751 lie on either side of the limit of 750.
TEST_F(AirRemoteIdTest, SinglePowerOnlyForValidProtocolsUpTo750) {
  const std::vector<std::pair<int, bool>> rows = {{25, true}, {744, true}, {751, false}, {728, false}};
  for (const auto& [protocol, single] : rows) {
    EXPECT_EQ(db_->isAirRemoteSinglePower(airId(protocol)), single) << protocol;
  }
  EXPECT_FALSE(db_->isAirRemoteSinglePower(id0(2, 0, 1, kOther)));
  // The group does list 728, so this zero shows that membership alone is not enough: the protocol
  // must be valid too.
  EXPECT_EQ(db_->getAirRemoteModeMask(airId(728)), 0u) << "728 is not a valid protocol";
}

// ---- name and remotes ---------------------------------------------------------

class AirNameAndRemotesTest : public IrDbTest {
 protected:
  // The order matters: makeTables() reads protocols_ through p(), so the ids must be chosen before
  // the base SetUp runs. The recognition table also uses p() and is installed last.
  void SetUp() override {
    protocols_ = someProtocols(4);
    IrDbTest::SetUp();
    ir::AirRecognitionTable table;
    // Patterns are found by index, so the list is made long enough for entries 1 and 11. The
    // others stay empty.
    table.patterns.resize(12);
    table.patterns[1] = "00001010";
    table.patterns[11] = ir::kAirRecognitionMarker;
    table.marker = ir::kAirRecognitionMarker;
    // A row holds the protocol, the pattern index (0 for none), up to five templates and whether
    // the marker is required. The row of p(1) has 501 in second place, so a match there shows that
    // the search goes past the first template.
    table.rows = {
        {p(0), 0, {501, 0, 0, 0, 0}, false},   // no pattern
        {p(1), 1, {630, 501, 0, 0, 0}, false}, // pattern 1
        {p(2), 0, {501, 0, 0, 0, 0}, true},    // needs the marker
        {p(3), 0, {777, 0, 0, 0, 0}, false},   // another template
    };
    recognition_ = std::make_unique<ir::ScopedAirRecognitionTable>(std::move(table));
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp, so the replaced recognition table is gone before
    // the base fixture is torn down.
    recognition_.reset();
    IrDbTest::TearDown();
  }
  ir::IrDbTables makeTables() override {
    auto t = fixtureTables();
    t.brands.push_back({1u << 2, 0, 900, "brand-air", "air", "Air", "air", "air"});
    // The new brand's index is read after the push, so it stays right if the fixture gains brands.
    // lastGroup_ is found the same way.
    brand_ = static_cast<int>(t.brands.size()) - 1;
    auto& groups = t.collection(0, 2)->groups;
    // The brand's first group lists protocol 1 only; its last lists 0 to 3.
    groups.push_back({1, 2, static_cast<uint16_t>(brand_), 1, {p(1)}, {}});
    // p(1) is listed in both groups of the brand. The expected ids use lastGroup_, so the test
    // also fixes which of the two groups an answer must come from.
    groups.push_back({1, 2, static_cast<uint16_t>(brand_), 4, {p(0), p(1), p(2), p(3)}, {}});
    lastGroup_ = static_cast<int>(groups.size()) - 1;
    return t;
  }
  uint16_t p(size_t i) const { return protocols_[i]; }
  std::string remoteId(size_t i) const { return id0(2, lastGroup_, p(i), brand_); }
  // A missing answer becomes the one entry "<nil>", so a failed comparison can tell it from an
  // empty list.
  std::vector<std::string> answer(const std::string& text, std::optional<std::string> brand = "brand-air") {
    return db_->getAirIRPNameAndRemotes(airBlob(text), brand).value_or(std::vector<std::string>{"<nil>"});
  }

  std::vector<uint16_t> protocols_;
  int brand_ = 0;
  int lastGroup_ = 0;
  // Held by pointer so that TearDown can end the replacement at a chosen moment instead of leaving
  // it to the destructor.
  std::unique_ptr<ir::ScopedAirRecognitionTable> recognition_;
};

// The first part of a 501 text is 35 symbols long, and the start of the pattern decides. At 30 it
// covers positions 30 to 37 and still counts, while at 40 it doesn't. The filler is made of ones
// only, so it can't complete a pattern by accident, and p(3) is never expected because its
// template is 777.
TEST_F(AirNameAndRemotesTest, RowsPassByPatternPositionAndMarker) {
  const std::string name = "格力9";
  const std::string marker = ir::kAirRecognitionMarker;
  struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> ids;
  };
  const std::vector<Case> cases = {
      {"pattern in the first part", textWith(67, "00001010", 10), {0, 1}},
      {"pattern ending past the first part", textWith(67, "00001010", 30), {0, 1}},
      {"pattern starting past the first part", textWith(67, "00001010", 40), {0}},
      {"marker in the first part", textWith(67, marker, 2), {0, 2}},
      {"marker only in the second part", textWith(67, marker, 35), {0}},
  };
  for (const Case& c : cases) {
    // The name comes first, followed by the remote ids in the order of the table rows.
    std::vector<std::string> expected{name};
    for (size_t i : c.ids) expected.push_back(remoteId(i));
    EXPECT_EQ(answer(c.text), expected) << c.what;
  }
}

TEST_F(AirNameAndRemotesTest, WithoutBrandOrMatchingGroupJustTheName) {
  const std::string text = textWith(67, "00001010", 10);
  EXPECT_EQ(answer(text, std::nullopt), std::vector<std::string>{"格力9"});
  EXPECT_EQ(answer(text, "no such brand"), std::vector<std::string>{"格力9"});
  // An empty code gives no answer at all, whereas an unknown brand still gets the name, since the
  // code itself was recognised.
  EXPECT_FALSE(db_->getAirIRPNameAndRemotes(Bytes{}, std::string("brand-air")));
}

TEST(AirRecognitionTableTest, ShipsTheKnownRowsFirstAndLastAroundTheFamilies) {
  const auto& t = ir::shippedAirRecognitionTable();
  // Guards the indexed reads below and makes sure there is at least one row between the fixed
  // ones.
  ASSERT_GT(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0].protocol, 680);
  EXPECT_EQ(t.rows[0].pattern, 1);
  EXPECT_EQ(t.rows[0].templates[0], 501);
  EXPECT_EQ(t.rows[1].protocol, 761);
  EXPECT_EQ(t.rows.back().protocol, 294);
  // Between them, the rows of the encoder's families: the table's own
  // template where it describes the signal, else a family's template.
  for (size_t i = 2; i + 1 < t.rows.size(); ++i)
    EXPECT_TRUE(t.rows[i].templates[0] == 501 || t.rows[i].templates[0] >= ir::kAirFirstFamilyTemplate) << i;
  ASSERT_TRUE(t.pattern(1));
  EXPECT_EQ(*t.pattern(1), "00001010");
  // A pattern index without a pattern must give an empty result and not an empty string.
  EXPECT_FALSE(t.pattern(5));
}

// ---- toggle-code repair ---------------------------------------------------------

namespace {

// Each record gets a new id, so two codes built from the same bytes are equal in signal but remain
// separate records.
std::shared_ptr<MVInfrared> code(const Bytes& blob) {
  auto c = std::make_shared<MVInfrared>();
  c->_id = MVNetUtil::newStringId();
  c->_infraredValue = blob;
  return c;
}

// Builds a key with two codes, the shape that the repair works on. Passing the same bytes twice
// gives the case where the two toggle forms are not yet told apart.
std::shared_ptr<MVIrKey> keyWith(int keyType, const Bytes& a, const Bytes& b) {
  auto k = std::make_shared<MVIrKey>();
  k->_id = MVNetUtil::newStringId();
  k->_keyType = keyType;
  k->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code(a), code(b)});
  return k;
}

// The machine type decides whether the repair runs: the tests use 1 for a remote that is repaired
// and 2 for an air conditioner.
std::shared_ptr<MVRemote> remoteWith(int machineType, std::vector<std::shared_ptr<MVIrKey>> keys) {
  auto r = std::make_shared<MVRemote>();
  r->_id = MVNetUtil::newStringId();
  auto m = std::make_shared<MVMachine>();
  m->_machineType = machineType;
  r->setMachine(m);
  r->setKeys(std::move(keys));
  return r;
}

// Template 5: 14 symbols, the toggle symbol at position 2.
const std::string kRc5 = "11000101010101";
// Templates 22 / 23: 36 symbols, the toggle symbol at position 20.
std::string rc6Text(char toggle) {
  // The pieces join into one text of 4 + 16 + 8 + 8 = 36 symbols, so index 20 is the first symbol
  // of the third piece.
  std::string s = "1000" "0000000000001100" "00010000" "00001100";
  s[20] = toggle;
  return s;
}

// A missing remark and an empty one both read as "", so untouched codes compare as {"", ""}. The
// key must have a code list, because it is dereferenced unchecked.
std::vector<std::string> remarksOf(const std::shared_ptr<MVIrKey>& k) {
  std::vector<std::string> out;
  const auto codes = k->infrareds();
  for (const auto& c : *codes) out.push_back(c->_remarks.value_or(""));
  return out;
}

}  // namespace

TEST_F(IrDbTest, RepairGivesEqualToggleCodesTheirTwoForms) {
  const Bytes rc5 = blobOf(ir::IrFrame(5, kRc5));
  std::string flipped = kRc5;
  // Position 2 of kRc5 is '0', so the other form has '1' there.
  flipped[2] = '1';
  auto key = keyWith(809, rc5, rc5);
  auto remote = remoteWith(1, {key});
  // The repair changes the codes in place, which is why the test can look at the key it still
  // holds.
  db_->fixRemoteIrCode(remote);
  EXPECT_EQ(remarksOf(key), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(timingsOf((*key->infrareds())[1]->_infraredValue), timingsOf(blobOf(ir::IrFrame(5, flipped))));
  // The first code keeps its bytes, and only the second one is rewritten to the other form.
  EXPECT_EQ((*key->infrareds())[0]->_infraredValue, rc5);
}

TEST_F(IrDbTest, RepairTogglesByTemplateWhenBothHalvesOfThePairOccur) {
  const Bytes a22 = blobOf(ir::IrFrame(22, rc6Text('1')));
  const Bytes a23 = blobOf(ir::IrFrame(23, rc6Text('1')));
  // Only template 22: the toggle symbol flips ("1" before: the pair is B, A).
  {
    auto key = keyWith(809, a22, a22);
    db_->fixRemoteIrCode(remoteWith(1, {key}));
    // The letter follows the toggle symbol of the first code: '0' gives A, as in the template 5
    // test, and '1' gives B. The second code gets the opposite letter.
    EXPECT_EQ(remarksOf(key), (std::vector<std::string>{"B", "A"}));
    EXPECT_NE((*key->infrareds())[1]->_infraredValue, a22);
  }
  // 22 and 23 together: the toggle is by template; 22 has no partner, so no
  // code is written, and the pair is A, B.
  {
    auto key22 = keyWith(809, a22, a22);
    auto key23 = keyWith(807, a23, a23);
    // key22 holds the same codes as in the block above, and only the presence of key23 changes its
    // result. The kind of toggle is therefore chosen for the whole remote and not key by key.
    db_->fixRemoteIrCode(remoteWith(1, {key22, key23}));
    EXPECT_EQ(remarksOf(key22), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ((*key22->infrareds())[1]->_infraredValue, a22);
  }
}

TEST_F(IrDbTest, RepairLeavesMixedTogglingAndAirConditionersAlone) {
  const Bytes rc5 = blobOf(ir::IrFrame(5, kRc5));
  const Bytes a22 = blobOf(ir::IrFrame(22, rc6Text('0')));
  auto mixed22 = keyWith(809, a22, a22);
  auto mixed5 = keyWith(807, rc5, rc5);
  // Template 22 and template 5 in one remote point to two different toggles, so neither key is
  // changed, although each template is repaired when it is the only one.
  db_->fixRemoteIrCode(remoteWith(1, {mixed22, mixed5}));
  EXPECT_EQ(remarksOf(mixed22), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(remarksOf(mixed5), (std::vector<std::string>{"", ""}));
  EXPECT_EQ((*mixed5->infrareds())[1]->_infraredValue, rc5);

  // These are the same codes that are repaired for machine type 1, so the machine type alone makes
  // the difference.
  auto air = keyWith(809, rc5, rc5);
  db_->fixRemoteIrCode(remoteWith(2, {air}));
  EXPECT_EQ(remarksOf(air), (std::vector<std::string>{"", ""}));
  // A null remote must simply be accepted; there is no result to compare.
  db_->fixRemoteIrCode(nullptr);
}
