// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/KeyButton.h"

#include "store/MVDataManager.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"

namespace remote {

// Dresses a button as one remote key: configButtonWithKey picks picture and title, setKeyTitle
// styles the title, and setHighlighted ends the pressed look through a delayed task that the
// destructor cancels.
KeyButton::KeyButton(ui::Rect frame) : ui::Button(frame) {
  // A touch on a transparent pixel of the key picture reaches what lies beneath.
  setIgnoresTransparentTouches(true);
}

KeyButton::~KeyButton() { pressedLook_.cancel(); }

void KeyButton::setHighlighted(bool highlighted) {
  // A new press within the 150 ms drops the pending release, which would otherwise end the new
  // pressed look early.
  pressedLook_.cancel();
  if (highlighted || !isHighlighted()) {
    ui::Button::setHighlighted(highlighted);
    return;
  }
  std::weak_ptr<ui::View> weak = weak_from_this();
  pressedLook_ = platform::mainQueue().after(kPressedLookMs, [weak] {
    // Calls the base directly: the override would find the button still highlighted and just start
    // another wait.
    if (auto self = std::static_pointer_cast<KeyButton>(weak.lock())) self->ui::Button::setHighlighted(false);
  });
}

std::optional<std::string> KeyButton::keyidOrNone() const {
  if (keyid_.empty()) return std::nullopt;
  return keyid_;
}

void KeyButton::setKeyTitle(const std::string& title) {
  setTitle(title);
  // An empty title has already replaced the old one; only the styling is skipped.
  if (title.empty()) return;
  setTitleColor(ui::Color::blackColor());
  auto label = titleLabel();
  label->setAdjustsFontSizeToFitWidth(true);
  // Relative to the font's size: 16 points give 0.5.
  label->setMinimumScaleFactor(8.0 / label->font().pointSize);
  label->setHasWrittenMinimum(true);
  label->setCutsAtTailByDesign(true);
}

void KeyButton::configButtonWithKey(const std::shared_ptr<MVIrKey>& key, const mvkeynames::RemoteKeyNames& names) {
  if (!key) return;
  const std::string name = MVDataManager::sharedManager()->getKeyImage(key->_keyType);
  setBackgroundImage(name.empty() ? ui::Image() : ui::Image::named(name));
  setKeyTitle(key->isCustomKey() ? names.nameOf(key) : std::string());
}

}  // namespace remote
