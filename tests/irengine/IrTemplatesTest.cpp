// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrTemplates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "IrFrameTestUtil.h"
#include "irengine/AirDerivedTemplates.h"

using namespace ir;

// Checks the id lookups of the infrared templates: ir_template_name gives a name, ir_template_find
// a row of whichever tables are active. The first two tests compare names with a fixed sample and
// with both name lists. The next two look up production rows, then swap the tables for fixtures
// through nested scopes. The last edits a row by hand to see how packed toggle indices become
// positions in the symbol text.
TEST(IrTemplateNames, SpotChecksByIdInBothTables) {
  struct Case {
    uint16_t id;
    const char* name;
  };
  const Case cases[] = {
      {0, "KONKA_KK_Y261"},
      {2, "uPD6121G"},
      {3, "RCA_(56K)"},
      {67, "RCA(56K)"},
      {141, "春兰1_2"},
      {156, "PHILIPS_RC_MM(32 bits)"},
      {159, "PHILIPS_RC_MM(12 bits)"},
      {160, "Sony12"},
      {161, "Sony15"},
      {162, "Sony20"},
      {254, "Raw"},
      {501, "格力9"},
      {505, "三菱电机(388)"},
      {547, "Saijodenki"},
      {629, "夏普声宝3"},
      // Ids without a name.
      {73, ""},
      {96, ""},
      {144, ""},
      {199, ""},
      {500, ""},
      {999, ""},
      {65535, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ir_template_name(c.id), c.name) << "id " << c.id;
}

TEST(IrTemplateNames, EveryListedNameComesBackForItsId) {
  // 149 general names plus the thirty-three rows the project adds; 129
  // air-conditioner names plus those of the encoder's families.
  EXPECT_EQ(ir_general_template_names().size(), 182u);
  EXPECT_EQ(ir_air_template_names().size(), 129u + airDerivedTemplates().size());
  // The set starts empty for each list, so it catches duplicates inside one list. An id shared by
  // both lists under different names fails the name comparison instead.
  for (auto list : {ir_general_template_names(), ir_air_template_names()}) {
    std::set<uint16_t> seen;
    for (const IrTemplateName& n : list) {
      EXPECT_TRUE(seen.insert(n.id).second) << "duplicate id " << n.id;
      EXPECT_FALSE(std::string(n.name).empty());
      EXPECT_EQ(ir_template_name(n.id), n.name);
    }
  }
}

TEST(IrTemplateFind, LooksUpEachTableByIdRange) {
  const IrTemplate* nec = ir_template_find(2);
  ASSERT_NE(nec, nullptr);
  EXPECT_EQ(nec->weight, 33);
  EXPECT_EQ(nec->ordinal, 3);  // third name of the general list
  const IrTemplate* gree = ir_template_find(501);
  ASSERT_NE(gree, nullptr);
  EXPECT_EQ(gree->ordinal, 1);
  // 0 and 629 have names yet no row, so a name does not mean that ir_template_find will succeed.
  for (uint16_t missing : {0, 4, 73, 500, 502, 629, 65535}) EXPECT_EQ(ir_template_find(missing), nullptr) << missing;
  // Every production row can be found and carries its own name.
  for (const IrTemplate& t : productionIrTemplateTables().general()) {
    // Compares addresses: the lookup must return the row inside the active table, and two rows
    // sharing an id could not both pass.
    EXPECT_EQ(ir_template_find(t.id), &t);
    EXPECT_FALSE(ir_template_name(t.id).empty()) << t.id;
  }
}

TEST(IrTemplateFind, ScopedTablesReplaceAndRestore) {
  IrTemplateRows fixture({irtest::pulseDistanceRow(73, 1000, 500, 100, 100, 300, 8, 9)},
                         {irtest::pulseDistanceRow(700, 1000, 500, 100, 100, 300, 8, 9)});
  {
    ScopedIrTemplateTables scope(fixture);
    EXPECT_NE(ir_template_find(73), nullptr);
    EXPECT_NE(ir_template_find(700), nullptr);
    EXPECT_EQ(ir_template_find(2), nullptr);
    {
      // An empty inner table hides the outer fixture too: lookups do not fall through to an
      // enclosing scope.
      IrTemplateRows empty;
      ScopedIrTemplateTables inner(empty);
      EXPECT_EQ(ir_template_find(73), nullptr);
    }
    EXPECT_NE(ir_template_find(73), nullptr);
  }
  EXPECT_EQ(ir_template_find(73), nullptr);
  EXPECT_NE(ir_template_find(2), nullptr);
}

TEST(IrTemplate, TogglePositionsOutsideTheirPartCountAsAbsent) {
  IrTemplate t = irtest::pulseDistanceRow(1, 1000, 500, 100, 100, 300, 4, 5);
  t.parts[1] = {0, 3};
  t.parts[2] = {0, 6};
  struct Case {
    uint16_t toggles;
    std::vector<int> positions;
  };
  const Case cases[] = {
      {0xFFFF, {}},
      {0xFF02, {2}},
      {0xFF04, {}},      // part 0 holds 4 symbols
      {0x05FF, {4 + 3 + 5}},
      {0x06FF, {}},      // part 2 holds 6 symbols
      {0x0100, {0, 8}},
      {0x80FF, {}},      // negative index
  };
  // The low byte indexes part 0 and the high byte part 2, whose symbols follow 4 + 3 others:
  // 0x0100 gives 0 and 4 + 3 + 1 = 8. A byte of 0xFF counts as absent.
  for (const Case& c : cases) {
    t.togglePositions = c.toggles;
    EXPECT_EQ(t.togglePositionsInText(), c.positions) << std::hex << c.toggles;
  }
}
