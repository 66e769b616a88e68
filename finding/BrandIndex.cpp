// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/BrandIndex.h"

#include <algorithm>
#include <set>

#include "platform/Strings.h"
#include "store/MVDataManager.h"

namespace {

// Turns a flat brand list into a sectioned table and writes a chosen row back into the store. One
// vector holds the brands, a map gives each section key its positions in that vector, and a sorted
// key array fixes the section order, so a row resolves from section to key to position to brand.
// createTableIndex rebuilds the three together, and the lookups depend on them agreeing. The
// picker gets the brands from the store, filters the mainstream ones and passes both lists to the
// index. load() comes before choose(): until then there are no sections, and a choice answers
// Nothing.
constexpr size_t kFirstBrandPosition = 2;  // after "All" and "Other"

bool isChinese(int32_t lang) { return lang == 0 || lang == 1; }

// Returns a reference into the optional itself, so the result is good only while that optional
// lives unchanged; an absent text gives the shared empty string.
const std::string& textOf(const std::optional<std::string>& text) {
  static const std::string none;
  return text ? *text : none;
}

std::shared_ptr<MVBrand> pseudoBrand(const std::string& latin, const std::string& chinese) {
  auto brand = std::make_shared<MVBrand>();
  brand->_pinyin = latin;
  brand->_brand_en = latin;
  brand->_brand_cn = chinese;
  brand->_brand_tw = chinese;
  return brand;
}

}  // namespace

// ================================================================ BrandIndex

