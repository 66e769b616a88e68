// SPDX-License-Identifier: GPL-3.0-or-later
// The white rows of the remote screens without a selection look, whose
// content view fills the whole row: each row lays its own views out in the
// content view's bounds. The learning screen's rows add four equal columns
// side by side.
#pragma once

#include <array>
#include <memory>

#include "ui/kit/TableView.h"

class PlainRowCell : public ui::TableViewCell {
 public:
  void layoutSubviews() override;

 protected:
  explicit PlainRowCell(const char* reuseIdentifier);
  virtual void layoutContent(const ui::Rect& bounds) = 0;
};

class FourColumnCell : public PlainRowCell {
 public:
  std::shared_ptr<ui::View> column(int index) const;  // 0 to 3

 protected:
  explicit FourColumnCell(const char* reuseIdentifier);
  // The columns, then the row's own views for a column's width and the row's
  // height. The last column takes the rest of the row.
  void layoutContent(const ui::Rect& bounds) final;
  virtual void layoutColumns(double columnWidth, double height) = 0;

  std::array<std::shared_ptr<ui::View>, 4> columns_;
};
