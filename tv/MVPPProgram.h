// SPDX-License-Identifier: GPL-3.0-or-later
// A programme of the video catalogue service; every field is text as the
// service sends it. The cast comes as "starring", or as "actor" from the
// paged list and the search: "actor" fills `starring` when "starring" is
// absent.
#pragma once

#include <optional>
#include <string>

#include "model/MVModel.h"

class MVPPProgram : public MVModel {
 public:
  std::optional<std::string> _category;
  std::optional<std::string> _vid;
  std::optional<std::string> _type;
  std::optional<std::string> _name;
  std::optional<std::string> _cover;
  std::optional<std::string> _isend;  // "1" when the series is complete
  std::optional<std::string> _director;
  std::optional<std::string> _desc;
  std::optional<std::string> _starring;
  std::optional<std::string> _unum;  // episodes available, decimal text
  std::optional<std::string> _source;
  std::optional<std::string> _mins;

  void setObject(const Json& value, const std::string& key) override;

  MV_MODEL(MVPPProgram, MVModel)

 private:
  bool starringGiven_ = false;  // "starring" itself was read
};
