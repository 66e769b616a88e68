// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/FirstFrame.h"

#include <utility>
#include <vector>

#include "platform/MainQueue.h"
#include "ui/kit/Window.h"

namespace ui::first_frame {

namespace {

// Holds work back while the launch waits for its first frame, then passes it to the main queue in
// the order it came, on that frame or on giving up.
struct State {
  bool launched = false;
  bool waiting = false;
  bool drawn = false;
  std::vector<std::function<void()>> work;
};

// The main thread's only.
State& state() {
  static auto* s = new State();
  return *s;
}

// The list is emptied first, so a frame drawn after giveUpWaiting finds nothing to queue twice.
void release() {
  std::vector<std::function<void()>> waiting;
  waiting.swap(state().work);
  for (auto& work : waiting) platform::mainQueue().async(std::move(work));
}

}  // namespace

void afterFirstFrame(std::function<void()> work) {
  if (!work) return;
  State& s = state();
  if (!s.waiting || s.drawn) {
    platform::mainQueue().async(std::move(work));
    return;
  }
  s.work.push_back(std::move(work));
}

// Passing false leaves work already held where it is; giveUpWaiting also releases it.
void setWaiting(bool waiting) { state().waiting = waiting; }

bool isDrawn() { return state().drawn; }

void launchDidFinish() { state().launched = true; }

void windowDidDraw(const Window& window) {
  State& s = state();
  if (s.drawn || !s.launched || &window != Application::sharedApplication().keyWindow()) return;
  s.drawn = true;
  release();
}

void giveUpWaiting() {
  state().waiting = false;
  release();
}

// Work still held is dropped without running.
void reset() { state() = State(); }

}  // namespace ui::first_frame
