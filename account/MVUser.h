// SPDX-License-Identifier: GPL-3.0-or-later
// A user account, as the user server answers it and as it is kept in tb_user.
//
// tb_user has no column for `password`, `passwordNew` or `location`: a
// stored user never carries its password into the file, and the current
// user keeps it in memory only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "account/MVLocationInfo.h"
#include "model/MVModel.h"

class MVUser : public MVStringIdModel {
 public:
  std::optional<std::string> _account;
  std::optional<std::string> _email;
  std::optional<std::string> _nickName;
  std::optional<std::string> _password;
  int32_t _score = 0;
  bool _emailVerified = false;
  int32_t _type = 0;
  std::optional<std::string> _token;
  int64_t _user_id = 0;
  std::optional<std::string> _im_token;
  int64_t _member_id = 0;
  std::optional<std::string> _birthday;
  int32_t _sex = 0;
  std::shared_ptr<MVLocationInfo> _location;
  std::optional<std::string> _remarks;
  std::optional<std::string> _passwordNew;

  // True when the id, trimmed of white space and line ends, is not empty.
  bool hasValidUserId() const;

  MV_MODEL(MVUser, MVStringIdModel)
};
