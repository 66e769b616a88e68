// SPDX-License-Identifier: GPL-3.0-or-later
// The air-conditioner operations of the facade: codes from a panel state,
// protocol names of learned codes, per-protocol facts of remote ids, and the
// repair of toggling codes.
#include <algorithm>
#include <array>
#include <set>

#include "irengine/AirRecognitionTable.h"
#include "irengine/IrFrame.h"
#include "irengine/IrRecognise.h"
#include "irengine/IrTemplates.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/ac/AirEncoder.h"
#include "model/MVMachine.h"
#include "net/MVNetUtil.h"

using namespace ir;

namespace {

// Serves both as the machine type and as the bit number tested in a brand's matchMask.
constexpr int kAirMachineType = 2;
constexpr int32_t kAirCodeFunctionType = -9999;

struct ModeMaskRow {
  // An initializer_list does not own its elements. The rows work because they are built in place
  // in a static array, which keeps the lists' storage alive.
  std::initializer_list<uint16_t> ids;
  uint32_t mask;
};

// Protocols that do not know all five modes (bit n = mode n: 0 auto, 1 fan,
// 2 dry, 3 heat, 4 cool); every other protocol knows all of them.
const std::array<ModeMaskRow, 16>& modeMaskRows() {
  // Mask 20 is binary 10100, so protocols 84 and 732 know modes 2 and 4; mask 30 is 11110, every
  // mode but 0.
  static const std::array<ModeMaskRow, 16> rows = {{
      {{53, 54, 58, 405, 443, 692, 715}, 30},
      {{84, 732}, 20},
      {{155, 173, 197}, 26},
      {{185, 242, 500}, 22},
      {{200}, 18},
      {{289, 369}, 14},
      {{320, 438, 472, 484}, 15},
      {{328}, 16},
      {{336}, 6},
      {{467}, 3},
      {{468}, 7},
      {{498}, 21},
      {{507, 508, 509}, 23},
      {{687, 700, 725, 730}, 28},
      {{733, 744, 745, 753}, 29},
      {{755}, 25},
  }};
  return rows;
}

// Gives "" both for an id that is not in the list and for an entry whose name is null.
std::string templateNameIn(std::span<const IrTemplateName> names, uint16_t id) {
  for (const IrTemplateName& n : names) {
    if (n.id == id) return n.name ? std::string(n.name) : std::string();
  }
  return {};
}

std::unique_ptr<IrFrame> recognise(const std::optional<Bytes>& blob, bool air) {
  if (!blob || blob->empty()) return nullptr;
  return ir_recognise(*blob, air);
}

// Symbols of a template's first part (the whole text when it takes the rest).
int firstPartSymbols(const IrFrame& frame) {
  const IrTemplate* tpl = ir_template_find(frame.templateId);
  if (!tpl) return 0;
  const uint16_t n = tpl->parts[0].symbols;
  // kIrFrameLength marks a part without a fixed length, so the count has to come from the frame
  // itself.
  if (n == kIrFrameLength) return static_cast<int>(frame.symbols.size());
  return n;
}

// ---- code repair ----------------------------------------------------------

constexpr std::array<uint16_t, 16> kBitToggleTemplates = {5,   6,   16,  19,  22,  23,  34,  44,
                                                          53,  114, 115, 128, 129, 140, 153, 156};
// Shares no id with kBitToggleTemplates, so a template falls into one group at most.
// fixRemoteIrCode relies on this when it picks a branch by group.
constexpr std::array<uint16_t, 6> kIdToggleTemplates = {45, 46, 84, 85, 125, 126};

bool isBitToggle(uint16_t id) {
  return std::find(kBitToggleTemplates.begin(), kBitToggleTemplates.end(), id) != kBitToggleTemplates.end();
}
bool isIdToggle(uint16_t id) {
  return std::find(kIdToggleTemplates.begin(), kIdToggleTemplates.end(), id) != kIdToggleTemplates.end();
}

// Whether a valid toggle symbol of the frame reads "1".
bool toggleSymbolSet(const IrFrame& frame) {
  const IrTemplate* tpl = ir_template_find(frame.templateId);
  if (!tpl) return false;
  for (int pos : tpl->togglePositionsInText()) {
    // Positions come from the template, while the text may be shorter; positions outside it are
    // skipped and do not count as set.
    if (pos >= 0 && static_cast<size_t>(pos) < frame.symbols.size() && frame.symbols[static_cast<size_t>(pos)] == '1')
      return true;
  }
  return false;
}

struct RepairSlot {
  std::shared_ptr<MVIrKey> key;
  // Shared pointers, so the marks and bytes written by fixRemoteIrCode go straight into these code
  // objects.
  std::vector<std::shared_ptr<MVInfrared>> codes;
  std::unique_ptr<IrFrame> first;
  std::unique_ptr<IrFrame> second;
};

std::optional<Bytes> frameBlob(const IrFrame* frame) {
  if (!frame) return std::nullopt;
  IrBlobBuffer blob;
  const int len = ir_frame_to_blob(frame, blob);
  return ir_blob_data(blob, len);
}

bool repairableKey(const std::shared_ptr<MVIrKey>& key, std::vector<std::shared_ptr<MVInfrared>>& codes) {
  // Accepts only a key with exactly two codes, neither of them an empty or protocol air code, and
  // with no protocol of its own. `codes` is written only on success.
  if (!key || key->_protocol >= 1) return false;
  if (key->_keyType == 815 || key->_keyType == 816 || key->_keyType == -90) return false;
  auto list = key->infrareds();
  if (!list || list->size() != 2) return false;
  for (const auto& c : *list) {
    if (!c || c->_functionType == MVInfrared::kEmptyCodeFunctionType ||
        c->_functionType == MVInfrared::kProtocolAirCodeFunctionType)
      return false;
  }
  codes = *list;
  return true;
}

}  // namespace

