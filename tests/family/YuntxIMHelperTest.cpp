// SPDX-License-Identifier: GPL-3.0-or-later
// The messaging facade and its group operations over the loopback service:
// the facade's client is the application's, a second client stands for the
// other member of the family ("bob").
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "platform/LoopbackMessaging.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/MessagingDevice.h"
#include "platform/NotificationCenter.h"
#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"

namespace yuntx_helper_test {

namespace im = platform::im;
using Service = platform::LoopbackMessagingService;

// A screen that makes itself the facade's delegate: it notes every event,
// whether it came on the main thread, and whether a received message was
// already stored when it arrived.
class Screen : public MVYuntxIMHelperDelegate {
 public:
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& m) override { note("message", m); }
  void onIMOfflineMessageCountUpdated(uint64_t count) override {
    checkThread();
    events.push_back("count " + std::to_string(count));
  }
  void onIMReceiveOfflineMessage(const std::shared_ptr<MVMessage>& m) override { note("offline", m); }
  void onIMBurnMessageFinished(const std::shared_ptr<MVMessage>& m) override { note("burnt", m); }
  void onIMReceiveGroupNotice(const std::shared_ptr<MVIMGroupNotice>& n) override {
    checkThread();
    // The type number and the group id go into one text, so a test can compare the whole notice; a
    // missing id reads as empty.
    events.push_back("notice " + std::to_string(n->_type) + " " + n->_groupId.value_or(""));
  }

  std::vector<std::string> events;  // "<kind> <text>"
  std::vector<std::shared_ptr<MVMessage>> messages;
  // Runs parallel to messages: the same index speaks of the same message.
  std::vector<bool> storedOnArrival;
  // Set once and never cleared, so a single event off the main thread is enough to show.
  bool offMain = false;

 private:
  void checkThread() {
    if (!platform::mainQueue().isMainThread()) offMain = true;
  }
  void note(const std::string& kind, const std::shared_ptr<MVMessage>& m) {
    checkThread();
    // A message without text is noted by its display name, which is how a picture appears as
    // "message send.jpg".
    events.push_back(kind + " " + m->_text.value_or(m->_displayName.value_or("")));
    messages.push_back(m);
    // Asked while the event is still being handled. A lookup after the test has settled could not
    // tell a message stored before the event from one stored after it.
    storedOnArrival.push_back(MVIMDataManager::sharedManager()->hasMessage(m->_messageId));
  }
};

// The other member: a raw client that notes what it receives.
class Peer : public platform::MessagingDelegate {
 public:
  // With worker delivery this can run on the service's thread while the test asks for the count,
  // so both take the lock.
  void onReceiveMessage(const im::Message& m) override {
    std::lock_guard<std::mutex> lock(mutex);
    received.push_back(m);
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return received.size();
  }
  std::mutex mutex;
  std::vector<im::Message> received;
};

// A voice recorder driven by the test.
class FakeRecorder : public platform::VoiceRecorder {
 public:
  // Records nothing; it keeps the path and the two callbacks, so the test decides when a level or
  // an end is reported.
  void start(const std::string& path, std::function<void(double)> amplitude, Finished ended) override {
    startedPath = path;
    amplitude_ = std::move(amplitude);
    ended_ = std::move(ended);
  }
  void stop(Finished stopped) override {
    // Dropped before the answer, so that reachLimit cannot end the same recording a second time.
    ended_ = nullptr;
    // Reports a duration of 3 with whatever code the test has set.
    stopped(stopCode, 3);
  }
  // Stands for a recording that ends by itself, with code 170006 and duration 60. After a stop it
  // does nothing.
  void reachLimit() {
    if (ended_) ended_(170006, 60);
  }
  // Needs a start before it, because calling an empty std::function throws.
  void level(double value) { amplitude_(value); }
  std::string startedPath;
  int32_t stopCode = 200;

 private:
  std::function<void(double)> amplitude_;
  Finished ended_;
};

constexpr const char* kMe = "me";
constexpr const char* kBob = "bob";

