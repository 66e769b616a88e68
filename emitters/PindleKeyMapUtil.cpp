// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/PindleKeyMapUtil.h"

#include <array>
#include <cctype>
#include <climits>
#include <initializer_list>
#include <set>
#include <utility>

#include "emitters/BlueAirImageTable.h"
#include "emitters/MorvekDevUtil.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"

namespace {

// Decides which of a remote's keys go to which numbered locations of the accessory, and builds the
// compact remote that carries them. makeLiteRemote() collects the remote's keys, then places them
// from the custom map, from multiLocations() and from mapKeyLocation(), adding everything to one
// list whose order is the priority. The set of locations taken by the first two passes is what
// keeps the third off them. locationKeyMapFromLiteRemote() reads such a list back as location to
// key type, while defaultLocationKeyMap() answers from a constant table without looking at a
// remote.
constexpr int32_t kMachineTv = 1;
constexpr int32_t kMachineAir = 2;
constexpr int32_t kMachineSwitch = 8;
constexpr int32_t kKeyPower = 800;
// The key-map version the accessory's images are built for.
constexpr int32_t kKeyMapVersion = 0;

// ---------------------------------------------------------------- multi-location lists

struct MultiLocation {
  int32_t location;
  std::vector<int32_t> candidates;  // highest priority first
};

// The tables are built on the first call and handed out by reference. A key type may stand under
// several locations: in `boxes`, 803 is the second choice for both 5 and 24, so one such key can
// fill both. Types without a case, such as 3 and 8, get `others`.
const std::vector<MultiLocation>& multiLocations(int32_t machineType) {
  static const std::vector<MultiLocation> boxes = {
      {5, {1010, 803}},          {24, {1011, 803}},         {14, {822}},      {13, {806, 823}},
      {6, {807, 828, 830, 825}}, {7, {808, 829, 831, 824}}, {21, {826, 827}},
  };
  static const std::vector<MultiLocation> air = {{14, {883}}, {15, {882}}};
  static const std::vector<MultiLocation> projector = {
      {6, {813, 807, 828, 830, 825}}, {7, {814, 808, 829, 831, 824}}, {21, {848, 826, 827}}};
  static const std::vector<MultiLocation> players = {
      {6, {807, 828, 830, 825}}, {7, {808, 829, 831, 824}}, {21, {826, 827}}};
  static const std::vector<MultiLocation> others = {{6, {807, 828, 830, 825}}, {7, {808, 829, 831, 824}}};
  switch (machineType) {
    case 1:
    case 5:
    case 10:
    case 11:
      return boxes;
    case 2:
      return air;
    case 4:
      return projector;
    case 6:
    case 7:
    case 9:
      return players;
    default:
      return others;
  }
}

// ---------------------------------------------------------------- default location map

constexpr int32_t X = INT32_MIN;  // empty location

// Columns: machine types 1, 2, 3, 4, 5 and 10, 6, 7, 9, 11, and every other
// value (8 among them).
constexpr int kDefaultColumns = 10;
// The index must follow the column order of kDefaultRows. A new machine type needs a case here and
// a column there; without them it falls to column 9, where only location 4 is filled.
int defaultColumn(int32_t machineType) {
  switch (machineType) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    case 5:
    case 10:
      return 4;
    case 6:
      return 5;
    case 7:
      return 6;
    case 9:
      return 7;
    case 11:
      return 8;
    default:
      return 9;
  }
}

// One location with the key type it shows in each column of defaultColumn(); X leaves the location
// out of the map.
struct DefaultRow {
  int32_t location;
  std::array<int32_t, kDefaultColumns> keyTypes;
};

