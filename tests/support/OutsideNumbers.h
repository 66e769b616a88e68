// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as a peer may send them: at and beyond the edges of the 32- and
// 64-bit integers, a fraction, floats no integer holds, and a numeric text.
// Every reader's table of expected outcomes follows this order.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/Types.h"

namespace testing_support {

struct OutsideNumber {
  const char* name;
  Json value;
};

inline std::vector<OutsideNumber> outsideNumbers() {
  return {
      {"0", Json(0)},
      {"-1", Json(-1)},
      {"2^31-1", Json(2147483647)},
      {"2^31", Json(2147483648LL)},
      {"2^32", Json(4294967296LL)},
      {"-(2^32+2)", Json(-4294967298LL)},
      {"1.5", Json(1.5)},
      {"1e300", Json(1e300)},
      {"-1e300", Json(-1e300)},
      {"numeric text", Json("42")},
  };
}

// Runs `check(value, expected, index)` for each number with its expected
// outcome (one per number, in order), under the number's name.
template <class Expected, class Check>
void forEachOutsideNumber(const std::vector<Expected>& expected, Check check) {
  const auto numbers = outsideNumbers();
  ASSERT_EQ(numbers.size(), expected.size());
  for (size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i].name);
    check(numbers[i].value, expected[i], i);
  }
}

}  // namespace testing_support
