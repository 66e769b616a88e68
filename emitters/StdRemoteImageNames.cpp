// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/StdRemoteImageNames.h"

#include <array>

// Turns a symbol type into its image name through a table in type order: type n sits at index n -
// 1, so 1 gives the first name, 26 the last, and 0 or 27 nothing.
std::optional<std::string> stdRemoteImageName(int64_t type) {
  using namespace emitters::images;
  static constexpr std::array<const char*, 26> kNames = {
      kStdTv,       kStdBox,     kStdAir,      kStdOther,        kStdPower,      kStdSecondPower, kStdSwitchRemote,
      kStdUp,       kStdDown,    kStdLeft,     kStdRight,        kStdTempAdd,    kStdTempDown,    kStdMode,
      kStdWindVelocity, kStdHome, kStdBack,    kStdPause,        kStdAdd,        kStdRemove,      kStdMenu,
      kStdMute,     kStdVoice,   kStdFunction, kStdSignal,       kStdSetting};
  if (type < 1 || type > static_cast<int64_t>(kNames.size())) return std::nullopt;
  return std::string(kNames[static_cast<size_t>(type - 1)]);
}
