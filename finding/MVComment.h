// SPDX-License-Identifier: GPL-3.0-or-later
// A user's verdict on a downloaded remote, sent to the user server with the
// comment request. Its JSON carries the verdict twice: "goodOrBad" and, for
// the server's older reader, "goodOrbad".
#pragma once

#include <optional>
#include <string>

#include "model/MVModel.h"

class MVComment : public MVModel {
 public:
  bool _goodOrBad = false;
  std::optional<std::string> _controller_id;  // the rated remote's id
  std::optional<std::string> _phone_imei;     // the device id
  std::optional<std::string> _bad_reason;

  Json toJsonObject(unsigned options = 0) const override;

  MV_MODEL(MVComment, MVModel)
};
