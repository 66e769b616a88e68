// SPDX-License-Identifier: GPL-3.0-or-later
// Records of the neighbouring subsystems as the remote store uses them:
// users, finding requests, smart sockets, hubs and the programme guide.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/MVLocationInfo.h"
#include "account/MVUser.h"
#include "family/MVFamilyGroupInfo.h"
#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchKey.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/MVMatchedIrMark.h"
#include "finding/MVSearchPageInfo.h"
#include "hub/MVManager.h"
#include "model/MVAirRemoteState.h"
#include "model/MVBrand.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVKeyInfo.h"
#include "model/MVKeyPosition.h"
#include "model/MVMachine.h"
#include "model/MVModelPosition.h"
#include "model/MVRemote.h"
#include "model/MVRemoteModel.h"
#include "model/MVScene.h"
#include "model/MVSceneRemoteSettings.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"
#include "tv/MVChannelNum.h"
#include "tv/MVCity.h"
#include "tv/MVOttRemote.h"
#include "tv/MVProvince.h"
#include "tv/MVRoomConfig.h"
#include "tv/MVRoomConfigSetting.h"
#include "tv/MVTvChannel.h"
#include "tv/MVTvProvider.h"

namespace {

using Text = std::optional<std::string>;

TEST(NeighbourRecordsTest, TableNamesOfStoredRecords) {
  // These names tie a class to its table in the database, so renaming one here without the schema
  // would detach the stored rows. The name is compared as an optional, so a class that gave none
  // would fail its row.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {MVRemote::getTableName(), "tb_controller"},       {MVIrKey::getTableName(), "tb_key"},
      {MVInfrared::getTableName(), "tb_infrared"},       {MVKeyPosition::getTableName(), "tb_key_position"},
      {MVBrand::getTableName(), "tb_brand"},             {MVMachine::getTableName(), "tb_machine"},
      {MVRemoteModel::getTableName(), "tb_controller_model"},
      {MVModelPosition::getTableName(), "tb_model_position"},
      {MVKeyInfo::getTableName(), "tb_key_image"},       {MVScene::getTableName(), "tb_scene"},
      {MVUser::getTableName(), "tb_user"},               {MVMatchKey::getTableName(), "tb_match_key"},
      {MVProvince::getTableName(), "tb_province"},       {MVCity::getTableName(), "tb_city"},
      {MVTvProvider::getTableName(), "tb_tv_provider"},  {MVTvChannel::getTableName(), "tb_channel"},
      {MVRoomConfig::getTableName(), "tb_room_config"},  {MVChannelNum::getTableName(), "tb_channel_num"},
  };
  for (const auto& [table, expected] : cases) EXPECT_EQ(table, expected);
  // These classes have no table, and they say so with an absent name; an empty string would fail
  // the check.
  for (const auto& none : {MVSceneRemoteSettings::getTableName(), MVAirRemoteState::getTableName(),
                           MVManager::getTableName(), MVWiFiSocketOutlet::getTableName(),
                           MVRoomConfigSetting::getTableName(), MVOttRemote::getTableName()}) {
    EXPECT_FALSE(none.has_value());
  }
}

TEST(NeighbourRecordsTest, FieldListsInDeclaredOrder) {
  // The field list names the nearest base's fields first, each class's own in
  // reverse declaration order; reversed back, these are the declared lists.
  auto declared = [](std::vector<std::string> names, size_t inherited) {
    // The list is a copy, so reversing it does not touch the class. With names x, c, b, a and one
    // inherited, only the tail is turned, giving x, a, b, c, and the next line drops x. The
    // inherited count must not exceed the length of the list, or the iterators would run past its
    // end.
    std::reverse(names.begin() + static_cast<long>(inherited), names.end());
    return std::vector<std::string>(names.begin() + static_cast<long>(inherited), names.end());
  };
  // One inherited name comes first and is cut off before the comparison, so this list holds only
  // the class's own fields. A field added to the class has to be added here at its declared place.
  EXPECT_EQ(declared(MVUser::getFieldName(), 1),
            (std::vector<std::string>{"account", "email", "nickName", "password", "score", "emailVerified", "type",
                                      "token", "user_id", "im_token", "member_id", "birthday", "sex", "location",
                                      "remarks", "passwordNew"}));
  EXPECT_EQ(declared(MVManager::getFieldName(), 0),
            (std::vector<std::string>{"supportLearning", "connected", "type", "category", "deviceType", "id",
                                      "groupId", "name", "device", "portrait_url", "im_token", "host_id", "declare",
                                      "owner", "createTime"}));
  EXPECT_EQ(declared(MVWiFiSocketOutlet::getFieldName(), 0),
            (std::vector<std::string>{"category", "id", "name", "ip", "mac", "sn", "version", "token", "fromShared",
                                      "group", "usb", "power", "repeat", "connectState", "deviceTemp",
                                      "createTime"}));
  // Nine names come from base classes. They are dropped unseen, so a change in their number shifts
  // the cut and fails this check.
  EXPECT_EQ(declared(MVExactMatchPageInfo::getFieldName(), 9),
            (std::vector<std::string>{"remote_source", "next_key", "okMarks", "wrongMarks", "failedKeys"}));
}

