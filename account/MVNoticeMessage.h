// SPDX-License-Identifier: GPL-3.0-or-later
// A notice of the reward and common service: a home-screen banner (type 5),
// the buy record of an accessory with its shop links (type 0), or another
// kind that is stored and not shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"

class MVNoticeMessage : public MVStringIdModel {
 public:
  std::optional<std::string> _name;
  std::optional<std::string> _name_en;
  std::optional<Date> _begin;
  std::optional<Date> _end;
  int32_t _type = 0;
  int32_t _level = 0;  // weight of the random pick; 0 never active
  int32_t _group = 0;
  std::optional<std::string> _detail;
  std::optional<std::string> _detail_en;
  std::optional<std::string> _img_url;
  std::optional<std::string> _img_url_en;
  std::optional<std::string> _link;
  std::optional<std::string> _link_en;
  std::optional<std::string> _link_jd;
  std::optional<std::string> _link_ebay;
  std::optional<std::string> _link_aliexpress;
  std::optional<std::string> _link_taobao;
  std::optional<std::string> _link_amazon;
  std::optional<std::string> _lang;  // language indexes joined by "&"
  std::optional<std::string> _remarks;
  bool _deleted = false;  // closed or opened by the user
  std::optional<std::string> _pkg_names;
  std::optional<std::string> _share;
  std::optional<std::string> _shareData;
  std::optional<std::string> _ad_link;

  // "begin" and "end" are read only from "yyyy-MM-dd HH:mm:ss" text; any
  // other value empties the date.
  void setObject(const Json& value, const std::string& key) override;

  // Both dates present, a level other than 0, begin not after end and end not
  // before `now`. The begin is not compared with `now`.
  bool isActive(Date now) const;
  // The numbers of `lang`, split at "&", empty parts dropped.
  std::vector<int32_t> languages() const;

  MV_MODEL(MVNoticeMessage, MVStringIdModel)
};