// Joins the parts as the application does. The device holds mine_ and reports to the facade, and
// the facade reports to screen_, while bob_ is a bare client that reports to peer_. A send goes
// from the facade through mine_ and the service to peer_; a message from bob comes back the other
// way and reaches the screen through loop_, which runs only when the test drives it.
class MessagingFacade : public ::testing::Test {
 protected:
  // Called by the test itself and not from SetUp, because each test picks its delivery and one
  // prepares the store and the media folder first.
  void start(Service::Delivery delivery) {
    platform::UserDefaults::resetForTesting(defaults_.str());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("im_token", Json(kMe)));
    // The queue and the clock are in place before the facade is made, so its callbacks wait on the
    // test's own loop.
    platform::setMainQueue(loop_);
    platform::setCurrentClock(loop_->clock());
    MVIMDataManager::resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    service_ = Service::create(delivery, (documents_ / "Caches" / "loopback-media").string());
    // As the application makes it: ids go past those of the stored messages.
    service_->setStoredMessageNumber([] { return MVIMDataManager::sharedManager()->largestMessageNumber(); });
    mine_ = service_->makeClient();
    mine_->setVoiceRecorder(recorder_);
    auto& device = platform::MessagingDevice::shared();
    device.resetForTesting();
    device.setClient(mine_);
    facade_ = MVYuntxIMHelper::sharedInstance();
    device.setDelegate(facade_);
    facade_->setDelegate(screen_);

    // 99 differs from the expected 0, so a login that never answered is noticed. The callback
    // writes to this local, so settle below has to run it before start returns.
    int32_t code = 99;
    facade_->login(kMe, "我", [&code](int32_t c) { code = c; });
    // Bob logs in on his client directly, since the shared facade serves a single account.
    bob_ = service_->makeClient();
    bob_->setDelegate(peer_);
    bob_->login(im::LoginInfo{kBob, 1, std::string(project::kMessagingAppKey),
                              std::string(project::kMessagingAppToken)},
                nullptr);
    settle();
    ASSERT_EQ(code, 0);
    // Forgets whatever the login itself reported, so a test compares only its own events.
    screen_->events.clear();
  }

  // Also called by hand between the cases of one test, so a new start must be possible after it.
  void TearDown() override {
    // Runs the callbacks still waiting while the objects they use exist. There is no service if
    // start was never called.
    if (service_) settle();
    // The device lets go of the client and the facade first; otherwise the resets below would not
    // release them.
    platform::MessagingDevice::shared().resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    facade_.reset();
    mine_.reset();
    bob_.reset();
    // Goes before the store is reset, because its hook for message numbers asks the store.
    service_.reset();
    MVIMDataManager::resetForTesting();
    // The clock and the queue go last, after the objects that may still use them.
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }

  // Runs the service's and the main queue's work until both rest.
  void settle() {
    // Work on one queue can put new work on the other, so the rounds go on until one finds nothing
    // to do. The bound turns an endless exchange into a test failure instead of a hang.
    for (int round = 0; round < 100; ++round) {
      size_t ran = 0;
      // With manual delivery the test runs the service's work here and counts it; with a worker it
      // can only wait for the thread to finish.
      if (service_->delivery() == Service::Delivery::Manual) ran += service_->runPending();
      else EXPECT_TRUE(service_->waitIdle());
      ran += loop_->runUntilIdle();
      // With a worker, a quiet main queue is not enough: the service is asked once more, without
      // waiting, in case new work came in meanwhile.
      if (ran == 0 && (service_->delivery() == Service::Delivery::Manual || service_->waitIdle(0))) return;
    }
    ADD_FAILURE() << "the queues did not come to rest";
  }

  im::Message fromBob(const std::string& text, const std::optional<std::string>& userData = std::nullopt,
                      const std::string& to = kMe) {
    im::Message message;
    message.to = to;
    // Type 0 marks an ordinary chat message; the tests pass type 1 for a hub's reply.
    message.userData = userData.value_or("{\"morvekMessageType\":0}");
    im::Body body;
    body.kind = 1;
    body.text = text;
    message.body = body;
    return message;
  }

  int64_t rows() {
    return MVIMDataManager::sharedManager()->db()->fetchScalar("SELECT count(*) FROM tb_im_message")->get<int64_t>();
  }

  testing_support::DocumentsFolder documents_;
  testing_support::TempDir defaults_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<Service> service_;
  std::shared_ptr<platform::LoopbackMessagingClient> mine_;
  std::shared_ptr<platform::LoopbackMessagingClient> bob_;
  std::shared_ptr<MVYuntxIMHelper> facade_;
  std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
  std::shared_ptr<Peer> peer_ = std::make_shared<Peer>();
  std::shared_ptr<FakeRecorder> recorder_ = std::make_shared<FakeRecorder>();
};

// ---------------------------------------------------------------- sending

