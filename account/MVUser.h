// SPDX-License-Identifier: GPL-3.0-or-later
// A user account, as the user server answers it and as it is kept in tb_user.
//
// tb_user has no column for `password`, `passwordNew` or `location`: a
// stored user never carries its password into the file, and the current
// user keeps it in memory only.
//
// Reading a dictionary, besides the field names:
//   "sex"          a number as it is; a text is 1 for "Female" in any letter
//                  case, else 0; null gives 0; any other kind leaves it.
//   "birthday"     a number of milliseconds since 1970, truncated toward zero
//                  to whole seconds, as the local day "yyyy-MM-dd"; any other
//                  value (a stored text included) or a number outside the
//                  dates the clock can hold leaves it.
//   "location"     an object gives a place filled from it, null an empty
//                  place, a text (empty or not) no place; any other kind
//                  leaves it.
//   "new_password" fills `passwordNew` (and is answered by objectForKey).
// The JSON object carries "emailVerified" as a boolean, "sex" as
// getSexString, and `passwordNew` under "new_password" only when it is set.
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
  int32_t _sex = 0;  // 0 male, 1 female
  std::shared_ptr<MVLocationInfo> _location;
  std::optional<std::string> _remarks;
  std::optional<std::string> _passwordNew;

  // True when the id, trimmed of white space and line ends, is not empty.
  bool hasValidUserId() const;
  // "Female" for sex 1, "Male" for anything else.
  std::string getSexString() const;

  void setObject(const Json& value, const std::string& key) override;
  Json objectForKey(const std::string& key) const override;
  Json toJsonObject(unsigned options = 0) const override;

  MV_MODEL(MVUser, MVStringIdModel)
};
