// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DeviceProfile.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/DeviceFacts.h"
#include "platform/SystemInfo.h"

namespace platform {

namespace {

struct ProfileSlot {
  std::mutex mutex;
  DeviceProfile profile = DeviceProfile::phone();
};

ProfileSlot& slot() {
  // Allocated once and never deleted, so the slot can still be used while other static objects are
  // destroyed at exit.
  static auto* s = new ProfileSlot();
  return *s;
}

// Each part is the run of digits at its start, and anything after that up to the next dot is
// skipped: "10.2b.3" gives 10, 2, 3. A part without leading digits counts as 0.
std::vector<long long> versionParts(const std::string& text) {
  std::vector<long long> parts;
  size_t i = 0;
  // The "<=" lets an empty text, or the end after a last dot, still yield a part of 0.
  while (i <= text.size()) {
    long long value = 0;
    size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      // Stops adding digits once nine significant ones are held, so a long number cannot overflow;
      // the rest are still stepped over.
      if (value < 100000000) value = value * 10 + (text[j] - '0');
      ++j;
    }
    parts.push_back(value);
    const size_t dot = text.find('.', i);
    if (dot == std::string::npos) break;
    i = dot + 1;
  }
  return parts;
}

}  // namespace

std::string DeviceProfile::resolutionText() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d:%d", static_cast<int>(width), static_cast<int>(height));
  return buffer;
}

int DeviceProfile::compareLevel(const std::string& version) const {
  return compareVersionTexts(platformLevel, version);
}

// Parts compare as numbers and missing ones count as 0, so "9.3" is below "10" and "6" equals
// "6.0.0".
int compareVersionTexts(const std::string& a, const std::string& b) {
  const auto pa = versionParts(a);
  const auto pb = versionParts(b);
  const size_t n = std::max(pa.size(), pb.size());
  for (size_t i = 0; i < n; ++i) {
    const long long x = i < pa.size() ? pa[i] : 0;
    const long long y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

DeviceProfile DeviceProfile::phone() { return DeviceProfile{}; }

DeviceProfile DeviceProfile::smallPhone() {
  DeviceProfile p;
  p.width = 320;
  p.height = 568;
  p.machine = "iPhone6,1";
  p.model = "iPhone";
  return p;
}

DeviceProfile DeviceProfile::pad() {
  DeviceProfile p;
  p.width = 768;
  p.height = 1024;
  p.idiom = Idiom::Pad;
  p.machine = "iPad4,1";
  p.model = "iPad";
  return p;
}

// Keeps the phone's screen and replaces only machine and model, each when a non-empty answer
// exists. If a lookup throws, whatever was set before it stays.
DeviceProfile DeviceProfile::application() {
  DeviceProfile p = phone();
  try {
    if (auto info = systemInfo()) {
      if (auto value = info->valueForName("hw.machine")) {
        std::string text(value->begin(), value->end());
        while (!text.empty() && text.back() == '\0') text.pop_back();
        if (!text.empty()) p.machine = text;
      }
    }
    if (auto facts = deviceFacts()) {
      const std::string model = facts->model();
      if (!model.empty()) p.model = model;
    }
  } catch (...) {
  }
  return p;
}

// Returns a copy made under the lock, so a later setDeviceProfile() does not alter what a caller
// already holds.
DeviceProfile deviceProfile() {
  ProfileSlot& s = slot();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.profile;
}

void setDeviceProfile(const DeviceProfile& profile) {
  ProfileSlot& s = slot();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.profile = profile;
}

}  // namespace platform