TEST_F(MessagingFacade, NormalSendStoresBeingSentThenTheFinalState) {
  start(Service::Delivery::Manual);
  std::vector<int32_t> codes;
  // The message comes back with its id already set and its row already stored, although with
  // manual delivery nothing has been run yet.
  auto message = facade_->sendMessage(MVMessage::textMessageWithText("晚饭好了"), kBob,
                                      [&codes](int32_t code, const std::shared_ptr<MVMessage>&) {
                                        EXPECT_TRUE(platform::mainQueue().isMainThread());
                                        codes.push_back(code);
                                      });
  auto store = MVIMDataManager::sharedManager();
  ASSERT_TRUE(message->_messageId);
  EXPECT_EQ(store->loadMessage(message->_messageId)->_messageState, 1) << "being sent";
  EXPECT_EQ(message->_from, kMe);
  // Now the completion is delivered. It changes the existing row from 1 to 0, so the count stays
  // at one.
  settle();
  EXPECT_EQ(codes, std::vector<int32_t>{0});
  EXPECT_EQ(store->loadMessage(message->_messageId)->_messageState, 0);
  EXPECT_EQ(rows(), 1);
  ASSERT_EQ(peer_->count(), 1u);
  EXPECT_EQ(peer_->received[0].body->text, "晚饭好了");
}

TEST_F(MessagingFacade, CompletionBeforeSendReturnsLeavesOneRowInItsState) {
  start(Service::Delivery::Manual);
  mine_->completeNextSendWith(560073);
  // The completion arrives while the send call is still running, before the facade has the call's
  // result.
  mine_->completeNextSendBeforeReturn();
  std::vector<int32_t> codes;
  auto message = facade_->sendMessage(MVMessage::textMessageWithText("x"), kBob,
                                      [&codes](int32_t code, const std::shared_ptr<MVMessage>&) { codes.push_back(code); });
  EXPECT_EQ(rows(), 1);
  // Storing the message as being sent must not overwrite the result that came first, or the row
  // would stay at 1 for good.
  EXPECT_EQ(MVIMDataManager::sharedManager()->loadMessage(message->_messageId)->_messageState, -1);
  settle();
  EXPECT_EQ(codes, std::vector<int32_t>{1});
  EXPECT_EQ(rows(), 1);
}

TEST_F(MessagingFacade, ImmediateRefusalAnswersOnceAndKeepsAFailedRow) {
  start(Service::Delivery::Manual);
  // The client refuses the call and still reports a completion afterwards, so the facade hears of
  // the same send twice.
  mine_->refuseNextSend(/*completeLater=*/true);
  std::vector<int32_t> codes;
  bool returned = false;
  bool answeredBeforeReturn = false;
  auto callback = [&](int32_t code, const std::shared_ptr<MVMessage>&) {
    codes.push_back(code);
    // The flag is still false only while sendMessage is running, so this catches an answer given
    // inside the call.
    if (!returned) answeredBeforeReturn = true;
  };
  auto message = facade_->sendMessage(MVMessage::textMessageWithText("refused"), kBob, callback);
  returned = true;
  EXPECT_TRUE(answeredBeforeReturn);
  EXPECT_EQ(codes, std::vector<int32_t>{-1});
  const std::string localId = message->_messageId.value_or("");
  // The service gave no id, so the failed row is kept under a local one of 32 characters.
  EXPECT_EQ(localId.size(), 32u);
  EXPECT_EQ(message->_messageState, -1);
  settle();
  EXPECT_EQ(codes, std::vector<int32_t>{-1}) << "the client's late completion is ignored";
  auto store = MVIMDataManager::sharedManager();
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(store->loadMessage(localId)->_messageState, -1);

  codes.clear();
  // The resend gets an id from the service and replaces the row stored under the local id, so the
  // failed copy does not remain beside the sent one.
  facade_->resendMessage(message, callback);
  settle();
  EXPECT_EQ(codes, std::vector<int32_t>{0});
  EXPECT_NE(message->_messageId, localId);
  EXPECT_EQ(rows(), 1) << "only the new id's row";
  EXPECT_FALSE(store->hasMessage(localId));
  EXPECT_EQ(store->loadMessage(message->_messageId)->_messageState, 0);
}

