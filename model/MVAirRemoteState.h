// SPDX-License-Identifier: GPL-3.0-or-later
// The state an air conditioner is believed to be in, kept per remote, with
// the key just pressed. Converts to the encoder's `air_state` and to the
// 19-byte packet a smart socket keeps with an infrared task.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/MVModel.h"
#include "model/air_state.h"

class MVRemote;

class MVAirRemoteState : public MVModel {
 public:
  // Length of the smart-socket packet.
  static constexpr size_t kPacketLength = 19;

  std::optional<std::string> _remote_id;
  int32_t _wind_mask = 0;  // 1 a key 870, 2 a key 834, 4 a key 835
  int32_t _protocol = 0;
  int32_t _current_key = 0;
  int32_t _last_key = 0;  // last key other than power
  int32_t _click_count = 0;
  int32_t _timer_value = 0;  // minutes
  int32_t _power = 0;
  int32_t _mode = 0;  // 0 auto, 1 fan, 2 dry, 3 heat, 4 cool
  int32_t _temp = 0;
  int32_t _wind_amount = 0;  // 0 level 1, 1 level 2, 2 level 3, 4 auto
  int32_t _wind_dir = 0;     // 0 swinging, 1 up, 2 middle, 3 down
  int32_t _wind_hor = 0;
  int32_t _wind_ver = 0;
  int32_t _super_mode = 0;
  int32_t _sleep = 0;
  int32_t _aid_hot = 0;
  int32_t _timer = 0;
  int32_t _temp_disp = 0;  // 0 outdoor, 1 indoor, 2 set temperature, 3 none
  int32_t _power_saving = 0;
  int32_t _anion = 0;
  int32_t _comfort = 0;
  int32_t _fresh_air = 0;
  int32_t _light = 0;
  int32_t _wet = 0;
  int32_t _mute = 0;

  // Makes this the new state of `remote`: off, auto, 26 degrees, automatic
  // fan, swinging, no temperature display, light on; `wind_mask` from the
  // remote's direction keys. A null remote gives the same state without id
  // and mask.
  void initWithRemote(const std::shared_ptr<MVRemote>& remote);
  static std::shared_ptr<MVAirRemoteState> stateWithRemote(const std::shared_ptr<MVRemote>& remote);

  // Each field cut to the width of the record's field (modulo the width).
  ir::air_state toCAirState() const;
  // The 19-byte packet: byte 0 is 0, then two 4-bit fields per byte (the
  // first in the high half), temp, and four 16-bit fields high byte first.
  Bytes toSocketOutletPacket() const;
  // A state from a packet; null when absent, shorter than 19 bytes, or not
  // starting with 0. Bytes after the 19th are ignored.
  static std::shared_ptr<MVAirRemoteState> fromSocketOutletPacket(const std::optional<Bytes>& packet);

  MV_MODEL(MVAirRemoteState, MVModel)
};
