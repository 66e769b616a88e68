// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextToast.h"

#include <utility>

#include "platform/ServiceSlot.h"

namespace platform {

// The default toast ignores each request, while the recording one appends it to a list that a
// mutex guards.
void TextToast::show(const std::string&, void*, double) {}

void RecordingTextToast::show(const std::string& message, void* view, double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  shown_.push_back({message, view, seconds});
}

std::vector<RecordingTextToast::Shown> RecordingTextToast::shown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Copied while the lock is held, so the caller's list stays unchanged when later toasts are
  // recorded.
  return shown_;
}

std::shared_ptr<TextToast> textToast() { return serviceSlot<TextToast>().get(); }

void setTextToast(std::shared_ptr<TextToast> toast) { serviceSlot<TextToast>().set(std::move(toast)); }

}  // namespace platform
