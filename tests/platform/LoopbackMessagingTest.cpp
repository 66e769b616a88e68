// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process messaging service with several clients, one per user.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/LoopbackMessaging.h"
#include "platform/ProjectConstants.h"
#include "support/TempDir.h"

namespace loopback_messaging_test {

namespace im = platform::im;
using Service = platform::LoopbackMessagingService;

// Records every event of one client.
class EventLog : public platform::MessagingDelegate {
 public:
  void onReceiveMessage(const im::Message& m) override { received.push_back(m); }
  void onOfflineMessageCount(uint64_t count) override { counts.push_back(count); }
  // The service asks this during login when messages are queued for the account, and the return
  // value limits how many it hands over. With three messages queued and an answer of 2, the first
  // two arrive and one stays queued.
  int32_t onGetOfflineMessage() override {
    ++questions;
    return answer;
  }
  void onReceiveOfflineMessage(const im::Message& m) override { offline.push_back(m); }
  void onReceiveOfflineCompletion() override { ++ends; }
  void onMessageNotice(int32_t kind, const std::string& id) override { notices.emplace_back(kind, id); }
  void onReceiveGroupNotice(const im::GroupNotice& n) override { groupNotices.push_back(n); }

  // Live messages and queued ones are kept apart, because a test has to show which of the two
  // callbacks a message came through.
  std::vector<im::Message> received;
  std::vector<im::Message> offline;
  std::vector<uint64_t> counts;
  std::vector<std::pair<int32_t, std::string>> notices;
  std::vector<im::GroupNotice> groupNotices;
  int questions = 0;
  int ends = 0;
  // Read at the moment the service asks, so a test that cares about the number must set it before
  // the login is run.
  int32_t answer = -1;
};

// Copies of a User share the same client and log. The test holds its own pointer to the log, so it
// can read the events without going through the client. Assigning User{} drops both and leaves an
// empty client pointer with a fresh log.
struct User {
  std::shared_ptr<platform::LoopbackMessagingClient> client;
  std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
};

// The key and token are the project's own, which the service accepts. A test that wants a refused
// login changes one field of the result.
im::LoginInfo loginFor(const std::string& account) {
  return im::LoginInfo{account, 1, std::string(project::kMessagingAppKey), std::string(project::kMessagingAppToken)};
}

// The address may be an account or a group id; the service decides which it is when it routes the
// message. The sender is left unset here, and the receiver still sees the right one, because the
// service fills it in from the logged-in client.
im::Message textTo(const std::string& to, const std::string& text) {
  im::Message message;
  message.to = to;
  im::Body body;
  body.kind = 1;
  body.text = text;
  message.body = body;
  return message;
}

// Delivery is manual in this fixture: completions and events wait until runPending() is called, so
// a test acts, calls runPending() and then checks. This also makes it sound for callbacks to
// capture locals by reference, as long as runPending() comes before the locals go out of scope.
class LoopbackMessaging : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is process-wide and the service stamps messages from it, so it is installed before
    // the service is made.
    platform::setCurrentClock(clock_);
    service_ = Service::create(Service::Delivery::Manual, (dir_ / "media").string());
  }
  // Without this the fixed clock would stay installed for whatever test runs next in the same
  // process.
  void TearDown() override { platform::setCurrentClock(nullptr); }

  // Makes a client for the account and, unless told otherwise, logs it in and checks that this
  // worked. Pass false for a test that needs a client that is not logged in, or that has to arm a
  // fault or set the log's answer before the login.
  User user(const std::string& account, bool login = true) {
    User u;
    u.client = service_->makeClient();
    // Set before the login, because the offline count and the queued messages are reported while
    // the login is handled and must find the log in place.
    u.client->setDelegate(u.log);
    if (login) {
      bool ok = false;
      u.client->login(loginFor(account), [&ok](const im::MaybeError& e) { ok = im::succeeded(e); });
      service_->runPending();
      // EXPECT and not ASSERT: the ASSERT macros return without a value, so they do not compile in
      // a function that returns one.
      EXPECT_TRUE(ok) << account;
    }
    return u;
  }

  // Creates a group owned by the first user, lets the others join it and returns its id. All users
  // must be logged in already.
  std::string groupOf(User& owner, std::initializer_list<User*> joiners) {
    std::optional<im::Group> made;
    im::Group group;
    group.name = "家";
    owner.client->createGroup(group, 2, 1, [&](const im::MaybeError&, const std::optional<im::Group>& g) { made = g; });
    // The id is known only once the creation has completed, so this cannot be merged with the run
    // after the joins.
    service_->runPending();
    EXPECT_TRUE(made && made->groupId);
    for (User* joiner : joiners) joiner->client->joinGroup(*made->groupId, "", nullptr);
    service_->runPending();
    return *made->groupId;
  }

  // Starts at a round number, so the timestamps in the tests can be written out exactly: a message
  // sent 5 ms after the start carries "1450000000005".
  std::shared_ptr<platform::SettableClock> clock_ =
      std::make_shared<platform::SettableClock>(platform::dateFromMilliseconds(1'450'000'000'000));
  // Declared before the service. Members are destroyed in reverse order, so the service is
  // released while its directory object still exists.
  testing_support::TempDir dir_;
  std::shared_ptr<Service> service_;
};

