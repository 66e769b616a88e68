// SPDX-License-Identifier: GPL-3.0-or-later
// Naming of learned air-conditioner codes: every protocol of the encoder is
// encoded in three panel states, read back as a learned signal and named by
// recognition over the air-conditioner templates.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "model/air_state.h"
#include "platform/Types.h"

namespace irdbgen {

// The three states: power on, auto fan, the temperature-up key; cool 24,
// cool 26 and heat 28 degrees.
std::array<ir::air_state, 3> airNamingStates(uint16_t protocol);

// The code blob of a state, as the panel sends it; nothing when the protocol
// gives no code.
std::optional<Bytes> airCodeBlob(const ir::air_state& state);

struct AirNamingReport {
  size_t protocols = 0;
  size_t named = 0;                   // protocols named in every state they send a code for
  std::vector<std::string> unnamed;   // "id (state n)" of every state left unnamed
  std::vector<std::string> uncoded;   // states the protocol sends no code for
  double share() const { return protocols == 0 ? 0.0 : static_cast<double>(named) / static_cast<double>(protocols); }
};

// Names every protocol of the dispatch table in the three states.
AirNamingReport airNaming();
void printAirNaming(const AirNamingReport& report, std::ostream& out);

}  // namespace irdbgen
