// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's records, its orders as the simulated hub receives them, and the
// hub as an emitter behind the infrared sender.
#include <string>
#include <vector>

#include "HubFixture.h"
#include "hub/CommandContent.h"
#include "hub/MVManagerData.h"
#include "model/MVInfrared.h"

namespace hub_orders_test {

using hub_testing::kHubOwner;
using Message = std::shared_ptr<MVMessage>;

// The same object whatever the order of its members.
nlohmann::json plain(const Json& value) { return nlohmann::json::parse(value.dump()); }
// Takes the raw string literals, while the overload below takes texts joined with a command id.
// nlohmann::json sorts its keys, so comparisons made through plain() ignore the order in which an
// order's members were written.
nlohmann::json plain(const char* text) { return nlohmann::json::parse(text); }
nlohmann::json plain(const std::string& text) { return nlohmann::json::parse(text); }

// Adds a record of send results to the logic fixture. A test sends through facade_ with noting(),
// calls settle() to let the queues deliver, then compares codes with the expected results and hub_
// with what arrived.
class HubOrders : public hub_testing::HubLogicTest {
 protected:
  // A callback noting its codes and whether each came on the main thread.
  MVYuntxIMHelper::MessageCallback noting() {
    // The lambda holds the fixture by pointer and runs later from a queue. The base TearDown
    // settles the queues while the fixture still exists, so a callback left pending by a test can
    // still write here.
    return [this](int32_t code, const Message&) {
      codes.push_back(code);
      if (!platform::mainQueue().isMainThread()) offMain = true;
    };
  }
  // The change-order test compares these values literally: bytes 9, 8 must appear as "CQg=", and
  // 900, 2 and the description must arrive unaltered.
  std::shared_ptr<MVManagerTimerRemote> task(bool enable) {
    auto t = std::make_shared<MVManagerTimerRemote>();
    t->_taskId = "1450000000";
    t->_enable = enable;
    t->_at = 900;
    t->_timerTaskType = 2;
    t->_infrared = Bytes{9, 8};
    t->_desc = "电视 音量+";
    return t;
  }
  std::vector<int32_t> codes;
  // Once set it stays set, so one callback on a wrong thread fails a later check even when others
  // came on the main thread.
  bool offMain = false;
};

TEST(HubRecords, TimerRowDaysAndOrderBodyForms) {
  MVManagerTimerRemote fromRow;
  // A row keeps its days as one comma-separated text. Setting it splits the text into strings, and
  // weekDays() turns those into the integers that orders use.
  fromRow.setObject(Json("0,2,4"), "weekAt");
  EXPECT_EQ(*fromRow._weekAt, Json::array({"0", "2", "4"}));
  EXPECT_EQ(fromRow.weekDays(), Json::array({0, 2, 4}));
  MVManagerTimerRemote numbers;
  numbers._weekAt = Json::array({1, 3});
  EXPECT_EQ(numbers.objectForKey("weekAt"), Json("1,3"));
  // An empty text must give no days at all, not a list with one empty day.
  fromRow.setObject(Json(""), "weekAt");
  EXPECT_EQ(*fromRow._weekAt, Json::array());

  // A listed task as the hub sends it, and its damaged forms.
  struct Row {
    const char* name;
    Json element;
    bool hasSignal;
    bool hasBytes;
    bool hasDays;
  };
  // A signal and its bytes are judged apart: bad Base64 or an absent "infrared" keeps the list
  // entry but leaves its bytes unset. "AQID" decodes to 1, 2, 3. Days are expected just in the
  // first row, where weekAt is an array of numbers.
  const std::vector<Row> rows = {
      {"whole", {{"taskId", "7"}, {"weekAt", {0, 6}}, {"list", {{{"infrared", "AQID"}, {"desc", "d"}}}}}, true, true,
       true},
      {"not Base64", {{"taskId", "7"}, {"list", {{{"infrared", "**"}}}}}, true, false, false},
      {"no infrared", {{"taskId", "7"}, {"list", {{{"desc", "d"}}}}}, true, false, false},
      {"no list", {{"taskId", "7"}, {"weekAt", {"0"}}}, false, false, false},
      {"list not an array", {{"taskId", "7"}, {"list", "x"}, {"weekAt", 3}}, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MVIrTask parsed;
    parsed.initWithDictionary(row.element);
    EXPECT_EQ(parsed._taskId, std::optional<std::string>("7"));
    EXPECT_EQ(parsed._weekAt.has_value(), row.hasDays);
    // This has to be an ASSERT, because the lines below call front(), which is undefined on an
    // empty list.
    ASSERT_EQ(parsed._list.has_value() && !parsed._list->empty(), row.hasSignal);
    if (row.hasSignal) {
      EXPECT_EQ(parsed._list->front()->_infrared.has_value(), row.hasBytes);
    }
    if (row.hasBytes) {
      EXPECT_EQ(*parsed._list->front()->_infrared, (Bytes{1, 2, 3}));
    }
  }
  // Text that is not JSON, and valid JSON that is not an object, both give a null pointer, so a
  // caller must test the result before using it.
  EXPECT_EQ(CommandContent::fromText("not json"), nullptr);
  EXPECT_EQ(CommandContent::fromText("[1]"), nullptr);
}

TEST_F(HubOrders, InfraredOrderGoesToTheEmittingHubsOwner) {
  // sendIROrder takes no recipient. The address comes from the hub that connectedHub() has set on
  // the infrared sender, so this call must come first.
  connectedHub();
  auto message = facade_->sendIROrder(Bytes{1, 2, 3}, noting());
  settle();
  EXPECT_EQ(codes, std::vector<int32_t>{0});
  EXPECT_FALSE(offMain);
  ASSERT_EQ(hub_->orderCount(), 1u);
  const auto order = hub_->lastOrder();
  const std::string id = order.commandId();
  EXPECT_EQ(id, std::to_string(nowSeconds() * 1000));
  // An immediate order uses one id twice, as commandId and as the taskId inside taskObj. A timer
  // order differs: its taskId is in seconds and its commandId in thousandths.
  const nlohmann::json expected = plain(R"({"commandId":")" + id +
                                    R"(","taskType":1,"commandType":0,"taskObj":{"enable":0,"taskId":")" + id +
                                    R"(","at":0,"timerTaskType":0,"list":[{"isEncrypted":true,"infrared":"AQID"}]}})");
  EXPECT_EQ(plain(*order.text), expected);
  EXPECT_EQ(plain(order.userData), plain(R"({"morvekMessageType":1,"commandId":")" + id + "\"}"));
  EXPECT_EQ(order.from, std::optional<std::string>(hub_testing::kMe));
  EXPECT_EQ(message->_to, std::optional<std::string>(kHubOwner));
  EXPECT_TRUE(message->_messageId);
  EXPECT_FALSE(MVIMDataManager::sharedManager()->hasMessage(message->_messageId)) << "orders are not stored";
}

