// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/NoticeMessageSeam.h"

#include "platform/ServiceSlot.h"

// Both functions use the one service slot of NoticeMessageSeam, so a seam that is set is what
// later callers get.
std::shared_ptr<NoticeMessageSeam> noticeMessageSeam() {
  return platform::serviceSlot<NoticeMessageSeam, NoticeMessageSeam>().get();
}

void setNoticeMessageSeam(std::shared_ptr<NoticeMessageSeam> seam) {
  platform::serviceSlot<NoticeMessageSeam, NoticeMessageSeam>().set(std::move(seam));
}
