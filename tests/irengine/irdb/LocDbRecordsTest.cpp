// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <thread>

#include "irengine/LocDbRecords.h"
#include "irengine/MVLocalIrDb.h"

// Converts hand-filled local database records into the app's model objects and compares the
// results field by field. Each record is built in memory, so the conversion cases need no open
// database. A remote yields a machine just when both its brand and its machine record are present,
// and ids that the record lacks are either passed in by the caller or drawn anew. The last case
// leaves the records aside and checks that concurrent getIrDb() calls agree on one instance.
TEST(LocDbRecords, NewRemoteConvertsWithDefaults) {
  LocDbRemote loc;
  auto r = loc.toRemote();
  EXPECT_EQ(r->_langue, 0);
  EXPECT_EQ(r->_usedTimes, 0);
  EXPECT_EQ(r->_style, 1);
  EXPECT_EQ(r->_ctr_source_type, 0);
  EXPECT_EQ(r->_app_version, 87);
  EXPECT_EQ(r->_visibility, 1);
  EXPECT_EQ(r->_source, 2);
  EXPECT_FALSE(r->_id);
  EXPECT_FALSE(r->_machine_id);
  EXPECT_FALSE(loc.keyList);
}

// Runs the four combinations of the two halves. With one half alone the remote still converts, but
// its machine id stays unset.
TEST(LocDbRecords, MachineNeedsBothBrandAndMachine) {
  struct Case {
    bool brand;
    bool machine;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << c.brand << c.machine);
    LocDbRemote loc;
    loc._id = "7001006400100000";
    if (c.brand) {
      loc.brand = std::make_shared<LocDbBrand>();
      loc.brand->brand_number = "n1";
    }
    if (c.machine) {
      loc.machine = std::make_shared<LocDbMachine>();
      loc.machine->type = 5;
      loc.machine->serial = "S-1";
      loc.machine->brand_number = "n1";
    }
    auto r = loc.toRemote();
    EXPECT_EQ(r->_machine_id.has_value(), c.brand && c.machine);
    if (c.brand && c.machine) {
      auto m = r->machine();
      EXPECT_EQ(m->_id, r->_machine_id);
      EXPECT_EQ(m->_machineType, 5);
      EXPECT_EQ(m->_serialnumber, "S-1");
      ASSERT_TRUE(m->brand());
      EXPECT_EQ(m->brand()->_brand_number, "n1");
    }
  }
}

// The first write of 0 keeps "x", while going to 1 and back to 0 replaces it with "A". Writing 2
// overwrites whatever text was there with "B", and a following 3 leaves "B" standing.
TEST(LocDbRecords, TypeWritesToggleRemarks) {
  LocDbInfrared c;
  c.remarks = "x";
  c.setType(0);
  EXPECT_EQ(c.remarks, "x");
  c.setType(1);
  c.setType(0);
  EXPECT_EQ(c.remarks, "A");
  c.remarks = "anything";
  c.setType(2);
  EXPECT_EQ(c.remarks, "B");
  c.setType(3);
  EXPECT_EQ(c.remarks, "B");
}

// Key id and key type come from the arguments, the rest from the record. Two conversions of one
// record must not share an id.
TEST(LocDbRecords, InfraredConversionDrawsNewIds) {
  LocDbInfrared c;
  c.setType(2);
  c.functionType = -9999;
  c.infraredValue = Bytes{1, 2, 3};
  c.freq = 38000;
  c.ir_mark = 77;
  auto a = c.toInfrared("key-1", 809);
  auto b = c.toInfrared("key-1", 809);
  EXPECT_NE(a->_id, b->_id);
  EXPECT_EQ(a->_key_id, "key-1");
  EXPECT_EQ(b->_key_id, "key-1");
  EXPECT_EQ(a->_keyType, 809);
  EXPECT_EQ(a->_remarks, "B");
  EXPECT_EQ(a->_freq, 38000);
  EXPECT_EQ(a->_ir_mark, 77);
  EXPECT_EQ(a->_functionType, -9999);
  EXPECT_EQ(a->_infraredValue, c.infraredValue);
}

// The key takes its own id and its remote's id from the arguments. Fields without a source in the
// record, such as _name and _py, stay unset instead of becoming empty text.
TEST(LocDbRecords, KeyAndBrandConversions) {
  LocDbIrKey k;
  k.keyType = -101;
  k.displayText = "Subtitle";
  k.protocol = 3;
  auto key = k.toKey("remote-1", "key-9");
  EXPECT_EQ(key->_id, "key-9");
  EXPECT_EQ(key->_controller_id, "remote-1");
  EXPECT_EQ(key->_displayText, "Subtitle");
  EXPECT_EQ(key->_protocol, 3);
  EXPECT_EQ(key->_keyType, -101);
  EXPECT_FALSE(key->_name);

  LocDbBrand b;
  b.brand_id = 2475;
  b.brand_number = "abc";
  b.brand_pinyin = "qita";
  b.remarks = "tv,air";
  auto brand = b.toBrand();
  EXPECT_EQ(brand->_id, 2475);
  EXPECT_EQ(brand->_pinyin, "qita");
  EXPECT_FALSE(brand->_py);
  EXPECT_EQ(brand->_remarks, "tv,air");
}

TEST(LocDbRecords, GetIrDbMakesOneInstanceAcrossThreads) {
  std::vector<MVLocalIrDb*> seen(8, nullptr);
  std::vector<std::thread> threads;
  // Each thread writes its own slot of a vector sized beforehand, so no lock is needed; the slots
  // are read after the joins.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = MVLocalIrDb::getIrDb(); });
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(MVLocalIrDb::getIrDb(), seen[0]);
}
