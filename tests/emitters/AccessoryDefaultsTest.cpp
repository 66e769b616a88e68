// SPDX-License-Identifier: GPL-3.0-or-later
// What the accessory screens keep in the user defaults: the remotes stored in
// each accessory by location, the names given to found accessories, the
// remembered accessory names, and the storage location of a machine type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emitters/MorvekBlueStd.h"
#include "emitters/ScanDeviceNames.h"
#include "emitters/StandardRemoteList.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "store/StoreFixture.h"

namespace accessory_defaults_test {
namespace {

using emitters::StandardRemoteList;

// Checks the accessory data by writing raw JSON under a defaults key, calling the emitters
// functions and comparing what is stored or returned afterwards. A stored remote is an object of
// three strings, the location among them, which this helper builds; the fixture writes and reads
// the array of them whole, and puts real remotes in the store for the test that resolves ids.
// Within a test the steps share one set of defaults, so later expectations rest on earlier writes.
// Where it matters that a value reached the file, a restart or a second UserDefaults on the same
// folder reads it back.
Json entry(const std::string& standardId, const std::string& controllerId, const std::string& mapId) {
  return Json{{"standard_id", standardId}, {"controller_id", controllerId}, {"map_id", mapId}};
}

class AccessoryDefaultsTest : public store_test::StoreTest {
 protected:
  // Replaces the whole stored list, so a test states its complete starting point. Nothing is
  // validated here, which lets tests store malformed entries on purpose.
  void given(const Json& list) { EXPECT_TRUE(defaults().setObject(StandardRemoteList::kKey, list)); }
  // A missing key comes back as null JSON, not as an empty array, so the two stay distinguishable
  // in a comparison.
  Json list() { return defaults().objectForKey(StandardRemoteList::kKey).value_or(Json()); }

