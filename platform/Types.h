// SPDX-License-Identifier: GPL-3.0-or-later
// Value types shared by every layer.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

using Bytes = std::vector<uint8_t>;
using Date = std::chrono::system_clock::time_point;
using Json = nlohmann::ordered_json;
