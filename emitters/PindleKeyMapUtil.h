// SPDX-License-Identifier: GPL-3.0-or-later
// Which key of a remote goes on which physical key of the Bluetooth
// accessory, and the compact remote built from that placement.
//
// Placement runs in three passes, highest priority first: keys the user put
// on a location by hand (the custom map), then the machine type's
// multi-location lists (one key may land on several locations), then every
// other key by the fixed key-type table. Keys that find no location are not
// stored on the accessory. The key list keeps that priority order; the image
// builder sorts it stably by location and keeps the first key of each.
//
// Stateless; every table is a constant. Nothing here throws.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emitters/MVLiteRemote.h"
#include "platform/Strings.h"

class MVRemote;
class MVIrKey;

class PindleKeyMapUtil {
 public:
  // Location -> key type, as the key-map screen draws it.
  using LocationMap = std::map<int32_t, int32_t>;
  // Location -> the key the user placed there.
  using CustomMap = std::map<int32_t, std::shared_ptr<MVIrKey>>;

  // Locations of the number layer: digits 0 to 9 at 48 to 57, "-/--" at 58.
  static constexpr int32_t kFirstNumberLocation = 48;
  static constexpr int32_t kLastNumberLocation = 58;

  // makeLiteRemote(remote, no custom map).
  static std::shared_ptr<MVLiteRemote> makeLiteRemote(const std::shared_ptr<MVRemote>& remote);
  // The compact remote of `remote` (storeLoc 0, keys unsorted), or null for
  // an air conditioner that the accessory cannot store (neither by protocol
  // nor of the no-screen layout). A missing remote gives an empty compact
  // remote of machine type 0.
  static std::shared_ptr<MVLiteRemote> makeLiteRemote(const std::shared_ptr<MVRemote>& remote,
                                                      const std::optional<CustomMap>& customMap);
  // Why the accessory cannot take the air conditioner `remote`, as a text
  // key, told before its keys are mapped; empty for any other remote and
  // for an air conditioner it takes. It takes neither one learned with a
  // display (no key of its own layout to carry the codes) nor one sent by a
  // protocol whose image its image table lacks (every protocol, while that
  // table ships empty).
  static std::string accessoryRefusal(const std::shared_ptr<MVRemote>& remote);
  static constexpr const char* kLearnedAirRefusal =
      platform::textKey("Download learned air conditioning remote by other users is currently not supported");
  static constexpr const char* kAirProtocolRefusal =
      platform::textKey("PinDle holds no image of this air conditioner's protocol");

  // A compact key of the given type and location with a copy of every code
  // of `key`, in the key's order.
  static std::shared_ptr<MVLiteKey> makeLiteKey(const std::shared_ptr<MVIrKey>& key, int32_t keyType, int32_t location);

  // The multi-location candidates of a machine type: location -> key types,
  // highest priority first; the locations in their order go to `locList`
  // when given.
  static std::map<int32_t, std::vector<int32_t>> getMultiLocationKeys(int32_t machineType,
                                                                      std::vector<int32_t>* locList);
  // The fixed location of a key type on machine type `machineType`; 0 none.
  static int32_t mapKeyLocation(int32_t machineType, int32_t keyType);
  // Whether the key map labels the number layer: 1, 5, 6, 9 and 10.
  static bool needShowFunctionKey(int32_t machineType);
  // What each location shows for a machine type when nothing is placed.
  static LocationMap defaultLocationKeyMap(int32_t machineType);
  // Location -> key type of a compact remote: the key the accessory keeps
  // on each location (MorvekDevUtil::imageKeys; an air conditioner sent by
  // its protocol: the first key of each location); nothing when it is
  // missing or has no keys.
  static std::optional<LocationMap> locationKeyMapFromLiteRemote(const std::shared_ptr<MVLiteRemote>& remote);
  static std::optional<LocationMap> locationKeyMapFromRemote(const std::shared_ptr<MVRemote>& remote);

  // The toggle mark of a code remark: "A" 1, "B" 2 (either case), else the
  // leading decimal integer, 0 without one.
  static int32_t markFromRemark(const std::optional<std::string>& remark);
};
