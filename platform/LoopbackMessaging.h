// SPDX-License-Identifier: GPL-3.0-or-later
// An in-process messaging service and its clients. Nothing leaves the
// process: messages reach only the accounts of clients made by the same
// service. The application runs one client on it; tests make several, one
// per user of a group.
//
// The service's own policies:
//  - an account comes into being at its first login; a login needs the
//    application key and token of ProjectConstants.h;
//  - a message to an account goes to that account, to a group id to every
//    member but the sender; ids are decimal numbers from a counter that
//    starts past every id the media folder and the stored messages hold (a
//    send is refused when no number above them is left), timestamps
//    (decimal milliseconds) from the installed Clock;
//  - messages for an account that is not logged in wait; at login the client
//    reports their count, asks how many to fetch, delivers them as offline
//    messages and ends the offline delivery;
//  - joining a group id the service does not know creates that group with the
//    joiner as its member (the family service owns group ids);
//  - with a groups file, the groups and their members are kept in it (written
//    whole at every change) and read back when the service is made again, so
//    a user stays in the groups joined before a restart;
//  - media files are copied into the media folder on send; the remote path
//    becomes "loopback-media://<message id>/<display name>"; a fetch copies
//    the file to the local path the message asks for.
//
// Completions and events run on the service's worker thread (Delivery::Worker,
// the application's mode), or are queued until the test calls runPending()
// on its own thread (Delivery::Manual, for deterministic tests).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/MessagingClient.h"

namespace platform {

// Records voice into a file (the desktop back end comes with the chat).
class VoiceRecorder {
 public:
  using Finished = std::function<void(int32_t code, int32_t seconds)>;
  virtual ~VoiceRecorder() = default;
  // Starts recording into `path`; `amplitude` may be called while it runs.
  // `ended` runs once if the recording ends by itself: 170006 at the time
  // limit, another code on failure.
  virtual void start(const std::string& path, std::function<void(double)> amplitude, Finished ended) = 0;
  // Stops the recording: 200, or 170008 when it was too short.
  virtual void stop(Finished stopped) = 0;
};

// Plays a voice file; `finished` gets 200 at its end or a failure code.
class VoicePlayer {
 public:
  virtual ~VoicePlayer() = default;
  virtual void play(const std::string& path, std::function<void(int32_t code)> finished) = 0;
  virtual void stop() = 0;
};

class LoopbackMessagingClient;

class LoopbackMessagingService : public std::enable_shared_from_this<LoopbackMessagingService> {
 public:
  enum class Delivery { Worker, Manual };

  // The service's own failure codes.
  static constexpr int32_t kBadLogin = 171001;
  static constexpr int32_t kNotLoggedIn = 171002;
  static constexpr int32_t kMissingMediaFile = 171003;
  static constexpr int32_t kFetchFailed = 171004;
  static constexpr int32_t kUnknownGroup = 171005;
  static constexpr int32_t kNoRecorder = 171006;
  static constexpr int32_t kNotRecording = 171007;
  static constexpr int32_t kNoPlayer = 171008;
  // A group change that could not be written to the groups file (nothing
  // changed).
  static constexpr int32_t kNotSaved = 171009;
  // A send refused: no message id is left above those stored, or the stored
  // messages cannot be read now.
  static constexpr int32_t kNoMessageId = 171010;
  // A group not created: no group number is left above those given before.
  static constexpr int32_t kNoGroupId = 171011;
  // The largest number a message id takes: ids stay within what a signed
  // 64-bit number holds.
  static constexpr uint64_t kLastMessageNumber = 9223372036854775807ULL;
  // As the messaging service answers a member leaving a group they are not
  // in (any more): the caller may take it as left.
  static constexpr int32_t kNotInGroup = 590019;
  // A group message from an account that is not (or no longer) a member:
  // refused, delivered to nobody.
  static constexpr int32_t kNotAMember = 171012;

  static constexpr const char* kMediaScheme = "loopback-media://";

  // `groupsFile`: where the groups are kept across restarts (none: in memory
  // only). A damaged file is moved aside and the service starts without
  // groups; one that cannot be read at the moment is left as it is, and group
  // changes fail (kNotSaved) until it has been read.
  static std::shared_ptr<LoopbackMessagingService> create(Delivery delivery, std::string mediaFolder,
                                                          std::string groupsFile = std::string());
  ~LoopbackMessagingService();

