// SPDX-License-Identifier: GPL-3.0-or-later
// The set-top box's remote tab ("boxRemote" of the storyboard "box"): it
// holds the key remote ("keyboard") or the pointer remote ("mouse") for the
// current box. Its menu switches between the two and shares a picture of
// the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/kit/PopupMenu.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/TabOperations.h"

class BoxRemoteViewController : public ui::ViewController, public ui::ShowMenuHandler {
 public:
  static constexpr uint64_t kKeyRemote = 0;
  static constexpr uint64_t kPointerRemote = 1;

  void loadView() override;
  void viewDidLoad() override;
  // Asks a box that did not answer whether it answers now.
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  uint64_t getRemoteMethod() const { return method_; }
  void changeRemoteMethod();
  void showMenuHandler() override;
  void handleShare();

  // The menu's items: "鼠标" or "键盘", then "Share".
  std::vector<ui::PopupMenuItem> menuItems() const;
  // The share targets in the order the sheet lists them.
  static const std::vector<std::string>& shareTargets();

 private:
  void showChild(const std::string& identifier);
  uint64_t method_ = kKeyRemote;
};
