// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrDbTables.h"

#include <concepts>
#include <cstring>
#include <limits>
#include <map>
#include <type_traits>

namespace ir {

namespace {

// Turns IrDbTables into one byte image and back, and checks the indices that tie the tables
// together. serializeIrDb packs each section into its own buffer, then writes the header, the
// directory and the buffers in id order. loadIrDb goes the other way: it checks the header, gives
// readSection a Reader bounded to one directory entry at a time, and runs validateIrDb once every
// section is in, since indices cross sections. Both directions share the same field descriptions,
// so a change to one alters the stored format for both. The section ids are stored too, so
// existing ones must keep their numbers.
enum Section : uint32_t {
  kSecBrands = 1,
  kSecCollections,
  kSecKeyRecords,
  kSecTemplateCodes,
  kSecTexts,
  kSecSerialNames0,
  kSecSerialNames7,
  kSecCarriers1,
  kSecCarriers7,
  kSecCarrierLists1,
  kSecCarrierLists7,
  kSecSpecials,
  kSecLast = kSecSpecials,
};

constexpr uint8_t kMagic[8] = {'M', 'V', 'I', 'R', 'D', 'B', '\r', '\n'};
// Magic, then version, total size and section count at four bytes each: 20 bytes.
constexpr size_t kHeaderSize = 8 + 4 + 4 + 4;
constexpr size_t kDirEntrySize = 16;

// Maps a kind to its row in `collections`, in the same order as kIrDbKinds. The two must agree,
// because validateIrDb goes from row to kind through that array.
int kindIndex(int kind) {
  switch (kind) {
    case 0: return 0;
    case 1: return 1;
    case 7: return 2;
    default: return -1;
  }
}

// ---- writer and reader ----
//
// Every record's stored form is written down once, as a field description:
// a function of an `io` and the record that names the fields in the order
// they are stored. The Writer gets the record as const and writes the
// fields; the Reader reads them into it. A count stands before what it
// counts; the writer clamps it to what its width holds and writes that many
// entries. The reader checks a count against the bytes left before it makes
// room for the entries, and stops at the first failure.

template <class T>
using Unsigned = std::make_unsigned_t<T>;

// Collects the stored bytes in `out`. It offers the same calls as Reader so that one field
// description compiles against either.
class Writer {
 public:
  Bytes out;
  template <std::integral T>
  void field(T v) {
    // Going through the unsigned type keeps the bit pattern of negative key types: an int16_t of
    // -101 is 0xFF9B and is stored as 9B FF, low byte first on any host.
    auto u = static_cast<Unsigned<T>>(v);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void field(const std::string& s) {
    // The length and the bytes written both come from the clamped n, so the reader stays in step
    // even when a longer string is cut at 65535 bytes.
    size_t n = std::min<size_t>(s.size(), std::numeric_limits<uint16_t>::max());
    field(static_cast<uint16_t>(n));
    bytes(reinterpret_cast<const uint8_t*>(s.data()), n);
  }
  void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
  // Writing has no input to run out of; this exists only so the shared descriptions can call it.
  bool fits(uint64_t, size_t) const { return true; }
  // The first n entries of a list, each by its fields.
  template <class E, class Fields>
  void items(const std::vector<E>& list, size_t n, Fields fields) {
    // Needs n to be at most list.size(), which holds for counts that come from countOf.
    for (size_t i = 0; i < n; ++i) fields(*this, list[i]);
  }
  void blob(const Bytes& b, size_t n) { bytes(b.data(), n); }
};

// Reads from a borrowed byte range, which must outlive it. The first failure sticks: from then on
// numbers read as 0, strings and blobs come back empty and the position stays put, so callers may
// read several fields and check ok() once afterwards.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && pos_ == n_; }
  bool need(size_t k) {
    // pos_ never passes n_, so the subtraction cannot wrap; comparing pos_ + k with n_ could.
    if (!ok_ || n_ - pos_ < k) ok_ = false;
    return ok_;
  }
  // A count of records each at least `minSize` bytes must fit in what is left.
  bool fits(uint64_t count, size_t minSize) {
    // The product is taken in 64 bits, so a 32-bit count times a small record size cannot wrap
    // around and pass the check.
    if (!ok_ || count * minSize > n_ - pos_) ok_ = false;
    return ok_;
  }
  template <std::integral T>
  T get() {
    if (!need(sizeof(T))) return 0;
    Unsigned<T> v = 0;
    // The cast to the unsigned type before the shift gives wide values room for their upper bytes;
    // the outer cast undoes the promotion to int for narrow ones.
    for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<Unsigned<T>>(v | Unsigned<T>(p_[pos_ + i]) << (8 * i));
    pos_ += sizeof(T);
    return static_cast<T>(v);
  }
  template <std::integral T>
  void field(T& v) {
    v = get<T>();
  }
  void field(std::string& s) {
    uint16_t k = get<uint16_t>();
    if (!need(k)) {
      s.clear();
      return;
    }
    s.assign(reinterpret_cast<const char*>(p_ + pos_), k);
    pos_ += k;
  }
  bool bytes(uint8_t* dst, size_t k) {
    if (!need(k)) return false;
    // With k 0 the pointers may be null, which memcpy does not allow even for no bytes.
    if (k) std::memcpy(dst, p_ + pos_, k);
    pos_ += k;
    return true;
  }
  // Makes the list n entries long and reads each by its fields.
  template <class E, class Fields>
  void items(std::vector<E>& list, size_t n, Fields fields) {
    if (!ok_) return;
    // Callers run fits first. Without it a damaged count could ask for a huge list here before a
    // single record was read.
    list.resize(n);
    for (auto& e : list) {
      fields(*this, e);
      if (!ok_) return;
    }
  }
  void blob(Bytes& b, size_t n) {
    if (!need(n)) {
      b.clear();
      return;
    }
    b.assign(p_ + pos_, p_ + pos_ + n);
    pos_ += n;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// The count of a list in a `Count`-wide field: the writer writes the list's
// size (clamped), the reader reads it.
template <class Count, class List>
size_t countOf(Writer& w, const List& list) {
  // The clamped value is both stored and returned, and the caller writes that many entries. A list
  // of 300 with a one-byte count gives 255 for both.
  auto n = static_cast<Count>(std::min<size_t>(list.size(), std::numeric_limits<Count>::max()));
  w.field(n);
  return n;
}
// The list is taken only so that the call looks the same as for the Writer; it is not touched.
template <class Count, class List>
size_t countOf(Reader& r, List&) {
  return r.get<Count>();
}

// A list with its count in front; each entry takes at least minSize bytes.
template <class Count, class Io, class List, class Fields>
void countedList(Io& io, List& entries, size_t minSize, Fields fields) {
  size_t n = countOf<Count>(io, entries);
  // The result can be ignored because a failed check is remembered in the reader and items then
  // returns before resizing.
  io.fits(n, minSize);
  io.items(entries, n, fields);
}

// Bytes with their count in front.
template <class Count, class Io, class B>
void countedBytes(Io& io, B& b) {
  // No fits call is needed here, as Reader::blob checks the length itself before it copies.
  io.blob(b, countOf<Count>(io, b));
}

// ---- field descriptions ----

// Fields that follow one another.
template <class Io, class... F>
void fieldList(Io& io, F&... f) {
  (io.field(f), ...);
}

// For lists whose record is a single number or string; the overloads of field pick the stored
// form.
constexpr auto valueField = [](auto& io, auto& v) { io.field(v); };

// The argument order is the stored order. Adding, removing or swapping a field here makes existing
// files unreadable, so it calls for a new kIrDbFormatVersion.
constexpr auto brandFields = [](auto& io, auto& b) {
  fieldList(io, b.matchMask, b.remarksMask, b.brandId, b.number, b.cn, b.en, b.tw, b.pinyin);
};

constexpr auto variantFields = [](auto& io, auto& v) {
  fieldList(io, v.key, v.nonZero);
  countedList<uint16_t>(io, v.serials, 2, valueField);
};

constexpr auto groupFields = [](auto& io, auto& g) {
  fieldList(io, g.source, g.machineType, g.brandIndex, g.countOrSubId);
  countedList<uint16_t>(io, g.members, 2, valueField);
  countedList<uint16_t>(io, g.variants, 6, variantFields);
};

constexpr auto plainKeyFields = [](auto& io, auto& e) { fieldList(io, e.keyType, e.code); };
constexpr auto namedKeyFields = [](auto& io, auto& e) { fieldList(io, e.keyType, e.code, e.text); };
constexpr auto toggleKeyFields = [](auto& io, auto& e) { fieldList(io, e.keyType, e.codeA, e.codeB); };
// The text is stored between the two codes, unlike in a plain field-by-field extension of the
// toggle entry.
constexpr auto namedToggleKeyFields = [](auto& io, auto& e) { fieldList(io, e.keyType, e.codeA, e.text, e.codeB); };
// Stored sizes of the key entries above.
constexpr uint64_t kPlainKeySize = 6, kNamedKeySize = 10, kToggleKeySize = 10, kNamedToggleKeySize = 14;

// The four entry counts (one byte each) stand before the entries.
constexpr auto keySetFields = [](auto& io, auto& k) {
  // Declarators are evaluated from left to right, so the counts are stored as plain, named,
  // toggle, namedToggle. The entries below must follow the same order.
  size_t np = countOf<uint8_t>(io, k.plain), nn = countOf<uint8_t>(io, k.named), nt = countOf<uint8_t>(io, k.toggle),
         nnt = countOf<uint8_t>(io, k.namedToggle);
  // One check covers all four lists. The sum is already in bytes, hence the 1: counts of 2, 1, 0
  // and 1 need 2 * 6 + 10 + 14 = 36 bytes.
  io.fits(np * kPlainKeySize + nn * kNamedKeySize + nt * kToggleKeySize + nnt * kNamedToggleKeySize, 1);
  io.items(k.plain, np, plainKeyFields);
  io.items(k.named, nn, namedKeyFields);
  io.items(k.toggle, nt, toggleKeyFields);
  io.items(k.namedToggle, nnt, namedToggleKeyFields);
};

constexpr auto airKeySetFields = [](auto& io, auto& k) {
  size_t np = countOf<uint8_t>(io, k.plain), nn = countOf<uint8_t>(io, k.named);
  io.fits(np * kPlainKeySize + nn * kNamedKeySize, 1);
  io.items(k.plain, np, plainKeyFields);
  io.items(k.named, nn, namedKeyFields);
};

// After the kind and machine type that place it.
constexpr auto collectionFields = [](auto& io, auto& c) {
  countedList<uint32_t>(io, c.groups, 10, groupFields);
  countedList<uint32_t>(io, c.keySets, 4, keySetFields);
  countedList<uint32_t>(io, c.airKeySets, 2, airKeySetFields);
  countedList<uint32_t>(io, c.carrierWords, 2, valueField);
};

constexpr auto templateCodeFields = [](auto& io, auto& c) {
  fieldList(io, c.mark, c.templateId);
  countedBytes<uint8_t>(io, c.data);
};

constexpr auto textFields = [](auto& io, auto& x) { fieldList(io, x.cn, x.en, x.tw); };

constexpr auto carrierListFields = [](auto& io, auto& l) { countedBytes<uint16_t>(io, l); };

// Keys of a special remote leave out the extra text; extra keys carry it.
constexpr auto specialKeyFields = [](auto& io, auto& k) { fieldList(io, k.keyType, k.offset); };
// extraText takes two more bytes, so an extra key is 6 bytes where an ordinary one is 4, the sizes
// used in the sum in specialFields.
constexpr auto specialExtraKeyFields = [](auto& io, auto& k) { fieldList(io, k.keyType, k.offset, k.extraText); };

// The key counts and the block's byte size stand before the keys and the block.
constexpr auto specialFields = [](auto& io, auto& s) {
  fieldList(io, s.remoteId, s.brandIndex, s.serialIndex, s.usedTimes);
  size_t nk = countOf<uint16_t>(io, s.keys), ne = countOf<uint16_t>(io, s.extraKeys);
  size_t nb = countOf<uint32_t>(io, s.block);
  io.fits(uint64_t(nk) * 4 + uint64_t(ne) * 6 + nb, 1);
  io.items(s.keys, nk, specialKeyFields);
  io.items(s.extraKeys, ne, specialExtraKeyFields);
  io.blob(s.block, nb);
};

// The sections that are one list of records: fn(section id, the list, the
// least bytes a record takes, its fields). T is IrDbTables, const or not.
template <class T, class Fn>
void forEachListSection(T& t, Fn&& fn) {
  // Each section is named once here for both reading and writing. A new list section needs an id
  // in the enum and a line here; otherwise readSection refuses it as unknown.
  fn(kSecBrands, t.brands, 14, brandFields);
  fn(kSecTemplateCodes, t.templateCodes, 6, templateCodeFields);
  fn(kSecTexts, t.texts, 6, textFields);
  fn(kSecSerialNames0, t.serialNames0, 2, valueField);
  fn(kSecSerialNames7, t.serialNames7, 2, valueField);
  fn(kSecCarriers1, t.carriers1, 4, valueField);
  fn(kSecCarriers7, t.carriers7, 4, valueField);
  fn(kSecCarrierLists1, t.carrierLists1, 2, carrierListFields);
  fn(kSecCarrierLists7, t.carrierLists7, 2, carrierListFields);
  fn(kSecSpecials, t.specials, 26, specialFields);
}

// Wider than IrDbCollection::present(): a collection with key sets but no groups is still written,
// so that loading gives back equal tables.
bool collectionUsed(const IrDbCollection& c) {
  return !c.groups.empty() || !c.keySets.empty() || !c.airKeySets.empty() || !c.carrierWords.empty();
}

bool readSection(uint32_t id, Reader& r, uint32_t count, IrDbTables& t) {
  switch (id) {
    case kSecCollections: {
      // 18 is the smallest stored collection: kind row, machine type and four empty lists with
      // 4-byte counts.
      if (!r.fits(count, 18)) return false;
      // One flag per row and type, at k * 12 + type; row 2 (kind 7) with type 5 is flag 29. A
      // repeated pair is refused, since it would read over the collection already filled.
      std::vector<bool> seen(3 * kIrDbMachineTypes, false);
      for (uint32_t i = 0; i < count && r.ok(); ++i) {
        uint8_t k = r.get<uint8_t>(), type = r.get<uint8_t>();
        if (k > 2 || type >= kIrDbMachineTypes || seen[k * kIrDbMachineTypes + type]) return false;
        seen[k * kIrDbMachineTypes + type] = true;
        collectionFields(r, t.collections[k][type]);
      }
      break;
    }
    case kSecKeyRecords:
      if (!r.fits(count, 12)) return false;
      // Both lists get the same length because a record and its mark are stored side by side and
      // share an index.
      t.keyRecords.resize(count);
      t.keyMarks.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        r.bytes(t.keyRecords[i].data(), 8);
        t.keyMarks[i] = r.get<uint32_t>();
      }
      break;
    default: {
      bool known = false;
      // Walks the whole list of sections and acts only on the matching one; the generic lambda is
      // needed because each list has its own record type.
      forEachListSection(t, [&](uint32_t listId, auto& entries, size_t minSize, auto fields) {
        if (listId != id) return;
        known = true;
        r.fits(count, minSize);
        r.items(entries, count, fields);
      });
      if (!known) return false;
    }
  }
  // Bytes left over count as a failure too: the record count and the section size must agree
  // exactly.
  return r.ok() && r.atEnd();
}

}  // namespace

IrDbCollection* IrDbTables::collection(int kind, int machineType) {
  // Both overloads return a pointer into `collections`, so it lasts only as long as the tables do.
  int k = kindIndex(kind);
  if (k < 0 || machineType < 0 || machineType >= kIrDbMachineTypes) return nullptr;
  return &collections[static_cast<size_t>(k)][static_cast<size_t>(machineType)];
}

const IrDbCollection* IrDbTables::collection(int kind, int machineType) const {
  return const_cast<IrDbTables*>(this)->collection(kind, machineType);
}

const char* irDbLoadCodeName(IrDbLoadCode code) {
  switch (code) {
    case IrDbLoadCode::Ok: return "ok";
    case IrDbLoadCode::Missing: return "missing";
    case IrDbLoadCode::Truncated: return "truncated";
    case IrDbLoadCode::BadMagic: return "bad magic";
    case IrDbLoadCode::BadVersion: return "bad version";
    case IrDbLoadCode::BadSize: return "bad size";
    case IrDbLoadCode::BadSection: return "bad section";
    case IrDbLoadCode::BadIndex: return "bad index";
    case IrDbLoadCode::BadValue: return "bad value";
  }
  // Reached only for a value outside the enum, such as one made by a cast.
  return "unknown";
}

Bytes serializeIrDb(const IrDbTables& t) {
  // The map keeps sections sorted by id whatever order they are put in, which fixes the layout and
  // makes the output repeatable.
  std::map<uint32_t, std::pair<Bytes, uint32_t>> sections;
  auto put = [&](uint32_t id, Writer&& w, size_t count) {
    sections[id] = {std::move(w.out), static_cast<uint32_t>(count)};
  };
  forEachListSection(t, [&](uint32_t id, const auto& entries, size_t, auto fields) {
    Writer w;
    w.items(entries, entries.size(), fields);
    put(id, std::move(w), entries.size());
  });
  {
    Writer w;
    size_t n = 0;
    for (uint8_t k = 0; k < 3; ++k) {
      for (uint8_t type = 0; type < kIrDbMachineTypes; ++type) {
        const auto& c = t.collections[k][type];
        // Empty collections are left out, and the reader leaves those at their default, so the
        // stored count is n and not 36.
        if (!collectionUsed(c)) continue;
        ++n;
        w.field(k);
        w.field(type);
        collectionFields(w, c);
      }
    }
    put(kSecCollections, std::move(w), n);
  }
  {
    Writer w;
    for (size_t i = 0; i < t.keyRecords.size(); ++i) {
      w.bytes(t.keyRecords[i].data(), 8);
      // A record without a mark gets 0, which keeps each stored entry at the 12 bytes readSection
      // expects.
      w.field(i < t.keyMarks.size() ? t.keyMarks[i] : 0u);
    }
    put(kSecKeyRecords, std::move(w), t.keyRecords.size());
  }

  Writer out;
  out.bytes(kMagic, sizeof kMagic);
  out.field(kIrDbFormatVersion);
  size_t total = kHeaderSize + sections.size() * kDirEntrySize;
  for (const auto& [id, s] : sections) total += s.first.size();
  out.field(static_cast<uint32_t>(total));
  out.field(static_cast<uint32_t>(sections.size()));
  // Offsets count from the start of the file. With the 12 sections the first begins at 20 + 12 *
  // 16 = 212, and each next one where the last ended.
  uint32_t offset = static_cast<uint32_t>(kHeaderSize + sections.size() * kDirEntrySize);
  for (const auto& [id, s] : sections) {
    out.field(id);
    out.field(offset);
    out.field(static_cast<uint32_t>(s.first.size()));
    out.field(s.second);
    offset += static_cast<uint32_t>(s.first.size());
  }
  for (const auto& [id, s] : sections) out.bytes(s.first.data(), s.first.size());
  // The move is spelled out because a member of a local object is not moved from implicitly;
  // without it the whole image would be copied.
  return std::move(out.out);
}

// Stops at the first failure. It works on tables built in code as well as loaded ones, so it also
// checks list lengths that the stored count widths would already limit.
IrDbLoadCode validateIrDb(const IrDbTables& t) {
  const size_t nBrands = t.brands.size();
  const size_t nTexts = t.texts.size();
  if (t.keyMarks.size() != t.keyRecords.size()) return IrDbLoadCode::BadValue;
  for (const auto& c : t.templateCodes)
    if (c.data.size() > 255) return IrDbLoadCode::BadValue;
  // A kind-7 member word has one byte for the list number, with 0 meaning none, so lists past 255
  // could not be named.
  if (t.carrierLists7.size() > 255 || t.carrierLists1.size() > 385) return IrDbLoadCode::BadValue;
  for (const auto& l : t.carrierLists1)
    for (uint8_t b : l)
      if (b >= t.carriers1.size()) return IrDbLoadCode::BadIndex;
  for (const auto& l : t.carrierLists7)
    for (uint8_t b : l)
      if (b >= t.carriers7.size()) return IrDbLoadCode::BadIndex;

  for (int k = 0; k < 3; ++k) {
    const int kind = kIrDbKinds[k];
    for (int type = 0; type < kIrDbMachineTypes; ++type) {
      const auto& c = t.collections[static_cast<size_t>(k)][static_cast<size_t>(type)];
      const bool air = kind == 0 && type == 2;
      const size_t nCodes = kind == 0 ? t.keyRecords.size() : t.templateCodes.size();
      // SIZE_MAX marks kind 1, which has no serial names, and switches off the serial check below.
      const size_t nSerials = kind == 0 ? t.serialNames0.size() : kind == 7 ? t.serialNames7.size() : SIZE_MAX;
      for (const auto& g : c.groups) {
        if (g.brandIndex >= nBrands) return IrDbLoadCode::BadIndex;
        if (g.machineType != type) return IrDbLoadCode::BadValue;
        if (kind == 7) {
          if (g.members.size() != 2) return IrDbLoadCode::BadValue;
          // For 0x0203 the carrier is row 2 and the list number is 3, meaning element 2. List
          // numbers start at 1, so a number equal to the list count is still valid and the next
          // test uses > where the carrier test uses >=.
          if ((g.members[0] >> 8) >= t.carriers7.size()) return IrDbLoadCode::BadIndex;
          if ((g.members[0] & 0xFF) > t.carrierLists7.size()) return IrDbLoadCode::BadIndex;
        } else {
          if (g.countOrSubId > g.members.size()) return IrDbLoadCode::BadValue;
          // Air-conditioner members are protocol ids, not key-set indices, so there is no table to
          // check them against.
          if (!air)
            for (uint16_t m : g.members)
              if (m >= c.keySets.size()) return IrDbLoadCode::BadIndex;
        }
        for (const auto& v : g.variants) {
          if (v.serials.size() > 0xFFFF) return IrDbLoadCode::BadValue;
          if (nSerials != SIZE_MAX)
            for (uint16_t s : v.serials)
              if (s > nSerials) return IrDbLoadCode::BadIndex;
        }
      }
      // The key set of a kind-7 group is found by the group's own position, so there must be at
      // least one for each group.
      if (kind == 7 && c.keySets.size() < c.groups.size()) return IrDbLoadCode::BadIndex;
      for (const auto& ks : c.keySets) {
        if (ks.plain.size() > 255 || ks.named.size() > 255 || ks.toggle.size() > 255 || ks.namedToggle.size() > 255)
          return IrDbLoadCode::BadValue;
        for (const auto& e : ks.plain)
          if (e.code >= nCodes) return IrDbLoadCode::BadIndex;
        for (const auto& e : ks.named)
          if (e.code >= nCodes || e.text >= nTexts) return IrDbLoadCode::BadIndex;
        for (const auto& e : ks.toggle)
          if (e.codeA >= nCodes || e.codeB >= nCodes) return IrDbLoadCode::BadIndex;
        for (const auto& e : ks.namedToggle)
          if (e.codeA >= nCodes || e.codeB >= nCodes || e.text >= nTexts) return IrDbLoadCode::BadIndex;
      }
      // Only texts are checked here: the code words of air-conditioner keys do not index a code
      // table.
      for (const auto& ks : c.airKeySets) {
        if (ks.plain.size() > 255 || ks.named.size() > 255) return IrDbLoadCode::BadValue;
        for (const auto& e : ks.named)
          if (e.text >= nTexts) return IrDbLoadCode::BadIndex;
      }
      if (kind == 1) {
        // Carrier words may be absent altogether; if there are some, they pair with the key sets
        // by index.
        if (!c.carrierWords.empty() && c.carrierWords.size() != c.keySets.size()) return IrDbLoadCode::BadValue;
        for (uint16_t w : c.carrierWords) {
          // The upper 7 bits are the carrier row and the lower 9 the list number: 0x0405 gives row
          // 2 and list 5, which is element 4.
          if ((w >> 9) >= t.carriers1.size()) return IrDbLoadCode::BadIndex;
          if ((w & 0x1FF) > t.carrierLists1.size()) return IrDbLoadCode::BadIndex;
        }
      } else if (!c.carrierWords.empty()) {
        return IrDbLoadCode::BadValue;
      }
      if (!air && !c.airKeySets.empty()) return IrDbLoadCode::BadValue;
    }
  }
  for (const auto& s : t.specials) {
    if (s.brandIndex >= nBrands) return IrDbLoadCode::BadIndex;
    // Serial indices start at 1 and 0 means no serial, so an index equal to the table size names
    // the last entry.
    if (s.serialIndex > t.serialNames0.size()) return IrDbLoadCode::BadIndex;
  }
  return IrDbLoadCode::Ok;
}

LoadResult loadIrDb(std::span<const uint8_t> data) {
  LoadResult result;
  // Drops whatever was read so far, so a caller never sees half-filled tables, then moves the
  // result out. `result` is declared before the try so that the catch block can use this as well.
  auto fail = [&](IrDbLoadCode code) {
    result.code = code;
    result.tables = IrDbTables{};
    return std::move(result);
  };
  try {
    if (data.empty()) return fail(IrDbLoadCode::Missing);
    if (data.size() < kHeaderSize) return fail(IrDbLoadCode::Truncated);
    if (std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return fail(IrDbLoadCode::BadMagic);
    Reader h(data.data(), data.size());
    uint8_t magic[8];
    // The magic was compared above; reading it again only moves the reader on to the version.
    h.bytes(magic, 8);
    uint32_t version = h.get<uint32_t>();
    uint32_t size = h.get<uint32_t>();
    uint32_t count = h.get<uint32_t>();
    if (version != kIrDbFormatVersion) return fail(IrDbLoadCode::BadVersion);
    // A header size above the input means the end is missing; one below it means extra bytes
    // follow, which is reported as BadSize.
    if (size > data.size()) return fail(IrDbLoadCode::Truncated);
    if (size != data.size()) return fail(IrDbLoadCode::BadSize);
    if (!h.fits(count, kDirEntrySize)) return fail(IrDbLoadCode::Truncated);
    std::vector<bool> seen(kSecLast + 1, false);
    IrDbTables& t = result.tables;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t id = h.get<uint32_t>(), off = h.get<uint32_t>(), len = h.get<uint32_t>(), n = h.get<uint32_t>();
      if (id == 0 || id > kSecLast || seen[id]) return fail(IrDbLoadCode::BadSection);
      seen[id] = true;
      // Testing off first and then subtracting avoids adding two 32-bit values from the file,
      // whose sum could wrap: 0xFFFFFFF0 + 0x20 would come out as 0x10.
      if (off > data.size() || len > data.size() - off) return fail(IrDbLoadCode::Truncated);
      Reader r(data.data() + off, len);
      if (!readSection(id, r, n, t)) return fail(IrDbLoadCode::BadSection);
    }
    // Every section must be present, even with no records, so a missing table is not mistaken for
    // an empty one.
    for (uint32_t id = 1; id <= kSecLast; ++id)
      if (!seen[id]) return fail(IrDbLoadCode::BadSection);
    IrDbLoadCode v = validateIrDb(t);
    if (v != IrDbLoadCode::Ok) return fail(v);
    result.code = IrDbLoadCode::Ok;
    return result;
  } catch (...) {
    // Running out of memory while a list is resized or filled ends here as a refused input and
    // does not reach the caller as an exception.
    return fail(IrDbLoadCode::BadSection);
  }
}

}  // namespace ir
