// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Pasteboard.h"

#include "platform/Utf8.h"

namespace platform {

// Turns UTF-16 into UTF-8 and holds the process's text pasteboard. Both general pasteboard
// functions share one mutex-guarded slot, filled with a MemoryPasteboard when it is asked for
// while empty; callers get a shared_ptr, so the one they hold outlives a replacement.
std::string pasteboardUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 3);
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    // U+1F600 arrives as D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    mvstring::appendUtf8(out, c);
  }
  return out;
}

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
  // Never deleted, so the slot stays usable while other statics are destroyed at exit.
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
