// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in code database: one read-only set of tables, filled once from
// the generated resource (irdb.bin) or, in tests, built in code.
//
// Everything is indexed from 0 unless a field says otherwise. Strings are
// UTF-8; an empty string means "missing". A "machine type" is the appliance
// type number (0 Other, 1 TV, 2 air conditioner, 3 fan, 4 projector, 5
// set-top box, 6 DVD, 7 camera, 8 IR switch, 9 amplifier, 10 IPTV, 11 OTT
// box); per-type arrays are indexed by the number itself.
//
// Code numbers and marks are 32-bit (the data set may exceed 65,535 distinct
// codes). Every count is decided by the data; every lookup takes its bounds
// from the table it reads.
//
// ---------------------------------------------------------------------------
// Field meanings (for whoever fills these tables)
// ---------------------------------------------------------------------------
//
// IrDbBrand (one row per brand; the row number is the brand index)
//   matchMask    bit n set: the brand has remotes of machine type n that take
//                part in matching.
//   remarksMask  same bit meaning; bits 1..11 give the brand's remarks text
//                (short type names, ascending, comma-joined).
//   brandId      16-bit id, unique, not sorted. Row 0 must be "Other", id
//                2475, both masks 0xFFFF.
//   number       32 lower-case hex digits: the brand's key in the app's brand
//                table.
//   cn, en, tw   simplified Chinese / English / traditional Chinese names
//                ("" = missing).
//   pinyin       always present.
//
// IrDbCollection: the remotes of one (kind, machine type). Kinds are 0, 1
// and 7 (the kind carried in the remote id). A collection without groups is
// missing: every lookup of that pair fails.
//   groups       brand groups (see IrDbGroup).
//   keySets      kinds 0 (not air conditioner), 1 and 7: one per remote.
//                Kind 7: the key set of group g sits at index g.
//   airKeySets   kind 0, machine type 2 only: air-conditioner key sets
//                (index 0..64; see the key-set map of the facade).
//   carrierWords kind 1 only, one per key set (same size as keySets):
//                bits 9..15 the default carrier index into carriers1,
//                bits 0..8 the per-key carrier list number plus one (0 = none).
//
// IrDbGroup
//   source        0 kind 0; 1 kind 0 air conditioner; 2 kind 1; 3 kind 7;
//                 4 kind 7 camera remotes that take the camera model id.
//   machineType   the group's machine type.
//   brandIndex    row of the brand table.
//   countOrSubId  kinds 0 and 1: how many members (from the start of the
//                 member list) take part in matching (kind 1: = members.size());
//                 kind 7: the remote's sub id (1, 2, ... per type and brand).
//   members       kind 0 and 1: key-set indices of the group's remotes;
//                 kind 0 air conditioner: the air-conditioner protocol ids
//                 (ascending); kind 7: exactly two words, [0] = default
//                 carrier index into carriers7 (high byte) | per-key carrier
//                 list number into carrierLists7 (low byte, 0 = none),
//                 [1] = the remote's used-times count.
//   variants      serial variants (see IrDbVariant).
//
// IrDbVariant
//   key           kinds 0 and 1: position of a member in the member list;
//                 air-conditioner groups: the member's protocol id;
//                 kind 7: the sub id.
//   nonZero       number of non-zero entries of `serials`.
//   serials       one serial index per slot (0 = no serial); the serial count
//                 is serials.size(). Indices name serialNames0 (kinds 0) or
//                 serialNames7 (kind 7), counted from 1; kind 1 has no names.
//
// IrDbKeySet: four entry lists, at most 255 entries each, in this order
// (per-key carrier lists follow the same order):
//   plain        key type, code                    (one code)
//   named        key type, code, display text      (one code and a text)
//   toggle       key type, code A, code B          (sent alternately)
//   namedToggle  key type, code A, text, code B
//   A code is, for kind 0, a key number into keyRecords (and keyMarks); for
//   kinds 1 and 7, a code number into templateCodes. Texts index texts.
//   Key types are signed 16-bit; negative ones (-101, -102, ...) are user
//   key types that show their display text.
//
// IrDbAirKeySet (kind 0, type 2): key types only; their codes are made from
//   the panel state. plain: key type (+ a code word that is 0); named: key
//   type, code word, display text. At most 255 entries each.
//
// keyRecords / keyMarks   key-encoder records (8 bytes: protocol, b1..b6,
//   unused) and, at the same index, their marks. Equal signals share a mark;
//   0 = no mark. Sizes are equal.
// templateCodes  kinds 1 and 7 codes: mark, template id, data bytes
//   (<= 255). Equal signals share a mark.
// texts          display texts, three languages each.
// serialNames0 / serialNames7   machine serial names of kinds 0 and 7;
//   serial index i (1-based) is element i - 1.
// carriers1 / carriers7   carrier tables in Hz (kind 1: 38000, 38400, 20000,
//   28200, 29000 first, 58800, 59000, 60000 last; kind 7: 38000, 38400,
//   17600, 28400 first, 58400, 58800 last).
// carrierLists1 / carrierLists7   per-key carrier lists; list number n
//   (1-based) is element n - 1; each byte is a carrier index for one key
//   entry of the key set in the order plain, named, toggle, named toggle
//   (a toggle entry takes one byte for both codes). Kind 7 at most 255 lists.
// specials       the special air-conditioner remotes (see IrDbSpecial).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "irengine/KeyRecordTable.h"
#include "platform/Types.h"

