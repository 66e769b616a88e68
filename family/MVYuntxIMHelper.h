// SPDX-License-Identifier: GPL-3.0-or-later
// The messaging facade: the one object between the program and the messaging
// client installed in platform::MessagingDevice. It logs the user's
// messaging account in and out, sends, resends and deletes messages, fetches
// media, records and plays voice, runs the group operations, and stores every
// message it sends or receives in the message store ("im.db"). From launch it
// is the device's delegate: every client event is converted into the
// program's records and handed to one delegate of its own.
//
// Threads:
//  - the client completes and reports on its own thread; the facade converts
//    and stores there, under the message lock;
//  - every completion callback of the facade (groups included) then runs on
//    the main queue; the immediate -1 answers (empty account, a message of
//    the wrong kind, a send refused at once, no client installed) run
//    synchronously on the caller's thread;
//  - delegate events are queued on the main queue and go to the delegate
//    current when they run; the recording amplitude is posted on the main
//    queue under KNOTIFICATION_onRecordingAmplitude (object: double).
//
// Result codes: 0 success (no error or code 200); 1 a send refused with 560073
// or 580010; 2 the recording reached its time limit (170006); 3 it was too
// short (170008, on stop); joining also takes 590017, leaving 590019, as
// success; -1 anything else.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "family/MVFamilyGroupInfo.h"
#include "family/MVFamilyMemberInfo.h"
#include "family/MVMessage.h"
#include "platform/MessagingDevice.h"

class MVManagerTimerRemote;
class MVManagerMemo;

inline constexpr const char* KNOTIFICATION_onRecordingAmplitude = "KNOTIFICATION_onRecordingAmplitude";

// The receiver of the facade's events, all optional; each runs on the main
// queue.
class MVYuntxIMHelperDelegate {
 public:
  virtual ~MVYuntxIMHelperDelegate() = default;
  virtual void onIMReceiveMessage(const std::shared_ptr<MVMessage>&) {}
  // Declared; the facade never sends it.
  virtual void onIMReceiveOrderMessage(const std::shared_ptr<MVMessage>&) {}
  virtual void onIMOfflineMessageCountUpdated(uint64_t) {}
  virtual void onIMReceiveOfflineMessage(const std::shared_ptr<MVMessage>&) {}
  virtual void onIMBurnMessageFinished(const std::shared_ptr<MVMessage>&) {}
  virtual void onIMReceiveGroupNotice(const std::shared_ptr<MVIMGroupNotice>&) {}
};

class MVYuntxIMHelper : public platform::MessagingDelegate, public std::enable_shared_from_this<MVYuntxIMHelper> {
 public:
  using CodeCallback = std::function<void(int32_t code)>;
  using MessageCallback = std::function<void(int32_t code, const std::shared_ptr<MVMessage>& message)>;
  using StateCallback = std::function<void(int32_t code, const std::shared_ptr<MVIMUserState>& state)>;
  using GroupCallback = std::function<void(int32_t code, const std::shared_ptr<MVFamilyGroupInfo>& group)>;
  using MemberCallback = std::function<void(int32_t code, const std::shared_ptr<MVFamilyMemberInfo>& member)>;
  using GroupsCallback =
      std::function<void(int32_t code, const std::optional<std::vector<std::shared_ptr<MVFamilyGroupInfo>>>& groups)>;

  static constexpr const char* kGroupControlText = "MDIFYNAME";

  static std::shared_ptr<MVYuntxIMHelper> sharedInstance();
  static void resetForTesting();

  // The delegate is held weakly.
  std::shared_ptr<MVYuntxIMHelperDelegate> delegate() const;
  void setDelegate(const std::shared_ptr<MVYuntxIMHelperDelegate>& delegate);
  // What the application keeps running, whatever page is open: it sees each
  // message received, live or offline, on the main queue, after the
  // delegate did (a peer's reply that came after the page that waited for
  // it was closed, or while the application was not logged in).
  // One watcher; a later one replaces it.
  using ReceivedWatcher = std::function<void(const std::shared_ptr<MVMessage>&)>;
  void setReceivedWatcher(ReceivedWatcher watcher);
  uint64_t offlineMessageCount() const { return offlineMessageCount_.load(); }
  // The message lock: around every storing of a message and the send
  // bookkeeping; the store's locks are taken inside it.
  std::mutex& msgSaveLock() { return msgSaveLock_; }
  // The account of the last login attempt.
  std::optional<std::string> userImToken() const;

