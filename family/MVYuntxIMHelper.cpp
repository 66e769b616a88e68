// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVYuntxIMHelper.h"

#include <utility>

#include "family/IMUtil.h"
#include "family/MVIMDataManager.h"
#include "net/MVNetUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/ProjectConstants.h"
#include "store/MVDataManager.h"

namespace im = platform::im;

namespace {

// Links the program's chat messages to the messaging client: login, sending, deleting, downloads,
// voice and incoming events. An outgoing message is converted by IMUtil, and the client's answer
// is written back into the same object and saved through MVIMDataManager. An incoming one is
// converted, saved if the rules allow, fetched if it has remote media, then handed to the delegate
// and the watcher on the main queue. msgSaveLock_ keeps message updates in step with the store,
// while stateMutex_ guards the delegate, watcher and token. Completions that need the helper hold
// it weakly, so it may go away while a request runs.
std::mutex& helperMutex() {
  static auto* m = new std::mutex();
  return *m;
}

// Hold helperMutex() while using the returned reference. The holder is allocated once and never
// freed, so no static destructor releases the helper at exit.
std::shared_ptr<MVYuntxIMHelper>& helperInstance() {
  static auto* instance = new std::shared_ptr<MVYuntxIMHelper>();
  return *instance;
}

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// The whole text must match exactly. Messages recognised here are kept out of the store by send(),
// unless it is a resend, and by receive().
bool isGroupControl(const std::shared_ptr<MVMessage>& message) {
  return message->_text && *message->_text == MVYuntxIMHelper::kGroupControlText;
}

int32_t sendCode(const im::MaybeError& error) {
  // Success is tested first because the lines below dereference error.
  if (im::succeeded(error)) return 0;
  if (error->code == MVYuntxIMHelper::kMessagingNotAMember) return MVYuntxIMHelper::kSendNotAMember;
  // Two codes of the client share the answer 1; for example 580010 gives 1, while a code not named
  // here gives -1.
  return error->code == 560073 || error->code == 580010 ? 1 : -1;
}

// Recording: 170006 the time limit, 170008 too short (a stop only).
int32_t recordingCode(const im::MaybeError& error, bool stopping) {
  if (im::succeeded(error)) return 0;
  if (error->code == 170006) return 2;
  // The same code while starting is a plain failure: 170008 gives 3 when stopping and -1
  // otherwise.
  if (stopping && error->code == 170008) return 3;
  return -1;
}

}  // namespace

namespace yuntx_detail {

void onMain(std::function<void()> fn) {
  // An empty function is dropped here, so the queue is never given one to call.
  if (fn) platform::mainQueue().async(std::move(fn));
}

int32_t resultCode(const im::MaybeError& error) { return im::succeeded(error) ? 0 : -1; }

// Asked for anew by each operation, and possibly empty, so callers test the result before using
// it.
std::shared_ptr<platform::MessagingClient> client() { return platform::MessagingDevice::shared().client(); }

}  // namespace yuntx_detail

using yuntx_detail::client;
using yuntx_detail::onMain;
using yuntx_detail::resultCode;

// The bookkeeping of one send, read and written under the message lock.
struct MVYuntxIMHelper::SendState {
  bool returned = false;   // the client's send call has returned
  bool refused = false;    // it gave no id: the caller got -1 already
  // Set for a failed send too. It stops a second completion and tells the code after the send call
  // not to save again.
  bool completed = false;  // the completion has stored the message
  // Filled in once the send call returns, so a completion that runs earlier finds it empty.
  std::optional<std::string> id;
};

std::shared_ptr<MVYuntxIMHelper> MVYuntxIMHelper::sharedInstance() {
  std::lock_guard<std::mutex> lock(helperMutex());
  auto& instance = helperInstance();
  // The helper must be owned by a shared_ptr: without one weak_from_this() yields an empty
  // pointer, and completions would find no helper to work with.
  if (!instance) instance = std::make_shared<MVYuntxIMHelper>();
  return instance;
}