TEST_F(HubOrders, CommandIdsComeFromTheClockAndNeverRepeat) {
  loop_->advance(700);
  const int64_t t = nowSeconds();
  facade_->sendAddTimerOrder(task(false), kHubOwner, noting());
  facade_->sendQueryTimerOrder(kHubOwner, noting());
  loop_->advance(1000);
  facade_->sendQueryTimerOrder(kHubOwner, noting());
  settle();
  const auto orders = hub_->orders();
  ASSERT_EQ(orders.size(), 3u);
  // Ids start at the whole second times 1000 and count up within it. Were t 50, the three orders
  // would get 50000, 50001 and, after the clock moves on by a second, 51000.
  EXPECT_EQ(orders[0].commandId(), std::to_string(t * 1000));
  EXPECT_EQ(orders[0].taskObj()["taskId"], Json(std::to_string(t)));
  EXPECT_EQ(orders[0].taskObj()["enable"], Json(1)) << "an added task is on";
  EXPECT_EQ(orders[1].commandId(), std::to_string(t * 1000 + 1)) << "same second";
  EXPECT_EQ(orders[2].commandId(), std::to_string((t + 1) * 1000));
}

TEST_F(HubOrders, ChangeOrdersCarryTheTasksOwnFields) {
  struct Row {
    const char* name;
    bool enable;
    Json rowDays;  // as read from a row
  };
  for (const Row& row : {Row{"off", false, Json("0,2")}, Row{"on", true, Json("0,2")}}) {
    SCOPED_TRACE(row.name);
    auto t = task(row.enable);
    // This leaves the days as the strings "0" and "2", so the check on numbers below proves that
    // building the order converts them.
    t->setObject(row.rowDays, "weekAt");
    facade_->sendUpdateTimerOrder(t, kHubOwner, noting());
    facade_->sendDelTimerOrder(t, kHubOwner, noting());
    settle();
    const auto orders = hub_->orders();
    ASSERT_GE(orders.size(), 2u);
    // The simulated hub keeps the orders of earlier rows, so the last two are the update and the
    // delete of this row. Both are expected with the same types and the same task object.
    for (const auto& order : {orders[orders.size() - 2], orders.back()}) {
      EXPECT_EQ(order.taskType(), 2u);
      EXPECT_EQ(order.commandType(), 2u);
      const Json obj = order.taskObj();
      EXPECT_EQ(obj["enable"], Json(row.enable ? 1 : 0));
      EXPECT_EQ(obj["taskId"], Json("1450000000"));
      EXPECT_EQ(obj["weekAt"], Json::array({0, 2})) << "numbers, not texts";
      EXPECT_EQ(obj["at"], Json(900));
      EXPECT_EQ(obj["timerTaskType"], Json(2));
      EXPECT_EQ(plain(obj["list"]), plain(R"([{"isEncrypted":true,"infrared":"CQg=","desc":"电视 音量+"}])"));
    }
  }
}

