// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols made of four-byte groups x x y y (two values, each
// sent twice): 70, 71, 314, 319, 360, 362, 381, 488, 490, 496, 701, 715 and
// 731. Every group is led in by a lead and sent as mark-first bits, least
// significant first, without a trailer; the signal closes with a lead and an
// end mark.
//
// The ordinary code is group A (fan and temperature x, mode y) twice, then a
// separator (mark, space, mark, long gap), then group B (swing and fixed
// bytes) twice; some members repeat group A instead. The swing key and the
// timer send fixed or timer groups in layouts of their own. The builder puts
// the groups in sending order (314, 319, 360, 362 and 381 list A and B of the
// ordinary code once; their layout sends each twice) and names the layout in
// AirFrames::layout; the family's emitter writes each member's leads,
// separators and close for it.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr int kMaxGroups = 4;

struct Pair {
  int32_t mark = 0, space = 0;
};

// Mark, space, mark and the long gap written before a group (gap 0: none).
struct Separator {
  int32_t mark = 0, space = 0, mark2 = 0, gap = 0;
};

// The entries around the groups of one layout.
struct GroupSignal {
  std::array<Pair, kMaxGroups> lead{};       // before group k (after its separator)
  std::array<Separator, kMaxGroups> sep{};   // before group k
  Pair close{};
  int32_t endMark = 0;
  // Members that list each group of the ordinary code once: the number of
  // groups sent (0: one per frame) and the frame each group sends.
  int groups = 0;
  std::array<u8, kMaxGroups> frameOf = {0, 1, 2, 3};
};

enum Layout : u8 {
  kOrdinary,  // the state code
  kRepeated,  // one group sent again and again, a lead before each
  kDirZero,   // the swing key, wind_dir 0
  kDirOther,  // the swing key, other wind_dir values
  kTimer,     // the timer code
  kLayouts,
};

// Lead `l` before every group and as the close.
constexpr GroupSignal plain(Pair l, int32_t endMark) {
  GroupSignal g;
  for (Pair& p : g.lead) p = l;
  g.close = l;
  g.endMark = endMark;
  return g;
}
constexpr GroupSignal withSep(GroupSignal g, int k, Separator s, Pair leadAfter) {
  g.sep[static_cast<size_t>(k)] = s;
  g.lead[static_cast<size_t>(k)] = leadAfter;
  return g;
}
constexpr GroupSignal withLead(GroupSignal g, int k, Pair l) {
  g.lead[static_cast<size_t>(k)] = l;
  return g;
}
constexpr GroupSignal withClose(GroupSignal g, Pair close) {
  g.close = close;
  return g;
}

// What the swing key sends for one wind_dir value.
struct DirCase {
  int16_t x;      // kKeepState: the state's x and y
  u8 y;
  u8 groups;      // 0: the ordinary code
  Layout layout;
};
constexpr int16_t kKeepState = -1;
constexpr DirCase kOrdinaryCode = {kKeepState, 0, 0, kOrdinary};

enum class PowerKey : u8 {
  AnyPower,          // the power key frame for every power value
  ZeroOne,           // only for power 0 and 1
  OffElseModeDown8,  // power 0 sends the frame; other values send y - 8
};

enum class TimerRule : u8 {
  None,
  Hours12,   // n = 16 - (h mod 12); x = n, or low byte of 16 n with power 0
  // q = 1 below an hour, h up to 779 minutes, 12 above; x = 16 - q (power 1)
  // or the low byte of 16 (16 - q) (power 0); other power values keep x
  Clamped,
};