TEST_F(LoopbackMessaging, RoutesToAccountsAndGroups) {
  User alice = user("alice"), bob = user("bob"), carol = user("carol");
  const std::string group = groupOf(alice, {&bob, &carol});

  std::vector<im::Message> echoes;
  auto keep = [&echoes](const im::MaybeError& e, const im::Message& m) {
    EXPECT_TRUE(im::succeeded(e));
    echoes.push_back(m);
  };
  auto first = alice.client->sendMessage(textTo(group, "大家好"), keep);
  // The clock moves between the two sends but before anything is delivered. The first echo must
  // still read 1450000000000, which shows that the time is taken when the message is sent and not
  // when the queue is run.
  clock_->advance(std::chrono::milliseconds(5));
  auto second = alice.client->sendMessage(textTo("bob", "hi bob"), keep);
  service_->runPending();

  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  ASSERT_EQ(echoes.size(), 2u);
  EXPECT_EQ(echoes[0].messageId, first);
  // The sender's echo of a message that went out has state 0, while the copy a receiver gets has
  // state 2. A refused message ends with state -1, as the test on accounts outside a group shows.
  EXPECT_EQ(echoes[0].state, 0);
  EXPECT_EQ(echoes[0].timestamp, "1450000000000");
  EXPECT_EQ(echoes[1].timestamp, "1450000000005");

  // Bob is in the group and is also addressed directly, so he gets both messages, in the order
  // they were sent. Carol gets the group message alone, under the same id that the sender was
  // given.
  ASSERT_EQ(bob.log->received.size(), 2u);
  EXPECT_TRUE(bob.log->received[0].isGroup);
  EXPECT_EQ(bob.log->received[0].from, "alice");
  EXPECT_EQ(bob.log->received[0].state, 2);
  EXPECT_EQ(bob.log->received[1].body->text, "hi bob");
  ASSERT_EQ(carol.log->received.size(), 1u);
  EXPECT_EQ(carol.log->received[0].messageId, first);
  EXPECT_TRUE(alice.log->received.empty()) << "the sender gets no copy";
}

// While the stored messages cannot be read, the ids they hold are unknown:
// a send is refused at once (no id, no completion, nothing routed) and goes
// out once they can be read, past the largest stored.
TEST_F(LoopbackMessaging, NoSendWhileTheStoredIdsAreUnknown) {
  // Captured by reference, so the test can change the answer while the service is running. An
  // empty value means that the stored messages cannot be read at present.
  std::optional<uint64_t> stored;
  int asked = 0;
  service_->setStoredMessageNumber([&] {
    ++asked;
    return stored;
  });
  User alice = user("alice"), bob = user("bob");
  bool completed = false;
  auto note = [&completed](const im::MaybeError&, const im::Message&) { completed = true; };
  EXPECT_FALSE(alice.client->sendMessage(textTo("bob", "not now"), note));
  service_->runPending();
  // Checked after runPending(), so this covers a completion that was merely queued as well as one
  // that ran at once.
  EXPECT_FALSE(completed);
  EXPECT_TRUE(bob.log->received.empty());

  // The next send asks again, learns that 41 is the largest stored number and takes 42. The one
  // after it counts on to 43 by itself.
  stored = 41;
  EXPECT_EQ(alice.client->sendMessage(textTo("bob", "now"), note), "42");
  EXPECT_EQ(alice.client->sendMessage(textTo("bob", "again"), note), "43");
  service_->runPending();
  EXPECT_TRUE(completed);
  EXPECT_EQ(bob.log->received.size(), 2u);
  // The refused send asked once and the first accepted one asked again, which makes 2. The third
  // send must not ask, because from then on the service keeps the count itself.
  EXPECT_EQ(asked, 2) << "asked until it answered, then not again";
}

