// SPDX-License-Identifier: GPL-3.0-or-later
// The family service's orders the run follows after a failure (the ledger
// of app/PeerOrders.h): a name, note or portrait in a group the service did
// not confirm is held, keyed by its action and group, until the service is
// next heard from. When a read finds the service holds it after all, every
// record of the group takes it (the cached list's and the card's), a new
// name or portrait is announced in the group chat as a made one is, an
// open card is told (kMadeNotification), and the action's late words are
// said on the screen in front. Leaving the group, or its deletion, ends its
// orders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/PeerOrders.h"
#include "family/MVFamilyGroupInfo.h"

namespace familyorders {

// Posted when a held order was found made; the object is the group's
// family id (int64_t).
inline constexpr const char* kMadeNotification = "FamilyOrderMadeLate";
// Posted when a read for a held order found that the group no longer holds
// the user; the object is the group's family id (int64_t), and
// userInfo["said"] a std::shared_ptr<bool> that a screen of the group sets
// once it said so. Said by none, the words show on the screen in front.
inline constexpr const char* kGoneNotification = "FamilyOrderGroupGone";

// Posted when a leave the run followed is found made; the object is the
// group's family id (int64_t), userInfo["said"] a std::shared_ptr<bool> a
// card open on the group sets once it closed as after a leave.
inline constexpr const char* kLeftNotification = "FamilyOrderLeftLate";
// Posted when a join the run followed is found made; the object is the
// group as the service holds it (std::shared_ptr<MVFamilyGroupInfo>), already
// in the cached list: a join page still open on it shows its card.
inline constexpr const char* kJoinedNotification = "FamilyOrderJoinedLate";

peer_orders::Key key(peer_actions::PeerAction action, int64_t familyId);

// `action` (FamilyGroupCard, FamilyGroupNote or FamilyPortrait) sent as
// `typed` (the portrait: its address) and not confirmed by the service,
// which answered `code` (MVFamilyClient::kUnanswered: nothing).
void holdChange(peer_actions::PeerAction action, const std::shared_ptr<MVFamilyGroupInfo>& group, std::string typed,
                int32_t code);
// A leave of `group` that got no answer: followed until the service lists
// the user's groups; once they no longer hold it, the user is out of it
// (its chats and its place in the list go; an open card closes).
void holdLeave(const std::shared_ptr<MVFamilyGroupInfo>& group);
// A join of the group `familyId` that got no answer: followed until the
// service lists the user in it; then the group joins the cached list.
void holdJoin(int64_t familyId);
// The service's answer `code` to `action` sent as `typed` came after its
// card was left: said on the screen in front; taken, every record of the
// group takes it; unanswered, the run follows it (holdChange).
void answeredAfterLeaving(peer_actions::PeerAction action, const std::shared_ptr<MVFamilyGroupInfo>& group,
                          std::string typed, int32_t code);
// The service confirmed a newer `action` on the group: the older is over.
void confirmed(peer_actions::PeerAction action, int64_t familyId);
// The user is out of the group (left, taken out, the group deleted): its
// orders end.
void groupEnded(int64_t familyId);
// The service no longer holds the user in `group`: its orders end, the
// group goes from the cached list, and the user's member record from the
// group record (a card opened on it then shows the group left).
void membershipGone(const std::shared_ptr<MVFamilyGroupInfo>& group);
// The words of `action` that did not succeed with `code`: a change that
// went out and got no answer is not said to fail (the service may still
// make it; its late outcome follows); one refused or never sent is.
std::string failedWords(peer_actions::PeerAction action, int32_t code);
// The words of every family action for a group that no longer holds the
// user ("您已不在这个家庭群组中").
std::string notHeldWords();

}  // namespace familyorders