struct GroupMember {
  uint16_t id;
  AirBitTiming bit;
  std::array<GroupSignal, kLayouts> signal;
  // Group A: x = fan code (high nibble, or ORed) with the temperature code, y = mode code.
  AirTable<5> fan;
  bool fanNibble;
  int tempOffset, tempLo, tempHi;  // clamp(temp, lo, hi) - offset
  bool autoTempOne;                // mode 0 sends temperature code 1
  AirTable<5> mode;
  u8 modeBase;
  // Group B: b0 by wind_dir, b1 = b0 (or 00), then y twice; or group A again.
  bool repeatA;                    // the ordinary code is group A three times
  bool listOnce;                   // the ordinary code lists A and B once (the emitter repeats them)
  AirTable<4> bFirst;
  bool bSecondZero;
  bool fanModeClearsB;             // mode 1 keeps only the high nibble of B's first bytes
  u8 bY;
  // Keys.
  PowerKey powerKey;
  AirKeyBytes<2> keys;             // x, y of power off, power on, quick cool, quick hot
  std::array<u8, 4> keyB;          // group B of a key frame (0xFF: keep the byte)
  u8 keyBMask;                     // bit k-1 for AirKeyFrame k
  std::array<DirCase, 5> dir;      // wind_dir 0..3, other
  TimerRule timer;
};

constexpr AirBitTiming bits(int32_t mark0, int32_t mark1, int32_t s0, int32_t s1) {
  return {AirBitCoding::MarkFirst, mark0, s0, mark1, s1, false};
}
constexpr std::array<u8, 4> kKeepB = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr u8 kAllKeys = 0x0F;
constexpr u8 kPowerKeys = 0x03;

// ---- 70, 71: four segments ---------------------------------------------------

constexpr Pair k55 = {3455, 3456};
constexpr std::array<GroupSignal, kLayouts> segmentSignals(int32_t thirdLeadSpace) {
  const GroupSignal three = plain(k55, 886);
  const GroupSignal four = withSep(plain(k55, 886), 2, {3455, 3456, 886, 14609}, {3455, thirdLeadSpace});
  return {four, three, three, three, three};
}
constexpr auto kFanUp = airFanTable(0x2, 0x4, 0x6, 0xF, 0x0);
constexpr auto kModeE8 = airModeTable(0x0E, 0x08, 0x0B, 0x0C, 0x0A, 0x00);
constexpr AirKeyBytes<2> kKeys70 = {{0xF1, 0x06}, {0xF1, 0x06}, {0xFB, 0x0A}, {0xF8, 0x0C}};
constexpr DirCase kDir80 = {0x80, 0x30, 3, kRepeated};

// ---- 314, 319, 360, 362, 381: two groups of headers ---------------------------

constexpr Pair k81 = {3481, 3456};
constexpr std::array<GroupSignal, kLayouts> headerSignals(Pair h1, Pair h, Pair h2, Pair h3, int32_t trailer,
                                                          std::array<Pair, 3> dirPairs,
                                                          std::array<Pair, 3> dirZeroPairs) {
  constexpr int32_t kGap = 14000;
  constexpr int32_t kEnd = 890;
  GroupSignal ordinary =
      withClose(withSep(withLead(plain(h, kEnd), 0, h1), 2, {h.mark, h.space, trailer, kGap}, h2), h3);
  ordinary.groups = 4;
  ordinary.frameOf = {0, 0, 1, 1};
  GroupSignal zero = plain({}, kEnd);
  zero.lead = {Pair{3481, 3430}, dirZeroPairs[0], dirZeroPairs[1], dirZeroPairs[1]};
  zero.close = dirZeroPairs[2];
  GroupSignal other = withLead(plain({3481, 3426}, kEnd), 0, {3481, 3430});
  other.sep[1] = {dirPairs[0].mark, dirPairs[0].space, kEnd, kGap};
  other.sep[2] = {dirPairs[1].mark, dirPairs[1].space, kEnd, kGap};
  other.close = dirPairs[2];
  return {ordinary, ordinary, zero, other, ordinary};
}
constexpr auto kFanDown = airFanTable(6, 4, 2, 0xF, 0);
constexpr std::array<DirCase, 5> dirFrames(u8 x) {
  return {DirCase{0x80, 0x30, 3, kDirZero}, DirCase{x, 0x30, 3, kDirOther}, DirCase{x, 0x30, 3, kDirOther},
          DirCase{x, 0x30, 3, kDirOther}, DirCase{x, 0x30, 3, kDirOther}};
}
constexpr std::array<DirCase, 5> kNoDirFrames = {kOrdinaryCode, kOrdinaryCode, kOrdinaryCode, kOrdinaryCode,
                                                 kOrdinaryCode};
