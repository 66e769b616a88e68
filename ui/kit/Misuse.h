// SPDX-License-Identifier: GPL-3.0-or-later
// One hook for programming mistakes the kit can see but survives (a reuse
// identifier nobody registered, an index path outside the rows): the
// application prints them on the standard error; the test kit turns them into
// test failures.
#pragma once

#include <functional>
#include <string>

namespace ui {

using MisuseHandler = std::function<void(const std::string& message)>;

// Reports `message` through the installed handler (stderr by default).
void reportMisuse(const std::string& message);
// Installs the handler; an empty one restores the standard error.
void setMisuseHandler(MisuseHandler handler);

}  // namespace ui
