// SPDX-License-Identifier: GPL-3.0-or-later
// One page of candidate remotes for a machine type and a choice of brands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVMatchPageInfo : public MVModel {
 public:
  bool _match_diy = false;
  int32_t _machineType = 0;
  // 0 all brands of the type, 1 the listed brands, -1 all but the listed brands.
  int32_t _match_type = 0;
  int32_t _page_size = 30;  // a new question asks for pages of 30
  int32_t _page_index = 0;
  int32_t _langue = 0;
  std::optional<Json> _brand_numbers;  // list of brand-number texts
  std::optional<std::string> _keyword;
  std::optional<std::string> _user_id;

  // A match over all brands (match type 0) sends no brand list.
  Json toJsonObject(unsigned options = 0) const override;

  MV_MODEL(MVMatchPageInfo, MVModel)
};
