// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "IrDbTestUtil.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "irengine/ac/AirRegistry.h"

using namespace ir;
using namespace irdbtest;

using IrDbLookups = IrDbTest;

TEST_F(IrDbLookups, BrandRecordsFromRows) {
  struct Case {
    int index;
    const char* remarks;
    const char* en;
    const char* cn;
  };
  // The remarks are the device names whose bits are set in the brand's row. Bits 0 and 12 add no
  // name, which is why Acme's remarks are empty.
  const Case cases[] = {
      {kOther, "tv,air,fan,pjt,stb,dvd,cam,slr,light,switch,amp,iptv,box", "Other", "其他"},
      {kSony, "tv,cam,slr", "Sony", "索尼"},
      {kAcme, "", "Acme", "艾克米"},  // only bits 0 and 12
      {kNameless, "tv,stb", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    auto b = irDbBrand(tables(), c.index);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->remarks, c.remarks);
    EXPECT_EQ(b->brand_en, c.en);
    EXPECT_EQ(b->brand_cn, c.cn);
    EXPECT_EQ(b->brand_number, brandNumber(c.index));
  }
  EXPECT_EQ(irDbBrand(tables(), kOther)->brand_id, 2475);
  EXPECT_EQ(irDbBrand(tables(), kNameless)->brand_pinyin, "wuming");
  // The number of brands is the first index past the table; it and a negative index give no record
  // instead of reading out of bounds.
  EXPECT_FALSE(irDbBrand(tables(), static_cast<int>(tables().brands.size())));
  EXPECT_FALSE(irDbBrand(tables(), -1));
}

TEST_F(IrDbLookups, DisplayTextByLanguage) {
  struct Case {
    uint32_t index;
    int language;
    const char* text;
  };
  // Language 0 is simplified Chinese, 1 traditional, and 2 and 5 both give English. A missing text
  // falls back to one the row has: row 1 has no traditional text and gives "Subtitle" for language
  // 1, while row 2 gives its traditional text even for 0 and 2. An index past the rows gives an
  // empty string, not a failure.
  const Case cases[] = {
      {0, 0, "静音"},      {0, 1, "靜音"},     {0, 2, "Mute"},
      {1, 1, "Subtitle"},  // no traditional text: English
      {1, 0, "字幕"},      {1, 5, "Subtitle"},
      {2, 0, "繁體"},      {2, 2, "繁體"},     // only the traditional text
      {3, 0, ""},          {3, 1, ""},         {0xFFFFFFFF, 2, ""},  // past the last row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << "/" << c.language);
    EXPECT_EQ(irDbDisplayText(tables(), c.index, c.language), c.text);
  }
}

TEST_F(IrDbLookups, SerialNamesAndMadeUpSerials) {
  struct Case {
    RemoteIdParts parts;
    int serial;
    const char* name;
  };
  // Serial numbers count from 1, and 0 means none. Without a stored name the serial is made up
  // from a prefix and the third and fourth id fields, each as four lower-case hex digits: 0x12 and
  // 0x34 give "mvcn02" + "0012" + "0034". The fifth field, the slot, is added only when it is not
  // 0, so 0x1a appends "001a". Kind 1 has the prefix "mvp02" instead.
  const Case cases[] = {
      {{0, 1, 0, 1, 0, kSony}, 2, "KDL-46"},
      {{7, 1, kSonyId, 1, 0, kSony}, 1, "BRAVIA X90"},
      {{0, 1, 0x12, 0x34, 0, kSony}, 0, "mvcn0200120034"},         // no serial
      {{0, 1, 0x12, 0x34, 5, kSony}, 9, "mvcn02001200340005"},     // past the names, with slot
      {{1, 5, 0x1, 0x2, 0, kSony}, 1, "mvp0200010002"},             // kind 1 has no names
      {{1, 5, 0x1, 0x2, 0x1a, kSony}, 1, "mvp0200010002001a"},
      {{7, 1, kSonyId, 3, 0, kSony}, 3, "mvcn0200640003"},          // index = name count + 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(irDbSerialName(tables(), c.parts, c.serial), c.name);
  }
  const IrDbGroup& g = tables().collection(0, 1)->groups[0];
  // The result is the number irDbSerialName takes: 2 is "KDL-46" there, and 0 leads to a made-up
  // serial. A position at the serial count or an unknown variant also gives 0, so callers need no
  // range check of their own.
  EXPECT_EQ(irDbSerialIndex(g, 1, 0), 2);
  EXPECT_EQ(irDbSerialIndex(g, 1, 1), 0);
  EXPECT_EQ(irDbSerialIndex(g, 1, 2), 1);
  EXPECT_EQ(irDbSerialIndex(g, 1, 3), 0);  // at the serial count
  EXPECT_EQ(irDbSerialIndex(g, 7, 0), 0);  // no such variant
}

