// SPDX-License-Identifier: GPL-3.0-or-later
// Where the launch of the process spends its time, phase by phase, for
// measuring it: the entry function starts the clock, the parts of the launch
// add the time of their phase, and the report is one line of milliseconds.
// Nothing is recorded until the clock is started.
#pragma once

#include <cstdint>
#include <string>

namespace platform::launch_times {

// Starts the clock (the entry function, as early as it can).
void start();
bool started();
// Milliseconds since start (0 before it).
double elapsed();
// Adds `ms` to a phase; phases are reported in the order they first came.
void add(const std::string& phase, double ms);
// What no phase took yet of the time since start, added to `phase`.
void addRest(const std::string& phase);
// The start on the system's monotonic clock, in nanoseconds, so that a
// measuring program can tell the time before the entry function.
int64_t startMonotonicNs();
// "main-ns=<start> <phase>=<ms> ... total=<ms>" (phase names with their
// spaces as dashes, milliseconds with one decimal).
std::string report();
// Forgets everything (tests).
void resetForTesting();

// Adds the time from its construction to its destruction to a phase; the
// time of a phase begun inside another (on the same thread) counts for the
// inner one only.
class Phase {
 public:
  explicit Phase(std::string name);
  ~Phase();
  Phase(const Phase&) = delete;
  Phase& operator=(const Phase&) = delete;

 private:
  std::string name_;
  double begin_;
  double inner_ = 0;  // taken by phases inside this one
  Phase* outer_;
};

}  // namespace platform::launch_times
