// SPDX-License-Identifier: GPL-3.0-or-later
// The general pasteboard: one text the user copied. The desktop adapter
// (platform/qt/QtPasteboard) is the system clipboard; the default keeps the
// text in memory, which is also what tests use.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  virtual void setString(const std::string& text) = 0;
  // The text on the pasteboard (UTF-8), or nothing when it holds none. A
  // half of a surrogate pair alone in it, which UTF-8 cannot hold, comes as
  // the three bytes it would take: no character, for a reader to refuse.
  virtual std::optional<std::string> string() const = 0;
};

// `units` (UTF-16) as UTF-8, a surrogate half alone written as the three
// bytes it would take (what a pasteboard hands on, see string()).
std::string pasteboardUtf8(std::u16string_view units);

// Keeps the text in memory. Thread-safe.
class MemoryPasteboard final : public Pasteboard {
 public:
  void setString(const std::string& text) override;
  std::optional<std::string> string() const override;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
};

// The process-wide pasteboard (a MemoryPasteboard until one is installed);
// nullptr goes back to a fresh memory one.
std::shared_ptr<Pasteboard> generalPasteboard();
void setGeneralPasteboard(std::shared_ptr<Pasteboard> pasteboard);

}  // namespace platform
