// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the messaging client's objects and the records.
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "family/IMUtil.h"
#include "net/MVNetUtil.h"
#include "platform/Clock.h"
#include "support/ShippedDatabases.h"

namespace imutil_test {

namespace im = platform::im;

im::Message textMessage(const std::optional<std::string>& text, const std::optional<std::string>& userData) {
  im::Message message;
  message.from = "a";
  message.to = "b";
  message.messageId = "7";
  // The message's time and the body's server time differ by one, so a conversion that mixes them
  // up is noticed.
  message.timestamp = "1500";
  message.userData = userData;
  message.state = 2;
  im::Body body;
  body.kind = 1;
  body.text = text;
  body.serverTime = "1499";
  message.body = body;
  return message;
}

TEST(IMUtilConversion, ServiceTextRule) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::optional<std::string> userData;
    bool fromAdmin;
    std::optional<std::string> resultText;
    uint64_t type;
    std::optional<std::string> commandId;
    bool keepsContent;  // the user-data text carries "content"
  };
  // Absent or empty user data marks a service message, whose text is then read as a JSON object.
  // Its "content" becomes the shown text, or none if the key is missing, and the type and command
  // id come from the same object. Text that is no JSON object stays as it is with type 0. Once
  // there is user data, the text is left untouched even if it looks like a service message, and
  // the type and command id come from the user data.
  const Case cases[] = {
      {"content and type", R"({"content":"欢迎","morvekMessageType":1})", std::nullopt, true, "欢迎", 1,
       std::nullopt, false},
      {"both keys", R"({"content":"c","morvekMessageType":1,"commandId":"42"})", "", true, "c", 1, "42", true},
      {"no content key", R"({"morvekMessageType":0})", "", true, std::nullopt, 0, std::nullopt, false},
      {"not JSON", "hello", std::nullopt, true, "hello", 0, std::nullopt, false},
      {"JSON array", "[1,2]", std::nullopt, true, "[1,2]", 0, std::nullopt, false},
      {"JSON number", "12", std::nullopt, true, "12", 0, std::nullopt, false},
      {"with user data", R"({"content":"c","morvekMessageType":1})", R"({"morvekMessageType":1,"commandId":"9"})",
       false, R"({"content":"c","morvekMessageType":1})", 1, "9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = IMUtil::fromYuntx(textMessage(c.text, c.userData));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->_fromAdmin, c.fromAdmin);
    EXPECT_EQ(record->_text, c.resultText);
    EXPECT_EQ(record->_messageUserData->_morvekMessageType, c.type);
    EXPECT_EQ(record->_messageUserData->_commandId, c.commandId);
    // Of the service texts with content, the one that also has a commandId keeps it in the
    // record's user data. Searching with the quotes included finds the key and not a value that
    // happens to contain the word.
    EXPECT_EQ(record->userDataString().find("\"content\"") != std::string::npos, c.keepsContent);
    EXPECT_EQ(record->_timestamp, 1500u);
    EXPECT_EQ(record->_serverTime, 1499u);
    EXPECT_EQ(record->_messageState, 2);
  }
}

TEST(IMUtilConversion, OutgoingCarriesConversionTimeAndUnicodeEmoji) {
  // A fixed clock makes the conversion time predictable, so the exact timestamp text can be
  // compared.
  auto clock = std::make_shared<platform::SettableClock>(platform::dateFromMilliseconds(1'700'000'000'123));
  platform::setCurrentClock(clock);
  auto message = MVMessage::textMessageWithText("hi \xEE\x81\x8A");  // U+E04A
  // Far from the clock's time, so the checks can tell whether the outgoing message took the
  // record's timestamp or the moment of conversion.
  message->_timestamp = 5;
  message->_from = "me";
  message->_to = "g";
  message->_isGroup = true;
  auto library = IMUtil::toYuntx(message);
  // The replaced clock is removed before the first assertion, because a failing ASSERT would leave
  // the test with it still set.
  platform::setCurrentClock(nullptr);
  ASSERT_TRUE(library && library->body);
  EXPECT_EQ(library->timestamp, "1700000000123");
  EXPECT_EQ(library->body->text, "hi \xE2\x98\x80");  // U+2600
  EXPECT_EQ(message->_text, "hi \xEE\x81\x8A") << "the record keeps its text";
  EXPECT_EQ(message->_timestamp, 5u);
  EXPECT_EQ(library->userData, "{\"morvekMessageType\":0}");
  EXPECT_TRUE(library->isGroup);
  // Conversion leaves the record's time at 5; it takes over the sent time in this separate step,
  // which therefore has to follow toYuntx.
  IMUtil::updateMessage(message, library);
  EXPECT_EQ(message->_timestamp, 1700000000123u);
}

