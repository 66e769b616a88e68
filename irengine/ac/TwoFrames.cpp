// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols sent as two frames with a gap, least significant
// bit first, space-first bits: the 31-bit field frames (84, 248), the frames
// with trailing zero bits (97, 143, 145), the header-then-data pair
// (151 to 154) and the 5-byte frames with three fixed bits (197 to 199, 470);
// 469 is a frame with trailing zero bits too.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Turns an air_state into frames and pairs each builder with a timing profile under a protocol id.
// A builder fills its fields from lookup tables and a clamped temperature, then lets the key frame
// chosen by airKeyFrame replace some or all of them, and writes anything that depends on the
// result, such as a checksum, after that. Two frames come about in one of two ways: this helper
// repeats a single listed frame, while profiles without a repeat rely on the builder to list both.
// Profile and builder therefore have to change together.
constexpr AirTimingProfile twice(const AirFrameTiming& t, int32_t gap) {
  return AirTimingProfile::single(t).repeated(2).withGap(gap);
}

// Maps 16 to 30 degrees onto 0 to 14, so the result fits four bits; 26 gives 10.
unsigned t16(const air_state& s) { return static_cast<unsigned>(airClamp(s.temp, 16, 30) - 16); }

// ---- 84: b0 b1 b2, a 1-bit flag and a 6-bit temperature --------------------

struct Fields84 {
  // Each member holds one field right-aligned in a byte, even the 1-bit flag and the 6-bit temp;
  // build84 sets the widths when it packs them.
  u8 b0, b1, b2, flag, temp;
};

constexpr auto kTiming84 =
    twice(AirFrameTiming::spaceFirst(4800, 2170, 386, 927, 1947, 386, 386).withLastMark(365), 8586);
// Rows are picked by the AirKeyFrame value less one, so their order must follow that enum. The
// temp column uses build84's coding: 0x6 is 32 - 26 and 0xA is 32 - 22.
constexpr std::array<Fields84, 4> kKeys84 = {{
    {0x86, 0x60, 0x2F, 1, 0x1},
    {0x8E, 0x60, 0x2F, 1, 0x3},
    {0x4E, 0x40, 0x2F, 1, 0x6},
    {0x8E, 0x40, 0x2F, 1, 0xA},
}};

// Computes all five fields first, then swaps in a whole key row if there is one, so on a key frame
// nothing from the current fan, direction or temperature is sent.
void build84(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x43, 0x42, 0x41, 0x40, 0x40);
  static constexpr auto kDir = airDirTable(0x0F, 0x1F, 0x2F, 0x3F, 0x0F);
  // Temperature counts down from 32 and is clamped from 20, not 16: 20 sends 12, 26 sends 6 and 30
  // sends 2. The flag is 0 in mode 2 alone.
  Fields84 v{static_cast<u8>(s.mode == 4 ? 0x4E : 0x8E), kFan(s.wind_amount), kDir(s.wind_dir),
             static_cast<u8>(s.mode == 2 ? 0 : 1), static_cast<u8>(32 - airClamp(s.temp, 20, 30))};
  const AirKeyFrame k = airKeyFrame(s);
  // None has to be ruled out first, since subtracting one is only meant for real key values.
  if (k != AirKeyFrame::None) v = kKeys84[static_cast<size_t>(k) - 1];
  AirFrame& f = out.add(31);
  // Fields are packed back to back in sending order, and the widths 8 + 8 + 8 + 1 + 6 must add up
  // to the 31 bits requested above.
  AirBitPacker p(f, false);
  p.put(v.b0, 8);
  p.put(v.b1, 8);
  p.put(v.b2, 8);
  p.put(v.flag, 1);
  p.put(v.temp, 6);
  p.finish();
}

// ---- 248: fields of 8, 8, 7, 3 and 5 bits ----------------------------------

struct Keys248 {
  // Holds just the fields a key frame replaces; the fan field is left out on purpose of the key
  // rows, so it follows the state in every frame.
  u8 b0, field7, temp5;
};

