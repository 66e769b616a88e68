// SPDX-License-Identifier: GPL-3.0-or-later
// Makers of the air-conditioner protocols: the table that says, per protocol
// id of the encoder, which real protocol an independent decoder reads its
// signals as, in how many of three encoded states the temperature and mode
// read back agree, and which makers make that protocol.
//
// A row that agrees in all three states names its makers; each maker gets an
// air-conditioner group of the protocol ids that name it, the most specific
// first (fewest makers sharing the row), then by id.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace irdbgen {

struct AirMakerRow {
  uint16_t protocol = 0;
  std::string decodedAs;
  int statesRead = 0;
  int statesAgree = 0;
  std::vector<std::string> makers;
};

// The rows of the table at `path`. Nothing, with `error` set, when the file
// cannot be read or a row is malformed.
std::optional<std::vector<AirMakerRow>> readAirMakerTable(const std::filesystem::path& path, std::string* error);

// Every row agrees in this many states to name its makers.
inline constexpr int kAirMakerStates = 3;

struct AirMakerGroup {
  std::string maker;               // as the table writes it
  std::vector<uint16_t> members;   // protocol ids, most specific first, then by id
};

// One group per maker of the rows that agree in every state, ordered by
// maker name; a protocol listed twice counts once.
std::vector<AirMakerGroup> airMakerGroups(const std::vector<AirMakerRow>& rows);

// Names of a maker for its brand row.
struct AirMakerNames {
  std::string key;     // folder-style key: lower case, words joined by "_"
  std::string en;
  std::string cn;      // simplified Chinese, empty when none is well known
  std::string tw;      // traditional Chinese
  std::string pinyin;  // of the Chinese name, else the English name in lower case
  // Keys under which the collection may already hold the maker.
  std::vector<std::string> knownKeys;
};

AirMakerNames airMakerNames(const std::string& maker);

}  // namespace irdbgen
