// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/irdbgen/AirNaming.h"

#include <cstdio>
#include <ostream>

#include "irengine/IrCodeBlob.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/ac/AirEncoder.h"
#include "irengine/ac/AirFrame.h"
#include "irengine/ac/AirRegistry.h"

namespace irdbgen {

std::array<ir::air_state, 3> airNamingStates(uint16_t protocol) {
  // Value initialization zeroes the fields that the loop does not set, so the states of a protocol
  // differ only in mode and temperature.
  std::array<ir::air_state, 3> states{};
  const std::array<std::pair<uint8_t, uint8_t>, 3> modeAndTemp = {{{4, 24}, {4, 26}, {3, 28}}};
  for (size_t i = 0; i < states.size(); ++i) {
    ir::air_state& s = states[i];
    s.protocol = protocol;
    s.current_key = static_cast<int16_t>(ir::airkey::kTempUp);
    s.power = 1;
    s.mode = modeAndTemp[i].first;
    s.temp = modeAndTemp[i].second;
    s.wind_amount = 0;
  }
  return states;
}

// The encoder also fills in the carrier and the timings, but only the blob is kept. A length of
// zero or less means there is no code.
std::optional<Bytes> airCodeBlob(const ir::air_state& state) {
  uint32_t carrier = 0;
  ir::IrTimingArray timings;
  ir::IrBlobBuffer blob;
  const int len = ir::encode_air_state(state, carrier, timings, blob);
  if (len <= 0) return std::nullopt;
  return ir::ir_blob_data(blob, len);
}

AirNamingReport airNaming() {
  AirNamingReport report;
  MVLocalIrDb facade;
  for (const uint16_t id : ir::kAirDispatchIds) {
    ++report.protocols;
    // Cleared only by a state that has a code but no name; a state without a code leaves it set.
    bool all = true;
    const auto states = airNamingStates(id);
    size_t coded = 0;
    for (size_t i = 0; i < states.size(); ++i) {
      const std::optional<Bytes> blob = airCodeBlob(states[i]);
      const std::string which = std::to_string(id) + " (state " + std::to_string(i + 1) + ")";
      if (!blob) {
        // A mode the protocol does not have sends nothing: nothing to name.
        report.uncoded.push_back(which);
        continue;
      }
      ++coded;
      // An empty name is how recognition reports that it found nothing.
      if (!facade.getIRPName(blob, 2).empty()) continue;
      all = false;
      report.unnamed.push_back(which);
    }
    // The count guards against a protocol without any code, for which the flag is still true. With
    // two states coded and named and the third uncoded, the protocol counts as named.
    if (all && coded > 0) ++report.named;
  }
  return report;
}

void printAirNaming(const AirNamingReport& report, std::ostream& out) {
  // Formatting into a local buffer leaves the caller's stream settings untouched; 7 named of 8
  // prints as "87.5 %".
  char share[32];
  std::snprintf(share, sizeof share, "%.1f %%", 100.0 * report.share());
  out << "air-conditioner protocols named: " << report.named << " / " << report.protocols << " (" << share << ")\n";
  for (const std::string& s : report.unnamed) out << "air-conditioner protocol unnamed: " << s << '\n';
  for (const std::string& s : report.uncoded) out << "air-conditioner protocol without a code: " << s << '\n';
}

}  // namespace irdbgen
