// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the messaging client's objects and the program's
// records: messages and bodies both ways, timestamps, user states, groups,
// members and group notices, and the rule that turns a service text (a text
// message without user data) into a message with user data. Stateless.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "family/MVFamilyGroupInfo.h"
#include "family/MVFamilyMemberInfo.h"
#include "family/MVMessage.h"
#include "platform/MessagingClient.h"

class IMUtil {
 public:
  using Members = std::vector<std::shared_ptr<MVFamilyMemberInfo>>;
  using Groups = std::vector<std::shared_ptr<MVFamilyGroupInfo>>;

  // Milliseconds of the installed clock, as decimal text.
  static std::string currentTimestampString();
  static std::string timestampString(uint64_t value);
  // The value of the text's leading decimal digits: 0 without any, the
  // largest signed 64-bit value when they hold more.
  static int64_t timestampFromString(const std::optional<std::string>& text);

  // A new record from a client message (the service-text rule included).
  static std::shared_ptr<MVMessage> fromYuntx(const std::optional<platform::im::Message>& message);
  // A new client message from a record; it carries the time of the
  // conversion and the record's user-data text.
  static std::optional<platform::im::Message> toYuntx(const std::shared_ptr<MVMessage>& message);
  static void updateMessage(const std::shared_ptr<MVMessage>& message,
                            const std::optional<platform::im::Message>& libraryMessage);
  static void updateMessage(const std::shared_ptr<MVMessage>& message,
                            const std::optional<platform::im::Body>& body);
  // The body for the record's type; none for types other than 1, 2, 3, 4, 6.
  static std::optional<platform::im::Body> getMessageBody(const std::shared_ptr<MVMessage>& message);

  static std::shared_ptr<MVIMUserState> convertState(const std::optional<platform::im::UserState>& state);
  static std::shared_ptr<MVFamilyMemberInfo> convertGroupMember(
      const std::optional<platform::im::GroupMember>& member);
  // None for an empty list.
  static std::optional<Members> convertGroupMembers(const std::vector<platform::im::GroupMember>& members);
  static std::shared_ptr<MVFamilyGroupInfo> convertGroup(const std::optional<platform::im::Group>& group);
  static std::optional<Groups> convertGroups(const std::vector<platform::im::Group>& groups);
  static std::shared_ptr<MVIMGroupNotice> convertGroupNotice(const std::optional<platform::im::GroupNotice>& notice);
};
