// SPDX-License-Identifier: GPL-3.0-or-later
// Signals for the audio dongle tests: a PCM generator that turns mark and
// space durations into what the dongle's input would record, and a
// demodulator that turns the dongle's stereo output back into runs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/SimAudio.h"
#include "platform/Types.h"

namespace fakes {

// A 48 kHz mono square wave: marks at +amplitude, spaces at -amplitude,
// `markSpaceUs` alternating from a mark, with silence (0) before and after.
// Edges fall on the sample nearest to their time, so lengths do not drift.
std::vector<int16_t> squareWavePcm(const std::vector<int32_t>& markSpaceUs, int32_t leadingSilenceUs,
                                   int32_t trailingSilenceUs, int16_t amplitude = 10000);

// The demodulator is the simulated audio platform's own.
using platform::DemodulatedSignal;
using platform::demodulateCarrier;

// Run-length bytes (16 us units, bit 7 for a mark) of alternating durations
// starting with a mark, each rounded to whole units (at most 127 a byte).
Bytes runLengthBytes(const std::vector<int32_t>& markSpaceUs);

// An NEC frame of 32 `bits` (least significant first) as mark and space
// durations: a 9 ms lead mark, a 4.5 ms space, the bits, a stop mark.
std::vector<int32_t> necTimings(uint32_t bits);

// Frame counts the dongle plays for runs of `units` (16 us units), with the
// rounding and the final carry frame of the carrier waveform.
std::vector<int32_t> expectedFrames(const std::vector<int32_t>& units);

}  // namespace fakes