TEST_F(LoopbackMessaging, OfflineQueueIsDeliveredAtLogin) {
  User alice = user("alice");
  // No client has ever been made for dave. A message to an account that is not logged in is
  // accepted from the sender and queued under the account name.
  for (const char* text : {"one", "two", "three"}) alice.client->sendMessage(textTo("dave", text), nullptr);
  service_->runPending();
  EXPECT_EQ(service_->offlineCount("dave"), 3u);

  // Logged in by hand, because the answer has to be in the log before the login asks for it.
  User dave = user("dave", false);
  dave.log->answer = 2;
  dave.client->login(loginFor("dave"), nullptr);
  service_->runPending();
  // The count given is the whole queue, 3, even though the client then takes only 2. The oldest
  // messages come first, a single completion ends the batch, and the untaken "three" stays queued.
  EXPECT_EQ(dave.log->counts, std::vector<uint64_t>{3});
  EXPECT_EQ(dave.log->questions, 1);
  ASSERT_EQ(dave.log->offline.size(), 2u);
  EXPECT_EQ(dave.log->offline[0].body->text, "one");
  EXPECT_EQ(dave.log->offline[1].body->text, "two");
  EXPECT_EQ(dave.log->ends, 1);
  EXPECT_EQ(service_->offlineCount("dave"), 1u);
  // Queued messages come through the offline callback alone. If they were also reported as live
  // ones, a client would handle them twice.
  EXPECT_TRUE(dave.log->received.empty());
}

TEST_F(LoopbackMessaging, MediaIsCopiedOnSendAndFetched) {
  User alice = user("alice"), bob = user("bob");
  // The stream that writes the picture is a temporary, closed at the end of its statement, so the
  // bytes are in the file before the send reads it.
  const auto picture = dir_ / "p.jpg";
  { std::ofstream(picture.string(), std::ios::binary) << "JPEGDATA"; }
  im::Message image;
  image.to = "bob";
  im::Body body;
  body.kind = 4;
  body.localPath = picture.string();
  body.displayName = "p.jpg";
  image.body = body;
  std::optional<im::Message> echo;
  auto id = alice.client->sendMessage(image, [&](const im::MaybeError&, const im::Message& m) { echo = m; });
  service_->runPending();
  ASSERT_TRUE(id && echo);
  // The remote path is built from the message id and the display name, so two messages with files
  // of the same name do not share a path.
  EXPECT_EQ(echo->body->remotePath, "loopback-media://" + *id + "/p.jpg");
  // The length is taken from the file, as the test never sets it: "JPEGDATA" is 8 bytes.
  EXPECT_EQ(echo->body->fileLength, 8);

  ASSERT_EQ(bob.log->received.size(), 1u);
  auto received = bob.log->received[0];
  // The sender's local path is not passed on, since it means nothing to the receiver. The receiver
  // chooses a target path of its own before it asks for the download.
  EXPECT_FALSE(received.body->localPath);
  EXPECT_EQ(received.body->mediaDownloadStatus, 0);
  // Nothing in the test creates the "bob" folder, so the download has to create it before it can
  // write the copy.
  received.body->localPath = (dir_ / "bob" / "copy.jpg").string();
  std::optional<im::Message> fetched;
  im::MaybeError fetchError;
  bob.client->downloadMedia(received, [&](const im::MaybeError& e, const im::Message& m) {
    fetchError = e;
    fetched = m;
  });
  service_->runPending();
  ASSERT_TRUE(fetched);
  EXPECT_TRUE(im::succeeded(fetchError));
  // The download status goes from 0, as received, to 2 once the file is there. A failed fetch ends
  // at 3.
  EXPECT_EQ(fetched->body->mediaDownloadStatus, 2);
  std::ifstream copy(*received.body->localPath, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "JPEGDATA");

  // Arms a failure for one fetch. The completion still passes a message along with the error, so a
  // caller can read the status 3 from it.
  bob.client->failNextFetch();
  bob.client->downloadMedia(received, [&](const im::MaybeError& e, const im::Message& m) {
    fetchError = e;
    fetched = m;
  });
  service_->runPending();
  ASSERT_TRUE(fetchError);
  EXPECT_EQ(fetchError->code, Service::kFetchFailed);
  EXPECT_EQ(fetched->body->mediaDownloadStatus, 3);

  // A missing file is reported through the completion. Bob's log still holds the one earlier
  // message, so nothing was routed before the file was found to be missing.
  image.body->localPath = (dir_ / "missing.jpg").string();
  im::MaybeError sendError;
  alice.client->sendMessage(image, [&](const im::MaybeError& e, const im::Message&) { sendError = e; });
  service_->runPending();
  ASSERT_TRUE(sendError);
  EXPECT_EQ(sendError->code, Service::kMissingMediaFile);
  EXPECT_EQ(bob.log->received.size(), 1u) << "a failed send reaches nobody";
}