constexpr auto kTiming248 = twice(AirFrameTiming::spaceFirst(3432, 2223, 642, 515, 1640, 617, 617), 8619);
// The last two temp5 values match build248's formula outside auto mode: 0x1A is 0x10 + 10 for 26
// degrees, 0x16 is 0x10 + 6 for 22.
constexpr std::array<Keys248, 4> kKeys248 = {{
    {0x04, 0x70, 0x00},
    {0x06, 0x7F, 0x00},
    {0x0E, 0x7E, 0x1A},
    {0x06, 0x7E, 0x16},
}};

void build248(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x06, 0x1E, 0x16, 0x06, 0x0E, 0x00);
  static constexpr auto kFan = airFanTable(1, 2, 4, 0, 0);
  const bool autoMode = s.mode == 0;
  // Outside auto mode bit 4 of temp5 is set above the four temperature bits, so 26 degrees gives
  // 0x1A; in auto mode the same temperature gives 0x0A and field7 changes to 0x7F.
  Keys248 v{kMode(s.mode), static_cast<u8>(autoMode ? 0x7F : 0x7E), static_cast<u8>((autoMode ? 0 : 0x10) + t16(s))};
  const AirKeyFrame k = airKeyFrame(s);
  if (k != AirKeyFrame::None) v = kKeys248[static_cast<size_t>(k) - 1];
  AirFrame& f = out.add(31);
  AirBitPacker p(f, false);
  p.put(v.b0, 8);
  p.put(0x00, 8);
  p.put(v.field7, 7);
  // Taken from the state and not from v, so a key frame still carries the current fan code. The
  // widths 8, 8, 7, 3 and 5 again make 31.
  p.put(kFan(s.wind_amount), 3);
  p.put(v.temp5, 5);
  p.finish();
}

// ---- 97, 143, 145: bytes and trailing zero bits ----------------------------

struct ZeroTailMember {
  uint16_t id;
  AirTimingProfile timing;
  // Also the index of the partial byte that holds the zero bits, so 7 bytes and 4 bits make a
  // 60-bit frame, 6 and 3 a 51-bit one.
  int bytes;     // data bytes (the frame adds `zeroBits` 0 bits)
  int zeroBits;
  AirTable<5> mode;  // b1
  bool autoTempF;    // auto mode sends temperature nibble F
  AirTable<4> dir;   // b3
  u8 b5;
  // Rows are seven wide; a six-byte member leaves the seventh value zero-initialised, which equals
  // its tail byte.
  AirKeyBytes<7> keys;
  AirTable<5> fan = airFanTable(0x9, 0xB, 0xD, 0x8, 0x0);  // low nibble of b2
  // Must agree with timing: a repeated profile needs one listed frame, while 469 has a separate
  // lead for each frame (5880, then 5800) and so lists two.
  int copies = 1;  // frames listed (the profile sends each with its own lead)
};

constexpr auto kMode143 = airModeTable(0x88, 0x88, 0x82, 0x81, 0x83, 0x80);