TEST(NeighbourRecordsTest, UserHasAValidIdWhenItsTrimmedIdIsNotEmpty) {
  // Blanks, tabs, carriage returns and line feeds at the ends do not count, so a text made only of
  // them is as invalid as an empty or absent one.
  const std::vector<std::pair<Text, bool>> cases = {
      {"abc", true}, {" abc\n", true}, {"", false}, {" \t\r\n", false}, {std::nullopt, false}};
  for (const auto& [id, valid] : cases) {
    MVUser user;
    user._id = id;
    EXPECT_EQ(user.hasValidUserId(), valid) << id.value_or("(absent)");
  }
  // The nested map becomes a record of its own, and the digit text "42" is read into a numeric
  // field.
  auto user = MVUser::objectWithDictionary(
      Json::parse(R"({"id":"u","location":{"province":"Zhejiang","city":"Hangzhou"},"user_id":"42"})"));
  ASSERT_TRUE(user->_location);
  EXPECT_EQ(user->_location->_city, "Hangzhou");
  EXPECT_EQ(user->_user_id, 42);
}

// ---------------------------------------------------------------- sockets

std::shared_ptr<MVWiFiSocketOutlet> socketOf(Text mac, Text token, Text ip) {
  // The texts are passed on as given, so that absent and empty identifiers remain separate cases
  // in the table below.
  auto s = std::make_shared<MVWiFiSocketOutlet>();
  s->_mac = std::move(mac);
  s->_token = std::move(token);
  s->_ip = std::move(ip);
  return s;
}

