// SPDX-License-Identifier: GPL-3.0-or-later
// A row of titled segments, one selected, marked by an indicator; taps select
// and report the new index.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/kit/Color.h"
#include "ui/kit/Control.h"
#include "ui/kit/Font.h"

namespace ui {

class SegmentedControl : public Control {
 public:
  // Selection styles: 0 a stripe as wide as the title, 1 a stripe under the
  // whole segment, 2 a box over the whole segment.
  static constexpr int kStyleTextWidthStripe = 0;
  static constexpr int kStyleFullWidthStripe = 1;
  static constexpr int kStyleBox = 2;
  // Indicator locations: 0 above the titles, 1 below them, 2 none.
  static constexpr int kLocationUp = 0;
  static constexpr int kLocationDown = 1;
  static constexpr int kLocationNone = 2;

  explicit SegmentedControl(std::vector<std::string> titles = {});

  void setSectionTitles(std::vector<std::string> titles);
  const std::vector<std::string>& sectionTitles() const;
  int selectedSegmentIndex() const;
  void setSelectedSegmentIndex(int index, bool animated = false);  // never calls back
  void setIndexChangeBlock(std::function<void(int index)> block);  // user taps only
  void setVerticalDividerEnabled(bool);
  void setVerticalDividerColor(const Color&);
  void setVerticalDividerWidth(double);
  void setSelectionIndicatorColor(const Color&);
  void setSelectionStyle(int style);              // 1: a stripe under the whole segment
  void setSelectionIndicatorLocation(int where);  // 1: below the titles
  void setSelectionIndicatorHeight(double height);
  Rect segmentFrame(int index) const;             // in the control's coordinates

  bool isVerticalDividerEnabled() const { return dividerEnabled_; }
  Color verticalDividerColor() const { return dividerColor_; }
  double verticalDividerWidth() const { return dividerWidth_; }
  Color selectionIndicatorColor() const { return indicatorColor_; }
  int selectionStyle() const { return style_; }
  int selectionIndicatorLocation() const { return location_; }
  double selectionIndicatorHeight() const { return indicatorHeight_; }
  void setTitleFont(const Font& font);
  Font titleFont() const { return font_; }
  // The font a segment's title is drawn in: the title font, smaller (down
  // to 60 % of it, not under 11 points) where a language writes the title
  // wider than its segment; cut at its tail only below that.
  Font drawnTitleFont(int index) const;
  void setTitleColor(const Color& color);
  Color titleColor() const { return titleColor_; }
  void setSelectedTitleColor(const Color& color);
  Color selectedTitleColor() const { return selectedTitleColor_; }
  // Where the indicator is drawn now, in the control's coordinates (empty
  // without a selection or with location 2).
  Rect selectionIndicatorFrame() const;
  // The segment under `p` (control coordinates), or -1.
  int segmentAt(Point p) const;

  void touchEnded(Point p) override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  std::vector<std::string> titles_;
  int selected_ = 0;
  std::function<void(int)> indexChange_;
  bool dividerEnabled_ = false;
  Color dividerColor_ = Color::blackColor();
  double dividerWidth_ = 1;
  Color indicatorColor_ = Color::fromRGB255(52, 181, 229);
  int style_ = kStyleTextWidthStripe;
  int location_ = kLocationUp;
  double indicatorHeight_ = 5;
  Font font_ = Font::system(19);
  Color titleColor_ = Color::blackColor();
  Color selectedTitleColor_ = Color::blackColor();
};

using SegmentedControlPtr = std::shared_ptr<SegmentedControl>;

}  // namespace ui