namespace ir {

struct IrDbBrand {
  uint16_t matchMask = 0;
  uint16_t remarksMask = 0;
  uint16_t brandId = 0;
  std::string number;
  std::string cn;
  std::string en;
  std::string tw;
  std::string pinyin;
  bool operator==(const IrDbBrand&) const = default;
};

struct IrDbVariant {
  uint16_t key = 0;
  uint16_t nonZero = 0;
  std::vector<uint16_t> serials;
  bool operator==(const IrDbVariant&) const = default;
};

struct IrDbGroup {
  uint8_t source = 0;
  uint8_t machineType = 0;
  uint16_t brandIndex = 0;
  uint16_t countOrSubId = 0;
  std::vector<uint16_t> members;
  std::vector<IrDbVariant> variants;
  bool operator==(const IrDbGroup&) const = default;
};

struct IrDbPlainKey {
  int16_t keyType = 0;
  uint32_t code = 0;
  bool operator==(const IrDbPlainKey&) const = default;
};
struct IrDbNamedKey {
  int16_t keyType = 0;
  uint32_t code = 0;
  uint32_t text = 0;
  bool operator==(const IrDbNamedKey&) const = default;
};
struct IrDbToggleKey {
  int16_t keyType = 0;
  uint32_t codeA = 0;
  uint32_t codeB = 0;
  bool operator==(const IrDbToggleKey&) const = default;
};
struct IrDbNamedToggleKey {
  int16_t keyType = 0;
  uint32_t codeA = 0;
  uint32_t text = 0;
  uint32_t codeB = 0;
  bool operator==(const IrDbNamedToggleKey&) const = default;
};

inline constexpr size_t kIrDbMaxKeyEntries = 255;

struct IrDbKeySet {
  std::vector<IrDbPlainKey> plain;
  std::vector<IrDbNamedKey> named;
  std::vector<IrDbToggleKey> toggle;
  std::vector<IrDbNamedToggleKey> namedToggle;
  size_t entryCount() const { return plain.size() + named.size() + toggle.size() + namedToggle.size(); }
  bool operator==(const IrDbKeySet&) const = default;
};

struct IrDbAirKeySet {
  std::vector<IrDbPlainKey> plain;
  std::vector<IrDbNamedKey> named;
  bool operator==(const IrDbAirKeySet&) const = default;
};

struct IrDbCollection {
  std::vector<IrDbGroup> groups;
  std::vector<IrDbKeySet> keySets;
  std::vector<IrDbAirKeySet> airKeySets;
  std::vector<uint16_t> carrierWords;
  bool present() const { return !groups.empty(); }
  bool operator==(const IrDbCollection&) const = default;
};

struct IrDbTemplateCode {
  uint32_t mark = 0;
  uint8_t templateId = 0;
  Bytes data;
  bool operator==(const IrDbTemplateCode&) const = default;
};

struct IrDbText {
  std::string cn;
  std::string en;
  std::string tw;
  bool operator==(const IrDbText&) const = default;
};

// A key of a special air-conditioner remote: its learned frame sits at
// `offset` of the opened block; extra keys also name an extra text (1..26).
struct IrDbSpecialKey {
  int16_t keyType = 0;
  uint16_t offset = 0;
  uint16_t extraText = 0;
  bool operator==(const IrDbSpecialKey&) const = default;
};

struct IrDbSpecial {
  uint64_t remoteId = 0;      // the 64-bit value of its remote id
  uint16_t brandIndex = 0;
  uint16_t serialIndex = 0;   // into serialNames0 (1-based); 0 or missing -> made up
  uint32_t usedTimes = 0;
  std::vector<IrDbSpecialKey> keys;       // extraText unused
  std::vector<IrDbSpecialKey> extraKeys;
  Bytes block;                // enciphered with the code cipher (a code blob)
  bool operator==(const IrDbSpecial&) const = default;
};

// The kinds that name remotes.
inline constexpr int kIrDbKinds[3] = {0, 1, 7};
inline constexpr int kIrDbMachineTypes = 12;

struct IrDbTables {
  std::vector<IrDbBrand> brands;
  // collections[k][t]: k = 0 for kind 0, 1 for kind 1, 2 for kind 7.
  std::array<std::array<IrDbCollection, kIrDbMachineTypes>, 3> collections;
  std::vector<KeyRecord> keyRecords;
  std::vector<uint32_t> keyMarks;
  std::vector<IrDbTemplateCode> templateCodes;
  std::vector<IrDbText> texts;
  std::vector<std::string> serialNames0;
  std::vector<std::string> serialNames7;
  std::vector<uint32_t> carriers1;
  std::vector<uint32_t> carriers7;
  std::vector<Bytes> carrierLists1;
  std::vector<Bytes> carrierLists7;
  std::vector<IrDbSpecial> specials;