TEST_F(MessagingFacade, SendResultCodes) {
  start(Service::Delivery::Manual);
  struct Case {
    int32_t library;
    int32_t code;
  };
  // 171012: the group no longer holds the sender.
  const Case cases[] = {{200, 0}, {560073, 1}, {580010, 1}, {171012, MVYuntxIMHelper::kSendNotAMember}, {123456, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    // Applies to the next send only, so it is set again for each case.
    mine_->completeNextSendWith(c.library);
    std::optional<int32_t> code;
    facade_->sendMessage(MVMessage::textMessageWithText("c"), kBob,
                         [&code](int32_t result, const std::shared_ptr<MVMessage>&) { code = result; });
    settle();
    EXPECT_EQ(code, c.code);
  }
}

// Whatever ids the stored messages and the media folder hold, a send never
// takes one of them: its id goes past the largest number among them, and
// when no number is left above it the send is refused and shown as failed.
// The stored rows stay as they were.
TEST_F(MessagingFacade, IdsHeldByStoredMessagesAndMediaAreNeverGivenAgain) {
  struct Case {
    std::vector<std::string> stored;  // the ids of the messages kept before
    std::vector<std::string> media;   // the folders of the media folder
    std::optional<std::string> next;  // the id of the next send; nothing: refused
  };
  // In the second row nothing raises the number: the ids are zero, negative, not purely digits or
  // too large for 64 bits, so the next is 1. "0042" counts as 42 and gives 43. With 3 stored and a
  // media folder 9 the larger one decides, giving 10. The largest signed 64-bit number,
  // 9223372036854775807, can still be given out, but once it is held nothing is left above it.
  const std::vector<Case> cases = {
      {{}, {}, "1"},
      {{"0", "-7", "abc", "12abc", " 5", "18446744073709551616", "-9223372036854775808"}, {}, "1"},
      {{"5", "abc"}, {}, "6"},
      {{"0042"}, {}, "43"},
      {{"3"}, {"9", "notes", "-4"}, "10"},
      {{"12"}, {"9"}, "13"},
      {{"9223372036854775806"}, {}, "9223372036854775807"},
      {{"9223372036854775807"}, {}, std::nullopt},
      {{"1"}, {"9223372036854775807"}, std::nullopt},
  };
  const auto media = documents_ / "Caches" / "loopback-media";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored) + " " + ::testing::PrintToString(c.media));
    // Ends the case before, so that the store and the media folder can be changed with no service
    // running on them.
    if (service_) TearDown();
    std::filesystem::remove_all(media);
    auto store = MVIMDataManager::sharedManager();
    ASSERT_TRUE(store->db()->execute("DELETE FROM tb_im_message"));
    for (const std::string& id : c.stored) {
      auto kept = MVMessage::textMessageWithText("kept " + id);
      kept->_messageId = id;
      kept->_from = kMe;
      kept->_to = kBob;
      ASSERT_TRUE(store->saveOutMessage(kept, std::nullopt));
    }
    for (const std::string& folder : c.media) std::filesystem::create_directories(media / folder);
    // Starts only when the rows and folders are in place, so the service finds them when it picks
    // its first id.
    start(Service::Delivery::Manual);

    std::vector<int32_t> codes;
    auto sent = facade_->sendMessage(MVMessage::textMessageWithText("new"), kBob,
                                     [&codes](int32_t code, const std::shared_ptr<MVMessage>&) { codes.push_back(code); });
    settle();
    // start has reset the shared store, so the pointer taken above no longer refers to the current
    // one.
    store = MVIMDataManager::sharedManager();
    // One row more in either outcome, because a refused send is kept as a failed message too.
    EXPECT_EQ(rows(), static_cast<int64_t>(c.stored.size()) + 1);
    for (const std::string& id : c.stored) {
      auto kept = store->loadMessage(id);
      ASSERT_TRUE(kept) << id;
      EXPECT_EQ(kept->_text, "kept " + id);
    }
    if (c.next) {
      EXPECT_EQ(sent->_messageId, c.next);
      EXPECT_EQ(codes, std::vector<int32_t>{0});
      EXPECT_EQ(peer_->count(), 1u);
    } else {
      EXPECT_EQ(codes, std::vector<int32_t>{-1});
      EXPECT_EQ(sent->_messageState, -1);
      EXPECT_EQ(sent->_messageId.value_or("").size(), 32u) << "a local id of its own";
      EXPECT_EQ(store->loadMessage(sent->_messageId)->_messageState, -1);
      EXPECT_EQ(peer_->count(), 0u);
    }
    // peer_ outlives the teardown between the cases, so its list is emptied here or the next count
    // would include this message.
    std::lock_guard<std::mutex> lock(peer_->mutex);
    peer_->received.clear();
  }
}

TEST_F(MessagingFacade, GroupControlTextIsNeverStored) {
  start(Service::Delivery::Manual);
  std::optional<std::string> groupId;
  bob_->createGroup(im::Group{}, 2, 1, [&](const im::MaybeError&, const std::optional<im::Group>& g) {
    groupId = g->groupId;
  });
  settle();
  // The lambdas and calls below use the id without a further check.
  ASSERT_TRUE(groupId);
  std::optional<int32_t> joined;
  // The facade's account has to be a member before it can send to the group or hear bob's message
  // there.
  facade_->joinGroup(groupId, [&joined](int32_t code) { joined = code; });
  settle();
  ASSERT_EQ(joined, 0);

  auto control = MVMessage::textMessageWithText(MVYuntxIMHelper::kGroupControlText);
  control->_isGroup = true;
  // The control text goes both ways, sent through the facade and received from bob, since sending
  // and receiving each store messages.
  facade_->sendMessage(control, groupId, nullptr);
  bob_->sendMessage(fromBob(MVYuntxIMHelper::kGroupControlText, std::nullopt, *groupId), nullptr);
  settle();
  // Bob receives only the facade's message and not his own.
  ASSERT_EQ(peer_->count(), 1u);
  EXPECT_EQ(peer_->received[0].body->text, "MDIFYNAME");
  EXPECT_EQ(screen_->events, std::vector<std::string>{"message MDIFYNAME"});
  // The screen is still told of the text; just the storing is left out, in both directions.
  EXPECT_EQ(rows(), 0);
}

