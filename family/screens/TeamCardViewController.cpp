// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/TeamCardViewController.h"

#include <utility>

TeamCardViewController::TeamCardViewController() : ui::SkeletonViewController("TeamCardViewController") {}

void TeamCardViewController::setGroupInfo(std::shared_ptr<MVFamilyGroupInfo> group) {
  groupInfo_ = std::move(group);
  record("setGroupInfo", groupInfo_ ? Json(groupInfo_->_id) : Json());
  setDetail(groupInfo_ ? "group " + std::to_string(groupInfo_->_id) + " " + groupInfo_->_name.value_or("")
                       : std::string("no group"));
}
