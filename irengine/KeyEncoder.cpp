// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/KeyEncoder.h"

#include <array>
#include <bit>

namespace ir {

namespace {

// The bits of a frame in the order sent.
struct Bits {
  std::array<uint8_t, 64> v{};
  int n = 0;

  // Only the low bit of b is kept, so callers can pass shifted or complemented values unmasked. A
  // bit past the 64th is dropped silently; the longest frame built below has 48.
  Bits& bit(unsigned b) {
    if (n < static_cast<int>(v.size())) v[static_cast<size_t>(n++)] = static_cast<uint8_t>(b & 1);
    return *this;
  }
  // Bits 0 to count-1 of value, least significant first.
  Bits& lsb(unsigned value, int count) {
    for (int i = 0; i < count; ++i) bit(value >> i);
    return *this;
  }
  // Bits count-1 down to 0 of value, most significant first.
  Bits& msb(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) bit(value >> i);
    return *this;
  }
  Bits& repeat(unsigned b, int count) {
    for (int i = 0; i < count; ++i) bit(b);
    return *this;
  }
};

// Writes marks and spaces into the caller's timing array.
class Signal {
 public:
  // Clearing here makes count() cover this signal alone, whatever the caller's array held before.
  explicit Signal(IrTimingArray& timings) : t_(timings) { t_.clear(); }

  void mark(int32_t us) { t_.push(us); }
  void space(int32_t us) { t_.push(-us); }
  void lead(int32_t m, int32_t s) {
    mark(m);
    space(s);
  }
  // Pulse distance: a mark, then a space of s0 for 0 or s1 for 1.
  // `firstMark` (when not 0) replaces the first bit's mark.
  void pulseDistance(const Bits& b, int32_t m, int32_t s0, int32_t s1, int32_t firstMark = 0) {
    for (int i = 0; i < b.n; ++i) {
      // Only bit 0 can get the other mark; its space still follows the bit's value.
      mark(i == 0 && firstMark != 0 ? firstMark : m);
      space(b.v[static_cast<size_t>(i)] ? s1 : s0);
    }
  }
  // Pulse width: a mark of w0 for 0 or w1 for 1, then a space s. The last
  // bit's space is `lastSpace` instead, or left out when that is 0.
  void pulseWidth(const Bits& b, int32_t w0, int32_t w1, int32_t s, int32_t lastSpace) {
    for (int i = 0; i < b.n; ++i) {
      mark(b.v[static_cast<size_t>(i)] ? w1 : w0);
      // The last bit is treated apart so that a gap to the next frame takes the place of its
      // space. With lastSpace 0 the signal ends on a mark.
      if (i < b.n - 1)
        space(s);
      else if (lastSpace != 0)
        space(lastSpace);
    }
  }
  // Bi-phase with halves of t; `oneMarkFirst` says which half is the mark for 1.
  void biPhase(const Bits& b, int32_t t, bool oneMarkFirst) {
    for (int i = 0; i < b.n; ++i) biPhaseBit(b.v[static_cast<size_t>(i)] != 0, t, oneMarkFirst);
  }
  void biPhaseBit(bool one, int32_t t, bool oneMarkFirst) {
    // With oneMarkFirst false, a 1 is a space then a mark and a 0 is a mark then a space. Bits 0,
    // 1 therefore push mark, space, space, mark as four entries; equal neighbours are not joined
    // here.
    if (one == oneMarkFirst) {
      mark(t);
      space(t);
    } else {
      space(t);
      mark(t);
    }
  }
  // A slot of t per bit: a mark for 1, a space for 0.
  void slots(const Bits& b, int32_t t) {
    for (int i = 0; i < b.n; ++i) {
      if (b.v[static_cast<size_t>(i)])
        mark(t);
      else
        space(t);
    }
  }

  int count() const { return t_.count; }

