// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/MVRemoteHelper.h"

#include <cstdlib>
#include <cstring>

#include "irengine/MVLocalIrDb.h"
#include "model/MVRemoteUtil.h"

namespace {

using StatePtr = std::shared_ptr<MVAirRemoteState>;
using KeyPtr = std::shared_ptr<MVIrKey>;
using CodePtr = std::shared_ptr<MVInfrared>;
using CodeList = std::vector<CodePtr>;

constexpr int kPower = 800;
constexpr int kTempUp = 811;
constexpr int kTempDown = 812;
constexpr int kMode = 832;
constexpr int kWindAmount = 833;
constexpr int kWindHor = 834;
constexpr int kWindVer = 835;
constexpr int kWindDir = 870;
constexpr int kTimer = 876;
// These two are values of a state's _mode and a learned code's _functionType, while the constants
// above are key types.
constexpr int kCool = 4;
constexpr int kHeat = 3;

int toggled(int value) { return value == 0 ? 1 : 0; }

// The leading integer of a remark (0 when there is none).
int remarkValue(const std::optional<std::string>& remarks) {
  if (!remarks || remarks->empty()) return 0;
  // Parsing stops at the first character that isn't part of the number: "26C" gives 26, while "A"
  // gives 0. Callers looking for temperatures treat 0 as no temperature.
  const long v = std::strtol(remarks->c_str(), nullptr, 10);
  // long can be wider than int, so the range is checked before narrowing.
  if (v > INT32_MAX || v < INT32_MIN) return 0;
  return static_cast<int>(v);
}

// Null entries are dropped here so that callers can dereference each code unchecked. A null key, a
// missing list and an empty list all look the same to them.
CodeList codesOf(const KeyPtr& key) {
  if (!key) return {};
  auto list = key->infrareds();
  if (!list) return {};
  CodeList out;
  for (const auto& c : *list)
    if (c) out.push_back(c);
  return out;
}

std::vector<KeyPtr> keysOf(const std::shared_ptr<MVRemote>& remote) {
  if (!remote) return {};
  auto keys = remote->keys();
  return keys ? *keys : std::vector<KeyPtr>{};
}

bool coolOrHeat(int mode) { return mode == kCool || mode == kHeat; }

// The first code of the mode at the state's temperature.
CodePtr codeAtTemp(const CodeList& codes, int mode, int temp) {
  for (const auto& c : codes) {
    const int t = remarkValue(c->_remarks);
    // The t > 0 test keeps a remark without a number from matching a state whose temperature is 0.
    if (c->_functionType == mode && t > 0 && t == temp) return c;
  }
  return nullptr;
}

CodePtr firstOfFunction(const CodeList& codes, int functionType) {
  for (const auto& c : codes)
    if (c->_functionType == functionType) return c;
  return nullptr;
}

}  // namespace

MVRemoteHelper* MVRemoteUtil::getRemoteHelper() { return MVRemoteHelper::shared(); }

MVRemoteHelper* MVRemoteHelper::shared() {
  // One instance has to serve all callers, since the toggle marks and the code positions live in
  // it between key presses.
  static MVRemoteHelper helper;
  return &helper;
}

// ---- ordinary keys ----------------------------------------------------------

