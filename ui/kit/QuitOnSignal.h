// SPDX-License-Identifier: GPL-3.0-or-later
// A termination signal (SIGTERM, SIGINT, SIGHUP: the session ending, a kill,
// Ctrl+C in the terminal) ends the application as closing its window does:
// the event loop quits, so the delegate is told and what it keeps in memory
// (the user defaults, the open store) is written before the process ends.
// The first signal starts that quit. Another one of the three arriving soon
// after (a desktop logout sends SIGTERM and then SIGHUP at once) lets it go
// on; a repeat of the first signal, or any of them more than
// kTerminationRepeatWindowMs after it, ends the process at once, as when the
// main thread is stuck and never gets to quit.
#pragma once

#include <cstdint>

namespace ui {

// Installs the handlers; needs the QApplication. Once is enough: later calls
// do nothing.
void quitOnTerminationSignals();

// The first termination signal taken since the handlers were installed, 0
// before one.
int firstTerminationSignal();

// How long after the first signal another one of the three only lets the
// quit go on.
constexpr int64_t kTerminationRepeatWindowMs = 3000;

// Whether `signal`, arriving `nowMs` on the monotonic clock, ends the process
// at once, when `first` arrived at `firstMs`.
bool terminationSignalEndsAtOnce(int first, int64_t firstMs, int signal, int64_t nowMs);

}  // namespace ui
