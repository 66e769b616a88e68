// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SentCodeReport.h"

#include <algorithm>

namespace platform {

// Builds a one-line summary of an infrared code and writes it to a stream, listing at most
// kReportedTimings lengths.
std::string describeSentCode(const std::string& emitter, int32_t carrierHz, const std::vector<int32_t>& markSpaceUs) {
  std::string line = emitter + ": sends ";
  line += carrierHz > 0 ? std::to_string(carrierHz) + " Hz" : std::string("unknown carrier");
  line += ", " + std::to_string(markSpaceUs.size()) + (markSpaceUs.size() == 1 ? " timing" : " timings");
  // An empty list ends the line at ", 0 timings", without the colon or the unit.
  if (markSpaceUs.empty()) return line;
  line += ":";
  const size_t shown = std::min(markSpaceUs.size(), kReportedTimings);
  // Even positions are marks: 9000, 4500, 560 reads " +9000 -4500 +560". A ninth length would show
  // only as " ...".
  for (size_t i = 0; i < shown; ++i) line += (i % 2 == 0 ? " +" : " -") + std::to_string(markSpaceUs[i]);
  if (shown < markSpaceUs.size()) line += " ...";
  return line + " (us)";
}

void reportSentCode(std::ostream& out, const std::string& emitter, int32_t carrierHz,
                    const std::vector<int32_t>& markSpaceUs) {
  out << describeSentCode(emitter, carrierHz, markSpaceUs) << std::endl;
}

}  // namespace platform
