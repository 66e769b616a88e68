// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/ChatViewController.h"

#include <utility>

ChatViewController::ChatViewController() : ui::SkeletonViewController("ChatViewController") {}

void ChatViewController::setSession(std::shared_ptr<MVIMSession> session) {
  session_ = std::move(session);
  record("setSession", session_ ? Json(session_->_sessionId.value_or("")) : Json());
  refresh();
}

void ChatViewController::setGroupInfo(std::shared_ptr<MVFamilyGroupInfo> group) {
  groupInfo_ = std::move(group);
  record("setGroupInfo", groupInfo_ ? Json(groupInfo_->_id) : Json());
  refresh();
}

void ChatViewController::setName(std::optional<std::string> name) {
  name_ = std::move(name);
  record("setName", name_ ? Json(*name_) : Json());
  setTitle(name_.value_or(""));
  refresh();
}

void ChatViewController::refresh() {
  std::string detail = "session " + (session_ ? session_->_sessionId.value_or("") : std::string("-"));
  if (groupInfo_) detail += ", group " + groupInfo_->_name.value_or(std::to_string(groupInfo_->_id));
  if (name_) detail += ", " + *name_;
  setDetail(detail);
}
