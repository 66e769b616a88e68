// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVMessage.h"

#include <utility>

#include "net/MVNetUtil.h"

namespace {

// Builds chat messages, converts their user data between a record and JSON text, decides what
// still has to be downloaded, and makes the one-line text for a session list. The user data exists
// twice, as text in _userData and as a record in _messageUserData: userDataString() computes the
// text from the record, setUserDataString() fills the record from the text. Keyed access to
// "userData" goes through this pair, and other keys go to the base class. The field tables at the
// end list the fields of the model classes.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// The last path component ("" for a path ending in "/").
std::string lastPathComponent(const std::string& path) {
  auto slash = path.find_last_of('/');
  // For a path ending in "/", slash + 1 equals the length, where substr still gives "" and does
  // not throw.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::shared_ptr<MVMessage> mediaMessage(int32_t type, const std::string& path,
                                        const std::optional<std::string>& displayName) {
  auto message = std::make_shared<MVMessage>();
  message->_messageType = type;
  message->_localPath = path;
  // An empty display name counts as missing, so "/a/b/clip.mp4" without a name is shown as
  // "clip.mp4".
  message->_displayName = hasText(displayName) ? *displayName : lastPathComponent(path);
  return message;
}

}  // namespace

// ---------------------------------------------------------------- user data

std::string MVMessageUserData::userDataText() const { return MVModel::jsonEncode(*this).value_or(std::string()); }

// The two fields are copies read once here. userDataText() and toJsonObject() answer from object_,
// so a later change to a field does not reach the text.
MVMessageObjectUserData::MVMessageObjectUserData(Json object) : object_(std::move(object)) {
  // An array, string or number becomes an empty object; both lookups then miss and the fields keep
  // their defaults, 0 and no command.
  if (!object_.is_object()) object_ = Json::object();
  auto type = object_.find("morvekMessageType");
  if (type != object_.end()) mvmodel_detail::readUInt64(*type, _morvekMessageType);
  auto command = object_.find("commandId");
  if (command != object_.end()) _commandId = mvmodel_detail::readText(*command);
}

std::string MVMessageObjectUserData::userDataText() const {
  return MVModel::jsonEncode(object_).value_or(std::string());
}

Json MVMessageObjectUserData::toJsonObject(unsigned options) const { return MVModel::toJsonValue(object_, options); }

// ---------------------------------------------------------------- message

std::shared_ptr<MVMessage> MVMessage::textMessageWithText(const std::optional<std::string>& text) {
  auto message = std::make_shared<MVMessage>();
  message->_messageType = 1;
  message->_text = text;
  return message;
}

std::shared_ptr<MVMessage> MVMessage::voiceMessageWithPath(const std::string& path,
                                                           const std::optional<std::string>& displayName) {
  return mediaMessage(2, path, displayName);
}

std::shared_ptr<MVMessage> MVMessage::videoMessageWithPath(const std::string& path,
                                                           const std::optional<std::string>& displayName) {
  return mediaMessage(3, path, displayName);
}

std::shared_ptr<MVMessage> MVMessage::imageMessageWithPath(const std::string& path,
                                                           const std::optional<std::string>& displayName) {
  return mediaMessage(4, path, displayName);
}

std::shared_ptr<MVMessage> MVMessage::fileMessageWithPath(const std::string& path,
                                                          const std::optional<std::string>& displayName) {
  return mediaMessage(6, path, displayName);
}

// The text is computed from the record each time and replaces _userData, including a text that
// setUserDataString() kept but could not decode.
std::string MVMessage::userDataString() {
  std::string text = _messageUserData ? _messageUserData->userDataText() : std::string();
  _userData = text;
  return text;
}

void MVMessage::setUserDataString(const std::optional<std::string>& text) {
  _userData = text;
  // Clearing the text leaves the record in place, so the next userDataString() brings the record's
  // text back.
  if (!text || text->empty()) return;
  auto decoded = MVModel::jsonDecode(*text);
  if (!decoded) return;
  _messageUserData = MVMessageUserData::objectWithDictionary(*decoded);
}

bool MVMessage::isFileMessage() const {
  return _messageType == 2 || _messageType == 3 || _messageType == 4 || _messageType == 6;
}

// Status 1 or 2 answers false, so a running or finished download is not started again; fetch() in
// the helper sets 1 before it calls the client.
bool MVMessage::needDownloadRemoteMedia() const {
  return isFileMessage() && hasText(_remotePath) && (_mediaDownloadStatus == 0 || _mediaDownloadStatus == 3);
}