constexpr std::array<DirCase, 5> dirByZero(DirCase zero, DirCase other) { return {zero, other, other, other, other}; }

// ---- 488, 490, 496 ---------------------------------------------------------

constexpr std::array<GroupSignal, kLayouts> signals488() {
  const GroupSignal other = withSep(withSep(plain(k55, 866), 1, {3455, 3456, 886, 14000}, k55), 2,
                                    {3455, 3456, 886, 14000}, k55);
  const GroupSignal state = plain({3404, 3539}, 834);
  return {state, state, plain(k55, 866), other, state};
}
constexpr std::array<GroupSignal, kLayouts> signals490() {
  const GroupSignal state = withSep(plain(k55, 886), 2, {3455, 3456, 886, 14609}, k55);
  const GroupSignal other = withSep(withSep(plain(k55, 886), 1, {3455, 3456, 886, 14609}, k55), 2,
                                    {3455, 3456, 886, 14000}, k55);
  return {state, state, plain(k55, 886), other, state};
}
constexpr std::array<GroupSignal, kLayouts> signals496() {
  constexpr Separator kClose = {3427, 3410, 865, 14000};
  constexpr Pair k52 = {3452, 3455};
  const GroupSignal state = withSep(plain(k55, 866), 2, kClose, k52);
  const GroupSignal other = withClose(withSep(withSep(plain(k55, 865), 1, kClose, k52), 2, kClose, k52), {3455, 3410});
  return {state, state, plain(k55, 845), other, state};
}
constexpr auto kFanNibble = airFanTable(6, 4, 2, 15, 0);
constexpr auto kModeY = airModeTable(14, 8, 11, 12, 10, 0);

// ---- 701, 715, 731 ---------------------------------------------------------

constexpr Pair k01 = {3501, 3438};
constexpr std::array<GroupSignal, kLayouts> signals701() {
  const GroupSignal repeated = plain(k01, 873);
  const GroupSignal state = withSep(repeated, 2, {3501, 3438, 873, 13944}, k01);
  const GroupSignal other = withSep(withSep(repeated, 1, {3501, 3438, 873, 13944}, k01), 2,
                                    {3501, 3438, 873, 13944}, k01);
  return {state, repeated, repeated, other, repeated};
}
constexpr std::array<GroupSignal, kLayouts> signals731() {
  constexpr Pair k00 = {3600, 3431};
  constexpr Pair k50 = {3650, 3455};
  const GroupSignal closing = withClose(plain(k00, 954), {3581, 3500});
  const GroupSignal state = withSep(closing, 2, {3570, 3510, 954, 14000}, k50);
  const GroupSignal other =
      withSep(withSep(plain(k00, 862), 1, {3600, 3431, 862, 14000}, k50), 2, {3600, 3431, 862, 14000}, k50);
  return {state, closing, plain(k00, 862), other, closing};
}
constexpr std::array<DirCase, 5> kDir701 = {
    DirCase{0x80, 0x30, 3, kRepeated}, DirCase{0xA1, 0x32, 3, kRepeated}, DirCase{0xA3, 0x32, 3, kRepeated},
    DirCase{0xA5, 0x32, 3, kRepeated}, DirCase{kKeepState, 0, 3, kRepeated}};
constexpr DirCase kDir02 = {0x02, 0x30, 3, kDirOther};

