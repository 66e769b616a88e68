// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrDbTables.h"

#include <cstring>
#include <limits>
#include <map>

namespace ir {

namespace {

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
constexpr size_t kHeaderSize = 8 + 4 + 4 + 4;
constexpr size_t kDirEntrySize = 16;

int kindIndex(int kind) {
  switch (kind) {
    case 0: return 0;
    case 1: return 1;
    case 7: return 2;
    default: return -1;
  }
}

// ---- writer ----

class Writer {
 public:
  Bytes out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
  void str(const std::string& s) {
    size_t n = std::min<size_t>(s.size(), std::numeric_limits<uint16_t>::max());
    u16(static_cast<uint16_t>(n));
    bytes(reinterpret_cast<const uint8_t*>(s.data()), n);
  }
};

uint8_t clampCount(size_t n) { return static_cast<uint8_t>(std::min<size_t>(n, 255)); }
uint16_t clamp16(size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); }

void writeGroup(Writer& w, const IrDbGroup& g) {
  w.u8(g.source);
  w.u8(g.machineType);
  w.u16(g.brandIndex);
  w.u16(g.countOrSubId);
  uint16_t nm = clamp16(g.members.size());
  w.u16(nm);
  for (size_t i = 0; i < nm; ++i) w.u16(g.members[i]);
  uint16_t nv = clamp16(g.variants.size());
  w.u16(nv);
  for (size_t i = 0; i < nv; ++i) {
    const auto& v = g.variants[i];
    w.u16(v.key);
    w.u16(v.nonZero);
    uint16_t ns = clamp16(v.serials.size());
    w.u16(ns);
    for (size_t j = 0; j < ns; ++j) w.u16(v.serials[j]);
  }
}

void writeKeySet(Writer& w, const IrDbKeySet& k) {
  uint8_t np = clampCount(k.plain.size()), nn = clampCount(k.named.size()), nt = clampCount(k.toggle.size()),
          nnt = clampCount(k.namedToggle.size());
  w.u8(np);
  w.u8(nn);
  w.u8(nt);
  w.u8(nnt);
  for (size_t i = 0; i < np; ++i) {
    w.i16(k.plain[i].keyType);
    w.u32(k.plain[i].code);
  }
  for (size_t i = 0; i < nn; ++i) {
    w.i16(k.named[i].keyType);
    w.u32(k.named[i].code);
    w.u32(k.named[i].text);
  }
  for (size_t i = 0; i < nt; ++i) {
    w.i16(k.toggle[i].keyType);
    w.u32(k.toggle[i].codeA);
    w.u32(k.toggle[i].codeB);
  }
  for (size_t i = 0; i < nnt; ++i) {
    w.i16(k.namedToggle[i].keyType);
    w.u32(k.namedToggle[i].codeA);
    w.u32(k.namedToggle[i].text);
    w.u32(k.namedToggle[i].codeB);
  }
}

void writeAirKeySet(Writer& w, const IrDbAirKeySet& k) {
  uint8_t np = clampCount(k.plain.size()), nn = clampCount(k.named.size());
  w.u8(np);
  w.u8(nn);
  for (size_t i = 0; i < np; ++i) {
    w.i16(k.plain[i].keyType);
    w.u32(k.plain[i].code);
  }
  for (size_t i = 0; i < nn; ++i) {
    w.i16(k.named[i].keyType);
    w.u32(k.named[i].code);
    w.u32(k.named[i].text);
  }
}

bool collectionUsed(const IrDbCollection& c) {
  return !c.groups.empty() || !c.keySets.empty() || !c.airKeySets.empty() || !c.carrierWords.empty();
}

// ---- reader ----

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  size_t remaining() const { return ok_ ? n_ - pos_ : 0; }
  bool atEnd() const { return ok_ && pos_ == n_; }
  bool need(size_t k) {
    if (!ok_ || n_ - pos_ < k) ok_ = false;
    return ok_;
  }
  // A count of records each at least `minSize` bytes must fit in what is left.
  bool fits(uint64_t count, size_t minSize) {
    if (!ok_ || count * minSize > n_ - pos_) ok_ = false;
    return ok_;
  }
  uint8_t u8() { return need(1) ? p_[pos_++] : 0; }
  uint16_t u16() {
    if (!need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    if (!need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
  }
  uint64_t u64() {
    if (!need(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return v;
  }
  bool bytes(uint8_t* dst, size_t k) {
    if (!need(k)) return false;
    if (k) std::memcpy(dst, p_ + pos_, k);
    pos_ += k;
    return true;
  }
  Bytes vec(size_t k) {
    if (!need(k)) return {};
    Bytes b(p_ + pos_, p_ + pos_ + k);
    pos_ += k;
    return b;
  }
  std::string str() {
    uint16_t k = u16();
    if (!need(k)) return {};
    std::string s(reinterpret_cast<const char*>(p_ + pos_), k);
    pos_ += k;
    return s;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

bool readGroup(Reader& r, IrDbGroup& g) {
  g.source = r.u8();
  g.machineType = r.u8();
  g.brandIndex = r.u16();
  g.countOrSubId = r.u16();
  uint16_t nm = r.u16();
  if (!r.fits(nm, 2)) return false;
  g.members.resize(nm);
  for (auto& m : g.members) m = r.u16();
  uint16_t nv = r.u16();
  if (!r.fits(nv, 6)) return false;
  g.variants.resize(nv);
  for (auto& v : g.variants) {
    v.key = r.u16();
    v.nonZero = r.u16();
    uint16_t ns = r.u16();
    if (!r.fits(ns, 2)) return false;
    v.serials.resize(ns);
    for (auto& s : v.serials) s = r.u16();
  }
  return r.ok();
}

bool readKeySet(Reader& r, IrDbKeySet& k) {
  uint8_t np = r.u8(), nn = r.u8(), nt = r.u8(), nnt = r.u8();
  if (!r.fits(uint64_t(np) * 6 + uint64_t(nn) * 10 + uint64_t(nt) * 10 + uint64_t(nnt) * 14, 1)) return false;
  k.plain.resize(np);
  for (auto& e : k.plain) {
    e.keyType = r.i16();
    e.code = r.u32();
  }
  k.named.resize(nn);
  for (auto& e : k.named) {
    e.keyType = r.i16();
    e.code = r.u32();
    e.text = r.u32();
  }
  k.toggle.resize(nt);
  for (auto& e : k.toggle) {
    e.keyType = r.i16();
    e.codeA = r.u32();
    e.codeB = r.u32();
  }
  k.namedToggle.resize(nnt);
  for (auto& e : k.namedToggle) {
    e.keyType = r.i16();
    e.codeA = r.u32();
    e.text = r.u32();
    e.codeB = r.u32();
  }
  return r.ok();
}

bool readAirKeySet(Reader& r, IrDbAirKeySet& k) {
  uint8_t np = r.u8(), nn = r.u8();
  if (!r.fits(uint64_t(np) * 6 + uint64_t(nn) * 10, 1)) return false;
  k.plain.resize(np);
  for (auto& e : k.plain) {
    e.keyType = r.i16();
    e.code = r.u32();
  }
  k.named.resize(nn);
  for (auto& e : k.named) {
    e.keyType = r.i16();
    e.code = r.u32();
    e.text = r.u32();
  }
  return r.ok();
}

bool readSection(uint32_t id, Reader& r, uint32_t count, IrDbTables& t) {
  switch (id) {
    case kSecBrands:
      if (!r.fits(count, 14)) return false;
      t.brands.resize(count);
      for (auto& b : t.brands) {
        b.matchMask = r.u16();
        b.remarksMask = r.u16();
        b.brandId = r.u16();
        b.number = r.str();
        b.cn = r.str();
        b.en = r.str();
        b.tw = r.str();
        b.pinyin = r.str();
      }
      break;
    case kSecCollections: {
      if (!r.fits(count, 18)) return false;
      std::vector<bool> seen(3 * kIrDbMachineTypes, false);
      for (uint32_t i = 0; i < count && r.ok(); ++i) {
        uint8_t k = r.u8(), type = r.u8();
        if (k > 2 || type >= kIrDbMachineTypes || seen[k * kIrDbMachineTypes + type]) return false;
        seen[k * kIrDbMachineTypes + type] = true;
        auto& c = t.collections[k][type];
        uint32_t ng = r.u32();
        if (!r.fits(ng, 10)) return false;
        c.groups.resize(ng);
        for (auto& g : c.groups)
          if (!readGroup(r, g)) return false;
        uint32_t nk = r.u32();
        if (!r.fits(nk, 4)) return false;
        c.keySets.resize(nk);
        for (auto& ks : c.keySets)
          if (!readKeySet(r, ks)) return false;
        uint32_t na = r.u32();
        if (!r.fits(na, 2)) return false;
        c.airKeySets.resize(na);
        for (auto& ks : c.airKeySets)
          if (!readAirKeySet(r, ks)) return false;
        uint32_t nw = r.u32();
        if (!r.fits(nw, 2)) return false;
        c.carrierWords.resize(nw);
        for (auto& w : c.carrierWords) w = r.u16();
      }
      break;
    }
    case kSecKeyRecords:
      if (!r.fits(count, 12)) return false;
      t.keyRecords.resize(count);
      t.keyMarks.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        r.bytes(t.keyRecords[i].data(), 8);
        t.keyMarks[i] = r.u32();
      }
      break;
    case kSecTemplateCodes:
      if (!r.fits(count, 6)) return false;
      t.templateCodes.resize(count);
      for (auto& c : t.templateCodes) {
        c.mark = r.u32();
        c.templateId = r.u8();
        c.data = r.vec(r.u8());
      }
      break;
    case kSecTexts:
      if (!r.fits(count, 6)) return false;
      t.texts.resize(count);
      for (auto& x : t.texts) {
        x.cn = r.str();
        x.en = r.str();
        x.tw = r.str();
      }
      break;
    case kSecSerialNames0:
    case kSecSerialNames7: {
      if (!r.fits(count, 2)) return false;
      auto& names = id == kSecSerialNames0 ? t.serialNames0 : t.serialNames7;
      names.resize(count);
      for (auto& s : names) s = r.str();
      break;
    }
    case kSecCarriers1:
    case kSecCarriers7: {
      if (!r.fits(count, 4)) return false;
      auto& c = id == kSecCarriers1 ? t.carriers1 : t.carriers7;
      c.resize(count);
      for (auto& v : c) v = r.u32();
      break;
    }
    case kSecCarrierLists1:
    case kSecCarrierLists7: {
      if (!r.fits(count, 2)) return false;
      auto& lists = id == kSecCarrierLists1 ? t.carrierLists1 : t.carrierLists7;
      lists.resize(count);
      for (auto& l : lists) l = r.vec(r.u16());
      break;
    }
    case kSecSpecials:
      if (!r.fits(count, 26)) return false;
      t.specials.resize(count);
      for (auto& s : t.specials) {
        s.remoteId = r.u64();
        s.brandIndex = r.u16();
        s.serialIndex = r.u16();
        s.usedTimes = r.u32();
        uint16_t nk = r.u16(), ne = r.u16();
        uint32_t nb = r.u32();
        if (!r.fits(uint64_t(nk) * 4 + uint64_t(ne) * 6 + nb, 1)) return false;
        s.keys.resize(nk);
        for (auto& k : s.keys) {
          k.keyType = r.i16();
          k.offset = r.u16();
        }
        s.extraKeys.resize(ne);
        for (auto& k : s.extraKeys) {
          k.keyType = r.i16();
          k.offset = r.u16();
          k.extraText = r.u16();
        }
        s.block = r.vec(nb);
      }
      break;
    default:
      return false;
  }
  return r.ok() && r.atEnd();
}

}  // namespace

IrDbCollection* IrDbTables::collection(int kind, int machineType) {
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
  return "unknown";
}

Bytes serializeIrDb(const IrDbTables& t) {
  std::map<uint32_t, std::pair<Bytes, uint32_t>> sections;
  auto put = [&](uint32_t id, Writer&& w, size_t count) {
    sections[id] = {std::move(w.out), static_cast<uint32_t>(count)};
  };
  {
    Writer w;
    for (const auto& b : t.brands) {
      w.u16(b.matchMask);
      w.u16(b.remarksMask);
      w.u16(b.brandId);
      w.str(b.number);
      w.str(b.cn);
      w.str(b.en);
      w.str(b.tw);
      w.str(b.pinyin);
    }
    put(kSecBrands, std::move(w), t.brands.size());
  }
  {
    Writer w;
    size_t n = 0;
    for (uint8_t k = 0; k < 3; ++k) {
      for (uint8_t type = 0; type < kIrDbMachineTypes; ++type) {
        const auto& c = t.collections[k][type];
        if (!collectionUsed(c)) continue;
        ++n;
        w.u8(k);
        w.u8(type);
        w.u32(static_cast<uint32_t>(c.groups.size()));
        for (const auto& g : c.groups) writeGroup(w, g);
        w.u32(static_cast<uint32_t>(c.keySets.size()));
        for (const auto& ks : c.keySets) writeKeySet(w, ks);
        w.u32(static_cast<uint32_t>(c.airKeySets.size()));
        for (const auto& ks : c.airKeySets) writeAirKeySet(w, ks);
        w.u32(static_cast<uint32_t>(c.carrierWords.size()));
        for (uint16_t cw : c.carrierWords) w.u16(cw);
      }
    }
    put(kSecCollections, std::move(w), n);
  }
  {
    Writer w;
    for (size_t i = 0; i < t.keyRecords.size(); ++i) {
      w.bytes(t.keyRecords[i].data(), 8);
      w.u32(i < t.keyMarks.size() ? t.keyMarks[i] : 0);
    }
    put(kSecKeyRecords, std::move(w), t.keyRecords.size());
  }
  {
    Writer w;
    for (const auto& c : t.templateCodes) {
      w.u32(c.mark);
      w.u8(c.templateId);
      uint8_t n = clampCount(c.data.size());
      w.u8(n);
      w.bytes(c.data.data(), n);
    }
    put(kSecTemplateCodes, std::move(w), t.templateCodes.size());
  }
  {
    Writer w;
    for (const auto& x : t.texts) {
      w.str(x.cn);
      w.str(x.en);
      w.str(x.tw);
    }
    put(kSecTexts, std::move(w), t.texts.size());
  }
  for (auto [id, names] : {std::pair{kSecSerialNames0, &t.serialNames0}, std::pair{kSecSerialNames7, &t.serialNames7}}) {
    Writer w;
    for (const auto& s : *names) w.str(s);
    put(id, std::move(w), names->size());
  }
  for (auto [id, c] : {std::pair{kSecCarriers1, &t.carriers1}, std::pair{kSecCarriers7, &t.carriers7}}) {
    Writer w;
    for (uint32_t v : *c) w.u32(v);
    put(id, std::move(w), c->size());
  }
  for (auto [id, lists] :
       {std::pair{kSecCarrierLists1, &t.carrierLists1}, std::pair{kSecCarrierLists7, &t.carrierLists7}}) {
    Writer w;
    for (const auto& l : *lists) {
      uint16_t n = clamp16(l.size());
      w.u16(n);
      w.bytes(l.data(), n);
    }
    put(id, std::move(w), lists->size());
  }
  {
    Writer w;
    for (const auto& s : t.specials) {
      w.u64(s.remoteId);
      w.u16(s.brandIndex);
      w.u16(s.serialIndex);
      w.u32(s.usedTimes);
      uint16_t nk = clamp16(s.keys.size()), ne = clamp16(s.extraKeys.size());
      w.u16(nk);
      w.u16(ne);
      w.u32(static_cast<uint32_t>(s.block.size()));
      for (size_t i = 0; i < nk; ++i) {
        w.i16(s.keys[i].keyType);
        w.u16(s.keys[i].offset);
      }
      for (size_t i = 0; i < ne; ++i) {
        w.i16(s.extraKeys[i].keyType);
        w.u16(s.extraKeys[i].offset);
        w.u16(s.extraKeys[i].extraText);
      }
      w.bytes(s.block.data(), s.block.size());
    }
    put(kSecSpecials, std::move(w), t.specials.size());
  }

  Writer out;
  out.bytes(kMagic, sizeof kMagic);
  out.u32(kIrDbFormatVersion);
  size_t total = kHeaderSize + sections.size() * kDirEntrySize;
  for (const auto& [id, s] : sections) total += s.first.size();
  out.u32(static_cast<uint32_t>(total));
  out.u32(static_cast<uint32_t>(sections.size()));
  uint32_t offset = static_cast<uint32_t>(kHeaderSize + sections.size() * kDirEntrySize);
  for (const auto& [id, s] : sections) {
    out.u32(id);
    out.u32(offset);
    out.u32(static_cast<uint32_t>(s.first.size()));
    out.u32(s.second);
    offset += static_cast<uint32_t>(s.first.size());
  }
  for (const auto& [id, s] : sections) out.bytes(s.first.data(), s.first.size());
  return std::move(out.out);
}

IrDbLoadCode validateIrDb(const IrDbTables& t) {
  const size_t nBrands = t.brands.size();
  const size_t nTexts = t.texts.size();
  if (t.keyMarks.size() != t.keyRecords.size()) return IrDbLoadCode::BadValue;
  for (const auto& c : t.templateCodes)
    if (c.data.size() > 255) return IrDbLoadCode::BadValue;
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
      const size_t nSerials = kind == 0 ? t.serialNames0.size() : kind == 7 ? t.serialNames7.size() : SIZE_MAX;
      for (const auto& g : c.groups) {
        if (g.brandIndex >= nBrands) return IrDbLoadCode::BadIndex;
        if (g.machineType != type) return IrDbLoadCode::BadValue;
        if (kind == 7) {
          if (g.members.size() != 2) return IrDbLoadCode::BadValue;
          if ((g.members[0] >> 8) >= t.carriers7.size()) return IrDbLoadCode::BadIndex;
          if ((g.members[0] & 0xFF) > t.carrierLists7.size()) return IrDbLoadCode::BadIndex;
        } else {
          if (g.countOrSubId > g.members.size()) return IrDbLoadCode::BadValue;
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
      for (const auto& ks : c.airKeySets) {
        if (ks.plain.size() > 255 || ks.named.size() > 255) return IrDbLoadCode::BadValue;
        for (const auto& e : ks.named)
          if (e.text >= nTexts) return IrDbLoadCode::BadIndex;
      }
      if (kind == 1) {
        if (!c.carrierWords.empty() && c.carrierWords.size() != c.keySets.size()) return IrDbLoadCode::BadValue;
        for (uint16_t w : c.carrierWords) {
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
    if (s.serialIndex > t.serialNames0.size()) return IrDbLoadCode::BadIndex;
  }
  return IrDbLoadCode::Ok;
}

LoadResult loadIrDb(std::span<const uint8_t> data) {
  LoadResult result;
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
    h.bytes(magic, 8);
    uint32_t version = h.u32();
    uint32_t size = h.u32();
    uint32_t count = h.u32();
    if (version != kIrDbFormatVersion) return fail(IrDbLoadCode::BadVersion);
    if (size > data.size()) return fail(IrDbLoadCode::Truncated);
    if (size != data.size()) return fail(IrDbLoadCode::BadSize);
    if (!h.fits(count, kDirEntrySize)) return fail(IrDbLoadCode::Truncated);
    std::vector<bool> seen(kSecLast + 1, false);
    IrDbTables& t = result.tables;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t id = h.u32(), off = h.u32(), len = h.u32(), n = h.u32();
      if (id == 0 || id > kSecLast || seen[id]) return fail(IrDbLoadCode::BadSection);
      seen[id] = true;
      if (off > data.size() || len > data.size() - off) return fail(IrDbLoadCode::Truncated);
      Reader r(data.data() + off, len);
      if (!readSection(id, r, n, t)) return fail(IrDbLoadCode::BadSection);
    }
    for (uint32_t id = 1; id <= kSecLast; ++id)
      if (!seen[id]) return fail(IrDbLoadCode::BadSection);
    IrDbLoadCode v = validateIrDb(t);
    if (v != IrDbLoadCode::Ok) return fail(v);
    result.code = IrDbLoadCode::Ok;
    return result;
  } catch (...) {
    return fail(IrDbLoadCode::BadSection);
  }
}

}  // namespace ir
