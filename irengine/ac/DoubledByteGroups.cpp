// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 488, 490 and 496: four-byte frames X X Y Y (two
// values, each sent twice), every frame behind its own lead, mark-first bits
// least significant first. The state signal repeats the frame (488) or sends
// a frame pair and a second frame pair (490, 496); the swing key sends its
// own layouts, which depend on wind_dir.
//
// The builder lists the frames as they are sent and marks the layout in the
// first frame's unused last storage byte; the member's emitter writes the
// leads, marks and spaces around the frames for that layout.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

enum Layout : u8 { kState = 0, kSwingZero = 1, kSwingOther = 2 };
constexpr size_t kLayoutByte = kAirMaxFrameBytes - 1;

Layout layoutOf(const AirFrames& frames) {
  return frames.count > 0 ? static_cast<Layout>(frames.frame[0].bytes[kLayoutByte]) : kState;
}

struct DoubledMember {
  uint16_t id;
  AirTimingProfile timing;  // frames[0]: the bit coding (its lead unused)
  AirTable<5> fan;          // X high part (488: ORed byte, 490/496: nibble)
  bool fanNibble;
  int tempOffset, tempLo, tempHi;  // X low nibble: clamp(temp) - offset
  bool autoTempOne;                // mode 0 sends temperature nibble 1
  AirTable<5> mode;                // Y
  u8 modeBase;
  bool secondFrame;                // 490/496: a second X X Y Y frame follows
  u8 secondDirZero;                // its first byte for wind_dir 0 (else 0)
  u8 secondY;
  bool powerAnyPower;              // the power key sends the power-on values for any power
  AirKeyBytes<2> keys;
  std::array<u8, 2> swingZero, swingOther;
};

void addDoubled(AirFrames& out, u8 x, u8 y) { out.add(std::array<u8, 4>{x, x, y, y}); }

void buildDoubled(const DoubledMember& m, const air_state& s, AirFrames& out) {
  if (s.current_key == airkey::kWindDir) {
    const auto& v = s.wind_dir == 0 ? m.swingZero : m.swingOther;
    for (int i = 0; i < 3; ++i) addDoubled(out, v[0], v[1]);
    out.frame[0].bytes[kLayoutByte] = s.wind_dir == 0 ? kSwingZero : kSwingOther;
    return;
  }
  const int t = airClamp(s.temp, m.tempLo, m.tempHi) - m.tempOffset;
  const int tempNibble = (m.autoTempOne && s.mode == 0) ? 1 : t;
  const u8 fan = m.fan(s.wind_amount);
  u8 x = m.fanNibble ? static_cast<u8>((fan << 4) | (tempNibble & 0x0F)) : static_cast<u8>(fan | tempNibble);
  u8 y = static_cast<u8>(m.modeBase | m.mode(s.mode));
  AirKeyFrame k = airKeyFrame(s);
  if (m.powerAnyPower && s.current_key == airkey::kPower) k = AirKeyFrame::PowerOn;
  if (const auto* bytes = m.keys.of(k)) {
    x = (*bytes)[0];
    y = (*bytes)[1];
  }
  if (!m.secondFrame) {
    for (int i = 0; i < 3; ++i) addDoubled(out, x, y);
    return;
  }
  addDoubled(out, x, y);
  addDoubled(out, x, y);
  const u8 second0 = s.wind_dir == 0 ? m.secondDirZero : 0x00;
  const std::array<u8, 4> second = {second0, 0x00, m.secondY, m.secondY};
  out.add(second);
  out.add(second);
}

constexpr int32_t kLeadMark = 3455;
constexpr int32_t kLeadSpace = 3456;

void lead(AirSignalWriter& out, int32_t mark = kLeadMark, int32_t space = kLeadSpace) {
  out.mark(mark);
  out.space(space);
}

void sendFrame(AirSignalWriter& out, const AirFrames& frames, int k, const AirFrameTiming& t) {
  if (k < frames.count) out.bits(frames.frame[static_cast<size_t>(k)], t);
}

// Three frames, each behind a lead, then a closing lead and mark.
void threeFrames(AirSignalWriter& out, const AirFrames& frames, const AirFrameTiming& t, int32_t leadMark,
                 int32_t leadSpace, int32_t endMark) {
  for (int k = 0; k < 3; ++k) {
    lead(out, leadMark, leadSpace);
    sendFrame(out, frames, k, t);
  }
  lead(out, leadMark, leadSpace);
  out.mark(endMark);
}