void MVYuntxIMHelper::resetForTesting() {
  std::lock_guard<std::mutex> lock(helperMutex());
  // Only this reference is dropped. Once no one else owns the old helper, its pending completions
  // find their weak pointer empty, and the next sharedInstance() makes a new one.
  helperInstance().reset();
}

std::shared_ptr<MVYuntxIMHelperDelegate> MVYuntxIMHelper::delegate() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  // The delegate is not kept alive by the helper. The returned pointer does keep it alive for the
  // length of the caller's use, and is null once its owner has let go.
  return delegate_.lock();
}

void MVYuntxIMHelper::setDelegate(const std::shared_ptr<MVYuntxIMHelperDelegate>& delegate) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  delegate_ = delegate;
}

void MVYuntxIMHelper::setReceivedWatcher(ReceivedWatcher watcher) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  receivedWatcher_ = std::move(watcher);
}

std::optional<std::string> MVYuntxIMHelper::userImToken() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return userImToken_;
}

// The account given to login() comes first, then the current user's token, and last the sender the
// message already carries. Empty texts are passed over like missing ones.
std::optional<std::string> MVYuntxIMHelper::getMessageSender(const std::shared_ptr<MVMessage>& message) const {
  auto token = userImToken();
  if (hasText(token)) return token;
  auto userToken = MVDataManager::getCurUserToken();
  if (hasText(userToken)) return userToken;
  return message ? message->_from : std::nullopt;
}

// ---------------------------------------------------------------- account

void MVYuntxIMHelper::login(const std::optional<std::string>& account, const std::optional<std::string>& nickName,
                            CodeCallback callback) {
  auto messaging = client();
  if (!hasText(account) || !messaging) {
    // This answer runs inside the call, on the caller's thread, whereas the answer of a real login
    // arrives through the main queue.
    if (callback) callback(-1);
    return;
  }
  {
    // Stored before the client answers, so a message sent in the meantime already carries this
    // account as its sender. The inner block frees the lock before the client is called.
    std::lock_guard<std::mutex> lock(stateMutex_);
    userImToken_ = account;  // also when the login then fails
  }
  im::LoginInfo info;
  info.userName = *account;
  info.authType = 1;
  info.appKey = std::string(project::kMessagingAppKey);
  info.appToken = std::string(project::kMessagingAppToken);
  std::weak_ptr<MVYuntxIMHelper> weak = weak_from_this();
  messaging->login(info, [weak, account, nickName, callback](const im::MaybeError& error) {
    const int32_t code = resultCode(error);
    if (code == 0) {
      // The nickname is sent only after a successful login; a missing one goes out as an empty
      // text.
      if (auto self = weak.lock()) self->setIMUserInfo(account, nickName.value_or(std::string()));
    }
    if (callback) onMain([callback, code] { callback(code); });
  });
}

void MVYuntxIMHelper::setIMUserInfo(const std::optional<std::string>& account,
                                    const std::optional<std::string>& nickName) {
  if (auto messaging = client()) {
    messaging->setPersonInfo(account.value_or(std::string()), nickName.value_or(std::string()), nullptr);
  }
}

void MVYuntxIMHelper::logout() {
  if (auto messaging = client()) messaging->logout(nullptr);
}

void MVYuntxIMHelper::getUserState(const std::optional<std::string>& account, StateCallback callback) {
  auto messaging = client();
  if (!hasText(account) || !messaging) {
    if (callback) callback(-1, nullptr);
    return;
  }
  messaging->getUserState(*account, [callback](const im::MaybeError& error, const std::optional<im::UserState>& state) {
    // An answer without an error but also without a state counts as a failure: the callback gets
    // -1 and a null state.
    const bool ok = im::succeeded(error) && state;
    auto converted = ok ? IMUtil::convertState(state) : nullptr;
    if (callback) onMain([callback, converted, ok] { callback(ok ? 0 : -1, converted); });
  });
}

// ---------------------------------------------------------------- sending

