// SPDX-License-Identifier: GPL-3.0-or-later
// The name and the image of one key type (tb_key_image). Equal only to itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVKeyInfo : public MVModel {
 public:
  int64_t _id = 0;
  int64_t _keyid = 0;                    // the key type
  std::optional<std::string> _keyname;  // string-table key "IRKeyType_<Name>"
  std::optional<std::string> _imgname;  // image file name of the key's button

  MV_MODEL(MVKeyInfo, MVModel)
};
