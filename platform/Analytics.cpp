// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Analytics.h"

#include <filesystem>
#include <fstream>

#include "platform/Json.h"
#include "platform/ServiceSlot.h"
#include "platform/Types.h"

namespace platform {

RecordingAnalytics::RecordingAnalytics(std::string folder) : folder_(std::move(folder)) {}

void RecordingAnalytics::event(const std::string& name, const std::string& label) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.emplace_back(name, label);
    if (folder_.empty()) return;
    Json line = Json::object();
    line["event"] = name;
    line["label"] = label;
    std::ofstream out(std::filesystem::path(folder_) / "analytics.jsonl", std::ios::app);
    out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
  } catch (...) {
  }
}

std::vector<std::pair<std::string, std::string>> RecordingAnalytics::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::shared_ptr<Analytics> analytics() { return serviceSlot<Analytics, RecordingAnalytics>().get(); }

void setAnalytics(std::shared_ptr<Analytics> a) { serviceSlot<Analytics, RecordingAnalytics>().set(std::move(a)); }

}  // namespace platform
