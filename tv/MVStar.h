// SPDX-License-Identifier: GPL-3.0-or-later
// A star (presenter or actor) as the programme-guide server describes one.
#pragma once

#include <optional>
#include <string>

#include "model/MVModel.h"

class MVStar : public MVIntIdModel {
 public:
  std::optional<std::string> _name;
  std::optional<std::string> _file;
  std::optional<std::string> _photo;
  std::optional<std::string> _sex;
  std::optional<std::string> _birthday;

  MV_MODEL(MVStar, MVIntIdModel)
};