 private:
  IrTimingArray& t_;
};

// Clears the bit before setting it, so the toggle replaces whatever the record holds there:
// withBit(0x20, 5, 0) gives 0x00 and withBit(0x00, 5, 1) gives 0x20.
unsigned withBit(unsigned value, int bit, unsigned b) { return (value & ~(1u << bit)) | ((b & 1u) << bit); }

struct Codes {
  unsigned b1, b2, b3, b4, b5, b6;
};

// A frame sent `times` times with the gap between copies.
template <typename Frame>
void sendRepeated(Signal& s, int times, int32_t gap, Frame frame) {
  for (int k = 0; k < times; ++k) {
    // The gap goes before each copy but the first, so nothing trails the last one.
    if (k > 0) s.space(gap);
    frame();
  }
}

// Writes the timings of a protocol; false when the protocol has no encoder.
bool encodeProtocol(int protocol, const Codes& c, unsigned toggle, Signal& s, int& carrier) {
  // The mask matters because ~ works on the whole unsigned: b1 of 0x12 gives 0xED.
  const unsigned nb1 = ~c.b1 & 0xFF;
  switch (protocol) {
    case 1: {
      s.lead(8947, 4436);
      s.pulseDistance(Bits{}.lsb(c.b3, 8).lsb(c.b4, 8).lsb(c.b1, 8).lsb(c.b2, 8), 574, 534, 1635);
      s.mark(574);
      // What follows this gap is a short closing group without data bits, not a second copy of the
      // frame.
      s.space(39567);
      s.lead(8945, 2220);
      s.mark(574);
      return true;
    }
    case 2:
    case 30:
    case 31: {
      // The three protocols share all pulse lengths and differ in their bits (12, 20 or 15) and in
      // the gap between the two copies.
      Bits b;
      int32_t firstLastSpace = 0;
      if (protocol == 2) {
        b.lsb(c.b1, 7).lsb(c.b3, 5);
        firstLastSpace = 23766;
      } else if (protocol == 30) {
        b.lsb(c.b1, 7).lsb(c.b3, 8).lsb(c.b4, 5);
        firstLastSpace = 24703;
      } else {
        b.lsb(c.b1, 7).lsb(c.b3, 8);
        firstLastSpace = 24712;
      }
      s.lead(2400, 600);
      // The gap is passed as the last bit's space, since a pulse-width frame already ends in one
      // and a separate gap would add a second space entry. The second copy passes 0 and ends on a
      // mark.
      s.pulseWidth(b, 600, 1200, 600, firstLastSpace);
      s.lead(2400, 600);
      s.pulseWidth(b, 600, 1200, 600, 0);
      return true;
    }
    case 3: {
      const Bits b = Bits{}.lsb(c.b3, 8).lsb(c.b1, 8);
      sendRepeated(s, 2, 22090, [&] {
        s.pulseDistance(b, 258, 750, 1760);
        // Pulse distance holds a bit's value in its space, so the last bit needs this mark to end
        // that space. The other pulse-distance protocols close their data the same way.
        s.mark(258);
      });
      return true;
    }
    case 4: {
      carrier = 39200;
      // The toggle replaces bit 5 of b3, the third bit sent. Only the low six bits of b1 are used,
      // giving 14 bits and 28 timings.
      s.biPhase(Bits{}.msb(withBit(c.b3, 5, toggle), 8).msb(c.b1, 6), 840, false);
      return true;
    }
    case 5: {
      // A 1 lasts 1120 longer than a 0, so the gap shrinks by 1120 per set bit and the time up to
      // the closing group stays at 107680. With 16 ones the gap is 35400. Only b3 and b4 are
      // counted, because b1 and its complement always hold eight ones together.
      const int ones = std::popcount((c.b3 & 0xFF) | ((c.b4 & 0xFF) << 8));
      s.lead(4500, 4500);
      s.pulseDistance(Bits{}.lsb(c.b3, 8).lsb(c.b4, 8).lsb(c.b1, 8).lsb(nb1, 8), 560, 560, 1680);
      s.mark(560);
      s.space(53320 - 1120 * ones);
      s.lead(4500, 4500);
      s.mark(560);
      // This space depends on the first data bit, b3's lowest, but with the lengths swapped: 1680
      // for a 0 and 560 for a 1.
      s.space((c.b3 & 1) == 0 ? 1680 : 560);
      s.mark(560);
      return true;
    }
    case 6: {
      s.lead(9000, 4500);
      // The order differs from the other protocols: b4 goes before b3 and b6 before b5, with only
      // five bits taken from b3 and b5.
      s.pulseDistance(Bits{}.lsb(c.b4, 8).lsb(c.b3, 5).lsb(c.b6, 8).lsb(c.b5, 5).lsb(c.b1, 8).lsb(c.b2, 8), 560, 560,
                      1680);
      s.mark(560);
      s.space(23582);
      s.lead(9000, 4500);
      s.mark(560);
      return true;
    }
    case 7:
    case 20:
    case 34: {
      // All three send the same 48 bits. Protocol 20 sends them once and returns early; 7 and 34
      // send them twice.
      const Bits b = Bits{}.lsb(c.b3, 8).lsb(c.b4, 8).lsb(c.b5, 8).lsb(c.b6, 8).lsb(c.b1, 8).lsb(c.b2, 8);
      if (protocol == 20) {
        s.lead(3550, 1680);
        s.pulseDistance(b, 404, 328, 1244);
        s.mark(404);
        return true;
      }
      const bool seven = protocol == 7;
      sendRepeated(s, 2, seven ? 38970 : 20294, [&] {
        s.lead(seven ? 3300 : 3360, 1680);
        s.pulseDistance(b, seven ? 410 : 420, seven ? 410 : 420, seven ? 1230 : 1260);
        s.mark(seven ? 410 : 420);
      });
      return true;
    }
    case 8: {
      const Bits b = Bits{}.lsb(c.b3, 3).lsb(c.b1, 7);
      sendRepeated(s, 3, 14492, [&] {
        s.pulseDistance(b, 502, 525, 1593);
        s.mark(502);
      });
      return true;
    }
    case 9: {
      sendRepeated(s, 2, 20456, [&] {
        s.lead(8200, 4000);
        s.pulseDistance(Bits{}.lsb(c.b3, 8), 500, 500, 1500);
        // The mark of this pair ends the last space of the first byte, and the long space
        // separates the two bytes.
        s.lead(500, 3850);
        s.pulseDistance(Bits{}.lsb(c.b1, 8), 500, 500, 1500);
        s.mark(500);
      });
      return true;
    }
    case 10: {
      // The toggle replaces bit 3 of b3, which is the second bit sent.
      const Bits b = Bits{}.msb(withBit(c.b3, 3, toggle), 5).msb(c.b1, 6);
      sendRepeated(s, 2, 49432, [&] {
        s.pulseDistance(b, 220, 4850, 7330);
        s.mark(220);
      });
      return true;
    }
    case 11: {
      const Bits first = Bits{}.lsb(c.b3, 5).lsb(c.b1, 8).lsb(c.b4, 2);
      // The second frame keeps b3 and inverts b1 and the two bits of b4. The complement of b4
      // needs no mask, as lsb takes just two bits of it.
      const Bits second = Bits{}.lsb(c.b3, 5).lsb(nb1, 8).lsb(~c.b4, 2);
      auto frame = [&](const Bits& b) {
        s.pulseDistance(b, 220, 820, 1870);
        s.mark(220);
      };
      frame(first);
      s.space(45248);
      frame(second);
      // The gap between the two pairs is shorter than the one inside a pair, so sendRepeated with
      // its single gap does not fit.
      s.space(38608);
      frame(first);
      s.space(45248);
      frame(second);
      return true;
    }
    case 12: {
      carrier = 39500;
      Bits b = Bits{}.lsb(c.b3, 3).lsb(c.b1, 8);
      // The number of ones decides the parity bit that follows the 11 data bits.
      int ones = 0;
      for (int i = 0; i < b.n; ++i) ones += b.v[static_cast<size_t>(i)];
      for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < b.n; ++i) {
          const bool one = b.v[static_cast<size_t>(i)] != 0;
          s.mark(one ? 1230 : 410);
          s.space(one ? 410 : 1230);
        }
        // An odd count sends the long mark, making the total of ones even: b3 = 1 with b1 = 2 has
        // two ones and gets the short mark. The gap serves as this bit's space and also follows
        // the fourth copy, so the signal ends on a space.
        s.mark(ones % 2 != 0 ? 1230 : 410);
        s.space(32435);
      }
      return true;
    }
    case 13:
    case 14: {
      const int w = protocol == 13 ? 5 : 6;
      // Both fields are followed by their complements, so half of the 22 or 24 bits are ones and
      // each key's frame lasts equally long.
      const Bits b = Bits{}.lsb(c.b3, w).lsb(c.b1, 6).lsb(~c.b3, w).lsb(nb1, 6);
      const bool thirteen = protocol == 13;
      sendRepeated(s, 2, thirteen ? 37417 : 30426, [&] {
        s.lead(thirteen ? 3263 : 3262, 3246);
        s.pulseDistance(b, thirteen ? 832 : 831, thirteen ? 802 : 803, thirteen ? 2425 : 2427);
        s.mark(thirteen ? 832 : 831);
      });
      return true;
    }
    case 16: {
      const Bits b = Bits{}.lsb(c.b1, 5);
      sendRepeated(s, 2, 61416, [&] {
        s.mark(1081);
        s.space(1081);
        s.mark(1081);
        // The five slots follow the opening mark directly, so a first bit of 1 pushes a second
        // mark entry beside it.
        s.slots(b, 1081);
      });
      return true;
    }
    case 17: {
      const Bits b = Bits{}.lsb(c.b1, 6);
      sendRepeated(s, 4, 26906, [&] {
        s.pulseDistance(b, 480, 1470, 3300);
        s.mark(480);
      });
      return true;
    }
    case 18: {
      const Bits b = Bits{}.msb(c.b3, 8).msb(c.b1, 8);
      s.lead(3000, 3000);
      s.pulseDistance(b, 500, 1500, 2500);
      s.lead(500, 3000);
      s.mark(500);
      s.space(22416);
      s.lead(3000, 3000);
      s.pulseDistance(b, 500, 1500, 2500);
      // The second copy closes with a space of 4000 where the first has 3000, which is why the
      // frame is written out twice.
      s.lead(500, 4000);
      s.mark(500);
      return true;
    }
    case 19: {
      carrier = 56000;
      // The last byte is worked out from b1, and b2 is not read; protocol 36 has the same layout
      // but takes that byte from b2.
      const Bits b = Bits{}.msb(c.b3, 4).msb(c.b1, 8).msb(c.b4, 4).msb(nb1, 8);
      s.lead(3882, 3794);
      s.pulseDistance(b, 559, 898, 1827);
      s.mark(559);
      s.space(24172);
      s.lead(3882, 3794);
      s.pulseDistance(b, 559, 898, 1827);
      return true;
    }
    case 21: {
      const Bits b = Bits{}.lsb(c.b3, 8).lsb(c.b1, 8);
      s.lead(8105, 3960);
      s.pulseDistance(b, 500, 500, 1500);
      s.mark(500);
      s.space(21629);
      // The second copy has no lead: its bits start right after the gap.
      s.pulseDistance(b, 500, 500, 1500);
      s.mark(500);
      return true;
    }
    case 22: {
      carrier = 33000;
      // Four fixed bits 1100 and the toggle come before b1; b3 of the record is not read.
      const Bits b = Bits{}.bit(1).bit(1).bit(0).bit(0).bit(toggle).msb(c.b1, 7);
      sendRepeated(s, 2, 27056, [&] {
        s.pulseDistance(b, 550, 2000, 4550);
        s.mark(550);
      });
      return true;
    }
    case 26: {
      carrier = 41900;
      const Bits b = Bits{}.lsb(c.b3, 3).lsb(c.b1, 7);
      sendRepeated(s, 3, 24152, [&] {
        s.pulseDistance(b, 509, 475, 1495);
        s.mark(509);
      });
      return true;
    }
    case 27: {
      s.lead(3615, 1760);
      s.pulseDistance(Bits{}.lsb(c.b3, 8).lsb(c.b4, 8).lsb(c.b5, 8), 550, 550, 1100);
      // This second lead comes straight after the first 24 bits, and its mark ends their last
      // space.
      s.lead(3615, 1760);
      s.pulseDistance(Bits{}.lsb(c.b1, 8).lsb(c.b2, 8), 550, 550, 1100);
      s.mark(555);
      s.space(43470);
      s.lead(3615, 3615);
      s.mark(550);
      return true;
    }
    case 29: {
      s.lead(3078, 1520);
      s.pulseDistance(Bits{}.lsb(c.b3, 8).lsb(c.b4, 8).lsb(c.b5, 8).lsb(c.b1, 8).lsb(c.b2, 8), 380, 388, 1142);
      s.mark(380);
      s.space(51817);
      s.lead(3078, 3045);
      s.mark(380);
      return true;
    }
    case 32: {
      // The code bytes are split over two frames, b3 and b4 in one, b1 and b2 in the other, each
      // padded with eight zeros and eight ones.
      const Bits a = Bits{}.lsb(c.b3, 8).lsb(c.b4, 8).repeat(0, 8).repeat(1, 8);
      const Bits b = Bits{}.lsb(c.b1, 8).lsb(c.b2, 8).repeat(0, 8).repeat(1, 8);
      // The frames alternate a, b, a, b. Each takes 2 + 64 + 1 = 67 timings, and four of them with
      // three gaps make the 271 of kKeyEncoderMaxEntries; a longer protocol must raise that
      // constant.
      for (int k = 0; k < 4; ++k) {
        if (k > 0) s.space(35208);
        s.lead(8800, 4324);
        s.pulseDistance(k % 2 == 0 ? a : b, 580, 540, 1660, 600);
        s.mark(580);
      }
      return true;
    }
    case 33: {
      s.lead(2550, 840);
      s.biPhase(Bits{}.lsb(c.b3, 4), 420, true);
      // The toggle bit has halves of 840, twice those of the other bits, so it is sent by itself
      // between two runs.
      s.biPhaseBit(toggle != 0, 840, true);
      s.biPhase(Bits{}.lsb(c.b4, 8).lsb(c.b1, 8), 420, true);
      return true;
    }
    case 35: {
      s.lead(8604, 4320);
      s.pulseDistance(Bits{}.lsb(c.b3, 8).lsb(c.b1, 8).lsb(c.b2, 8), 524, 568, 1616);
      s.mark(524);
      s.space(47272);
      s.lead(8604, 2144);
      s.mark(524);
      return true;
    }
    case 36: {
      carrier = 56000;
      const Bits b = Bits{}.msb(c.b3, 4).msb(c.b1, 8).msb(c.b4, 4).msb(c.b2, 8);
      sendRepeated(s, 2, 7710, [&] {
        s.lead(3778, 3638);
        s.pulseDistance(b, 542, 900, 1950);
        s.mark(542);
      });
      return true;
    }
    case 37: {
      const Bits b = Bits{}.lsb(c.b3, 8).lsb(c.b4, 8).lsb(c.b1, 8).lsb(c.b2, 8);
      sendRepeated(s, 2, 43483, [&] {
        s.lead(4346, 4310);
        s.pulseDistance(b, 548, 550, 1616);
        s.mark(548);
      });
      return true;
    }
    case 38: {
      s.lead(4343, 4315);
      s.pulseDistance(Bits{}.lsb(c.b3, 8).lsb(c.b4, 8).lsb(c.b1, 8).lsb(c.b2, 8), 544, 552, 1620);
      s.mark(544);
      s.space(43485);
      s.lead(4343, 4315);
      // The closing group is a lead and one bit with the space of a 0, whatever the key; protocol
      // 37 repeats the whole frame instead.
      s.lead(544, 552);
      s.mark(544);
      return true;
    }
    case 40: {
      carrier = 37400;
      const Bits b = Bits{}.lsb(c.b3, 5).lsb(c.b1, 6).lsb(c.b4, 5).lsb(c.b2, 6);
      sendRepeated(s, 2, 48220, [&] {
        s.lead(3302, 3300);
        s.pulseDistance(b, 813, 815, 2439);
        s.mark(813);
      });
      return true;
    }
    default:
      // 15, 23, 24, 25, 28 and 39 make no code, nor does any number outside 1 to 40.
      return false;
  }
}

}  // namespace