  // userImToken when not empty, else the current user's token, else the
  // message's own sender.
  std::optional<std::string> getMessageSender(const std::shared_ptr<MVMessage>& message) const;

  void login(const std::optional<std::string>& account, const std::optional<std::string>& nickName,
             CodeCallback callback);
  void setIMUserInfo(const std::optional<std::string>& account, const std::optional<std::string>& nickName);
  void logout();
  void getUserState(const std::optional<std::string>& account, StateCallback callback);

  // The messaging service's refusal of a group message from an account that
  // is not (or no longer) in the group, and the send's code for it.
  static constexpr int32_t kMessagingNotAMember = 171012;
  static constexpr int32_t kSendNotAMember = 2;
  // Sends and stores; the returned message is the one given, updated later by
  // the completion (code 0 sent; 1 refused by the service's limits;
  // kSendNotAMember the group no longer holds the sender; -1 failed).
  std::shared_ptr<MVMessage> sendMessage(const std::shared_ptr<MVMessage>& message,
                                         const std::optional<std::string>& to, MessageCallback callback);
  std::shared_ptr<MVMessage> resendMessage(const std::shared_ptr<MVMessage>& message, MessageCallback callback);
  // Asks the client to delete the message; the store is not touched.
  void deleteMessage(const std::shared_ptr<MVMessage>& message, MessageCallback callback = nullptr);
  void downloadMediaMessage(const std::shared_ptr<MVMessage>& message, MessageCallback callback);
  void downloadMediaMessageThumb(const std::shared_ptr<MVMessage>& message, MessageCallback callback);
  void startVoiceRecording(const std::shared_ptr<MVMessage>& message, MessageCallback callback);
  void stopVoiceRecording(const std::shared_ptr<MVMessage>& message, MessageCallback callback);
  void playVoiceMessage(const std::shared_ptr<MVMessage>& message, CodeCallback callback);
  void stopPlayVoiceMessage();

  // ---- groups (MVYuntxIMHelperGroup.cpp)
  void createGroup(const std::shared_ptr<MVFamilyGroupInfo>& group, GroupCallback callback);
  void modifyGroup(const std::shared_ptr<MVFamilyGroupInfo>& group, GroupCallback callback);
  void deleteGroup(const std::optional<std::string>& groupId, CodeCallback callback);
  void getGroupDetail(const std::optional<std::string>& groupId, GroupCallback callback);
  void joinGroup(const std::optional<std::string>& groupId, CodeCallback callback);
  void deleteGroupMember(const std::optional<std::string>& groupId, const std::optional<std::string>& member,
                         CodeCallback callback);
  void quitGroup(const std::optional<std::string>& groupId, CodeCallback callback);
  void modifyMemberCard(const std::shared_ptr<MVFamilyMemberInfo>& member, MemberCallback callback);
  void getOwnGroup(GroupsCallback callback);

