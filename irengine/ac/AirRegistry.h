// SPDX-License-Identifier: GPL-3.0-or-later
// The table of air-conditioner protocols: protocol id -> builder, timing
// profile, carrier (and optionally a custom emitter).
//
// How a protocol family joins the encoder
// ---------------------------------------
// 1. Write one file per family in irengine/ac/, say AirFooProtocols.cpp, with
//    the family's member data (constants, value tables, key frames, timing
//    profiles) as constexpr tables and one builder per layout:
//
//        void buildFoo(const FooMember& m, const air_state& s, AirFrames& out);
//
//    A builder only fills frames (out.add(bits) per frame, in sending order);
//    it never writes timings. It may leave out.count at 0 to give no code for
//    a state. out.carrier is preset from the entry and may be changed.
// 2. Give the file a registration function that adds each member:
//
//        void registerFooProtocols(AirProtocolRegistry& r) {
//          for (const FooMember& m : kFooMembers)
//            r.add(airProtocol(m.id, airMemberBuilder(&buildFoo, m),
//                              m.timing, m.carrier));
//        }
//
//    When the profile cannot describe the signal (segments with extra leads,
//    frames that change timing with the state ...), also set `.emit` to a
//    function that writes the frames with AirSignalWriter's primitives.
// 3. Declare the function in AirFamilies.h and call it from
//    registerAirProtocolFamilies() in AirFamilies.cpp: one line per family.
//    (An explicit list, because registration by static objects in a static
//    library can be dropped by the linker.)
//
// add() refuses ids outside the dispatch table and ids already present, so a
// slip shows in the registry tests rather than as a silently missing code.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "irengine/ac/AirFrame.h"
#include "irengine/ac/AirTiming.h"

namespace ir {

// Fills the frames of one state.
using AirBuilder = std::function<void(const air_state&, AirFrames&)>;
// Writes the frames' timings when the profile alone cannot describe them.
using AirEmitter = std::function<void(const AirFrames&, const AirTimingProfile&, AirSignalWriter&)>;

struct AirProtocol {
  uint16_t id = 0;
  AirBuilder build;
  AirTimingProfile timing{};
  uint32_t carrier = 0;
  AirEmitter emit;  // empty: emitAirFrames(timing, ...)
};

inline AirProtocol airProtocol(uint16_t id, AirBuilder build, const AirTimingProfile& timing = {},
                               uint32_t carrier = 0, AirEmitter emit = {}) {
  AirProtocol p;
  p.id = id;
  p.build = std::move(build);
  p.timing = timing;
  p.carrier = carrier;
  p.emit = std::move(emit);
  return p;
}

// A builder over one member's data; `member` must outlive the registry (the
// family's constexpr/static tables do).
template <typename Member>
AirBuilder airMemberBuilder(void (*fn)(const Member&, const air_state&, AirFrames&), const Member& member) {
  const Member* m = &member;
  return [fn, m](const air_state& s, AirFrames& out) { fn(*m, s, out); };
}

// The 346 protocol ids the encoder answers for, ascending.
inline constexpr int kAirDispatchIdCount = 346;
extern const std::array<uint16_t, kAirDispatchIdCount> kAirDispatchIds;
bool airInDispatchTable(int id);

class AirProtocolRegistry {
 public:
  // Adds a protocol; false (nothing added) when the id is not in the dispatch
  // table, is already registered, or the entry has no builder.
  bool add(AirProtocol protocol);
  // The entry of an id, or nullptr.
  const AirProtocol* find(int id) const;
  // Every entry, ascending by id.
  std::span<const AirProtocol> protocols() const { return sorted_; }
  std::vector<uint16_t> ids() const;

 private:
  std::vector<AirProtocol> sorted_;
};

// The registry every family has registered into, built on first use.
const AirProtocolRegistry& airProtocolRegistry();

}  // namespace ir
