// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocol 750: four bytes CD AC t m sent three times, as
// the bytes, their complements and the bytes again, each behind its own
// lead; the sleep key and the timer add a second group CD AC x y sent the
// same way (six frames).
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;
using Group = std::array<u8, 4>;

void addThrice(AirFrames& out, const Group& g) {
  out.add(g);
  out.add(Group{airNot(g[0]), airNot(g[1]), airNot(g[2]), airNot(g[3])});
  out.add(g);
}

// 16 x temp - 7 (the temperature less one in bits 4-7, 9 in bits 0-3).
u8 tempCode750(int temp) {
  if (temp < 17) return 0x09;
  if (temp > 30) return 0xE9;
  return static_cast<u8>(16 * temp - 7);
}

void build750(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(2, 3, 4, 1, 0);
  static constexpr auto kMode = airModeTable(0, 9, 4, 12, 5, 0);
  static constexpr auto kDir = airDirTable(0x40, 0xE0, 0xC0, 0x50, 0x00);
  static constexpr AirKeyBytes<2> kKeys = {{0x8B, 0x41}, {0x85, 0x41}, {0x99, 0x46}, {0x59, 0x4D}};  // b2 b3
  Group b = {0xCD, 0xAC, tempCode750(s.temp), 0x00};
  Group e = {0xCD, 0xAC, 0x00, 0x00};
  const u8 high = static_cast<u8>(b[2] & 0xF0);
  b[3] = static_cast<u8>(((kFan(s.wind_amount) + kMode(s.mode)) & 0x0F) + kDir(s.wind_dir));
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    b[2] = (*v)[0];
    b[3] = (*v)[1];
  }
  bool second = false;
  if (s.current_key == airkey::kSleep) {
    second = true;
    if (s.sleep == 0) {
      b[2] = high;
      e[2] = 0x0E;
      e[3] = 0x8F;
    } else if (s.sleep == 1) {
      b[2] = static_cast<u8>(high + 7);
      e[2] = 0x9E;
      e[3] = 0x8F;
    }
  } else if (const int64_t t = airTimer(s); t > 0) {
    second = true;
    b[2] = static_cast<u8>(high + 7);
    const u8 flag = s.power == 1 ? 6 : (s.power == 0 ? 2 : 0);
    e[2] = static_cast<u8>(airLow8((t / 60) * 16) | flag);
    e[3] = airLow8(143 - t % 60);
  }
  addThrice(out, b);
  if (second) addThrice(out, e);
}

}  // namespace

void registerByteComplementByteProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(750, &build750,
                    AirTimingProfile::single(AirFrameTiming::markFirst(8469, 4245, 560, 485, 1395, 560)).withGap(20600)));
}

}  // namespace ir