// clang-format off
constexpr std::array<DefaultRow, 18> kDefaultRows = {{
    //        1     2     3     4  5,10     6     7     9    11  other
    { 2, {  820,  832,  837,  820,  820,  820,  820,  820,  820,    X}},
    { 4, {  800,  800,  800,  800,  800,  800,  800,  800,  800,  800}},
    { 5, { 1010,  876,  876,  822, 1010,  822,  817,    X, 1010,    X}},
    { 6, {  807,    X,    X,  813,  807,  807,  813,    X,    X,    X}},
    { 7, {  808,    X,    X,  814,  808,  808,  814,    X,    X,    X}},
    { 9, {  819,  812,    X,  819,  819,  819,  819,  819,  819,    X}},
    {10, {  817,    X,    X,  817,  817,  817,  852,  817,  817,    X}},
    {11, {  818,  811,  836,  818,  818,  818,  818,  818,  818,    X}},
    {12, {    X,    X,    X,    X, 1800, 1800,    X, 1800, 1800,    X}},
    {13, {  806,  835,    X,  806,  806,  839,  853,    X,  806,    X}},
    {14, {  803,    X,    X,    X,  803,  803,    X,    X,    X,    X}},
    {15, {  804,    X,    X,  804,  804,  804,    X,  804,  804,    X}},
    {16, {  801,    X,    X,    X,    X,    X,    X,    X,    X,    X}},
    {18, {  821,  838,  838,  821,  821,  821,  821,  821,  821,    X}},
    {21, {  826,  834,    X,  848,  826,  826,  826,  826,    X,    X}},
    {22, {  809,    X,    X,  809,  809,  809,    X,  809,  809,    X}},
    {23, {  810,    X,    X,  810,  810,  810,    X,  810,  810,    X}},
    {24, {    X,    X,    X,    X, 1011,    X,  822,    X, 1011,    X}},
}};
// clang-format on

// Columns that show the number layer (digits at 48 to 57, "-/--" at 58).
bool defaultHasNumberLayer(int column) { return column == 0 || column == 4; }

// ---------------------------------------------------------------- helpers

std::shared_ptr<MVIrKey> firstKeyOfType(const std::vector<std::shared_ptr<MVIrKey>>& keys, int32_t keyType) {
  // Takes the first match in the remote's own order, so of several keys with one type only the
  // first is ever found here. Null entries are skipped.
  for (const auto& key : keys) {
    if (key && key->_keyType == keyType) return key;
  }
  return nullptr;
}

// `upper` must be a capital, since only the text is converted. The cast is needed because
// toupper() is undefined for negative char values.
bool isLoneLetter(const std::string& text, char upper) {
  return text.size() == 1 && std::toupper(static_cast<unsigned char>(text[0])) == upper;
}

}  // namespace

// ---------------------------------------------------------------- tables

int32_t PindleKeyMapUtil::mapKeyLocation(int32_t machineType, int32_t keyType) {
  // Digit keys share their place on every machine type: key type 7 goes to 48 + 7 = 55.
  if (keyType >= 0 && keyType <= 9) return keyType + kFirstNumberLocation;
  switch (keyType) {
    case 800:
      return 4;
    case 801:
      return 16;
    case 803:
      return 14;
    case 804:
      return 15;
    case 805:
      return 58;
    case 806:
    case 835:
    case 839:
    case 853:
    case 870:
      return 13;
    case 807:
    case 813:
      return 6;
    case 808:
    case 814:
      return 7;
    case 809:
      return 22;
    case 810:
      return 23;
    case 811:
    case 818:
    case 836:
      return 11;
    case 812:
    case 819:
      return 9;
    case 817:
      // On machine type 7 key type 852 has location 10, so 817 moves to 5 there; kDefaultRows
      // shows the same arrangement.
      return machineType == 7 ? 5 : 10;
    case 820:
    case 832:
    case 837:
      return 2;
    case 821:
    case 833:
    case 838:
      return 18;
    case 822:
      // Machine types 4 and 6 show 822 at location 5 in kDefaultRows too; the others use 24, which
      // their multi-location list may already have filled.
      return machineType == 4 || machineType == 6 ? 5 : 24;
    case 826:
    case 834:
    case 848:
      return 21;
    case 852:
      return 10;
    case 876:
    case 1010:
      return 5;
    case 1011:
      return 24;
    case 1800:
      return 12;
    default:
      // 0 means no location, and makeLiteRemote() leaves such a key out unless an earlier pass or
      // the switch rule places it.
      return 0;
  }
}

