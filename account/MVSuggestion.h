// SPDX-License-Identifier: GPL-3.0-or-later
// A suggestion of a logged-in user, sent to the user server with the
// suggestion request. Every field travels under its own name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVSuggestion : public MVModel {
 public:
  static constexpr int32_t kAppVersion = 316;

  int32_t _app_version = kAppVersion;
  std::optional<std::string> _dev;     // the device id
  std::optional<std::string> _userId;  // the account id; nothing is sent without it
  std::optional<std::string> _tittle;
  int32_t _suggestType = 0;  // 0 optimisation tips, 1 remote code wanted, 2 other
  std::optional<std::string> _details;

  MV_MODEL(MVSuggestion, MVModel)
};
