// SPDX-License-Identifier: GPL-3.0-or-later
// Device lists in the user defaults and the property-list files of Documents.
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "StoreFixture.h"
#include "emitters/ScanDeviceNames.h"
#include "support/TempDir.h"
#include "platform/PropertyList.h"

namespace store_test {
namespace {

// Checks the lists the store keeps outside its databases: sockets, hubs, remote ids and Bluetooth
// names in the user defaults, Wi-Fi names and timer tasks in property-list files. Socket lists and
// timer tasks are filed under the token of the logged-in user, so SetUp logs in, and a test that
// reads them after restart() logs in again first. Tests change a list through the store and then
// read it back, either through the store or from the raw stored value, since the two can differ in
// order and content. The last test runs a table of changes twice, first with no room on the disk
// and then with room.
class DeviceListsTest : public StoreTest {
 protected:
  void SetUp() override {
    // The fixture has to be set up first, because loginAs() already calls store().
    StoreTest::SetUp();
    loginAs("account-1");
  }

  // One text gives both fields: "account-1" makes the id "user-account-1" and the token
  // "account-1". The token is the key under which the stored socket lists are found.
  void loginAs(const std::string& token) {
    auto u = std::make_shared<MVUser>();
    u->_id = "user-" + token;
    u->_token = token;
    EXPECT_TRUE(store()->login(u));
  }

  // The token is optional so that tests can build sockets with a missing or an empty one, which
  // the store refuses. The MAC doubles as the name.
  static std::shared_ptr<MVWiFiSocketOutlet> socket(const std::string& mac, const std::optional<std::string>& token) {
    auto s = std::make_shared<MVWiFiSocketOutlet>();
    s->_mac = mac;
    s->_token = token;
    s->_name = mac;
    return s;
  }

  // Keeps the order of the list, so comparing the result checks the order as well as the members;
  // a missing MAC shows as an empty text.
  static std::vector<std::string> macs(const std::vector<std::shared_ptr<MVWiFiSocketOutlet>>& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s->_mac.value_or(""));
    return out;
  }
};

TEST_F(DeviceListsTest, TheSameSocketTwiceKeepsOneEntryAtTheFront) {
  auto s = store();
  ASSERT_TRUE(s->addWifiSocket(socket("AA:BB", "t1")));
  loop_->advance(5000);
  ASSERT_TRUE(s->addWifiSocket(socket("ff:00", "t2")));
  loop_->advance(5000);
  // Has the first socket's token and its MAC in the other letter case; it must replace that entry
  // instead of becoming a third.
  ASSERT_TRUE(s->addWifiSocket(socket("aa:bb", "t1")));
  auto list = s->getLocalWiFiSocketList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(macs(list), (std::vector<std::string>{"ff:00", "aa:bb"}));  // oldest first
  // The time of the latest add, not of the first: the clock starts at 1451606400 and was moved on
  // twice by 5 seconds.
  EXPECT_EQ(list[1]->_createTime, 1451606410);
  auto stored = defaults().dictionaryForKey("LocalMVWiFiSocketOutletList");
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["account-1"][0]["mac"], "aa:bb");  // the stored list has the newest first
}

// The coupling goes one way. Adding fills both lists and removing the socket empties both, but
// removing the device leaves the socket in its own list.
TEST_F(DeviceListsTest, SocketAndDeviceListsAreCoupled) {
  auto s = store();
  auto plug = socket("AA", "t1");
  ASSERT_TRUE(s->addWifiSocket0(plug));
  EXPECT_EQ(macs(s->getLocalWiFiSocketDeviceList()), std::vector<std::string>{"AA"});
  EXPECT_TRUE(s->removeWifiSocket(plug));
  EXPECT_TRUE(s->getLocalWiFiSocketList().empty());
  EXPECT_TRUE(s->getLocalWiFiSocketDeviceList().empty());

  ASSERT_TRUE(s->addWifiSocket0(plug));
  EXPECT_TRUE(s->removeWifiSocketDevice(plug));
  EXPECT_TRUE(s->getLocalWiFiSocketDeviceList().empty());
  EXPECT_EQ(s->getLocalWiFiSocketList().size(), 1u);

  // A missing token and an empty one are both refused, and the entry stored before stays.
  EXPECT_FALSE(s->addWifiSocket0(socket("BB", std::nullopt)));
  EXPECT_FALSE(s->addWifiSocket0(socket("BB", "")));
  EXPECT_EQ(s->getLocalWiFiSocketList().size(), 1u);
}