std::map<int32_t, std::vector<int32_t>> PindleKeyMapUtil::getMultiLocationKeys(int32_t machineType,
                                                                               std::vector<int32_t>* locList) {
  std::map<int32_t, std::vector<int32_t>> result;
  try {
    // Cleared first, so that a list the caller reuses holds only this machine type's locations.
    if (locList) locList->clear();
    for (const auto& entry : multiLocations(machineType)) {
      result[entry.location] = entry.candidates;
      // Keeps the table's order, which the sorted map loses: for machine type 1 it is 5, 24, 14,
      // 13, 6, 7, 21.
      if (locList) locList->push_back(entry.location);
    }
  } catch (...) {
    result.clear();
  }
  return result;
}

// A wider set than the default map's number layer: types 6 and 9 answer true here, but
// defaultLocationKeyMap() gives digits only to 1, 5 and 10.
bool PindleKeyMapUtil::needShowFunctionKey(int32_t machineType) {
  switch (machineType) {
    case 1:
    case 5:
    case 6:
    case 9:
    case 10:
      return true;
    default:
      return false;
  }
}

// Picks one column of kDefaultRows and adds the digits where that column has them. Machine type 2,
// for example, reads column 1 and gets eight locations: 2, 4, 5, 9, 11, 13, 18 and 21.
PindleKeyMapUtil::LocationMap PindleKeyMapUtil::defaultLocationKeyMap(int32_t machineType) {
  LocationMap map;
  try {
    const int column = defaultColumn(machineType);
    for (const auto& row : kDefaultRows) {
      // The empty mark cannot be 0, because 0 is the key type of the digit 0.
      if (row.keyTypes[column] != X) map[row.location] = row.keyTypes[column];
    }
    if (defaultHasNumberLayer(column)) {
      for (int32_t digit = 0; digit <= 9; ++digit) map[kFirstNumberLocation + digit] = digit;
      map[kLastNumberLocation] = 805;
    }
  } catch (...) {
    map.clear();
  }
  return map;
}

// ---------------------------------------------------------------- compact records

