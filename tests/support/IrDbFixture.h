// SPDX-License-Identifier: GPL-3.0-or-later
// Small built-in code database tables made in code, for tests: a builder,
// and one ready-made set covering every collection kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "irengine/CodeCipher.h"
#include "irengine/IrDbTables.h"
#include "irengine/RemoteIdParts.h"

namespace irdbtest {

// Builds tables row by row. Starts with brand row 0 ("Other", id 2475, both
// masks all ones) and the default carrier tables of kinds 1 and 7.
class IrDbBuilder {
 public:
  IrDbBuilder();

  int brand(uint16_t id, uint16_t matchMask, uint16_t remarksMask, std::string number, std::string cn,
            std::string en, std::string tw, std::string pinyin);
  uint32_t keyRecord(ir::KeyRecord record, uint32_t mark);
  uint32_t templateCode(uint8_t templateId, Bytes data, uint32_t mark);
  uint32_t text(std::string cn, std::string en, std::string tw);
  uint16_t serial0(std::string name);  // 1-based index
  uint16_t serial7(std::string name);
  int carrierList7(Bytes list);        // 1-based list number
  int carrierList1(Bytes list);

  // Appends to the (kind, type) collection; returns the index.
  int keySet(int kind, int machineType, ir::IrDbKeySet keys);
  int group(int kind, int machineType, ir::IrDbGroup group);
  int airKeySet(ir::IrDbAirKeySet keys);

  // A kind-7 remote: group (source 3 or 4) with its key set at the same index
  // and sub id 1, 2, ... per (type, brand); one variant with the serial at
  // slot 0 when `serial` is not 0. Returns the group index.
  int remote7(int machineType, int brandIndex, ir::IrDbKeySet keys, int source = 3, uint8_t carrier = 0,
              uint8_t carrierList = 0, uint16_t usedTimes = 0, uint16_t serial = 0);

  ir::IrDbTables& tables() { return t_; }
  ir::IrDbTables build() const { return t_; }

 private:
  ir::IrDbTables t_;
};

// ---- the ready-made fixture ------------------------------------------------

// Brand rows.
inline constexpr int kOther = 0;       // "Other"
inline constexpr int kSony = 1;        // id 100, remarks tv + camera
inline constexpr int kAcme = 2;        // id 200, no remarks bit 1 to 11
inline constexpr int kNameless = 3;    // id 300, no names (pinyin only)
inline constexpr uint16_t kSonyId = 100, kAcmeId = 200, kNamelessId = 300;
std::string brandNumber(int brandIndex);

// Marks shared by two TV key-encoder codes (same signal).
inline constexpr uint32_t kSharedMark = 11;
// Air-conditioner protocols of the fixture's air-conditioner group.
inline const std::vector<uint16_t> kAirProtocols = {1, 21, 680, 742, 746, 769};
// The special remote's id value (kind 3: not a collection id).
inline constexpr uint64_t kSpecialId = 0x3000000000000001ULL;

// The fixture (the special record's block is enciphered with `cipher`):
//  - kind 0 TV (type 1): group 0 (Sony) with key sets 0 and 1, group 1 (Acme)
//    with key set 2; key set 0 has plain 809/807/800, named -101 (text 0),
//    toggle 804 (protocol 4); key sets 0 and 1 share the power mark.
//  - kind 0 projector (type 4): group 0 (Sony), key sets 0 to 4; only key set
//    4 holds the power key.
//  - kind 0 air conditioner: group 0 (Other), protocols kAirProtocols, key
//    sets 0 to 64.
//  - kind 1 set-top box (type 5): group 0 (Sony), key set 0 with 818-822 and
//    no 817, key set 1 the same with 817 (and a carrier list).
//  - kind 7 TV: group 0 (Sony, sub 1, carrier list 1), group 1 (Nameless,
//    sub 1, default carrier index 1); kind 7 camera: group 0 (Sony, source
//    4, seven plain keys), group 1 (Sony, sub 2, source 3).
//  - texts 0 (three languages), 1 (no traditional), 2 (traditional only).
ir::IrDbTables fixtureTables(ir::CodeCipher& cipher = ir::engineCipher());

// Id texts of the fixture's remotes.
std::string id0(int machineType, int group, int position, int brandIndex, int slot = 0);
std::string id1(int machineType, int group, int position, int brandIndex, int slot = 0);
std::string id7(int machineType, uint16_t brandId, int subId, int slot = 0);

}  // namespace irdbtest
