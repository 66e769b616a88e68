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
