// SPDX-License-Identifier: GPL-3.0-or-later
// The list of peer actions: a row for every member and none past the last,
// and every row that reads its peer again after a failure says what a late
// answer did (the pages and the table tests rely on both).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/PeerActions.h"

namespace {

using peer_actions::LateAnswer;
using peer_actions::PeerAction;

TEST(PeerActionsTest, EveryMemberHasItsOwnRowAndNothingPastTheLastHasOne) {
  std::set<std::string> names;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& row = peer_actions::peerAction(action);
    SCOPED_TRACE(static_cast<int>(action));
    EXPECT_EQ(row.action, action) << "a row given to another member";
    EXPECT_FALSE(std::string(row.name).empty());
    EXPECT_TRUE(names.insert(row.name).second) << "two rows named " << row.name;
    EXPECT_FALSE(std::string(row.steps.send).empty()) << row.name;
    EXPECT_FALSE(std::string(row.steps.onFailure).empty()) << row.name;
  }
  // A member added after the last without moving kLastPeerAction would be
  // left out of every walk of the list: it would have a row here.
  for (int past = 0; past < 4; ++past) {
    const auto beyond = static_cast<PeerAction>(peer_actions::kPeerActionCount + past);
    EXPECT_EQ(std::string(peer_actions::peerAction(beyond).name), "") << "a member past kLastPeerAction";
  }
}

TEST(PeerActionsTest, ARowThatReadsItsPeerAgainSaysWhatALateAnswerDid) {
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& row = peer_actions::peerAction(action);
    SCOPED_TRACE(row.name);
    const bool reads = row.late != LateAnswer::NeverLate;
    EXPECT_EQ(!std::string(row.steps.readBack).empty(), reads) << "how the peer is read again";
    // What the page shows after a late answer, or, where none can come,
    // what it does instead.
    EXPECT_FALSE(std::string(row.steps.onLate).empty()) << "after a late answer";
    // Said where the page says the failure.
    if (reads && row.words.failed) {
      EXPECT_NE(row.words.madeLate, nullptr) << "the late answer's words";
    }
    if (!reads) {
      EXPECT_EQ(row.words.madeLate, nullptr) << "words for a late answer that cannot come";
    }
  }
}

// A row whose page closes when the group no longer holds the user says
// why; a row that is done then (a leave) or never meets it says nothing of
// it; and only the family service gives that answer.
TEST(PeerActionsTest, ARowClosedByAGroupThatNoLongerHoldsTheUserSaysSo) {
  using peer_actions::NotHeld;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& row = peer_actions::peerAction(action);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.words.notHeld != nullptr, row.notHeld == NotHeld::Closes) << "the words when the page closes";
    if (row.notHeld != NotHeld::NotAsked) { EXPECT_EQ(row.peer, peer_actions::Peer::Family); }
  }
}

// A late answer comes after the page said the failure: its words say that
// the peer did it after all, never a plain success (which reads as a second
// try of the user's) nor the failure again.
TEST(PeerActionsTest, ALateAnswerHasWordsOfItsOwn) {
  std::set<std::string> plain;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& words = peer_actions::peerAction(action).words;
    for (const char* key : {words.succeeded, words.failed})
      if (key) plain.insert(key);
  }
  std::map<std::string, peer_actions::Peer> peerOf;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& row = peer_actions::peerAction(action);
    SCOPED_TRACE(row.name);
    if (!row.words.madeLate) continue;
    const std::string late = row.words.madeLate;
    EXPECT_EQ(plain.count(late), 0u) << late << " is also a success or failure word";
    // Actions of one peer may share it (the thermostat's switch and its
    // temperature); it names its peer, so no other peer's action does.
    auto [it, fresh] = peerOf.emplace(late, row.peer);
    if (!fresh) {
      EXPECT_EQ(it->second, row.peer) << late << " said for two peers";
    }
  }
}

// A change that went out and got no answer is said one way for each peer
// (the peer may still make it), whatever the action: never in the words of
// a success, a failure, a late answer or a group left; and for no action
// whose answer cannot come late.
TEST(PeerActionsTest, AChangeWithoutAnAnswerIsSaidOneWayForEachPeer) {
  using peer_actions::Said;
  std::set<std::string> others;
  for (PeerAction action : peer_actions::allPeerActions())
    for (Said outcome : {Said::Succeeded, Said::Failed, Said::MadeLate, Said::NotHeld})
      others.insert(peer_actions::said(action, outcome));
  std::map<peer_actions::Peer, std::string> byPeer;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& row = peer_actions::peerAction(action);
    SCOPED_TRACE(row.name);
    const std::string words = peer_actions::said(action, Said::Unanswered);
    if (row.late == LateAnswer::NeverLate) {
      EXPECT_EQ(words, "") << "no late answer follows";
      continue;
    }
    EXPECT_NE(words, "");
    EXPECT_EQ(others.count(words), 0u) << words << " is also said for another outcome";
    auto [it, fresh] = byPeer.emplace(row.peer, words);
    EXPECT_EQ(it->second, words) << "two wordings for one peer";
  }
  std::set<std::string> distinct;
  for (const auto& [peer, words] : byPeer) distinct.insert(words);
  EXPECT_EQ(distinct.size(), byPeer.size()) << "one wording names two peers";
  EXPECT_EQ(byPeer.size(), 3u) << "the socket, the family service and the hub";
}

}  // namespace