TEST_F(IrDbLookups, TemplateCodesBecomeBlobs) {
  // Code numbers of the fixture: 0 NEC bits, 1 raw 63, 4 hex 11, 5 raw 254, 6 unknown template.
  struct Case {
    // Index into templateCodes. The mark of each code used here is 101 plus this index, so a
    // mix-up of rows would show in the mark.
    uint32_t code;
    uint32_t mark;
    std::vector<int32_t> head;  // first timings
  };
  // Positive timings are marks and negative ones spaces, in microseconds. In the first case 9008
  // is 563 units of 16.
  const Case cases[] = {
      {0, 101, {9008, -4496, 560, -560}},  // 16 us units
      {1, 102, {1600, -1600, 4800, -4800, 1600}},  // run-length bytes
      {4, 105, {192, -(768 + 128 * 1)}},
      {5, 106, {640, -480, 80, -320, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    uint32_t mark = 0;
    auto blob = irDbTemplateCodeBlob(tables(), c.code, &mark);
    ASSERT_TRUE(blob);
    EXPECT_EQ(mark, c.mark);
    auto t = timingsOf(blob);
    // The iterator range below reads as many timings as the head has, so a shorter result has to
    // stop the test here.
    ASSERT_GE(t.size(), c.head.size());
    EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + static_cast<long>(c.head.size())), c.head);
  }
  EXPECT_FALSE(irDbTemplateCodeBlob(tables(), 6));  // template 200 does not exist
  EXPECT_FALSE(irDbTemplateCodeBlob(tables(), static_cast<uint32_t>(tables().templateCodes.size())));
  // The text form depends on the template number: 11 gives upper-case hex, 2 gives bits with the
  // highest first (0xA5 is 10100101), and 254 passes the bytes through, even those above 0x7F.
  EXPECT_EQ(irDbTemplateCodeText(11, Bytes{0x1F, 0xA0}), "1FA0");
  EXPECT_EQ(irDbTemplateCodeText(2, Bytes{0xA5}), "10100101");
  EXPECT_EQ(irDbTemplateCodeText(254, Bytes{'a', 0x85}), std::string("a\x85"));
}

TEST(IrDbSpecialFrame, DecodesBothForms) {
  // The second byte, 6, announces 6 + 1 = 7 bytes of timings. 0x4A38 is 19000, half the carrier of
  // 38000. Timings are base-128 numbers, low seven bits first, in units of 16 us: B3 04 is 0x33 +
  // 4 * 128 = 563, so 9008, and 6A is 106, so 1696. Signs alternate, starting with a mark.
  const Bytes plainForm = {0x00, 0x06, 0x4A, 0x38, 0xB3, 0x04, 0x99, 0x02, 0x23, 0x6A, 0x23};
  auto f = irDbDecodeSpecialFrame(plainForm, 0);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->carrier, 38000);
  EXPECT_EQ(f->timings, (std::vector<int32_t>{9008, -4496, 560, -1696, 560}));

  // The leading FF is skipped by the offset of 1. After the carrier, 04 is the table's length in
  // bytes, and the table holds the pairs (35, 35) and (35, 106). The header's 3 announces four
  // pair indexes, packed two to a byte with the high half first: 01 10 reads as 0, 1, 1, 0, which
  // gives eight timings.
  const Bytes tableForm = {0xFF, 0x44, 0x03, 0x4A, 0x38, 0x04, 0x23, 0x23, 0x23, 0x6A, 0x01, 0x10};
  f = irDbDecodeSpecialFrame(tableForm, 1);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->timings, (std::vector<int32_t>{560, -560, 560, -1696, 560, -1696, 560, -560}));
}