std::shared_ptr<MVMessage> MVYuntxIMHelper::sendMessage(const std::shared_ptr<MVMessage>& message,
                                                        const std::optional<std::string>& to,
                                                        MessageCallback callback) {
  if (!message) {
    if (callback) callback(-1, message);
    return message;
  }
  // Remembered before send() gives the message a new id, so that the store can be told which
  // earlier row this message had.
  const auto oldId = message->_messageId;
  // Without a recipient in the call, the one already in the message stays.
  if (hasText(to)) message->_to = to;
  message->_from = getMessageSender(message);
  return send(message, oldId, false, std::move(callback));
}

std::shared_ptr<MVMessage> MVYuntxIMHelper::resendMessage(const std::shared_ptr<MVMessage>& message,
                                                          MessageCallback callback) {
  if (!message) {
    if (callback) callback(-1, message);
    return message;
  }
  const auto oldId = message->_messageId;
  // Unlike sendMessage(), a resend keeps the sender it finds and replaces it only when it is
  // missing or empty.
  if (!hasText(message->_from)) message->_from = getMessageSender(message);
  return send(message, oldId, true, std::move(callback));
}

// The client may run the completion before or after its send call returns, and SendState settles
// which side saves. If the call returns first, the message is saved here as being sent and saved
// again by the completion. If the completion comes first, it saves the result and sets completed,
// and the code after the call only fills in the id. Both sides work under msgSaveLock_, so neither
// sees the other half done.
std::shared_ptr<MVMessage> MVYuntxIMHelper::send(const std::shared_ptr<MVMessage>& message,
                                                 const std::optional<std::string>& oldId, bool storeAlways,
                                                 MessageCallback callback) {
  // A group control text is not saved on a first send, but a resend saves whatever it is given.
  const bool store = storeAlways || !isGroupControl(message);
  auto state = std::make_shared<SendState>();
  std::optional<std::string> id;
  std::optional<im::Message> library;
  {
    // The lock ends with this block, before the client is called. The completion takes the same
    // lock, so holding it across the call would deadlock a completion that runs inside it.
    std::lock_guard<std::mutex> lock(msgSaveLock_);
    message->_messageState = 1;  // being sent
    library = IMUtil::toYuntx(message);
  }
  std::weak_ptr<MVYuntxIMHelper> weak = weak_from_this();
  // Without a client, id stays empty and the message takes the same path as one refused at once.
  if (auto messaging = client()) {
    id = messaging->sendMessage(*library, [weak, message, state, oldId, store, callback](
                                              const im::MaybeError& error, const im::Message& sent) {
      auto self = weak.lock();
      // With the helper gone, the message is neither updated nor saved, and the callback does not
      // run.
      if (!self) return;
      {
        std::lock_guard<std::mutex> lock(self->msgSaveLock_);
        // A send refused at once has had its one answer (-1) already.
        if (state->refused || state->completed) return;
        IMUtil::updateMessage(message, sent);
        // The id returned by the send call wins over whatever updateMessage() left in the message.
        if (state->id) message->_messageId = state->id;
        if (store) {
          if (!MVIMDataManager::sharedManager()->saveOutMessage(message, oldId)) {
            // The store remembers it for this run: its chat shows it and
            // says that it was not kept and why.
          }
        }
        state->completed = true;
      }
      const int32_t code = sendCode(error);
      if (callback) onMain([callback, code, message] { callback(code, message); });
    });
  }
  bool refused = false;
  {
    std::lock_guard<std::mutex> lock(msgSaveLock_);
    state->returned = true;
    state->id = id;
    // When the completion ran first and there is no id, neither branch applies and the message
    // stays as the completion left it.
    if (id) {
      message->_messageId = id;
    } else if (!state->completed) {
      // Refused at once: the message keeps a local id of its own and shows
      // as failed, so a resend can replace its row.
      state->refused = refused = true;
      message->_messageId = MVNetUtil::newStringId();
      message->_messageState = -1;
    }
    // Saving before the answer arrives puts the message in the store with state 1, or with -1 if
    // it was refused.
    if (!state->completed && store) {
      if (!MVIMDataManager::sharedManager()->saveOutMessage(message, oldId)) {
        // The store remembers it for this run: its chat shows it and says
        // that it was not kept and why.
      }
    }
  }
  // Called after the lock is released, because the callback may well call resendMessage(), which
  // takes the same lock. It runs on the caller's thread before the message is returned.
  if (refused && callback) callback(-1, message);
  return message;
}