constexpr std::array<GroupMember, 13> kMembers = {{
    {70, bits(886, 886, 914, 2532), segmentSignals(3455), kFanUp, true, 15, 16, 30, false, kModeE8, 0x00, false, false,
     airDirTable(0x04, 0x00, 0x00, 0x00, 0x00), false, false, 0x36, PowerKey::AnyPower, kKeys70,
     {0x00, 0xFF, 0x36, 0x36}, kAllKeys, dirByZero(kDir80, {0x02, 0x30, 4, kOrdinary}), TimerRule::None},
    {71, bits(886, 886, 914, 2532), segmentSignals(3456), kFanUp, true, 15, 16, 30, false, kModeE8, 0x00, false, false,
     airDirTable(0xF2, 0x92, 0xA2, 0xB2, 0x02), false, true, 0x36, PowerKey::AnyPower, kKeys70,
     {0xA2, 0x02, 0x36, 0x36}, kAllKeys,
     {kDir80, DirCase{0xA1, 0x32, 3, kRepeated}, DirCase{0xA2, 0x32, 3, kRepeated}, DirCase{0xA3, 0x32, 3, kRepeated},
      kOrdinaryCode},
     TimerRule::None},
    {314, bits(870, 870, 846, 2600),
     headerSignals({3455, 3430}, {3455, 3430}, {3455, 3430}, {3455, 3430}, 892, {k55, k55, k55}, {k55, k55, k55}),
     kFanDown, true, 16, 16, 30, false, airModeTable(0xE, 8, 0xB, 0xC, 0xA), 0x00, false, true,
     airDirTable(0x04, 0x00, 0x00, 0x00, 0x00), false, false, 0x36, PowerKey::AnyPower,
     {{0xF1, 0x06}, {0xF1, 0x06}, {0xFA, 0x0A}, {0xF6, 0x0C}}, kKeepB, 0, dirFrames(0x02), TimerRule::None},
    {319, bits(870, 870, 846, 2600),
     headerSignals({3455, 3430}, {3455, 3430}, {3455, 3430}, {3455, 3430}, 892, {k55, k55, k55}, {k55, k55, k55}),
     kFanDown, true, 16, 16, 30, false, airModeTable(0xF, 9, 0xB, 0xC, 0xA), 0x00, false, true,
     airDirTable(0x04, 0x00, 0x00, 0x00, 0x00), false, false, 0x36, PowerKey::AnyPower,
     {{0xF1, 0x07}, {0xF1, 0x07}, {0xFA, 0x0A}, {0xF6, 0x0C}}, kKeepB, 0, dirFrames(0x02), TimerRule::None},
    {360, bits(845, 845, 862, 2600),
     headerSignals({3455, 3456}, {3455, 3456}, {3481, 3426}, {3455, 3456}, 890, {k55, k55, k81}, {k55, k55, k55}),
     kFanDown, true, 15, 16, 30, true, airModeTable(0xE, 8, 0xB, 0xC, 0xA), 0x00, false, true,
     airDirTable(0x00, 0x00, 0x00, 0x00, 0x00), false, false, 0x36, PowerKey::AnyPower,
     {{0xF1, 0x06}, {0xF1, 0x06}, {0xFB, 0x0A}, {0xF7, 0x0C}}, kKeepB, 0, dirFrames(0x20), TimerRule::None},
    {362, bits(871, 871, 791, 2507),
     headerSignals({3335, 3330}, {3335, 3330}, {3355, 3330}, {3355, 3330}, 872, {}, {}), kFanDown, true, 15, 16,
     30, true, airModeTable(0x4E, 0x48, 0x4B, 0x4C, 0x4A, 0x40), 0x00, false, true,
     airDirTable(0x80, 0x80, 0x80, 0x80, 0x80), false, false, 0x76, PowerKey::OffElseModeDown8,
     {{0xF1, 0x46}, {0xF1, 0x46}, {0xFB, 0x4A}, {0xF7, 0x4C}}, kKeepB, 0, kNoDirFrames, TimerRule::None},
    {381, bits(815, 814, 797, 2507),
     headerSignals({3355, 3330}, {3355, 3330}, {3355, 3330}, {3355, 3330}, 872, {k81, k81, k55}, {k81, k81, k55}),
     kFanDown, true, 15, 16, 30, false, airModeTable(0xE, 9, 0xB, 0xC, 0xA), 0x00, false, true,
     airDirTable(0x04, 0x00, 0x00, 0x00, 0x00), false, false, 0x36, PowerKey::AnyPower,
     {{0xF1, 0x06}, {0xF1, 0x06}, {0xFB, 0x0A}, {0xF7, 0x0C}}, {0x10, 0x10, 0xFF, 0xFF}, kPowerKeys,
     dirFrames(0x20), TimerRule::None},
    {488, bits(834, 834, 832, 2616), signals488(), airFanTable(0x60, 0x40, 0x20, 0x20, 0), false, 16, 16, 30, false,
     kModeY, 0x00, true, false, airDirTable(0, 0, 0, 0, 0), false, false, 0, PowerKey::ZeroOne,
     {{0x28, 0x06}, {0x20, 0x06}, {0x2A, 0x0A}, {0x26, 0x0C}}, kKeepB, 0,
     dirByZero({0x80, 0x30, 3, kDirZero}, {0x02, 0x30, 3, kDirOther}), TimerRule::None},
    {490, bits(870, 870, 830, 2600), signals490(), kFanNibble, true, 15, 16, 30, false,
     airModeTable(14, 9, 11, 12, 10, 0), 0x40, false, false, airDirTable(0x04, 0, 0, 0, 0), true, false, 0x76,
     PowerKey::AnyPower, {{0xF1, 0x46}, {0xF1, 0x46}, {0xFB, 0x4A}, {0xF7, 0x4C}}, kKeepB, 0,
     dirByZero({0x80, 0x70, 3, kDirZero}, {0x20, 0x30, 3, kDirOther}), TimerRule::None},
    {496, bits(844, 845, 862, 2600), signals496(), kFanNibble, true, 15, 16, 30, true, kModeY, 0x00, false, false,
     airDirTable(0, 0, 0, 0, 0), true, false, 0x36, PowerKey::AnyPower,
     {{0xF1, 0x06}, {0xF1, 0x06}, {0xFB, 0x0A}, {0xF7, 0x0C}}, kKeepB, 0,
     dirByZero({0x80, 0x30, 3, kDirZero}, {0x20, 0x30, 3, kDirOther}), TimerRule::None},
    {701, bits(873, 873, 875, 2627), signals701(), kFanUp, true, 15, 16, 30, true, kModeE8, 0x00, false, false,
     airDirTable(0xF4, 0xF4, 0xF4, 0xF4, 0xF4), false, false, 0x36, PowerKey::AnyPower,
     {{0xF1, 0x06}, {0xF1, 0x06}, {0xFB, 0x0A}, {0xF7, 0x0C}}, kKeepB, 0, kDir701, TimerRule::Hours12},
    {715, bits(873, 873, 875, 2627), signals701(), kFanUp, true, 15, 16, 30, true, kModeE8, 0x00, false, false,
     airDirTable(0x04, 0x04, 0x04, 0x04, 0x04), false, false, 0x36, PowerKey::AnyPower,
     {{0xF1, 0x06}, {0xF1, 0x06}, {0xFB, 0x0A}, {0xFA, 0x08}}, kKeepB, 0,
     dirByZero({0x80, 0x30, 3, kRepeated}, kDir02), TimerRule::Hours12},
    {731, bits(862, 862, 862, 2592), signals731(), kFanUp, true, 15, 16, 30, true, kModeE8, 0x00, false, false,
     airDirTable(0x04, 0x04, 0x04, 0x04, 0x04), false, false, 0x36, PowerKey::AnyPower,
     {{0x41, 0x06}, {0x41, 0x06}, {0x4B, 0x0A}, {0x47, 0x0C}}, kKeepB, 0,
     dirByZero({0x80, 0x30, 2, kDirZero}, kDir02), TimerRule::Clamped},
}};

