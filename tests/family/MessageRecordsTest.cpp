// SPDX-License-Identifier: GPL-3.0-or-later
// The message records and the family records the messaging layer uses.
#include <ctime>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "family/MVFamilyGroupInfo.h"
#include "family/MVFamilyMemberInfo.h"
#include "family/MVMessage.h"
#include "support/TempDir.h"

namespace message_records_test {

// Pins how a chat message record turns its type, paths and user data into the text and flags read
// from it, and how family groups and members are built from JSON. The tests build a record through
// a factory, a dictionary or messageOfType, which sets nothing but the type, then change its
// public fields and compare the answers with values written out by hand. No store is opened here.
// The family tests share a fixture that fixes the time zone, because the dates in their JSON carry
// none.
std::shared_ptr<MVMessage> messageOfType(int32_t type) {
  auto message = std::make_shared<MVMessage>();
  message->_messageType = type;
  return message;
}

TEST(MessageRecords, BriefSummarisesEachKind) {
  struct Case {
    const char* name;
    std::shared_ptr<MVMessage> message;
    std::string brief;
  };
  // With a remote path alone, the brief is its last component without the query: "clip.amr?x=1" is
  // cut at the "?" to "clip.amr".
  auto voiceFromUrl = messageOfType(2);
  voiceFromUrl->_remotePath = "http://media.example/a/clip.amr?x=1";
  auto videoWithThumb = messageOfType(3);
  videoWithThumb->_thumbLocalPath = "/tmp/thumbs/t.jpg";
  // Name and local path are both set and differ, so the row tells which one wins.
  auto imageNamed = messageOfType(4);
  imageNamed->_displayName = "holiday.jpg";
  imageNamed->_localPath = "/tmp/other.jpg";
  auto fileWithThumbUrl = messageOfType(6);
  fileWithThumbUrl->_thumbRemotePath = "http://media.example/doc.pdf?sig=2";
  // The bracketed label of a type appears only when the record has neither text, name nor path to
  // show. Type 5 has no label of its own and ends as "[Unknown]".
  const Case cases[] = {
      {"text", MVMessage::textMessageWithText("晚饭好了"), "晚饭好了"},
      {"text without text", MVMessage::textMessageWithText(std::nullopt), "[文本]"},
      {"voice, remote path only", voiceFromUrl, "clip.amr"},
      {"voice without paths", messageOfType(2), "[语音]"},
      {"video without paths", messageOfType(3), "[视频]"},
      {"image without paths", messageOfType(4), "[图片]"},
      {"file without paths", messageOfType(6), "[文件]"},
      {"video with a thumbnail", videoWithThumb, "t.jpg"},
      {"display name first", imageNamed, "holiday.jpg"},
      {"thumbnail URL last", fileWithThumbUrl, "doc.pdf"},
      {"type 5", messageOfType(5), "[Unknown]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.message->brief(), c.brief);
  }
}

// A download is needed only for a media type with a remote path whose status is 0 or 3. Status 3
// is what a failed fetch leaves, so it is tried again; 1 and 2 are not.
TEST(MessageRecords, DownloadFlagsFollowTypePathAndStatus) {
  struct Case {
    int32_t type;
    const char* remote;
    int32_t status;
    bool media;
  };
  const Case cases[] = {
      {4, "http://m/p.jpg", 2, false}, {4, "http://m/p.jpg", 3, true}, {4, "http://m/p.jpg", 0, true},
      {4, "http://m/p.jpg", 1, false}, {4, "", 0, false},              {5, "http://m/p.jpg", 0, false},
      {1, "http://m/p.jpg", 0, false}, {2, "http://m/v.amr", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " remote '" << c.remote << "' status " << c.status);
    auto message = messageOfType(c.type);
    message->_remotePath = c.remote;
    message->_mediaDownloadStatus = c.status;
    // The thumbnail gets the same path and status as the media, so one expected value checks both
    // rules and any difference between them shows.
    message->_thumbRemotePath = c.remote;
    message->_thumbDownloadStatus = c.status;
    EXPECT_EQ(message->needDownloadRemoteMedia(), c.media);
    EXPECT_EQ(message->needDownloadRemoteThumb(), c.media);
  }
  EXPECT_FALSE(messageOfType(5)->isFileMessage());
}

TEST(MessageRecords, FactoriesSetTypePathAndName) {
  // An empty name counts as no name: the factory then takes the last component of the path. The
  // video below does the same for a missing name, while the voice message keeps the name it is
  // given.
  auto image = MVMessage::imageMessageWithPath("/home/u/Documents/p.jpg", "");
  EXPECT_EQ(image->_messageType, 4);
  EXPECT_EQ(image->_displayName, "p.jpg");
  EXPECT_EQ(image->_localPath, "/home/u/Documents/p.jpg");
  EXPECT_EQ(MVMessage::voiceMessageWithPath("/d/v.amr", "语音")->_displayName, "语音");
  EXPECT_EQ(MVMessage::fileMessageWithPath("/d/f.pdf", std::nullopt)->_messageType, 6);
  EXPECT_EQ(MVMessage::videoMessageWithPath("/d/m.mp4", std::nullopt)->_displayName, "m.mp4");

  MVMessage fresh;
  EXPECT_TRUE(fresh._isCompress);
  ASSERT_NE(fresh._messageUserData, nullptr);
  // The text can be compared exactly here because the default record writes a single key.
  EXPECT_EQ(fresh.userDataString(), "{\"morvekMessageType\":0}");
}

TEST(MessageRecords, UserDataTextRoundTrip) {
  MVMessage message;
  // The key x is unknown to the plain record, so it is lost when the text is written out again.
  message.setUserDataString(R"({"morvekMessageType":1,"commandId":"77","x":5})");
  EXPECT_EQ(message._messageUserData->_morvekMessageType, 1u);
  EXPECT_EQ(message._messageUserData->_commandId, "77");
  // Key order carries no meaning.
  EXPECT_EQ(nlohmann::json::parse(message.userDataString()),
            nlohmann::json::parse(R"({"morvekMessageType":1,"commandId":"77"})"));
  // The stored text matches the rewritten record, so x is gone from it too.
  EXPECT_EQ(message._userData, message.userDataString());

  // Text that does not parse still replaces the stored text, so from here on the text and the
  // record disagree.
  message.setUserDataString("not json");
  EXPECT_EQ(message._messageUserData->_commandId, "77") << "the previous record stays";
  EXPECT_EQ(message._userData, "not json");

  // Without a record both readers answer an empty string, and the key gives a JSON string and not
  // a JSON null.
  message._messageUserData = nullptr;
  EXPECT_EQ(message.userDataString(), "");
  EXPECT_EQ(message.objectForKey("userData"), Json(""));
}

TEST(MessageRecords, UserDataKeyMapsToTheText) {
  // On the way in, the "userData" key takes JSON written as text and parses it into the record; on
  // the way out it gives text again, not a nested object.
  auto message = MVMessage::objectWithDictionary(
      Json{{"userData", R"({"morvekMessageType":1,"commandId":"9"})"}, {"text", "hi"}, {"isPlay", true}});
  EXPECT_EQ(message->_messageUserData->_commandId, "9");
  EXPECT_EQ(nlohmann::json::parse(message->objectForKey("userData").get<std::string>()),
            nlohmann::json::parse(R"({"morvekMessageType":1,"commandId":"9"})"));
  EXPECT_EQ(MVMessage::getTableName(), "tb_im_message");
  EXPECT_EQ(MVIMSession::getTableName(), "tb_im_session");
  // These records name no table, unlike the message and the session above.
  EXPECT_FALSE(MVIMUserState::getTableName());
  EXPECT_FALSE(MVIMGroupNotice::getTableName());
  EXPECT_FALSE(MVMessageUserData::getTableName());
}

// This kind of user data keeps the whole JSON object it was built from. The known keys fill the
// typed fields, and keys without a field, such as burn, still come back in the text, where the
// plain record would drop them.
TEST(MessageRecords, KeptObjectAnswersLikeARecord) {
  auto object = Json::parse(R"({"content":"c","morvekMessageType":1,"commandId":"5","burn":true})");
  MVMessageObjectUserData kept(object);
  EXPECT_EQ(kept._morvekMessageType, 1u);
  EXPECT_EQ(kept._commandId, "5");
  EXPECT_EQ(nlohmann::json::parse(kept.userDataText()), nlohmann::json::parse(object.dump()));
}

// Holds the process in one time zone for the length of a test, since the date texts are read as
// local time.
class FamilyRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // POSIX writes the offset with its sign reversed: "CST-8" lies eight hours east of UTC.
    zone_ = std::make_unique<testing_support::ScopedEnv>("TZ", "CST-8");
    // The C library picks up a changed TZ here; without the call a conversion could go on using
    // the zone read earlier.
    tzset();
  }
  void TearDown() override {
    // The variable has to be put back first, or tzset would read the test's zone once more.
    zone_.reset();
    tzset();
  }

