// SPDX-License-Identifier: GPL-3.0-or-later
// The application user's account on the family service, as the sign-ups
// answer it: the member id ("id"), the family user id and the messaging
// account the service opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVFamilyUserInfo : public MVModel {
 public:
  int64_t _id = 0;  // the member id
  int64_t _user_id = 0;
  std::optional<std::string> _name;
  std::optional<std::string> _portrait_url;
  std::optional<std::string> _im_token;  // the messaging account

  MV_MODEL(MVFamilyUserInfo, MVModel)
};
