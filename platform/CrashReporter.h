// SPDX-License-Identifier: GPL-3.0-or-later
// Crash reporting. No crash-reporting service exists on the desktop: the
// Linux adapter records that it was started and says it is not available.
#pragma once

#include <memory>
#include <string>

namespace platform {

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  // Starts reporting; false when no reporting is available.
  virtual bool start() = 0;
  // Whether crashes are reported at all.
  virtual bool isAvailable() const = 0;
};

// Records the start; never available.
class LinuxCrashReporter final : public CrashReporter {
 public:
  bool start() override;
  bool isAvailable() const override { return false; }
  int startCount() const { return starts_; }

 private:
  int starts_ = 0;
};

// The installed reporter; with none set, a LinuxCrashReporter.
std::shared_ptr<CrashReporter> crashReporter();
void setCrashReporter(std::shared_ptr<CrashReporter> reporter);

}  // namespace platform