void addGroup(AirFrames& out, u8 x, u8 y) { out.add(std::array<u8, 4>{x, x, y, y}); }

void repeatGroup(AirFrames& out, u8 x, u8 y, int times, Layout layout) {
  for (int i = 0; i < times; ++i) addGroup(out, x, y);
  out.layout = layout;
}

// x of the timer group, or the state's x when the rule keeps it.
u8 timerX(TimerRule rule, const air_state& s, int64_t minutes, u8 stateX) {
  const int64_t h = minutes / 60;
  int64_t n = 0;
  if (rule == TimerRule::Hours12) {
    n = 16 - h % 12;
    return s.power == 0 ? airLow8(n * 16) : airLow8(n);
  }
  n = 16 - (minutes < 60 ? 1 : (minutes <= 779 ? h : 12));
  if (s.power == 1) return airLow8(n);
  if (s.power == 0) return airLow8(n * 16);
  return stateX;
}

void buildGroups(const GroupMember& m, const air_state& s, AirFrames& out) {
  const int tempCode = (m.autoTempOne && s.mode == 0) ? 1 : airClamp(s.temp, m.tempLo, m.tempHi) - m.tempOffset;
  const u8 fan = m.fan(s.wind_amount);
  u8 x = m.fanNibble ? static_cast<u8>((fan << 4) | (tempCode & 0x0F)) : static_cast<u8>(fan | tempCode);
  u8 y = static_cast<u8>(m.modeBase | m.mode(s.mode));
  if (s.current_key == airkey::kWindDir) {
    const DirCase& d = m.dir[s.wind_dir < 4 ? s.wind_dir : 4];
    if (d.groups != 0) {
      if (d.x != kKeepState) {
        x = static_cast<u8>(d.x);
        y = d.y;
      }
      repeatGroup(out, x, y, d.groups, d.layout);
      return;
    }
  }
  if (const int64_t minutes = airTimer(s); minutes > 0 && m.timer != TimerRule::None) {
    repeatGroup(out, timerX(m.timer, s, minutes, x), 0x10, 3, kTimer);
    return;
  }
  u8 b0 = m.bFirst(s.wind_dir);
  if (m.fanModeClearsB && s.mode == 1) b0 = static_cast<u8>(b0 & 0xF0);
  std::array<u8, 4> b = {b0, m.bSecondZero ? u8{0} : b0, m.bY, m.bY};
  AirKeyFrame k = airKeyFrame(s);
  if (s.current_key == airkey::kPower) {
    if (m.powerKey == PowerKey::AnyPower) k = AirKeyFrame::PowerOn;
    if (m.powerKey == PowerKey::OffElseModeDown8 && s.power != 0) {
      k = AirKeyFrame::None;
      y = static_cast<u8>(y - 8);
    } else if (m.powerKey == PowerKey::OffElseModeDown8) {
      k = AirKeyFrame::PowerOff;
    }
  }
  if (const auto* key = m.keys.of(k)) {
    x = (*key)[0];
    y = (*key)[1];
    if (((m.keyBMask >> (static_cast<int>(k) - 1)) & 1u) != 0)
      for (size_t i = 0; i < b.size(); ++i)
        if (m.keyB[i] != 0xFF) b[i] = m.keyB[i];
  }
  out.layout = kOrdinary;
  if (m.repeatA) {
    repeatGroup(out, x, y, 3, kOrdinary);
    return;
  }
  addGroup(out, x, y);
  if (!m.listOnce) addGroup(out, x, y);
  out.add(b);
  if (!m.listOnce) out.add(b);
}

