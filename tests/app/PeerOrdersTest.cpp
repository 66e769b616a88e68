// SPDX-License-Identifier: GPL-3.0-or-later
// The ledger of the orders peers did not confirm, on the virtual clock: a
// scripted peer answers each read of an order as the row says, and the test
// follows when the ledger reads, what it says and when an order ends.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/PeerOrders.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"

namespace peer_orders_test {
namespace {

using peer_actions::Peer;
using peer_actions::PeerAction;
using peer_orders::Found;
using peer_orders::Key;
using peer_orders::Ledger;
using peer_orders::Order;

constexpr int64_t kCheckMs = static_cast<int64_t>(Ledger::kCheckSeconds * 1000);

class PeerOrdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setMainQueue(loop_);
    Ledger::shared().resetForTesting();
    Ledger::shared().setSay([this](const std::string& words) { said_.push_back(words); });
  }
  void TearDown() override {
    Ledger::shared().resetForTesting();
    platform::setMainQueue(nullptr);
  }

  // An order whose reads get `answers` in turn (the last one again after
  // them), answered on the main queue; counts its reads and its outcomes.
  struct Scripted {
    std::deque<Found> answers;
    int reads = 0;
    int made = 0;
    int gone = 0;
  };
  Order scripted(const std::shared_ptr<Scripted>& script, bool unanswered = true) {
    Order order;
    order.unanswered = unanswered;
    order.check = [script](std::function<void(Found)> found) {
      ++script->reads;
      const Found answer = script->answers.size() > 1 ? script->answers.front() : script->answers.back();
      if (script->answers.size() > 1) script->answers.pop_front();
      platform::mainQueue().async([found, answer] { found(answer); });
    };
    order.made = [script] { ++script->made; };
    order.gone = [script] { ++script->gone; };
    return order;
  }
  void advance(int64_t ms) {
    loop_->advance(ms);
    loop_->runUntilIdle();
  }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::vector<std::string> said_;
};

