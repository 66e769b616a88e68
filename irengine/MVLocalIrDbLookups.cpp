// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/MVLocalIrDbLookups.h"

#include <cstdio>
#include <mutex>

#include "irengine/CodeCipher.h"
#include "irengine/IrFrame.h"
#include "irengine/IrTemplates.h"
#include "irengine/KeyEncoder.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "platform/Bundle.h"
#include "platform/MappedFile.h"

namespace ir {

// ---- the tables in use ------------------------------------------------------

namespace {

// Loads the code database once, lets a scoped set of tables stand in for it, and turns its rows
// into the records callers use. Table access goes first to the innermost scope and otherwise to
// the bundle's copy, which is read on first demand. The lookups take the tables as an argument and
// answer a bad index with null, zero, empty text or a fallback. The key builders start from a
// context that fixes the kind and carriers, then make each code through the key encoder for kind 0
// or through a stored template for the other kinds. Learned frames of special remotes are decoded
// separately, straight from their byte block.
struct Loaded {
  IrDbTables tables;
  IrDbSearchIndex index;
  IrDbLoadCode code = IrDbLoadCode::Missing;
};

// The lambda catches everything, so call_once counts a failed load as done: it is not tried again,
// and later calls see empty tables with the failure code. Concurrent first callers wait until the
// one load has finished.
Loaded& loaded() {
  static Loaded l;
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      auto path = platform::Bundle::main().pathForResource("irdb", "bin");
      if (!path) return;
      // Read where it lies: the tables take what they keep, and no buffer
      // of the file's size is filled first.
      const platform::MappedFile file(*path);
      // Returning early leaves the code at its initial Missing, the same result as when the bundle
      // has no such resource.
      if (file.empty()) return;
      LoadResult r = loadIrDb(file.bytes());
      l.code = r.code;
      if (r.ok()) {
        l.tables = std::move(r.tables);
        // Built from l.tables, where the data now lives, because r.tables has just been moved
        // from. The key records on the next line are taken from there for the same reason.
        l.index = IrDbSearchIndex(l.tables);
        installKeyRecordTable(KeyRecordTable(std::span<const KeyRecord>(l.tables.keyRecords)));
      }
    } catch (...) {
      // An exception can arrive after the code or the tables were already set, so all three are
      // put back together; otherwise the code could report success beside half-built data.
      l.tables = IrDbTables{};
      l.index = IrDbSearchIndex{};
      l.code = IrDbLoadCode::Missing;
    }
  });
  return l;
}

// Both pointers are set and restored together, and a non-null gScoped implies a non-null
// gScopedIndex. They are plain globals without a lock.
const IrDbTables* gScoped = nullptr;
const IrDbSearchIndex* gScopedIndex = nullptr;

}  // namespace

const IrDbTables& irDbTables() {
  // While a scope is active this returns before loaded(), so the bundle is not read on its
  // account.
  if (gScoped) return *gScoped;
  return loaded().tables;
}

// Ignores any active scope: it tells about the bundled resource even while other tables are in
// use.
IrDbLoadCode irDbLoadCode() { return loaded().code; }

const IrDbSearchIndex& irDbSearchIndex() {
  // Tests gScoped rather than gScopedIndex, so tables and index come from the same source.
  if (gScoped) return *gScopedIndex;
  return loaded().index;
}

// The tables are on the heap so that their address stays fixed for the index, the key records and
// the global pointer. index_ reads *tables_, so tables_ must remain declared before it in the
// class.
ScopedIrDbTables::ScopedIrDbTables(IrDbTables tables)
    : tables_(std::make_unique<IrDbTables>(std::move(tables))),
      index_(std::make_unique<IrDbSearchIndex>(*tables_)),
      previous_(gScoped),
      previousIndex_(gScopedIndex) {
  // Done before the globals change: if this throws, the destructor will not run, and the previous
  // tables are still the ones in use.
  keys_ = std::make_unique<ScopedKeyRecordTable>(KeyRecordTable(std::span<const KeyRecord>(tables_->keyRecords)));
  gScoped = tables_.get();
  gScopedIndex = index_.get();
}

// Puts back what was in use when this object was made, so nested scopes must end in reverse order
// of creation. Otherwise the globals could point at tables that are already destroyed.
ScopedIrDbTables::~ScopedIrDbTables() {
  gScoped = previous_;
  gScopedIndex = previousIndex_;
  // Ends the key-record scope while tables_, from which its records were taken, is still alive.
  keys_.reset();
}