void emitGroups(const GroupMember& m, const AirFrames& frames, AirSignalWriter& w) {
  const GroupSignal& g = m.signal[frames.layout < kLayouts ? frames.layout : size_t{kOrdinary}];
  AirFrameTiming t;
  t.bit = m.bit;
  const int n = g.groups > 0 ? g.groups : (frames.count < kMaxGroups ? frames.count : kMaxGroups);
  for (int k = 0; k < n; ++k) {
    const int source = g.frameOf[static_cast<size_t>(k)];
    if (source >= frames.count) break;
    const Separator& sep = g.sep[static_cast<size_t>(k)];
    if (sep.gap != 0) {
      w.mark(sep.mark);
      w.space(sep.space);
      w.mark(sep.mark2);
      w.space(sep.gap);
    }
    w.mark(g.lead[static_cast<size_t>(k)].mark);
    w.space(g.lead[static_cast<size_t>(k)].space);
    w.bits(frames.frame[static_cast<size_t>(source)], t);
  }
  w.mark(g.close.mark);
  w.space(g.close.space);
  w.mark(g.endMark);
}

}  // namespace

void registerDoubledByteGroupProtocols(AirProtocolRegistry& r) {
  for (const GroupMember& m : kMembers) {
    const GroupMember* mp = &m;
    AirEmitter emit = [mp](const AirFrames& f, const AirTimingProfile&, AirSignalWriter& w) { emitGroups(*mp, f, w); };
    r.add(airProtocol(m.id, airMemberBuilder(&buildGroups, m), {}, m.id == 715 ? 37000u : 0u, emit));
  }
}

}  // namespace ir
