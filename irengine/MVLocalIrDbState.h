// SPDX-License-Identifier: GPL-3.0-or-later
// The query state of MVLocalIrDb (private to the facade's sources).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "irengine/IrDbSearchIndex.h"
#include "irengine/MVLocalIrDb.h"

// One candidate remote of a query: a member of a group (match, exact
// match), a serial slot of a variant (model and keyword search).
struct IrDbQueryItem {
  uint8_t kind = 0;
  uint8_t machineType = 0;
  uint8_t source = 0;
  uint16_t group = 0;
  uint16_t position = 0;  // member position, protocol id, sub id or variant key
  uint16_t slot = 0;
  uint32_t keySet = 0;    // exact match: the candidate key set
};

using IrDbToken = ir::IrDbSearchToken;

struct MVLocalIrDb::State {
  // brand selection
  bool selectionComputed = false;
  int matchType = 0;
  int machineType = 0;
  int language = 0;
  std::vector<std::string> brandNumbers;
  std::vector<int> selected;  // ascending brand rows

  int mode = 0;  // 1 match, 2 exact match, 3 keyword search, 4 model search
  bool offline = false;
  bool prepared = false;

  // candidates of modes 1, 2 and 4, in collection order (kind 7, 0, 1)
  std::vector<IrDbQueryItem> items;

  // exact match
  bool exactSet = false;
  std::vector<int32_t> okPairs;
  std::vector<int32_t> wrongPairs;
  int nextKey = 0;
  int exactMachineType = 0;

  // keyword search
  bool tokensSet = false;
  int tokenLanguage = 0;
  std::vector<IrDbToken> tokens;
  // The interface language's kind names the tokens were searched with.
  ir::IrDbKindNames kindNames;
  std::vector<IrDbQueryItem> hits;
};