void MVYuntxIMHelper::deleteMessage(const std::shared_ptr<MVMessage>& message, MessageCallback callback) {
  auto messaging = client();
  if (!message || !messaging) {
    if (callback) callback(-1, message);
    return;
  }
  std::weak_ptr<MVYuntxIMHelper> weak = weak_from_this();
  messaging->deleteMessage(*IMUtil::toYuntx(message),
                           [weak, message, callback](const im::MaybeError& error, const im::Message& deleted) {
                             if (auto self = weak.lock()) {
                               std::lock_guard<std::mutex> lock(self->msgSaveLock_);
                               // The message takes over the client's answer whether or not the
                               // deletion succeeded. Nothing here deletes its row from the store.
                               IMUtil::updateMessage(message, deleted);
                             }
                             const int32_t code = resultCode(error);
                             if (callback) onMain([callback, code, message] { callback(code, message); });
                           });
}

// ---------------------------------------------------------------- media

void MVYuntxIMHelper::fetch(const std::shared_ptr<MVMessage>& message, bool thumbnail, bool store,
                            std::function<void(int32_t)> done) {
  // Shared by media and thumbnail downloads. done runs at once with -1 when nothing can be
  // fetched, otherwise wherever the client runs its completion, so callers that need the main
  // queue switch to it themselves.
  auto messaging = client();
  if (!message || !messaging) {
    if (done) done(-1);
    return;
  }
  std::optional<im::Message> library;
  {
    // The status becomes 1 under the lock before the request starts, so needDownloadRemoteMedia()
    // or its thumbnail twin answers false while it runs.
    std::lock_guard<std::mutex> lock(msgSaveLock_);
    library = IMUtil::toYuntx(message);
    (thumbnail ? message->_thumbDownloadStatus : message->_mediaDownloadStatus) = 1;
  }
  std::weak_ptr<MVYuntxIMHelper> weak = weak_from_this();
  auto completion = [weak, message, store, done](const im::MaybeError& error, const im::Message& fetched) {
    if (auto self = weak.lock()) {
      std::lock_guard<std::mutex> lock(self->msgSaveLock_);
      IMUtil::updateMessage(message, fetched);
      // A received message that was not stored, such as a live order reply, must not enter the
      // store by way of its download.
      if (store) {
        if (!MVIMDataManager::sharedManager()->saveInMessage(message)) {
          // Remembered for this run and said where the user meets it, as a
          // received message the store refuses is (receive()).
        }
      }
    }
    // Outside the lock, and also reached when the helper is gone, so the caller still gets its
    // answer.
    if (done) done(resultCode(error));
  };
  if (thumbnail) messaging->downloadThumbnail(*library, completion);
  else messaging->downloadMedia(*library, completion);
}

void MVYuntxIMHelper::downloadMediaMessage(const std::shared_ptr<MVMessage>& message, MessageCallback callback) {
  // Tested here as well as in fetch() so that this failure is answered at once and not through the
  // main queue.
  if (!message || !client()) {
    if (callback) callback(-1, message);
    return;
  }
  fetch(message, false, true, [callback, message](int32_t code) {
    if (callback) onMain([callback, code, message] { callback(code, message); });
  });
}

void MVYuntxIMHelper::downloadMediaMessageThumb(const std::shared_ptr<MVMessage>& message, MessageCallback callback) {
  if (!message || !client()) {
    if (callback) callback(-1, message);
    return;
  }
  // Differs from the media download only in the first flag, which selects the thumbnail request
  // and its own status field.
  fetch(message, true, true, [callback, message](int32_t code) {
    if (callback) onMain([callback, code, message] { callback(code, message); });
  });
}

// ---------------------------------------------------------------- voice

