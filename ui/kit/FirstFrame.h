// SPDX-License-Identifier: GPL-3.0-or-later
// The launch's first frame. Work that the first frame does not need is handed
// to afterFirstFrame: while the application waits for that frame (the
// running application does, from the start of Application::run) the work is
// queued on the main queue once the key window has drawn its first frame
// after the launch handler returned; otherwise (a launch simulated by a test,
// which draws nothing unless asked) it is queued at once, as is work handed
// over after that frame.
#pragma once

#include <cstdint>
#include <functional>

namespace ui {

class Window;

namespace first_frame {

// How long the running application waits for the first frame before it
// queues the work all the same (a window that is never shown draws nothing).
inline constexpr int64_t kLatestMs = 3000;

void afterFirstFrame(std::function<void()> work);
void setWaiting(bool waiting);
bool isDrawn();

// For the kit: the launch handler returned; a window drew a frame; the
// waiting gave up (the work is queued, no frame is counted); back to a
// fresh process.
void launchDidFinish();
void windowDidDraw(const Window& window);
void giveUpWaiting();
void reset();

}  // namespace first_frame

// The kit's name for it.
inline void afterFirstFrame(std::function<void()> work) { first_frame::afterFirstFrame(std::move(work)); }

}  // namespace ui
