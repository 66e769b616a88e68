// SPDX-License-Identifier: GPL-3.0-or-later
// Usage analytics: named events with a label. A process-wide recorder
// answers; the Linux adapter keeps the events in memory and appends them as
// JSON lines to "analytics.jsonl" in the data folder; tests install a spy.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void event(const std::string& name, const std::string& label) = 0;
};

// Records in memory and, when it has a folder, as JSON lines in it.
class RecordingAnalytics final : public Analytics {
 public:
  // An empty folder keeps the events in memory only.
  explicit RecordingAnalytics(std::string folder = {});
  void event(const std::string& name, const std::string& label) override;
  std::vector<std::pair<std::string, std::string>> events() const;

 private:
  std::string folder_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
};

// The installed recorder; with none set, an in-memory recorder.
std::shared_ptr<Analytics> analytics();
void setAnalytics(std::shared_ptr<Analytics> analytics);

}  // namespace platform