TEST(IrDbSpecialFrame, RefusesSafely) {
  Bytes huge = {0x43, 0xFF, 0x4A, 0x38, 0x02, 0x23, 0x23};  // N = 1023 pairs: 2048 entries
  // One table pair takes 7 bytes with the header, and 1024 half-byte indexes take 512 more. The
  // block is thus long enough, and only the limit on entries can refuse it.
  huge.resize(7 + 512, 0x00);
  struct Case {
    const char* name;
    Bytes block;
    size_t offset;
  };
  // Each block breaks one rule. In "index past the table" the byte 05 holds the indexes 0 and 5
  // while the table has one pair; in "base-128 runs off the table" the byte 80 asks for a
  // following byte that lies outside the table's two.
  const Case cases[] = {
      {"fewer than 4 bytes", {0x00, 0x01, 0x4A}, 0},
      {"offset past end", {0x00, 0x01, 0x4A, 0x38}, 9},
      {"table form, block too short", {0x44, 0x03, 0x4A, 0x38, 0x04, 0x23, 0x23, 0x23, 0x6A, 0x01}, 0},
      {"table form, no table length byte", {0x44, 0x03, 0x4A, 0x38}, 0},
      {"index past the table", {0x44, 0x01, 0x4A, 0x38, 0x02, 0x23, 0x23, 0x05}, 0},
      {"top bit set: empty frame", {0x80, 0x01, 0x4A, 0x38, 0x10, 0x10}, 0},
      {"base-128 runs off the block", {0x00, 0x01, 0x4A, 0x38, 0x23, 0x80}, 0},
      {"base-128 runs off the table", {0x44, 0x00, 0x4A, 0x38, 0x02, 0x23, 0x80, 0x00}, 0},
      {"plain form, N too large", {0x00, 0x05, 0x4A, 0x38, 0x23, 0x23}, 0},
      {"other header", {0x20, 0x01, 0x4A, 0x38, 0x23, 0x23}, 0},
      {"over 1024 entries (table)", huge, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(irDbDecodeSpecialFrame(c.block, c.offset));
  }
  // The longest plain frame (N = 1023: 1024 one-byte numbers) just fits.
  Bytes longest = {0x03, 0xFF, 0x4A, 0x38};
  // Four header bytes, 1024 timing bytes and one to spare. The spare byte must not be decoded, so
  // the result is 1024 timings and not 1025.
  longest.resize(4 + 1024 + 1, 0x01);
  auto f = irDbDecodeSpecialFrame(longest, 0);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->timings.size(), 1024u);
}

TEST_F(IrDbLookups, KeyBuildersMakeCodesWithCarrierAndMark) {
  const auto& c7 = *tables().collection(7, 1);
  auto ctx = irDbKeyContext(tables(), 7, &c7.groups[0], 0);
  const auto& ks = c7.keySets[0];
  // Carrier list 1 of the fixture: {1, 4, 0, 2, 5} -> 38400, 40000, 38000, 17600, 58400.
  auto plain = irDbPlainKey(ctx, ks.plain[0], 0);
  // The 2 is the key's position and the 1 the language. Position 2 of the carrier list holds index
  // 0, so 38000; language 1 has no traditional text for this key and falls back to "Subtitle".
  auto named = irDbNamedKey(ctx, ks.named[0], 2, 1);
  auto toggle = irDbToggleKey(ctx, ks.toggle[0], 3);
  auto namedToggle = irDbNamedToggleKey(ctx, ks.namedToggle[0], 4, 0);
  struct Case {
    std::shared_ptr<LocDbIrKey> key;
    int keyType;
    const char* text;
    std::vector<int> types;
    std::vector<const char*> remarks;
    std::vector<int> marks;
    int freq;
  };
  // A key with one code has type 0 and no remark; a toggle key has types 1 and 2 with remarks A
  // and B, and both codes share the carrier of the key's position. Keys that carry their own text
  // get a negative key type.
  const Case cases[] = {
      {plain, 800, "", {0}, {""}, {101}, 38400},
      {named, -101, "Subtitle", {0}, {""}, {105}, 38000},
      {toggle, 804, "", {1, 2}, {"A", "B"}, {103, 104}, 17600},
      {namedToggle, -102, "静音", {1, 2}, {"A", "B"}, {103, 104}, 58400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyType);
    EXPECT_EQ(c.key->keyType, c.keyType);
    EXPECT_EQ(c.key->displayText, c.text);
    EXPECT_EQ(c.key->protocol, 0);
    // The list is dereferenced below, and its size bounds the index, so both checks have to stop
    // the test when they fail.
    ASSERT_TRUE(c.key->irList);
    ASSERT_EQ(c.key->irList->size(), c.types.size());
    for (size_t i = 0; i < c.types.size(); ++i) {
      const auto& code = *(*c.key->irList)[i];
      EXPECT_EQ(code.type(), c.types[i]);
      EXPECT_EQ(code.remarks, c.remarks[i]);
      EXPECT_EQ(code.ir_mark, c.marks[i]);
      EXPECT_EQ(code.functionType, -9999);
      EXPECT_EQ(code.priority, 0);
      EXPECT_EQ(code.quality, 0);
      EXPECT_EQ(code.freq, c.freq);
      EXPECT_FALSE(timingsOf(code.infraredValue).empty());
    }
  }
  // Without a carrier list every code takes the default carrier index (1).
  const auto& other = c7.groups[1];
  auto def = irDbPlainKey(irDbKeyContext(tables(), 7, &other, 0), c7.keySets[1].plain[0], 0);
  EXPECT_EQ((*def->irList)[0]->freq, 38400);
}

