// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Analytics.h"

#include <filesystem>

#include "platform/DataFiles.h"
#include "platform/Json.h"
#include "platform/ServiceSlot.h"
#include "platform/Types.h"

namespace platform {

namespace {

// Appends one JSON object as a line of its own to "analytics.jsonl" in the folder.
void appendRecord(const std::string& folder, const Json& line) {
  // Without a folder the records are kept in memory only.
  if (folder.empty()) return;
  // The -1 indent puts the object on one line, and line breaks inside strings are escaped, so a
  // record cannot spread over two lines. Invalid UTF-8 is replaced; the default handler would
  // throw.
  if (!appendLine((std::filesystem::path(folder) / "analytics.jsonl").string(),
                  line.dump(-1, ' ', false, Json::error_handler_t::replace))) {
    // Silence is right: a usage record, never the user's data.
  }
}

Json startLine(const std::string& service, const AnalyticsStartConfig& config) {
  Json line = Json::object();
  // This key marks a start record; usage records carry "event" instead.
  line["start"] = service;
  line["appKey"] = config.appKey;
  line["channel"] = config.channel;
  line["reportPolicy"] = config.reportPolicy;
  line["exceptionReporting"] = config.exceptionReporting;
  return line;
}

}  // namespace

RecordingAnalytics::RecordingAnalytics(std::string folder) : folder_(std::move(folder)) {}

// The lock covers both the list and the file, so the two keep the same order. The list comes
// first: an event stays in memory when its write fails, and no exception reaches the caller.
void RecordingAnalytics::event(const std::string& name, const std::string& label, const std::string& eventId) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(AnalyticsEvent{name, label, eventId});
    Json line = Json::object();
    line["event"] = name;
    line["label"] = label;
    line["id"] = eventId;
    appendRecord(folder_, line);
  } catch (...) {
  }
}

void RecordingAnalytics::startFirstService(const AnalyticsStartConfig& config) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    starts_.emplace_back("first", config);
    appendRecord(folder_, startLine("first", config));
  } catch (...) {
  }
}

void RecordingAnalytics::startSecondService(const AnalyticsStartConfig& config) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    starts_.emplace_back("second", config);
    appendRecord(folder_, startLine("second", config));
  } catch (...) {
  }
}

// Gives a copy made under the lock, so the caller can walk it while other threads add events.
std::vector<AnalyticsEvent> RecordingAnalytics::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<std::pair<std::string, AnalyticsStartConfig>> RecordingAnalytics::starts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return starts_;
}

std::shared_ptr<Analytics> analytics() { return serviceSlot<Analytics, RecordingAnalytics>().get(); }

// Has to name the same two template arguments as analytics() to reach the same slot.
void setAnalytics(std::shared_ptr<Analytics> a) { serviceSlot<Analytics, RecordingAnalytics>().set(std::move(a)); }

}  // namespace platform