constexpr std::array<ZeroTailMember, 4> kZeroTailMembers = {{
    {97, twice(AirFrameTiming::spaceFirst(5964, 1969, 714, 645, 1940, 693, 714), 10193), 7, 4,
     airModeTable(0x88, 0x84, 0x82, 0x88, 0x83, 0x80), true, airDirTable(0x0F, 0x01, 0x01, 0x01, 0x01), 0x20,
     {{0x90, 0x88, 0xB8, 0x01, 0x00, 0x20, 0x00},
      {0x93, 0x88, 0xD8, 0x01, 0x00, 0x20, 0x00},
      {0x93, 0x83, 0x58, 0x01, 0x00, 0x20, 0x00},
      {0x93, 0x88, 0x98, 0x01, 0x00, 0x20, 0x00}}},
    {143, twice(AirFrameTiming::spaceFirst(5900, 1960, 490, 620, 1880, 500, 500), 9700), 6, 3, kMode143, false,
     airDirTable(0x0F, 0x08, 0x08, 0x08, 0x08), 0x00,
     {{0x90, 0x88, 0xD8, 0x08, 0x00, 0x00},
      {0x93, 0x88, 0xD8, 0x08, 0x00, 0x00},
      {0x93, 0x83, 0x58, 0x08, 0x00, 0x00},
      {0x93, 0x81, 0x98, 0x08, 0x00, 0x00}}},
    {145, twice(AirFrameTiming::spaceFirst(5900, 1900, 500, 620, 1880, 500, 500), 9700), 6, 3, kMode143, false,
     airDirTable(0x0E, 0x0C, 0x0D, 0x0A, 0x00), 0x00,
     {{0x90, 0x88, 0xD8, 0x0D, 0x00, 0x00},
      {0x93, 0x88, 0xD8, 0x0D, 0x00, 0x00},
      {0x93, 0x83, 0x58, 0x0D, 0x00, 0x00},
      {0x93, 0x81, 0x98, 0x0D, 0x00, 0x00}}},
    {469,
     AirTimingProfile::single(AirFrameTiming::spaceFirst(5880, 1960, 485, 645, 1880, 464, 464))
         .thenFrame(AirFrameTiming::spaceFirst(5800, 1960, 485, 645, 1880, 464, 464))
         .withGap(9700),
     6, 3, airModeTable(0x88, 0x84, 0x82, 0x81, 0x83, 0x80), false, airDirTable(0x0E, 0x09, 0x0A, 0x0B, 0x00), 0x00,
     {{0x90, 0x88, 0xD8, 0x0A, 0x00, 0x00},
      {0x93, 0x88, 0xD8, 0x0A, 0x00, 0x00},
      {0x93, 0x83, 0x53, 0x0A, 0x00, 0x00},
      {0x93, 0x81, 0x98, 0x0A, 0x00, 0x00}},
     airFanTable(13, 11, 9, 8, 0), 2},
}};

void buildZeroTail(const ZeroTailMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(m.bytes * 8 + m.zeroBits);
  // 0x90 needs both the power key and power 0; being off while another key is pressed still gives
  // 0x93.
  f[0] = (s.current_key == airkey::kPower && s.power == 0) ? 0x90 : 0x93;
  f[1] = m.mode(s.mode);
  // Temperature is inverted: 16 sends 15, 26 sends 5 and 30 sends 1. The auto-mode nibble F is
  // thus the same code as 16 degrees.
  const unsigned temp = (m.autoTempF && s.mode == 0) ? 0xFu : static_cast<unsigned>(31 - airClamp(s.temp, 16, 30));
  // The fan code must stay within four bits, or it would run into the temperature; 26 degrees with
  // fan code 0xB gives 0x5B.
  f[2] = static_cast<u8>((temp << 4) | m.fan(s.wind_amount));
  f[3] = m.dir(s.wind_dir);
  f[5] = m.b5;
  // Key frames cover the data bytes; the zero bits after them stay 0.
  airPutKeyFrame(f, 0, m.keys, airKeyFrame(s));
  f[static_cast<size_t>(m.bytes)] = 0x00;
  // Starts at 1 because the frame built above is the first copy. It runs last so that the copy
  // includes the key frame and the tail.
  for (int i = 1; i < m.copies; ++i) out.add(0) = f;
}

// ---- 151 to 154: a fixed 7-byte header, then 13 bytes ---------------------

struct HeaderDataMember {
  uint16_t id;
  std::array<u8, 7> header;
  u8 c3;
  // Value of c6 when wind_dir is not 0; direction 0 sends 0xF1 for each member.
  u8 c6NotDirZero;
  std::array<std::array<u8, 4>, 4> keys;  // c5 c6 c9 c10 of power off, power on, quick cool, quick hot
};

// Not repeated, because buildHeaderData lists the header and the data as two frames of their own.
constexpr auto kTiming151 = AirTimingProfile::single(AirFrameTiming::spaceFirst(5000, 2000, 410, 620, 1671, 410, 410))
                                .withGap(30300);
