// SPDX-License-Identifier: GPL-3.0-or-later
// The group operations of the messaging facade. Each calls the client once
// and ends in one callback on the main queue; nothing here is stored.
#include "family/IMUtil.h"
#include "family/MVYuntxIMHelper.h"

namespace im = platform::im;

using yuntx_detail::client;
using yuntx_detail::onMain;
using yuntx_detail::resultCode;

namespace {

// Success also for one extra code (590017 on joining, 590019 on leaving).
int32_t codeAlsoAccepting(const im::MaybeError& error, int32_t accepted) {
  // Reading error->code is sound only because im::succeeded has already taken the case of no error
  // at all. The answer is 0 or -1 and nothing else: with 590017 accepted, an error of 590017 gives
  // 0 while 590019 gives -1.
  if (im::succeeded(error) || error->code == accepted) return 0;
  return -1;
}

// Copies just these four fields, so a change to another field of the record does not reach the
// client through createGroup or modifyGroup.
im::Group groupOf(const MVFamilyGroupInfo& info) {
  im::Group group;
  group.groupId = info._im_token;
  group.name = info._name;
  group.declared = info._declare;
  group.owner = info._owner;
  return group;
}

}  // namespace

// The record passed in is also the result: its _im_token is replaced when the client answers, so
// the caller must not count on the id before the callback.
void MVYuntxIMHelper::createGroup(const std::shared_ptr<MVFamilyGroupInfo>& group, GroupCallback callback) {
  auto messaging = client();
  if (!group || !messaging) {
    if (callback) callback(-1, group);
    return;
  }
  messaging->createGroup(groupOf(*group), 2, 1,
                         [group, callback](const im::MaybeError& error, const std::optional<im::Group>& made) {
                           // The code and the id are copied out here, on the client's thread,
                           // because error and made are references that may be gone by the time
                           // the main queue runs the block.
                           const int32_t code = resultCode(error);
                           auto id = made ? made->groupId : std::nullopt;
                           // Queued even without a callback, since the id has to be written either
                           // way. It is written on the main queue before the callback, which
                           // therefore sees it; an answer without a group leaves _im_token empty.
                           onMain([group, callback, code, id] {
                             // The answer's id, also after a failure.
                             group->_im_token = id;
                             if (callback) callback(code, group);
                           });
                         });
}

// The group the client answers with is ignored. The callback gets the caller's own record, with
// the requested values in it even when the code says the change failed.
void MVYuntxIMHelper::modifyGroup(const std::shared_ptr<MVFamilyGroupInfo>& group, GroupCallback callback) {
  auto messaging = client();
  if (!group || !messaging) {
    if (callback) callback(-1, group);
    return;
  }
  messaging->modifyGroup(groupOf(*group), [group, callback](const im::MaybeError& error,
                                                            const std::optional<im::Group>&) {
    const int32_t code = resultCode(error);
    if (callback) onMain([group, callback, code] { callback(code, group); });
  });
}

void MVYuntxIMHelper::deleteGroup(const std::optional<std::string>& groupId, CodeCallback callback) {
  auto messaging = client();
  if (!messaging) {
    if (callback) callback(-1);
    return;
  }
  // A missing id goes out as an empty string and is not refused here, so the result is then
  // whatever the client answers.
  messaging->deleteGroup(groupId.value_or(std::string()), [callback](const im::MaybeError& error) {
    const int32_t code = resultCode(error);
    if (callback) onMain([callback, code] { callback(code); });
  });
}

void MVYuntxIMHelper::getGroupDetail(const std::optional<std::string>& groupId, GroupCallback callback) {
  auto messaging = client();
  if (!messaging) {
    if (callback) callback(-1, nullptr);
    return;
  }
  messaging->getGroupDetail(groupId.value_or(std::string()),
                            [callback](const im::MaybeError& error, const std::optional<im::Group>& group) {
                              // Success needs both no error and a group: an answer without either
                              // gives -1 and null. The conversion runs on the client's thread,
                              // before the hop to the main queue.
                              const bool ok = im::succeeded(error) && group;
                              auto converted = ok ? IMUtil::convertGroup(group) : nullptr;
                              if (callback) onMain([callback, ok, converted] { callback(ok ? 0 : -1, converted); });
                            });
}

void MVYuntxIMHelper::joinGroup(const std::optional<std::string>& groupId, CodeCallback callback) {
  auto messaging = client();
  if (!messaging) {
    if (callback) callback(-1);
    return;
  }
  messaging->joinGroup(groupId.value_or(std::string()), "", [callback](const im::MaybeError& error) {
    // 590017 is reported as 0, so a caller can treat this join as done and needs no case of its
    // own for that code.
    const int32_t code = codeAlsoAccepting(error, 590017);
    if (callback) onMain([callback, code] { callback(code); });
  });
}

void MVYuntxIMHelper::deleteGroupMember(const std::optional<std::string>& groupId,
                                        const std::optional<std::string>& member, CodeCallback callback) {
  auto messaging = client();
  if (!messaging) {
    if (callback) callback(-1);
    return;
  }
  // Both ids are passed on as empty strings when missing; only the lack of a client is answered
  // here.
  messaging->removeMember(groupId.value_or(std::string()), member.value_or(std::string()),
                          [callback](const im::MaybeError& error) {
                            const int32_t code = resultCode(error);
                            if (callback) onMain([callback, code] { callback(code); });
                          });
}

void MVYuntxIMHelper::quitGroup(const std::optional<std::string>& groupId, CodeCallback callback) {
  auto messaging = client();
  if (!messaging) {
    if (callback) callback(-1);
    return;
  }
  messaging->quitGroup(groupId.value_or(std::string()), [callback](const im::MaybeError& error) {
    // Only 590019 is let through here; the code that joinGroup accepts, 590017, gives -1 on
    // leaving.
    const int32_t code = codeAlsoAccepting(error, 590019);
    if (callback) onMain([callback, code] { callback(code); });
  });
}

void MVYuntxIMHelper::modifyMemberCard(const std::shared_ptr<MVFamilyMemberInfo>& member, MemberCallback callback) {
  auto messaging = client();
  if (!member || !messaging) {
    if (callback) callback(-1, member);
    return;
  }
  // The card carries the member's id, name and group and leaves its other fields at their
  // defaults. The card that comes back is ignored, and the callback receives the same member
  // object that was passed in.
  im::GroupMember card;
  card.memberId = member->_im_token;
  card.displayName = member->_name;
  card.groupId = member->_groupId;
  messaging->setMemberCard(card, [member, callback](const im::MaybeError& error, const im::GroupMember&) {
    const int32_t code = resultCode(error);
    if (callback) onMain([member, callback, code] { callback(code, member); });
  });
}

void MVYuntxIMHelper::getOwnGroup(GroupsCallback callback) {
  auto messaging = client();
  if (!messaging) {
    if (callback) callback(-1, std::nullopt);
    return;
  }
  messaging->ownGroups(125, [callback](const im::MaybeError& error, const std::vector<im::Group>& groups) {
    // An empty list counts as a failure: the callback gets -1 and no list, just as after an error,
    // so a caller cannot tell from the code that the account has no groups.
    const bool ok = im::succeeded(error) && !groups.empty();
    auto converted = ok ? IMUtil::convertGroups(groups) : std::nullopt;
    if (callback) onMain([callback, ok, converted] { callback(ok ? 0 : -1, converted); });
  });
}