// Returns 0 for every failure, which the callers read as "no protocol". The protocol is the id's
// position itself, and it counts only if the id's group lists it among its members.
int MVLocalIrDb::airProtocolOfRemoteId(const std::optional<std::string>& remoteId) {
  try {
    if (!remoteId || remoteId->empty()) return 0;
    const IrDbTables& t = irDbTables();
    const auto parts = parseRemoteId(*remoteId, t.brands);
    if (!parts || parts->kind != 0 || parts->machineType != kAirMachineType) return 0;
    if (parts->brandIndex >= t.brands.size()) return 0;
    const IrDbCollection* air = irDbCollection(t, 0, kAirMachineType);
    if (!air || parts->group >= air->groups.size()) return 0;
    const int protocol = static_cast<int>(parts->position);
    if (!irDbAirProtocolValid(protocol)) return 0;
    const auto& members = air->groups[parts->group].members;
    if (std::find(members.begin(), members.end(), protocol) == members.end()) return 0;
    return protocol;
  } catch (...) {
    return 0;
  }
}

uint32_t MVLocalIrDb::airModeMask(int protocol) {
  if (protocol <= 0) return 0;
  for (const ModeMaskRow& row : modeMaskRows()) {
    for (uint16_t id : row.ids) {
      if (id == protocol) return row.mask;
    }
  }
  // 31 is binary 11111, all five modes; a protocol that has no row ends up here.
  return 31;
}

std::shared_ptr<MVInfrared> MVLocalIrDb::getAirCode(const air_state* state) {
  if (!state) return nullptr;
  try {
    uint32_t carrier = 0;
    IrTimingArray timings;
    IrBlobBuffer blob;
    // Fills the carrier, timings and blob together, so the carrier may be read only after this
    // call.
    const int len = encode_air_state(*state, carrier, timings, blob);
    LocDbInfrared code;
    code.functionType = kAirCodeFunctionType;
    code.freq = static_cast<int32_t>(carrier);
    code.infraredValue = ir_blob_data(blob, len);
    code.remarks = "";
    code.priority = 0;
    code.ir_mark = 0;
    return code.toInfrared(MVNetUtil::newStringId(), static_cast<int16_t>(state->current_key));
  } catch (...) {
    return nullptr;
  }
}

std::string MVLocalIrDb::getIRPName(const std::optional<Bytes>& blob, int machineType) {
  try {
    // One flag picks both the recogniser and the name table, so that a template id is looked up in
    // the table that belongs to it.
    const bool air = machineType == kAirMachineType;
    auto frame = recognise(blob, air);
    if (!frame) return "";
    return templateNameIn(air ? ir_air_template_names() : ir_general_template_names(), frame->templateId);
  } catch (...) {
    return "";
  }
}

