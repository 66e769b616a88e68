// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/FamilyOrders.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "family/FamilyGroups.h"
#include "family/MVFamilyClient.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVIMDataManager.h"
#include "family/MVMessage.h"
#include "family/MVYuntxIMHelper.h"
#include "family/screens/TeamCardViewController.h"
#include "platform/NotificationCenter.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace familyorders {

namespace {

using peer_actions::PeerAction;
using peer_orders::Found;

// Follows up changes to a family group that may have reached the service without an answer coming
// back. An order goes into the shared ledger under its action and group id, with a check that asks
// the service what it holds now and steps to run on the outcome. A change found made is written
// into the records in memory and posted to the screens; a lost membership clears the group away.
// This helper picks the member field an action edits, or null for actions that edit none, and
// serves both the comparing and the writing.
std::optional<std::string>* fieldOf(MVFamilyMemberInfo& member, PeerAction action) {
  switch (action) {
    case PeerAction::FamilyGroupCard:
      return &member._name;
    case PeerAction::FamilyGroupNote:
      return &member._family_alias;
    case PeerAction::FamilyPortrait:
      return &member._portrait_url;
    default:
      return nullptr;
  }
}

// The ledger hears every answer of the family service, and says the
// outcomes on the screen in front. Set again at each order: the
// notification centre may have been made anew.
void listen() {
  peer_orders::Ledger::shared().setSay(
      [](const std::string& words) { ui::showToastInFront(words, peer_orders::Ledger::kSaidSeconds); });
  // Only the address matters: it identifies this observer to the notification centre.
  static const int owner = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps a single observer however often listen runs; otherwise one answer would
  // reach the ledger several times.
  center.removeObserver(&owner, MVFamilyClient::kHeardNotification);
  center.addObserver(&owner, MVFamilyClient::kHeardNotification, [](const platform::Notification&) {
    peer_orders::Ledger::shared().heardFrom(peer_actions::Peer::Family);
  });
}

// The service holds `typed` for `action` in the group: every record of the
// group takes it (the cached list's, the tab's, and `shown`, the one a card
// holds), and a new name or portrait is announced in the group as a made
// one is.
void took(PeerAction action, int64_t familyId, const std::optional<std::string>& imToken,
          const std::shared_ptr<MVFamilyGroupInfo>& shown, const std::string& typed) {
  // Only the user's own member record is written, and only in groups with this id.
  const int64_t memberId = MVFamilyIdentity::current().memberId;
  auto write = [&](const std::shared_ptr<MVFamilyGroupInfo>& g) {
    if (!g || g->_id != familyId) return;
    if (auto mine = g->member(memberId))
      if (auto* field = fieldOf(*mine, action)) *field = typed;
  };
  if (auto list = MVIMDataManager::sharedManager()->groups())
    for (const auto& g : *list) write(g);
  // May be the same object as one in the list, or null; writing the same value twice does no harm.
  write(shown);
  // The note is left out: changing it sends no message to the group.
  if (action != PeerAction::FamilyGroupNote) {
    auto message = MVMessage::textMessageWithText(MVYuntxIMHelper::kGroupControlText);
    message->_isGroup = true;
    MVYuntxIMHelper::sharedInstance()->sendMessage(message, imToken, nullptr);
  }
}

}  // namespace

// The action is part of the key, so a pending name and a pending note of group 7 are two separate
// orders.
peer_orders::Key key(PeerAction action, int64_t familyId) { return {action, std::to_string(familyId)}; }

// Holds a change of name, note or portrait until the service can say whether it took effect. The
// check compares the user's record as read from the service with the typed text.
void holdChange(PeerAction action, const std::shared_ptr<MVFamilyGroupInfo>& group, std::string typed,
                int32_t code) {
  if (!group) return;
  listen();
  const int64_t familyId = group->_id;
  const auto imToken = group->_im_token;
  // Held weakly, so a waiting order does not keep the card's group alive.
  std::weak_ptr<MVFamilyGroupInfo> shown = group;
  peer_orders::Order order;
  order.unanswered = code == MVFamilyClient::kUnanswered;
  order.check = [familyId, action, typed](std::function<void(Found)> found) {
    MVFamilyClient::sharedClient().loadGroup(
        familyId, [found = std::move(found), action, typed](int32_t code, const std::shared_ptr<MVFamilyGroupInfo>& read) {
          // The two codes for a lost group or membership are tested first; otherwise they would
          // end as NotMade below.
          if (code == MVFamilyClient::kNoSuchGroup || code == MVFamilyClient::kNotAMember) return found(Found::Gone);
          if (MVFamilyClient::unheard(code)) return found(Found::Unheard);
          if (code != MVFamilyClient::kSuccess || !read) return found(Found::NotMade);
          const auto mine = read->member(MVFamilyIdentity::current().memberId);
          if (!mine) return found(Found::Gone);
          const auto* held = fieldOf(*mine, action);
          // A missing value counts as empty, so a note cleared by typing nothing is found made
          // when the service holds none. With "Mum" typed, "Mum" held is Made and "Ma" is NotMade.
          found(held && held->value_or("") == typed ? Found::Made : Found::NotMade);
        });
  };
  order.made = [group = std::weak_ptr<MVFamilyGroupInfo>(shown), familyId, action, typed, imToken] {
    // The records are written before the notification goes out, so its observers read the new
    // value. If the card's group is gone, only the cached list is written.
    took(action, familyId, imToken, group.lock(), typed);
    platform::NotificationCenter::defaultCenter().post(kMadeNotification, familyId);
  };
  order.gone = [familyId, shown] {
    // An observer sets this flag through the notification when it has dealt with the loss itself;
    // the clearing and the words below are then skipped.
    auto said = std::make_shared<bool>(false);
    platform::NotificationCenter::defaultCenter().post(kGoneNotification, familyId, {{"said", said}});
    if (*said) return;
    std::shared_ptr<MVFamilyGroupInfo> group = shown.lock();
    // The card's group may have been released by now, so the cached one with the same id stands
    // in. If neither exists, only the words are shown.
    if (auto list = MVIMDataManager::sharedManager()->groups(); !group && list) {
      for (const auto& g : *list)
        if (g && g->_id == familyId) group = g;
    }
    membershipGone(group);
    ui::showToastInFront(notHeldWords(), peer_orders::Ledger::kSaidSeconds);
  };
  peer_orders::Ledger::shared().hold(key(action, familyId), std::move(order));
}