MVRemoteHelper::Codes MVRemoteHelper::fetchRemoteInfrared(const std::shared_ptr<MVRemote>& remote, const KeyPtr& key) {
  try {
    if (!remote || keysOf(remote).empty() || !key) return std::nullopt;
    const CodeList codes = codesOf(key);
    if (codes.empty()) return std::nullopt;
    if (MVRemoteUtil::isMultiAirRemote(remote)) return std::nullopt;

    const std::string remoteId = remote->_id.value_or("");
    // try_emplace leaves an existing mark alone. A remote seen for the first time starts at
    // kMarkA, so its first press picks the "B" codes, the second "A", and so on. The mark belongs
    // to the remote, not to the key.
    auto [it, inserted] = remoteToggleState.try_emplace(remoteId, kMarkA);
    const int mark = it->second;

    // A layout key with a single code has no halves to choose from; it returns before the mark can
    // flip.
    if (key->isLayoutKey() && codes.size() == 1) return codes;

    const char* wanted = mark == kMarkA ? "B" : "A";
    CodeList half;
    for (const auto& c : codes) {
      if (c->_remarks && MVRemoteUtil::equalsIgnoringCase(*c->_remarks, wanted)) half.push_back(c);
    }
    // Without codes for the wanted half, all codes go out and the mark stays, so keys without A/B
    // remarks don't disturb the alternation of the others.
    if (half.empty()) return codes;
    it->second = mark == kMarkA ? kMarkB : kMarkA;
    return half;
  } catch (...) {
    return std::nullopt;
  }
}

