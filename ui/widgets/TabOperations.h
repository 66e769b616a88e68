// SPDX-License-Identifier: GPL-3.0-or-later
// Optional operations of a tab screen inside the segmented container. A tab
// "answers" an operation when it implements that interface; callers test with
// dynamic_cast and send nothing otherwise.
#pragma once

namespace ui {

// Sent to the selected tab after every page change by tap or swipe.
class TabDidChangedHandler {
 public:
  virtual ~TabDidChangedHandler() = default;
  virtual void tabDidChanged() = 0;
};

// Sent by the home screen's menu button to the selected tab.
class ShowMenuHandler {
 public:
  virtual ~ShowMenuHandler() = default;
  virtual void showMenuHandler() = 0;
  // Whether the tab has a menu to show now; while it has none the home's
  // menu button is drawn disabled.
  virtual bool hasMenu() { return true; }
};

}  // namespace ui