TEST_F(IrDbLookups, KeyEncoderCodesOfKind0) {
  const auto& ks = tables().collection(0, 1)->keySets[0];
  // Kind 0 is built here without a group: its codes come from a key encoder for the record's
  // protocol, not from stored template codes.
  IrDbKeyContext ctx = irDbKeyContext(tables(), 0, nullptr, 0);
  auto plain = irDbPlainKey(ctx, ks.plain[2], 2);  // power, protocol 1
  ASSERT_EQ(plain->irList->size(), 1u);
  EXPECT_EQ((*plain->irList)[0]->ir_mark, static_cast<int>(kSharedMark));
  EXPECT_FALSE(timingsOf((*plain->irList)[0]->infraredValue).empty());
  auto toggle = irDbToggleKey(ctx, ks.toggle[0], 4);  // protocol 4: codes of toggle 0 and 1
  ASSERT_EQ(toggle->irList->size(), 2u);
  EXPECT_EQ((*toggle->irList)[0]->remarks, "A");
  EXPECT_EQ((*toggle->irList)[1]->remarks, "B");
  // The two codes differ only by the toggle state given to the encoder, so equal timings would
  // mean that the state never reached the frame.
  EXPECT_NE(timingsOf((*toggle->irList)[0]->infraredValue), timingsOf((*toggle->irList)[1]->infraredValue));
  EXPECT_EQ((*toggle->irList)[0]->ir_mark, 14);
}

TEST_F(IrDbLookups, RandomMarksReplaceStoredMarks) {
  const auto& ks = tables().collection(0, 1)->keySets[0];
  IrDbKeyContext ctx = irDbKeyContext(tables(), 0, nullptr, 0);
  // With this set, two builds of one key from the same context get different marks, while the
  // frequency stays the same.
  ctx.randomMarks = true;
  auto a = irDbPlainKey(ctx, ks.plain[2], 2);
  auto b = irDbPlainKey(ctx, ks.plain[2], 2);
  EXPECT_NE((*a->irList)[0]->ir_mark, (*b->irList)[0]->ir_mark);
  EXPECT_EQ((*a->irList)[0]->freq, (*b->irList)[0]->freq);
}

namespace {
// Keeps the order of the keys, since the order is part of what the test below compares.
std::vector<int> typesOf(const std::vector<std::shared_ptr<LocDbIrKey>>& keys) {
  std::vector<int> out;
  for (const auto& k : keys) out.push_back(k->keyType);
  return out;
}
}  // namespace

