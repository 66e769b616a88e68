// SPDX-License-Identifier: GPL-3.0-or-later
// One key of a remote (tb_key), with its codes and its screen position,
// both loaded from the store on first read.
//
// JSON: the key type travels as "key_type_value"; "keyType" is read only
// when it holds a number.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVInfrared.h"
#include "model/MVKeyPosition.h"
#include "model/MVModel.h"

class MVIrKey;

namespace mvkeynames {
class RemoteKeyNames;
std::vector<std::string> localeNamesApart(const std::vector<std::shared_ptr<MVIrKey>>& keys);
}  // namespace mvkeynames

class MVIrKey : public MVStringIdModel {
 public:
  using Infrareds = std::optional<std::vector<std::shared_ptr<MVInfrared>>>;
  using Positions = std::optional<std::vector<std::shared_ptr<MVKeyPosition>>>;

  std::optional<std::string> _controller_id;
  std::optional<std::string> _controller_src_id;
  std::optional<std::string> _name;
  int32_t _keyType = 0;  // 800 power, 804 mute, ...; negative for keys the user named
  std::optional<std::string> _displayText;
  std::optional<std::string> _remarks;
  int32_t _protocol = 0;  // air-conditioner protocol of a key sent from the state; 0 none

  // The codes in send order. When unset, asks the store (for a key with an
  // id); an empty answer leaves it unset, so the store is asked again.
  Infrareds infrareds();
  void setInfrareds(Infrareds infrareds) { infrareds_ = std::move(infrareds); }
  // The positions: when unset, the store's first-screen portrait position
  // as a one-element list; none leaves it unset.
  Positions positions();
  void setPositions(Positions positions) { positions_ = std::move(positions); }
  // The first position, or null.
  std::shared_ptr<MVKeyPosition> position();
  // Replaces the positions by this one (null clears them).
  void setPosition(std::shared_ptr<MVKeyPosition> position);

  // Key groups (2001 to 2003) and the macro key (-90).
  static bool isLayoutKey(int32_t keyType);
  // Reads the key type keys of a dictionary into `keyType`: "keyType" only as a
  // number, "key_type_value" of any kind. Answers whether `key` was one of them.
  static bool setKeyTypeObject(const Json& value, const std::string& key, int32_t& keyType);
  bool isLayoutKey() const { return isLayoutKey(_keyType); }
  // Keys the user named and learned: negative types other than -90.
  static bool isCustomKey(int32_t keyType);
  bool isCustomKey() const { return isCustomKey(_keyType); }
  // The keys the code data names (-101, -102, ...), by an English name of
  // the remote collection; the user's own keys are -91 to -97.
  static bool isCodeDataNamedKey(int32_t keyType);
  bool isCodeDataNamedKey() const { return isCodeDataNamedKey(_keyType); }

  // True when the key has codes, else when its protocol is above 0.
  bool needEnable();

  void setObject(const Json& value, const std::string& key) override;
  Json objectForKey(const std::string& key) const override;
  Json toJsonObject(unsigned options = 0) const override;

 private:
  Infrareds infrareds_;
  Positions positions_;

  // The key's label read alone: the display text of a user-defined key (a
  // name of the code data read in the user's language,
  // mvkeynames::shownName), else the translated name of its key type, else
  // its name. Screens name a key through mvkeynames::RemoteKeyNames, which
  // reads it beside the other keys of its remote, so that a key reads the
  // same on every screen.
  std::string localeName() const;
  friend class mvkeynames::RemoteKeyNames;
  friend std::vector<std::string> mvkeynames::localeNamesApart(const std::vector<std::shared_ptr<MVIrKey>>& keys);

 public:
  MV_MODEL(MVIrKey, MVStringIdModel)
};
