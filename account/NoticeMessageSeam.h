// SPDX-License-Identifier: GPL-3.0-or-later
// Where the home screen meets the notice subsystem: picking a cached notice
// of a type, marking one deleted and showing the notice banner. Until that
// subsystem is built the installed seam offers nothing; tests install fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "account/MVNoticeMessage.h"

class NoticeMessageSeam {
 public:
  virtual ~NoticeMessageSeam() = default;
  // A cached, active, not deleted notice of the type, or null.
  virtual std::shared_ptr<MVNoticeMessage> getRandomNoticeMessageOfType(int32_t /*type*/) { return nullptr; }
  virtual void deleteNoticeMessage(const std::shared_ptr<MVNoticeMessage>& /*notice*/) {}
  // Shows the banner; `close` runs when the user closes it, `link` when the
  // user follows its link.
  virtual void show(const std::shared_ptr<MVNoticeMessage>& /*notice*/, std::function<void()> /*close*/,
                    std::function<void()> /*link*/) {}
};

// The installed seam; with none set, one that offers nothing.
std::shared_ptr<NoticeMessageSeam> noticeMessageSeam();
void setNoticeMessageSeam(std::shared_ptr<NoticeMessageSeam> seam);
