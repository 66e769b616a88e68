// SPDX-License-Identifier: GPL-3.0-or-later
// A preview of a TV show, from the programme-guide server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVTvShowPreview : public MVIntIdModel {
 public:
  int32_t _tvshow_id = 0;
  int32_t _js = 0;
  std::optional<std::string> _preview_name;
  std::optional<std::string> _preview;

  MV_MODEL(MVTvShowPreview, MVIntIdModel)
};
