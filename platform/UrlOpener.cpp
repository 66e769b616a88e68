// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UrlOpener.h"

#include <cctype>
#include <utility>

#include "platform/ServiceSlot.h"

namespace platform {

bool UrlOpener::canOpen(const std::string&) const { return false; }
bool UrlOpener::open(const std::string&) { return false; }

std::string urlScheme(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    scheme.push_back(static_cast<char>(std::tolower(c)));
  }
  return scheme;
}

bool isWebUrl(const std::string& url) {
  const std::string scheme = urlScheme(url);
  return scheme == "http" || scheme == "https";
}

bool RecordingUrlOpener::canOpen(const std::string& url) const {
  std::lock_guard<std::mutex> lock(mutex_);
  asked_.push_back(url);
  return everything_ ? !url.empty() : isWebUrl(url);
}

bool RecordingUrlOpener::open(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!(everything_ ? !url.empty() : isWebUrl(url))) return false;
  opened_.push_back(url);
  return true;
}

std::vector<std::string> RecordingUrlOpener::opened() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

std::vector<std::string> RecordingUrlOpener::asked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return asked_;
}

void RecordingUrlOpener::setOpensEverything(bool value) {
  std::lock_guard<std::mutex> lock(mutex_);
  everything_ = value;
}

std::shared_ptr<UrlOpener> urlOpener() { return serviceSlot<UrlOpener>().get(); }

void setUrlOpener(std::shared_ptr<UrlOpener> opener) { serviceSlot<UrlOpener>().set(std::move(opener)); }

}  // namespace platform
