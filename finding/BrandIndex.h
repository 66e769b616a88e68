// SPDX-License-Identifier: GPL-3.0-or-later
// The brand list of the finding road: the brands of an appliance type under
// two pseudo-brands ("All", "Other"), the mainstream brands of the type (in
// the Chinese interfaces) and one section per first Latin letter, and what
// choosing a row writes into the store for the match screen.
//
// BrandIndex is the index alone, built from a given brand list; BrandPicker
// loads it from the store and carries out a choice. Main thread only; no Qt.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/MVBrand.h"

class BrandIndex {
 public:
  using Brands = std::vector<std::shared_ptr<MVBrand>>;

  // Section keys besides the letters "A" to "Z".
  static constexpr const char* kPseudoKey = "#";       // "All" and "Other"
  static constexpr const char* kMainstreamKey = "##";  // always present, may be empty
  static constexpr const char* kDigitsKey = "#1";      // names starting with a digit
  static constexpr const char* kOthersKey = "#2";      // names starting with another sign

  // The mainstream brand numbers of a machine type; empty for a type without.
  static const std::vector<std::string>& getTopBrandList(int32_t machineType);
  // New pseudo-brands, without a brand number.
  static std::shared_ptr<MVBrand> makeAllBrand();
  static std::shared_ptr<MVBrand> makeOtherBrand();

  // Rebuilds the index over `brands` (the type's list as the store gives
  // it): the pseudo-brands first, then, when `uiLang` is 0 or 1, the brands
  // of `mainstream` (filterTopBrand) inserted one by one at position 2, then
  // the brands keyed by the first character of their English name (`uiLang`
  // above 1) or else of their pinyin, falling back to the English name; a
  // brand with no such text gets no row. Keys sorted as plain text.
  void createTableIndex(Brands brands, const Brands& mainstream, int32_t uiLang);
  // The brands of `brands`, in list order, whose number is a mainstream
  // number of `machineType`; nothing unless `curLang` is 0 or 1.
  static Brands filterTopBrand(const Brands& brands, int32_t machineType, int32_t curLang);

  const Brands& brandList() const { return brandList_; }
  const std::map<std::string, std::vector<size_t>>& indexDict() const { return indexDict_; }
  const std::vector<std::string>& indexKeyArray() const { return indexKeyArray_; }

  // ---- as a table
  int numberOfSections() const { return static_cast<int>(indexKeyArray_.size()); }
  int numberOfRows(int section) const;
  // The brand behind a row; null outside the rows.
  std::shared_ptr<MVBrand> brandAt(int section, int row) const;
  // The key of a section; empty outside the sections.
  std::string keyOf(int section) const;
  // The brand numbers of every brand of the list that has one, in list order
  // (mainstream copies included).
  std::vector<std::string> allBrandNumbers() const;

 private:
  Brands brandList_;
  std::map<std::string, std::vector<size_t>> indexDict_;
  std::vector<std::string> indexKeyArray_;
};

// Told of the brand chosen.
class BrandListTableViewControllerDelegate {
 public:
  virtual ~BrandListTableViewControllerDelegate() = default;
  virtual void onBrandSelected(const std::shared_ptr<MVBrand>& /*brand*/) {}
};

// The brand list over the store's machine type, with the caller settings.
class BrandPicker {
 public:
  // What the screen does after a choice.
  enum class Next {
    Reload,     // the list was switched ("All" as a switch): reload, stay
    GoBack,     // return to the previous screen
    OpenMatch,  // follow the row's transition to the match screen
    Nothing,    // no such row
  };

  // Choosing "All" switches between the type's brands and every brand.
  bool loadAllBrandOnAllSelected = false;
  // Choosing "Other" tells the delegate and returns.
  bool backOnOtherSelected = false;
  // After a choice, return instead of opening the match screen.
  bool backAfterDone = false;

  // Loads the brands of the store's machine type and builds the index.
  void load();
  // Writes the choice of the row into the store (brand name, brand numbers,
  // match type), tells `delegate` (may be null) and answers what follows.
  Next choose(int section, int row, const std::shared_ptr<BrandListTableViewControllerDelegate>& delegate);

  const BrandIndex& index() const { return index_; }
  // The list holds the brands of every type.
  bool allBrandLoaded() const { return allBrandLoaded_; }

 private:
  // The brands of `machineType` (every brand for 0), indexed.
  void loadBrands(int32_t machineType);

  BrandIndex index_;
  bool allBrandLoaded_ = false;
};
