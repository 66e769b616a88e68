// SPDX-License-Identifier: GPL-3.0-or-later
// An appliance brand (tb_brand). The int id is given by SQLite; the store
// looks brands up by `brand_number`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVBrand : public MVIntIdModel {
 public:
  std::optional<std::string> _brand_number;
  std::optional<std::string> _brand_cn;
  std::optional<std::string> _brand_tw;
  std::optional<std::string> _brand_en;  // shown through the tables' brand names (platform::brandName)
  std::optional<std::string> _brand_ja;
  std::optional<std::string> _brand_other;
  std::optional<std::string> _py;
  std::optional<std::string> _pinyin;
  std::optional<std::string> _remarks;  // machine tags: comma-separated, each once, sorted

  // The shown name for content language `langue` (0 simplified Chinese,
  // 1 traditional Chinese, 4 Japanese, other values English). Absent only
  // when no name is present and `brand_en` is absent.
  std::optional<std::string> getLocaleName(int32_t langue) const;
  // getLocaleName of the store's content language.
  std::optional<std::string> localeName() const;

  // Completes this brand from the stored one (`stored`, may be null) and
  // adds the tags of `machineType`. True when this brand must be written:
  // there is no stored brand, or something changed.
  bool mergeBrand(const std::shared_ptr<MVBrand>& stored, int32_t machineType);
  // The tag text a machine type adds to a brand's remarks ("" for none).
  static std::string mergeTag(int32_t machineType);

  // Of the same class, and: both have a number and the numbers are equal
  // ignoring case; else equal int ids.
  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;

  MV_MODEL(MVBrand, MVIntIdModel)
};
