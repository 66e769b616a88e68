// SPDX-License-Identifier: GPL-3.0-or-later
// The card of one family group. For now a stand-in that keeps the group it
// is opened for.
#pragma once

#include <memory>

#include "family/MVFamilyGroupInfo.h"
#include "ui/widgets/SkeletonViewController.h"

class TeamCardViewController : public ui::SkeletonViewController {
 public:
  TeamCardViewController();

  const std::shared_ptr<MVFamilyGroupInfo>& groupInfo() const { return groupInfo_; }
  void setGroupInfo(std::shared_ptr<MVFamilyGroupInfo> group);

 private:
  std::shared_ptr<MVFamilyGroupInfo> groupInfo_;
};
