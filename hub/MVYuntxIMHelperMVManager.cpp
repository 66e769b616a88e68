// SPDX-License-Identifier: GPL-3.0-or-later
// The messaging facade's hub orders: each is a text message whose text is
// the JSON body of a CommandContent and whose user data carries the command
// id the hub's reply will carry back.
#include <mutex>
#include <utility>

#include "family/IMUtil.h"
#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "hub/CommandContent.h"
#include "hub/MVManager.h"
#include "hub/MVManagerData.h"
#include "platform/Clock.h"
#include "store/MVDataManager.h"

namespace im = platform::im;

namespace {

// Builds each hub order and sends it through the messaging library. A send method draws a command
// id, fills a task object where the order needs one, lets orderMessage wrap both into a text
// message, and passes it to sendOrderMessage, which reports the result exactly once. The pair of
// task type and command type tells the orders apart: 1/0 sends a code, 2/0 adds a timer, 2/1
// queries timers, 2/2 changes one, 3/0 asks for a picture, 4/1 queries the health centre device
// and 5/0 adds a memo.
int64_t nowSeconds() { return platform::millisecondsSinceEpoch(platform::currentClock()->now()) / 1000; }

// Maps the library's result to the callback's codes: 0 sent, 1 refused, -1 any other failure. The
// error is dereferenced only once success is ruled out.
int32_t orderCode(const im::MaybeError& error) {
  if (im::succeeded(error)) return 0;
  return error->code == 560073 || error->code == 580010 ? 1 : -1;
}

// Puts the bytes in as they stand and marks them encrypted in every case, so callers must pass a
// blob that is still enciphered.
std::shared_ptr<IrControlData> signalOf(const std::optional<Bytes>& blob, const std::optional<std::string>& desc) {
  auto signal = std::make_shared<IrControlData>();
  signal->_isEncrypted = true;
  signal->_infrared = blob;
  signal->_desc = desc;
  return signal;
}

// The task object of an add or change order.
std::shared_ptr<MVIrTask> taskOf(const MVManagerTimerRemote& record) {
  // _taskId and _enable stay unset here because adding and changing a timer fill them differently.
  auto task = std::make_shared<MVIrTask>();
  task->_at = static_cast<int64_t>(record._at);
  task->_timerTaskType = record._timerTaskType;
  // Days read back from a row are texts; the hub reads numbers.
  if (record._weekAt) task->_weekAt = record.weekDays();
  task->_list = MVIrTask::Signals::value_type{signalOf(record._infrared, record._desc)};
  return task;
}

}  // namespace

// Ids rise strictly for as long as the helper lives, even when the clock stands still or goes
// back. At second 1700000000 the first id is 1700000000000 and another in the same second is
// 1700000000001. The mutex keeps two threads from drawing the same id.
std::string MVYuntxIMHelper::newCommandId() {
  const auto fromClock = static_cast<uint64_t>(std::max<int64_t>(nowSeconds(), 0)) * 1000;
  std::lock_guard<std::mutex> lock(commandIdMutex_);
  lastCommandId_ = fromClock > lastCommandId_ ? fromClock : lastCommandId_ + 1;
  return std::to_string(lastCommandId_);
}

namespace {

// The command id goes both into the JSON body and into the user data, and the two must agree. An
// absent taskObj marks an order that needs no details, such as a query.
std::shared_ptr<MVMessage> orderMessage(const std::string& commandId, uint64_t taskType, uint64_t commandType,
                                        std::optional<Json> taskObj) {
  CommandContent content;
  content._commandId = commandId;
  content._taskType = taskType;
  content._commandType = commandType;
  content._taskObj = std::move(taskObj);
  // If the content cannot be encoded, the message still goes out with an empty object as its text.
  auto message = MVMessage::textMessageWithText(MVModel::jsonEncode(content).value_or("{}"));
  auto data = std::make_shared<MVMessageUserData>();
  data->_morvekMessageType = 1;
  data->_commandId = commandId;
  message->_messageUserData = data;
  message->userDataString();
  return message;
}

}  // namespace

// The task takes the command id as its own id, since a code sent at once has no stored timer
// behind it.
std::shared_ptr<MVMessage> MVYuntxIMHelper::sendIROrder(const Bytes& blob, MessageCallback callback) {
  const auto commandId = newCommandId();
  MVIrTask task;
  task._taskId = commandId;
  task._list = MVIrTask::Signals::value_type{signalOf(blob, std::nullopt)};
  std::optional<std::string> owner;
  // The recipient is the owner of the hub the current sender works through. With no sender, or one
  // whose device is not an MVManager, owner stays absent and sendOrderMessage sets no recipient.
  if (auto sender = MVDataManager::sharedManager()->irSender()) {
    if (auto hub = std::dynamic_pointer_cast<MVManager>(sender->device())) owner = hub->_owner;
  }
  return sendOrderMessage(orderMessage(commandId, 1, 0, task.toJsonObject()), owner, std::move(callback));
}

// The record's own _taskId and _enable are ignored: a new timer gets a fresh id and starts
// enabled. The record itself is not changed, and a null one is treated as a record with default
// values.
std::shared_ptr<MVMessage> MVYuntxIMHelper::sendAddTimerOrder(const std::shared_ptr<MVManagerTimerRemote>& record,
                                                              const std::optional<std::string>& imToken,
                                                              MessageCallback callback) {
  const auto commandId = newCommandId();
  auto task = taskOf(record ? *record : MVManagerTimerRemote());
  task->_taskId = std::to_string(nowSeconds());
  task->_enable = 1;
  return sendOrderMessage(orderMessage(commandId, 2, 0, task->toJsonObject()), imToken, std::move(callback));
}