// ---- lookups ----------------------------------------------------------------

const IrDbCollection* irDbCollection(const IrDbTables& t, int kind, int machineType) {
  const IrDbCollection* c = t.collection(kind, machineType);
  // Folds "no such collection" and "there but not present" into one null, so callers need a single
  // check.
  return c && c->present() ? c : nullptr;
}

int irDbFindGroup7(const IrDbCollection& c, int machineType, int subId, int brandIndex) {
  for (size_t i = 0; i < c.groups.size(); ++i) {
    const auto& g = c.groups[i];
    // For kind 7 the field countOrSubId is compared as the sub id.
    if (g.machineType == machineType && g.brandIndex == brandIndex && g.countOrSubId == subId)
      return static_cast<int>(i);
  }
  return -1;
}

int irDbSerialIndex(const IrDbGroup& group, int variantKey, int slot) {
  for (const auto& v : group.variants) {
    if (v.key != variantKey) continue;
    // The first variant with the key decides: a slot outside its list gives 0 without trying later
    // variants.
    if (slot < 0 || static_cast<size_t>(slot) >= v.serials.size()) return 0;
    return v.serials[static_cast<size_t>(slot)];
  }
  return 0;
}

std::string irDbBrandRemarks(uint16_t mask) {
  std::string out;
  // Bit number equals machine type; bit 0 and bits 12 to 15 are ignored. Mask 0x86 has bits 1, 2
  // and 7 set and gives "tv,air,cam,slr", where type 7 alone adds two names.
  for (int type = 1; type <= 11; ++type) {
    if (!(mask & (1u << type))) continue;
    if (!out.empty()) out += ',';
    out += kIrDbTypeShortNames[static_cast<size_t>(type)];
  }
  return out;
}

std::shared_ptr<LocDbBrand> irDbBrand(const IrDbTables& t, int brandIndex) {
  if (brandIndex < 0 || static_cast<size_t>(brandIndex) >= t.brands.size()) return nullptr;
  const auto& row = t.brands[static_cast<size_t>(brandIndex)];
  auto b = std::make_shared<LocDbBrand>();
  b->brand_id = row.brandId;
  b->brand_number = row.number;
  b->brand_cn = row.cn;
  b->brand_en = row.en;
  b->brand_tw = row.tw;
  b->brand_pinyin = row.pinyin;
  b->remarks = irDbBrandRemarks(row.remarksMask);
  return b;
}

std::string irDbSerialName(const IrDbTables& t, const RemoteIdParts& p, int serialIndex) {
  const std::vector<std::string>* names = p.kind == 0 ? &t.serialNames0 : p.kind == 7 ? &t.serialNames7 : nullptr;
  // Serial indices count from 1, so 0 means no name and index 1 reads element 0. An empty stored
  // name also falls through to the made-up form, and kind 1 always does, having no name list here.
  if (names && serialIndex >= 1 && static_cast<size_t>(serialIndex) <= names->size() &&
      !(*names)[static_cast<size_t>(serialIndex) - 1].empty())
    return (*names)[static_cast<size_t>(serialIndex) - 1];
  const char* tag = p.kind == 1 ? "p" : "cn";
  char buf[64];
  // Slot 0 is left out of the text. Kind 1, group 18, position 3 gives "mvp0200120003", and slot 1
  // appends "0001". The masks keep each part at four hex digits, so a part above 65535 loses its
  // upper bits.
  if (p.slot != 0)
    std::snprintf(buf, sizeof buf, "mv%s02%04x%04x%04x", tag, p.group & 0xFFFFu, p.position & 0xFFFFu,
                  p.slot & 0xFFFFu);
  else
    std::snprintf(buf, sizeof buf, "mv%s02%04x%04x", tag, p.group & 0xFFFFu, p.position & 0xFFFFu);
  return buf;
}

std::shared_ptr<LocDbMachine> irDbMachine(const IrDbTables& t, const RemoteIdParts& p, int serialIndex) {
  auto m = std::make_shared<LocDbMachine>();
  m->type = static_cast<int32_t>(p.machineType);
  // With a brand index past the last row the number keeps its default, and the machine is still
  // returned.
  if (p.brandIndex < t.brands.size()) m->brand_number = t.brands[p.brandIndex].number;
  m->serial = irDbSerialName(t, p, serialIndex);
  return m;
}