TEST_F(HubOrders, OrdersWithoutAnObjectCarryNoTaskObj) {
  struct Row {
    const char* name;
    // The send is wrapped in a function so that it happens inside the loop, after the hub is
    // silenced and one order at a time; lastOrder() then belongs to the row being checked.
    std::function<Message()> send;
    uint64_t taskType;
    uint64_t commandType;
  };
  const std::vector<Row> rows = {
      {"query", [&] { return facade_->sendQueryTimerOrder(kHubOwner, noting()); }, 2, 1},
      {"photo", [&] { return facade_->sendRemotePictureOrder(kHubOwner, noting()); }, 3, 0},
      {"health", [&] { return facade_->sendQueryHealthCenterDeviceOrder(kHubOwner, noting()); }, 4, 1},
  };
  hub_->setSilent(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto message = row.send();
    settle();
    const auto order = hub_->lastOrder();
    EXPECT_EQ(order.taskType(), row.taskType);
    EXPECT_EQ(order.commandType(), row.commandType);
    // The raw text is parsed again because the member has to be absent; contains() would also be
    // true for a member that is null.
    EXPECT_FALSE(Json::parse(*order.text).contains("taskObj"));
    EXPECT_EQ(order.to, std::optional<std::string>(kHubOwner));
  }
}

TEST_F(HubOrders, PhotoRequestIsStoredWhateverTheSendGives) {
  // 123456 is neither success nor one of the two refusal codes that map to 1, so the caller gets
  // -1. The row must exist all the same.
  mine_->completeNextSendWith(123456);
  auto message = facade_->sendRemotePictureOrder(kHubOwner, noting());
  settle();
  EXPECT_EQ(codes, std::vector<int32_t>{-1});
  // The lookup key is the command id from the message's user data, the same id that a hub's reply
  // carries.
  auto stored = MVIMDataManager::sharedManager()->getRemotePic(message->_messageUserData->_commandId);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->_from, std::optional<std::string>(hub_testing::kMe));
  EXPECT_EQ(stored->_to, std::optional<std::string>(kHubOwner));
  EXPECT_EQ(stored->_serverTime, static_cast<uint64_t>(nowSeconds()));
  // An unset and an empty address both count as no photo yet.
  EXPECT_TRUE(!stored->_remoteUrl || stored->_remoteUrl->empty());
}

