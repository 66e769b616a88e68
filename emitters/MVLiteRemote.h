// SPDX-License-Identifier: GPL-3.0-or-later
// The compact remote that the Bluetooth accessory stores in one of its four
// storage locations: the machine type, how an air conditioner is reproduced,
// and only the keys placed on one of the accessory's key locations, each with
// its codes. Plain in-memory values, built by PindleKeyMapUtil and packed
// into the accessory's remote image by MorvekDevUtil; never stored.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

// One code of a compact key.
class MVLiteInfrared {
 public:
  int32_t type = 0;  // key type recorded on the source code
  int32_t freq = 0;  // carrier frequency, Hz
  int32_t func = 0;  // function type of the source code
  // Toggle mark: 1 for the remark "A", 2 for "B" (either case), else the
  // remark's leading integer (0 without one). Codes of mark 2 are the second
  // half of a toggle pair.
  int32_t mark = 0;
  std::optional<Bytes> data;  // the code blob, still enciphered

  void setType(int32_t v) { type = v; }
  void setFreq(int32_t v) { freq = v; }
  void setFunc(int32_t v) { func = v; }
  void setMark(int32_t v) { mark = v; }
  void setData(std::optional<Bytes> v) { data = std::move(v); }
};

// One key placed on the accessory.
class MVLiteKey {
 public:
  using Infrareds = std::optional<std::vector<std::shared_ptr<MVLiteInfrared>>>;

  int32_t type = 0;      // key type the entry stands for
  int32_t location = 0;  // accessory key location; 0 none
  Infrareds infrareds;   // the source key's codes, in its order until sorted

  void setType(int32_t v) { type = v; }
  void setLocation(int32_t v) { location = v; }
  void setInfrareds(Infrareds v) { infrareds = std::move(v); }

  // Orders the codes by `func`, then `mark`, ascending; codes equal in both
  // keep their relative order. Fewer than two codes: nothing changes.
  void sortInfrareds();
};

class MVLiteRemote {
 public:
  using Keys = std::optional<std::vector<std::shared_ptr<MVLiteKey>>>;

  // Kinds.
  static constexpr int32_t kKindKeyed = 0;        // any machine but the air conditioner
  static constexpr int32_t kKindAirProtocol = 1;  // air conditioner sent by protocol number
  static constexpr int32_t kKindAirNoScreen = 2;  // air conditioner of the no-screen layout, keyed
  static constexpr int32_t kKindAirUnsupported = 3;

  // Storage locations.
  static constexpr int32_t kStoreTv = 1;
  static constexpr int32_t kStoreSetTopBox = 2;
  static constexpr int32_t kStoreAir = 3;
  static constexpr int32_t kStoreOther = 4;

  // Bit of `extra_flag` set when a stored key sits on the number layer.
  static constexpr uint32_t kExtraFlagNumberLayer = 1u;

  int32_t type = 0;  // machine type of the source remote; 0 none
  int32_t kind = 0;
  uint32_t extra_flag = 0;
  int32_t protocol = 0;  // air-conditioner protocol when kind is 1
  int32_t storeLoc = 0;  // 1 to 4; anything else means the machine type's default
  std::optional<std::string> _id;
  std::optional<std::string> name;
  Keys keys;  // in the order the key map appended them until sorted

  void setType(int32_t v) { type = v; }
  void setKind(int32_t v) { kind = v; }
  void setExtra_flag(uint32_t v) { extra_flag = v; }
  void setProtocol(int32_t v) { protocol = v; }
  void setStoreLoc(int32_t v) { storeLoc = v; }
  void set_id(std::optional<std::string> v) { _id = std::move(v); }
  void setName(std::optional<std::string> v) { name = std::move(v); }
  void setKeys(Keys v) { keys = std::move(v); }

  // Orders the keys by location ascending; keys of one location keep their
  // relative order, so the key appended first stays first. Fewer than two
  // keys: nothing changes.
  void sortKeys();

  // The storage location of a machine type: TV 1; set-top, IPTV and OTT
  // boxes 2; air conditioner 3; everything else 4.
  static int32_t getDefaultStoreLocation(int32_t machineType);

  // `storeLoc` when it is 1 to 4, else the default of `type`.
  int32_t effectiveStoreLocation() const;
};