// ---------------------------------------------------------------- receiving

TEST_F(MessagingFacade, ChatMessagesAreStoredBeforeTheScreenHearsHubRepliesAreNot) {
  start(Service::Delivery::Manual);
  bob_->sendMessage(fromBob("你好"), nullptr);
  // User data of type 1 marks a hub's reply: it goes to the screen with its commandId but not into
  // the store.
  bob_->sendMessage(fromBob("{\"taskType\":3}", R"({"morvekMessageType":1,"commandId":"1450000000000"})"), nullptr);
  settle();
  ASSERT_EQ(screen_->events.size(), 2u);
  // The chat message was already in the store when the screen heard of it, so a screen that
  // reloads from the store at that moment finds it.
  EXPECT_EQ(screen_->storedOnArrival, (std::vector<bool>{true, false}));
  EXPECT_EQ(screen_->messages[1]->_messageUserData->_commandId, "1450000000000");
  EXPECT_EQ(rows(), 1);
  EXPECT_FALSE(screen_->offMain);
  auto session = MVIMDataManager::sharedManager()->loadIMSessionBetweenOtherUser(kBob);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->_unreadCount, 1);
}

TEST_F(MessagingFacade, OfflineMessagesAreStoredButTheControlText) {
  start(Service::Delivery::Manual);
  // With the account logged out, the service keeps bob's messages until the next login.
  facade_->logout();
  settle();
  bob_->sendMessage(fromBob("one"), nullptr);
  bob_->sendMessage(fromBob("order", R"({"morvekMessageType":1,"commandId":"5"})"), nullptr);
  bob_->sendMessage(fromBob("MDIFYNAME"), nullptr);
  settle();
  facade_->login(kMe, std::nullopt, nullptr);
  settle();
  // The count comes first and includes the control text, then the messages follow in the order
  // they were sent.
  EXPECT_EQ(screen_->events,
            (std::vector<std::string>{"count 3", "offline one", "offline order", "offline MDIFYNAME"}));
  EXPECT_EQ(facade_->offlineMessageCount(), 3u);
  // "one" and "order" are stored. The hub's order is kept here although the same kind of message
  // is not stored when it arrives online.
  EXPECT_EQ(rows(), 2);
}

TEST_F(MessagingFacade, PictureWaitsForItsFileAlsoWhenTheFetchFails) {
  start(Service::Delivery::Manual);
  const auto picture = documents_ / "send.jpg";
  { std::ofstream(picture.string(), std::ios::binary) << "PIXELS"; }
  im::Message image;
  image.to = kMe;
  image.userData = "{\"morvekMessageType\":0}";
  im::Body body;
  body.kind = 4;
  body.localPath = picture.string();
  body.displayName = "send.jpg";
  image.body = body;

  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "failed fetch" : "fetched");
    screen_->events.clear();
    // Emptied for each round, so that index 1 below is this round's picture.
    screen_->messages.clear();
    // The hold keeps the fetch open, so the text sent afterwards can overtake the picture. This
    // shows that the picture is not announced until its fetch has ended.
    mine_->holdNextCompletion();  // the picture's fetch
    if (fail) mine_->failNextFetch();
    bob_->sendMessage(image, nullptr);
    settle();
    bob_->sendMessage(fromBob("then text"), nullptr);
    settle();
    mine_->releaseHeld();
    settle();
    ASSERT_EQ(screen_->events, (std::vector<std::string>{"message then text", "message send.jpg"}));
    const auto& received = screen_->messages[1];
    // The message reaches the screen even when the fetch failed. Status 3 tells it that there is
    // no file, and 2 that the copy is there.
    EXPECT_EQ(received->_mediaDownloadStatus, fail ? 3 : 2);
    if (!fail) {
      // Only a finished fetch has content to compare; the stored row must carry the new status as
      // well.
      std::ifstream copy(*received->_localPath, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "PIXELS");
      EXPECT_EQ(MVIMDataManager::sharedManager()->loadMessage(received->_messageId)->_mediaDownloadStatus, 2);
    }
  }
}

