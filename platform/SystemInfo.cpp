// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemInfo.h"

#include <sys/utsname.h>

#include <fstream>
#include <string>
#include <utility>

#include "platform/ServiceSlot.h"

namespace platform {

namespace {

// Answers a named system value with the bytes of one uname() field, asked afresh on each query.
// The hardware model is the exception: it comes from a sysfs file first and uses the machine field
// when that gives nothing.
Bytes bytesOf(const char* text) {
  std::string s(text);
  return Bytes(s.begin(), s.end());
}

std::optional<Bytes> dmiProductName() {
  std::ifstream in("/sys/class/dmi/id/product_name");
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  // A blank product name counts as absent, so hw.model gets the machine field, not empty bytes.
  if (line.empty()) return std::nullopt;
  return Bytes(line.begin(), line.end());
}

}  // namespace

std::optional<Bytes> SystemInfo::valueForName(std::string_view name) const {
  struct utsname names {};
  // This runs before the name is looked at, so a failing uname() leaves even hw.model unanswered.
  if (uname(&names) != 0) return std::nullopt;
  if (name == "hw.machine") return bytesOf(names.machine);
  if (name == "hw.model") {
    if (auto product = dmiProductName()) return product;
    return bytesOf(names.machine);
  }
  if (name == "kern.ostype") return bytesOf(names.sysname);
  if (name == "kern.osrelease") return bytesOf(names.release);
  if (name == "kern.version") return bytesOf(names.version);
  if (name == "kern.hostname") return bytesOf(names.nodename);
  return std::nullopt;
}

std::shared_ptr<SystemInfo> systemInfo() { return serviceSlot<SystemInfo>().get(); }

void setSystemInfo(std::shared_ptr<SystemInfo> info) { serviceSlot<SystemInfo>().set(std::move(info)); }

}  // namespace platform
