// SPDX-License-Identifier: GPL-3.0-or-later
// Usage analytics. Two services take each tracked action: the first as an
// event name with a label, the second as an event id; one call records both
// as one triple (name, label, event id). A process-wide recorder answers; the
// Linux adapter keeps the events in memory and appends them as JSON lines to
// "analytics.jsonl" in the data folder; tests install a spy.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct AnalyticsEvent {
  std::string name;
  std::string label;
  std::string eventId;  // empty when the action has none
  bool operator==(const AnalyticsEvent&) const = default;
};

// How each of the two services is started.
struct AnalyticsStartConfig {
  std::string appKey;
  std::string channel;
  int reportPolicy = 0;
  bool exceptionReporting = false;
  bool operator==(const AnalyticsStartConfig&) const = default;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  // An event without an event id.
  void event(const std::string& name, const std::string& label) { event(name, label, std::string()); }
  virtual void event(const std::string& name, const std::string& label, const std::string& eventId) = 0;
  virtual void startFirstService(const AnalyticsStartConfig& config) = 0;
  virtual void startSecondService(const AnalyticsStartConfig& config) = 0;
};

// Records in memory and, when it has a folder, as JSON lines in it.
class RecordingAnalytics final : public Analytics {
 public:
  using Analytics::event;
  // An empty folder keeps the events in memory only.
  explicit RecordingAnalytics(std::string folder = {});
  void event(const std::string& name, const std::string& label, const std::string& eventId) override;
  void startFirstService(const AnalyticsStartConfig& config) override;
  void startSecondService(const AnalyticsStartConfig& config) override;
  std::vector<AnalyticsEvent> events() const;
  // The configurations the services were started with, in order (first, second).
  std::vector<std::pair<std::string, AnalyticsStartConfig>> starts() const;

 private:
  std::string folder_;
  mutable std::mutex mutex_;
  std::vector<AnalyticsEvent> events_;
  std::vector<std::pair<std::string, AnalyticsStartConfig>> starts_;
};

// The installed recorder; with none set, an in-memory recorder.
std::shared_ptr<Analytics> analytics();
void setAnalytics(std::shared_ptr<Analytics> analytics);

}  // namespace platform