const std::vector<std::string>& BrandIndex::getTopBrandList(int32_t machineType) {
  // Built once, on the first call. The order inside a list has no effect on filterTopBrand, which
  // turns it into a set. Types between the keys, such as 3 or 7, have no list.
  static const std::map<int32_t, std::vector<std::string>> table = {
      {1,
       {"b8fad9bcd49911e28cec932912dd2006", "baf0ea98d49911e28cec932912dd2006", "ba8d0b57d49911e28cec932912dd2006",
        "b9748a0bd49911e28cec932912dd2006", "b9801590d49911e28cec932912dd2006", "bb1e1703d49911e28cec932912dd2006",
        "b9dd3cb1d49911e28cec932912dd2006", "bac87509d49911e28cec932912dd2006", "bafc3293d49911e28cec932912dd2006",
        "bae5406cd49911e28cec932912dd2006"}},
      {2,
       {"b96f06a9d49911e28cec932912dd2006", "ba25233ed49911e28cec932912dd2006", "b9748a0bd49911e28cec932912dd2006",
        "b9801590d49911e28cec932912dd2006", "ba8716c8d49911e28cec932912dd2006", "62533ba7d7dd11e2992ac4b74a4ca03e",
        "b900e623d49911e28cec932912dd2006", "b9289635d49911e28cec932912dd2006", "bb1e1703d49911e28cec932912dd2006",
        "b9cbac87d49911e28cec932912dd2006"}},
      {4,
       {"b9569a02d49911e28cec932912dd2006", "ba7bc068d49911e28cec932912dd2006", "b8e9d8b3d49911e28cec932912dd2006",
        "b9b45784d49911e28cec932912dd2006", "bac87509d49911e28cec932912dd2006", "bad9c5a4d49911e28cec932912dd2006",
        "ba8716c8d49911e28cec932912dd2006", "bafc3293d49911e28cec932912dd2006"}},
      {5,
       {"3039c53e3d4e11e3bcf200163e021c75", "5e349ee295464b5191e7244a3650af65", "6426eaf4dff411e2b23600155d123f0e",
        "3d76a44a5f424bd4a1b35a5dd43d95b0", "cc47073c6d084fbf8105ae3ae4d03056", "8cb4455e98484d2297d099b82ddb9bea",
        "b05449a80b5d4b419ad9e0a2717a194e", "9314e1e065a24ba28504911711719ec3", "ef775e89447746d99dbfcc669d3f3fc1",
        "027cd1d5f4fc43219cf34f7e5151332d", "255e5666331a455a8749816d0f1954f5", "72a63030095444ab89834fc542b3357b",
        "06fc297b66c34fa69275519f00d78ae1", "bc91f504f309404abc5c9e50e7a777d7", "b125512a91c44ef1b1331c452c37a5ba",
        "61291c97db7745759509b9ba4e00cf9c", "f3f6e3bae40e4ec78b34eeae94107d9a", "64bf611182a24665a46d6529a1377ba4",
        "39cda298bc6243668894cdeec8dabd33", "b7dee80077a34a7991a027d1e1b1b50e", "8005b533f02746549703459f7c0369a8",
        "84359e4d03bf4b5096db671e0fad4173", "7c7f1bcc67504398a331f19ed08398b9", "2fe16a463d4e11e3bcf200163e021c75",
        "5607997e847a4b9e8d11c133164fa02f", "04c237fa0c7c47ebaa1f5e76ea10fca7", "540aae2afd3640faa8530e3fc73c28f2",
        "a3736dd1aac549c98ab2420c1aea64d1", "c968fdacb7d449cc8fe34ebe3b91a31d"}},
      {6,
       {"b8cd87bbd49911e28cec932912dd2006", "ba8d0b57d49911e28cec932912dd2006", "b9e9a168d49911e28cec932912dd2006",
        "2a12d5faf9bf4f0ead01e04e809ebf82", "bac87509d49911e28cec932912dd2006", "ba8716c8d49911e28cec932912dd2006",
        "ba92d43fd49911e28cec932912dd2006", "bafc3293d49911e28cec932912dd2006", "ba0ba9a0d49911e28cec932912dd2006",
        "bba370e5d49911e28cec932912dd2006"}},
      {10,
       {"baf0ea98d49911e28cec932912dd2006", "b551f64899b34ac5bbd4c1695f73852f", "b9a3867ad49911e28cec932912dd2006",
        "b9801590d49911e28cec932912dd2006", "4319a26fd7d811e2992ac4b74a4ca03e", "a7016357d7dc11e2992ac4b74a4ca03e",
        "6427485adff411e2b23600155d123f0e", "58603026d7f011e2992ac4b74a4ca03e", "bbb4aa85d49911e28cec932912dd2006"}},
      {11,
       {"714475fc844944bc9f3eff086943744f", "5860c89fd7f011e2992ac4b74a4ca03e", "5860a660d7f011e2992ac4b74a4ca03e"}},
  };
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<std::string> none;
  auto it = table.find(machineType);
  return it == table.end() ? none : it->second;
}

std::shared_ptr<MVBrand> BrandIndex::makeAllBrand() { return pseudoBrand(platform::textKey("All"), "全部"); }

std::shared_ptr<MVBrand> BrandIndex::makeOtherBrand() { return pseudoBrand(platform::textKey("Other"), "其他"); }

BrandIndex::Brands BrandIndex::filterTopBrand(const Brands& brands, int32_t machineType, int32_t curLang) {
  Brands out;
  if (!isChinese(curLang)) return out;
  const auto& numbers = getTopBrandList(machineType);
  if (numbers.empty()) return out;
  const std::set<std::string> top(numbers.begin(), numbers.end());
  // Shares the brand objects rather than copying them, so a mainstream brand appears both in its
  // own section and under its letter as the same object.
  for (const auto& brand : brands)
    if (brand && brand->_brand_number && top.count(*brand->_brand_number)) out.push_back(brand);
  return out;
}

