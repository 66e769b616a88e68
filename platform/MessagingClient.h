// SPDX-License-Identifier: GPL-3.0-or-later
// The messaging service's client, as the program calls it: value types of the
// service's objects, the client interface and the events it reports to one
// listener (MessagingDelegate).
//
// Completions and events run on the client's own thread (never on the
// caller's stack unless a client says so); the program's facade hands them
// on to the main queue. An error carries an integer code; the code 200 also
// means success.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::im {

using Text = std::optional<std::string>;

// The body of a message. Kinds: 1 text, 2 voice, 3 video, 4 image, 6 file;
// any other kind carries no fields. Kind 1 uses `text`; kinds 2, 3, 4 and 6
// the media fields; kind 2 also `duration`; kinds 3 and 4 the thumbnail fields.
struct Body {
  int32_t kind = 0;
  Text serverTime;  // decimal text of milliseconds
  Text text;
  Text displayName;
  Text localPath;
  Text remotePath;
  int64_t fileLength = 0;
  bool isCompress = false;
  int32_t mediaDownloadStatus = 0;
  int32_t duration = 0;
  int32_t thumbDownloadStatus = 0;
  Text thumbLocalPath;
  Text thumbRemotePath;
};

struct Message {
  Text from;
  Text to;  // an account, or a group id
  Text messageId;
  Text timestamp;  // decimal text of milliseconds
  Text userData;
  bool isRead = false;
  int32_t state = 0;
  bool isGroup = false;
  Text groupSenderName;
  std::optional<Body> body;
};

struct UserState {
  Text account;
  Text nickName;
  bool isOnline = false;
  int32_t network = 0;
  int32_t deviceType = 0;
  int32_t presence = 0;
};

struct GroupMember {
  Text memberId;  // the member's account
  Text displayName;
  Text groupId;
};

struct Group {
  Text groupId;
  Text name;
  Text declared;
  Text owner;
  Text createTime;  // decimal text of milliseconds
  std::vector<GroupMember> members;
};

struct GroupNotice {
  Text sender;
  Text groupId;
  Text groupName;
  int32_t kind = 0;  // 5: the receiver was removed from the group
  Text createTime;
  bool isRead = false;
};

struct LoginInfo {
  std::string userName;
  int32_t authType = 1;
  std::string appKey;
  std::string appToken;
};

struct Error {
  int32_t code = 200;
};
using MaybeError = std::optional<Error>;

// True for no error and for the code 200.
inline bool succeeded(const MaybeError& error) { return !error || error->code == 200; }

using ErrorCompletion = std::function<void(const MaybeError&)>;
using MessageCompletion = std::function<void(const MaybeError&, const Message&)>;
using BodyCompletion = std::function<void(const MaybeError&, const Body&)>;
using StateCompletion = std::function<void(const MaybeError&, const std::optional<UserState>&)>;
using GroupCompletion = std::function<void(const MaybeError&, const std::optional<Group>&)>;
using GroupsCompletion = std::function<void(const MaybeError&, const std::vector<Group>&)>;
using MemberCompletion = std::function<void(const MaybeError&, const GroupMember&)>;

}  // namespace platform::im

namespace platform {

// The events of a messaging client, all with empty defaults.
class MessagingDelegate {
 public:
  virtual ~MessagingDelegate() = default;
  virtual void onReceiveMessage(const im::Message&) {}
  virtual void onOfflineMessageCount(uint64_t) {}
  // How many waiting messages to deliver after login; -1 for all.
  virtual int32_t onGetOfflineMessage() { return -1; }
  virtual void onReceiveOfflineMessage(const im::Message&) {}
  virtual void onReceiveOfflineCompletion() {}
  // Kind 0: the message was burnt after reading.
  virtual void onMessageNotice(int32_t, const std::string&) {}
  virtual void onReceiveGroupNotice(const im::GroupNotice&) {}
  virtual void onRecordingAmplitude(double) {}
};

// The client of the messaging service.
class MessagingClient {
 public:
  virtual ~MessagingClient() = default;

  // The one listener of the client's events, held weakly.
  virtual void setDelegate(std::weak_ptr<MessagingDelegate> delegate) = 0;

  virtual void login(const im::LoginInfo& info, im::ErrorCompletion completion) = 0;
  virtual void setPersonInfo(const std::string& account, const std::string& nickName,
                             im::ErrorCompletion completion) = 0;
  virtual void logout(im::ErrorCompletion completion) = 0;
  virtual void getUserState(const std::string& account, im::StateCompletion completion) = 0;

  // The id given to the message at once, or none when the client refuses
  // it; the completion follows later.
  virtual std::optional<std::string> sendMessage(const im::Message& message, im::MessageCompletion completion) = 0;
  virtual void deleteMessage(const im::Message& message, im::MessageCompletion completion) = 0;
  // Fetches the media file (thumbnail) to the message's local path; the
  // message handed back carries the path and the new download status.
  virtual void downloadMedia(const im::Message& message, im::MessageCompletion completion) = 0;
  virtual void downloadThumbnail(const im::Message& message, im::MessageCompletion completion) = 0;

  // Records into the body's local path; the completion runs when the
  // recording ends by itself (time limit 170006, or a failure).
  virtual void startVoiceRecording(const im::Body& voice, im::BodyCompletion completion) = 0;
  // Stops the recording: 170008 when it was too short.
  virtual void stopVoiceRecording(im::BodyCompletion completion) = 0;
  virtual void playVoice(const im::Body& voice, im::ErrorCompletion completion) = 0;
  virtual void stopPlayingVoice() = 0;

  virtual void createGroup(const im::Group& group, int32_t scope, int32_t mode, im::GroupCompletion completion) = 0;
  virtual void modifyGroup(const im::Group& group, im::GroupCompletion completion) = 0;
  virtual void deleteGroup(const std::string& groupId, im::ErrorCompletion completion) = 0;
  virtual void getGroupDetail(const std::string& groupId, im::GroupCompletion completion) = 0;
  virtual void joinGroup(const std::string& groupId, const std::string& reason, im::ErrorCompletion completion) = 0;
  virtual void removeMember(const std::string& groupId, const std::string& member,
                            im::ErrorCompletion completion) = 0;
  virtual void quitGroup(const std::string& groupId, im::ErrorCompletion completion) = 0;
  virtual void setMemberCard(const im::GroupMember& member, im::MemberCompletion completion) = 0;
  virtual void ownGroups(int32_t kind, im::GroupsCompletion completion) = 0;
};

}  // namespace platform
