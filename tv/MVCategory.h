// SPDX-License-Identifier: GPL-3.0-or-later
// A category of the video catalogue with its tags, as the category file of
// the application's resources lists them ("tags" are read as tag records).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "tv/MVCategoryTag.h"

class MVCategory : public MVModel {
 public:
  int32_t _category = 0;
  std::optional<std::string> _name;
  std::optional<std::vector<std::shared_ptr<MVCategoryTag>>> _tags;

  // The tag at `index`, or nothing.
  std::shared_ptr<MVCategoryTag> tagAt(int64_t index) const;
  size_t tagCount() const { return _tags ? _tags->size() : 0; }

  // The categories of a category file: UTF-8 JSON {"data": [category, ...]}
  // in button order. A file that is missing, unreadable, not JSON or without
  // a "data" list gives none.
  static std::vector<std::shared_ptr<MVCategory>> loadFile(const std::string& path);
  // The application's category file ("category.txt" of the resources).
  static std::vector<std::shared_ptr<MVCategory>> loadBundled();

  MV_MODEL(MVCategory, MVModel)
};