std::string irDbModelId(int machineType, int source) {
  // Has to precede the table lookup, which would give the ordinary camera model id whatever the
  // source.
  if (machineType == 7 && source == 4) return std::string(kIrDbCameraModelId);
  // An unknown type gets the model id of row 0 rather than an empty one.
  if (machineType < 0 || machineType > 11) return std::string(kIrDbMachineTypeTable[0].modelId);
  return std::string(kIrDbMachineTypeTable[static_cast<size_t>(machineType)].modelId);
}

std::string irDbDisplayText(const IrDbTables& t, uint32_t index, int language) {
  if (index >= t.texts.size()) return {};
  const auto& x = t.texts[index];
  // Each branch tries only the preferred language. When that is empty, control drops to the common
  // order of English, simplified, then traditional, so the result is empty only if all three are.
  if (language == 1) {
    if (!x.tw.empty()) return x.tw;
  } else if (language != 0) {
    if (!x.en.empty()) return x.en;
  } else if (!x.cn.empty()) {
    return x.cn;
  }
  if (!x.en.empty()) return x.en;
  if (!x.cn.empty()) return x.cn;
  return x.tw;
}

// This list must agree with how the data was packed: an id wrongly left out would have each byte
// expanded to eight bit symbols instead of two hex digits.
bool irDbHexFormTemplate(uint16_t id) {
  switch (id) {
    case 11: case 75: case 81: case 94: case 101: case 102: case 109: case 146: case 154: case 156: case 157:
    case 159: case 181:
      return true;
    default:
      return false;
  }
}

// The byte 0xA5 becomes "A5" in hex form, "10100101" in bit form, and a single unchanged character
// in raw form. Both expanded forms put the high end of the byte first.
std::string irDbTemplateCodeText(uint8_t id, std::span<const uint8_t> data) {
  if (irDbHexFormTemplate(id)) {
    static const char* kHex = "0123456789ABCDEF";
    std::string s;
    s.reserve(data.size() * 2);
    for (uint8_t b : data) {
      s += kHex[b >> 4];
      s += kHex[b & 15];
    }
    return s;
  }
  switch (id) {
    case 63: case 64: case 72: case 78: case 79: case 92: case 254:
      return std::string(data.begin(), data.end());
    default: {
      std::string s;
      s.reserve(data.size() * 8);
      for (uint8_t b : data)
        for (int bit = 7; bit >= 0; --bit) s += ((b >> bit) & 1) ? '1' : '0';
      return s;
    }
  }
}

std::optional<Bytes> irDbTemplateCodeBlob(const IrDbTables& t, uint32_t code, uint32_t* mark) {
  if (code >= t.templateCodes.size()) return std::nullopt;
  const auto& rec = t.templateCodes[code];
  if (!ir_template_find(rec.templateId)) return std::nullopt;
  IrFrame frame(rec.templateId, irDbTemplateCodeText(rec.templateId, rec.data));
  // symbolCount is 16 bits wide and signed, so the length is capped at 32767. In bit form, 4096
  // data bytes would already make 32768 symbols.
  frame.symbolCount = static_cast<int16_t>(std::min<size_t>(frame.symbols.size(), 0x7FFF));
  IrBlobBuffer blob;
  int len = ir_frame_to_blob(&frame, blob);
  if (len <= 0) return std::nullopt;
  auto bytes = ir_blob_data(blob, len);
  // The mark is written only together with a blob; on any failure the caller's variable keeps its
  // old value.
  if (bytes && mark) *mark = rec.mark;
  return bytes;
}

uint32_t irDbCodeMark(const IrDbTables& t, int kind, uint32_t code) {
  // Kinds other than 0 all share the template codes, whose mark sits in the record itself, while
  // kind 0 marks are a separate array indexed by code number.
  if (kind == 0) return code < t.keyMarks.size() ? t.keyMarks[code] : 0;
  return code < t.templateCodes.size() ? t.templateCodes[code].mark : 0;
}