void emit488(const AirFrames& frames, const AirTimingProfile& p, AirSignalWriter& out) {
  const AirFrameTiming& t = p.frameTiming(0);
  switch (layoutOf(frames)) {
    case kState: threeFrames(out, frames, t, 3404, 3539, 834); break;
    case kSwingZero: threeFrames(out, frames, t, kLeadMark, kLeadSpace, 866); break;
    case kSwingOther:
      for (int k = 0; k < 3; ++k) {
        if (k > 0) out.space(14000);
        lead(out);
        sendFrame(out, frames, k, t);
        lead(out);
        out.mark(k < 2 ? 886 : 866);
      }
      break;
  }
}

void emit490(const AirFrames& frames, const AirTimingProfile& p, AirSignalWriter& out) {
  const AirFrameTiming& t = p.frameTiming(0);
  switch (layoutOf(frames)) {
    case kState:
      for (int half = 0; half < 2; ++half) {
        if (half > 0) out.space(14609);
        for (int k = 0; k < 2; ++k) {
          lead(out);
          sendFrame(out, frames, 2 * half + k, t);
        }
        lead(out);
        out.mark(886);
      }
      break;
    case kSwingZero: threeFrames(out, frames, t, kLeadMark, kLeadSpace, 886); break;
    case kSwingOther:
      for (int k = 0; k < 3; ++k) {
        if (k > 0) out.space(k == 1 ? 14609 : 14000);
        lead(out);
        sendFrame(out, frames, k, t);
        lead(out);
        out.mark(886);
      }
      break;
  }
}

// 496 closes a frame pair with mark 3427, space 3410, mark 865 and space 14000.
void close496(AirSignalWriter& out, int32_t firstMark = 3427) {
  out.mark(firstMark);
  out.space(3410);
  out.mark(865);
}

void emit496(const AirFrames& frames, const AirTimingProfile& p, AirSignalWriter& out) {
  const AirFrameTiming& t = p.frameTiming(0);
  switch (layoutOf(frames)) {
    case kState:
      lead(out);
      sendFrame(out, frames, 0, t);
      lead(out);
      sendFrame(out, frames, 1, t);
      close496(out);
      out.space(14000);
      lead(out, 3452, 3455);
      sendFrame(out, frames, 2, t);
      lead(out);
      sendFrame(out, frames, 3, t);
      lead(out);
      out.mark(866);
      break;
    case kSwingZero: threeFrames(out, frames, t, kLeadMark, kLeadSpace, 845); break;
    case kSwingOther:
      for (int k = 0; k < 3; ++k) {
        if (k == 0)
          lead(out);
        else
          lead(out, 3452, 3455);
        sendFrame(out, frames, k, t);
        if (k < 2) {
          close496(out);
          out.space(14000);
        } else {
          close496(out, 3455);
        }
      }
      break;
  }
}

constexpr AirTimingProfile bitsOnly(int32_t mark0, int32_t space0, int32_t mark1, int32_t space1) {
  AirFrameTiming t;
  t.bit = {AirBitCoding::MarkFirst, mark0, space0, mark1, space1, false};
  return AirTimingProfile::single(t);
}

constexpr auto kFanNibble = airFanTable(6, 4, 2, 15, 0);
constexpr auto kModeY = airModeTable(14, 8, 11, 12, 10, 0);

constexpr std::array<DoubledMember, 3> kMembers = {{
    {488, bitsOnly(834, 832, 834, 2616), airFanTable(0x60, 0x40, 0x20, 0x20, 0), false, 16, 16, 30, false, kModeY,
     0x00, false, 0, 0, false, {{0x28, 0x06}, {0x20, 0x06}, {0x2A, 0x0A}, {0x26, 0x0C}}, {0x80, 0x30}, {0x02, 0x30}},
    {490, bitsOnly(870, 830, 870, 2600), kFanNibble, true, 15, 16, 30, false, airModeTable(14, 9, 11, 12, 10, 0),
     0x40, true, 0x04, 0x76, true, {{0xF1, 0x46}, {0xF1, 0x46}, {0xFB, 0x4A}, {0xF7, 0x4C}}, {0x80, 0x70},
     {0x20, 0x30}},
    {496, bitsOnly(844, 862, 845, 2600), kFanNibble, true, 15, 16, 30, true, kModeY, 0x00, true, 0x00, 0x36, true,
     {{0xF1, 0x06}, {0xF1, 0x06}, {0xFB, 0x0A}, {0xF7, 0x0C}}, {0x80, 0x30}, {0x20, 0x30}},
}};

}  // namespace

void registerDoubledByteGroupProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(488, airMemberBuilder(&buildDoubled, kMembers[0]), kMembers[0].timing, 0, &emit488));
  r.add(airProtocol(490, airMemberBuilder(&buildDoubled, kMembers[1]), kMembers[1].timing, 0, &emit490));
  r.add(airProtocol(496, airMemberBuilder(&buildDoubled, kMembers[2]), kMembers[2].timing, 0, &emit496));
}

}  // namespace ir