  // The machine must be attached before the save, since it is what carries the machine type. A
  // failed save is reported but does not stop the test.
  std::shared_ptr<MVRemote> saveRemote(const std::string& id, int machineType) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_name = id;
    remote->_ctr_source_type = 1;
    auto machine = std::make_shared<MVMachine>();
    machine->_machineType = machineType;
    remote->setMachine(machine);
    EXPECT_TRUE(store()->saveRemote(remote));
    return remote;
  }
};

TEST_F(AccessoryDefaultsTest, RecordingADownload) {
  // A null "before" stands for no stored list. "after" is the complete expected array, so the
  // order and the untouched entries are checked along with the new one.
  struct Case {
    const char* name;
    Json before;
    std::string devId, remoteId;
    int location;
    Json after;
  };
  // An entry is replaced when accessory and location both match, whatever remote it held:
  // recording r9 for D1 at 3 overwrites r2 in the second slot, while D2's entry at 3 stays. The
  // location is passed as a number and stored as text, 4 as "4".
  const std::vector<Case> cases = {
      {"into an empty list", Json(), "D1", "r1", 1, Json::array({entry("D1", "r1", "1")})},
      {"the same accessory and location is replaced in place",
       Json::array({entry("D1", "r1", "1"), entry("D1", "r2", "3"), entry("D2", "r5", "3")}), "D1", "r9", 3,
       Json::array({entry("D1", "r1", "1"), entry("D1", "r9", "3"), entry("D2", "r5", "3")})},
      {"another location is appended", Json::array({entry("D1", "r1", "1")}), "D1", "r2", 4,
       Json::array({entry("D1", "r1", "1"), entry("D1", "r2", "4")})},
      {"another accessory's location is not replaced", Json::array({entry("D2", "r1", "1")}), "D1", "r2", 1,
       Json::array({entry("D2", "r1", "1"), entry("D1", "r2", "1")})},
      {"a malformed entry is skipped and kept", Json::array({"junk", Json{{"standard_id", "D1"}}}), "D1", "r2", 2,
       Json::array({"junk", Json{{"standard_id", "D1"}}, entry("D1", "r2", "2")})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one set of defaults, so the case without a list has to remove the key instead
    // of storing a null under it.
    if (c.before.is_null())
      EXPECT_TRUE(defaults().removeObjectForKey(StandardRemoteList::kKey));
    else
      given(c.before);
    EXPECT_TRUE(StandardRemoteList::record(c.devId, c.remoteId, c.location));
    EXPECT_EQ(list(), c.after);
  }
  // Written as it is recorded: a restart right after finds it.
  EXPECT_TRUE(defaults().removeObjectForKey(StandardRemoteList::kKey));
  EXPECT_TRUE(StandardRemoteList::record("D1", "r1", 1));
  restart();
  EXPECT_EQ(defaults().objectForKey(StandardRemoteList::kKey), Json::array({entry("D1", "r1", "1")}));
}

TEST_F(AccessoryDefaultsTest, LocationInUse) {
  // The last entry counts as location 4, because only the leading digits of "4th" are read. The
  // "x" entry has no digits, and must not make location 0 look taken.
  given(Json::array({entry("D1", "r1", "1"), entry("D1", "r2", "3"), entry("D2", "r3", "2"),
                     entry("D1", "r4", "x"), entry("D1", "r5", "4th")}));
  struct Case {
    const char* devId;
    int location;
    bool inUse;
    const char* remote;
  };
  for (const auto& c : std::vector<Case>{{"D1", 1, true, "r1"},
                                         {"D1", 3, true, "r2"},
                                         {"D1", 2, false, ""},  // "2" belongs to another accessory
                                         {"D2", 2, true, "r3"},
                                         {"D2", 3, false, ""},
                                         {"D1", 0, false, ""},  // what a non-numeric "map_id" reads as
                                         {"D1", 4, true, "r5"}}) {
    SCOPED_TRACE(std::string(c.devId) + " " + std::to_string(c.location));
    // Both lookups are asked the same question so that they cannot drift apart; an empty remote in
    // the table stands for no entry found.
    EXPECT_EQ(StandardRemoteList::isLocationInUse(c.devId, c.location), c.inUse);
    auto found = StandardRemoteList::entryAt(c.devId, c.location);
    EXPECT_EQ(found ? found->controllerId : "", c.remote);
  }
  // Leading space is skipped, a minus sign is taken and reading stops at the first character that
  // is not a digit. Text without a number gives 0, which a caller cannot tell from a real "0".
  EXPECT_EQ(StandardRemoteList::leadingInteger(" 12ab"), 12);
  EXPECT_EQ(StandardRemoteList::leadingInteger("ab"), 0);
  EXPECT_EQ(StandardRemoteList::leadingInteger("-3"), -3);
}

TEST_F(AccessoryDefaultsTest, RemotesOfAnAccessoryAndDeleting) {
  // The mixed case of this id matters: the store lookup treats "abc-1" as a different remote,
  // while entryForRemote matches it.
  saveRemote("AbC-1", 1);
  saveRemote("r-air", 2);
  given(Json::array({entry("D1", "r-air", "3"), entry("D2", "AbC-1", "1"), entry("D1", "gone", "2"),
                     entry("D1", "AbC-1", "1"), entry("D1", "abc-1", "4")}));
  std::vector<std::string> ids;
  for (const auto& r : StandardRemoteList::remotesOf("D1")) ids.push_back(r->_id.value_or(""));
  // Entry order; an entry whose remote the store does not hold (gone, or an
  // id in another case) is skipped but still holds its location.
  EXPECT_EQ(ids, (std::vector<std::string>{"r-air", "AbC-1"}));
  EXPECT_TRUE(StandardRemoteList::isLocationInUse("D1", 2));

  // The first entry of the accessory for the remote, whatever the case.
  auto first = StandardRemoteList::entryForRemote("D1", "ABC-1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->mapId, "1");
  // The index counts the whole stored list, not the accessory's own entries: this is the third
  // entry of D1, but D2's entry at index 1 pushes it to 3.
  EXPECT_EQ(first->index, 3u);
  EXPECT_FALSE(StandardRemoteList::entryForRemote("D3", "AbC-1"));
  // Only the given entry goes. The one at location 4 also matches the id when case is ignored, and
  // it stays.
  EXPECT_TRUE(StandardRemoteList::remove(*first));
  EXPECT_EQ(list(), Json::array({entry("D1", "r-air", "3"), entry("D2", "AbC-1", "1"), entry("D1", "gone", "2"),
                                 entry("D1", "abc-1", "4")}));
  // An entry no longer stored: nothing to do, and nothing else goes.
  EXPECT_TRUE(StandardRemoteList::remove(*first));
  // After the first removal "abc-1" has moved up to index 3, the index that the stale entry still
  // carries. Removing by index alone would have deleted it, and the size would be 3.
  EXPECT_EQ(list().size(), 4u);
}

TEST_F(AccessoryDefaultsTest, ScanNamesReconciled) {
  EXPECT_TRUE(defaults().setObject(emitters::kScanDeviceNameKey, Json{{"ID-1", "Study"}}));
  struct Case {
    const char* name;
    std::string identifier, advertised, shown;
    Json stored;
  };
  // The rows run in order on one stored map: the second adds ID-2, and the third expects to find
  // it still there.
  const std::vector<Case> cases = {
      {"a stored name wins", "ID-1", "Bedroom", "Study", Json{{"ID-1", "Study"}}},
      {"an unknown identifier gets its advertised name stored", "ID-2", "Kitchen", "Kitchen",
       Json{{"ID-1", "Study"}, {"ID-2", "Kitchen"}}},
      {"no identifier: nothing stored", "", "Hall", "Hall", Json{{"ID-1", "Study"}, {"ID-2", "Kitchen"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The device is changed in place: its name is the advertised one going in and the one to show
    // coming out.
    MVBlueDevice device;
    device.identifier = c.identifier;
    device.name = c.advertised;
    emitters::reconcileScanName(device);
    EXPECT_EQ(device.name, c.shown);
    EXPECT_EQ(emitters::getScanDeviceNames(), c.stored);
  }
  // A value that is not a map reads as empty and is replaced at the next write.
  EXPECT_TRUE(defaults().setObject(emitters::kScanDeviceNameKey, Json("junk")));
  EXPECT_EQ(emitters::getScanDeviceNames(), Json::object());
  MVBlueDevice device;
  device.identifier = "ID-3";
  device.name = "Hall";
  emitters::reconcileScanName(device);
  EXPECT_EQ(emitters::getScanDeviceNames(), (Json{{"ID-3", "Hall"}}));
}

TEST_F(AccessoryDefaultsTest, RememberedNames) {
  // The number and the repeated name are deliberate. Reading skips the 7 but keeps duplicates, and
  // the edits below must leave the 7 where it is in the stored array.
  EXPECT_TRUE(defaults().setObject(emitters::kLocalBlueDeviceListKey, Json::array({"Bedroom", 7, "Kitchen", "Bedroom"})));
  EXPECT_EQ(emitters::localBlueDeviceNames(), (std::vector<std::string>{"Bedroom", "Kitchen", "Bedroom"}));
  // Both "Bedroom" entries go, not just the first one.
  EXPECT_TRUE(emitters::removeLocalBlueDeviceName("Bedroom"));
  EXPECT_TRUE(emitters::appendLocalBlueDeviceName("Study"));
  EXPECT_EQ(defaults().objectForKey(emitters::kLocalBlueDeviceListKey), Json::array({7, "Kitchen", "Study"}));
  // Renamed in its place; a name not remembered is appended.
  EXPECT_TRUE(emitters::renameLocalBlueDeviceName("Kitchen", "Küche"));
  EXPECT_EQ(defaults().objectForKey(emitters::kLocalBlueDeviceListKey), Json::array({7, "Küche", "Study"}));
  EXPECT_TRUE(emitters::renameLocalBlueDeviceName("Attic", "Loft"));
  EXPECT_EQ(emitters::localBlueDeviceNames(), (std::vector<std::string>{"Küche", "Study", "Loft"}));
  // A second instance on the same folder has none of the first one's memory, so it shows what was
  // written out.
  EXPECT_EQ(platform::UserDefaults(defaults().folder()).objectForKey(emitters::kLocalBlueDeviceListKey),
            Json::array({7, "Küche", "Study", "Loft"}))
      << "in the file as it is made";
  // With its scan name, where the accessory has one: both in one write.
  ASSERT_TRUE(emitters::setScanDeviceNames(Json{{"ID-1", "Study"}, {"ID-2", "Loft"}}));
  // The second pass builds on the first. ID-1 turns "Study" into "Büro" in the list and in the
  // scan names; ID-9 then renames "Büro" to itself and has no scan name, so nothing changes.
  for (const auto& [identifier, scanNames] : std::vector<std::pair<std::string, Json>>{
           {"ID-1", Json{{"ID-1", "Büro"}, {"ID-2", "Loft"}}}, {"ID-9", Json{{"ID-1", "Büro"}, {"ID-2", "Loft"}}}}) {
    SCOPED_TRACE(identifier);
    // Earlier steps have already written files, so only the difference across the rename means
    // anything.
    const uint64_t before = defaults().filesWritten();
    EXPECT_TRUE(emitters::renameLocalBlueDeviceName(identifier == "ID-1" ? "Study" : "Büro", "Büro", identifier));
    EXPECT_EQ(defaults().filesWritten() - before, identifier == "ID-1" ? 1u : 0u) << "nothing new: no write";
    const platform::UserDefaults next(defaults().folder());
    EXPECT_EQ(next.objectForKey(emitters::kLocalBlueDeviceListKey), Json::array({7, "Küche", "Büro", "Loft"}));
    EXPECT_EQ(next.objectForKey(emitters::kScanDeviceNameKey), scanNames) << "an identifier without one: none added";
  }
  // A value that is not an array reads as no names, and the append replaces it with a new array
  // instead of failing.
  EXPECT_TRUE(defaults().setObject(emitters::kLocalBlueDeviceListKey, Json("junk")));
  EXPECT_TRUE(emitters::localBlueDeviceNames().empty());
  EXPECT_TRUE(emitters::appendLocalBlueDeviceName("Hall"));
  EXPECT_EQ(emitters::localBlueDeviceNames(), std::vector<std::string>{"Hall"});
}

TEST_F(AccessoryDefaultsTest, LocationOfAMachineType) {
  struct Case {
    int type;
    int location;
    const char* name;
  };
  // Types 5, 10 and 11 share location 2. The other types tried here without a location of their
  // own, zero and the negative one included, fall back to 4.
  for (const auto& c : std::vector<Case>{{1, 1, "TV"},
                                         {2, 3, "Air Cond"},
                                         {5, 2, "STB"},
                                         {10, 2, "STB"},
                                         {11, 2, "STB"},
                                         {3, 4, "X"},
                                         {6, 4, "X"},
                                         {0, 4, "X"},
                                         {-1, 4, "X"}}) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(emitters::storeLocationForMachineType(c.type), c.location);
    EXPECT_EQ(emitters::storeLocationName(c.location), c.name);
  }
}

}  // namespace
}  // namespace accessory_defaults_test
