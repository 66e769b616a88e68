// SPDX-License-Identifier: GPL-3.0-or-later
// The Chinese names of the makers a Chinese user looks for by name: the
// collection's bigger brands and the makers of the air-conditioner
// protocols. The keyword search compares them with the English name, so that
// 索尼 finds Sony and 格力 finds Gree.
#pragma once

#include <string_view>

namespace irdbgen {

struct ChineseBrandName {
  std::string_view key;     // folder-style key: lower case, words joined by "_"
  std::string_view cn;      // simplified
  std::string_view tw;      // traditional
  std::string_view pinyin;  // of the simplified name, syllables apart (the data set writes them in one run)
};

// The Chinese names of the brand with this key, or nullptr when it has no
// well-known one.
const ChineseBrandName* chineseBrandName(std::string_view key);

}  // namespace irdbgen
