// SPDX-License-Identifier: GPL-3.0-or-later
// One page of a keyword search of remotes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVSearchPageInfo : public MVModel {
 public:
  // A new question asks for pages of 30.
  int32_t _page_size = 30;
  int32_t _page_index = 0;
  int32_t _langue = 0;
  std::optional<std::string> _keyword;
  std::optional<std::string> _user_id;

  MV_MODEL(MVSearchPageInfo, MVModel)
};
