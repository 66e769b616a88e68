// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/IrDbFixture.h"

#include <map>

namespace irdbtest {

using namespace ir;

// Builds a small set of tables in memory, with remotes of kinds 0, 1 and 7, air conditioners and
// one special remote. The builder's methods append a row and return the number other rows refer to
// it by, so texts, serials and codes come before the key sets, and key sets before the groups that
// list them. fixtureTables() does this in order, and id0(), id1() and id7() write the ids of the
// remotes in it. The constructor takes brand index 0, so the first brand added gets 1.
IrDbBuilder::IrDbBuilder() {
  t_.brands.push_back({0xFFFF, 0xFFFF, 2475, std::string(32, '0'), "其他", "Other", "其他", "qita"});
  t_.carriers1 = {38000, 38400, 20000, 28200, 29000, 58800, 59000, 60000};
  t_.carriers7 = {38000, 38400, 17600, 28400, 40000, 58400, 58800};
}

int IrDbBuilder::brand(uint16_t id, uint16_t matchMask, uint16_t remarksMask, std::string number, std::string cn,
                       std::string en, std::string tw, std::string pinyin) {
  // The row starts with the two masks and has the id third, unlike the parameters. All three are
  // 16-bit numbers, so a swap would still compile.
  t_.brands.push_back({matchMask, remarksMask, id, std::move(number), std::move(cn), std::move(en), std::move(tw),
                       std::move(pinyin)});
  return static_cast<int>(t_.brands.size()) - 1;
}

// Records and marks are two lists that share one index, so they must grow together.
uint32_t IrDbBuilder::keyRecord(KeyRecord record, uint32_t mark) {
  t_.keyRecords.push_back(record);
  t_.keyMarks.push_back(mark);
  return static_cast<uint32_t>(t_.keyRecords.size() - 1);
}

uint32_t IrDbBuilder::templateCode(uint8_t templateId, Bytes data, uint32_t mark) {
  t_.templateCodes.push_back({mark, templateId, std::move(data)});
  return static_cast<uint32_t>(t_.templateCodes.size() - 1);
}

uint32_t IrDbBuilder::text(std::string cn, std::string en, std::string tw) {
  t_.texts.push_back({std::move(cn), std::move(en), std::move(tw)});
  return static_cast<uint32_t>(t_.texts.size() - 1);
}

uint16_t IrDbBuilder::serial0(std::string name) {
  t_.serialNames0.push_back(std::move(name));
  // Returns the size after the append, a number counting from 1, because 0 in a serial list means
  // no name. Texts and codes count from 0 instead.
  return static_cast<uint16_t>(t_.serialNames0.size());
}

uint16_t IrDbBuilder::serial7(std::string name) {
  t_.serialNames7.push_back(std::move(name));
  return static_cast<uint16_t>(t_.serialNames7.size());
}

int IrDbBuilder::carrierList7(Bytes list) {
  t_.carrierLists7.push_back(std::move(list));
  // Counts from 1 as the serials do, which leaves 0 for a remote without a carrier list.
  return static_cast<int>(t_.carrierLists7.size());
}

int IrDbBuilder::carrierList1(Bytes list) {
  t_.carrierLists1.push_back(std::move(list));
  return static_cast<int>(t_.carrierLists1.size());
}

int IrDbBuilder::keySet(int kind, int machineType, IrDbKeySet keys) {
  // The kind and machine type must have a collection: the pointer is used without a test.
  auto& c = *t_.collection(kind, machineType);
  c.keySets.push_back(std::move(keys));
  return static_cast<int>(c.keySets.size()) - 1;
}

int IrDbBuilder::group(int kind, int machineType, IrDbGroup g) {
  auto& c = *t_.collection(kind, machineType);
  // The parameter overrides the type in g, so a group always agrees with the collection it is in.
  g.machineType = static_cast<uint8_t>(machineType);
  c.groups.push_back(std::move(g));
  return static_cast<int>(c.groups.size()) - 1;
}

int IrDbBuilder::airKeySet(IrDbAirKeySet keys) {
  // Air conditioners are machine type 2 of kind 0 and have their own list of key sets.
  auto& c = *t_.collection(0, 2);
  c.airKeySets.push_back(std::move(keys));
  return static_cast<int>(c.airKeySets.size()) - 1;
}

int IrDbBuilder::remote7(int machineType, int brandIndex, IrDbKeySet keys, int source, uint8_t carrier,
                         uint8_t carrierList, uint16_t usedTimes, uint16_t serial) {
  auto& c = *t_.collection(7, machineType);
  // Sub ids count from 1 within a brand and machine type: the second Sony camera below gets 2.
  uint16_t sub = 1;
  for (const auto& g : c.groups)
    if (g.brandIndex == brandIndex) ++sub;
  IrDbGroup g;
  g.source = static_cast<uint8_t>(source);
  g.brandIndex = static_cast<uint16_t>(brandIndex);
  g.countOrSubId = sub;
  // The first member packs the carrier into the high byte and the list number into the low one:
  // carrier 1 without a list is 0x0100. The second is the use count.
  g.members = {static_cast<uint16_t>(carrier << 8 | carrierList), usedTimes};
  if (serial) g.variants.push_back({sub, 1, {serial}});
  while (c.keySets.size() < c.groups.size()) c.keySets.emplace_back();
  // A kind 7 remote's key set has the same index as its group. The loop above fills gaps with
  // empty sets, so that this one lands at the index the group is about to get.
  c.keySets.push_back(std::move(keys));
  return group(7, machineType, std::move(g));
}

// Repeats one digit 32 times, so index 1 gives all ones. It stays a digit up to index 9.
std::string brandNumber(int brandIndex) { return std::string(32, static_cast<char>('0' + brandIndex)); }

IrDbTables fixtureTables(CodeCipher& cipher) {
  IrDbBuilder b;
  // The returned indexes are not kept: the groups below use kSony, kAcme and kNameless as brand
  // indexes, so the order of these calls must match those constants.
  b.brand(kSonyId, 0b0000'0000'1111'0010, 0b0000'0000'1000'0010, brandNumber(kSony), "索尼", "Sony", "索尼", "suoni");
  b.brand(kAcmeId, 0b0000'0000'0000'1010, 0b0001'0000'0000'0001, brandNumber(kAcme), "艾克米", "Acme", "", "aikemi");
  b.brand(kNamelessId, 0b0000'0000'0010'0010, 0b0000'0000'0010'0010, brandNumber(kNameless), "", "", "", "wuming");

  // Texts and serial names.
  const uint32_t tMute = b.text("静音", "Mute", "靜音");
  // This text lacks its third form and the next has nothing but that, so both kinds of gap occur.
  const uint32_t tSubtitle = b.text("字幕", "Subtitle", "");
  b.text("", "", "繁體");
  const uint16_t sKdl40 = b.serial0("KDL-40");
  const uint16_t sKdl46 = b.serial0("KDL-46");
  const uint16_t sAc = b.serial0("AC-7");

  // Kind 0 TV: key-encoder records.
  const uint32_t kPower = b.keyRecord({1, 0x00, 0xFF, 0x10, 0xEF, 0, 0, 0}, kSharedMark);
  // In these records the second byte of a pair is the first inverted, as 0x11 and 0xEE.
  const uint32_t kVolUp = b.keyRecord({1, 0x00, 0xFF, 0x11, 0xEE, 0, 0, 0}, 12);
  const uint32_t kChUp = b.keyRecord({1, 0x00, 0xFF, 0x12, 0xED, 0, 0, 0}, 13);
  const uint32_t kMute = b.keyRecord({4, 0x05, 0x0D, 0x00, 0, 0, 0, 0}, 14);
  // Same bytes and mark as kPower but a row of its own, so equal codes turn up under two indexes.
  const uint32_t kPower2 = b.keyRecord({1, 0x00, 0xFF, 0x10, 0xEF, 0, 0, 0}, kSharedMark);
  const uint32_t kOtherCode = b.keyRecord({1, 0x01, 0xFE, 0x10, 0xEF, 0, 0, 0}, 16);
  const uint32_t kPjPower = b.keyRecord({1, 0x02, 0xFD, 0x20, 0xDF, 0, 0, 0}, 17);

  IrDbKeySet tv0;
  tv0.plain = {{809, kVolUp}, {807, kChUp}, {800, kPower}};
  tv0.named = {{-101, kOtherCode, tMute}};
  // Both halves of this toggle key use the same record.
  tv0.toggle = {{804, kMute, kMute}};
  b.keySet(0, 1, tv0);
  IrDbKeySet tv1;
  tv1.plain = {{800, kPower2}, {809, kVolUp}};
  b.keySet(0, 1, tv1);
  IrDbKeySet tv2;
  tv2.plain = {{800, kOtherCode}};
  b.keySet(0, 1, tv2);
  // For kind 0 the fourth field is the length of the member list, and the members are key set
  // indexes: Sony has sets 0 and 1, Acme set 2. The second Sony variant has a 0, no serial, in the
  // middle of its list and repeats KDL-40 from the first.
  b.group(0, 1, {0, 1, kSony, 2, {0, 1}, {{0, 1, {sKdl40}}, {1, 2, {sKdl46, 0, sKdl40}}}});
  b.group(0, 1, {0, 1, kAcme, 1, {2}, {{0, 0, {0}}}});

  // Kind 0 projector: only key set 4 (never used) has the power key.
  for (int i = 0; i < 4; ++i) {
    // These four sets differ from the last one only by the missing key 800, so finding it means
    // going on to position 4.
    IrDbKeySet ks;
    ks.plain = {{813, kVolUp}};
    b.keySet(0, 4, ks);
  }
  IrDbKeySet pj4;
  pj4.plain = {{800, kPjPower}, {813, kVolUp}};
  b.keySet(0, 4, pj4);
  b.group(0, 4, {0, 4, kSony, 5, {0, 1, 2, 3, 4}, {}});

  // Air conditioners: key set 0 and 1 to 64.
  IrDbAirKeySet air0;
  for (int16_t k : {800, 832, 811, 812, 833, 870}) air0.plain.push_back({k, 0});
  b.airKeySet(air0);
  IrDbAirKeySet air1 = air0;
  for (int16_t k : {834, 835, 871, 872, 873, 876}) air1.plain.push_back({k, 0});
  // 64 equal sets after air0 make 65, so the indexes run from 0 to 64.
  for (int i = 1; i <= 64; ++i) b.airKeySet(air1);
  {
    // The members here are the values of kAirProtocols, not positions in a list of key sets, and
    // each also gets a variant with the same serial.
    IrDbGroup g{1, 2, kOther, static_cast<uint16_t>(kAirProtocols.size()), kAirProtocols, {}};
    for (uint16_t p : kAirProtocols) g.variants.push_back({p, 1, {sAc}});
    b.group(0, 2, g);
  }

  // Template codes (kinds 1 and 7).
  const uint32_t cNecPower = b.templateCode(2, {0x00, 0xFF, 0x10, 0xEF}, 101);
  const uint32_t cRaw63 = b.templateCode(63, {0x82, 0x03, 0x81}, 102);
  const uint32_t cToggleA = b.templateCode(2, {0x00, 0xFF, 0x20, 0xDF}, 103);
  const uint32_t cToggleB = b.templateCode(2, {0x00, 0xFF, 0x21, 0xDE}, 104);
  const uint32_t cHex = b.templateCode(11, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, 105);
  const uint32_t cRaw254 = b.templateCode(254, {0x80 | 40, 30, 0x80 | 5, 20, 0x80 | 5}, 106);
  const uint32_t cUnknown = b.templateCode(200, {0x01}, 107);
  std::vector<uint32_t> arrows;
  // The last two bytes always add up to 0xFF: 0x30 and 0xCF for the first, 0x35 and 0xCA for the
  // sixth. The marks run from 110 to 115.
  for (int i = 0; i < 6; ++i)
    arrows.push_back(b.templateCode(2, {0x40, 0xBF, static_cast<uint8_t>(0x30 + i), static_cast<uint8_t>(0xCF - i)},
                                    110 + static_cast<uint32_t>(i)));

  // Kind 1 set-top box.
  IrDbKeySet stb0;
  stb0.plain = {{818, arrows[0]}, {819, arrows[1]}, {820, arrows[2]}, {821, arrows[3]}, {822, arrows[4]},
                {800, cNecPower}};
  b.keySet(1, 5, stb0);
  IrDbKeySet stb1 = stb0;
  stb1.plain.push_back({817, arrows[5]});
  b.keySet(1, 5, stb1);
  // Seven entries, as many as stb1 has keys; stb0 has six and uses no list.
  const int list1 = b.carrierList1({1, 1, 1, 1, 1, 1, 2});
  // One word per key set, in order, with the list number in the low nine bits: 3 << 9 | 1 is 1537.
  // The first word is 0, so set 0 has no list.
  b.tables().collection(1, 5)->carrierWords = {static_cast<uint16_t>(0 << 9), static_cast<uint16_t>(3 << 9 | list1)};
  b.group(1, 5, {2, 5, kSony, 2, {0, 1}, {}});

  // Kind 7 TV and camera.
  const uint16_t sBravia = b.serial7("BRAVIA X90");
  const uint16_t sNoname = b.serial7("NONAME 1");
  // Five entries, as many as tv7a has keys over its four lists.
  const int list7 = b.carrierList7({1, 4, 0, 2, 5});
  IrDbKeySet tv7a;
  tv7a.plain = {{800, cNecPower}, {809, cRaw63}};
  tv7a.named = {{-101, cHex, tSubtitle}};
  tv7a.toggle = {{804, cToggleA, cToggleB}};
  // In a named toggle key the text index stands between the two codes. All are plain integers, so
  // a swap would go unnoticed by the compiler.
  tv7a.namedToggle = {{-102, cToggleA, tMute, cToggleB}};
  b.remote7(1, kSony, tv7a, 3, 0, static_cast<uint8_t>(list7), 5, sBravia);
  IrDbKeySet tv7b;
  tv7b.plain = {{800, cHex}, {801, cRaw254}, {802, cUnknown}};
  b.remote7(1, kNameless, tv7b, 3, 1, 0, 0, sNoname);
  IrDbKeySet cam;
  cam.plain = {{852, cNecPower}, {853, cRaw63}, {1, cHex}, {2, cRaw254}, {3, cNecPower}, {4, cNecPower},
               {5, cNecPower}};
  b.remote7(7, kSony, cam, 4, 0, 0, 0, sBravia);
  IrDbKeySet cam2;
  cam2.plain = {{852, cNecPower}};
  // Serial 0 leaves this group without variants, unlike the camera before it.
  b.remote7(7, kSony, cam2, 3, 0, 0, 0, 0);

  // The special air-conditioner remote: two learned frames (plain form at 0,
  // table form at 11), enciphered.
  IrDbSpecial sp;
  sp.remoteId = kSpecialId;
  sp.brandIndex = kSony;
  sp.serialIndex = 0;
  sp.usedTimes = 7;
  // The second number is where the frame starts in the plain bytes below. Each row there is 11
  // bytes long, so key 832 starts at 0x44. Changing the first frame's length means changing this
  // offset.
  sp.keys = {{800, 0, 0}, {832, 11, 0}};
  sp.extraKeys = {{-101, 0, 22}};
  const Bytes plain = {0x00, 0x06, 0x4A, 0x38, 0xB3, 0x04, 0x99, 0x02, 0x23, 0x6A, 0x23,
                       0x44, 0x03, 0x4A, 0x38, 0x04, 0x23, 0x23, 0x23, 0x6A, 0x01, 0x10};
  // If the cipher gives no result the block is left empty.
  sp.block = cipher.blobEncrypt(plain).value_or(Bytes{});
  b.tables().specials.push_back(sp);
  return b.build();
}

std::string id0(int machineType, int group, int position, int brandIndex, int slot) {
  // The parts have the slot before the brand index, the reverse of the parameters. The group is
  // its index in the collection, and the position counts within that group.
  RemoteIdParts p{0, static_cast<uint32_t>(machineType), static_cast<uint32_t>(group), static_cast<uint32_t>(position),
                  static_cast<uint32_t>(slot), static_cast<uint32_t>(brandIndex)};
  return formatRemoteId(p);
}

std::string id1(int machineType, int group, int position, int brandIndex, int slot) {
  RemoteIdParts p{1, static_cast<uint32_t>(machineType), static_cast<uint32_t>(group), static_cast<uint32_t>(position),
                  static_cast<uint32_t>(slot), static_cast<uint32_t>(brandIndex)};
  return formatRemoteId(p);
}

std::string id7(int machineType, uint16_t brandId, int subId, int slot) {
  // Kind 7 ids hold the brand's id and the sub id in place of group and position, and the brand
  // index stays 0 here. Type 7 with Sony's id and sub id 2 is the second camera.
  RemoteIdParts p{7, static_cast<uint32_t>(machineType), brandId, static_cast<uint32_t>(subId),
                  static_cast<uint32_t>(slot), 0};
  return formatRemoteId(p);
}

}  // namespace irdbtest