// A leave counts as made when a fresh list of the user's groups no longer holds this one. If the
// list cannot be had, nothing is concluded.
void holdLeave(const std::shared_ptr<MVFamilyGroupInfo>& group) {
  if (!group) return;
  listen();
  const int64_t familyId = group->_id;
  peer_orders::Order order;
  order.check = [familyId](std::function<void(Found)> found) {
    familygroups::refresh([found = std::move(found), familyId](bool listed,
                                                               const std::shared_ptr<MVIMDataManager::GroupList>& list) {
      if (!listed) return found(Found::Unheard);
      found(familygroups::holds(list, familyId) ? Found::NotMade : Found::Made);
    });
  };
  // Holds the group strongly, since the refreshed list no longer contains it and the steps here
  // still need it.
  order.made = [group] {
    auto closed = std::make_shared<bool>(false);
    platform::NotificationCenter::defaultCenter().post(kLeftNotification, group->_id, {{"said", closed}});
    // Runs only if no observer of the notification has set the flag.
    if (!*closed) TeamCardViewController::forgetGroup(group);
  };
  peer_orders::Ledger::shared().hold(key(PeerAction::FamilyLeave, familyId), std::move(order));
}

void holdJoin(int64_t familyId) {
  listen();
  // A box shared by the two steps: the check puts the group it read in it, and the made step takes
  // it out.
  auto joined = std::make_shared<std::shared_ptr<MVFamilyGroupInfo>>();
  peer_orders::Order order;
  order.check = [familyId, joined](std::function<void(Found)> found) {
    MVFamilyClient::sharedClient().loadGroup(
        familyId, [found = std::move(found), joined](int32_t code, const std::shared_ptr<MVFamilyGroupInfo>& group) {
          if (MVFamilyClient::unheard(code)) return found(Found::Unheard);
          // Reading the group is not enough: the user must be among its members for the join to
          // count.
          if (code != MVFamilyClient::kSuccess || !group || !group->member(MVFamilyIdentity::current().memberId))
            return found(Found::NotMade);
          *joined = group;
          found(Found::Made);
        });
  };
  order.made = [joined] {
    const auto group = *joined;
    if (!group) return;
    MVIMDataManager::sharedManager()->editGroups([&group](MVIMDataManager::GroupList& cached) {
      // A refresh may have brought the group in already, so it is added only when no entry has its
      // id.
      const bool listed = std::any_of(cached.begin(), cached.end(), [&](const auto& g) { return g && g->_id == group->_id; });
      if (!listed) cached.push_back(group);
    });
    platform::NotificationCenter::defaultCenter().post(kJoinedNotification, group);
  };
  peer_orders::Ledger::shared().hold(key(PeerAction::FamilyJoin, familyId), std::move(order));
}

// Success is written into the records and said. A failure is said first, and only an unanswered
// one is then held for checking.
void answeredAfterLeaving(PeerAction action, const std::shared_ptr<MVFamilyGroupInfo>& group, std::string typed,
                          int32_t code) {
  if (!group) return;
  listen();
  if (code == MVFamilyClient::kSuccess) {
    // Drops an order still held under this key, since the answer has now come.
    confirmed(action, group->_id);
    took(action, group->_id, group->_im_token, group, typed);
    return ui::showToastInFront(peer_actions::said(action, peer_actions::Said::Succeeded),
                                peer_orders::Ledger::kSaidSeconds);
  }
  ui::showToastInFront(failedWords(action, code), peer_orders::Ledger::kSaidSeconds);
  if (code == MVFamilyClient::kUnanswered) holdChange(action, group, std::move(typed), code);
}

void confirmed(PeerAction action, int64_t familyId) { peer_orders::Ledger::shared().drop(key(action, familyId)); }

void groupEnded(int64_t familyId) {
  // The id must be written as key() writes it, or the group's orders would not be found.
  peer_orders::Ledger::shared().endSubject(peer_actions::Peer::Family, std::to_string(familyId));
}

// Ends the group's orders, takes it out of the cached list, then removes the user from its member
// list in place.
void membershipGone(const std::shared_ptr<MVFamilyGroupInfo>& group) {
  if (!group) return;
  groupEnded(group->_id);
  familygroups::drop(MVIMDataManager::sharedManager()->groups(), group);
  if (!group->_members) return;
  const auto me = MVFamilyIdentity::current();
  std::erase_if(*group->_members, [&me](const std::shared_ptr<MVFamilyMemberInfo>& m) {
    // An unset token or a member id of 0 is not compared, as it would match other members who lack
    // one too.
    return m && ((me.imToken && m->_im_token == me.imToken) || (me.memberId != 0 && m->_member_id == me.memberId));
  });
}

std::string failedWords(PeerAction action, int32_t code) {
  return peer_actions::said(action, code == MVFamilyClient::kUnanswered ? peer_actions::Said::Unanswered
                                                                        : peer_actions::Said::Failed);
}

std::string notHeldWords() {
  return peer_actions::said(PeerAction::FamilyGroupCard, peer_actions::Said::NotHeld);
}

}  // namespace familyorders