int32_t PindleKeyMapUtil::markFromRemark(const std::optional<std::string>& remark) {
  if (!remark) return 0;
  const std::string& text = *remark;
  // Only a text of exactly one letter counts. "A1" passes both tests, has no leading digits and
  // ends as 0.
  if (isLoneLetter(text, 'A')) return 1;
  if (isLoneLetter(text, 'B')) return 2;
  // The leading decimal integer, read like a number field: leading white
  // space and one sign allowed, saturated at the int range.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // One sign at most is consumed; a sign with no digit after it leaves the value at 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at every digit keeps the 64-bit product from overflowing on long texts. The bound
    // is one above INT32_MAX so that "-2147483648" survives exactly.
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  // Brings the positive side back into range: "99999999999" is held at 2147483648 in the loop and
  // becomes 2147483647 here.
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// The type comes from the caller and not from `key`, because makeLiteRemote() may store a key
// under another type. A null `key` gives a compact key with an empty code list; null is returned
// only when building it throws.
std::shared_ptr<MVLiteKey> PindleKeyMapUtil::makeLiteKey(const std::shared_ptr<MVIrKey>& key, int32_t keyType,
                                                         int32_t location) {
  try {
    auto lite = std::make_shared<MVLiteKey>();
    lite->type = keyType;
    lite->location = location;
    std::vector<std::shared_ptr<MVLiteInfrared>> codes;
    if (key) {
      if (const auto infrareds = key->infrareds()) {
        for (const auto& code : *infrareds) {
          if (!code) continue;
          auto item = std::make_shared<MVLiteInfrared>();
          // The code keeps its own key type even when the compact key around it was given a
          // different one.
          item->type = code->_keyType;
          item->freq = code->_freq;
          item->mark = markFromRemark(code->_remarks);
          item->data = code->_infraredValue;
          item->func = code->_functionType;
          codes.push_back(std::move(item));
        }
      }
    }
    lite->infrareds = std::move(codes);
    return lite;
  } catch (...) {
    return nullptr;
  }
}

std::shared_ptr<MVLiteRemote> PindleKeyMapUtil::makeLiteRemote(const std::shared_ptr<MVRemote>& remote) {
  return makeLiteRemote(remote, std::nullopt);
}

std::string PindleKeyMapUtil::accessoryRefusal(const std::shared_ptr<MVRemote>& remote) {
  const auto machine = remote ? remote->machine() : nullptr;
  // A missing remote, a remote without a machine and every other machine type count as accepted.
  if (!machine || machine->_machineType != kMachineAir) return {};
  // As makeLiteRemote() makes it, and its image is built (the protocol of
  // the id first).
  if (const int32_t keyed = MVRemoteUtil::isProtocolAirRemote(remote); keyed != 0) {
    // The protocol derived from the id wins, and the one found through the remote's keys is used
    // only when the id gives 0. makeLiteRemote() does not consult the image table, so it can still
    // build a compact remote for one refused here.
    const int32_t ofId = MorvekDevUtil::protocolFromRemoteId(remote->_id);
    return BlueAirImageTable::shipped().contains(ofId != 0 ? ofId : keyed) ? std::string() : kAirProtocolRefusal;
  }
  return MVRemoteUtil::isNoScreenAirRemote(remote) ? std::string() : kLearnedAirRefusal;
}

std::shared_ptr<MVLiteRemote> PindleKeyMapUtil::makeLiteRemote(const std::shared_ptr<MVRemote>& remote,
                                                               const std::optional<CustomMap>& customMap) {
  try {
    auto lite = std::make_shared<MVLiteRemote>();
    // Makes the list present but empty, so a missing remote yields a valid result that
    // locationKeyMapFromLiteRemote() reports as nothing.
    lite->keys.emplace();
    if (!remote) return lite;

    const auto machine = remote->machine();
    // Without a machine the type is 0, which gets the `others` lists and the general cases of
    // mapKeyLocation().
    const int32_t m = machine ? machine->_machineType : 0;
    lite->_id = remote->_id;
    lite->name = remote->_name;
    lite->type = m;
    lite->kind = MVLiteRemote::kKindKeyed;

    if (m == kMachineAir) {
      const int32_t protocol = MVRemoteUtil::isProtocolAirRemote(remote);
      // The protocol test comes first, so a remote that passes both tests is stored by its
      // protocol.
      if (protocol != 0) {
        lite->kind = MVLiteRemote::kKindAirProtocol;
        lite->protocol = protocol;
      } else if (MVRemoteUtil::isNoScreenAirRemote(remote)) {
        lite->kind = MVLiteRemote::kKindAirNoScreen;
      } else {
        return nullptr;  // kind 3: not storable on the accessory
      }
    }

    std::vector<std::shared_ptr<MVIrKey>> keys;
    if (const auto found = remote->keys()) keys = *found;

    std::vector<std::shared_ptr<MVLiteKey>> placed;
    // Filled by the first two passes and read only by the third. The second pass does not check
    // it, so a location may get a hand-placed key and list candidates; their order in `placed`
    // decides which one wins.
    std::set<int32_t> used;
    auto place = [&](const std::shared_ptr<MVIrKey>& key, int32_t keyType, int32_t location) {
      // A key that cannot be built is left out and the rest go on.
      if (auto made = makeLiteKey(key, keyType, location)) placed.push_back(std::move(made));
    };

    // Keys placed by hand come first; the map holds one key per location.
    if (customMap) {
      for (const auto& [location, chosen] : *customMap) {
        if (!chosen) continue;
        // The custom map supplies only the type; the codes come from the remote's own first key of
        // that type. If the remote has none, the location stays free for the later passes.
        if (const auto key = firstKeyOfType(keys, chosen->_keyType)) {
          used.insert(location);
          place(key, chosen->_keyType, location);
        }
      }
    }

    // Every candidate the remote has, location by location, best first.
    std::vector<int32_t> order;
    const auto candidates = getMultiLocationKeys(m, &order);
    for (const int32_t location : order) {
      const auto it = candidates.find(location);
      // Skips a location that was listed before a failure emptied the candidate map.
      if (it == candidates.end()) continue;
      for (const int32_t keyType : it->second) {
        // There is no stop at the first hit. A type 1 remote with 1010 and 803 gets both at
        // location 5, 1010 first, and 803 again at 24.
        if (const auto key = firstKeyOfType(keys, keyType)) {
          used.insert(location);
          place(key, keyType, location);
        }
      }
    }

    // Every other key on its fixed location, unless an earlier pass took it.
    const bool hasPower = firstKeyOfType(keys, kKeyPower) != nullptr;
    for (const auto& key : keys) {
      if (!key) continue;
      int32_t keyType = key->_keyType;
      // Keys placed by an earlier pass come through here again and may gain a second location. On
      // machine type 1, 822 is put at 14 by its list and also at 24 here, if neither 1011 nor 803
      // took that one.
      int32_t location = mapKeyLocation(m, keyType);
      if (m == kMachineSwitch && location == 0 && !hasPower && key->_remarks) {
        // An IR switch without a power key: its on and off keys stand in.
        if (MVRemoteUtil::equalsIgnoringCase(*key->_remarks, "ON")) {
          location = 4;
          keyType = kKeyPower;
        } else if (MVRemoteUtil::equalsIgnoringCase(*key->_remarks, "OFF")) {
          location = 12;
          keyType = kKeyPower;
        }
      }
      // This pass does not add to `used`, so keys sharing a fixed location are all placed, in the
      // remote's order: on machine type 2, 806 and 835 both go to 13.
      if (location != 0 && !used.contains(location)) place(key, keyType, location);
    }

    lite->keys = std::move(placed);
    return lite;
  } catch (...) {
    return nullptr;
  }
}

// ---------------------------------------------------------------- location maps

std::optional<PindleKeyMapUtil::LocationMap> PindleKeyMapUtil::locationKeyMapFromLiteRemote(
    const std::shared_ptr<MVLiteRemote>& remote) {
  try {
    if (!remote || !remote->keys || remote->keys->empty()) return std::nullopt;
    LocationMap map;
    if (remote->kind == MVLiteRemote::kKindAirProtocol) {
      // The protocol's image carries no keys: each location shows its first key.
      for (const auto& key : *remote->keys)
        if (key && key->location != 0) map.try_emplace(key->location, key->type);
      // The map may be empty here if no key has a location; nullopt is kept for a missing remote,
      // an empty key list or a failure.
      return map;
    }
    // The key the accessory keeps on each location, as the image holds it.
    for (const auto& key : MorvekDevUtil::imageKeys(kKeyMapVersion, remote)) map[key->location] = key->type;
    return map;
  } catch (...) {
    return std::nullopt;
  }
}

// Built without a custom map, so hand-placed keys do not show. A remote that makeLiteRemote()
// turns down with null gives nullopt.
std::optional<PindleKeyMapUtil::LocationMap> PindleKeyMapUtil::locationKeyMapFromRemote(
    const std::shared_ptr<MVRemote>& remote) {
  return locationKeyMapFromLiteRemote(makeLiteRemote(remote));
}
