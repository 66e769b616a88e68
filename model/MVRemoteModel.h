// SPDX-License-Identifier: GPL-3.0-or-later
// A layout template of remote screens (tb_controller_model).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVRemoteModel : public MVStringIdModel {
 public:
  std::optional<std::string> _name;    // simplified Chinese
  std::optional<std::string> _enName;  // English
  std::optional<std::string> _twName;  // traditional Chinese
  int32_t _machineType = 0;            // -1 for the template of other appliances
  int32_t _style = 0;
  std::optional<std::string> _backgroundImg_path;
  int32_t _default_show = 0;
  int32_t _modelType = 0;  // -1: never offered in lists
  std::optional<std::string> _model_layout;
  bool _isMultiModel = false;
  bool _deleted = false;

  // The template's name in the content language's order of its stored names,
  // each read through the string table; "Other Layout" first for the
  // template of other appliances.
  std::string localeName() const;

  MV_MODEL(MVRemoteModel, MVStringIdModel)
};
