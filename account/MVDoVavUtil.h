// SPDX-License-Identifier: GPL-3.0-or-later
// The cache of the service's notices in the user defaults: banners and other
// kinds under "dovav_notice_message", buy records (type 0) under
// "dovav_notice_message_H5_Buy", each notice in its JSON form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "account/MVNoticeMessage.h"

class MVDoVavUtil {
 public:
  static constexpr const char* kNoticeKey = "dovav_notice_message";
  static constexpr const char* kBuyKey = "dovav_notice_message_H5_Buy";

  // Stores a fetched list: every type-0 notice goes to the buy list, every
  // other notice to the banner list when it is active now (the current
  // clock). Each list replaces the stored one only when it is not empty; the
  // defaults are synchronised after a write.
  static void saveNoticeMessage(const std::vector<std::shared_ptr<MVNoticeMessage>>& notices);

  // The stored, active, not deleted notices of `type`, in stored order. The
  // read prunes the store: entries that are not active now (expired, or not
  // readable as a notice) are dropped from it.
  static std::vector<std::shared_ptr<MVNoticeMessage>> getAllNoticeMessageOfType(int32_t type);
  // One of those notices, weighted by level: starting with the first and
  // wrapping after the last, each visit draws 0-99 and accepts the visited
  // notice when the draw is below 100 / total level * its level. A single
  // candidate is answered without a draw; none, or levels that do not add up
  // to a positive total, answer null.
  static std::shared_ptr<MVNoticeMessage> getRandomNoticeMessageOfType(int32_t type);
  // Marks the notice deleted. The store then keeps the active, not deleted
  // notices of its type only, with this one (same id, compared exactly) marked.
  static void deleteNoticeMessage(const std::shared_ptr<MVNoticeMessage>& notice);

  // The source of the pick's draws, answering 0-99; null restores the
  // default (a generator seeded once).
  using DrawSource = std::function<int()>;
  static void setDrawSource(DrawSource source);
  // The last cached buy record (type 0) whose id is the decimal text of
  // `product`, or none.
  static std::shared_ptr<MVNoticeMessage> getNoticeMessageH5Buy(int32_t product);
};
