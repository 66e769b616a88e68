// SPDX-License-Identifier: GPL-3.0-or-later
// A TV signal provider (tb_tv_provider).
#pragma once

#include <optional>
#include <string>

#include "model/MVModel.h"

class MVTvProvider : public MVIntIdModel {
 public:
  std::optional<std::string> _name;
  bool _custom = false;

  MV_MODEL(MVTvProvider, MVIntIdModel)
};
