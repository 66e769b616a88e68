// SPDX-License-Identifier: GPL-3.0-or-later
// A TV show as the programme-guide server describes it; "previews" is read
// as a list of previews.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "tv/MVTvShowPreview.h"

class MVTvShow : public MVIntIdModel {
 public:
  std::optional<std::string> _title;
  std::optional<std::string> _keywords;
  std::optional<std::string> _brief_content;
  std::optional<std::string> _content;
  std::optional<std::string> _director;
  int32_t _js = 0;
  std::optional<std::string> _presenter;
  std::optional<std::vector<std::shared_ptr<MVTvShowPreview>>> _previews;

  MV_MODEL(MVTvShow, MVIntIdModel)
};
