// SPDX-License-Identifier: GPL-3.0-or-later
// The appliance types a user can start finding a remote from, in the two
// sections of the grid: the two large entries (TV, set-top box), then the
// small ones. The smart socket leads the small ones in the Chinese data
// languages only; it and "DIY" set no machine type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Strings.h"

struct DeviceTypeEntry {
  std::string nameKey;    // string-table key of the shown name
  std::string imageName;  // asset name
  std::optional<int32_t> machineType;
};

class DeviceTypeList {
 public:
  // The set-top box: in the simplified-Chinese data language it is located
  // first and offered the TV operators of the city.
  static constexpr int32_t kSetTopBox = 5;
  static constexpr const char* kSocketKey = platform::textKey("插座");
  static constexpr const char* kDiyKey = platform::textKey("DIY");

  // Whether the data language `curLang` (0 simplified, 1 traditional
  // Chinese) offers the smart socket.
  static bool offersSocket(int32_t curLang) { return curLang == 0 || curLang == 1; }

  static std::vector<DeviceTypeEntry> firstSection();
  static std::vector<DeviceTypeEntry> secondSection(int32_t curLang);
};
