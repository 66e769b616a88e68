// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Pasteboard.h"

namespace platform {

void MemoryPasteboard::setString(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_ = text;
}

std::optional<std::string> MemoryPasteboard::string() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

namespace {
struct Slot {
  std::mutex mutex;
  std::shared_ptr<Pasteboard> value;
};
Slot& slot() {
  static auto* s = new Slot();
  return *s;
}
}  // namespace

std::shared_ptr<Pasteboard> generalPasteboard() {
  auto& s = slot();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.value) s.value = std::make_shared<MemoryPasteboard>();
  return s.value;
}

void setGeneralPasteboard(std::shared_ptr<Pasteboard> pasteboard) {
  auto& s = slot();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.value = std::move(pasteboard);
}

}  // namespace platform