bool MVLocalIrDb::isAirRemoteSinglePower(const std::optional<std::string>& remoteId) {
  const int protocol = airProtocolOfRemoteId(remoteId);
  // A remote without a protocol gives 0, which the lower bound turns into false before the lookup
  // is reached.
  return protocol >= 1 && protocol <= 750 && irDbAirSinglePower(protocol);
}

uint32_t MVLocalIrDb::getAirRemoteModeMask(const std::optional<std::string>& remoteId) {
  return airModeMask(airProtocolOfRemoteId(remoteId));
}

std::optional<std::vector<std::string>> MVLocalIrDb::getAirIRPNameAndRemotes(
    const std::optional<Bytes>& blob, const std::optional<std::string>& brandNumber) {
  try {
    auto frame = recognise(blob, true);
    if (!frame) return std::nullopt;
    // The name goes in first, so every later early return still hands the caller a list with the
    // name alone.
    std::vector<std::string> result{templateNameIn(ir_air_template_names(), frame->templateId)};
    if (!brandNumber) return result;

    const IrDbTables& t = irDbTables();
    int brand = -1;
    for (size_t i = 0; i < t.brands.size(); ++i) {
      // The brand must have bit 2 (value 4) set in its matchMask; a brand with the right number
      // but without that bit is passed over.
      if ((t.brands[i].matchMask & (1u << kAirMachineType)) && t.brands[i].number == *brandNumber) {
        brand = static_cast<int>(i);
        break;
      }
    }
    if (brand < 0) return result;

    // Protocols whose recognition row passes, in row order (repeats kept).
    const AirRecognitionTable& table = airRecognitionTable();
    const int s = firstPartSymbols(*frame);
    std::vector<int> candidates;
    for (const AirRecognitionRow& row : table.rows) {
      // The cheap template test comes first; the row's own conditions are checked only for rows
      // that list the recognised template.
      if (std::find(row.templates.begin(), row.templates.end(), frame->templateId) == row.templates.end()) continue;
      if (!airRecognitionRowPasses(table, row, frame->symbols, s)) continue;
      if (irDbAirProtocolValid(row.protocol)) candidates.push_back(row.protocol);
    }
    if (candidates.empty()) return result;

    const IrDbCollection* air = irDbCollection(t, 0, kAirMachineType);
    if (!air) return result;
    int total = 0;
    int lastGroup = -1;
    for (size_t g = 0; g < air->groups.size(); ++g) {
      const IrDbGroup& group = air->groups[g];
      if (group.brandIndex != brand) continue;
      lastGroup = static_cast<int>(g);
      for (int c : candidates) total += static_cast<int>(std::count(group.members.begin(), group.members.end(), c));
    }
    if (total == 0 || lastGroup < 0) return result;
    // Walking the members and not the candidates keeps the ids in member order, and a protocol
    // repeated among the candidates does not repeat its id.
    for (uint16_t member : air->groups[static_cast<size_t>(lastGroup)].members) {
      if (std::find(candidates.begin(), candidates.end(), member) == candidates.end()) continue;
      // The member value becomes the id's position, the same place from which
      // airProtocolOfRemoteId reads the protocol.
      RemoteIdParts parts{0, kAirMachineType, static_cast<uint32_t>(lastGroup), member, 0,
                          static_cast<uint32_t>(brand)};
      result.push_back(formatRemoteId(parts));
    }
    return result;
  } catch (...) {
    return std::nullopt;
  }
}

