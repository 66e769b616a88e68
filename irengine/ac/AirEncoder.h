// SPDX-License-Identifier: GPL-3.0-or-later
// The air-conditioner encoder: one air_state in, one code blob and a carrier
// out, for any protocol of the registry.
//
// A call runs in three stages: the protocol's builder fills the frames
// (air_frames), the profile or the protocol's emitter turns them into timings
// (air_timings), and the blob writer enciphers them (encode_air_state). The
// stages work on caller-owned values, so nothing is shared between calls.
#pragma once

#include <cstdint>

#include "irengine/IrCodeBlob.h"
#include "irengine/ac/AirFrame.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

// Resets `carrier` to 0 and `timings` to no entries, then, for a registered
// protocol, writes the signal and calls the blob writer once. Returns the
// blob length (read the bytes with ir_blob_data), the writer's error code,
// or 0 when the protocol id is not registered or the protocol gives no code
// for the state (then carrier 0, no timings, blob untouched).
int encode_air_state(const air_state& state, uint32_t& carrier, IrTimingArray& timings, IrBlobBuffer& blob,
                     CodeCipher& cipher = engineCipher());
int encode_air_state(const AirProtocolRegistry& registry, const air_state& state, uint32_t& carrier,
                     IrTimingArray& timings, IrBlobBuffer& blob, CodeCipher& cipher = engineCipher());

// The frames of a state in sending order (count 0 when there is no code).
AirFrames air_frames(const air_state& state);
AirFrames air_frames(const AirProtocolRegistry& registry, const air_state& state);

// The timings of a state as they go to the blob writer (count 0 when there is
// no code). `carrier`, when given, receives the carrier.
IrTimingArray air_timings(const air_state& state, uint32_t* carrier = nullptr);
// The same into a caller's array; returns the entry count.
int air_write_timings(const AirProtocolRegistry& registry, const air_state& state, uint32_t& carrier,
                      IrTimingArray& timings);

}  // namespace ir