void MVYuntxIMHelper::startVoiceRecording(const std::shared_ptr<MVMessage>& message, MessageCallback callback) {
  auto messaging = client();
  // Only voice messages, type 2, can receive a recording.
  if (!message || message->_messageType != 2 || !messaging) {
    if (callback) callback(-1, message);
    return;
  }
  std::weak_ptr<MVYuntxIMHelper> weak = weak_from_this();
  messaging->startVoiceRecording(*IMUtil::getMessageBody(message), [weak, message, callback](
                                                                        const im::MaybeError& error,
                                                                        const im::Body& body) {
    if (auto self = weak.lock()) {
      std::lock_guard<std::mutex> lock(self->msgSaveLock_);
      // A failure without a recording hands back no voice body.
      if (body.kind == 2) IMUtil::updateMessage(message, body);
    }
    const int32_t code = recordingCode(error, false);
    if (callback) onMain([callback, code, message] { callback(code, message); });
  });
}

void MVYuntxIMHelper::stopVoiceRecording(const std::shared_ptr<MVMessage>& message, MessageCallback callback) {
  auto messaging = client();
  // Only the client is required: a stop without a message still ends the recording and reports its
  // code, and just the update of the message is skipped.
  if (!messaging) {
    if (callback) callback(-1, message);
    return;
  }
  std::weak_ptr<MVYuntxIMHelper> weak = weak_from_this();
  messaging->stopVoiceRecording([weak, message, callback](const im::MaybeError& error, const im::Body& body) {
    if (auto self = weak.lock(); self && message) {
      std::lock_guard<std::mutex> lock(self->msgSaveLock_);
      if (body.kind == 2) IMUtil::updateMessage(message, body);
    }
    // Passing true lets a recording that was too short be told apart, as 3, from other failures.
    const int32_t code = recordingCode(error, true);
    if (callback) onMain([callback, code, message] { callback(code, message); });
  });
}

void MVYuntxIMHelper::playVoiceMessage(const std::shared_ptr<MVMessage>& message, CodeCallback callback) {
  auto messaging = client();
  if (!message || message->_messageType != 2 || !messaging) {
    if (callback) callback(-1);
    return;
  }
  // Stays true until the job queued by the completion clears it.
  message->_isPlay = true;
  messaging->playVoice(*IMUtil::getMessageBody(message), [message, callback](const im::MaybeError& error) {
    const int32_t code = resultCode(error);
    // Queued even without a callback, because the flag has to be cleared after a success or a
    // failure. The job holds the message and not the helper, so it works when the helper is gone.
    onMain([callback, code, message] {
      message->_isPlay = false;
      if (callback) callback(code);
    });
  });
}

void MVYuntxIMHelper::stopPlayVoiceMessage() {
  if (auto messaging = client()) messaging->stopPlayingVoice();
}

// ---------------------------------------------------------------- events

bool MVYuntxIMHelper::storesReceivedMessage(const std::shared_ptr<MVMessage>& message) {
  if (!message || isGroupControl(message)) return false;
  const auto& data = message->_messageUserData;
  // A message without any user data is treated as plain chat.
  if (!data) return true;
  // Both conditions must hold: type 0 without a command id is stored, but type 0 with the id "7"
  // is not, and neither is type 1. An id that is present but empty also keeps the message out.
  return data->_morvekMessageType == 0 && !data->_commandId;
}

void MVYuntxIMHelper::notifyDelegate(std::function<void(MVYuntxIMHelperDelegate&)> event) {
  // Saves queuing a job nobody would hear. The delegate is looked up again on the main queue,
  // since it may have been replaced or destroyed by then.
  if (!delegate()) return;
  std::weak_ptr<MVYuntxIMHelper> weak = weak_from_this();
  onMain([weak, event = std::move(event)] {
    auto self = weak.lock();
    if (!self) return;
    if (auto current = self->delegate()) event(*current);
  });
}