// Each order is read a check's time after it failed and again after each
// read the peer did not answer, however long that goes on; the first read
// that finds it made says the action's late words once and ends it; found
// gone, it ends on the order's own road without the late words; the peer
// answering without it ends it after kNotMadeReads such answers.
TEST_F(PeerOrdersTest, AnOrderIsReadUntilThePeerAnswersAndItsOutcomeIsSaidOnce) {
  struct Row {
    const char* name;
    std::deque<Found> answers;
    int reads;  // until the order ends
    bool made;
    bool gone;
  };
  std::deque<Found> away(40, Found::Unheard);  // twenty minutes away
  std::deque<Found> awayThenMade = away;
  awayThenMade.push_back(Found::Made);
  const Row rows[] = {
      {"made at the first read", {Found::Made}, 1, true, false},
      {"made after twenty minutes away", awayThenMade, 41, true, false},
      {"not made, then made", {Found::NotMade, Found::Made}, 2, true, false},
      {"never made", {Found::NotMade}, Ledger::kNotMadeReads, false, false},
      {"away, then never made", {Found::Unheard, Found::Unheard, Found::NotMade}, 2 + Ledger::kNotMadeReads, false, false},
      {"the subject gone", {Found::Unheard, Found::Gone}, 2, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    said_.clear();
    auto script = std::make_shared<Scripted>();
    script->answers = row.answers;
    const Key key{PeerAction::FamilyGroupNote, "42"};
    Ledger::shared().hold(key, scripted(script));
    for (int i = 1; i <= row.reads; ++i) {
      advance(kCheckMs - 1);
      EXPECT_EQ(script->reads, i - 1) << "read before its time";
      advance(1);
      EXPECT_EQ(script->reads, i);
    }
    EXPECT_FALSE(Ledger::shared().holds(key)) << "the order outlived its outcome";
    EXPECT_EQ(script->made, row.made ? 1 : 0);
    EXPECT_EQ(script->gone, row.gone ? 1 : 0);
    EXPECT_EQ(said_, row.made ? std::vector<std::string>{peer_actions::said(key.action, peer_actions::Said::MadeLate)}
                              : std::vector<std::string>{});
    advance(kCheckMs * 10);
    EXPECT_EQ(script->reads, row.reads) << "read after it ended";
  }
}

// An order that listens to its peer on its own (no check) is never read by
// the ledger and keeps what its functions hold until it settles itself; it
// ends (its end runs once, and it lets go) when a newer order of its key
// replaces it, it is dropped, its subject or its peer ends. A settle of an
// order already replaced leaves the newer one held.
TEST_F(PeerOrdersTest, AnOrderThatListensOnItsOwnIsHeldUntilItSettlesOrEnds) {
  auto& ledger = Ledger::shared();
  struct Listening {
    int ended = 0;
  };
  auto listening = [](const std::shared_ptr<Listening>& kept) {
    Order order;
    order.end = [kept] { ++kept->ended; };
    return order;
  };
  EXPECT_EQ(ledger.hold({PeerAction::SocketUsb, "tok"}, Order{}), 0u) << "an order with nothing to run is held";
  EXPECT_EQ(ledger.held(), 0u);

  const Key usb{PeerAction::SocketUsb, "tok"};
  auto first = std::make_shared<Listening>();
  std::weak_ptr<Listening> firstKept = first;
  const uint64_t one = ledger.hold(usb, listening(first));
  first.reset();
  EXPECT_NE(one, 0u);
  advance(kCheckMs * 10);
  ledger.heardFrom(Peer::Socket);
  loop_->runUntilIdle();
  EXPECT_TRUE(ledger.holds(usb, one)) << "the ledger let go of an order that listens on its own";
  ASSERT_FALSE(firstKept.expired()) << "what the order holds went before it settled";
  EXPECT_EQ(said_, std::vector<std::string>{});

  // A newer order of the key: the older ends once and is let go.
  auto second = std::make_shared<Listening>();
  std::weak_ptr<Listening> secondKept = second;
  const uint64_t two = ledger.hold(usb, listening(second));
  EXPECT_TRUE(firstKept.expired());
  EXPECT_FALSE(ledger.holds(usb, one));
  EXPECT_TRUE(ledger.holds(usb, two));
  // The older one's settle comes late: the newer stays.
  ledger.settle(usb, one);
  EXPECT_TRUE(ledger.holds(usb, two));
  // It settles itself: let go, not ended.
  ledger.settle(usb, two);
  EXPECT_FALSE(ledger.holds(usb));
  EXPECT_EQ(second->ended, 0);
  second.reset();
  EXPECT_TRUE(secondKept.expired());

  // Dropped, its subject ended, its peer ended: each ends once, and no
  // other subject's or peer's order.
  struct Row {
    const char* name;
    std::function<void()> end;
    std::vector<Key> ended;
    std::vector<Key> kept;
  };
  const Key usbA{PeerAction::SocketUsb, "a"}, renameA{PeerAction::SocketRename, "a"},
      usbB{PeerAction::SocketUsb, "b"}, timers{PeerAction::HubTimerAdd, "timers"};
  const Row rows[] = {
      {"dropped", [&] { ledger.drop(usbA); }, {usbA}, {renameA, usbB, timers}},
      {"its socket deleted", [&] { ledger.endSubject(Peer::Socket, "a"); }, {usbA, renameA}, {usbB, timers}},
      {"the sockets go", [&] { ledger.endPeer(Peer::Socket); }, {usbA, renameA, usbB}, {timers}},
      {"the application ends", [&] { ledger.endAll(); }, {usbA, renameA, usbB, timers}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::map<Key, std::shared_ptr<Listening>> orders;
    for (const Key& key : {usbA, renameA, usbB, timers}) {
      orders[key] = std::make_shared<Listening>();
      ledger.hold(key, listening(orders[key]));
    }
    row.end();
    for (const Key& key : row.ended) {
      EXPECT_EQ(orders[key]->ended, 1) << key.subject;
      EXPECT_FALSE(ledger.holds(key));
    }
    for (const Key& key : row.kept) {
      EXPECT_EQ(orders[key]->ended, 0) << key.subject;
      EXPECT_TRUE(ledger.holds(key));
    }
    ledger.endAll();
  }
  EXPECT_EQ(ledger.held(), 0u);
}

// A newer order of the same key replaces the older (only the newer is read
// and said); one the peer confirmed drops it; ending a subject ends every
// order of that peer on it and no other; a peer heard from has its orders
// that got no answer read at once, not those it answered.
TEST_F(PeerOrdersTest, OrdersAreKeptByPeerActionAndSubject) {
  auto older = std::make_shared<Scripted>();
  older->answers = {Found::Made};
  auto newer = std::make_shared<Scripted>();
  newer->answers = {Found::Made};
  const Key note{PeerAction::FamilyGroupNote, "42"};
  Ledger::shared().hold(note, scripted(older));
  advance(kCheckMs / 2);
  Ledger::shared().hold(note, scripted(newer));
  EXPECT_EQ(Ledger::shared().held(), 1u);
  advance(kCheckMs);
  EXPECT_EQ(older->reads, 0);
  EXPECT_EQ(newer->reads, 1);
  EXPECT_EQ(said_.size(), 1u);

  // Dropped by a confirmed change.
  auto dropped = std::make_shared<Scripted>();
  dropped->answers = {Found::Made};
  Ledger::shared().hold(note, scripted(dropped));
  Ledger::shared().drop(note);
  advance(kCheckMs * 2);
  EXPECT_EQ(dropped->reads, 0);

  // Ending a subject: the group's orders, not another group's nor another peer's.
  const Key name42{PeerAction::FamilyGroupCard, "42"}, leave42{PeerAction::FamilyLeave, "42"},
      name43{PeerAction::FamilyGroupCard, "43"}, socket42{PeerAction::SocketUsb, "42"};
  for (const Key& key : {name42, leave42, name43, socket42}) {
    auto away = std::make_shared<Scripted>();
    away->answers = {Found::Unheard};
    Ledger::shared().hold(key, scripted(away));
  }
  Ledger::shared().endSubject(Peer::Family, "42");
  EXPECT_FALSE(Ledger::shared().holds(name42));
  EXPECT_FALSE(Ledger::shared().holds(leave42));
  EXPECT_TRUE(Ledger::shared().holds(name43));
  EXPECT_TRUE(Ledger::shared().holds(socket42));
  Ledger::shared().resetForTesting();
  Ledger::shared().setSay([this](const std::string& words) { said_.push_back(words); });

  // Heard from: the orders that got no answer are read at once.
  auto unanswered = std::make_shared<Scripted>();
  unanswered->answers = {Found::Made};
  auto refused = std::make_shared<Scripted>();
  refused->answers = {Found::Made};
  auto otherPeer = std::make_shared<Scripted>();
  otherPeer->answers = {Found::Made};
  Ledger::shared().hold({PeerAction::FamilyGroupNote, "1"}, scripted(unanswered, true));
  Ledger::shared().hold({PeerAction::FamilyGroupCard, "1"}, scripted(refused, false));
  Ledger::shared().hold({PeerAction::SocketUsb, "1"}, scripted(otherPeer, true));
  advance(1000);
  Ledger::shared().heardFrom(Peer::Family);
  loop_->runUntilIdle();
  EXPECT_EQ(unanswered->reads, 1);
  EXPECT_EQ(unanswered->made, 1);
  EXPECT_EQ(refused->reads, 0) << "an order the peer refused is read at its time";
  EXPECT_EQ(otherPeer->reads, 0) << "another peer's order";
  advance(kCheckMs);
  EXPECT_EQ(refused->reads, 1);
  EXPECT_EQ(otherPeer->reads, 1);
  EXPECT_EQ(unanswered->reads, 1) << "said once, read once";
  EXPECT_EQ(Ledger::shared().held(), 0u);
}

}  // namespace
}  // namespace peer_orders_test
