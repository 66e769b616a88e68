// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of a TV show, from the programme-guide server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVTvShowImage : public MVIntIdModel {
 public:
  int32_t _tvshow_id = 0;
  int32_t _pictype = 0;
  std::optional<std::string> _url;
  std::optional<std::string> _url_small;  // the small cover of the guide's cells

  MV_MODEL(MVTvShowImage, MVIntIdModel)
};