TEST_F(DeviceListsTest, EntriesWithoutATokenAreDroppedAtTheNextRewrite) {
  auto s = store();
  // Written straight into the defaults, because addWifiSocket0() would refuse the socket with the
  // empty token.
  Json all = {{"account-1", Json::array({socket("old", "")->toJsonObject(), socket("ok", "t")->toJsonObject()})}};
  EXPECT_TRUE(defaults().setObject("LocalMVWiFiSocketOutletList", all));
  EXPECT_EQ(macs(s->getLocalWiFiSocketList()), std::vector<std::string>{"ok"});
  ASSERT_TRUE(s->addWifiSocket0(socket("new", "t2")));
  auto stored = defaults().dictionaryForKey("LocalMVWiFiSocketOutletList");
  // Two entries are "ok" and "new"; had the rewrite carried "old" along, there would be three.
  EXPECT_EQ((*stored)["account-1"].size(), 2u);
}

TEST_F(DeviceListsTest, TwoAccountsAreIsolated) {
  auto s = store();
  ASSERT_TRUE(s->addWifiSocket0(socket("one", "t1")));
  loginAs("account-2");
  // The second account has no list yet, which reads as no value rather than as the first account's
  // entries.
  EXPECT_EQ(s->localWiFiSocketList(), std::nullopt);
  ASSERT_TRUE(s->addWifiSocket0(socket("two", "t2")));
  EXPECT_EQ(macs(s->getLocalWiFiSocketList()), std::vector<std::string>{"two"});
  loginAs("account-1");
  EXPECT_EQ(macs(s->getLocalWiFiSocketList()), std::vector<std::string>{"one"});
  EXPECT_TRUE(s->logout());
  // After logout there is no account to file the socket under, so the add is refused.
  EXPECT_FALSE(s->addWifiSocket0(socket("three", "t3")));
  EXPECT_EQ(s->localWiFiSocketList(), std::nullopt);
}

TEST_F(DeviceListsTest, UpdatingADeviceKeepsItsCreationTime) {
  auto s = store();
  auto plug = socket("AA", "t1");
  ASSERT_TRUE(s->addWifiSocketDevice(plug));
  // Copied as a plain number before the update, so a change the update made to the shared object
  // could not hide a changed time.
  const int64_t created = plug->_createTime;
  // Ten seconds pass so that a newly stamped creation time would differ from the kept one.
  loop_->advance(10000);
  plug->_name = "renamed";
  ASSERT_TRUE(s->updateWifiSocketDevice(plug));
  auto list = s->getLocalWiFiSocketDeviceList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->_createTime, created);
  EXPECT_EQ(list[0]->_name, std::optional<std::string>("renamed"));
}

TEST_F(DeviceListsTest, WifiNamesMoveToTheEnd) {
  auto s = store();
  auto wifi = std::make_shared<platform::SettableWifiInfo>();
  platform::setWifiInfo(wifi);
  s->addWifiInfo();
  EXPECT_EQ(s->getWiFiInfos(), std::nullopt);  // no network, no file
  for (const char* name : {"home", "office", "cafe"}) {
    wifi->setCurrentSSID(std::string(name));
    s->addWifiInfo();
  }
  // The modification time shows whether the file was written again; a name already in last place
  // must not cause a write.
  const auto before = std::filesystem::last_write_time(MVDataManager::wifiNamesPath());
  s->addWifiInfo();  // already at the end
  EXPECT_EQ(std::filesystem::last_write_time(MVDataManager::wifiNamesPath()), before);
  EXPECT_EQ(s->getWiFiInfos(), (std::vector<std::string>{"home", "office", "cafe"}));
  // "office" stands in the middle, so it has to leave its old place and go to the end without
  // appearing twice.
  wifi->setCurrentSSID(std::string("office"));
  s->addWifiInfo();
  EXPECT_EQ(s->getWiFiInfos(), (std::vector<std::string>{"home", "cafe", "office"}));

  // Read as plain text, so the property-list form is checked without the store's own reader.
  std::ifstream in(MVDataManager::wifiNamesPath());
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
  EXPECT_NE(xml.find("<string>office</string>"), std::string::npos);
}

