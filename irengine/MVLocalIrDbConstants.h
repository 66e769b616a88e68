// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed tables of the built-in code database that are part of the program,
// not of the data set: machine types, model ids, test keys, extra-key texts,
// the air-conditioner key-set map and protocol lists.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace ir {

struct IrDbMachineTypeInfo {
  int type;
  std::string_view modelId;   // default model id of the type's remotes
  std::string_view cn;
  std::string_view en;
  std::string_view tw;
  std::string_view keywords;  // comma-separated search synonyms
};

// Rows 0 (Other) to 11 (OTT box); row = machine type.
extern const std::array<IrDbMachineTypeInfo, 12> kIrDbMachineTypeTable;

// Model id of the special (no-screen) air-conditioner remotes, and of camera
// remotes of group source 4.
inline constexpr std::string_view kIrDbSpecialAirModelId = "63e617272d94416e9493cd7c930d3907";
inline constexpr std::string_view kIrDbCameraModelId = "59d9b14a5e9b4f1498e4457ec33dcd9b";
inline constexpr std::string_view kIrDbAuthorId = "11111111111111111111111111111111";

// Short type names of types 1 to 11 (index 0 unused); a brand's remarks.
extern const std::array<std::string_view, 12> kIrDbTypeShortNames;

// Test keys per machine type, in order (at most six).
std::span<const int16_t> irDbTestKeyTypes(int machineType);

// Extra-key texts 1 to 26 of the special remotes; "" for any other index.
std::string_view irDbExtraText(int index);

// Air-conditioner key set of a protocol id (0 for ids outside 680..769).
int irDbAirKeySetIndex(int protocolId);

// Whether an air-conditioner protocol id is valid (1..18, the dispatch ids
// between 19 and 678, 679..769 except 728, 759 and 760).
bool irDbAirProtocolValid(int protocolId);

// Protocol ids whose power key is a single toggle.
bool irDbAirSinglePower(int protocolId);

// Kind-0 key sets that matching and test keys never use.
bool irDbExcludedKeySet(int machineType, int keySetIndex);

// Ascending search over a sorted array: index of value, or -1.
int irDbSortedSearch(std::span<const uint16_t> values, int value);

}  // namespace ir