 private:
  // A pointer, so that TearDown can end the setting before it calls tzset; a plain member would
  // last until the fixture is destroyed.
  std::unique_ptr<testing_support::ScopedEnv> zone_;
};

TEST_F(FamilyRecords, GroupWithMembersFromJson) {
  auto group = MVFamilyGroupInfo::objectWithDictionary(
      Json::parse(R"({"id":42,"foundation_id":"f","members":[{"member_id":7,"add_time":"2016-03-01 08:30:00",
                     "groupId":"g1","im_token":"acc"}]})"));
  EXPECT_EQ(group->_id, 42);
  EXPECT_EQ(group->_foundation_id, "f");
  ASSERT_TRUE(group->_members);
  ASSERT_EQ(group->_members->size(), 1u);
  const auto& member = *group->_members->front();
  EXPECT_EQ(member._member_id, 7);
  EXPECT_EQ(member._groupId, "g1");
  // Read as UTC instead, the same text would give 1456821000, which is 28800 seconds more.
  ASSERT_TRUE(member._add_time);
  // 08:30 in UTC+8 is 00:30 UTC.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(member._add_time->time_since_epoch()).count(),
            1456792200);
}

TEST_F(FamilyRecords, SpecialKeysOnOddValues) {
  struct Case {
    const char* json;
    bool hasDate;
  };
  // Only a valid date text gives a date. Month 13 is refused rather than carried into the next
  // year, and the number 1456792200 is refused although it names the same moment as the last row.
  const Case dates[] = {{R"({"add_time":"2016-13-01 08:30:00"})", false},
                        {R"({"add_time":"yesterday"})", false},
                        {R"({"add_time":1456792200})", false},
                        {R"({"add_time":null})", false},
                        {R"({"add_time":"2016-03-01 08:30:00"})", true}};
  for (const auto& c : dates) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(MVFamilyMemberInfo::objectWithDictionary(Json::parse(c.json))->_add_time.has_value(), c.hasDate);
  }
  // A JSON null in a number field reads as 0.
  EXPECT_EQ(MVFamilyMemberInfo::objectWithDictionary(Json::parse(R"({"member_id":null})"))->_member_id, 0);

  // A null list and a missing one differ: null gives a list that is present and empty, a missing
  // key gives no list at all.
  auto nullMembers = MVFamilyGroupInfo::objectWithDictionary(Json::parse(R"({"id":1,"members":null})"));
  ASSERT_TRUE(nullMembers->_members);
  EXPECT_TRUE(nullMembers->_members->empty());
  EXPECT_FALSE(MVFamilyGroupInfo::objectWithDictionary(Json::parse(R"({"id":1})"))->_members);
}

}  // namespace message_records_test
