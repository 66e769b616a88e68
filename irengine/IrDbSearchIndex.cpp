// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrDbSearchIndex.h"

#include <unicode/unistr.h>

#include "irengine/MVLocalIrDbConstants.h"

namespace ir {

namespace {

std::string upperAZ(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

bool holds(std::string_view text, const IrDbSearchToken& token) {
  return text.find(token.text) != std::string_view::npos ||
         (!token.pinyin.empty() && text.find(token.pinyin) != std::string_view::npos);
}

}  // namespace

// ---- texts searched together -------------------------------------------------

void IrDbTextRun::add(std::string_view text) {
  bytes_.append(text);
  ends_.push_back(static_cast<uint32_t>(bytes_.size()));
  bytes_.push_back('\0');
}

void IrDbTextRun::addUpper(std::string_view text) {
  const size_t from = bytes_.size();
  add(text);
  for (size_t i = from; i + 1 < bytes_.size(); ++i)
    if (bytes_[i] >= 'a' && bytes_[i] <= 'z') bytes_[i] = static_cast<char>(bytes_[i] - 'a' + 'A');
}

void IrDbTextRun::reserve(size_t texts, size_t bytes) {
  ends_.reserve(texts);
  bytes_.reserve(bytes + texts);
}

void IrDbTextRun::mark(std::string_view needle, std::vector<char>& found) const {
  if (needle.empty()) {
    found.assign(ends_.size(), 1);
    return;
  }
  const std::string_view all(bytes_);
  if (needle.find('\0') != std::string_view::npos) {
    // A 0 byte could join two texts: look at each alone.
    uint32_t start = 0;
    for (size_t i = 0; i < ends_.size(); ++i) {
      if (all.substr(start, ends_[i] - start).find(needle) != std::string_view::npos) found[i] = 1;
      start = ends_[i] + 1;
    }
    return;
  }
  // Without a 0 byte an occurrence lies inside one text; after a text is
  // found the search goes on after it.
  size_t text = 0;
  size_t from = 0;
  while (text < ends_.size()) {
    const size_t at = all.find(needle, from);
    if (at == std::string_view::npos) break;
    while (ends_[text] < at) ++text;
    found[text] = 1;
    from = ends_[text] + 1;
    ++text;
  }
}

// ---- the index ---------------------------------------------------------------

IrDbSearchIndex::IrDbSearchIndex(const IrDbTables& t) {
  for (const auto& info : kIrDbMachineTypeTable) typeKeywords_.push_back(upperAZ(info.keywords));
  brandCount_ = t.brands.size();
  size_t nameBytes = 0;
  for (const IrDbBrand& brand : t.brands)
    nameBytes += brand.cn.size() + brand.en.size() + brand.tw.size() + brand.pinyin.size();
  brandNames_.reserve(4 * t.brands.size(), nameBytes);
  brandOfName_.reserve(4 * t.brands.size());
  for (size_t b = 0; b < t.brands.size(); ++b) {
    const IrDbBrand& brand = t.brands[b];
    for (const std::string* name : {&brand.cn, &brand.en, &brand.tw, &brand.pinyin}) {
      if (name->empty()) continue;
      brandNames_.addUpper(*name);
      brandOfName_.push_back(static_cast<int32_t>(b));
    }
  }
  for (int k = 0; k < 2; ++k) {
    const std::vector<std::string>& names = k == 0 ? t.serialNames0 : t.serialNames7;
    size_t bytes = 0;
    for (const std::string& n : names) bytes += n.size();
    serials_[k].reserve(names.size(), bytes);
    for (const std::string& n : names) serials_[k].addUpper(n);
  }

  auto cover = [&](int kind, int machineType) {
    const IrDbCollection* c = t.collection(kind, machineType);
    if (c == nullptr || !c->present()) return;
    for (size_t gi = 0; gi < c->groups.size(); ++gi) {
      const IrDbGroup& g = c->groups[gi];
      for (const IrDbVariant& v : g.variants)
        for (size_t slot = 0; slot < v.serials.size(); ++slot) {
          if (v.serials[slot] == 0) continue;
          IrDbSearchEntry e;
          e.kind = static_cast<uint8_t>(kind);
          e.listType = static_cast<uint8_t>(machineType);
          e.machineType = g.machineType;
          e.source = g.source;
          e.group = static_cast<uint16_t>(gi);
          e.variantKey = v.key;
          e.slot = static_cast<uint16_t>(slot);
          e.brand = g.brandIndex < t.brands.size() ? static_cast<int32_t>(g.brandIndex) : -1;
          e.serial = v.serials[slot];
          entries_.push_back(e);
        }
    }
  };
  cover(0, 2);
  onlineCount_ = entries_.size();
  for (const int type : kIrDbKeywordTypes7) cover(7, type);
}

std::string IrDbSearchIndex::foldCase(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  unicode.foldCase().toUTF8String(out);
  return out;
}

void IrDbSearchIndex::search(const std::vector<IrDbSearchToken>& tokens, bool offline,
                             std::vector<const IrDbSearchEntry*>& out, const std::vector<std::string>& kindNames) const {
  out.clear();
  const size_t n = offline ? entries_.size() : onlineCount_;
  std::vector<char> ok(n, 1);
  std::vector<char> nameFound, brandFound, serialFound[2];
  for (const IrDbSearchToken& token : tokens) {
    bool typeFound[kIrDbMachineTypes];
    const std::string folded = kindNames.empty() || token.text.empty() ? std::string() : foldCase(token.text);
    for (size_t type = 0; type < kIrDbMachineTypes; ++type)
      typeFound[type] = (type < typeKeywords_.size() && holds(typeKeywords_[type], token)) ||
                        (!folded.empty() && type < kindNames.size() &&
                         kindNames[type].find(folded) != std::string::npos);
    nameFound.assign(brandNames_.size(), 0);
    brandNames_.mark(token.text, nameFound);
    if (!token.pinyin.empty()) brandNames_.mark(token.pinyin, nameFound);
    brandFound.assign(brandCount_, 0);
    for (size_t i = 0; i < nameFound.size(); ++i)
      if (nameFound[i]) brandFound[static_cast<size_t>(brandOfName_[i])] = 1;
    for (int k = 0; k < 2; ++k) {
      serialFound[k].assign(serials_[k].size(), 0);
      serials_[k].mark(token.text, serialFound[k]);
      if (!token.pinyin.empty()) serials_[k].mark(token.pinyin, serialFound[k]);
    }
    // A serial index past the names names the empty text.
    const bool emptyFound = token.text.empty();
    for (size_t i = 0; i < n; ++i) {
      if (!ok[i]) continue;
      const IrDbSearchEntry& e = entries_[i];
      if (typeFound[e.listType]) continue;
      if (e.brand < 0 || brandFound[static_cast<size_t>(e.brand)]) continue;
      const std::vector<char>& serials = serialFound[e.kind == 0 ? 0 : 1];
      const bool serialHolds = e.serial <= serials.size() ? serials[e.serial - 1] != 0 : emptyFound;
      if (!serialHolds) ok[i] = 0;
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (ok[i]) out.push_back(&entries_[i]);
}

}  // namespace ir
