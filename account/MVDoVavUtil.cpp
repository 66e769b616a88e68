// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/MVDoVavUtil.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

void MVDoVavUtil::saveNoticeMessage(const std::vector<std::shared_ptr<MVNoticeMessage>>& notices) {
  const Date now = platform::currentClock()->now();
  Json banners = Json::array();
  Json buys = Json::array();
  for (const auto& notice : notices) {
    if (!notice) continue;
    if (notice->_type == 0) {
      buys.push_back(notice->toJsonObject());
    } else if (notice->isActive(now)) {
      banners.push_back(notice->toJsonObject());
    }
  }
  if (banners.empty() && buys.empty()) return;
  auto& defaults = platform::UserDefaults::standard();
  if (!banners.empty()) defaults.setArray(kNoticeKey, banners);
  if (!buys.empty()) defaults.setArray(kBuyKey, buys);
  defaults.synchronize();
}

std::shared_ptr<MVNoticeMessage> MVDoVavUtil::getNoticeMessageH5Buy(int32_t product) {
  const auto stored = platform::UserDefaults::standard().arrayForKey(kBuyKey);
  if (!stored) return nullptr;
  const std::string id = std::to_string(product);
  std::shared_ptr<MVNoticeMessage> found;
  for (const auto& item : *stored) {
    if (!item.is_object()) continue;
    auto notice = MVNoticeMessage::objectWithDictionary(item);
    if (notice && notice->_type == 0 && notice->_id == id) found = notice;
  }
  return found;
}