  std::shared_ptr<LoopbackMessagingClient> makeClient();
  Delivery delivery() const { return delivery_; }
  // Where the messages sent before are kept: `largest` answers the largest
  // message number stored there (0 for none; see messageNumber), or nothing
  // while it cannot be read. It is asked before the first send, outside the
  // service's lock; until it has answered, sends are refused.
  using StoredMessageNumber = std::function<std::optional<uint64_t>()>;
  void setStoredMessageNumber(StoredMessageNumber largest);
  // The number of a message id the service hands out (decimal digits, from 1
  // to kLastMessageNumber), or nothing for any other id.
  static std::optional<uint64_t> messageNumber(std::string_view id);
  const std::string& mediaFolder() const { return mediaFolder_; }

  // ---- test support
  // Tells the client of `account` (when logged in) that a message was burnt
  // (kind 0) or of another notice kind.
  void sendMessageNotice(const std::string& account, int32_t kind, const std::string& messageId);
  // Manual mode: runs the queued work on the calling thread, including work
  // it queues. The number of tasks run.
  size_t runPending();
  // Worker mode: waits until the worker has nothing left to do (at most
  // `timeoutMs` of real time). Whether it became idle.
  bool waitIdle(int64_t timeoutMs = 5000);
  size_t offlineCount(const std::string& account) const;
  std::vector<std::string> groupMembers(const std::string& groupId) const;

 private:
  friend class LoopbackMessagingClient;
  struct GroupState {
    im::Group group;  // members kept below
    std::vector<std::string> members;
    std::map<std::string, std::string> cards;  // member -> display name
  };
  struct Sent {
    std::optional<std::string> id;
    im::MaybeError error;
    im::Message echo;
  };

  LoopbackMessagingService(Delivery delivery, std::string mediaFolder, std::string groupsFile);
  struct GroupsState {
    std::map<std::string, GroupState> groups;
    uint64_t nextGroup = 0;
  };
  // The groups of the file, if any (lock held, or in the constructor).
  void loadGroups();
  // Whether the groups are as the file has them: a file that could not be
  // read is read again (lock held).
  bool groupsReady();
  // New group ids are numbered past `groupId` (lock held).
  void keepIdFree(const std::string& groupId);
  // A group id no group has had, or nothing when no number is left (lock held).
  std::optional<std::string> newGroupId();
  GroupsState groupsState() const;  // lock held
  // A message id no message sent before has had, or nothing when none is
  // left or the stored messages cannot be read (the send is refused).
  std::optional<std::string> newMessageId();
  // Writes the groups to the groups file, if any (lock held). When they
  // cannot be written, the groups go back to `before` (as the file has them)
  // and false is answered.
  bool saveGroups(GroupsState before);
  void post(std::function<void()> task);
  std::string nowText() const;

  bool login(const std::shared_ptr<LoopbackMessagingClient>& client, const im::LoginInfo& info);
  void logout(const std::shared_ptr<LoopbackMessagingClient>& client);
  void deliverOffline(const std::shared_ptr<LoopbackMessagingClient>& client, const std::string& account);
  Sent accept(const std::string& sender, const im::Message& message, std::optional<int32_t> forcedCode);
  // False for a group `to` that `account` is not a member of.
  bool memberOrNotAGroup(const std::string& account, const std::string& to);
  void route(const std::string& sender, const im::Message& sent);
  std::shared_ptr<LoopbackMessagingClient> onlineClient(const std::string& account) const;  // lock held
  im::Group groupValue(const GroupState& state) const;

  const Delivery delivery_;
  const std::string mediaFolder_;
  const std::string groupsFile_;

  mutable std::mutex mutex_;  // the service's state below
  std::map<std::string, std::weak_ptr<LoopbackMessagingClient>> online_;
  std::map<std::string, std::deque<im::Message>> offline_;
  std::map<std::string, std::string> nickNames_;
  std::map<std::string, GroupState> groups_;
  uint64_t nextMessage_ = 0;    // the last message number handed out
  bool messageNumbersKnown_ = false;  // nextMessage_ is past every stored id
  StoredMessageNumber storedMessageNumber_;
  uint64_t nextGroup_ = 0;
  bool groupsUnread_ = false;  // the groups file is there but could not be read