// `mainstream` must not be this index's own brandList(), since that vector is cleared before
// `mainstream` is read.
void BrandIndex::createTableIndex(Brands brands, const Brands& mainstream, int32_t uiLang) {
  indexKeyArray_.clear();
  indexDict_.clear();
  brandList_.clear();
  brandList_.reserve(brands.size() + mainstream.size() + kFirstBrandPosition);
  brandList_.push_back(makeAllBrand());
  brandList_.push_back(makeOtherBrand());
  // These positions match the two pushes above; choose() relies on row 0 being "All" and row 1
  // "Other".
  indexDict_[kPseudoKey] = {0, 1};
  indexKeyArray_.push_back(kPseudoKey);
  // Listed even when no mainstream rows follow. The map then has no entry for it and numberOfRows
  // answers 0, so the letters' section numbers don't depend on the language.
  indexKeyArray_.push_back(kMainstreamKey);

  size_t first = kFirstBrandPosition;
  if (isChinese(uiLang)) {
    // Each one goes in at position 2, pushing the ones before it down: the
    // mainstream rows come out in the reverse of their list order.
    brandList_.insert(brandList_.end(), mainstream.rbegin(), mainstream.rend());
    std::vector<size_t> positions;
    // With mainstream brands M1, M2, M3 the vector holds M3, M2, M1 at positions 2, 3, 4, and
    // `first` becomes 5.
    for (size_t i = 0; i < mainstream.size(); ++i) positions.push_back(kFirstBrandPosition + i);
    indexDict_[kMainstreamKey] = std::move(positions);
    first += mainstream.size();
  }
  brandList_.insert(brandList_.end(), std::make_move_iterator(brands.begin()), std::make_move_iterator(brands.end()));

  std::vector<size_t> digits, others;
  // Starts behind the mainstream copies; otherwise those brands would be listed twice under their
  // letter.
  for (size_t i = first; i < brandList_.size(); ++i) {
    const auto& brand = brandList_[i];
    // A null entry keeps its slot, because dropping it would shift the positions after it.
    if (!brand) continue;
    const std::string& english = textOf(brand->_brand_en);
    const std::string& pinyin = textOf(brand->_pinyin);
    // A brand with pinyin "abc" and English name "Xyz" goes under "A" for language 0 and under "X"
    // for language 2.
    const std::string& text = uiLang > 1 ? english : (!pinyin.empty() ? pinyin : english);
    // The brand gets no row but stays in the vector, so allBrandNumbers still includes its number.
    if (text.empty()) continue;
    // Only the first byte is looked at. The lead byte of a multi-byte UTF-8 character is in none
    // of the ranges below and ends up in `others`.
    const char c = text.front();
    if (c >= 'a' && c <= 'z') {
      const std::string key(1, static_cast<char>(c - 'a' + 'A'));
      // `added` is true only for the first brand of a letter, which keeps each key in the array
      // once; a repeated key would show the same section twice.
      auto [it, added] = indexDict_.try_emplace(key);
      it->second.push_back(i);
      if (added) indexKeyArray_.push_back(key);
    } else if (c >= 'A' && c <= 'Z') {
      const std::string key(1, c);
      auto [it, added] = indexDict_.try_emplace(key);
      it->second.push_back(i);
      if (added) indexKeyArray_.push_back(key);
    } else if (c >= '0' && c <= '9') {
      digits.push_back(i);
    } else {
      others.push_back(i);
    }
  }
  if (!digits.empty()) {
    indexDict_[kDigitsKey] = std::move(digits);
    indexKeyArray_.push_back(kDigitsKey);
  }
  if (!others.empty()) {
    indexDict_[kOthersKey] = std::move(others);
    indexKeyArray_.push_back(kOthersKey);
  }
  // In byte order "#" < "##" < "#1" < "#2" < "A", so the pseudo-brands are always section 0 and
  // the mainstream brands section 1.
  std::sort(indexKeyArray_.begin(), indexKeyArray_.end());
}

int BrandIndex::numberOfRows(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  auto it = indexDict_.find(indexKeyArray_[static_cast<size_t>(section)]);
  return it == indexDict_.end() ? 0 : static_cast<int>(it->second.size());
}

