// SPDX-License-Identifier: GPL-3.0-or-later
// A search bar: a text field with a placeholder and the keyboard's search key,
// an optional cancel button beside it and an optional row of scope buttons
// under it, one of them selected. What the user does reaches a weak delegate;
// changes made in code call nothing back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

namespace ui {

class SearchBar;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  // Asked before the field takes the keyboard; false keeps it away.
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  // After each change the user made to the text.
  virtual void searchBarTextDidChange(SearchBar&, const std::string& /*text*/) {}
  // The keyboard's search key.
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
  // A tap on another scope button (not on the selected one).
  virtual void selectedScopeButtonIndexDidChange(SearchBar&, int /*index*/) {}
};

class SearchBar : public View {
 public:
  // The row of the field and the cancel button, and the scope row under it.
  static constexpr double kFieldRowHeight = 44;
  static constexpr double kScopeRowHeight = 36;

  explicit SearchBar(Rect frame = {});
  void didMake() override;

  std::string text() const;
  void setText(const std::string& text);
  std::string placeholder() const;
  void setPlaceholder(const std::string& text);

  const std::vector<std::string>& scopeButtonTitles() const;
  void setScopeButtonTitles(std::vector<std::string> titles);
  bool showsScopeBar() const { return showsScopeBar_; }
  void setShowsScopeBar(bool shows);
  // -1 without scope buttons.
  int selectedScopeButtonIndex() const;
  void setSelectedScopeButtonIndex(int index);

  bool showsCancelButton() const { return showsCancelButton_; }
  void setShowsCancelButton(bool shows);

  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<SearchBarDelegate>& delegate) { delegate_ = delegate; }

  // The keyboard: the field takes it (asking the delegate) or lets it go.
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;

  std::shared_ptr<TextField> searchField() const { return field_; }
  std::shared_ptr<Button> cancelButton() const { return cancel_; }
  std::shared_ptr<SegmentedControl> scopeBar() const { return scope_; }

  // As wide as asked; one row, or two with the scope buttons shown.
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

 private:
  class FieldDelegate;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::shared_ptr<SegmentedControl> scope_;
  std::weak_ptr<SearchBarDelegate> delegate_;
  bool showsScopeBar_ = false;
  bool showsCancelButton_ = false;
};

using SearchBarPtr = std::shared_ptr<SearchBar>;

}  // namespace ui
