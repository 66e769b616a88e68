// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVBrand.h"

#include <algorithm>
#include <set>
#include <vector>

#include "model/MVRecordLookup.h"
#include "model/MVRemoteUtil.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"

// Chooses the shown name of a brand for a content language and merges a brand with the one already
// stored. mergeBrand first fills empty names from the stored brand, then rebuilds the remarks as a
// tag list from mergeTag, the stored remarks and its own, and reports whether the brand has to be
// written. isEqualTo compares brand numbers when both sides have one and int ids otherwise, and
// hash has to fit both rules.
std::optional<std::string> MVBrand::getLocaleName(int32_t langue) const {
  std::optional<std::string> english;
  if (_brand_en) english = platform::brandName(*_brand_en);
  using Field = const std::optional<std::string>*;
  std::vector<Field> order;
  switch (langue) {
    case 4:
      order = {&_brand_ja, &english, &_brand_tw, &_brand_cn, &_brand_other, &_pinyin};
      break;
    case 1:
      order = {&_brand_tw, &_brand_cn, &english, &_brand_ja, &_brand_other, &_pinyin};
      break;
    case 0:
      order = {&_brand_cn, &_brand_tw, &english, &_brand_ja, &_brand_other, &_pinyin};
      break;
    default:
      order = {&english, &_brand_cn, &_brand_tw, &_brand_ja, &_brand_other, &_pinyin};
      break;
  }
  // The first name that is present and not empty wins. The text is not trimmed here, so a name
  // made of spaces still counts.
  for (Field f : order) {
    if (*f && !(*f)->empty()) return **f;
  }
  // Reached when no candidate had text, so `english` is either absent or empty here.
  return english;
}

std::optional<std::string> MVBrand::localeName() const { return getLocaleName(mvlookup::curLang()); }

std::string MVBrand::mergeTag(int32_t machineType) {
  switch (machineType) {
    case 1:
      return "tv";
    case 2:
      return "air";
    case 3:
      return "fan";
    case 4:
      return "pjt,prj";
    case 5:
    case 10:
      return "stb,iptv";
    case 6:
      return "dvd";
    case 7:
      return "cam,slr";
    case 8:
      return "light,switch";
    case 9:
      return "amp";
    case 11:
      return "box";
    case 12:
      return "rsq";
    case 13:
      return "jhq";
    default:
      return "";
  }
}

bool MVBrand::mergeBrand(const std::shared_ptr<MVBrand>& stored, int32_t machineType) {
  if (!stored) return true;
  bool changed = false;
  using Member = std::optional<std::string> MVBrand::*;
  for (Member m : {&MVBrand::_brand_cn, &MVBrand::_brand_tw, &MVBrand::_brand_en, &MVBrand::_brand_ja,
                   &MVBrand::_brand_other, &MVBrand::_py, &MVBrand::_pinyin}) {
    const std::string theirs = mvstring::trim((*stored).*m ? *((*stored).*m) : std::string());
    const std::string mine = mvstring::trim(this->*m ? *(this->*m) : std::string());
    // A name already present on this brand wins over the stored one; the stored text only fills a
    // gap, and it is written trimmed.
    if (!theirs.empty() && mine.empty()) {
      this->*m = theirs;
      changed = true;
    }
  }
  const std::string joined = mergeTag(machineType) + "," + stored->_remarks.value_or(std::string()) + "," +
                             _remarks.value_or(std::string());
  // The three escaped bytes are the UTF-8 form of the fullwidth comma. For machine type 5 and
  // stored remarks "tv, stb", the tags come out in the order iptv, stb, tv.
  const std::vector<std::string> parts = mvstring::splitByChars(joined, ", \t\n\r\xEF\xBC\x8C");
  if (!parts.empty()) {
    // The set drops repeated tags and fixes their order, so merging the same tags a second time
    // gives the same text and reports no change.
    const std::set<std::string> unique(parts.begin(), parts.end());
    const std::string tags = mvstring::join(",", std::vector<std::string>(unique.begin(), unique.end()));
    if (!_remarks || *_remarks != tags) {
      _remarks = tags;
      changed = true;
    }
  }
  return changed;
}

bool MVBrand::isEqualTo(const MVModel& other) const {
  if (!other.getModelClass().isKindOf(getModelClass())) return false;
  const auto* o = dynamic_cast<const MVBrand*>(&other);
  if (o == nullptr) return false;
  // Two numbers decide alone: when they differ, equal int ids do not make the brands equal.
  if (_brand_number && o->_brand_number) return MVRemoteUtil::equalsIgnoringCase(*_brand_number, *o->_brand_number);
  return _id == o->_id;
}

size_t MVBrand::hash() const {
  // Brands equal by number may differ in id and the other way round, so
  // only a constant is consistent with equality.
  return 0xb4a9d;
}

MV_MODEL_FIELDS(MVBrand, "tb_brand", MV_FIELD(_brand_number), MV_FIELD(_brand_cn), MV_FIELD(_brand_tw),
                MV_FIELD(_brand_en), MV_FIELD(_brand_ja), MV_FIELD(_brand_other), MV_FIELD(_py), MV_FIELD(_pinyin),
                MV_FIELD(_remarks))