TEST_F(IrDbLookups, TestKeyBuilderOrderAndToggleReplacement) {
  IrDbKeyContext ctx = irDbKeyContext(tables(), 7, &tables().collection(7, 1)->groups[0], 0);
  struct Case {
    const char* name;
    int machineType;
    IrDbKeySet keys;
    std::vector<int> types;
    std::vector<size_t> codes;  // codes per key
  };
  IrDbKeySet tvAll;
  // Holds 809 twice and a key type, 5, that the machine type 1 table does not ask for; neither may
  // add a key to that result.
  tvAll.plain = {{822, 0}, {1, 0}, {804, 0}, {800, 0}, {807, 0}, {809, 0}, {809, 1}, {5, 0}};
  IrDbKeySet tvToggle;
  tvToggle.plain = {{800, 0}, {809, 0}};
  // 800 is in both lists and 804 only here. As 804 is missing from the plain list, the toggle
  // entries are used, and they then replace the plain 800 as well, giving it two codes.
  tvToggle.toggle = {{804, 2, 3}, {800, 2, 3}};
  IrDbKeySet tvNoToggleNeeded;
  // The plain list already has the six keys wanted, so the toggle entry for 800 is not used and
  // 800 keeps its single code. This is the counterpart to tvToggle.
  tvNoToggleNeeded.plain = {{809, 0}, {807, 0}, {800, 0}, {804, 0}, {1, 0}, {822, 0}};
  tvNoToggleNeeded.toggle = {{800, 2, 3}};
  IrDbKeySet cam;
  cam.plain = {{852, 0}, {853, 0}, {10, 0}, {11, 0}};
  cam.toggle = {{12, 2, 3}, {13, 2, 3}, {14, 2, 3}};
  // Machine types 1 and 4 pick keys in the order of their own table, whatever the order of the key
  // set. Types 7 and 8 take the first six entries as stored, plain before toggle, so the camera's
  // key 14 is dropped as the seventh.
  const Case cases[] = {
      {"table order", 1, tvAll, {809, 807, 800, 804, 1, 822}, {1, 1, 1, 1, 1, 1}},
      // toggle entries fill missing keys and also replace a found plain key
      {"toggle replacement", 1, tvToggle, {809, 800, 804}, {1, 2, 2}},
      {"all found in plain list", 1, tvNoToggleNeeded, {809, 807, 800, 804, 1, 822}, {1, 1, 1, 1, 1, 1}},
      {"missing keys skipped", 4, tvAll, {800, 822}, {1, 1}},
      {"camera: first six", 7, cam, {852, 853, 10, 11, 12, 13}, {1, 1, 1, 1, 2, 2}},
      {"switch: first six", 8, tvAll, {822, 1, 804, 800, 807, 809}, {1, 1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto keys = irDbTestKeys(ctx, c.machineType, c.keys);
    EXPECT_EQ(typesOf(keys), c.types);
    std::vector<size_t> codes;
    for (const auto& k : keys) codes.push_back(k->irList->size());
    EXPECT_EQ(codes, c.codes);
  }
}

TEST(IrDbConstants, AirProtocolValidity) {
  for (int id : {728, 759, 760, 770, 19, 20, 0, -1, 679 + 91}) EXPECT_FALSE(irDbAirProtocolValid(id)) << id;
  for (int id : {1, 18, 21, 22, 579, 679, 742, 746, 769}) EXPECT_TRUE(irDbAirProtocolValid(id)) << id;
  int between = 0;
  // Over this range validity must agree with the dispatch table id by id, so an air protocol added
  // to or removed from one has to change in the other. The count below then pins the total and has
  // to be updated with them.
  for (int id = 19; id <= 678; ++id) {
    EXPECT_EQ(irDbAirProtocolValid(id), airInDispatchTable(id)) << id;
    between += irDbAirProtocolValid(id) ? 1 : 0;
  }
  EXPECT_EQ(between, 241);
  EXPECT_TRUE(irDbAirSinglePower(728));
  EXPECT_FALSE(irDbAirSinglePower(729));
  // Key set numbers do not follow from the id by subtraction: 680 gives 1 but 769 gives 29. A 0
  // does not mean an invalid id, as 742 and 21 are valid above.
  EXPECT_EQ(irDbAirKeySetIndex(680), 1);
  EXPECT_EQ(irDbAirKeySetIndex(769), 29);
  EXPECT_EQ(irDbAirKeySetIndex(742), 0);
  EXPECT_EQ(irDbAirKeySetIndex(21), 0);
}

// The list is in ascending order. A hit gives its position from 0; a value in a gap, below the
// first or above the last gives -1, as does an empty list.
TEST(IrDbConstants, SortedSearch) {
  const std::vector<uint16_t> v = {3, 8, 20, 400};
  EXPECT_EQ(irDbSortedSearch(v, 3), 0);
  EXPECT_EQ(irDbSortedSearch(v, 400), 3);
  EXPECT_EQ(irDbSortedSearch(v, 9), -1);
  EXPECT_EQ(irDbSortedSearch(v, 2), -1);
  EXPECT_EQ(irDbSortedSearch(v, 401), -1);
  EXPECT_EQ(irDbSortedSearch({}, 1), -1);
}