std::shared_ptr<MVBrand> BrandIndex::brandAt(int section, int row) const {
  // numberOfRows also checks the section and that its key is mapped, so the unchecked indexing
  // below stays in range.
  if (row < 0 || row >= numberOfRows(section)) return nullptr;
  const size_t position = indexDict_.at(indexKeyArray_[static_cast<size_t>(section)])[static_cast<size_t>(row)];
  return position < brandList_.size() ? brandList_[position] : nullptr;
}

std::string BrandIndex::keyOf(int section) const {
  return section >= 0 && section < numberOfSections() ? indexKeyArray_[static_cast<size_t>(section)] : std::string();
}

std::vector<std::string> BrandIndex::allBrandNumbers() const {
  std::vector<std::string> numbers;
  numbers.reserve(brandList_.size());
  for (const auto& brand : brandList_)
    if (brand && brand->_brand_number && !brand->_brand_number->empty()) numbers.push_back(*brand->_brand_number);
  return numbers;
}

// ================================================================ BrandPicker

void BrandPicker::load() {
  auto store = MVDataManager::sharedManager();
  const int32_t type = store ? store->machineType : 0;
  // For type 0 the full list is what gets loaded, so the flag starts out true.
  allBrandLoaded_ = type <= 0;
  loadBrands(type);
}

void BrandPicker::loadBrands(int32_t machineType) {
  auto store = MVDataManager::sharedManager();
  if (!store) {
    // Without a store the table still has its "All" and "Other" rows.
    index_.createTableIndex({}, {}, 0);
    return;
  }
  auto brands = store->getBrandList(machineType);
  // The mainstream brands are those of the store's type, also while every
  // brand is listed.
  auto mainstream = BrandIndex::filterTopBrand(brands, store->machineType, store->curLang());
  // Moved only now, after the filter has read the list. The filter goes by curLang() and the
  // sections by uiCurLang, so mainstream rows need both to be 0 or 1.
  index_.createTableIndex(std::move(brands), mainstream, store->uiCurLang);
}

BrandPicker::Next BrandPicker::choose(int section, int row,
                                      const std::shared_ptr<BrandListTableViewControllerDelegate>& delegate) {
  auto brand = index_.brandAt(section, row);
  auto store = MVDataManager::sharedManager();
  // Tested before any write, so an invalid row leaves the store as it was.
  if (!brand || !store) return Next::Nothing;
  store->brandName = brand->localeName();
  const bool pseudo = section == 0 && row <= 1;
  const bool all = pseudo && row == 0;
  if (!pseudo) {
    // A brand without a number yields a list holding one empty string, not an empty list.
    store->brandNumbers = {brand->_brand_number.value_or(std::string())};
    store->brandMatchType = 1;
  } else if (all && loadAllBrandOnAllSelected) {
    if (!allBrandLoaded_) {
      // loadBrands leaves this flag alone, so it is set here. With type 5, the first "All" loads
      // every brand, the next one returns to the brands of type 5.
      allBrandLoaded_ = true;
      loadBrands(0);
      return Next::Reload;
    }
    if (store->machineType != 0) {
      allBrandLoaded_ = false;
      loadBrands(store->machineType);
      return Next::Reload;
    }
    // With type 0 there is no narrower list to switch back to.
    return Next::Nothing;
  } else if (!all && backOnOtherSelected) {
    // Leaves before brandNumbers and brandMatchType are written; only the brand name has changed
    // in the store.
    if (delegate) delegate->onBrandSelected(brand);
    return Next::GoBack;
  } else {
    // "All" and "Other" store the same numbers, those of the list now loaded; only the match type,
    // 0 or -1, tells them apart.
    store->brandNumbers = index_.allBrandNumbers();
    store->brandMatchType = all ? 0 : -1;
  }
  if (delegate) delegate->onBrandSelected(brand);
  return backAfterDone ? Next::GoBack : Next::OpenMatch;
}