TEST(IMUtilConversion, UnknownKindsAndBodies) {
  im::Body five;
  five.kind = 5;
  five.displayName = "ignored";
  five.serverTime = "77";
  auto record = std::make_shared<MVMessage>();
  IMUtil::updateMessage(record, five);
  // An unknown kind is stored as the record's type, but the body's other fields are not trusted to
  // it: the display name stays empty.
  EXPECT_EQ(record->_messageType, 5);
  EXPECT_FALSE(record->_displayName);
  // With no body to build for kind 5, toYuntx still returns a message, and its body is absent, so
  // callers must check the body before using it.
  EXPECT_FALSE(IMUtil::getMessageBody(record));
  EXPECT_FALSE(IMUtil::toYuntx(record)->body);

  auto voice = MVMessage::voiceMessageWithPath("/d/v.amr", "v");
  voice->_duration = 4;
  auto body = IMUtil::getMessageBody(voice);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->kind, 2);
  EXPECT_EQ(body->duration, 4);
  EXPECT_EQ(body->localPath, "/d/v.amr");
  EXPECT_TRUE(body->isCompress);
}

TEST(IMUtilConversion, ReceivedMediaGetsCachePathAndName) {
  testing_support::DocumentsFolder documents;  // the caches folder lies inside
  im::Message message;
  message.messageId = "9";
  im::Body body;
  body.kind = 4;
  body.remotePath = "http://media.example/a/photo.jpg?sig=1";
  message.body = body;
  auto record = IMUtil::fromYuntx(message);
  const std::string url = *body.remotePath;
  EXPECT_EQ(record->_localPath, MVNetUtil::getRemoteFileLocalPath(url));
  // The cached name is the hash of the whole address, query included, and then the ending of the
  // path without the query. The same photo under another signature therefore gets another file.
  EXPECT_NE(record->_localPath->find(MVNetUtil::sha1hexString(url) + ".jpg"), std::string::npos);
  // The name shown comes from the address's last path part, with ?sig=1 cut off.
  EXPECT_EQ(record->_displayName, "photo.jpg");
  EXPECT_TRUE(record->needDownloadRemoteMedia());

  // With no remote address at all, the display name is taken from the local file's name.
  im::Message local;
  im::Body file;
  file.kind = 6;
  file.localPath = "/x/report.pdf";
  local.body = file;
  EXPECT_EQ(IMUtil::fromYuntx(local)->_displayName, "report.pdf");
}

TEST(IMUtilConversion, GroupsMembersStatesNotices) {
  // An empty list converts to an absent result and not to an empty list, so callers must test it
  // before they read it.
  EXPECT_FALSE(IMUtil::convertGroups({}));
  EXPECT_FALSE(IMUtil::convertGroupMembers({}));
  im::Group group;
  group.groupId = "g1";
  group.name = "家";
  group.owner = "o";
  group.createTime = "1234";
  group.members.push_back(im::GroupMember{"m1", "妈妈", "g1"});
  auto groups = IMUtil::convertGroups({group});
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 1u);
  const auto& converted = *groups->front();
  // The messaging client's group id is what the record calls _im_token.
  EXPECT_EQ(converted._im_token, "g1");
  EXPECT_EQ(converted._createTime, 1234u);
  ASSERT_TRUE(converted._members);
  EXPECT_EQ(converted._members->front()->_name, "妈妈");
  EXPECT_EQ(converted._members->front()->_groupId, "g1");
  group.members.clear();
  // The same rule holds inside a group: without members the field is absent, not an empty list.
  EXPECT_FALSE(IMUtil::convertGroup(group)->_members);

  // These values are assigned by position, so reordering the fields of the struct would change
  // what the test sets.
  im::GroupNotice notice{"s", "g1", "家", 5, "99", true};
  auto record = IMUtil::convertGroupNotice(notice);
  EXPECT_EQ(record->_type, 5);
  EXPECT_EQ(record->_timestamp, 99u);
  EXPECT_TRUE(record->_isRead);

  // The three numbers differ so that reading the wrong one shows: the online status must be the
  // last, 3.
  im::UserState state{"acc", "nick", true, 1, 2, 3};
  auto converted2 = IMUtil::convertState(state);
  EXPECT_EQ(converted2->_imToken, "acc");
  EXPECT_EQ(converted2->_onlineStatus, 3);
  EXPECT_EQ(IMUtil::convertState(std::nullopt), nullptr);
}

TEST(IMUtilConversion, TimestampsFromText) {
  struct Case {
    std::optional<std::string> text;
    int64_t value;
  };
  // Leading digits count and the rest is ignored, so "123abc" is 123 and "abc" is 0. Too large a
  // number stops at the largest int64: 9223372036854775807 is that value itself, and one more
  // gives the same result instead of overflowing.
  const Case cases[] = {{"abc", 0},
                        {"123abc", 123},
                        {"1500", 1500},
                        {"", 0},
                        {std::nullopt, 0},
                        {"1234567890123456789012345", std::numeric_limits<int64_t>::max()},
                        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
                        {"9223372036854775808", std::numeric_limits<int64_t>::max()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    EXPECT_EQ(IMUtil::timestampFromString(c.text), c.value);
  }
  // The largest uint64 has to be written as unsigned; passed through a signed number it would read
  // -1.
  EXPECT_EQ(IMUtil::timestampString(18446744073709551615ull), "18446744073709551615");
}

}  // namespace imutil_test
