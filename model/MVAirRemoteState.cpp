// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVAirRemoteState.h"

#include "model/MVRemote.h"

// Puts the state back to its starting values for one remote: power 0, mode 0, 26 in _temp.
// _current_key and _last_key are not touched, so a reused object keeps them, and with a null
// remote _remote_id keeps its earlier value too.
void MVAirRemoteState::initWithRemote(const std::shared_ptr<MVRemote>& remote) {
  // Cleared first because the loop only adds bits. A remote with keys of types 834 and 870 ends
  // with 2 | 1 = 3, and a repeated type changes nothing.
  _wind_mask = 0;
  if (remote) {
    if (const auto keys = remote->keys()) {
      for (const auto& key : *keys) {
        if (!key) continue;
        if (key->_keyType == 834) _wind_mask |= 2;
        if (key->_keyType == 835) _wind_mask |= 4;
        if (key->_keyType == 870) _wind_mask |= 1;
      }
    }
    _remote_id = remote->_id;
  }
  _protocol = 0;
  _click_count = 0;
  _timer_value = 0;
  _power = 0;
  _mode = 0;
  _temp = 26;
  _wind_amount = 4;
  _wind_dir = 0;
  _wind_hor = 0;
  _wind_ver = 0;
  _super_mode = 0;
  _sleep = 0;
  _aid_hot = 0;
  _timer = 0;
  _temp_disp = 3;
  _power_saving = 0;
  _anion = 0;
  _comfort = 0;
  _fresh_air = 0;
  _light = 1;
  _wet = 0;
  _mute = 0;
}

std::shared_ptr<MVAirRemoteState> MVAirRemoteState::stateWithRemote(const std::shared_ptr<MVRemote>& remote) {
  auto state = std::make_shared<MVAirRemoteState>();
  state->initWithRemote(remote);
  return state;
}

// Narrows the fields to the widths of the C state; each of the 19 settings keeps only its low 8
// bits.
ir::air_state MVAirRemoteState::toCAirState() const {
  ir::air_state s;
  s.protocol = static_cast<uint16_t>(_protocol);
  s.current_key = static_cast<int16_t>(_current_key);
  s.click_count = _click_count;
  s.timer_value = _timer_value;
  // The position in this list is the index in s.values, so the order must not change: _temp, third
  // here, lands in values[2].
  const int32_t bytes[19] = {_power,        _mode,  _temp,    _wind_amount, _wind_dir,  _wind_hor, _wind_ver,
                             _super_mode,   _sleep, _aid_hot, _timer,       _temp_disp, _power_saving,
                             _anion,        _comfort, _fresh_air, _light,   _wet,       _mute};
  for (size_t i = 0; i < 19; ++i) s.values[i] = static_cast<uint8_t>(bytes[i]);
  return s;
}

namespace {

// Packs two settings into one byte, power 1 and mode 4 giving 0x14. Both must lie in 0 to 15, as a
// larger low value would run into the high half.
uint8_t nibbles(int32_t high, int32_t low) {
  return static_cast<uint8_t>(((high << 4) | low) & 0xFF);
}

// High byte first, as get16 reads it: 834 is stored as 0x03, 0x42. Bits above the low 16 are
// dropped.
void put16(Bytes& out, size_t at, int32_t value) {
  out[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

int32_t get16(const Bytes& in, size_t at) { return (static_cast<int32_t>(in[at]) << 8) | in[at + 1]; }

}  // namespace

Bytes MVAirRemoteState::toSocketOutletPacket() const {
  Bytes out(kPacketLength, 0);
  // fromSocketOutletPacket accepts a packet only with 0 here.
  out[0] = 0;
  out[1] = nibbles(_power, _mode);
  // The temperature has a byte to itself, since a value such as 26 does not fit in four bits.
  out[2] = static_cast<uint8_t>(_temp & 0xFF);
  out[3] = nibbles(_wind_amount, _wind_dir);
  out[4] = nibbles(_wind_hor, _wind_ver);
  out[5] = nibbles(_super_mode, _sleep);
  out[6] = nibbles(_aid_hot, _timer);
  out[7] = nibbles(_temp_disp, _power_saving);
  out[8] = nibbles(_anion, _comfort);
  out[9] = nibbles(_fresh_air, _light);
  out[10] = nibbles(_wet, _mute);
  put16(out, 11, _protocol);
  put16(out, 13, _current_key);
  put16(out, 15, _click_count);
  put16(out, 17, _timer_value);
  return out;
}

std::shared_ptr<MVAirRemoteState> MVAirRemoteState::fromSocketOutletPacket(const std::optional<Bytes>& packet) {
  // The length is tested before the first byte is read, so an empty packet also gives null. Bytes
  // beyond kPacketLength are ignored.
  if (!packet || packet->size() < kPacketLength || (*packet)[0] != 0) return nullptr;
  const Bytes& p = *packet;
  // _remote_id, _wind_mask and _last_key are not in the packet and stay as a new object has them.
  auto s = std::make_shared<MVAirRemoteState>();
  auto high = [&](size_t i) { return static_cast<int32_t>(p[i] >> 4); };
  auto low = [&](size_t i) { return static_cast<int32_t>(p[i] & 0x0F); };
  s->_power = high(1);
  s->_mode = low(1);
  s->_temp = p[2];
  s->_wind_amount = high(3);
  s->_wind_dir = low(3);
  s->_wind_hor = high(4);
  s->_wind_ver = low(4);
  s->_super_mode = high(5);
  s->_sleep = low(5);
  s->_aid_hot = high(6);
  s->_timer = low(6);
  s->_temp_disp = high(7);
  s->_power_saving = low(7);
  s->_anion = high(8);
  s->_comfort = low(8);
  s->_fresh_air = high(9);
  s->_light = low(9);
  s->_wet = high(10);
  s->_mute = low(10);
  s->_protocol = get16(p, 11);
  s->_current_key = get16(p, 13);
  s->_click_count = get16(p, 15);
  s->_timer_value = get16(p, 17);
  return s;
}

MV_MODEL_FIELDS(MVAirRemoteState, std::nullopt, MV_FIELD(_remote_id), MV_FIELD(_wind_mask), MV_FIELD(_protocol),
                MV_FIELD(_current_key), MV_FIELD(_last_key), MV_FIELD(_click_count), MV_FIELD(_timer_value),
                MV_FIELD(_power), MV_FIELD(_mode), MV_FIELD(_temp), MV_FIELD(_wind_amount), MV_FIELD(_wind_dir),
                MV_FIELD(_wind_hor), MV_FIELD(_wind_ver), MV_FIELD(_super_mode), MV_FIELD(_sleep), MV_FIELD(_aid_hot),
                MV_FIELD(_timer), MV_FIELD(_temp_disp), MV_FIELD(_power_saving), MV_FIELD(_anion), MV_FIELD(_comfort),
                MV_FIELD(_fresh_air), MV_FIELD(_light), MV_FIELD(_wet), MV_FIELD(_mute))
