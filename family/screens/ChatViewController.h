// SPDX-License-Identifier: GPL-3.0-or-later
// The chat of one session (a family group's chat or a private one). For now
// a stand-in that keeps what its opener gives it: the session, the group
// and the title.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "family/MVFamilyGroupInfo.h"
#include "family/MVMessage.h"
#include "ui/widgets/SkeletonViewController.h"

class ChatViewController : public ui::SkeletonViewController {
 public:
  ChatViewController();

  const std::shared_ptr<MVIMSession>& session() const { return session_; }
  void setSession(std::shared_ptr<MVIMSession> session);
  const std::shared_ptr<MVFamilyGroupInfo>& groupInfo() const { return groupInfo_; }
  void setGroupInfo(std::shared_ptr<MVFamilyGroupInfo> group);
  const std::optional<std::string>& name() const { return name_; }
  void setName(std::optional<std::string> name);

 private:
  void refresh();

  std::shared_ptr<MVIMSession> session_;
  std::shared_ptr<MVFamilyGroupInfo> groupInfo_;
  std::optional<std::string> name_;
};
