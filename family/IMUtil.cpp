// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/IMUtil.h"

#include <limits>

#include "family/EmojiConvertor.h"
#include "net/MVNetUtil.h"
#include "platform/Clock.h"

namespace {

namespace im = platform::im;

// Absent and empty text count alike, so an empty path is filled in just as a missing one is.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

std::string lastPathComponent(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The parser yields 0 or more, never a negative number, so the cast keeps the value.
uint64_t unsignedTime(const std::optional<std::string>& text) {
  const int64_t value = IMUtil::timestampFromString(text);
  return static_cast<uint64_t>(value);
}

}  // namespace

std::string IMUtil::currentTimestampString() {
  const int64_t ms = platform::millisecondsSinceEpoch(platform::currentClock()->now());
  // A clock set before 1970 gives "0"; cast directly, a negative count would turn into a huge
  // unsigned number.
  return std::to_string(static_cast<uint64_t>(ms < 0 ? 0 : ms));
}

std::string IMUtil::timestampString(uint64_t value) { return std::to_string(value); }

int64_t IMUtil::timestampFromString(const std::optional<std::string>& text) {
  if (!text) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  // Reading stops at the first character that is not a digit: "12ab" gives 12, while "-5" and " 5"
  // give 0.
  for (char c : *text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Tested before multiplying, because signed overflow is undefined. With 922337203685477580
    // read so far, a 7 still fits and gives exactly kMax, while an 8 returns kMax early.
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

std::shared_ptr<MVMessage> IMUtil::fromYuntx(const std::optional<im::Message>& message) {
  if (!message) return nullptr;
  auto record = std::make_shared<MVMessage>();
  // Must come first: the service-text rule below reads the type and the text that this call fills
  // in.
  updateMessage(record, message);
  if (record->_messageType == 1 && !hasText(message->userData)) {
    // A service text: sent by the service side without user data.
    record->_fromAdmin = true;
    auto decoded = MVModel::jsonDecode(record->_text.value_or(std::string()));
    // Text that is not a JSON object stays as it was received, though the record is already marked
    // as coming from the service side.
    if (!decoded || !decoded->is_object()) return record;
    // Both keys are needed for the object form of user data; with only one of them the general
    // factory decides.
    if (decoded->contains("commandId") && decoded->contains("morvekMessageType")) {
      record->_messageUserData = std::make_shared<MVMessageObjectUserData>(*decoded);
    } else {
      record->_messageUserData = MVMessageUserData::objectWithDictionary(*decoded);
    }
    // The shown text becomes the "content" field, so {"content":"hi"} ends up as "hi". Without
    // that field the text is cleared, and the raw JSON is not left in its place.
    auto content = decoded->find("content");
    record->_text = content == decoded->end() ? std::nullopt : mvmodel_detail::readText(*content);
  }
  return record;
}

std::optional<im::Message> IMUtil::toYuntx(const std::shared_ptr<MVMessage>& message) {
  if (!message) return std::nullopt;
  im::Message out;
  out.from = message->_from;
  out.to = message->_to;
  out.messageId = message->_messageId;
  // The record's own _timestamp is not sent; a later fromYuntx of this message reads the time
  // written here.
  out.timestamp = currentTimestampString();
  out.userData = message->userDataString();
  out.isRead = message->_isRead;
  out.state = message->_messageState;
  out.isGroup = message->_isGroup;
  out.groupSenderName = message->_groupSenderName;
  // For a type that getMessageBody doesn't handle, the message goes out without a body.
  out.body = getMessageBody(message);
  return out;
}

// Refreshes an existing record in place, so holders of the pointer see the new values. A missing
// record or message changes nothing.
void IMUtil::updateMessage(const std::shared_ptr<MVMessage>& message, const std::optional<im::Message>& library) {
  if (!message || !library) return;
  message->_from = library->from;
  message->_to = library->to;
  message->_messageId = library->messageId;
  message->_timestamp = unsignedTime(library->timestamp);
  message->setUserDataString(library->userData);
  message->_isRead = library->isRead;
  message->_messageState = library->state;
  message->_isGroup = library->isGroup;
  message->_groupSenderName = library->groupSenderName;
  // The body sets the type and the paths, so it has to be applied before the file check and the
  // fallbacks below.
  updateMessage(message, library->body);
  if (!message->isFileMessage()) return;
  // The local path is derived from the remote address only when the message brought none; a path
  // that came with the body is kept.
  if (hasText(message->_remotePath) && !hasText(message->_localPath)) {
    message->_localPath = MVNetUtil::getRemoteFileLocalPath(*message->_remotePath);
  }
  if (hasText(message->_thumbRemotePath) && !hasText(message->_thumbLocalPath)) {
    message->_thumbLocalPath = MVNetUtil::getRemoteFileLocalPath(*message->_thumbRemotePath);
  }
  // The name falls back in a fixed order: remote file, remote thumbnail, local file, local
  // thumbnail. The first path with text wins, and a name sent with the message is never replaced.
  if (!hasText(message->_displayName)) {
    if (hasText(message->_remotePath)) {
      message->_displayName = MVNetUtil::getURLBaseName(*message->_remotePath);
    } else if (hasText(message->_thumbRemotePath)) {
      message->_displayName = MVNetUtil::getURLBaseName(*message->_thumbRemotePath);
    } else if (hasText(message->_localPath)) {
      message->_displayName = lastPathComponent(*message->_localPath);
    } else if (hasText(message->_thumbLocalPath)) {
      message->_displayName = lastPathComponent(*message->_thumbLocalPath);
    }
  }
}

void IMUtil::updateMessage(const std::shared_ptr<MVMessage>& message, const std::optional<im::Body>& body) {
  // Without a body the record keeps its earlier type and content; fromYuntx then works with the
  // defaults of a new record.
  if (!message || !body) return;
  message->_messageType = body->kind;
  const int32_t kind = body->kind;
  const bool media = kind == 2 || kind == 3 || kind == 4 || kind == 6;
  message->_serverTime = unsignedTime(body->serverTime);
  // Other kinds update only the type and the server time, and leave the text and file fields as
  // they were.
  if (kind != 1 && !media) return;
  if (kind == 1) {
    message->_text = body->text;
    return;
  }
  // These are plain overwrites: a body without a local path clears the one on the record. The
  // overload taking a whole message then derives a new one from the remote address, but a direct
  // caller of this overload gets no such fallback.
  message->_displayName = body->displayName;
  message->_localPath = body->localPath;
  message->_remotePath = body->remotePath;
  message->_fileLength = body->fileLength;
  message->_isCompress = body->isCompress;
  message->_mediaDownloadStatus = body->mediaDownloadStatus;
  if (kind == 2) message->_duration = body->duration;
  // Only kinds 3 and 4 carry a thumbnail; for 2 and 6 the record's thumbnail fields are left
  // untouched.
  if (kind == 3 || kind == 4) {
    message->_thumbDownloadStatus = body->thumbDownloadStatus;
    message->_thumbLocalPath = body->thumbLocalPath;
    message->_thumbRemotePath = body->thumbRemotePath;
  }
}

// The reverse of the body overload of updateMessage. The two must handle the same kinds and
// fields, or a message loses data on its way out and back.
std::optional<im::Body> IMUtil::getMessageBody(const std::shared_ptr<MVMessage>& message) {
  if (!message) return std::nullopt;
  const int32_t type = message->_messageType;
  im::Body body;
  body.kind = type;
  if (type == 1) {
    // Carrier emoji become Unicode on the way out only; updateMessage stores incoming text
    // unchanged, and the record itself is not altered here.
    body.text = EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(message->_text);
    return body;
  }
  if (type != 2 && type != 3 && type != 4 && type != 6) return std::nullopt;
  body.displayName = message->_displayName;
  body.localPath = message->_localPath;
  body.remotePath = message->_remotePath;
  body.fileLength = message->_fileLength;
  body.isCompress = message->_isCompress;
  body.mediaDownloadStatus = message->_mediaDownloadStatus;
  if (type == 2) body.duration = message->_duration;
  if (type == 3 || type == 4) {
    body.thumbDownloadStatus = message->_thumbDownloadStatus;
    body.thumbLocalPath = message->_thumbLocalPath;
    body.thumbRemotePath = message->_thumbRemotePath;
  }
  return body;
}

std::shared_ptr<MVIMUserState> IMUtil::convertState(const std::optional<im::UserState>& state) {
  if (!state) return nullptr;
  auto record = std::make_shared<MVIMUserState>();
  record->_imToken = state->account;
  record->_nickName = state->nickName;
  record->_isOnline = state->isOnline;
  record->_network = state->network;
  record->_deviceType = state->deviceType;
  record->_onlineStatus = state->presence;
  return record;
}

std::shared_ptr<MVFamilyMemberInfo> IMUtil::convertGroupMember(const std::optional<im::GroupMember>& member) {
  if (!member) return nullptr;
  auto record = std::make_shared<MVFamilyMemberInfo>();
  // The messaging member id is stored as the record's token, not as a family-service id.
  record->_im_token = member->memberId;
  record->_name = member->displayName;
  record->_groupId = member->groupId;
  return record;
}

std::optional<IMUtil::Members> IMUtil::convertGroupMembers(const std::vector<im::GroupMember>& members) {
  // Through convertGroup, a group without members gets an absent _members, not an empty list.
  if (members.empty()) return std::nullopt;
  Members out;
  out.reserve(members.size());
  for (const auto& member : members) out.push_back(convertGroupMember(member));
  return out;
}

std::shared_ptr<MVFamilyGroupInfo> IMUtil::convertGroup(const std::optional<im::Group>& group) {
  if (!group) return nullptr;
  auto record = std::make_shared<MVFamilyGroupInfo>();
  record->_im_token = group->groupId;
  record->_owner = group->owner;
  // The creation time arrives as text; missing or without leading digits, it becomes 0.
  record->_createTime = unsignedTime(group->createTime);
  record->_name = group->name;
  record->_declare = group->declared;
  record->_members = convertGroupMembers(group->members);
  return record;
}

std::optional<IMUtil::Groups> IMUtil::convertGroups(const std::vector<im::Group>& groups) {
  if (groups.empty()) return std::nullopt;
  Groups out;
  out.reserve(groups.size());
  // Each element is a present value, so no null record enters the list.
  for (const auto& group : groups) out.push_back(convertGroup(group));
  return out;
}

std::shared_ptr<MVIMGroupNotice> IMUtil::convertGroupNotice(const std::optional<im::GroupNotice>& notice) {
  if (!notice) return nullptr;
  auto record = std::make_shared<MVIMGroupNotice>();
  record->_sender = notice->sender;
  record->_groupId = notice->groupId;
  record->_groupName = notice->groupName;
  record->_type = notice->kind;
  // Parsed by the same rule as message times, so the two can be compared as numbers.
  record->_timestamp = unsignedTime(notice->createTime);
  record->_isRead = notice->isRead;
  return record;
}