TEST_F(LoopbackMessaging, SendFaults) {
  User alice = user("alice"), bob = user("bob");
  struct Case {
    const char* name;
    // Sets up a fault on Alice's client for her next send. A fault is used up by that send: the
    // last row arms nothing, comes right after a failing one and must succeed.
    std::function<void()> arm;
    bool givesId;
    std::optional<int32_t> code;  // of the completion; none: no completion
    bool delivered;
  };
  // The second row is the one callers get wrong most easily: sendMessage() gives no id, yet the
  // message is delivered and the completion reports success later. A missing id alone therefore
  // does not prove that nothing was sent.
  const Case cases[] = {
      {"refused", [&] { alice.client->refuseNextSend(); }, false, std::nullopt, false},
      {"refused, completed later", [&] { alice.client->refuseNextSend(true); }, false, 200, true},
      {"560073", [&] { alice.client->completeNextSendWith(560073); }, true, 560073, false},
      {"580010", [&] { alice.client->completeNextSendWith(580010); }, true, 580010, false},
      {"other", [&] { alice.client->completeNextSendWith(123); }, true, 123, false},
      {"normal", [] {}, true, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so the count below is 0 or 1 for this send and not a running total.
    bob.log->received.clear();
    c.arm();
    // Stays empty if the completion never runs, which is how the first row tells "no completion"
    // from a success, recorded as 200.
    std::optional<int32_t> code;
    auto id = alice.client->sendMessage(textTo("bob", c.name), [&](const im::MaybeError& e, const im::Message&) {
      code = e ? e->code : 200;
    });
    service_->runPending();
    EXPECT_EQ(id.has_value(), c.givesId);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(bob.log->received.size(), c.delivered ? 1u : 0u);
  }

  bool ranBeforeReturn = false;
  bool returned = false;
  // The completion runs inside sendMessage(), before the caller has the returned id. No
  // runPending() is called here: the callback sees "returned" still false, and the check after the
  // call would fail if it had only been queued.
  alice.client->completeNextSendBeforeReturn();
  alice.client->sendMessage(textTo("bob", "fast"), [&](const im::MaybeError&, const im::Message&) {
    ranBeforeReturn = !returned;
  });
  returned = true;
  EXPECT_TRUE(ranBeforeReturn);

  bool held = false;
  // A held completion stays back even when the queue is run, and the later runPending() finds it
  // once it has been released. This lets a test look at the state between a send and its answer.
  alice.client->holdNextCompletion();
  alice.client->sendMessage(textTo("bob", "slow"), [&](const im::MaybeError&, const im::Message&) { held = true; });
  service_->runPending();
  EXPECT_FALSE(held);
  alice.client->releaseHeld();
  service_->runPending();
  EXPECT_TRUE(held);

  User nobody = user("nobody", false);
  EXPECT_FALSE(nobody.client->sendMessage(textTo("bob", "x"), nullptr)) << "not logged in";
}

TEST_F(LoopbackMessaging, LoginAndGroupFaults) {
  User eve = user("eve", false);
  std::optional<int32_t> code;
  // Turns the outcome into one number, with 200 for success. The variable keeps its value from
  // call to call, so each step below expects a code that differs from the one before it.
  auto record = [&code](const im::MaybeError& e) { code = e ? e->code : 200; };
  // The failure is good for one login. The second attempt is judged on its own data and gets
  // kBadLogin, not 777, and the third succeeds on the same client, so a failed login does not
  // spoil it.
  eve.client->failLogin(777);
  eve.client->login(loginFor("eve"), record);
  service_->runPending();
  EXPECT_EQ(code, 777);
  auto wrongKey = loginFor("eve");
  wrongKey.appToken = "00000000000000000000000000000000";
  eve.client->login(wrongKey, record);
  service_->runPending();
  EXPECT_EQ(code, Service::kBadLogin);
  eve.client->login(loginFor("eve"), record);
  service_->runPending();
  EXPECT_EQ(code, 200);

  // The prepared answer replaces the outcome of one join. The same call made again goes through
  // and makes the group.
  eve.client->answerJoinWith(590017);
  eve.client->joinGroup("family-9", "", record);
  service_->runPending();
  EXPECT_EQ(code, 590017);
  eve.client->joinGroup("family-9", "", record);
  service_->runPending();
  EXPECT_EQ(code, 200);
  EXPECT_EQ(service_->groupMembers("family-9"), std::vector<std::string>{"eve"}) << "an unknown id makes the group";

  // The prepared failure leaves Eve in the group: the last check of this test still finds one
  // group of hers.
  eve.client->answerQuitWith(590019);
  eve.client->quitGroup("family-9", record);
  service_->runPending();
  EXPECT_EQ(code, 590019);

  // Optional, so that a count of 0 can be told from a callback that never ran.
  std::optional<size_t> count;
  auto groups = [&count](const im::MaybeError&, const std::vector<im::Group>& g) { count = g.size(); };
  // Empties one answer and not the membership. The first query gives 0 groups and the second,
  // asked in the same way, gives 1.
  eve.client->answerOwnGroupsEmpty();
  eve.client->ownGroups(125, groups);
  service_->runPending();
  EXPECT_EQ(count, 0u);
  eve.client->ownGroups(125, groups);
  service_->runPending();
  EXPECT_EQ(count, 1u);
}

// Leaving answers as the messaging service does: a member who is not in the
// group (any more, or never was) is told so with the code callers take as
// "already left", so a leave that failed half-way can be tried again; a
// client that is not logged in is refused.
TEST_F(LoopbackMessaging, LeavingAGroupAnswersLikeTheService) {
  // The account "nobody" has a client but no login, so its row reaches the service and is refused
  // there.
  User alice = user("alice"), bob = user("bob"), nobody = user("nobody", false);
  const std::string group = groupOf(alice, {&bob});
  struct Case {
    const char* name;
    User* who;
    std::string group;
    int32_t code;
  };
  // The order of the rows matters. The first one takes Bob out of the group, and the second
  // depends on that to get kNotInGroup for the same call.
  const std::vector<Case> cases = {
      {"a member leaves", &bob, group, 200},
      {"the same member again", &bob, group, Service::kNotInGroup},
      {"a group the service never saw", &bob, "family-777", Service::kNotInGroup},
      {"not logged in", &nobody, group, Service::kNotLoggedIn},
      {"no group named", &alice, "", Service::kUnknownGroup},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<int32_t> code;
    c.who->client->quitGroup(c.group, [&code](const im::MaybeError& e) { code = e ? e->code : 200; });
    service_->runPending();
    EXPECT_EQ(code, c.code);
  }
  // Only the first row may have changed the group. Alice is still in it, so the refused leaves
  // took nobody else out.
  EXPECT_EQ(service_->groupMembers(group), std::vector<std::string>{"alice"});
}

// A group message is taken only from a member, as the messaging service
// takes it: one who left (or never joined) is refused and nobody receives it.
TEST_F(LoopbackMessaging, AGroupMessageFromAnAccountOutsideTheGroupIsRefused) {
  User alice = user("alice"), bob = user("bob"), carol = user("carol"), dave = user("dave");
  const std::string group = groupOf(alice, {&bob, &carol});
  // Bob has to be out before the table runs, since two of its rows are about an account that has
  // left.
  bob.client->quitGroup(group, nullptr);
  service_->runPending();
  struct Case {
    const char* name;
    User* who;
    std::string to;
    bool taken;
  };
  // The last row sends from the same account that was just refused, this time to an account.
  // Membership counts for messages to groups and does not block direct ones.
  const std::vector<Case> cases = {
      {"a member", &carol, group, true},
      {"a member who left", &bob, group, false},
      {"an account that never joined", &dave, group, false},
      {"the one who left, to an account", &bob, "alice", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Alice is a receiver in each row, being in the group or addressed directly. Her count before
    // the send is kept, so the check is on the growth: one more if the message was taken, none if
    // it was refused.
    const size_t aliceHad = alice.log->received.size();
    // Two levels: the outer optional tells whether the completion ran at all, the inner value
    // whether it reported an error. The ASSERT below guards the reads that follow it.
    std::optional<im::MaybeError> error;
    std::optional<int32_t> state;
    c.who->client->sendMessage(textTo(c.to, c.name), [&](const im::MaybeError& e, const im::Message& m) {
      error = e;
      state = m.state;
    });
    service_->runPending();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(im::succeeded(*error), c.taken);
    if (!c.taken) {
      EXPECT_EQ((*error)->code, Service::kNotAMember);
    }
    EXPECT_EQ(state, c.taken ? 0 : -1);
    EXPECT_EQ(alice.log->received.size(), aliceHad + (c.taken ? 1u : 0u));
  }
}

TEST_F(LoopbackMessaging, GroupOperationsAndNotices) {
  User alice = user("alice"), bob = user("bob");
  const std::string group = groupOf(alice, {&bob});
  EXPECT_EQ(service_->groupMembers(group), (std::vector<std::string>{"alice", "bob"}));

  std::optional<im::GroupMember> card;
  alice.client->setMemberCard(im::GroupMember{"bob", "小明", group},
                              [&](const im::MaybeError& e, const im::GroupMember& m) {
                                if (im::succeeded(e)) card = m;
                              });
  std::optional<im::Group> detail;
  // Asked for before the queue has been run. The card change was requested first, so the detail
  // must already show Bob's new name.
  alice.client->getGroupDetail(group, [&](const im::MaybeError&, const std::optional<im::Group>& g) { detail = g; });
  service_->runPending();
  ASSERT_TRUE(card && detail);
  ASSERT_EQ(detail->members.size(), 2u);
  EXPECT_EQ(detail->members[1].displayName, "小明");

  // The removed member is told through a group notice of kind 5, which names the group. Bob's log
  // must hold exactly that one notice, so creating and joining the group sent him none.
  alice.client->removeMember(group, "bob", nullptr);
  service_->runPending();
  ASSERT_EQ(bob.log->groupNotices.size(), 1u);
  EXPECT_EQ(bob.log->groupNotices[0].kind, 5);
  EXPECT_EQ(bob.log->groupNotices[0].groupId, group);
  EXPECT_EQ(service_->groupMembers(group), std::vector<std::string>{"alice"});

  // Sent by the service itself, with no client as the sender. The kind and the id reach the
  // delegate unchanged, and no message with that id has to exist.
  service_->sendMessageNotice("bob", 0, "42");
  service_->runPending();
  ASSERT_EQ(bob.log->notices.size(), 1u);
  EXPECT_EQ(bob.log->notices[0], std::make_pair(0, std::string("42")));
}

// With a groups file the groups outlive the service: after a restart the
// user is still in the groups joined before, can leave them, and a group a
// member left stays left; a damaged file is kept aside.
TEST_F(LoopbackMessaging, GroupsFileKeepsTheGroupsAcrossARestart) {
  // Nothing in the test creates the "data" folder, so the service has to create it when it saves.
  const std::string file = (dir_ / "data" / "messaging-groups.json").string();
  // Replaces the service from SetUp() before any user is made, because a client belongs to the
  // service that made it.
  service_ = Service::create(Service::Delivery::Manual, (dir_ / "media").string(), file);
  User alice = user("alice"), bob = user("bob"), cy = user("cy");
  const std::string made = groupOf(alice, {&bob, &cy});
  alice.client->setMemberCard(im::GroupMember{"bob", "小明", made}, nullptr);
  bob.client->joinGroup("family-104", "", nullptr);
  cy.client->joinGroup("family-104", "", nullptr);
  // Cy leaves the first group but stays in family-104, so the file has to record a leave and a
  // membership of the same account.
  cy.client->quitGroup(made, nullptr);
  service_->runPending();

  // The users and the old service are let go before the new one is created. A plain assignment
  // would build the new service first, and two services would then use the same file at once.
  auto restart = [&] {
    alice = User{}, bob = User{}, cy = User{};
    service_.reset();
    service_ = Service::create(Service::Delivery::Manual, (dir_ / "media").string(), file);
  };
  restart();
  EXPECT_EQ(service_->groupMembers(made), (std::vector<std::string>{"alice", "bob"}));
  EXPECT_EQ(service_->groupMembers("family-104"), (std::vector<std::string>{"bob", "cy"}));
  // Clients do not survive a restart, so Bob needs a new one and a new login. His memberships come
  // from the file.
  bob = user("bob");
  std::optional<im::Group> detail;
  bob.client->getGroupDetail(made, [&](const im::MaybeError&, const std::optional<im::Group>& g) { detail = g; });
  std::optional<int32_t> code;
  bob.client->quitGroup("family-104", [&code](const im::MaybeError& e) { code = e ? e->code : 200; });
  service_->runPending();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->name, "家");
  EXPECT_EQ(detail->owner, "alice");
  ASSERT_EQ(detail->members.size(), 2u);
  EXPECT_EQ(detail->members[1].displayName, "小明");
  EXPECT_EQ(code, 200) << "a group joined before the restart can be left";
  // A new group after the restart does not take an old id.
  std::optional<im::Group> another;
  bob.client->createGroup(im::Group{}, 2, 1, [&](const im::MaybeError&, const std::optional<im::Group>& g) { another = g; });
  service_->runPending();
  ASSERT_TRUE(another && another->groupId);
  EXPECT_NE(another->groupId, made);

  // The second restart checks changes made by a service that had itself been loaded from the file:
  // Bob's leave and his new group must be there as well.
  restart();
  EXPECT_EQ(service_->groupMembers("family-104"), std::vector<std::string>{"cy"});
  EXPECT_EQ(service_->groupMembers(*another->groupId), std::vector<std::string>{"bob"});

  // Without a file nothing is kept; a damaged file is moved aside.
  service_ = Service::create(Service::Delivery::Manual, (dir_ / "media").string());
  EXPECT_TRUE(service_->groupMembers(made).empty());
  // Cuts the JSON off in the middle, as an interrupted write would. The next service starts with
  // no groups and keeps the damaged text beside the file, under the same name with ".corrupt"
  // added.
  std::ofstream(file, std::ios::trunc) << "{\"groups\": [";
  restart();
  EXPECT_TRUE(service_->groupMembers(made).empty());
  EXPECT_TRUE(std::filesystem::exists(file + ".corrupt"));
}

// A group change answers as the groups file does: one that cannot be
// written fails, and the groups stay as the file has them (also after a
// restart).
TEST_F(LoopbackMessaging, AGroupChangeThatCannotBeWrittenFailsAndChangesNothing) {
  const std::string file = (dir_ / "messaging-groups.json").string();
  service_ = Service::create(Service::Delivery::Manual, (dir_ / "media").string(), file);
  User alice = user("alice"), bob = user("bob"), cy = user("cy");
  const std::string group = groupOf(alice, {&bob});
  // Gives Bob a second group, so that the "leave" row has a membership to end that the other rows
  // do not touch.
  bob.client->joinGroup("family-104", "", nullptr);
  service_->runPending();

  std::optional<int32_t> code;
  auto keepCode = [&code](const im::MaybeError& e) { code = e ? e->code : 200; };
  // Creating and changing a group complete with the group as a second argument, so they need a
  // callback of their own. Both callbacks write to the same variable.
  auto keepGroupCode = [&code](const im::MaybeError& e, const std::optional<im::Group>&) {
    code = e ? e->code : 200;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"create", [&] { cy.client->createGroup(im::Group{}, 2, 1, keepGroupCode); }},
      {"rename",
       [&] {
         im::Group renamed;
         renamed.groupId = group;
         renamed.name = "新";
         alice.client->modifyGroup(renamed, keepGroupCode);
       }},
      {"delete", [&] { alice.client->deleteGroup(group, keepCode); }},
      {"join", [&] { cy.client->joinGroup(group, "", keepCode); }},
      {"join a new group", [&] { cy.client->joinGroup("family-7", "", keepCode); }},
      {"remove a member", [&] { alice.client->removeMember(group, "bob", keepCode); }},
      {"leave", [&] { bob.client->quitGroup("family-104", keepCode); }},
      {"member card",
       [&] {
         alice.client->setMemberCard(im::GroupMember{"bob", "小明", group},
                                     [&code](const im::MaybeError& e, const im::GroupMember&) {
                                       code = e ? e->code : 200;
                                     });
       }},
  };
  // Lists accounts only. A rename or a new member card would not show up here, which is why the
  // text of the file is compared as well.
  auto state = [&] {
    return std::vector<std::vector<std::string>>{service_->groupMembers(group), service_->groupMembers("family-104"),
                                                 service_->groupMembers("family-7"), service_->groupMembers("g2")};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream in(file);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto members = state();
    // Cleared for each row. Otherwise the kNotSaved of the row before would hide a completion that
    // never ran.
    code.reset();
    {
      // A full disk, as far as the file is concerned.
      testing_support::ScopedFileSizeLimit full(16);
      // The call and its queued work both run under the size limit, so the write fails in
      // whichever of the two it happens. The limit ends with the block, before the checks.
      c.change();
      service_->runPending();
    }
    EXPECT_EQ(code, Service::kNotSaved);
    EXPECT_EQ(state(), members) << "the change stayed in memory";
    std::ifstream after(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
  }
  // In the loop the groups were read from the running service. A new service reads them from the
  // file, which shows that the failed changes did not reach it either.
  alice = User{}, bob = User{}, cy = User{};
  service_ = Service::create(Service::Delivery::Manual, (dir_ / "media").string(), file);
  EXPECT_EQ(service_->groupMembers(group), (std::vector<std::string>{"alice", "bob"}));
  EXPECT_EQ(service_->groupMembers("family-104"), std::vector<std::string>{"bob"});
}

// Ids of new groups are numbered past every stored and joined one: a new
// group never takes the place of another.
TEST_F(LoopbackMessaging, ANewGroupNeverTakesAStoredOrJoinedId) {
  const std::string file = (dir_ / "messaging-groups.json").string();
  // Written by hand without a "nextGroup" entry, so the service has to work out the next number
  // from the ids it finds. Counting from the beginning would hand out g1 again.
  std::ofstream(file) << R"({"groups":[{"id":"g1","members":["kept"]}]})";
  service_ = Service::create(Service::Delivery::Manual, (dir_ / "media").string(), file);
  User alice = user("alice"), bob = user("bob");
  const std::string first = groupOf(alice, {});
  EXPECT_NE(first, "g1");
  EXPECT_EQ(service_->groupMembers("g1"), std::vector<std::string>{"kept"});
  // Here the id comes from the caller and not from the counter. The group is new to the service,
  // which must remember the number 7 as taken from now on.
  bob.client->joinGroup("g7", "", nullptr);
  service_->runPending();
  const std::string second = groupOf(alice, {});
  for (const std::string& taken : {std::string("g1"), first, std::string("g7")}) EXPECT_NE(second, taken);

  // After a restart the four groups must still be separate, each with its own member. A reused id
  // would show up as a missing or a merged list.
  alice = User{}, bob = User{};
  service_ = Service::create(Service::Delivery::Manual, (dir_ / "media").string(), file);
  EXPECT_EQ(service_->groupMembers("g1"), std::vector<std::string>{"kept"});
  EXPECT_EQ(service_->groupMembers(first), std::vector<std::string>{"alice"});
  EXPECT_EQ(service_->groupMembers(second), std::vector<std::string>{"alice"});
  EXPECT_EQ(service_->groupMembers("g7"), std::vector<std::string>{"bob"});
}

// A group number at the end of the counter (kept, or as a group's id) leaves
// no new number: creating a group is refused, nothing is written, and no id
// given before comes again.
TEST_F(LoopbackMessaging, NoNewGroupWhenNoNumberIsLeft) {
  const std::string file = (dir_ / "messaging-groups.json").string();
  // 18446744073709551615 is 2^64 - 1, the largest 64-bit unsigned number, and one more would wrap
  // to 0. The first file has it as the counter; the second has a counter of 2 but a group that
  // already uses the number, so the counter alone must not be trusted.
  for (const char* stored : {R"({"nextGroup":18446744073709551615,"groups":[{"id":"g3","members":["kept"]}]})",
                             R"({"nextGroup":2,"groups":[{"id":"g18446744073709551615","members":["kept"]}]})"}) {
    SCOPED_TRACE(stored);
    std::ofstream(file, std::ios::trunc) << stored;
    service_ = Service::create(Service::Delivery::Manual, (dir_ / "media").string(), file);
    User alice = user("alice");
    std::optional<int32_t> code;
    alice.client->createGroup(im::Group{}, 2, 1, [&](const im::MaybeError& e, const std::optional<im::Group>& g) {
      code = e ? e->code : 200;
      EXPECT_FALSE(g);
    });
    service_->runPending();
    EXPECT_EQ(code, Service::kNoGroupId);
    std::ifstream in(file);
    // The text is compared as it stands. Even a rewrite with the same content would be noticed if
    // its layout or an entry differed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), stored) << "nothing written";
  }
}

// A caller tells the refusals apart by their codes alone.
TEST(LoopbackMessagingCodes, EachRefusalHasItsOwnCode) {
  const std::vector<int32_t> codes = {
      Service::kBadLogin,   Service::kNotLoggedIn,  Service::kMissingMediaFile, Service::kFetchFailed,
      Service::kUnknownGroup, Service::kNoRecorder, Service::kNotRecording,     Service::kNoPlayer,
      Service::kNotSaved,   Service::kNoMessageId,  Service::kNoGroupId,        Service::kNotInGroup,
      Service::kNotAMember};
  // A set drops duplicates, so two equal codes would make it smaller than the list. The list is
  // kept by hand: a new code is covered only once it has been added above.
  EXPECT_EQ(std::set<int32_t>(codes.begin(), codes.end()).size(), codes.size());
}

TEST(LoopbackMessagingWorker, CompletesOnTheWorkerThread) {
  testing_support::TempDir dir;
  // In this mode a worker thread runs the completions, so the test waits with waitIdle() and never
  // calls runPending().
  auto service = Service::create(Service::Delivery::Worker, dir.str());
  auto client = service->makeClient();
  // The completion writes the thread id on another thread while this one reads it later, so both
  // take the lock.
  std::mutex m;
  std::thread::id completedOn;
  client->login(loginFor("w"), [&](const im::MaybeError&) {
    std::lock_guard<std::mutex> lock(m);
    completedOn = std::this_thread::get_id();
  });
  // Must come before the end of the test, since the callback refers to locals. ASSERT stops here
  // if the wait fails, before the id is read.
  ASSERT_TRUE(service->waitIdle());
  std::lock_guard<std::mutex> lock(m);
  // A default id means that the callback never ran. Without this check the next one would pass for
  // the wrong reason.
  EXPECT_NE(completedOn, std::thread::id());
  EXPECT_NE(completedOn, std::this_thread::get_id());
}

}  // namespace loopback_messaging_test