TEST_F(MessagingFacade, BurnNotices) {
  start(Service::Delivery::Manual);
  bob_->sendMessage(fromBob("burn me"), nullptr);
  settle();
  ASSERT_EQ(screen_->messages.size(), 1u);
  // Both ids are copied now, because the message is looked up again after it has been removed.
  const auto id = *screen_->messages[0]->_messageId;
  const auto session = screen_->messages[0]->_sessionId;
  screen_->events.clear();

  service_->sendMessageNotice(kMe, 1, id);
  settle();
  EXPECT_TRUE(MVIMDataManager::sharedManager()->hasMessage(id)) << "kind 1 does nothing";
  // A notice for an id that is not stored is dropped without an event.
  service_->sendMessageNotice(kMe, 0, "unknown-id");
  settle();
  EXPECT_TRUE(screen_->events.empty());

  // Kind 0 removes the stored message and tells the screen, handing it the message that is gone.
  // Its session stays, with a count of 0.
  service_->sendMessageNotice(kMe, 0, id);
  settle();
  EXPECT_EQ(screen_->events, std::vector<std::string>{"burnt burn me"});
  EXPECT_FALSE(MVIMDataManager::sharedManager()->hasMessage(id));
  EXPECT_EQ(MVIMDataManager::sharedManager()->loadIMSession(session)->_sumCount, 0);
}

TEST_F(MessagingFacade, DelegateEventsGoToTheDelegateCurrentWhenTheyRun) {
  start(Service::Delivery::Manual);
  bob_->sendMessage(fromBob("first"), nullptr);
  bob_->sendMessage(fromBob("second"), nullptr);
  // The service has handed both messages to the facade, but the events for the screen still wait
  // on the main queue.
  service_->runPending();  // queued on the main queue, not run yet
  auto next = std::make_shared<Screen>();
  // The delegate is looked up when an event runs and not when it is queued, so both events go to
  // the new screen and none to the old one.
  facade_->setDelegate(next);
  loop_->runUntilIdle();
  EXPECT_TRUE(screen_->events.empty());
  EXPECT_EQ(next->events, (std::vector<std::string>{"message first", "message second"}));

  bob_->sendMessage(fromBob("third"), nullptr);
  service_->runPending();
  // The facade does not own its delegate: with the last owner gone the pointer reads as null, and
  // the waiting event finds nobody to tell.
  next.reset();  // the screen went away
  loop_->runUntilIdle();
  EXPECT_EQ(facade_->delegate(), nullptr);
}

// ---------------------------------------------------------------- account and voice

TEST_F(MessagingFacade, LoginAndTheSenderRule) {
  start(Service::Delivery::Manual);
  std::optional<int32_t> code;
  // An empty account is refused before the service is asked, and the login in force stays as it
  // is.
  facade_->login("", "n", [&code](int32_t c) { code = c; });
  EXPECT_EQ(code, -1) << "answered at once";
  EXPECT_EQ(facade_->userImToken(), kMe);
  EXPECT_EQ(mine_->account(), kMe);

  code.reset();
  mine_->failLogin(1);
  facade_->login("someone", "n", [&code](int32_t c) { code = c; });
  settle();
  EXPECT_EQ(code, -1);
  // The facade keeps the account it tried to log in with, although the login failed.
  EXPECT_EQ(facade_->userImToken(), "someone");

  auto message = MVMessage::textMessageWithText("t");
  message->_from = "own";
  // The facade's account comes before the sender written in the message.
  EXPECT_EQ(facade_->getMessageSender(message), "someone");
  MVYuntxIMHelper::resetForTesting();
  // A new facade has no account yet. The rule then falls to the "token" entry of the user
  // defaults, and to the message's own sender only when that is missing too.
  auto fresh = MVYuntxIMHelper::sharedInstance();
  EXPECT_EQ(fresh->getMessageSender(message), "own");
  EXPECT_TRUE(platform::UserDefaults::standard().setObject("token", Json("user-token")));
  EXPECT_EQ(fresh->getMessageSender(message), "user-token");
}

