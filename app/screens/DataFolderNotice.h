// SPDX-License-Identifier: GPL-3.0-or-later
// The window's notice of a data folder that cannot be written: the store
// posts kDataFolderWriteFailedNotification once per run, at the first
// write that fails for a full or read-only folder, and the window shows its
// text in an alert, once. (The screen that asked says its own short message
// as well.)
#pragma once

#include "platform/NotificationCenter.h"

namespace app {

// Shows the notice the notification carries (its "text"); nothing without one.
void showDataFolderNotice(const platform::Notification& notification);

}  // namespace app