void MVLocalIrDb::fixRemoteIrCode(const std::shared_ptr<MVRemote>& remote) {
  if (!remote) return;
  // An exception ends the repair silently; keys already handled before it keep their changes.
  try {
    auto machine = remote->machine();
    if (machine && machine->_machineType == kAirMachineType) return;
    auto keys = remote->keys();
    if (!keys || keys->empty()) return;

    // Recognise both codes of every key that may toggle.
    std::vector<RepairSlot> slots;
    for (const auto& key : *keys) {
      RepairSlot slot;
      if (!repairableKey(key, slot.codes)) continue;
      slot.key = key;
      slot.first = recognise(slot.codes[0]->_infraredValue, false);
      if (slot.codes[1]->_infraredValue && !slot.codes[1]->_infraredValue->empty())
        slot.second = recognise(slot.codes[1]->_infraredValue, false);
      // After the swap a null `first` means that neither code was recognised, so the later steps
      // need to test `second` only for a missing partner.
      if (!slot.first) std::swap(slot.first, slot.second);
      slots.push_back(std::move(slot));
    }

    // How the remote toggles: 3 when both halves of the 22/23 pair occur
    // (the toggle is by template), 4 when toggling templates are mixed.
    bool toggling = false;
    // 0 is the start, 1 means template 22 was seen, 2 template 23. Templates 22 then 23 lead
    // through 1 to 3; 22 then 5 lead through 1 to 4, which no later frame changes.
    int state = 0;
    auto classify = [&](const IrFrame* f) {
      if (!f) return;
      const uint16_t id = f->templateId;
      // Frames that do not toggle are ignored, so ordinary keys do not affect how the remote is
      // classified.
      if (!isBitToggle(id) && !isIdToggle(id)) return;
      toggling = true;
      if (id == 22) {
        if (state == 0) state = 1;
        else if (state == 2) state = 3;
      } else if (id == 23) {
        if (state == 0) state = 2;
        else if (state == 1) state = 3;
      } else if (state != 0) {
        state = 4;
      }
    };
    // All slots are classified before any is edited, because the toggling method chosen for one
    // key depends on the templates of the whole remote.
    for (const RepairSlot& slot : slots) {
      classify(slot.first.get());
      classify(slot.second.get());
    }
    if (!toggling || state == 4) return;

    // Captures `state` by value, so it has to be created after the classification loop has
    // finished.
    auto otherForm = [state](const IrFrame* f, int& out) {
      return state == 3 ? ir_frame_toggle_by_id(f, out) : ir_frame_toggle_bits(f, out);
    };

    for (RepairSlot& slot : slots) {
      const IrFrame* f = slot.first.get();
      const IrFrame* g = slot.second.get();
      if (!f) continue;
      int out = 1;
      bool decided = false;
      std::optional<Bytes> written;
      if (g && f->templateId == g->templateId && isBitToggle(f->templateId)) {
        // Two identical codes: the second is replaced by the toggled form of the first.
        if (ir_frame_equal(f, g)) {
          auto toggled = otherForm(f, out);
          written = frameBlob(toggled.get());
          decided = true;
        } else if (ir_frame_equal_ignoring_toggles(f, g)) {
          // The codes already differ in their toggle symbols alone, so the bytes stay and only the
          // marks are set. A first frame with its toggle at 1 gives out 0, hence "B" for the first
          // code and "A" for the second.
          out = toggleSymbolSet(*f) ? 0 : 1;
          decided = true;
        }
      } else if (g && f->templateId == g->templateId && isIdToggle(f->templateId)) {
        if (ir_frame_equal(f, g)) {
          const uint16_t id = f->templateId;
          // Ids 46, 85 and 126 give 0; the other members of kIdToggleTemplates, 45, 84 and 125,
          // give 1.
          out = (id == 46 || id == 85 || id == 126) ? 0 : 1;
          decided = true;
        }
      } else if (!g && isBitToggle(f->templateId)) {
        auto toggled = otherForm(f, out);
        written = frameBlob(toggled.get());
        decided = true;
      } else if (!g && isIdToggle(f->templateId)) {
        // These templates are toggled by id whatever `state` says, so otherForm is not used.
        auto toggled = ir_frame_toggle_by_id(f, out);
        written = frameBlob(toggled.get());
        decided = true;
      }
      // Keys whose two frames have different templates, or differ in more than the toggle, reach
      // this point undecided and keep their bytes and remarks.
      if (!decided) continue;
      // The two codes take opposite marks, so that presses alternate.
      slot.codes[0]->_remarks = out == 1 ? "A" : "B";
      slot.codes[1]->_remarks = out == 1 ? "B" : "A";
      // Stays unset where the existing bytes are to be kept; then only the remarks change.
      if (written) slot.codes[1]->_infraredValue = std::move(written);
    }
  } catch (...) {
  }
}
