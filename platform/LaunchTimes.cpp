// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LaunchTimes.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::launch_times {

namespace {

using Steady = std::chrono::steady_clock;

// The one record behind the free functions and Phase, guarded by its mutex. The phases stay in a
// vector because the report keeps the order in which they first came.
struct State {
  std::mutex mutex;
  bool started = false;
  Steady::time_point origin;
  int64_t originNs = 0;
  std::vector<std::pair<std::string, double>> phases;
};

State& state() {
  // Never deleted, so a Phase destroyed during process exit still finds it.
  static auto* s = new State();
  return *s;
}

double since(const State& s) {
  return std::chrono::duration<double, std::milli>(Steady::now() - s.origin).count();
}

// The caller must hold the mutex, which is not recursive.
void addLocked(State& s, const std::string& phase, double ms) {
  for (auto& [name, total] : s.phases) {
    if (name == phase) {
      total += ms;
      return;
    }
  }
  s.phases.emplace_back(phase, ms);
}

std::string dashed(std::string name) {
  for (char& c : name)
    if (c == ' ') c = '-';
  return name;
}

}  // namespace

void start() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.started = true;
  s.origin = Steady::now();
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Kept apart from origin, as plain nanoseconds that another program can compare with its own
  // monotonic reading.
  s.originNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  s.phases.clear();
}

bool started() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.started;
}

double elapsed() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.started ? since(s) : 0.0;
}

void add(const std::string& phase, double ms) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.started) addLocked(s, phase, ms);
}

void addRest(const std::string& phase) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.started) return;
  double taken = 0;
  for (const auto& [name, ms] : s.phases) taken += ms;
  // With 100 ms elapsed and 70 ms recorded, the phase gets 30. Phases on parallel threads can add
  // up to more than the elapsed time, hence the floor at 0.
  addLocked(s, phase, std::max(0.0, since(s) - taken));
}

int64_t startMonotonicNs() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.originNs;
}

std::string report() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string out = "main-ns=" + std::to_string(s.originNs);
  char number[32];
  for (const auto& [name, ms] : s.phases) {
    std::snprintf(number, sizeof number, "%.1f", ms);
    out += " " + dashed(name) + "=" + number;
  }
  std::snprintf(number, sizeof number, "%.1f", s.started ? since(s) : 0.0);
  return out + " total=" + number;
}

void resetForTesting() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.started = false;
  s.originNs = 0;
  s.phases.clear();
}

namespace {
// One chain per thread, so inner_ is changed without a lock.
thread_local Phase* tlInnermost = nullptr;
}

// Before start() elapsed gives 0, so a phase opened earlier counts from the start of the clock.
Phase::Phase(std::string name) : name_(std::move(name)), begin_(elapsed()), outer_(tlInnermost) {
  tlInnermost = this;
}

Phase::~Phase() {
  // Restores the enclosing phase, which requires phases on a thread to end in reverse order of
  // their beginning.
  tlInnermost = outer_;
  if (!started()) return;
  const double whole = std::max(0.0, elapsed() - begin_);
  add(name_, std::max(0.0, whole - inner_));
  // The enclosing phase is charged the whole span, nested parts included: 50 ms around an inner 20
  // ms records 30 and 20.
  if (outer_) outer_->inner_ += whole;
}

}  // namespace platform::launch_times