void MVYuntxIMHelper::receive(const im::Message& library, bool offline) {
  auto message = IMUtil::fromYuntx(library);
  if (!message) return;
  // Offline messages are all stored (but "MDIFYNAME"); live ones when they
  // are chat messages.
  const bool store = offline ? !isGroupControl(message) : storesReceivedMessage(message);
  {
    // Saved before any download, so the message is kept even if its media never arrives; fetch()
    // saves it again with the result.
    std::lock_guard<std::mutex> lock(msgSaveLock_);
    if (store) {
      if (!MVIMDataManager::sharedManager()->saveInMessage(message)) {
        // The store remembers it for this run: its chat shows it, and the
        // chat or the session list, where the user meets it, says that it
        // was not kept and why.
      }
    }
  }
  if (message->needDownloadRemoteMedia()) {
    std::weak_ptr<MVYuntxIMHelper> weak = weak_from_this();
    // The code is ignored on purpose of delivery: a message whose download failed is still handed
    // on, only later than one without media.
    fetch(message, false, store, [weak, message, offline](int32_t) {
      if (auto self = weak.lock()) self->deliverReceived(message, offline);
    });
    return;
  }
  deliverReceived(message, offline);
}

void MVYuntxIMHelper::deliverReceived(const std::shared_ptr<MVMessage>& message, bool offline) {
  std::weak_ptr<MVYuntxIMHelper> weak = weak_from_this();
  onMain([weak, message, offline] {
    auto self = weak.lock();
    if (!self) return;
    ReceivedWatcher watcher;
    {
      // The watcher is copied and the lock released before anything else. delegate() takes the
      // same mutex, and so would a watcher that calls setReceivedWatcher().
      std::lock_guard<std::mutex> lock(self->stateMutex_);
      watcher = self->receivedWatcher_;
    }
    // The delegate hears of the message before the watcher does, and the watcher runs even when
    // there is no delegate.
    if (auto delegate = self->delegate()) {
      if (offline) delegate->onIMReceiveOfflineMessage(message);
      else delegate->onIMReceiveMessage(message);
    }
    // An offline message may be the reply an order waits for.
    if (watcher) watcher(message);
  });
}

void MVYuntxIMHelper::onReceiveMessage(const im::Message& message) { receive(message, false); }

void MVYuntxIMHelper::onReceiveOfflineMessage(const im::Message& message) { receive(message, true); }

void MVYuntxIMHelper::onOfflineMessageCount(uint64_t count) {
  offlineMessageCount_ = count;
  notifyDelegate([count](MVYuntxIMHelperDelegate& delegate) { delegate.onIMOfflineMessageCountUpdated(count); });
}

void MVYuntxIMHelper::onMessageNotice(int32_t kind, const std::string& messageId) {
  // Only notices of kind 0 remove a message; others are ignored.
  if (kind != 0) return;
  std::shared_ptr<MVMessage> burnt;
  {
    std::lock_guard<std::mutex> lock(msgSaveLock_);
    auto store = MVIMDataManager::sharedManager();
    // Loaded before it is deleted, because the delegate is given the whole message and not just
    // its id. One lock spans both steps, so no send or receive saves in between.
    burnt = store->loadMessage(messageId);
    // One the store still holds stays shown, as the next start shows it.
    if (burnt && !store->deleteMessageById(messageId)) burnt.reset();
  }
  // An unknown id and a failed deletion both end here without telling the delegate.
  if (!burnt) return;
  notifyDelegate([burnt](MVYuntxIMHelperDelegate& delegate) { delegate.onIMBurnMessageFinished(burnt); });
}

void MVYuntxIMHelper::onReceiveGroupNotice(const im::GroupNotice& notice) {
  // Converted before queuing, since notice is a reference that the caller may drop once this
  // method returns.
  auto converted = IMUtil::convertGroupNotice(notice);
  notifyDelegate([converted](MVYuntxIMHelperDelegate& delegate) { delegate.onIMReceiveGroupNotice(converted); });
}

void MVYuntxIMHelper::onRecordingAmplitude(double amplitude) {
  // The observers are screens: the notification is posted on the main queue.
  onMain([amplitude] {
    platform::NotificationCenter::defaultCenter().post(KNOTIFICATION_onRecordingAmplitude, amplitude);
  });
}