constexpr std::array<u8, 7> kHeaderF0 = {0x11, 0xDA, 0x27, 0xF0, 0x0D, 0x00, 0x0F};

// The array size is written by hand: a row too many fails to compile, but a size too large leaves
// a zeroed row that would be registered under id 0.
constexpr std::array<HeaderDataMember, 4> kHeaderDataMembers = {{
    {151, kHeaderF0, 0x00, 0x00,
     {{{0x10, 0x00, 0x68, 0x0A}, {0x11, 0x00, 0x6C, 0x0A}, {0x31, 0x00, 0x20, 0x0A}, {0x41, 0x00, 0x18, 0x0A}}}},
    {152, {0x11, 0xDA, 0x27, 0xF1, 0x0D, 0x00, 0x10}, 0x01, 0x00,
     {{{0x10, 0x00, 0x26, 0x0A}, {0x11, 0x00, 0x2A, 0x0A}, {0x31, 0x00, 0x20, 0x0A}, {0x41, 0x00, 0x18, 0x0A}}}},
    {153, kHeaderF0, 0x00, 0x01,
     {{{0x10, 0x01, 0x2E, 0x0A}, {0x11, 0x01, 0x20, 0x0A}, {0x31, 0x01, 0x20, 0x0A}, {0x41, 0x01, 0x18, 0x0A}}}},
    {154, {0x11, 0xDA, 0x27, 0x0F, 0x0D, 0x00, 0x10}, 0x01, 0x01,
     {{{0x10, 0x01, 0x28, 0x0A}, {0x11, 0x01, 0x2C, 0x0A}, {0x31, 0x01, 0x20, 0x0A}, {0x41, 0x01, 0x18, 0x0A}}}},
}};

void buildHeaderData(const HeaderDataMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x11, 0x61, 0x21, 0x41, 0x31, 0x01);
  static constexpr auto kFan = airFanTable(0x03, 0x05, 0x07, 0x0A, 0x00);
  out.add(m.header);
  AirFrame& c = out.add(13 * 8);
  c[0] = 0x11;
  c[1] = 0xDA;
  c[2] = 0x27;
  c[3] = m.c3;
  c[4] = 0xD3;
  c[5] = kMode(s.mode);
  c[6] = s.wind_dir == 0 ? 0xF1 : m.c6NotDirZero;
  // Twice the degrees above 10: 17 gives 14, 26 gives 0x20 and 30 gives 40. The quick cool rows
  // hold that same 0x20, and 0x18 in the quick hot rows stands for 22.
  c[9] = static_cast<u8>(2 * (airClamp(s.temp, 17, 30) - 10));
  c[10] = kFan(s.wind_amount);
  const AirKeyFrame k = airKeyFrame(s);
  if (k != AirKeyFrame::None) {
    const auto& key = m.keys[static_cast<size_t>(k) - 1];
    c[5] = key[0];
    c[6] = key[1];
    c[9] = key[2];
    c[10] = key[3];
  }
  // Has to come after the key override, since c5, c6, c9 and c10 are part of the sum.
  c[12] = airByteSum(c, 0, 11);
}

// ---- 197, 198, 199: 5 bytes and 3 fixed bits -------------------------------

struct FiveByteMember {
  uint16_t id;
  u8 fixedBits;          // the three bits after b4, first sent in bit 0
  bool oneLayout197;     // 197's mode, b1, b2 and b4 codes (else 198's)
  // When set, the power key selects the PowerOn row whatever s.power holds.
  bool powerAnyValue;    // the power key frame for every power value
  AirKeyBytes<5> keys;
  AirTimingProfile timing = twice(AirFrameTiming::spaceFirst(4746, 1750, 630, 570, 1800, 610, 610), 8350);
  AirTable<4> dir197 = airDirTable(0x6E, 0x62, 0x62, 0x64, 0x60);  // b4 of the 197 layout
};