TEST_F(MessagingFacade, VoiceResultCodes) {
  start(Service::Delivery::Manual);
  std::vector<int32_t> codes;
  auto note = [&codes](int32_t code, const std::shared_ptr<MVMessage>&) { codes.push_back(code); };
  auto text = MVMessage::textMessageWithText("not voice");
  // Only a voice message can be recorded or played. Others are turned down inside the call, so no
  // settle is needed before the check.
  facade_->startVoiceRecording(text, note);
  facade_->playVoiceMessage(text, [&codes](int32_t code) { codes.push_back(code); });
  EXPECT_EQ(codes, (std::vector<int32_t>{-1, -1})) << "at once";

  struct Case {
    int32_t library;
    int32_t code;
  };
  const Case stops[] = {{200, 0}, {170006, 2}, {170008, 3}, {5, -1}};
  for (const auto& c : stops) {
    SCOPED_TRACE(c.library);
    codes.clear();
    auto voice = MVMessage::voiceMessageWithPath((documents_ / "v.amr").string(), "");
    facade_->startVoiceRecording(voice, note);
    // Set after the start and before the stop, because the recorder reads it when it answers the
    // stop.
    recorder_->stopCode = c.library;
    facade_->stopVoiceRecording(voice, note);
    settle();
    // Start and stop were both given the callback, yet one recording gives one code.
    EXPECT_EQ(codes, std::vector<int32_t>{c.code});
    // The duration is written into the message whatever the code, also when the stop failed.
    EXPECT_EQ(voice->_duration, 3);
    EXPECT_EQ(voice->_messageType, 2);
  }

  codes.clear();
  auto voice = MVMessage::voiceMessageWithPath((documents_ / "limit.amr").string(), "");
  facade_->startVoiceRecording(voice, note);
  EXPECT_EQ(recorder_->startedPath, *voice->_localPath);
  std::vector<double> levels;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, KNOTIFICATION_onRecordingAmplitude, [&levels](const platform::Notification& n) {
        // The observer writes to a local list, so it must be removed before the test ends.
        EXPECT_TRUE(platform::mainQueue().isMainThread());
        levels.push_back(std::any_cast<double>(n.object));
      });
  recorder_->level(0.25);
  // Nobody calls stop here. The recorder's own end reaches the callback given to the start, and
  // 170006 becomes 2, the same as in the table above.
  recorder_->reachLimit();
  settle();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(codes, std::vector<int32_t>{2});
  EXPECT_EQ(levels, std::vector<double>{0.25});
  EXPECT_EQ(voice->_duration, 60);

  codes.clear();
  // Without a recorder the start itself fails, and that answer is checked after the queues have
  // run.
  mine_->setVoiceRecorder(nullptr);
  facade_->startVoiceRecording(voice, note);
  settle();
  EXPECT_EQ(codes, std::vector<int32_t>{-1}) << "no recorder";
}

// ---------------------------------------------------------------- groups

TEST_F(MessagingFacade, GroupOperations) {
  start(Service::Delivery::Manual);
  std::vector<int32_t> codes;
  auto note = [&codes](int32_t code) { codes.push_back(code); };

  // Starts as an empty list, so the check for no list below proves that the callback really
  // cleared it.
  std::optional<std::vector<std::shared_ptr<MVFamilyGroupInfo>>> own = std::vector<std::shared_ptr<MVFamilyGroupInfo>>{};
  std::optional<int32_t> ownCode;
  auto ownGroups = [&](int32_t code, const std::optional<std::vector<std::shared_ptr<MVFamilyGroupInfo>>>& groups) {
    ownCode = code;
    own = groups;
  };
  // An account without groups gets -1 and no list, rather than success with an empty one.
  facade_->getOwnGroup(ownGroups);
  settle();
  EXPECT_EQ(ownCode, -1);
  EXPECT_FALSE(own);

  auto group = std::make_shared<MVFamilyGroupInfo>();
  group->_name = "家人群聊";
  group->_declare = "Morvek超级遥控";
  std::shared_ptr<MVFamilyGroupInfo> handedBack;
  facade_->createGroup(group, [&](int32_t code, const std::shared_ptr<MVFamilyGroupInfo>& g) {
    codes.push_back(code);
    handedBack = g;
  });
  settle();
  // The caller's own object comes back, with its _im_token filled in with the id of the new group.
  EXPECT_EQ(handedBack, group);
  ASSERT_TRUE(group->_im_token);
  const std::string id = *group->_im_token;

  facade_->getOwnGroup(ownGroups);
  settle();
  EXPECT_EQ(ownCode, 0);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->front()->_im_token, id);

  // Joins on bob's own client; the detail then lists two members, the creator and bob.
  bob_->joinGroup(id, "", nullptr);
  settle();
  std::shared_ptr<MVFamilyGroupInfo> detail;
  facade_->getGroupDetail(id, [&](int32_t code, const std::shared_ptr<MVFamilyGroupInfo>& g) {
    codes.push_back(code);
    detail = g;
  });
  settle();
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(detail->_members);
  EXPECT_EQ(detail->_members->size(), 2u);

  facade_->deleteGroupMember(id, kBob, note);
  // The client is told which code to answer for the next call, so each of these lines belongs to
  // the facade call right after it.
  mine_->answerJoinWith(590017);
  facade_->joinGroup(id, note);
  mine_->answerQuitWith(590019);
  facade_->quitGroup(id, note);
  mine_->answerQuitWith(590018);
  facade_->quitGroup(id, note);
  settle();
  // In order: create, detail, removing bob, a join answered 590017, a quit answered 590019 and a
  // quit answered 590018. The first two special codes still count as success for their operation;
  // the last one does not.
  EXPECT_EQ(codes, (std::vector<int32_t>{0, 0, 0, 0, 0, -1}));
  // Bob is gone, while the quits with prepared answers left the account in the group.
  EXPECT_EQ(service_->groupMembers(id), std::vector<std::string>{kMe});

  // An unknown group gives -1 and a null detail, which also overwrites the one received before.
  std::optional<std::string> missing = "unknown";
  facade_->getGroupDetail(missing, [&](int32_t code, const std::shared_ptr<MVFamilyGroupInfo>& g) {
    codes.push_back(code);
    detail = g;
  });
  settle();
  EXPECT_EQ(codes.back(), -1);
  EXPECT_EQ(detail, nullptr);
}

