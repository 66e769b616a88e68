// SPDX-License-Identifier: GPL-3.0-or-later
// Sharing as every screen tells it: the share service's own answer decides
// what the user is told. When no sheet could be shown (the desktop has no
// sharing platform) or a post did not go out, a toast says nothing was
// shared.
#pragma once

#include <string>
#include <vector>

#include "platform/ShareService.h"
#include "platform/Strings.h"

namespace ui {

class View;

inline constexpr const char* kNothingSharedText = platform::textKey("Nothing was shared: this computer has no share service.");
inline constexpr double kShareToastSeconds = 2;

// The targets a remote's picture is offered to, in the order the sheet lists them.
const std::vector<std::string>& screenShareTargets();
// Says in a toast over `host` that nothing was shared.
void sayNothingShared(View* host);
// Presents the sheet; when it could not be shown, says so over `host`.
// Answers whether it was shown.
bool presentShareSheet(const platform::ShareSheet& sheet, View* host);
// Shares a picture of `screen` (its size) with the application's line to
// the targets above; says so over `host` when nothing could be shared.
bool shareScreenPicture(View& screen, View* host);

}  // namespace ui