constexpr std::array<FiveByteMember, 4> kFiveByteMembers = {{
    {197, 0b001, true, true,
     {{0x0B, 0x10, 0xC3, 0x00, 0x62},
      {0x0B, 0x10, 0xC3, 0x00, 0x62},
      {0x0E, 0x10, 0x53, 0x00, 0x62},
      {0x06, 0x10, 0x93, 0x00, 0x62}}},
    {198, 0b000, false, false,
     {{0x0A, 0x00, 0xC0, 0x00, 0x12},
      {0x0B, 0x00, 0xD0, 0x00, 0xD2},
      {0x0F, 0x00, 0x50, 0x00, 0x82},
      {0x07, 0x00, 0x90, 0x00, 0xA2}}},
    {199, 0b011, false, false,
     {{0x0A, 0x00, 0xD0, 0x00, 0x12},
      {0x0B, 0x00, 0xD0, 0x00, 0xD2},
      {0x0F, 0x00, 0x50, 0x00, 0x82},
      {0x07, 0x00, 0x90, 0x00, 0xA2}}},
    {470, 0b001, true, true,
     {{0x0B, 0x10, 0xC3, 0x00, 0x64},
      {0x0B, 0x10, 0xC3, 0x00, 0x64},
      {0x0E, 0x10, 0x53, 0x00, 0x64},
      {0x06, 0x10, 0x93, 0x00, 0x64}},
     twice(AirFrameTiming::spaceFirst(4171, 1781, 610, 590, 1800, 590, 610), 8350),
     airDirTable(0x6E, 0x62, 0x64, 0x66, 0x60)},
}};

// Fills one 43-bit frame in either of two layouts. The key row then covers b0 to b4, and the three
// fixed bits go into the low end of f[5].
void buildFiveByte(const FiveByteMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr auto kMode197 = airModeTable(0xA, 0xA, 0xA, 0x6, 0xE, 0x0);
  static constexpr auto kMode198 = airModeTable(0xB, 0xB, 0xB, 0x7, 0xF, 0x0);
  static constexpr auto kDir198 = airDirTable(0xE, 0x2, 0x2, 0x4, 0x0);
  static constexpr auto kModeBits198 = airModeTable(0x80, 0x80, 0xA0, 0xA0, 0x80, 0x00);
  AirFrame& f = out.add(5 * 8 + 3);
  const unsigned temp = static_cast<unsigned>(31 - airClamp(s.temp, 16, 30));
  f[0] = static_cast<u8>((kFan(s.wind_amount) << 4) | (m.oneLayout197 ? kMode197 : kMode198)(s.mode));
  f[1] = m.oneLayout197 ? 0x10 : 0x00;
  // With 26 degrees the temperature code is 31 - 26 = 5, so this byte is 0x53 in the 197 layout
  // and 0x50 in the other, as in the quick cool rows.
  f[2] = static_cast<u8>((temp << 4) | (m.oneLayout197 ? 0x3 : 0x0));
  // In the 198 layout the direction code fills the low nibble and the mode bits the high one, so
  // the sum cannot carry: 0xE + 0x80 is 0x8E.
  f[4] = m.oneLayout197 ? m.dir197(s.wind_dir) : static_cast<u8>(kDir198(s.wind_dir) + kModeBits198(s.mode));
  AirKeyFrame k = airKeyFrame(s);
  // Runs after airKeyFrame so that it overrides its answer, and before the row is copied.
  if (m.powerAnyValue && s.current_key == airkey::kPower) k = AirKeyFrame::PowerOn;
  airPutKeyFrame(f, 0, m.keys, k);
  f[5] = m.fixedBits;
}

}  // namespace

void registerTwoFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(84, &build84, kTiming84, 0));
  r.add(airProtocol(248, &build248, kTiming248, 0));
  // The member tables have static storage, so a builder bound to a row stays valid after this
  // function returns. A new row is registered here without further code.
  for (const ZeroTailMember& m : kZeroTailMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildZeroTail, m), m.timing, 0));
  for (const HeaderDataMember& m : kHeaderDataMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildHeaderData, m), kTiming151, 0));
  for (const FiveByteMember& m : kFiveByteMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildFiveByte, m), m.timing, 0));
}

}  // namespace ir
