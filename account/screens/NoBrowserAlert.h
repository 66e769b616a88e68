// SPDX-License-Identifier: GPL-3.0-or-later
// The honest note of a web page that no browser could open: where the page
// is, with "Open again" (which asks the URL opener once more and, when that
// fails too, says so again) and "OK".
#pragma once

#include <string>

namespace account {

// The note's string-table key; "%@" is where the page is.
inline constexpr const char* kNoBrowserNote = "No browser could be opened. The page is at:\n%@";

// Hands `url` to the URL opener; when nothing opened it, shows the note in
// an alert. Answers whether it was opened.
bool openPageOrSayWhere(const std::string& url);
// Shows the note for `url` in an alert.
void showNoBrowserAlert(const std::string& url);

}  // namespace account
