// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed state record the air-conditioner encoder takes: plain data, no
// pointers. The 19 one-byte fields may also be addressed as one array
// `values`, in the same order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ir {

struct air_state {
  uint16_t protocol = 0;
  int16_t current_key = 0;
  int32_t click_count = 0;
  int32_t timer_value = 0;
  union {
    struct {
      uint8_t power;
      uint8_t mode;
      uint8_t temp;
      uint8_t wind_amount;
      uint8_t wind_dir;
      uint8_t wind_hor;
      uint8_t wind_ver;
      uint8_t super_mode;
      uint8_t sleep;
      uint8_t aid_hot;
      uint8_t timer;
      uint8_t temp_disp;
      uint8_t power_saving;
      uint8_t anion;
      uint8_t comfort;
      uint8_t fresh_air;
      uint8_t light;
      uint8_t wet;
      uint8_t mute;
    };
    uint8_t values[19] = {};
  };
};

static_assert(sizeof(uint8_t[19]) == 19);
static_assert(offsetof(air_state, values) == 12, "the byte fields follow the four numbers");

}  // namespace ir