bool MVMessage::needDownloadRemoteThumb() const {
  return isFileMessage() && hasText(_thumbRemotePath) && (_thumbDownloadStatus == 0 || _thumbDownloadStatus == 3);
}

// The first name found wins, local paths before remote ones. A voice message with no display name
// and the local path "/v/1.amr" gives "1.amr"; with no name or path at all it gives the label of
// its type.
std::string MVMessage::brief() const {
  if (_messageType == 1) return hasText(_text) ? *_text : std::string("[文本]");
  if (!isFileMessage()) return "[Unknown]";
  if (hasText(_displayName)) return *_displayName;
  if (hasText(_localPath)) return lastPathComponent(*_localPath);
  if (hasText(_thumbLocalPath)) return lastPathComponent(*_thumbLocalPath);
  if (hasText(_remotePath)) return MVNetUtil::getURLBaseName(*_remotePath);
  if (hasText(_thumbRemotePath)) return MVNetUtil::getURLBaseName(*_thumbRemotePath);
  switch (_messageType) {
    case 2: return "[语音]";
    case 3: return "[视频]";
    case 4: return "[图片]";
    // Only type 6 gets here, since isFileMessage() has let through just 2, 3, 4 and 6.
    default: return "[文件]";
  }
}

Json MVMessage::objectForKey(const std::string& key) const {
  // Reading this key refreshes _userData, hence the cast away from const.
  if (key == "userData") return Json(const_cast<MVMessage*>(this)->userDataString());
  return MVModel::objectForKey(key);
}

void MVMessage::setObject(const Json& value, const std::string& key) {
  if (key == "userData") {
    // Going through the setter keeps _messageUserData in step with the new text; a plain field
    // write would change _userData alone.
    setUserDataString(mvmodel_detail::readText(value));
    return;
  }
  MVModel::setObject(value, key);
}

// MVMessageObjectUserData lists no fields because its JSON comes from object_.
MV_MODEL_FIELDS(MVMessageUserData, std::nullopt, MV_FIELD(_morvekMessageType), MV_FIELD(_commandId))
MV_MODEL_FIELDS(MVMessageObjectUserData, std::nullopt)

MV_MODEL_FIELDS(MVMessage, std::string("tb_im_message"), MV_FIELD(_userData), MV_FIELD(_from), MV_FIELD(_to),
                MV_FIELD(_messageId), MV_FIELD(_timestamp), MV_FIELD(_messageUserData), MV_FIELD(_sessionId),
                MV_FIELD(_isRead), MV_FIELD(_messageState), MV_FIELD(_messageType), MV_FIELD(_isGroup),
                MV_FIELD(_groupSenderName), MV_FIELD(_serverTime), MV_FIELD(_text), MV_FIELD(_displayName),
                MV_FIELD(_localPath), MV_FIELD(_remotePath), MV_FIELD(_fileLength), MV_FIELD(_isCompress),
                MV_FIELD(_mediaDownloadStatus), MV_FIELD(_thumbDownloadStatus), MV_FIELD(_thumbLocalPath),
                MV_FIELD(_thumbRemotePath), MV_FIELD(_isPlay), MV_FIELD(_duration), MV_FIELD(_isShowTime),
                MV_FIELD(_fromAdmin))

MV_MODEL_FIELDS(MVIMSession, std::string("tb_im_session"), MV_FIELD(_sessionId), MV_FIELD(_local),
                MV_FIELD(_other), MV_FIELD(_isGroup), MV_FIELD(_createTime), MV_FIELD(_updateTime), MV_FIELD(_type),
                MV_FIELD(_brief), MV_FIELD(_unreadCount), MV_FIELD(_sumCount))

MV_MODEL_FIELDS(MVIMUserState, std::nullopt, MV_FIELD(_imToken), MV_FIELD(_nickName), MV_FIELD(_isOnline),
                MV_FIELD(_network), MV_FIELD(_deviceType), MV_FIELD(_onlineStatus))

MV_MODEL_FIELDS(MVIMGroupNotice, std::nullopt, MV_FIELD(_sender), MV_FIELD(_groupId), MV_FIELD(_groupName),
                MV_FIELD(_type), MV_FIELD(_timestamp), MV_FIELD(_isRead))