std::shared_ptr<MVMessage> MVYuntxIMHelper::sendUpdateTimerOrder(const std::shared_ptr<MVManagerTimerRemote>& record,
                                                                 const std::optional<std::string>& imToken,
                                                                 MessageCallback callback) {
  const auto commandId = newCommandId();
  // The conditional yields a temporary copy in both cases, and binding it to a const reference
  // keeps it alive to the end of the method.
  const MVManagerTimerRemote& source = record ? *record : MVManagerTimerRemote();
  auto task = taskOf(source);
  // The id must be the one the timer already has, as it is what names the timer to change.
  task->_taskId = source._taskId;
  task->_enable = source._enable ? 1 : 0;
  return sendOrderMessage(orderMessage(commandId, 2, 2, task->toJsonObject()), imToken, std::move(callback));
}

std::shared_ptr<MVMessage> MVYuntxIMHelper::sendDelTimerOrder(const std::shared_ptr<MVManagerTimerRemote>& record,
                                                              const std::optional<std::string>& imToken,
                                                              MessageCallback callback) {
  return sendUpdateTimerOrder(record, imToken, std::move(callback));
}

std::shared_ptr<MVMessage> MVYuntxIMHelper::sendQueryTimerOrder(const std::optional<std::string>& imToken,
                                                                MessageCallback callback) {
  return sendOrderMessage(orderMessage(newCommandId(), 2, 1, std::nullopt), imToken, std::move(callback));
}

// Saves a row for the request before sending, so that it exists by the time a reply with the same
// command id can arrive. _remoteUrl stays empty, as there is no picture yet.
std::shared_ptr<MVMessage> MVYuntxIMHelper::sendRemotePictureOrder(const std::optional<std::string>& imToken,
                                                                   MessageCallback callback) {
  const auto commandId = newCommandId();
  auto request = std::make_shared<MVManagerRemotePic>();
  request->_commandId = commandId;
  request->_from = MVDataManager::getCurUserImToken();
  request->_to = imToken;
  // A clock before 1970 would give a negative number, which would turn huge in the unsigned field;
  // it is stored as 0 instead.
  request->_serverTime = static_cast<uint64_t>(std::max<int64_t>(nowSeconds(), 0));
  if (!MVIMDataManager::sharedManager()->saveRemotePic(request)) {
    // Silence is right: the order goes out either way and its answer is shown
    // when it comes; the window's notice says the data folder.
  }
  return sendOrderMessage(orderMessage(commandId, 3, 0, std::nullopt), imToken, std::move(callback));
}

std::shared_ptr<MVMessage> MVYuntxIMHelper::sendQueryHealthCenterDeviceOrder(const std::optional<std::string>& imToken,
                                                                             MessageCallback callback) {
  return sendOrderMessage(orderMessage(newCommandId(), 4, 1, std::nullopt), imToken, std::move(callback));
}

std::shared_ptr<MVMessage> MVYuntxIMHelper::sendAddMemo(const std::shared_ptr<MVManagerMemo>& memo,
                                                        const std::optional<std::string>& imToken,
                                                        MessageCallback callback) {
  std::optional<Json> taskObj;
  // A null memo still sends the order, only without a task object.
  if (memo) taskObj = memo->toJsonObject();
  return sendOrderMessage(orderMessage(newCommandId(), 5, 0, std::move(taskObj)), imToken, std::move(callback));
}

// Returns the message whether or not sending worked; failure is told only through the callback,
// with -1 or the code from orderCode. The result is null only when the message passed in was null.
std::shared_ptr<MVMessage> MVYuntxIMHelper::sendOrderMessage(const std::shared_ptr<MVMessage>& message,
                                                             const std::optional<std::string>& to,
                                                             MessageCallback callback) {
  // Whichever of the immediate refusal and the library's completion comes
  // first answers; the other is dropped.
  struct Once {
    std::mutex mutex;
    bool answered = false;
    bool claim() {
      std::lock_guard<std::mutex> lock(mutex);
      if (answered) return false;
      answered = true;
      return true;
    }
  };
  // Shared by all copies of answer, including the one the library keeps after this method has
  // returned.
  auto once = std::make_shared<Once>();
  auto answer = [once, callback, message](int32_t code) {
    // The claim is made even when there is no callback. onMain is called after claim() has
    // released its mutex.
    if (!once->claim() || !callback) return;
    yuntx_detail::onMain([callback, code, message] { callback(code, message); });
  };
  if (!message) {
    answer(-1);
    return message;
  }
  // An absent or empty recipient leaves the message's _to as it was.
  if (to && !to->empty()) message->_to = to;
  message->_from = getMessageSender(message);
  auto messaging = yuntx_detail::client();
  if (!messaging) {
    answer(-1);
    return message;
  }
  std::optional<im::Message> library;
  {
    // msgSaveLock_ covers reading the message here and writing its id below, but is not held
    // during sendMessage.
    std::lock_guard<std::mutex> lock(msgSaveLock_);
    library = IMUtil::toYuntx(message);
  }
  if (!library) {
    answer(-1);
    return message;
  }
  auto id = messaging->sendMessage(*library, [answer](const im::MaybeError& error, const im::Message&) {
    answer(orderCode(error));
  });
  if (id) {
    std::lock_guard<std::mutex> lock(msgSaveLock_);
    message->_messageId = id;
  } else {
    // No id means the library did not take the message. If its completion has already answered,
    // this -1 is dropped.
    answer(-1);
  }
  return message;
}