TEST_F(DeviceListsTest, ACorruptNamesFileReadsEmptyAndIsReplaced) {
  auto s = store();
  { std::ofstream(MVDataManager::wifiNamesPath()) << "<plist><array><string>broken"; }
  // The array is cut off in the middle of a string. Reading it gives no value and also moves the
  // file to the ".corrupt" name.
  EXPECT_EQ(s->getWiFiInfos(), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(MVDataManager::wifiNamesPath() + ".corrupt")) << "kept aside";
  auto wifi = std::make_shared<platform::SettableWifiInfo>();
  wifi->setCurrentSSID(std::string("home"));
  platform::setWifiInfo(wifi);
  s->addWifiInfo();
  EXPECT_EQ(s->getWiFiInfos(), std::vector<std::string>{"home"});
  // A finished save leaves no temporary file beside the real one.
  EXPECT_FALSE(std::filesystem::exists(MVDataManager::wifiNamesPath() + ".tmp"));
}

TEST_F(DeviceListsTest, TimerTasksRoundTripPerAccountAndDevice) {
  auto s = store();
  auto task = std::make_shared<MVWiFiSocketOutletTimerTask>();
  task->_type = 2;
  task->_enable = 1;
  task->_id_seq = 3;
  task->_at = 1451606400;
  auto action = std::make_shared<MVWiFiSocketOutletStream>();
  action->_id = 5;
  // A boolean, an integer and a fraction, because each has to come back from the property list as
  // its own kind.
  action->_value = Json{{"on", true}, {"level", 3}, {"temp", 21.5}};
  task->_action = action;
  s->setLocalTimerTask({task}, std::string("dev-1"));

  auto stored = platform::PropertyList::readFile(MVDataManager::timerTasksPath());
  ASSERT_TRUE(stored);
  // The key joins the account token and the device token with a plus sign.
  EXPECT_TRUE(stored->contains("account-1+dev-1"));

  restart();
  // The key holds the account token, so without this login the tasks saved before the restart
  // would not be found.
  loginAs("account-1");
  auto tasks = store()->getLocalTimerTaskWithDeviceToken(std::string("dev-1"));
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]->_type, 2);
  EXPECT_EQ(tasks[0]->_at, 1451606400);
  ASSERT_TRUE(tasks[0]->_action);
  EXPECT_EQ(tasks[0]->_action->_id, 5);
  const Json value = tasks[0]->_action->_value.value();
  EXPECT_EQ(value["on"], true);
  EXPECT_EQ(value["level"], 3);
  EXPECT_DOUBLE_EQ(value["temp"].get<double>(), 21.5);
  EXPECT_TRUE(store()->getLocalTimerTaskWithDeviceToken(std::string("dev-2")).empty());
}