// A favourite's codes hold, one step after the other, the codes of each
// source key: a step ends where the source key changes or where a code
// repeats the remark the step began with (the same digit twice, "55").
MVRemoteHelper::Codes MVRemoteHelper::fetchFavoriteInfrared(const std::shared_ptr<MVRemote>& remote,
                                                            const KeyPtr& key) {
  const CodeList codes = codesOf(key);
  if (codes.empty()) return std::nullopt;
  // Example: one source key pressed twice is stored as A, B, A, B. The third code repeats the
  // first remark, which gives the steps [A, B] and [A, B]. With the mark at kMarkA, the first step
  // sends its B and the second its A.
  std::vector<CodeList> steps;
  for (const auto& c : codes) {
    bool starts = steps.empty();
    if (!starts) {
      const auto& first = steps.back().front();
      const std::string remark = c->_remarks.value_or("");
      starts = c->_key_src_id != steps.back().back()->_key_src_id ||
               MVRemoteUtil::equalsIgnoringCase(remark, first->_remarks.value_or(""));
    }
    if (starts) steps.emplace_back();
    steps.back().push_back(c);
  }
  CodeList out;
  for (const auto& step : steps) {
    // A temporary key wraps the step so that fetchRemoteInfrared can apply its A/B choice, moving
    // the mark on between steps.
    auto source = std::make_shared<MVIrKey>();
    source->_keyType = step.front()->_keyType;
    source->setInfrareds(step);
    const auto sent = fetchRemoteInfrared(remote, source);
    // When the helper gives nothing, for instance because the remote has no keys, the step's codes
    // are sent unfiltered.
    const CodeList& part = sent ? *sent : step;
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// ---- the state ----------------------------------------------------------------

void MVRemoteHelper::adjustAirState(const StatePtr& state, const KeyPtr& key) {
  if (!state || !key) return;
  MVAirRemoteState& s = *state;
  s._protocol = key->_protocol;
  // This must run before _current_key is overwritten. Power presses are left out, so _last_key
  // names the setting key that is repeated after switching on.
  if (s._current_key != kPower) s._last_key = s._current_key;
  const int type = key->_keyType;
  s._current_key = type;
  switch (type) {
    case kPower:
      s._power = toggled(s._power);
      s._timer = 0;
      break;
    case 804: s._mute = toggled(s._mute); break;
    case kWindHor: s._wind_hor = toggled(s._wind_hor); break;
    case kWindVer: s._wind_ver = toggled(s._wind_ver); break;
    case 871: s._light = toggled(s._light); break;
    case 872: s._super_mode = toggled(s._super_mode); break;
    case 873: s._sleep = toggled(s._sleep); break;
    case 874: s._fresh_air = toggled(s._fresh_air); break;
    case 875: s._aid_hot = toggled(s._aid_hot); break;
    case 877: s._wet = toggled(s._wet); break;
    case 878: s._anion = toggled(s._anion); break;
    case 879: s._power_saving = toggled(s._power_saving); break;
    case 880: s._comfort = toggled(s._comfort); break;
    case kTempUp:
      // At the limit the temperature stays, but the press still counts: _current_key and
      // _click_count change below.
      if (s._temp < getAirMaxTemp(state, key)) s._temp += 1;
      break;
    case kTempDown:
      if (s._temp > getAirMinTemp(state, key)) s._temp -= 1;
      break;
    case kMode:  // auto, cool, dry, heat, fan, auto
      s._mode = s._mode == 0 ? 4 : s._mode == 4 ? 2 : s._mode == 2 ? 3 : s._mode == 3 ? 1 : 0;
      break;
    case kWindAmount:
      // The cycle is 4, 0, 1, 2 and back to 4; a value outside it also lands on 4.
      s._wind_amount = s._wind_amount == 4 ? 0 : s._wind_amount == 0 ? 1 : s._wind_amount == 1 ? 2 : 4;
      break;
    case kWindDir:
      s._wind_dir = s._wind_dir == 0 ? 1 : s._wind_dir == 1 ? 2 : s._wind_dir == 2 ? 3 : 0;
      break;
    case kTimer: s._timer = 1; break;
    case 881:
      s._temp_disp = s._temp_disp == 1 ? 0 : s._temp_disp == 0 ? 2 : s._temp_disp == 2 ? 3 : 1;
      break;
    case 882: airQuickCool(state); break;
    case 883: airQuickHot(state); break;
    default: break;
  }
  // Pressing another key cancels a timer. The minutes are cleared even for the timer key, which is
  // why fetchAirTimerInfrared sets the state itself instead of coming through here.
  if (type != kTimer) s._timer = 0;
  s._timer_value = 0;
  s._click_count += 1;
}

namespace {
// Shared by both quick modes, which set mode and temperature themselves. _power is not touched.
void quickPreset(MVAirRemoteState& s) {
  s._wind_amount = 4;
  s._wind_dir = 2;
  s._temp_disp = 1;
  s._light = 1;
  s._wind_hor = s._wind_ver = s._super_mode = s._sleep = s._aid_hot = s._timer = 0;
  s._power_saving = s._anion = s._comfort = s._fresh_air = s._wet = s._mute = 0;
}
}  // namespace

void MVRemoteHelper::airQuickCool(const StatePtr& state) {
  if (!state) return;
  state->_mode = kCool;
  state->_temp = 26;
  quickPreset(*state);
}

void MVRemoteHelper::airQuickHot(const StatePtr& state) {
  if (!state) return;
  state->_mode = kHeat;
  state->_temp = 22;
  quickPreset(*state);
}

namespace {
// The limit of a learned temperature key in the state's mode, or nothing.
std::optional<int> learnedTempLimit(const StatePtr& state, const KeyPtr& key, bool maximum) {
  // Keys with a protocol number have no learned limits, so the callers' default range applies to
  // them.
  if (!state || !key || key->_protocol > 0) return std::nullopt;
  if (key->_keyType != kTempUp && key->_keyType != kTempDown) return std::nullopt;
  const CodeList codes = codesOf(key);
  if (codes.empty()) return std::nullopt;
  std::optional<int> best;
  for (const auto& c : codes) {
    if (c->_functionType != state->_mode || !c->_remarks || c->_remarks->empty()) continue;
    const int t = remarkValue(c->_remarks);
    if (t <= 0) continue;
    // For codes of the state's mode with remarks 18, 24 and 28, the minimum is 18 and the maximum
    // 28. Codes of other modes don't count.
    if (!best || (maximum ? t > *best : t < *best)) best = t;
  }
  return best;
}
}  // namespace

int MVRemoteHelper::getAirMinTemp(const StatePtr& state, const KeyPtr& key) {
  // 16 here and 31 in getAirMaxTemp apply when the key has no learned temperature for the current
  // mode.
  return learnedTempLimit(state, key, false).value_or(16);
}

int MVRemoteHelper::getAirMaxTemp(const StatePtr& state, const KeyPtr& key) {
  return learnedTempLimit(state, key, true).value_or(31);
}

// ---- protocol air conditioners ---------------------------------------------

MVRemoteHelper::Codes MVRemoteHelper::loadAirCodes(const StatePtr& state) {
  if (!state) return std::nullopt;
  try {
    CodeList out;
    MVLocalIrDb* db = MVLocalIrDb::getIrDb();
    // c is a separate copy of the state, so the power-on step below has to change both.
    ir::air_state c = state->toCAirState();
    if (auto code = db->getAirCode(&c)) out.push_back(code);
    // Switching on repeats the last setting key, with the state in place.
    if (state->_current_key == kPower && state->_power == 1 && state->_last_key != 0) {
      // Example: switching on after kTempUp gives the power code, then a kTempUp code at the
      // unchanged temperature, counted as one more click. The state is left with kTempUp as its
      // current key.
      state->_current_key = state->_last_key;
      state->_click_count += 1;
      c.current_key = static_cast<int16_t>(state->_last_key);
      c.click_count += 1;
      if (auto code = db->getAirCode(&c)) out.push_back(code);
    }
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

MVRemoteHelper::Codes MVRemoteHelper::fetchAirRemoteInfrared(const std::shared_ptr<MVRemote>& remote,
                                                              const KeyPtr& key, const StatePtr& state) {
  if (!remote || !key || !state) return std::nullopt;
  adjustAirState(state, key);
  // The check follows the adjustment, so the power press that has just switched the unit off still
  // gets its code. Other keys return nothing while the power is off, though their change to the
  // state remains.
  if (state->_power == 0 && key->_keyType != kPower) return std::nullopt;
  if (key->_protocol > 0) return loadAirCodes(state);
  return fetchDIYAirRemoteInfrared(remote, key, state);
}

MVRemoteHelper::Codes MVRemoteHelper::fetchAirTimerInfrared(const KeyPtr& key, const StatePtr& state, int minutes) {
  // Zero or negative minutes and keys other than the timer key are refused before the state is
  // touched.
  if (!key || !state || minutes <= 0 || key->_keyType != kTimer) return std::nullopt;
  state->_protocol = key->_protocol;
  state->_current_key = kTimer;
  state->_timer = 1;
  state->_timer_value = minutes;
  return loadAirCodes(state);
}

MVRemoteHelper::Codes MVRemoteHelper::fetchAirRemoteInfrared(const std::shared_ptr<MVRemote>& remote,
                                                              const StatePtr& state,
                                                              const std::shared_ptr<MVAdvancedAirRemoteParam>& param) {
  if (!remote || !state || !param) return std::nullopt;
  try {
    const int protocol = MVRemoteUtil::isProtocolAirRemote(remote);
    // The parameters are written straight into the state with no stepping, so a request for 24
    // degrees is encoded as 24 even when kTempUp is chosen below.
    state->_power = param->_power;
    state->_mode = param->_mode;
    state->_wind_amount = param->_wind_amount;
    state->_temp = param->_temp;
    // Switching off uses kPower. Cooling or heating on a protocol remote uses kTempUp, and the
    // remaining cases use kMode.
    int type = kMode;
    if (param->_power != 1) {
      type = kPower;
    } else if (protocol != 0 && coolOrHeat(param->_mode)) {
      type = kTempUp;
    }
    state->_current_key = type;
    KeyPtr found;
    for (const auto& k : keysOf(remote)) {
      if (k && k->_keyType == type) {
        found = k;
        break;
      }
    }
    // Without a matching key the state keeps its earlier protocol. The protocol path can go on
    // without a key, whereas the learned path returns nothing for a null one.
    if (found) state->_protocol = found->_protocol;
    if (protocol != 0) return loadAirCodes(state);
    return fetchDIYAirRemoteInfrared(remote, found, state);
  } catch (...) {
    return std::nullopt;
  }
}

// ---- learned air conditioners ----------------------------------------------

bool MVRemoteHelper::didDIYAirKeyHasValidIr(const KeyPtr& key) {
  // Tells whether at least one non-empty code is labelled in a way the key type can use.
  // fetchDIYAirRemoteInfrared then steps through settings; otherwise it falls back to playing the
  // key's codes in turn. Key types not tested here give false.
  if (!key) return false;
  const int type = key->_keyType;
  for (const auto& c : codesOf(key)) {
    if (!c->_infraredValue || c->_infraredValue->empty()) continue;
    const int f = c->_functionType;
    if (type == kPower && (f == 0 || f == 1)) return true;
    if ((type == kTempUp || type == kTempDown) && (f == 3 || f == 4)) {
      const int t = remarkValue(c->_remarks);
      if (t >= 16 && t <= 31) return true;
    }
    if ((type == kMode || type == kWindAmount) && f >= 0 && f <= 4) return true;
  }
  return false;
}

std::shared_ptr<MVInfrared> MVRemoteHelper::findAirMinDiffTempInfrared(const StatePtr& state,
                                                                       const std::shared_ptr<MVRemote>& remote) {
  if (!state || !remote) return nullptr;
  CodePtr best;
  int bestDiff = 0;
  int bestTemp = 0;
  // All keys of the remote are searched, because a code for the mode and temperature may be stored
  // under a different key than the one pressed.
  for (const auto& key : keysOf(remote)) {
    for (const auto& c : codesOf(key)) {
      if (c->_functionType != state->_mode) continue;
      const int t = remarkValue(c->_remarks);
      if (t <= 0) continue;
      const int diff = std::abs(t - state->_temp);
      // The strict comparison keeps the first code found on a tie: at 24, codes for 23 and 25 are
      // equally near and the earlier one wins.
      if (!best || diff < bestDiff) {
        best = c;
        bestDiff = diff;
        bestTemp = t;
      }
    }
  }
  // The state takes over the temperature really sent. With 24 set and codes for 20 and 26, the 26
  // code is returned and _temp becomes 26.
  if (best) state->_temp = bestTemp;
  return best;
}

MVRemoteHelper::Codes MVRemoteHelper::findAirInfraredByKey(const KeyPtr& key) {
  const CodeList codes = codesOf(key);
  if (codes.empty()) return std::nullopt;  // a key without codes has no next code
  const std::string id = key->_id.value_or("");
  auto it = airIrIndexMap.find(id);
  int i = it == airIrIndexMap.end() ? 0 : it->second + 1;
  // Three codes are played as 0, 1, 2, 0. The bounds check also covers a key that has fewer codes
  // now than when its position was stored.
  if (i < 0 || static_cast<size_t>(i) >= codes.size()) i = 0;
  airIrIndexMap[id] = i;
  return CodeList{codes[static_cast<size_t>(i)]};
}

MVRemoteHelper::Codes MVRemoteHelper::fetchDIYAirRemoteInfrared(const std::shared_ptr<MVRemote>& remote,
                                                                 const KeyPtr& key, const StatePtr& state) {
  try {
    // The key needs an id because findAirInfraredByKey remembers the position in its codes by id.
    if (keysOf(remote).empty() || !key || !key->_id || key->_id->empty() || !state) return std::nullopt;
    const CodeList codes = codesOf(key);
    if (codes.empty()) return std::nullopt;
    const int type = key->_keyType;
    MVAirRemoteState& s = *state;
    if (s._power == 0 && type != kPower) return std::nullopt;
    if (type != kPower) s._last_key = type;

    const bool valid = didDIYAirKeyHasValidIr(key);
    // The attempts match the length of each cycle in adjustAirState: two power states, five modes,
    // four wind amounts, and sixteen temperatures from 16 to 31.
    int attempts = 0;
    switch (type) {
      case kPower: attempts = 2; break;
      case kTempUp:
      case kTempDown: attempts = 16; break;
      case kMode: attempts = 5; break;
      case kWindAmount: attempts = 4; break;
      case kWindHor:
        s._wind_hor = toggled(s._wind_hor);
        return findAirInfraredByKey(key);
      case kWindVer:
        s._wind_ver = toggled(s._wind_ver);
        return findAirInfraredByKey(key);
      case kWindDir:
        s._wind_dir = s._wind_dir == 1 ? 0 : s._wind_dir == 2 ? 1 : s._wind_dir == 3 ? 2 : 3;
        return findAirInfraredByKey(key);
      default: return codes;
    }

    // The first attempt uses the state as the caller left it, so a setting that has a code is not
    // stepped past.
    for (int attempt = 0; attempt < attempts; ++attempt) {
      // A setting without a code: move on to the next one the key reaches.
      if (attempt > 0) adjustAirState(state, key);
      switch (type) {
        case kPower: {
          // The state already holds the new power value. Codes of function type 0 serve switching
          // on, those of type 1 switching off.
          const int wanted = s._power == 1 ? 0 : 1;
          CodeList power;
          for (const auto& c : codes)
            if (c->_functionType == wanted) power.push_back(c);
          if (!power.empty()) {
            if (s._power == 1 && s._last_key != 0) {
              for (const auto& k : keysOf(remote)) {
                if (!k || k->_keyType != s._last_key) continue;
                const CodeList kc = codesOf(k);
                if (kc.empty()) continue;
                // After switching on, a code of the last setting key follows the power codes.
                // Cooling and heating need the exact temperature, other modes just the mode;
                // without a match, the power codes go alone.
                CodePtr replay =
                    coolOrHeat(s._mode) ? codeAtTemp(kc, s._mode, s._temp) : firstOfFunction(kc, s._mode);
                if (replay) {
                  power.push_back(replay);
                  return power;
                }
              }
            }
            return power;
          }
          if (!valid) return findAirInfraredByKey(key);
          break;
        }
        case kTempUp:
        case kTempDown: {
          // Gaps are bridged by further attempts: pressing up at 21 with codes for 20 and 24 steps
          // through 22 and 23 and sends the 24 code.
          if (auto c = codeAtTemp(codes, s._mode, s._temp)) return CodeList{c};
          const bool up = type == kTempUp;
          const int limit = up ? getAirMaxTemp(state, key) : getAirMinTemp(state, key);
          if (up ? s._temp >= limit : s._temp <= limit) {
            // Beyond the learned range the state is pulled back. At 28 with a highest code of 26,
            // _temp becomes 26 and the 26 code is sent.
            s._temp = limit;
            CodePtr last;
            for (const auto& c : codes) {
              const int t = remarkValue(c->_remarks);
              if (c->_functionType == s._mode && t > 0 && (up ? t >= limit : t <= limit)) last = c;
            }
            if (last) return CodeList{last};
            if (!valid) return findAirInfraredByKey(key);
          }
          break;
        }
        case kMode: {
          if (coolOrHeat(s._mode)) {
            // This may change _temp to the nearest learned temperature of the new mode. Modes
            // other than cooling and heating ignore temperature and take the key's first code for
            // that mode.
            if (auto c = findAirMinDiffTempInfrared(state, remote)) return CodeList{c};
          } else if (auto c = firstOfFunction(codes, s._mode)) {
            return CodeList{c};
          }
          if (!valid) return findAirInfraredByKey(key);
          break;
        }
        case kWindAmount: {
          if (auto c = firstOfFunction(codes, s._wind_amount)) return CodeList{c};
          // Codes without usable labels can't be matched to a wind amount, so they are played in
          // turn instead of trying further amounts.
          if (!valid) return findAirInfraredByKey(key);
          break;
        }
        default: break;
      }
    }
    // Reached when no attempt found a code, in which case the key's whole list is returned.
    return codes;
  } catch (...) {
    return std::nullopt;
  }
}