int encode_key_timings(const KeyRecordTable& table, long long keyNumber, int& carrier, int toggle,
                       IrTimingArray& timings) {
  // Both outputs are reset first, so an early return leaves no values of an earlier call.
  carrier = 0;
  timings.clear();
  const KeyRecord* record = table.record(keyNumber);
  if (record == nullptr) return 0;
  const KeyRecord& r = *record;
  const Codes codes{r[1], r[2], r[3], r[4], r[5], r[6]};
  Signal signal(timings);
  int protocolCarrier = 0;
  // Any non-zero toggle counts as 1. Only protocols 4, 10, 22 and 33 read it; the others give the
  // same timings for both values. The carrier is held in a local until encoding succeeds.
  if (!encodeProtocol(r[0], codes, toggle != 0 ? 1u : 0u, signal, protocolCarrier)) {
    timings.clear();
    return 0;
  }
  carrier = protocolCarrier;
  return signal.count();
}

int encode_key(const KeyRecordTable& table, long long keyNumber, int& carrier, int toggle, IrBlobBuffer& blob,
               CodeCipher& cipher) {
  IrTimingArray timings;
  // On failure the blob buffer is not touched, so the caller must check for 0 before reading it.
  if (encode_key_timings(table, keyNumber, carrier, toggle, timings) <= 0) return 0;
  return ir_timings_to_blob(timings, blob, cipher);
}

int encode_key(long long keyNumber, int& carrier, int toggle, IrBlobBuffer& blob, CodeCipher& cipher) {
  // The table is a view returned by value; the temporary lives until this call ends, but the
  // records behind it must stay alive too.
  return encode_key(keyRecordTable(), keyNumber, carrier, toggle, blob, cipher);
}

}  // namespace ir
