// SPDX-License-Identifier: GPL-3.0-or-later
// The four frame fillers some air-conditioner protocols share: the caller lays
// the frame's fixed bytes, a filler adds the state's fields and the check
// bytes in place. They never fail and read nothing outside the frame.
//
// Presets the callers lay before calling:
//   air_fill_frame6:      4D B2 F0 00 00 00 (b2 and b4 are start values)
//   air_fill_frame14:     23 CB 26 01 00 24, the rest 0
//   air_fill_frame14_key: the same as air_fill_frame14
//   air_fill_frame17:     40 00 14 80 43, b7 a member constant, b8 23,
//                         b10 68, the rest 0
#pragma once

#include <cstdint>
#include <span>

#include "model/air_state.h"

namespace ir {

// 6 bytes, complement pairs: fan, temperature, mode and the timer codes;
// b3 = NOT b2, and b5 = NOT b4 unless a timer code sets it.
void air_fill_frame6(std::span<uint8_t, 6> frame, const air_state& s);
// 14 bytes, byte sum in b13.
void air_fill_frame14(std::span<uint8_t, 14> frame, const air_state& s);
// 14 bytes with a key code in b12 and byte sum in b13, then the fixed tails
// of the power and quick keys over b6..b13.
void air_fill_frame14_key(std::span<uint8_t, 14> frame, const air_state& s);
// 17 bytes, nibble sum minus 8 in b16. Reads the protocol id (726 marks power
// off in b14).
void air_fill_frame17(std::span<uint8_t, 17> frame, const air_state& s);

// The same routines under their other names.
inline void air_pack_complement_6(std::span<uint8_t, 6> frame, const air_state& s) { air_fill_frame6(frame, s); }
inline void air_pack_sum_14(std::span<uint8_t, 14> frame, const air_state& s) { air_fill_frame14(frame, s); }
inline void air_pack_sum_14_key(std::span<uint8_t, 14> frame, const air_state& s) { air_fill_frame14_key(frame, s); }
inline void air_pack_nibble_sum_17(std::span<uint8_t, 17> frame, const air_state& s) { air_fill_frame17(frame, s); }

}  // namespace ir
