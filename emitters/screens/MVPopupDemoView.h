// SPDX-License-Identifier: GPL-3.0-or-later
// The help pop-up shown when no infrared emitter is usable, with the two
// demonstrations (the audio accessory, the smart socket). For now a modal
// pop-up that says it stands in, with "Audio demo", "Socket demo" and "Close".
#pragma once

#include <functional>
#include <memory>

namespace ui {
class JSPopupView;
}

class MVPopupDemoView {
 public:
  // Makes and shows the pop-up at once. `audioDemo` runs when the user picks
  // the audio demonstration, `socketDemo` the socket demonstration.
  static std::shared_ptr<MVPopupDemoView> alertWithAudioDemoBlock(std::function<void()> audioDemo,
                                                                 std::function<void()> socketDemo);
  // Closes the pop-up; harmless when it is closed already.
  void dismiss();
  bool isShown() const;
  std::shared_ptr<ui::JSPopupView> popup() const { return popup_; }

 private:
  std::shared_ptr<ui::JSPopupView> popup_;
  std::function<void()> audioDemo_;
  std::function<void()> socketDemo_;
};