TEST_F(HubOrders, ResultCodesReachTheCallerOnceOnTheMainQueue) {
  struct Row {
    const char* name;
    std::function<void()> fault;
    int32_t code;
  };
  // 0 stays 0, 580010 and 560073 become 1, and other failures become -1. The last row makes the
  // completion run before the send has returned its message id, so the code must find its caller
  // in that order too.
  const std::vector<Row> rows = {
      {"sent", [] {}, 0},
      {"refused 580010", [&] { mine_->completeNextSendWith(580010); }, 1},
      {"refused 560073", [&] { mine_->completeNextSendWith(560073); }, 1},
      {"other code", [&] { mine_->completeNextSendWith(171002); }, -1},
      {"no id, late completion", [&] { mine_->refuseNextSend(/*completeLater=*/true); }, -1},
      {"completion before the id", [&] {
         mine_->completeNextSendWith(580010);
         mine_->completeNextSendBeforeReturn();
       }, 1},
  };
  hub_->setSilent(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    codes.clear();
    // The fault applies to the next send, so it has to be armed before the order goes out.
    row.fault();
    facade_->sendQueryTimerOrder(kHubOwner, noting());
    EXPECT_TRUE(codes.empty()) << "never on the caller's stack";
    settle();
    // Comparing the whole vector also catches a callback that runs twice.
    EXPECT_EQ(codes, std::vector<int32_t>{row.code});
    EXPECT_FALSE(offMain);
  }
  codes.clear();
  // This comes after the table because its rows need the client. Without one the send still
  // reports through the queue, and the message gets no id.
  platform::MessagingDevice::shared().setClient(nullptr);
  auto message = facade_->sendQueryTimerOrder(kHubOwner, noting());
  settle();
  EXPECT_EQ(codes, std::vector<int32_t>{-1}) << "no client";
  EXPECT_FALSE(message->_messageId);
}

TEST_F(HubOrders, EmptyRecipientKeepsTheMessagesOwn) {
  auto message = MVMessage::textMessageWithText("{}");
  message->_to = "someone";
  // An empty recipient means "leave the address alone", so a caller may fill in _to beforehand.
  facade_->sendOrderMessage(message, std::string(), noting());
  EXPECT_EQ(message->_to, std::optional<std::string>("someone"));
  settle();
}

TEST_F(HubOrders, HubAsEmitterAnswersAtOnceAndCompletesWithTheOrdersCode) {
  auto hub = connectedHub();
  EXPECT_FALSE(hub->supportLearning());
  EXPECT_EQ(hub->deviceType(), 0);
  // Learning returns 0 at once, and its completion must not run, neither now nor during the
  // settle() calls below.
  EXPECT_EQ(hub->learnIR(10, [](std::shared_ptr<MVIrData>, int) { ADD_FAILURE() << "a hub never learns"; }), 0);
  mine_->completeNextSendWith(580010);
  std::vector<int> completions;
  bool dataGiven = false;
  // The 0 returned here says nothing about delivery; the refusal arrives later in the completion,
  // as 1 for code 580010. The lambda refers to locals, so the queues must settle before the test
  // ends.
  EXPECT_EQ(hub->sendIR(38000, Bytes{5}, [&](std::shared_ptr<MVIrData> data, int code) {
    completions.push_back(code);
    dataGiven = dataGiven || data != nullptr;
    EXPECT_TRUE(platform::mainQueue().isMainThread());
  }), 0);
  settle();
  EXPECT_EQ(completions, std::vector<int>{1});
  EXPECT_FALSE(dataGiven);
  EXPECT_EQ(hub_->orderCount(), 0u) << "the refused order never arrived";
  // A null completion is allowed. The armed refusal was used up by the first send, so this order
  // arrives.
  EXPECT_EQ(hub->sendIR(38000, Bytes{5}, nullptr), 0);
  settle();
  ASSERT_EQ(hub_->orderCount(), 1u);
  EXPECT_EQ(hub_->lastOrder().text->find("38000"), std::string::npos) << "the carrier is not sent";
}

TEST_F(HubOrders, AKeyOfThreeCodesReachesTheHubOneAfterEachCompletion) {
  connectedHub();
  hub_->setSilent(true);
  auto sender = MVDataManager::sharedManager()->irSender();
  std::vector<std::shared_ptr<MVInfrared>> codes3;
  // Each code gets its own bytes, 1,1 then 2,2 then 3,3, so that the orders can be told apart and
  // their sequence checked.
  for (uint8_t i = 1; i <= 3; ++i) {
    auto code = std::make_shared<MVInfrared>();
    code->_freq = 38000;
    code->_infraredValue = Bytes{i, i};
    codes3.push_back(code);
  }
  sender->sendSignals(codes3);
  std::vector<size_t> seen;
  // Each round first lets one order and its completion finish, then moves the clock by the
  // sender's interval to release the next. The counts 1, 2, 3 show that codes neither overlap nor
  // go out in one burst.
  for (int step = 0; step < 3; ++step) {
    settle();
    seen.push_back(hub_->orderCount());
    loop_->advance(static_cast<int64_t>(sender->interval()));
  }
  settle();
  EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 3}));
  const auto orders = hub_->orders();
  ASSERT_EQ(orders.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(orders[i].to, std::optional<std::string>(kHubOwner));
    // For the first order the bytes 1, 1 are expected as the text "AQE=".
    EXPECT_EQ(orders[i].taskObj()["list"][0]["infrared"],
              Json(MVModel::toJsonValue(Json::binary({static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 1)}))));
  }
}

