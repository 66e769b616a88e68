// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>

#include "irengine/IrDbTables.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "support/IrDbFixture.h"

using namespace ir;

namespace {

// Writes the low byte first, so 99 becomes 63 00 00 00 in hex. The four positions are not
// range-checked, so at + 4 must not pass the end of b.
void putU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Checks the round trip in both directions: the loaded tables equal the source, and serialising
// them again gives the same bytes.
TEST(IrDbLoader, SerialisedTablesLoadBackEqual) {
  const IrDbTables t = irdbtest::fixtureTables();
  const Bytes data = serializeIrDb(t);
  LoadResult r = loadIrDb(data);
  ASSERT_EQ(r.code, IrDbLoadCode::Ok) << irDbLoadCodeName(r.code);
  EXPECT_EQ(r.tables, t);
  EXPECT_EQ(serializeIrDb(r.tables), data);  // deterministic
}

TEST(IrDbLoader, EmptyTablesLoad) {
  LoadResult r = loadIrDb(serializeIrDb(IrDbTables{}));
  EXPECT_TRUE(r.ok());
}

TEST(IrDbLoader, DamagedFilesAreRefusedAsAWhole) {
  const Bytes good = serializeIrDb(irdbtest::fixtureTables());
  struct Case {
    const char* name;
    Bytes data;
    IrDbLoadCode expected;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, IrDbLoadCode::Missing});
  // Cut at byte 10, inside the fields ahead of the section entries that the cases below patch from
  // byte 20 on.
  cases.push_back({"header only half", Bytes(good.begin(), good.begin() + 10), IrDbLoadCode::Truncated});
  cases.push_back({"truncated body", Bytes(good.begin(), good.end() - 7), IrDbLoadCode::Truncated});
  {
    Bytes b = good;
    b[0] = 'X';
    cases.push_back({"wrong magic", b, IrDbLoadCode::BadMagic});
  }
  {
    Bytes b = good;
    // The version is the 32-bit number at byte 8; the magic before it stays intact, so the refusal
    // comes from the version.
    putU32(b, 8, 99);
    cases.push_back({"unknown version", b, IrDbLoadCode::BadVersion});
  }
  {
    Bytes b = good;
    b.push_back(0);
    cases.push_back({"trailing byte", b, IrDbLoadCode::BadSize});
  }
  {
    // A section offset past the end of the file.
    Bytes b = good;
    // The section entry patched here starts at byte 20, with its offset 4 bytes in and its count
    // 12 bytes in.
    putU32(b, 20 + 4, static_cast<uint32_t>(b.size()) + 100);
    cases.push_back({"section offset past end", b, IrDbLoadCode::Truncated});
  }
  {
    // A count far larger than the section can hold.
    Bytes b = good;
    putU32(b, 20 + 12, 0x7FFFFFFF);
    cases.push_back({"count past section", b, IrDbLoadCode::BadSection});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadResult r = loadIrDb(c.data);
    EXPECT_EQ(r.code, c.expected) << irDbLoadCodeName(r.code);
    // A refusal must hand back empty tables, so that a caller cannot go on with a half-loaded
    // database.
    EXPECT_EQ(r.tables, IrDbTables{});
  }
}

TEST(IrDbLoader, IndexPastItsTableIsRefused) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; each changes
    // the tables it is given.
    void (*damage)(IrDbTables&);
  };
  // Where an index counts from 0, size() is the first bad value. Serials and kind-1 carrier lists
  // count from 1, with 0 for none, so there size() is still good and size() + 1 is the first bad
  // value.
  const Case cases[] = {
      {"group brand", [](IrDbTables& t) { t.collection(0, 1)->groups[0].brandIndex = static_cast<uint16_t>(t.brands.size()); }},
      {"kind-0 key number", [](IrDbTables& t) {
         t.collection(0, 1)->keySets[0].plain[0].code = static_cast<uint32_t>(t.keyRecords.size());
       }},
      {"template code number", [](IrDbTables& t) {
         t.collection(7, 1)->keySets[0].toggle[0].codeB = static_cast<uint32_t>(t.templateCodes.size());
       }},
      {"display text", [](IrDbTables& t) {
         t.collection(7, 1)->keySets[0].named[0].text = static_cast<uint32_t>(t.texts.size());
       }},
      {"member key set", [](IrDbTables& t) { t.collection(0, 1)->groups[0].members[1] = 3; }},
      {"serial index", [](IrDbTables& t) {
         t.collection(7, 1)->groups[0].variants[0].serials[0] = static_cast<uint16_t>(t.serialNames7.size() + 1);
       }},
      {"kind-7 carrier", [](IrDbTables& t) {
         // The carrier index sits in the high byte of the member word, hence the shift by 8.
         t.collection(7, 1)->groups[0].members[0] = static_cast<uint16_t>(t.carriers7.size() << 8);
       }},
      {"carrier list entry", [](IrDbTables& t) { t.carrierLists7[0][0] = static_cast<uint8_t>(t.carriers7.size()); }},
      {"kind-1 carrier list", [](IrDbTables& t) {
         t.collection(1, 5)->carrierWords[0] = static_cast<uint16_t>(t.carrierLists1.size() + 1);
       }},
      {"special brand", [](IrDbTables& t) { t.specials[0].brandIndex = static_cast<uint16_t>(t.brands.size()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IrDbTables t = irdbtest::fixtureTables();
    // The damage is done before serialising, so the file's sizes and offsets stay consistent and
    // the load gets as far as the index checks.
    c.damage(t);
    LoadResult r = loadIrDb(serializeIrDb(t));
    EXPECT_EQ(r.code, IrDbLoadCode::BadIndex) << irDbLoadCodeName(r.code);
    EXPECT_EQ(r.tables, IrDbTables{});
  }
}

TEST(IrDbLoader, ListsLongerThan255AreRefused) {
  IrDbTables t = irdbtest::fixtureTables();
  // Must be a reference: resizing a copy would leave t unchanged and valid.
  auto& ks = t.collection(0, 2)->airKeySets[0];
  // 256 is the shortest length that has to be refused. The tables go straight to validateIrDb,
  // with no file in between.
  ks.plain.resize(256);
  EXPECT_EQ(validateIrDb(t), IrDbLoadCode::BadValue);
}
