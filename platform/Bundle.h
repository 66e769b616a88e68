// SPDX-License-Identifier: GPL-3.0-or-later
// The application's identity and its read-only resources.
#pragma once

#include <optional>
#include <string>

namespace platform {

class Bundle {
 public:
  static Bundle& main();

  std::string bundleIdentifier() const;
  std::string shortVersion() const;
  std::string buildVersion() const;

  // $MORVEK_RESOURCES when set and not empty (made absolute), else the
  // resources/ folder beside the running executable. Read on every call.
  std::string resourcePath() const;
  // resourcePath()/name.type (name alone when type is empty), or nothing when
  // no such file or folder exists or the name is empty.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;

 private:
  Bundle() = default;
};

}  // namespace platform
