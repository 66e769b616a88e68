// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers every screen uses: input checks, record ids, day arithmetic,
// deferred work on the main queue and the Documents folder. Free of Qt; the
// helpers that touch views live in ui/widgets/.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace app {

// True when the whole text is an e-mail address whose part after the last dot
// has two to four letters. No trimming: a blank at either end fails. An
// absent text is not valid.
bool isValidEmail(std::optional<std::string_view> text);
// True when the text holds ASCII digits only; the empty text is digits-only,
// an absent text is not.
bool isDigitsOnly(std::optional<std::string_view> text);
// A new random record id: 32 lower-case hexadecimal digits, no dashes.
std::string newCompactUuid();
// Whether the device profile is a tablet.
bool isPad();
// Whether `date` falls on the same UTC day as the present moment (days are
// whole seconds since 1970 divided by 86400, not local days).
bool isToday(Date date);
bool isToday(Date date, Date now);
// Monday 00:00 UTC of the present week, keeping the fraction of a second the
// present moment has. On a Sunday this is the Monday that follows.
Date startOfCurrentWeek();
Date startOfCurrentWeek(Date now);
// "yyyy-MM-dd" in the device's local time zone.
std::string dayStringFromDate(Date date);
// Runs `callback` once on the main queue after `seconds` (fractions count; a
// negative delay counts as none). Safe to call from any thread.
void runOnMainAfterDelay(std::function<void()> callback, double seconds);
// The application's Documents folder.
std::string documentsDirectoryPath();

}  // namespace app
