// SPDX-License-Identifier: GPL-3.0-or-later
// A TV channel (tb_channel).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVTvChannel : public MVIntIdModel {
 public:
  std::optional<std::string> _name;
  std::optional<std::string> _en_name;
  std::optional<std::string> _other_name;
  int32_t _tv_id = 0;
  std::optional<std::string> _logo_url;
  std::optional<std::string> _sort_key;
  bool _enable = false;
  std::optional<std::string> _country_codes;
  int32_t _priority = 0;

  // The display name for the content language: for simplified and
  // traditional Chinese (0, 1) the first of `name`, `en_name`, `other_name`
  // that is not blank, otherwise the first of `en_name`, `name`,
  // `other_name`; trimmed. All blank: `tv_id` in decimal.
  std::string localeName() const;

  MV_MODEL(MVTvChannel, MVIntIdModel)
};
