// SPDX-License-Identifier: GPL-3.0-or-later
// The brand table of the brand-list tests: a few TV brands (three of them
// mainstream, one whose pinyin and English name start differently, one
// without a number, one named by a digit, one by a sign and one with no
// Latin name at all) and a fan brand, written with saveBrand into a brand
// table emptied first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "finding/BrandIndex.h"
#include "store/MVDataManager.h"

namespace brand_rows {

struct Row {
  std::string number;  // empty: none
  std::string cn, en, pinyin;
  int32_t machineType;
};

// Mainstream TV numbers 0, 1 and 3 of the table; their pinyin order is
// changhong, haixin, kangjia.
inline std::string top(size_t i) { return BrandIndex::getTopBrandList(1).at(i); }

inline std::vector<Row> rows() {
  return {
      {top(1), "海信", "Hisense", "haixin", 1},
      {"00000000000000000000000000000001", "创维", "Skyworth", "chuangwei", 1},
      {top(3), "康佳", "Konka", "kangjia", 1},
      {"00000000000000000000000000000002", "", "8848", "8848", 1},
      {top(0), "长虹", "Changhong", "changhong", 1},
      {"00000000000000000000000000000003", "", "@Home", "@home", 1},
      {"", "", "Acme", "acme", 1},
      {"00000000000000000000000000000004", "", "", "", 1},
      {"00000000000000000000000000000005", "美的", "Midea", "meidi", 3},
  };
}

// Empties tb_brand and writes the rows.
inline bool saveRows() {
  auto store = MVDataManager::sharedManager();
  if (!store->db()->execute("DELETE FROM tb_brand")) return false;
  for (const auto& row : rows()) {
    auto brand = std::make_shared<MVBrand>();
    if (!row.number.empty()) brand->_brand_number = row.number;
    brand->_brand_cn = row.cn;
    brand->_brand_tw = row.cn;
    brand->_brand_en = row.en;
    brand->_pinyin = row.pinyin;
    brand->_remarks = MVBrand::mergeTag(row.machineType);
    if (!store->saveBrand(brand, row.machineType)) return false;
  }
  return true;
}

// The interface (and content) language.
inline void useLanguage(int32_t lang) {
  auto store = MVDataManager::sharedManager();
  store->uiCurLang = lang;
  store->setCurLang(lang < 8 ? lang : -1);
}

}  // namespace brand_rows
