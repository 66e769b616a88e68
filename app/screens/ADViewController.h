// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory demonstration and advertisement page: its type (0 the audio
// accessory, 2 the smart socket) or the notice it shows. For now it names
// both on its label.
#pragma once

#include <cstdint>
#include <memory>

#include "account/MVNoticeMessage.h"
#include "ui/widgets/SkeletonViewController.h"

class ADViewController : public ui::SkeletonViewController {
 public:
  ADViewController();
  int32_t type() const { return type_; }
  void setType(int32_t type);
  std::shared_ptr<MVNoticeMessage> message() const { return message_; }
  void setMessage(std::shared_ptr<MVNoticeMessage> message);

 private:
  void refresh();
  int32_t type_ = 0;
  std::shared_ptr<MVNoticeMessage> message_;
};
