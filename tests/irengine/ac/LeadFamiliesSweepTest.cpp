// SPDX-License-Identifier: GPL-3.0-or-later
// Sweep over the 64 long-lead, short-lead, double-lead, two-frame and
// segmented protocols: each id is in the dispatch table and registered, the
// new-remote state gives its known entry count, every key and every
// out-of-range field value gives a code, and encoding is repeatable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using airtest::describe;
using airtest::newRemote;
using airtest::registered;

struct IdRow {
  uint16_t id;
  int newRemoteEntries;
  uint32_t carrier;
};

// Every id of these families, with the entry count of the new-remote state
// and the carrier the protocol stores for every state.
const std::vector<IdRow>& idRows() {
  static const std::vector<IdRow> rows = {
      {27, 199, 39500}, {28, 199, 0},   {35, 67, 0},      {36, 67, 0},   {39, 163, 38900}, {66, 73, 0},
      {70, 271, 0},     {71, 271, 0},   {74, 83, 0},      {76, 83, 41000}, {84, 131, 0},   {93, 115, 0},
      {94, 83, 39300},  {97, 247, 0},   {98, 125, 0},     {99, 131, 0},  {143, 211, 0},    {145, 211, 0},
      {146, 83, 0},     {147, 73, 0},   {148, 107, 0},    {149, 73, 0},  {151, 327, 0},    {152, 327, 0},
      {153, 327, 0},    {154, 327, 0},  {155, 235, 0},    {156, 59, 0},  {159, 179, 0},    {160, 149, 0},
      {161, 109, 0},    {168, 99, 0},   {169, 79, 0},     {172, 144, 0}, {173, 115, 0},    {177, 109, 0},
      {184, 229, 0},    {185, 243, 0},  {197, 179, 0},    {198, 179, 0}, {199, 179, 0},    {200, 93, 0},
      {204, 37, 0},     {228, 179, 0},  {229, 109, 0},    {233, 107, 0}, {241, 83, 0},     {242, 163, 0},
      {248, 131, 0},    {250, 391, 0},  {251, 73, 0},     {252, 263, 0}, {253, 263, 0},    {258, 115, 0},
      {259, 149, 0},    {260, 235, 0},  {261, 229, 0},    {262, 229, 0}, {264, 149, 0},    {265, 181, 0},
      {266, 107, 0},    {267, 73, 0},   {268, 73, 0},     {272, 107, 0},
  };
  return rows;
}

}  // namespace

TEST(AirLeadFamiliesSweep, EveryIdIsInTheDispatchTable) {
  ASSERT_EQ(idRows().size(), 64u);
  for (const IdRow& row : idRows()) EXPECT_TRUE(airInDispatchTable(row.id)) << row.id;
}

TEST(AirLeadFamiliesSweep, EveryIdIsRegistered) {
  for (const IdRow& row : idRows()) {
    const AirProtocol* p = airProtocolRegistry().find(row.id);
    ASSERT_NE(p, nullptr) << row.id;
    EXPECT_EQ(p->id, row.id);
  }
}

TEST(AirLeadFamiliesSweep, NewRemoteEntryCounts) {
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;  // reported by EveryIdIsRegistered
    SCOPED_TRACE(row.id);
    uint32_t carrier = 0;
    EXPECT_EQ(air_timings(newRemote(row.id), &carrier).count, row.newRemoteEntries);
    EXPECT_EQ(carrier, row.carrier);
  }
}

TEST(AirLeadFamiliesSweep, EveryKeyGivesARepeatableCode) {
  struct KeyCase {
    int key;
    int power;    // -1: keep the base state's
    int windDir;  // -1: keep
  };
  const std::vector<KeyCase> keys = {
      {811, -1, -1}, {800, 0, -1}, {800, 1, -1}, {882, -1, -1}, {883, -1, -1}, {870, -1, 0}, {870, -1, 1},
  };
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;
    for (const air_state& base : {newRemote(row.id), airtest::c26(row.id)})
      for (const KeyCase& k : keys) {
        air_state s = base;
        s.current_key = static_cast<int16_t>(k.key);
        if (k.power >= 0) s.power = static_cast<uint8_t>(k.power);
        if (k.windDir >= 0) s.wind_dir = static_cast<uint8_t>(k.windDir);
        SCOPED_TRACE(describe(s));
        airtest::expectCode(row.carrier, s);
      }
  }
}

TEST(AirLeadFamiliesSweep, OutOfRangeFieldsStillGiveACode) {
  using Field = uint8_t air_state::*;
  struct Bad {
    Field field;
    std::vector<int> values;
  };
  const std::vector<Bad> bad = {
      {&air_state::temp, {0, 15, 31, 99, 100, 255}},
      {&air_state::mode, {5, 255}},
      {&air_state::wind_amount, {3, 255}},
      {&air_state::wind_dir, {4, 255}},
  };
  for (const IdRow& row : idRows()) {
    if (!registered(row.id)) continue;
    for (int key : {0, 804, -1, 811, 800, 870}) {
      for (const Bad& b : bad)
        for (int v : b.values) {
          air_state s = airtest::c26(row.id);
          s.current_key = static_cast<int16_t>(key);
          s.*(b.field) = static_cast<uint8_t>(v);
          SCOPED_TRACE(describe(s));
          airtest::expectCode(row.carrier, s);
        }
    }
    // Power values the panel never produces, with and without the power key.
    for (int power : {2, 255})
      for (int key : {800, 0, 882}) {
        air_state s = airtest::c26(row.id);
        s.power = static_cast<uint8_t>(power);
        s.current_key = static_cast<int16_t>(key);
        SCOPED_TRACE(describe(s));
        airtest::expectCode(row.carrier, s);
      }
  }
}
