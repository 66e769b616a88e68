// SPDX-License-Identifier: GPL-3.0-or-later
// The shared text toast: a short message shown over a view that hides itself
// after a number of seconds. The UI layer installs the drawing one; the
// default shows nothing.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class TextToast {
 public:
  virtual ~TextToast() = default;
  // Shows `message` over `view` (an opaque handle of the UI layer, may be
  // null) for `seconds`; never blocks the caller.
  virtual void show(const std::string& message, void* view, double seconds);
};

// Keeps every toast asked for, for tests. Thread-safe.
class RecordingTextToast final : public TextToast {
 public:
  struct Shown {
    std::string message;
    void* view = nullptr;
    double seconds = 0;
  };

  void show(const std::string& message, void* view, double seconds) override;
  std::vector<Shown> shown() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
};

// The process-wide toast; nullptr restores the default.
std::shared_ptr<TextToast> textToast();
void setTextToast(std::shared_ptr<TextToast> toast);

}  // namespace platform
