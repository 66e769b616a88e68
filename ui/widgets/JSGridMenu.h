// SPDX-License-Identifier: GPL-3.0-or-later
// A modal menu of pictures in a small grid on a dark rounded panel in the
// middle of the window, over a frozen picture of the screen, with an optional
// title row. It reports the index of the picture tapped once, then fades.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/CollectionView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/View.h"

namespace ui {

class GestureRecognizer;

// One grid item: a picture fitted into the cell above its content view.
class JSGridMenuCell : public CollectionViewCell {
 public:
  explicit JSGridMenuCell(Rect frame = {});
  std::shared_ptr<ImageView> imageView() const { return image_; }
  // The picture fills the cell, whatever size the cell was made at.
  void layoutSubviews() override;

 private:
  std::shared_ptr<ImageView> image_;
};

class JSGridMenu : public View {
 public:
  static constexpr double kHeaderHeight = 44;
  static constexpr double kFadeDuration = 0.2;
  using Callback = std::function<void(int index)>;

  JSGridMenu(std::optional<std::string> title, std::vector<Image> images);
  ~JSGridMenu() override;

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  const std::vector<Image>& images() const { return images_; }
  // 0 one row, 1 one column, 2 and above two by two.
  int style() const { return style_; }
  void setStyle(int style) { style_ = style; }
  Size itemSize() const { return itemSize_; }
  void setItemSize(Size size) { itemSize_ = size; }
  Size spacing() const { return spacing_; }
  void setSpacing(Size spacing) { spacing_ = spacing; }
  EdgeInsets insets() const { return insets_; }
  void setInsets(EdgeInsets insets) { insets_ = insets; }
  double translucent() const { return translucent_; }
  void setTranslucent(double alpha) { translucent_ = alpha; }
  Color selectedColor() const { return selectedColor_; }
  void setSelectedColor(const Color& color) { selectedColor_ = color; }
  bool isModal() const { return modal_; }
  void setModal(bool modal) { modal_ = modal; }
  double headerHeight() const { return headerHeight_; }

  // Puts the menu over the key window; `callback` gets the first choice.
  void showWithSelectedMenuItemBlock(Callback callback);
  // Closes the menu: at once, or with a 0.2 s fade.
  void dismissAnimated(bool animated);
  // Escape closes it without a choice of an item; what Escape stands for
  // (set with setOnEscape) runs once, in place of the callback.
  bool closeForEscape() override;
  void setOnEscape(std::function<void()> onEscape) { onEscape_ = std::move(onEscape); }

  std::shared_ptr<CollectionView> collectionView() const { return collection_; }
  ViewPtr panel() const { return panel_; }
  ViewPtr snapshotView() const { return snapshot_; }

 private:
  class Source;
  void chose(int index);

  std::optional<std::string> title_;
  std::vector<Image> images_;
  int style_ = 2;
  Size itemSize_;
  Size spacing_;
  EdgeInsets insets_;
  double translucent_ = 1;  // opaque: nothing behind shows through the items
  Color selectedColor_ = Color::fromRGB255(52, 152, 219);
  bool modal_ = false;
  double headerHeight_ = 0;
  Callback callback_;
  std::function<void()> onEscape_;
  std::shared_ptr<Source> source_;
  std::shared_ptr<CollectionView> collection_;
  ViewPtr panel_;
  ViewPtr snapshot_;
  std::shared_ptr<GestureRecognizer> outsideTap_;
};

using JSGridMenuPtr = std::shared_ptr<JSGridMenu>;

}  // namespace ui