  // The work queue outlives the service on the worker thread: the last
  // reference to the service may go with a task that thread runs.
  struct WorkQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    bool busy = false;
    bool stopping = false;
  };
  static void workerLoop(std::shared_ptr<WorkQueue> queue);

  std::shared_ptr<WorkQueue> queue_ = std::make_shared<WorkQueue>();
  std::thread worker_;
};

class LoopbackMessagingClient : public MessagingClient,
                                public std::enable_shared_from_this<LoopbackMessagingClient> {
 public:
  explicit LoopbackMessagingClient(std::shared_ptr<LoopbackMessagingService> service);

  void setDelegate(std::weak_ptr<MessagingDelegate> delegate) override;
  std::shared_ptr<MessagingDelegate> delegate() const;
  // The account logged in on this client.
  std::optional<std::string> account() const;

  void setVoiceRecorder(std::shared_ptr<VoiceRecorder> recorder);
  void setVoicePlayer(std::shared_ptr<VoicePlayer> player);

  // ---- fault injection (each applies to the next call of its kind)
  // The next send gives no id; with `completeLater` its completion still
  // follows (successfully).
  void refuseNextSend(bool completeLater = false);
  void completeNextSendWith(int32_t code);
  void completeNextSendBeforeReturn();
  void failLogin(int32_t code);
  void answerJoinWith(int32_t code);
  void answerQuitWith(int32_t code);
  void failNextFetch();
  void answerOwnGroupsEmpty();
  // The next completion waits until releaseHeld().
  void holdNextCompletion();
  void releaseHeld();

  // ---- MessagingClient
  void login(const im::LoginInfo& info, im::ErrorCompletion completion) override;
  void setPersonInfo(const std::string& account, const std::string& nickName,
                     im::ErrorCompletion completion) override;
  void logout(im::ErrorCompletion completion) override;
  void getUserState(const std::string& account, im::StateCompletion completion) override;
  std::optional<std::string> sendMessage(const im::Message& message, im::MessageCompletion completion) override;
  void deleteMessage(const im::Message& message, im::MessageCompletion completion) override;
  void downloadMedia(const im::Message& message, im::MessageCompletion completion) override;
  void downloadThumbnail(const im::Message& message, im::MessageCompletion completion) override;
  void startVoiceRecording(const im::Body& voice, im::BodyCompletion completion) override;
  void stopVoiceRecording(im::BodyCompletion completion) override;
  void playVoice(const im::Body& voice, im::ErrorCompletion completion) override;
  void stopPlayingVoice() override;
  void createGroup(const im::Group& group, int32_t scope, int32_t mode, im::GroupCompletion completion) override;
  void modifyGroup(const im::Group& group, im::GroupCompletion completion) override;
  void deleteGroup(const std::string& groupId, im::ErrorCompletion completion) override;
  void getGroupDetail(const std::string& groupId, im::GroupCompletion completion) override;
  void joinGroup(const std::string& groupId, const std::string& reason, im::ErrorCompletion completion) override;
  void removeMember(const std::string& groupId, const std::string& member, im::ErrorCompletion completion) override;
  void quitGroup(const std::string& groupId, im::ErrorCompletion completion) override;
  void setMemberCard(const im::GroupMember& member, im::MemberCompletion completion) override;
  void ownGroups(int32_t kind, im::GroupsCompletion completion) override;

 private:
  friend class LoopbackMessagingService;
  // Hands a completion to the service's delivery (or holds it).
  void complete(std::function<void()> task);
  void fetch(const im::Message& message, bool thumbnail, im::MessageCompletion completion);
  std::string accountOrEmpty() const;

  std::shared_ptr<LoopbackMessagingService> service_;
  mutable std::mutex mutex_;
  std::weak_ptr<MessagingDelegate> delegate_;
  std::optional<std::string> account_;
  std::shared_ptr<VoiceRecorder> recorder_;
  std::shared_ptr<VoicePlayer> player_;
  std::optional<im::Body> recording_;
  bool refuseNextSend_ = false;
  bool completeRefused_ = false;
  std::optional<int32_t> nextSendCode_;
  bool completeBeforeReturn_ = false;
  std::optional<int32_t> loginCode_;
  std::optional<int32_t> joinCode_;
  std::optional<int32_t> quitCode_;
  bool failNextFetch_ = false;
  bool ownGroupsEmpty_ = false;
  bool holdNext_ = false;
  std::vector<std::function<void()>> held_;
};

}  // namespace platform