TEST_F(MessagingFacade, ARemovedMemberHearsGroupNoticeFive) {
  start(Service::Delivery::Manual);
  std::optional<std::string> groupId;
  bob_->createGroup(im::Group{}, 2, 1, [&](const im::MaybeError&, const std::optional<im::Group>& g) {
    groupId = g->groupId;
  });
  settle();
  facade_->joinGroup(groupId, nullptr);
  settle();
  // Bob created the group and removes the facade's account from it.
  bob_->removeMember(*groupId, kMe, nullptr);
  settle();
  // The whole list is compared, so the removal brings this one notice and no other event.
  EXPECT_EQ(screen_->events, std::vector<std::string>{"notice 5 " + *groupId});
}

// ---------------------------------------------------------------- threads

TEST_F(MessagingFacade, WorkerThreadSendsAndReceivesMeetUnderTheMessageLock) {
  start(Service::Delivery::Worker);
  constexpr int kEach = 25;
  // Plain variables are enough, because the callbacks run on the main queue, and the test drives
  // that queue on its own thread.
  int answered = 0;
  bool callbackOffMain = false;
  for (int i = 0; i < kEach; ++i) {
    bob_->sendMessage(fromBob("from bob " + std::to_string(i)), nullptr);
    facade_->sendMessage(MVMessage::textMessageWithText("to bob " + std::to_string(i)), kBob,
                         [&](int32_t code, const std::shared_ptr<MVMessage>&) {
                           if (!platform::mainQueue().isMainThread()) callbackOffMain = true;
                           EXPECT_EQ(code, 0);
                           ++answered;
                         });
  }
  // Drives the main queue until all the answers and messages are in, or gives up at the limit.
  ASSERT_TRUE(loop_->runUntil([&] { return answered == kEach && screen_->messages.size() == kEach; }, 10000));
  settle();
  EXPECT_FALSE(callbackOffMain);
  EXPECT_FALSE(screen_->offMain);
  // 25 sent and 25 received make 50 rows, so no save was lost and none was doubled while the two
  // threads met.
  EXPECT_EQ(rows(), 2 * kEach);
  auto session = MVIMDataManager::sharedManager()->loadIMSessionBetweenOtherUser(kBob);
  ASSERT_NE(session, nullptr);
  // Both directions share one session with bob, but only the 25 received messages are unread.
  EXPECT_EQ(session->_sumCount, 2 * kEach);
  EXPECT_EQ(session->_unreadCount, kEach);
  EXPECT_EQ(peer_->count(), static_cast<size_t>(kEach));
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(screen_->messages[static_cast<size_t>(i)]->_text, "from bob " + std::to_string(i)) << "in order";
  }
}

TEST_F(MessagingFacade, WorkerThreadCompletionRacingTheSendKeepsTheFinalState) {
  start(Service::Delivery::Worker);
  std::vector<std::shared_ptr<MVMessage>> sent;
  int answered = 0;
  for (int i = 0; i < 20; ++i) {
    // Every second send is made to fail, so the rows must end in different states and a mixed-up
    // result would show.
    if (i % 2) mine_->completeNextSendWith(580010);
    sent.push_back(facade_->sendMessage(MVMessage::textMessageWithText(std::to_string(i)), kBob,
                                        [&answered](int32_t, const std::shared_ptr<MVMessage>&) { ++answered; }));
  }
  ASSERT_TRUE(loop_->runUntil([&] { return answered == 20; }, 10000));
  settle();
  EXPECT_EQ(rows(), 20);
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    // Odd sends end at -1 and even ones at 0. A row still at 1 would mean that the save of the
    // message as being sent came after its completion and overwrote it.
    EXPECT_EQ(MVIMDataManager::sharedManager()->loadMessage(sent[i]->_messageId)->_messageState, i % 2 ? -1 : 0);
  }
}

}  // namespace yuntx_helper_test
