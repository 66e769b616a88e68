// SPDX-License-Identifier: GPL-3.0-or-later
// The brand rows the finding benchmarks share.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "finding/BrandIndex.h"
#include "model/MVBrand.h"

namespace bench_support {

// A brand number of the store's shape (32 hex digits) made from n.
inline std::string brandNumber(int n) {
  char text[33];
  std::snprintf(text, sizeof text, "%08xabcdef0123456789%07x", n, n * 7);
  return text;
}

inline constexpr int kBrands = 2000;

// 2,000 TV brands as the store lists them: sorted by their Latin name, a
// tenth starting with a digit or a sign, the ten mainstream TV numbers among
// them.
inline std::vector<std::shared_ptr<MVBrand>> brandRows() {
  const auto& top = BrandIndex::getTopBrandList(1);
  std::vector<std::shared_ptr<MVBrand>> brands;
  for (int i = 0; i < kBrands; ++i) {
    auto brand = std::make_shared<MVBrand>();
    brand->_brand_number = static_cast<size_t>(i) < top.size() ? top[static_cast<size_t>(i)] : brandNumber(i);
    std::string latin;
    if (i % 20 == 0) {
      latin = std::to_string(i);
    } else if (i % 20 == 1) {
      latin = "@brand" + std::to_string(i);
    } else {
      latin = std::string(1, static_cast<char>('a' + i % 26)) + "brand" + std::to_string(i);
    }
    brand->_pinyin = latin;
    brand->_brand_en = latin;
    brand->_brand_cn = "品牌" + std::to_string(i);
    brand->_remarks = "tv";
    brands.push_back(brand);
  }
  std::sort(brands.begin(), brands.end(), [](const auto& a, const auto& b) { return *a->_pinyin < *b->_pinyin; });
  return brands;
}

}  // namespace bench_support