// The cached tasks of a socket are read as the socket's own list is: a task
// whose time a date cannot hold is left out. A damaged file is kept aside.
TEST_F(DeviceListsTest, CachedTimerTasksWithoutAUsableTimeAreLeftOut) {
  // The file written next contains the character \x01, which XML 1.0 does not allow, so it cannot
  // be parsed.
  auto s = store();
  { std::ofstream(MVDataManager::timerTasksPath()) << "<plist><dict><key>x</key><string>\x01</string></dict></plist>"; }
  std::vector<std::shared_ptr<MVWiFiSocketOutletTimerTask>> tasks;
  // Only the first time is usable; the negative one and the two very large ones must disappear
  // from what is read back.
  for (const int64_t at : {int64_t{1451606400}, int64_t{-1}, int64_t{10'000'000'000}, INT64_MAX}) {
    auto task = std::make_shared<MVWiFiSocketOutletTimerTask>();
    task->_at = at;
    tasks.push_back(task);
  }
  s->setLocalTimerTask(tasks, std::string("dev-1"));
  // The damaged file appeared after the store was made, so it is met while the tasks are saved;
  // the save must not simply overwrite it.
  EXPECT_TRUE(std::filesystem::exists(MVDataManager::timerTasksPath() + ".corrupt"));
  const auto read = s->getLocalTimerTaskWithDeviceToken(std::string("dev-1"));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->_at, 1451606400);
}

TEST_F(DeviceListsTest, HubsOfFamilyGroups) {
  auto s = store();
  auto group = std::make_shared<MVFamilyGroupInfo>();
  group->_id = 77;
  group->_name = "Home";
  ASSERT_TRUE(s->saveMVManagerRemote(group));
  // The same group with the same name again adds no second hub.
  ASSERT_TRUE(s->saveMVManagerRemote(group));
  EXPECT_EQ(s->getMVManagerList().size(), 1u);
  // A new name makes a second hub although the group id is still 77, so the id alone does not
  // decide whether a hub is already stored.
  group->_name = "Renamed";
  auto renamed = s->saveMVManagerRemote(group);
  EXPECT_EQ(s->getMVManagerList().size(), 2u);
  EXPECT_TRUE(s->removeMVManager(renamed));
  EXPECT_EQ(s->getMVManagerList().size(), 1u);
  EXPECT_EQ(s->saveMVManagerRemote(nullptr), nullptr);
}

TEST_F(DeviceListsTest, UpdateManagerReplacesTheEntryOfItsGroup) {
  auto s = store();
  auto group = std::make_shared<MVFamilyGroupInfo>();
  group->_id = 77;
  group->_name = "Home";
  auto hub = s->saveMVManagerRemote(group);
  hub->_device = "hub-device-1";
  // Set before saving and expected to be false after the restart: whether a hub is connected is
  // not kept.
  hub->_connected = true;
  EXPECT_TRUE(s->updateMVManager(hub));
  restart();
  auto list = store()->getMVManagerList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->_device, std::optional<std::string>("hub-device-1"));
  EXPECT_FALSE(list[0]->_connected);

  // No stored hub belongs to group 5. The update still answers true, but it replaces nothing and
  // adds nothing.
  auto stranger = std::make_shared<MVManager>();
  stranger->_groupId = 5;
  stranger->_device = "x";
  EXPECT_TRUE(store()->updateMVManager(stranger));
  EXPECT_EQ(store()->getMVManagerList().size(), 1u);
}

TEST_F(DeviceListsTest, WrongKindsInTheDefaultsReadAsEmpty) {
  auto s = store();
  // Three wrong shapes follow: an array whose members are not maps, a text in place of an array,
  // and an array in place of a map.
  EXPECT_TRUE(defaults().setObject("kMorvekManagerList", Json::array({"not a map", 3})));
  EXPECT_TRUE(s->getMVManagerList().empty());
  EXPECT_TRUE(defaults().setObject("kMorvekManagerList", Json("text")));
  EXPECT_TRUE(s->getMVManagerList().empty());
  EXPECT_TRUE(defaults().setObject("LocalMVWiFiSocketOutletList", Json::array()));
  EXPECT_EQ(s->localWiFiSocketList(), std::nullopt);
  // A value of the wrong kind must not block later adds; this one replaces it with a proper map.
  ASSERT_TRUE(s->addWifiSocket0(socket("AA", "t")));
  EXPECT_EQ(s->getLocalWiFiSocketList().size(), 1u);
}

TEST_F(DeviceListsTest, NotAudioRemoteIdsAndBluetoothNames) {
  auto s = store();
  EXPECT_TRUE(s->addNotAudioRemoteIds(std::string("r1")));
  EXPECT_TRUE(s->addNotAudioRemoteIds(std::string("r1")));
  // Repeated ids are kept here, unlike Bluetooth names; the single removal below takes out both.
  EXPECT_EQ(defaults().arrayForKey("NotAudioRemoteIdList")->size(), 2u);
  EXPECT_TRUE(s->alertNotAudioRemote(std::string("r1")));
  EXPECT_FALSE(s->alertNotAudioRemote(std::nullopt));
  EXPECT_TRUE(s->removeNotAudioRemote(std::string("r1")));
  EXPECT_FALSE(s->alertNotAudioRemote(std::string("r1")));
  EXPECT_TRUE(defaults().arrayForKey("NotAudioRemoteIdList")->empty());

  // The empty name and the second "Pod" also answer true, though neither is stored.
  for (const char* name : {"Pod", "", "Pod", "Band"}) EXPECT_TRUE(s->addConnectedBlueDeviceName(std::string(name)));
  EXPECT_EQ(*defaults().arrayForKey("LocalBlueDeviceList"), Json::array({"Pod", "Band"}));
}

