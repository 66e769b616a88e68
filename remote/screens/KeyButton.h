// SPDX-License-Identifier: GPL-3.0-or-later
// The key button of the key layout: a kit button standing for one key of a
// remote. Its tag is the key type; `keyid` is the id of the key it stands for
// (empty for the special keys and for template keys the remote lacks). Every
// press shows the pressed picture for a moment, also a mouse click quicker
// than the screen is drawn.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/KeyNames.h"
#include "model/MVIrKey.h"
#include "platform/MainQueue.h"
#include "ui/kit/Control.h"

namespace remote {

class KeyButton : public ui::Button {
 public:
  explicit KeyButton(ui::Rect frame = {});
  ~KeyButton() override;

  const std::string& keyid() const { return keyid_; }
  void setKeyid(std::string keyid) { keyid_ = std::move(keyid); }
  // The key id as the planner reads it: none when empty.
  std::optional<std::string> keyidOrNone() const;

  // The key's image as background image; a user-defined key's name in black
  // as title (as its remote's keys read together, `names`; alone where it
  // is empty), no title for any other key.
  void configButtonWithKey(const std::shared_ptr<MVIrKey>& key, const mvkeynames::RemoteKeyNames& names = {});

  // A user-defined key's name: black, shrinking to 8 points' worth of the
  // font, cut at the end.
  void setKeyTitle(const std::string& title);

  // The pressed look stays kPressedLookMs after the press ends.
  static constexpr int64_t kPressedLookMs = 150;
  void setHighlighted(bool highlighted) override;

 private:
  std::string keyid_;
  platform::CancelHandle pressedLook_;
};

using KeyButtonPtr = std::shared_ptr<KeyButton>;

}  // namespace remote
