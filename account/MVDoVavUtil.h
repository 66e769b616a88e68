// SPDX-License-Identifier: GPL-3.0-or-later
// The cache of the service's notices in the user defaults: banners and other
// kinds under "dovav_notice_message", buy records (type 0) under
// "dovav_notice_message_H5_Buy", each notice in its JSON form.
#pragma once

#include <cstdint>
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
  // The last cached buy record (type 0) whose id is the decimal text of
  // `product`, or none.
  static std::shared_ptr<MVNoticeMessage> getNoticeMessageH5Buy(int32_t product);
};