  // The collection of (kind, machine type), or nullptr for another kind or a
  // type outside 0..11. Does not say whether it is present.
  IrDbCollection* collection(int kind, int machineType);
  const IrDbCollection* collection(int kind, int machineType) const;

  bool operator==(const IrDbTables&) const = default;
};

// --- Binary form ------------------------------------------------------------
//
// Little-endian. Header: magic "MVIRDB\r\n" (8 bytes), format version (u32),
// total file size (u32), section count (u32), then one directory entry per
// section: section id (u32), offset (u32), byte size (u32), record count
// (u32). Sections follow, each a packed sequence of records; strings are a
// u16 byte length and the bytes.

inline constexpr uint32_t kIrDbFormatVersion = 1;

enum class IrDbLoadCode {
  Ok = 0,
  Missing,         // no resource / empty input
  Truncated,       // shorter than its header or a section runs past the end
  BadMagic,
  BadVersion,
  BadSize,         // header size does not equal the input size
  BadSection,      // duplicate / unknown / missing section, or a count that cannot fit
  BadIndex,        // an index points past the table it names
  BadValue,        // a value out of its range (list longer than 255, ...)
};

struct LoadResult {
  IrDbLoadCode code = IrDbLoadCode::Missing;
  IrDbTables tables;  // empty unless code == Ok
  bool ok() const { return code == IrDbLoadCode::Ok; }
};

const char* irDbLoadCodeName(IrDbLoadCode code);

// Writes the tables in the binary form. Deterministic for equal tables.
Bytes serializeIrDb(const IrDbTables& tables);

// Reads the binary form, then validates it (validateIrDb). Any failure refuses
// the whole input: the result then holds empty tables and says why.
LoadResult loadIrDb(std::span<const uint8_t> data);

// Checks every index against the table it points into and every list bound.
// Ok or the first failure's code (BadIndex / BadValue).
IrDbLoadCode validateIrDb(const IrDbTables& tables);

}  // namespace ir