TEST(SocketTest, EqualityIsDecidedByTheSocketAsked) {
  struct Case {
    std::string what;
    std::shared_ptr<MVWiFiSocketOutlet> a, b;
    bool equal;
  };
  // The same object stands on both sides of its row, so a shortcut that calls identical pointers
  // equal would fail there.
  const auto none = socketOf(std::nullopt, std::nullopt, std::nullopt);
  // The first identifier the asked socket has decides alone, in the order MAC, token, IP. MACs are
  // compared without regard to case, tokens with it. The relation is therefore not symmetric: a
  // socket with only token "t" equals one with MAC "ZZ" and the same token, but asked the other
  // way round the MAC would decide and find no partner. Empty texts count as missing, and a socket
  // without identifiers equals nothing.
  const std::vector<Case> cases = {
      {"MAC in other case, tokens differ", socketOf("AA:BB:CC", "t1", "1"), socketOf("aa:bb:cc", "t2", "2"), true},
      {"MACs differ, tokens equal", socketOf("AA", "t", "1"), socketOf("BB", "t", "1"), false},
      {"MAC asked, other without MAC", socketOf("AA", "t", "1"), socketOf(std::nullopt, "t", "1"), false},
      {"token only", socketOf(std::nullopt, "t", std::nullopt), socketOf("ZZ", "t", "9"), true},
      {"token case matters", socketOf(std::nullopt, "t", std::nullopt), socketOf(std::nullopt, "T", std::nullopt),
       false},
      {"IP only", socketOf(std::nullopt, std::nullopt, "10.0.0.2"), socketOf("QQ", "x", "10.0.0.2"), true},
      {"IP differs", socketOf(std::nullopt, std::nullopt, "10.0.0.2"), socketOf(std::nullopt, std::nullopt, "10.0.0.3"),
       false},
      {"none, not even itself", none, none, false},
      {"none, empty texts", socketOf("", "", ""), socketOf("", "", ""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->isEqual(c.b), c.equal);
    if (c.equal) {
      // Hash containers need equal objects to have equal hashes. The equal pairs here differ in
      // their other identifiers, so a hash that mixed those in would break the rule.
      EXPECT_EQ(c.a->hash(), c.b->hash());
    }
  }
  MVOttRemote box;
  // A record of another class is never equal to a socket, whatever the socket holds.
  EXPECT_FALSE(socketOf("AA", std::nullopt, std::nullopt)->isEqual(box));
}

TEST(SocketTest, ConstructionDefaultsAndTheActionStream) {
  MVWiFiSocketOutlet socket;
  EXPECT_EQ(socket.category(), 2);
  socket.setName("Desk");
  EXPECT_EQ(socket.localeName(), "Desk");

  // The action deliberately has no method, so the value found below comes from the default. The
  // time needs 64 bits: 1700000000123 is far beyond the 32-bit range.
  auto task = MVWiFiSocketOutletTimerTask::objectWithDictionary(
      Json::parse(R"({"type":1,"enable":1,"id_seq":7,"at":1700000000123,"action":{"id":1302,"value":1}})"));
  ASSERT_TRUE(task->_action);
  EXPECT_EQ(task->_action->_id, 1302);
  EXPECT_EQ(task->_action->_method, 2) << "a stream writes unless told otherwise";
  EXPECT_EQ(task->_action->_value, Json(1));
  EXPECT_EQ(task->_at, 1700000000123);
  const Json json = task->toJsonObject();
  // The default is written out on export, so a reader of the JSON sees the method even though the
  // input did not name it.
  EXPECT_EQ(json.at("action").at("method"), Json(2));
  EXPECT_EQ(json.at("action").at("id"), Json(1302));
}

// ---------------------------------------------------------------- finding

TEST(MatchedIrMarkTest, EqualOnBothFields) {
  auto mark = [](int32_t keyType, int32_t irMark) {
    auto m = std::make_shared<MVMatchedIrMark>();
    m->_key_type = keyType;
    m->_ir_mark = irMark;
    return m;
  };
  struct Case {
    std::shared_ptr<MVMatchedIrMark> a, b;
    bool equal;
  };
  // One row changes only the mark and another only the key type, so neither field can be left out
  // of the comparison. Two marks of zeros are equal: zero is an ordinary value here and does not
  // mean unset.
  const std::vector<Case> cases = {
      {mark(800, 5), mark(800, 5), true},
      {mark(800, 5), mark(800, 6), false},
      {mark(800, 5), mark(804, 5), false},
      {mark(0, 0), mark(0, 0), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a->isEqual(c.b), c.equal);
    if (c.equal) {
      EXPECT_EQ(c.a->hash(), c.b->hash());
    }
  }
  MVMatchKey key;
  // Zeros in both fields do not make the mark equal to a fresh record of another class.
  EXPECT_FALSE(mark(0, 0)->isEqual(key));

  // The two lists are read differently: okMarks becomes a list of typed records that can be
  // compared as such, while failedKeys stays a plain JSON array.
  auto page = MVExactMatchPageInfo::objectWithDictionary(
      Json::parse(R"({"next_key":804,"okMarks":[{"key_type":800,"ir_mark":5}],"failedKeys":[809]})"));
  ASSERT_TRUE(page->_okMarks);
  EXPECT_TRUE((*page->_okMarks)[0]->isEqual(mark(800, 5)));
  EXPECT_EQ(page->_failedKeys, Json::array({809}));
}

// ---------------------------------------------------------------- hub and guide

TEST(ManagerTest, DictionaryFormListsEveryField) {
  MVManager hub;
  hub._id = "h";
  hub._name = "Hall";
  hub._device = "bp1";
  hub._portrait_url = "http://127.0.0.1/p.png";
  hub._im_token = "g1";
  hub._declare = "d";
  hub._owner = "acc";
  hub._groupId = 12;
  const Json dict = hub.toDictionary();
  // Some of these fields, such as host_id and createTime, are not set above and must be present
  // all the same.
  for (const char* field : {"supportLearning", "connected", "type", "category", "deviceType", "id", "groupId", "name",
                            "device", "portrait_url", "im_token", "host_id", "declare", "owner", "createTime"}) {
    EXPECT_TRUE(dict.contains(field)) << field;
  }
  // Together with the loop this makes the list exact: all 15 names are there, so a size of 15
  // leaves no room for another.
  EXPECT_EQ(dict.size(), 15u);
  auto back = MVManager::objectWithDictionary(dict);
  // Reading the dictionary back and writing it again must change nothing, so no field may be lost
  // or renamed on either way.
  EXPECT_EQ(back->toDictionary(), dict);
  EXPECT_FALSE(back->supportLearning());
  EXPECT_EQ(back->localeName(), "Hall");
}

TEST(GuideRecordsTest, OttRemoteIsOfKindOneAndConfigurationsCarryTheirParts) {
  MVOttRemote box;
  EXPECT_EQ(box.category(), 1);
  box._mac = "10.0.0.5";
  box.setName("Box");
  EXPECT_EQ(box.localeName(), "Box");

  // The three parts are read into records of their own: a list of channel numbers, a provider and
  // a remote. The checks that a part is set come before it is dereferenced.
  auto config = MVRoomConfig::objectWithDictionary(Json::parse(
      R"({"id":0,"config_name":"Hall","channelNums":[{"cfg_id":0,"channel_id":3,"num":12}],
          "provider":{"id":4,"name":"Cable"},"remote":{"id":"r"}})"));
  ASSERT_TRUE(config->_channelNums);
  EXPECT_EQ((*config->_channelNums)[0]->_num, 12);
  ASSERT_TRUE(config->_provider);
  EXPECT_EQ(config->_provider->_name, "Cable");
  ASSERT_TRUE(config->_remote);
  EXPECT_EQ(config->_remote->_id, "r");

  MVFamilyGroupInfo group;
  group._id = 9;
  // The id reaches the JSON as a number, not as text.
  EXPECT_EQ(group.toJsonObject().at("id"), Json(9));
}

}  // namespace