// Every change of a device list answers whether it was stored: on a disk
// with no room each answers false, and the lists (in memory and after a
// restart) are as stored before it. On a disk with room each answers true.
TEST_F(DeviceListsTest, EachListChangeAnswersWhetherItWasStored) {
  using Change = std::function<bool(MVDataManager&)>;
  struct Row {
    const char* name;
    Change change;
  };
  auto group = std::make_shared<MVFamilyGroupInfo>();
  group->_id = 77;
  group->_name = "Home";
  const std::vector<Row> rows = {
      {"addWifiSocket", [](MVDataManager& s) { return s.addWifiSocket(socket("NEW", "t-new")); }},
      {"removeWifiSocket", [](MVDataManager& s) { return s.removeWifiSocket(socket("AA", "t1")); }},
      {"removeWifiSocketDevice", [](MVDataManager& s) { return s.removeWifiSocketDevice(socket("AA", "t1")); }},
      {"updateWifiSocketInBothLists",
       [](MVDataManager& s) {
         // The new name makes this a real change; with the old one the stored lists could stay
         // equal and the last comparison would fail.
         auto renamed = socket("AA", "t1");
         renamed->_name = "Lamp";
         return s.updateWifiSocketInBothLists(renamed);
       }},
      {"removeMVManager", [](MVDataManager& s) { return s.removeMVManager(s.getMVManagerList().at(0)); }},
      {"updateMVManager",
       [](MVDataManager& s) {
         auto hub = s.getMVManagerList().at(0);
         hub->_device = "hub-device-2";
         return s.updateMVManager(hub);
       }},
      {"addConnectedBlueDeviceName", [](MVDataManager& s) { return s.addConnectedBlueDeviceName(std::string("Band")); }},
      {"the Bluetooth name removal", [](MVDataManager&) { return emitters::removeLocalBlueDeviceName("Pod"); }},
      {"addNotAudioRemoteIds", [](MVDataManager& s) { return s.addNotAudioRemoteIds(std::string("r2")); }},
      {"removeNotAudioRemote", [](MVDataManager& s) { return s.removeNotAudioRemote(std::string("r1")); }},
  };
  // Puts one entry into each of the five lists, so that every removal or update in the table has
  // something to act on. addWifiSocket0() fills both socket lists.
  const auto given = [&] {
    auto s = store();
    ASSERT_TRUE(s->addWifiSocket0(socket("AA", "t1")));
    ASSERT_TRUE(s->saveMVManagerRemote(group));
    ASSERT_TRUE(s->addConnectedBlueDeviceName(std::string("Pod")));
    ASSERT_TRUE(s->addNotAudioRemoteIds(std::string("r1")));
  };
  const char* keys[] = {"LocalMVWiFiSocketOutletList", "LocalMVWiFiSocketOutletDeviceList", "kMorvekManagerList",
                        "LocalBlueDeviceList", "NotAudioRemoteIdList"};
  // Takes the stored values straight from the defaults. A missing key becomes null, so an absent
  // list and an empty one compare as different.
  const auto lists = [&] {
    Json all = Json::object();
    for (const char* key : keys) all[key] = defaults().objectForKey(key).value_or(Json());
    return all;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows share the same defaults, so what the previous row left is erased and written out before
    // the next begins.
    for (const char* key : keys) EXPECT_TRUE(defaults().removeObjectForKey(key));
    ASSERT_TRUE(defaults().synchronize());
    given();
    const Json before = lists();
    {
      testing_support::ScopedFileSizeLimit full(1);  // no room for the settings
      // The counter also goes up for an attempt that fails, which is why one more is expected
      // although nothing was stored.
      const uint64_t writes = defaults().filesWritten();
      EXPECT_FALSE(row.change(*store())) << "a change not stored answered as stored";
      // Both socket lists too: a refusal cannot leave them disagreeing.
      EXPECT_EQ(defaults().filesWritten(), writes + 1) << "one write, tried once";
    }
    EXPECT_EQ(lists(), before) << "the lists in memory are the stored ones";
    // Discards what was in memory, so the next comparison shows what really reached the disk.
    restart();
    loginAs("account-1");
    EXPECT_EQ(lists(), before);
    // The same change from the same starting state, now with room: it must succeed and leave the
    // lists different.
    EXPECT_TRUE(row.change(*store()));
    EXPECT_NE(lists(), before);
    restart();
    // The next row adds a socket, which needs a logged-in account.
    loginAs("account-1");
  }
}

}  // namespace
}  // namespace store_test
