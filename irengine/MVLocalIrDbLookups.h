// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in code database in use, and the lookups and record builders
// every operation of the facade shares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "irengine/IrCodeBlob.h"
#include "irengine/IrDbSearchIndex.h"
#include "irengine/IrDbTables.h"
#include "irengine/LocDbRecords.h"
#include "irengine/RemoteIdParts.h"

namespace ir {

// ---- the tables in use ------------------------------------------------------

// The innermost ScopedIrDbTables, else the tables loaded from the bundle's
// irdb.bin on first use (empty when it is missing or refused). The first load
// also installs the key-encoder records for the key encoder.
const IrDbTables& irDbTables();
// Why the bundled resource was accepted or refused (loads it if needed).
IrDbLoadCode irDbLoadCode();
// The keyword search's index of the tables in use, built with them.
const IrDbSearchIndex& irDbSearchIndex();

// Uses `tables` (and their key-encoder records) for its lifetime; nests. For
// tests; not for use across threads.
class ScopedIrDbTables {
 public:
  explicit ScopedIrDbTables(IrDbTables tables);
  ~ScopedIrDbTables();
  ScopedIrDbTables(const ScopedIrDbTables&) = delete;
  ScopedIrDbTables& operator=(const ScopedIrDbTables&) = delete;
  const IrDbTables& tables() const { return *tables_; }

 private:
  std::unique_ptr<IrDbTables> tables_;
  std::unique_ptr<IrDbSearchIndex> index_;
  std::unique_ptr<ScopedKeyRecordTable> keys_;
  const IrDbTables* previous_;
  const IrDbSearchIndex* previousIndex_;
};

// ---- lookups ----------------------------------------------------------------

// The groups of (kind, type) when that collection is present, else nullptr.
const IrDbCollection* irDbCollection(const IrDbTables& t, int kind, int machineType);

// Kind 7: the first group with this machine type, sub id and brand index, or -1.
int irDbFindGroup7(const IrDbCollection& c, int machineType, int subId, int brandIndex);

// The serial index of (group, variant key, slot); 0 when none.
int irDbSerialIndex(const IrDbGroup& group, int variantKey, int slot);

// The LocDbBrand of a brand row, or nullptr past the last row.
std::shared_ptr<LocDbBrand> irDbBrand(const IrDbTables& t, int brandIndex);
// Short type names of the remarks mask's bits 1..11, ascending, comma-joined.
std::string irDbBrandRemarks(uint16_t remarksMask);

// The serial text: the kind's name of `serialIndex` when present, else the
// made-up form "mv<cn|p>02<group><position>[<slot>]".
std::string irDbSerialName(const IrDbTables& t, const RemoteIdParts& parts, int serialIndex);
std::shared_ptr<LocDbMachine> irDbMachine(const IrDbTables& t, const RemoteIdParts& parts, int serialIndex);

// Model id of a machine type and group source.
std::string irDbModelId(int machineType, int source);

// Display text by language: 0 simplified Chinese, 1 traditional, else
// English, with fallbacks; "" past the last row.
std::string irDbDisplayText(const IrDbTables& t, uint32_t index, int language);

// The blob of a kind-1/7 code number, with its mark; nothing for an unknown
// code number or template.
std::optional<Bytes> irDbTemplateCodeBlob(const IrDbTables& t, uint32_t code, uint32_t* mark = nullptr);
// Whether a template's codes store two hexadecimal symbols a byte (the
// templates of more than two symbols).
bool irDbHexFormTemplate(uint16_t templateId);
// The frame text of a template code's data (raw, hex or bit form).
std::string irDbTemplateCodeText(uint8_t templateId, std::span<const uint8_t> data);
// The mark of a code (kind 0: key-encoder marks; else template codes); 0 out
// of range.
uint32_t irDbCodeMark(const IrDbTables& t, int kind, uint32_t code);

// A learned frame of a special remote's opened block: timings in µs (marks
// positive) and the carrier. `empty` for a header that names an empty frame.
struct IrDbSpecialFrame {
  std::vector<int32_t> timings;
  int carrier = 0;
};
// Nothing when there is no (complete, bounded) frame at `offset`; a frame
// that would pass 1,024 timing entries is refused.
std::optional<IrDbSpecialFrame> irDbDecodeSpecialFrame(std::span<const uint8_t> block, size_t offset);

// ---- key builders ---------------------------------------------------------

// How codes of one remote are made.
struct IrDbKeyContext {
  const IrDbTables* tables = nullptr;
  int kind = 0;                 // 0, 1 or 7
  int defaultCarrier = 0;       // index into the kind's carrier table
  const Bytes* carrierList = nullptr;  // per-key carrier indices, or null
  bool randomMarks = false;     // fresh random marks (downloads)
};

// The carrier list and default carrier of a kind-7 group / kind-1 key set.
IrDbKeyContext irDbKeyContext(const IrDbTables& t, int kind, const IrDbGroup* group7, uint16_t carrierWord1);

// `entry` is the key's running index over plain, named, toggle, named toggle.
std::shared_ptr<LocDbIrKey> irDbPlainKey(const IrDbKeyContext& c, const IrDbPlainKey& k, size_t entry);
std::shared_ptr<LocDbIrKey> irDbNamedKey(const IrDbKeyContext& c, const IrDbNamedKey& k, size_t entry, int language);
std::shared_ptr<LocDbIrKey> irDbToggleKey(const IrDbKeyContext& c, const IrDbToggleKey& k, size_t entry);
std::shared_ptr<LocDbIrKey> irDbNamedToggleKey(const IrDbKeyContext& c, const IrDbNamedToggleKey& k, size_t entry,
                                               int language);
std::shared_ptr<LocDbIrKey> irDbAirKey(int keyType, int protocol);

// The test keys of a key set for a machine type, in the test-key order.
std::vector<std::shared_ptr<LocDbIrKey>> irDbTestKeys(const IrDbKeyContext& c, int machineType,
                                                      const IrDbKeySet& keys);
// Air conditioner: one key per test key type the key set holds.
std::vector<std::shared_ptr<LocDbIrKey>> irDbAirTestKeys(const IrDbAirKeySet* keys, int protocol);

}  // namespace ir
