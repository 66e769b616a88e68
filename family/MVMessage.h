// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the messaging layer: a chat message with the program's own
// part of it (its user data), a chat session, the online state of a messaging
// user and a notice about a messaging group.
//
// The user-data text is the one place where the program adds meaning to a
// message of the messaging service: a JSON object with the number
// "morvekMessageType" (0 chat, 1 hub order or reply) and, when present, the
// text "commandId" that ties a hub order to its reply.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVMessageUserData : public MVModel {
 public:
  uint64_t _morvekMessageType = 0;
  std::optional<std::string> _commandId;

  // The user-data text of this record (compact JSON).
  virtual std::string userDataText() const;

  MV_MODEL(MVMessageUserData, MVModel)
};

// The user data of a service text that names both keys: the whole decoded
// object is kept, so its text carries every other key as well ("content",
// "burn", "fireMessage", ...). The two fields answer the object's values.
class MVMessageObjectUserData : public MVMessageUserData {
 public:
  MVMessageObjectUserData() = default;
  explicit MVMessageObjectUserData(Json object);

  const Json& object() const { return object_; }
  std::string userDataText() const override;
  Json toJsonObject(unsigned options = 0) const override;

  MV_MODEL(MVMessageObjectUserData, MVMessageUserData)

 private:
  Json object_ = Json::object();
};

class MVMessage : public MVModel {
 public:
  std::optional<std::string> _userData;  // read-only: the text last set or computed
  std::optional<std::string> _from;
  std::optional<std::string> _to;
  std::optional<std::string> _messageId;
  uint64_t _timestamp = 0;
  std::shared_ptr<MVMessageUserData> _messageUserData = std::make_shared<MVMessageUserData>();
  std::optional<std::string> _sessionId;
  bool _isRead = false;
  int32_t _messageState = 0;  // 1 being sent, 0 sent, -1 failed, 2 received
  int32_t _messageType = 0;   // 1 text, 2 voice, 3 video, 4 image, 6 file
  bool _isGroup = false;
  std::optional<std::string> _groupSenderName;
  uint64_t _serverTime = 0;
  std::optional<std::string> _text;
  std::optional<std::string> _displayName;
  std::optional<std::string> _localPath;
  std::optional<std::string> _remotePath;
  int64_t _fileLength = 0;
  bool _isCompress = true;
  int32_t _mediaDownloadStatus = 0;  // 0 or 3 to fetch, 1 being fetched, 2 fetched
  int32_t _thumbDownloadStatus = 0;
  std::optional<std::string> _thumbLocalPath;
  std::optional<std::string> _thumbRemotePath;
  bool _isPlay = false;
  int32_t _duration = 0;  // whole seconds
  bool _isShowTime = false;
  bool _fromAdmin = false;

  static std::shared_ptr<MVMessage> textMessageWithText(const std::optional<std::string>& text);
  static std::shared_ptr<MVMessage> voiceMessageWithPath(const std::string& path,
                                                         const std::optional<std::string>& displayName);
  static std::shared_ptr<MVMessage> videoMessageWithPath(const std::string& path,
                                                         const std::optional<std::string>& displayName);
  static std::shared_ptr<MVMessage> imageMessageWithPath(const std::string& path,
                                                         const std::optional<std::string>& displayName);
  static std::shared_ptr<MVMessage> fileMessageWithPath(const std::string& path,
                                                        const std::optional<std::string>& displayName);

  // The user-data text of messageUserData ("" without one); it also becomes
  // userData.
  std::string userDataString();
  // The text becomes userData; when it decodes as JSON the user data becomes
  // a new record filled from it, otherwise the user data stays as it was.
  void setUserDataString(const std::optional<std::string>& text);

  bool isFileMessage() const;
  bool needDownloadRemoteMedia() const;
  bool needDownloadRemoteThumb() const;
  // One line for the session list.
  std::string brief() const;

  // "userData" reads and writes userDataString.
  Json objectForKey(const std::string& key) const override;
  void setObject(const Json& value, const std::string& key) override;

  MV_MODEL(MVMessage, MVModel)
};

class MVIMSession : public MVModel {
 public:
  std::optional<std::string> _sessionId;
  std::optional<std::string> _local;
  std::optional<std::string> _other;
  bool _isGroup = false;
  uint64_t _createTime = 0;
  uint64_t _updateTime = 0;
  int32_t _type = 0;
  std::optional<std::string> _brief;
  int32_t _unreadCount = 0;
  int32_t _sumCount = 0;

  MV_MODEL(MVIMSession, MVModel)
};

class MVIMUserState : public MVModel {
 public:
  std::optional<std::string> _imToken;
  std::optional<std::string> _nickName;
  bool _isOnline = false;
  int32_t _network = 0;
  int32_t _deviceType = 0;
  int32_t _onlineStatus = 0;

  MV_MODEL(MVIMUserState, MVModel)
};

class MVIMGroupNotice : public MVModel {
 public:
  std::optional<std::string> _sender;
  std::optional<std::string> _groupId;
  std::optional<std::string> _groupName;
  int32_t _type = 0;  // 5: the user's membership in the group ended
  uint64_t _timestamp = 0;
  bool _isRead = false;

  MV_MODEL(MVIMGroupNotice, MVModel)
};