  // ---- hub orders (hub/MVYuntxIMHelperMVManager.cpp)
  // Each builds a text message whose text is the order's JSON body and whose
  // user data is {"morvekMessageType":1,"commandId":<id>}, sends it with
  // sendOrderMessage and returns it. The callback runs at most once, on the
  // main queue, with 0 (sent), 1 (refused with 580010 or 560073) or -1 (any
  // other failure, also a send given no id). Orders are not stored.
  //
  // Infrared now, to the owner of the hub that is the current emitter.
  std::shared_ptr<MVMessage> sendIROrder(const Bytes& blob, MessageCallback callback);
  std::shared_ptr<MVMessage> sendAddTimerOrder(const std::shared_ptr<MVManagerTimerRemote>& task,
                                               const std::optional<std::string>& imToken, MessageCallback callback);
  std::shared_ptr<MVMessage> sendUpdateTimerOrder(const std::shared_ptr<MVManagerTimerRemote>& task,
                                                  const std::optional<std::string>& imToken,
                                                  MessageCallback callback);
  // Built exactly as a change.
  std::shared_ptr<MVMessage> sendDelTimerOrder(const std::shared_ptr<MVManagerTimerRemote>& task,
                                               const std::optional<std::string>& imToken, MessageCallback callback);
  std::shared_ptr<MVMessage> sendQueryTimerOrder(const std::optional<std::string>& imToken, MessageCallback callback);
  // Stores the photo request (command id, from, to, time) before sending.
  std::shared_ptr<MVMessage> sendRemotePictureOrder(const std::optional<std::string>& imToken,
                                                    MessageCallback callback);
  std::shared_ptr<MVMessage> sendQueryHealthCenterDeviceOrder(const std::optional<std::string>& imToken,
                                                              MessageCallback callback);
  std::shared_ptr<MVMessage> sendAddMemo(const std::shared_ptr<MVManagerMemo>& memo,
                                         const std::optional<std::string>& imToken, MessageCallback callback);
  // A non-empty recipient becomes the message's `to`; the sender rule fills
  // `from`; the service's id becomes messageId.
  std::shared_ptr<MVMessage> sendOrderMessage(const std::shared_ptr<MVMessage>& message,
                                              const std::optional<std::string>& to, MessageCallback callback);
  // A new command id: the clock's whole seconds × 1000 as decimal text, or
  // the last id given + 1 when that would not be greater.
  std::string newCommandId();

  // ---- client events (platform::MessagingDelegate)
  void onReceiveMessage(const platform::im::Message& message) override;
  void onOfflineMessageCount(uint64_t count) override;
  int32_t onGetOfflineMessage() override { return -1; }
  void onReceiveOfflineMessage(const platform::im::Message& message) override;
  void onReceiveOfflineCompletion() override {}
  void onMessageNotice(int32_t kind, const std::string& messageId) override;
  void onReceiveGroupNotice(const platform::im::GroupNotice& notice) override;
  void onRecordingAmplitude(double amplitude) override;

  // Whether a received message goes into the store: chat messages
  // (morvekMessageType 0 without a command id) do, hub orders and replies
  // (type 1 or a command id) and "MDIFYNAME" do not.
  static bool storesReceivedMessage(const std::shared_ptr<MVMessage>& message);

 private:
  struct SendState;
  std::shared_ptr<MVMessage> send(const std::shared_ptr<MVMessage>& message,
                                  const std::optional<std::string>& oldId, bool storeAlways, MessageCallback callback);
  void fetch(const std::shared_ptr<MVMessage>& message, bool thumbnail, bool store,
             std::function<void(int32_t code)> done);
  void receive(const platform::im::Message& message, bool offline);
  // Queues an event for the delegate current when it runs.
  void notifyDelegate(std::function<void(MVYuntxIMHelperDelegate&)> event);
  // A received message: to the watcher (live ones), then the delegate.
  void deliverReceived(const std::shared_ptr<MVMessage>& message, bool offline);

  std::mutex msgSaveLock_;
  mutable std::mutex stateMutex_;  // delegate_, receivedWatcher_ and userImToken_
  std::weak_ptr<MVYuntxIMHelperDelegate> delegate_;
  ReceivedWatcher receivedWatcher_;
  std::optional<std::string> userImToken_;
  std::atomic<uint64_t> offlineMessageCount_{0};
  std::mutex commandIdMutex_;
  uint64_t lastCommandId_ = 0;
};

// Runs a completion on the main queue (nothing for an empty one).
namespace yuntx_detail {
void onMain(std::function<void()> fn);
int32_t resultCode(const platform::im::MaybeError& error);
std::shared_ptr<platform::MessagingClient> client();
}  // namespace yuntx_detail
