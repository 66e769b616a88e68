// SPDX-License-Identifier: GPL-3.0-or-later
// The action sheet: a bottom overlay of buttons numbered as on the phone
// (the destructive button 0, the others in order, cancel last). A tap outside
// the buttons does nothing. Buttons that do not fit the window scroll in
// their group, above the cancel button.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/AlertView.h"

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheet(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}  // clicked
  virtual void didDismiss(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}
};

class ActionSheet : public IndexedDialog<ActionSheet, ActionSheetDelegate> {
 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
              std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles);
  static std::shared_ptr<ActionSheet> create(const std::string& title, std::shared_ptr<ActionSheetDelegate> delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::string& destructiveButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles);

  const std::string& title() const { return title_; }
  int tag() const { return View::tag(); }

  int destructiveButtonIndex() const { return destructiveIndex_; }
  int firstOtherButtonIndex() const { return firstOther_; }

  // Shows the sheet at the bottom of the key window (the view only names
  // where it was asked from).
  void showInView(View* view);
  void dismissWithClickedButtonIndex(int index, bool animated) override;

  void layoutSubviews() override;

 private:
  void rebuild() override;
  void tellClicked(ActionSheetDelegate& delegate, int index) override { delegate.actionSheet(*this, index); }
  std::string title_;
  int destructiveIndex_ = -1;
  int firstOther_ = -1;
};

using ActionSheetPtr = std::shared_ptr<ActionSheet>;

}  // namespace ui
