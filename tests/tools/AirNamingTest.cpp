// SPDX-License-Identifier: GPL-3.0-or-later
// Learned air-conditioner codes named by recognition over the templates of
// the encoder's families: every protocol in three states, and the narrowing
// of a recognised code down to the remotes of a maker whose frames fit it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "irengine/AirDerivedTemplates.h"
#include "irengine/AirRecognitionTable.h"
#include "irengine/IrTemplates.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/ac/AirRegistry.h"
#include "support/IrDbFixture.h"
#include "tools/irdbgen/AirNaming.h"

namespace {

using irdbtest::id0;

TEST(AirNaming, EveryProtocolIsNamedInEachOfThreeStates) {
  MVLocalIrDb db;
  ASSERT_EQ(ir::kAirDispatchIds.size(), 346u);
  for (const uint16_t id : ir::kAirDispatchIds) {
    const auto states = irdbgen::airNamingStates(id);
    for (size_t i = 0; i < states.size(); ++i) {
      SCOPED_TRACE("protocol " + std::to_string(id) + ", state " + std::to_string(i + 1));
      const auto blob = irdbgen::airCodeBlob(states[i]);
      // Only protocol 737 has no heating, so no code to name in the third.
      ASSERT_EQ(blob.has_value(), id != 737 || i != 2);
      if (blob) {
        EXPECT_FALSE(db.getIRPName(blob, 2).empty());
      }
    }
  }
  const irdbgen::AirNamingReport report = irdbgen::airNaming();
  EXPECT_EQ(report.named, 346u);
  EXPECT_TRUE(report.unnamed.empty());
  EXPECT_EQ(report.uncoded, std::vector<std::string>{"737 (state 3)"});
}

TEST(AirNaming, TheTablesKeepTheirGivenRowsAndAddTheFamilies) {
  const ir::IrTemplate* gree = ir::ir_template_find(501);
  ASSERT_TRUE(gree);
  EXPECT_EQ(gree->weight, 68);
  EXPECT_EQ(ir::ir_template_name(501), "格力9");
  const auto& table = ir::shippedAirRecognitionTable();
  ASSERT_GT(table.rows.size(), 3u);
  EXPECT_EQ(table.rows.front().protocol, 680);
  EXPECT_EQ(table.rows.front().pattern, 1);
  EXPECT_EQ(table.rows[1].protocol, 761);
  EXPECT_EQ(table.rows.back().protocol, 294);
  EXPECT_EQ(table.rows.back().templates[0], 602);
  for (const ir::AirDerivedTemplate& d : ir::airDerivedTemplates()) {
    SCOPED_TRACE(d.name);
    const ir::IrTemplate* t = ir::ir_template_find(d.id);
    ASSERT_TRUE(t);
    EXPECT_EQ(ir::ir_template_name(d.id), d.name);
    EXPECT_LE(d.symbolCount, 308);
  }
}

// A maker with three protocols of different families; "Other" lists all.
class AirNarrowingTest : public ::testing::Test {
 protected:
  static constexpr int kMakerGroup = 1;
  void SetUp() override {
    ir::IrDbTables t = irdbtest::fixtureTables();
    t.brands.push_back({1u << 2, 1u << 2, 900, "maker-air", "", "Maker", "", "maker"});
    brand_ = static_cast<int>(t.brands.size()) - 1;
    auto& groups = t.collection(0, 2)->groups;
    groups.resize(1);
    groups.push_back({1, 2, static_cast<uint16_t>(brand_), 3, {694, 27, 151}, {}});
    scope_ = std::make_unique<ir::ScopedIrDbTables>(std::move(t));
  }
  std::string remoteId(int protocol) const { return id0(2, kMakerGroup, protocol, brand_); }

  int brand_ = 0;
  std::unique_ptr<ir::ScopedIrDbTables> scope_;
};

TEST_F(AirNarrowingTest, ACodeNamesTheMakersRemotesWhoseFramesFitIt) {
  MVLocalIrDb db;
  for (const int protocol : {694, 27, 151}) {
    for (const ir::air_state& s : irdbgen::airNamingStates(static_cast<uint16_t>(protocol))) {
      SCOPED_TRACE("protocol " + std::to_string(protocol) + ", " + std::to_string(s.temp) + " degrees");
      const auto blob = irdbgen::airCodeBlob(s);
      const auto answer = db.getAirIRPNameAndRemotes(blob, std::string("maker-air"));
      ASSERT_TRUE(answer);
      ASSERT_GE(answer->size(), 2u);
      EXPECT_EQ(answer->front(), db.getIRPName(blob, 2));
      // The code's own remote, and no remote of a protocol of another frame.
      EXPECT_NE(std::find(answer->begin() + 1, answer->end(), remoteId(protocol)), answer->end());
      EXPECT_EQ(answer->size(), 2u);
      // Without a brand, the name alone.
      EXPECT_EQ(db.getAirIRPNameAndRemotes(blob, std::nullopt), std::vector<std::string>{answer->front()});
    }
  }
}

}  // namespace
