// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/ac/AirEncoder.h"

namespace ir {

namespace {

// Frames of a registered protocol; false when the id is unknown or the
// builder gives no frame.
bool buildFrames(const AirProtocol* p, const air_state& state, AirFrames& frames) {
  if (p == nullptr || !p->build) return false;
  frames.carrier = p->carrier;
  try {
    // A builder that throws may already have added frames; a zero count discards them, so half a
    // signal is never passed on.
    p->build(state, frames);
  } catch (...) {
    frames.count = 0;
  }
  return frames.count > 0;
}

}  // namespace

int air_write_timings(const AirProtocolRegistry& registry, const air_state& state, uint32_t& carrier,
                      IrTimingArray& timings) {
  // Both outputs are cleared before the lookup, so the early return leaves no values from an
  // earlier call.
  carrier = 0;
  timings.count = 0;
  const AirProtocol* p = registry.find(state.protocol);
  AirFrames frames;
  if (!buildFrames(p, state, frames)) return 0;
  AirSignalWriter out(timings);
  try {
    // p cannot be null here, because buildFrames returned true. A protocol without its own emitter
    // uses the common one with its timing profile.
    if (p->emit)
      p->emit(frames, p->timing, out);
    else
      emitAirFrames(p->timing, frames, out);
  } catch (...) {
    // Timings written before the exception are dropped, which also keeps the carrier at 0 below.
    timings.count = 0;
  }
  if (timings.count > 0) carrier = frames.carrier;
  return timings.count;
}

int encode_air_state(const AirProtocolRegistry& registry, const air_state& state, uint32_t& carrier,
                     IrTimingArray& timings, IrBlobBuffer& blob, CodeCipher& cipher) {
  // Returning here leaves blob and cipher untouched when there is no signal.
  if (air_write_timings(registry, state, carrier, timings) <= 0) return 0;
  return ir_timings_to_blob(timings, blob, cipher);
}

int encode_air_state(const air_state& state, uint32_t& carrier, IrTimingArray& timings, IrBlobBuffer& blob,
                     CodeCipher& cipher) {
  return encode_air_state(airProtocolRegistry(), state, carrier, timings, blob, cipher);
}

AirFrames air_frames(const AirProtocolRegistry& registry, const air_state& state) {
  AirFrames frames;
  // A failed build may leave a carrier or partial frame bytes behind, so the caller gets a fresh
  // empty value instead.
  if (!buildFrames(registry.find(state.protocol), state, frames)) frames = AirFrames{};
  return frames;
}

AirFrames air_frames(const air_state& state) { return air_frames(airProtocolRegistry(), state); }

IrTimingArray air_timings(const air_state& state, uint32_t* carrier) {
  IrTimingArray timings;
  uint32_t c = 0;
  air_write_timings(airProtocolRegistry(), state, c, timings);
  if (carrier != nullptr) *carrier = c;
  return timings;
}

}  // namespace ir
