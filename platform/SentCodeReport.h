// SPDX-License-Identifier: GPL-3.0-or-later
// One line telling a developer that a simulated emitter was asked to send an
// infrared code, without any protocol: the emitter, the carrier and the
// first mark and space lengths, so that a key press can be followed to the
// emitter when no real one is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

inline constexpr size_t kReportedTimings = 8;

// "<emitter>: sends 38000 Hz, 68 timings: +9000 -4500 +560 -560 ... (us)";
// a carrier of 0 or less reads "unknown carrier". Marks are signed +,
// spaces -, starting with a mark.
std::string describeSentCode(const std::string& emitter, int32_t carrierHz, const std::vector<int32_t>& markSpaceUs);

// The description and a line break on `out`, flushed.
void reportSentCode(std::ostream& out, const std::string& emitter, int32_t carrierHz,
                    const std::vector<int32_t>& markSpaceUs);

}  // namespace platform
