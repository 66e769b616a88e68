// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/ADViewController.h"

#include <string>

ADViewController::ADViewController() : ui::SkeletonViewController("ADViewController") { refresh(); }

void ADViewController::setType(int32_t type) {
  type_ = type;
  record("setType", Json{{"type", type}});
  refresh();
}

void ADViewController::setMessage(std::shared_ptr<MVNoticeMessage> message) {
  message_ = std::move(message);
  record("setMessage", Json{{"id", message_ && message_->_id ? *message_->_id : std::string()}});
  refresh();
}

// The label names what the page was given: its type and, when set, the notice.
void ADViewController::refresh() {
  std::string detail = "type " + std::to_string(type_);
  if (message_) detail += ", notice \"" + message_->_id.value_or("") + "\"";
  setDetail(detail);
}