namespace {

// Reads one base-128 number (least significant group first, bit 7 = more)
// from [pos, end); false when it runs past `end`.
bool readBase128(std::span<const uint8_t> b, size_t& pos, size_t end, uint32_t& value) {
  value = 0;
  int shift = 0;
  while (pos < end) {
    uint8_t byte = b[pos++];
    // Shifting a 32-bit value by 32 or more is undefined, so later groups are consumed but add
    // nothing; bits beyond the 32nd are dropped.
    if (shift < 32) value |= static_cast<uint32_t>(byte & 0x7F) << shift;
    shift += 7;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

constexpr size_t kMaxFrameEntries = kIrTimingCapacity;

}  // namespace

// The four-byte header holds two flag and length bytes, then half the carrier, high byte first:
// 0x4A 0x38 is 19000 and gives 38000. The flags choose between a frame of nibbles pointing into a
// table of durations and a plain run of durations.
std::optional<IrDbSpecialFrame> irDbDecodeSpecialFrame(std::span<const uint8_t> block, size_t offset) {
  // The offset is compared first because the unsigned subtraction would wrap for an offset past
  // the end.
  if (offset > block.size() || block.size() - offset < 4) return std::nullopt;
  const size_t avail = block.size() - offset;
  const uint8_t a = block[offset], b = block[offset + 1];
  IrDbSpecialFrame f;
  f.carrier = ((block[offset + 2] << 8) | block[offset + 3]) * 2;
  // The length takes the low two bits of a and all of b, so it ranges from 0 to 1023. It is one
  // less than the real count: n = 0 still means one item.
  const size_t n = static_cast<size_t>(((a << 8) & 1023) | b);
  if (a & 0x80) return std::nullopt;  // an empty frame: no code
  if ((a >> 6) == 1 && (a & 60) != 0) {
    if (avail < 5) return std::nullopt;
    const size_t c = block[offset + 4];
    // There are n + 1 symbols, two to a byte, rounded up: n = 4 means five nibbles in three bytes.
    // This check covers the table and the symbols, so the loops below cannot leave the block.
    if (avail < 5 + c + (n + 2) / 2) return std::nullopt;
    // Each symbol yields a mark and a space, hence 2 * (n + 1) entries.
    if (2 * n + 2 > kMaxFrameEntries) return std::nullopt;
    std::vector<uint32_t> table;
    size_t pos = offset + 5;
    const size_t tableEnd = pos + c;
    while (pos < tableEnd) {
      uint32_t v;
      // Bounded by tableEnd, so a number cut off at the table's end is refused instead of running
      // on into the symbol bytes.
      if (!readBase128(block, pos, tableEnd, v)) return std::nullopt;
      table.push_back(v);
    }
    for (size_t i = 0; i <= n; ++i) {
      uint8_t byte = block[tableEnd + i / 2];
      size_t idx = (i % 2 == 0) ? (byte >> 4) : (byte & 15);
      // Symbol k uses table values 2k and 2k + 1, and both must exist: symbol 2 needs at least six
      // values.
      if (2 * idx + 1 >= table.size()) return std::nullopt;
      // Stored durations are in units of 16. The cap of 1 << 20 comes before the multiplication,
      // so the largest result, 16777216, fits a signed 32-bit value and can be negated.
      f.timings.push_back(static_cast<int32_t>(std::min<uint32_t>(table[2 * idx], 1u << 20) * 16));
      f.timings.push_back(-static_cast<int32_t>(std::min<uint32_t>(table[2 * idx + 1], 1u << 20) * 16));
    }
    return f;
  }
  // The body is n + 1 bytes long, so n must be below the bytes left after the header. Here n
  // counts bytes, not durations, as one duration may take several.
  if (a < 64 && (a & 60) == 0 && n < avail - 4) {
    size_t pos = offset + 4;
    const size_t end = pos + n + 1;
    bool markNext = true;
    while (pos < end) {
      uint32_t v;
      if (!readBase128(block, pos, end, v)) return std::nullopt;
      if (f.timings.size() >= kMaxFrameEntries) return std::nullopt;
      int32_t d = static_cast<int32_t>(std::min<uint32_t>(v, 1u << 20) * 16);
      // Signs alternate starting with a positive mark; an odd number of durations therefore ends
      // on a mark.
      f.timings.push_back(markNext ? d : -d);
      markNext = !markNext;
    }
    return f;
  }
  return std::nullopt;
}

// ---- key builders -----------------------------------------------------------

IrDbKeyContext irDbKeyContext(const IrDbTables& t, int kind, const IrDbGroup* group7, uint16_t carrierWord1) {
  IrDbKeyContext c;
  c.tables = &t;
  c.kind = kind;
  if (kind == 7 && group7 && !group7->members.empty()) {
    c.defaultCarrier = group7->members[0] >> 8;
    // List numbers start at 1: a word 0x0302 means default carrier 3 and list 2, element 1 of
    // carrierLists7. Number 0 or one past the end leaves carrierList null, and the default serves
    // every key.
    size_t list = group7->members[0] & 0xFF;
    if (list >= 1 && list <= t.carrierLists7.size()) c.carrierList = &t.carrierLists7[list - 1];
  } else if (kind == 1) {
    c.defaultCarrier = carrierWord1 >> 9;
    // Same packing with a nine-bit list number: 0x0605 means default carrier 3 and list 5.
    size_t list = carrierWord1 & 0x1FF;
    if (list >= 1 && list <= t.carrierLists1.size()) c.carrierList = &t.carrierLists1[list - 1];
  }
  return c;
}

namespace {

int carrierOf(const IrDbKeyContext& c, size_t entry) {
  const auto& table = c.kind == 1 ? c.tables->carriers1 : c.tables->carriers7;
  size_t idx = static_cast<size_t>(c.defaultCarrier);
  // The list entry wins over the default, but a list shorter than the key set leaves the remaining
  // keys on the default. An index outside the carrier table ends as 0.
  if (c.carrierList && entry < c.carrierList->size()) idx = (*c.carrierList)[entry];
  return idx < table.size() ? static_cast<int>(table[idx]) : 0;
}

// One code of a key: nullptr when the code gives no blob.
std::shared_ptr<LocDbInfrared> makeCode(const IrDbKeyContext& c, uint32_t code, size_t entry, int toggle,
                                        int type) {
  auto ir = std::make_shared<LocDbInfrared>();
  uint32_t mark = 0;
  // Only this branch uses toggle, and only the other one uses entry, because template codes find
  // their carrier by the key's position.
  if (c.kind == 0) {
    int carrier = 0;
    IrBlobBuffer blob;
    int len = encode_key(static_cast<long long>(code), carrier, toggle, blob);
    if (len <= 0) return nullptr;
    ir->infraredValue = ir_blob_data(blob, len);
    if (!ir->infraredValue) return nullptr;
    ir->freq = carrier;
    mark = irDbCodeMark(*c.tables, 0, code);
  } else {
    auto blob = irDbTemplateCodeBlob(*c.tables, code, &mark);
    if (!blob) return nullptr;
    ir->infraredValue = std::move(blob);
    ir->freq = carrierOf(c, entry);
  }
  ir->setType(type);
  ir->functionType = -9999;
  ir->priority = 0;
  ir->quality = 0;
  // With randomMarks set, a fresh value replaces the stored mark, so two builds of the same code
  // generally differ in ir_mark.
  ir->ir_mark = static_cast<int32_t>(c.randomMarks ? engineCipher().random() : mark);
  return ir;
}

std::shared_ptr<LocDbIrKey> makeKey(int keyType, std::string text) {
  auto k = std::make_shared<LocDbIrKey>();
  k->keyType = keyType;
  k->displayText = std::move(text);
  k->protocol = 0;
  // Creates an empty list rather than leaving it unset; the builders push through irList and rely
  // on it being there.
  k->irList.emplace();
  return k;
}

}  // namespace

std::shared_ptr<LocDbIrKey> irDbPlainKey(const IrDbKeyContext& c, const IrDbPlainKey& e, size_t entry) {
  auto k = makeKey(e.keyType, "");
  // The key is returned even when its code cannot be made; its list is then empty.
  if (auto code = makeCode(c, e.code, entry, 0, 0)) k->irList->push_back(code);
  return k;
}

std::shared_ptr<LocDbIrKey> irDbNamedKey(const IrDbKeyContext& c, const IrDbNamedKey& e, size_t entry,
                                         int language) {
  auto k = makeKey(e.keyType, irDbDisplayText(*c.tables, e.text, language));
  if (auto code = makeCode(c, e.code, entry, 0, 0)) k->irList->push_back(code);
  return k;
}

std::shared_ptr<LocDbIrKey> irDbToggleKey(const IrDbKeyContext& c, const IrDbToggleKey& e, size_t entry) {
  auto k = makeKey(e.keyType, "");
  // The two codes carry types 1 and 2 and are added independently. If one fails, the type still
  // tells which of the two is left.
  if (auto code = makeCode(c, e.codeA, entry, 0, 1)) k->irList->push_back(code);
  if (auto code = makeCode(c, e.codeB, entry, 1, 2)) k->irList->push_back(code);
  return k;
}

std::shared_ptr<LocDbIrKey> irDbNamedToggleKey(const IrDbKeyContext& c, const IrDbNamedToggleKey& e, size_t entry,
                                               int language) {
  auto k = makeKey(e.keyType, irDbDisplayText(*c.tables, e.text, language));
  if (auto code = makeCode(c, e.codeA, entry, 0, 1)) k->irList->push_back(code);
  if (auto code = makeCode(c, e.codeB, entry, 1, 2)) k->irList->push_back(code);
  return k;
}

// Carries a protocol number instead of codes, so irList stays unset, unlike in the keys made by
// makeKey.
std::shared_ptr<LocDbIrKey> irDbAirKey(int keyType, int protocol) {
  auto k = std::make_shared<LocDbIrKey>();
  k->keyType = keyType;
  k->protocol = protocol;
  return k;
}

std::vector<std::shared_ptr<LocDbIrKey>> irDbTestKeys(const IrDbKeyContext& c, int machineType,
                                                      const IrDbKeySet& keys) {
  std::vector<std::shared_ptr<LocDbIrKey>> out;
  // Toggle keys are numbered after the plain and named ones: with 3 plain and 2 named keys, the
  // first toggle key is entry 5. A wrong base would pick another key's carrier.
  const size_t toggleBase = keys.plain.size() + keys.named.size();
  // These two types skip the test-key table and take the first six keys of the set, plain ones
  // before toggles.
  if (machineType == 7 || machineType == 8) {
    for (size_t i = 0; i < keys.plain.size() && out.size() < 6; ++i) out.push_back(irDbPlainKey(c, keys.plain[i], i));
    for (size_t i = 0; i < keys.toggle.size() && out.size() < 6; ++i)
      out.push_back(irDbToggleKey(c, keys.toggle[i], toggleBase + i));
    return out;
  }
  auto types = irDbTestKeyTypes(machineType);
  // Per test key: 0 = missing, 1 + i = plain entry i, -(1 + i) = toggle entry i.
  std::vector<long> found(types.size(), 0);
  bool all = true;
  for (size_t t = 0; t < types.size(); ++t) {
    for (size_t i = 0; i < keys.plain.size(); ++i) {
      if (keys.plain[i].keyType == types[t]) {
        found[t] = static_cast<long>(i) + 1;
        break;
      }
    }
    if (!found[t]) all = false;
  }
  // Toggles are consulted only when at least one type has no plain key. The pass then covers every
  // type, so a toggle match also replaces a plain key already found.
  if (!all && !keys.toggle.empty()) {
    for (size_t t = 0; t < types.size(); ++t) {
      for (size_t i = 0; i < keys.toggle.size(); ++i) {
        if (keys.toggle[i].keyType == types[t]) {
          found[t] = -(static_cast<long>(i) + 1);
          break;
        }
      }
    }
  }
  // The offset of one keeps entry 0 apart from "missing": 1 is plain entry 0 and -1 is toggle
  // entry 0. Missing types are skipped, so the result can be shorter than the type list.
  for (long f : found) {
    if (f > 0) out.push_back(irDbPlainKey(c, keys.plain[static_cast<size_t>(f - 1)], static_cast<size_t>(f - 1)));
    else if (f < 0)
      out.push_back(irDbToggleKey(c, keys.toggle[static_cast<size_t>(-f - 1)], toggleBase + static_cast<size_t>(-f - 1)));
  }
  return out;
}

std::vector<std::shared_ptr<LocDbIrKey>> irDbAirTestKeys(const IrDbAirKeySet* keys, int protocol) {
  std::vector<std::shared_ptr<LocDbIrKey>> out;
  for (int16_t type : irDbTestKeyTypes(2)) {
    // Without a key set every test type counts as held, so a null pointer yields the full list of
    // four keys.
    bool has = !keys;
    if (keys) {
      for (const auto& e : keys->plain) has = has || e.keyType == type;
      for (const auto& e : keys->named) has = has || e.keyType == type;
    }
    if (has) out.push_back(irDbAirKey(type, protocol));
  }
  return out;
}

}  // namespace ir