// The simulated hub's answers as the facade's delegate receives them.
class Receiver : public MVYuntxIMHelperDelegate {
 public:
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) override { messages.push_back(message); }
  std::vector<std::shared_ptr<MVMessage>> messages;
};

TEST_F(HubOrders, TheSimulatedHubAnswersByCommandId) {
  auto receiver = std::make_shared<Receiver>();
  facade_->setDelegate(receiver);
  hub_->setMeterId("meter-42");
  auto order = facade_->sendQueryHealthCenterDeviceOrder(kHubOwner, noting());
  settle();
  ASSERT_EQ(receiver->messages.size(), 1u);
  auto reply = receiver->messages[0];
  EXPECT_EQ(reply->_messageUserData->_commandId, order->_messageUserData->_commandId);
  EXPECT_EQ(reply->_messageUserData->_morvekMessageType, 1u);
  // In this reply taskObj is a plain string, the meter's id, and not an object as in the task
  // orders.
  EXPECT_EQ(CommandContent::fromText(reply->_text)->_taskObj, std::optional<Json>(Json("meter-42")));

  struct Row {
    const char* name;
    std::function<void()> knob;
    size_t answers;
    std::string commandId;  // empty: the order's
  };
  // The number is how many replies must arrive. An answer under another id still reaches the
  // delegate, so matching replies to orders is left to the receiver.
  const std::vector<Row> rows = {
      {"twice", [&] { hub_->setAnswerTwice(true); }, 2, ""},
      {"another id", [&] { hub_->setAnswerCommandId("77"); }, 1, "77"},
      {"silent", [&] { hub_->setSilent(true); }, 0, ""},
      {"later", [&] { hub_->setDelayMs(3000); }, 1, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // All rows share one simulated hub, so each knob goes back to its default before the row turns
    // its own; otherwise "silent" would also mute "later".
    hub_->setAnswerTwice(false);
    hub_->setAnswerCommandId(std::nullopt);
    hub_->setSilent(false);
    hub_->setDelayMs(0);
    row.knob();
    receiver->messages.clear();
    auto sent = facade_->sendAddTimerOrder(std::make_shared<MVManagerTimerRemote>(), kHubOwner, noting());
    settle();
    // settle() does not move the clock, so a reply delayed by 3000 ms must still be missing here
    // and appear after the advance.
    if (std::string(row.name) == "later") {
      EXPECT_TRUE(receiver->messages.empty());
      loop_->advance(3000);
      settle();
    }
    ASSERT_EQ(receiver->messages.size(), row.answers);
    for (const auto& m : receiver->messages) {
      EXPECT_EQ(m->_messageUserData->_commandId,
                row.commandId.empty() ? sent->_messageUserData->_commandId : std::optional<std::string>(row.commandId));
    }
  }
}

TEST_F(HubOrders, HubReadBackFromTheDefaultsIsNotConnected) {
  auto store = MVDataManager::sharedManager();
  auto group = std::make_shared<MVFamilyGroupInfo>();
  group->_id = 12;
  group->_name = "家";
  group->_owner = kHubOwner;
  auto hub = store->saveMVManagerRemote(group);
  // The hub is connected when it is written, so the check below shows that reading it back drops
  // the connection state while the owner survives.
  hub->setConnected(true);
  EXPECT_TRUE(store->updateMVManager(hub));
  auto list = store->getMVManagerList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0]->isConnected());
  EXPECT_EQ(list[0]->deviceType(), 0);
  EXPECT_EQ(list[0]->_owner, std::optional<std::string>(kHubOwner));
}

}  // namespace hub_orders_test
