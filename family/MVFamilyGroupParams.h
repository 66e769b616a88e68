// SPDX-License-Identifier: GPL-3.0-or-later
// The records the family service is asked with: founding a group, joining
// one, founding or finding a community group; and the short description of
// the group an invitation code leads to. Absent texts are left out of the
// JSON sent; ids travel as numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVFamilyGroupSignUpParam : public MVModel {
 public:
  int64_t _host_id = 0;
  std::optional<std::string> _portrait_url;
  std::optional<std::string> _name;
  std::optional<std::string> _im_token;  // the messaging group id
  std::optional<std::string> _host_name;
  std::optional<std::string> _host_portrait_url;

  MV_MODEL(MVFamilyGroupSignUpParam, MVModel)
};

class MVFamilyGroupJoinParam : public MVModel {
 public:
  int64_t _member_id = 0;
  int64_t _family_id = 0;
  std::optional<std::string> _member_name;
  std::optional<std::string> _member_portrait_url;
  std::optional<std::string> _family_alias;
  std::optional<std::string> _groupId;  // the messaging group to join

  MV_MODEL(MVFamilyGroupJoinParam, MVModel)
};

class MVFamilyGroupBriefInfo : public MVModel {
 public:
  int64_t _family_id = 0;
  std::optional<std::string> _im_token;  // the messaging group id
  std::optional<std::string> _name;
  std::optional<std::string> _url;

  MV_MODEL(MVFamilyGroupBriefInfo, MVModel)
};

class MVFamilyCommunityGroupParam : public MVModel {
 public:
  std::optional<std::string> _im_token;
  std::optional<std::string> _community_name;
  std::optional<std::string> _community_address;
  double _lat = 0;
  double _lon = 0;

  MV_MODEL(MVFamilyCommunityGroupParam, MVModel)
};
