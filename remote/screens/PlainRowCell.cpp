// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/PlainRowCell.h"

#include <algorithm>

// Lays rows out through a fixed chain: layoutSubviews stretches the content view over the row and
// calls layoutContent, which FourColumnCell answers by placing its columns and then calling
// layoutColumns.
PlainRowCell::PlainRowCell(const char* reuseIdentifier) : ui::TableViewCell(Style::Default, reuseIdentifier) {
  setSelectionStyle(SelectionStyle::None);
  setBackgroundColor(ui::Color::whiteColor());
}

void PlainRowCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Comes after the base layout, so that a content frame set there does not last.
  contentView()->setFrame(bounds());
  layoutContent(contentView()->bounds());
}

FourColumnCell::FourColumnCell(const char* reuseIdentifier) : PlainRowCell(reuseIdentifier) {
  for (auto& column : columns_) {
    column = ui::make<ui::View>();
    contentView()->addSubview(column);
  }
}

std::shared_ptr<ui::View> FourColumnCell::column(int index) const {
  return index >= 0 && index < static_cast<int>(columns_.size()) ? columns_[static_cast<size_t>(index)] : nullptr;
}

void FourColumnCell::layoutContent(const ui::Rect& bounds) {
  const double w = bounds.width() / 4;
  const double h = bounds.height();
  for (size_t i = 0; i < 3; ++i) columns_[i]->setFrame(ui::Rect(static_cast<double>(i) * w, 0, w, h));
  // A row 320 wide gives w = 80 and a last column from 240 to 320.
  columns_[3]->setFrame(ui::Rect(3 * w, 0, std::max(0.0, bounds.width() - 3 * w), h));
  layoutColumns(w, h);
}
