// SPDX-License-Identifier: GPL-3.0-or-later
// A termination signal (SIGTERM, SIGINT, SIGHUP: the session ending, a kill,
// Ctrl+C in the terminal) ends the application as closing its window does:
// the event loop quits, so the delegate is told and what it keeps in memory
// (the user defaults, the open store) is written before the process ends.
// Only the first signal is asked for: a second one ends the process at once,
// as when the main thread is stuck.
#pragma once

namespace ui {

// Installs the handlers; needs the QApplication. Once is enough: later calls
// do nothing.
void quitOnTerminationSignals();

}  // namespace ui
