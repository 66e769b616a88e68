// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/SegmentedControl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/kit/DisabledLook.h"
#include "ui/kit/FittingFontSize.h"
#include "ui/kit/Painter.h"

namespace ui {

namespace {

// The room a title leaves between itself and its segment's edges, so that
// two titles never run into each other.
constexpr double kRoom = 8;

// The segments' widths across `width`: equal shares while every title fits
// its share; where a language writes a title wider, each title's width (and a
// little room) with what is left shared equally, or, where even the titles
// together are wider than the control, shares in proportion to them.
std::vector<double> segmentWidths(const std::vector<std::string>& titles, const Font& font, double width) {
  const size_t n = titles.size();
  if (n == 0) return {};
  const double share = width / static_cast<double>(n);
  std::vector<double> needs(n);
  double total = 0;
  bool fit = true;
  for (size_t i = 0; i < n; ++i) {
    const double title = textWidth(titles[i], font);
    fit = fit && title <= share;
    needs[i] = title + kRoom;
    total += needs[i];
  }
  std::vector<double> widths(n, share);
  if (fit || total <= 0) return widths;
  const double spare = (width - total) / static_cast<double>(n);
  for (size_t i = 0; i < n; ++i) widths[i] = spare >= 0 ? needs[i] + spare : width * needs[i] / total;
  return widths;
}

}  // namespace

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : titles_(std::move(titles)) {
  setBackgroundColor(Color::whiteColor());
}

void SegmentedControl::setSectionTitles(std::vector<std::string> titles) {
  titles_ = std::move(titles);
  update();
}

const std::vector<std::string>& SegmentedControl::sectionTitles() const { return titles_; }

int SegmentedControl::selectedSegmentIndex() const { return selected_; }

void SegmentedControl::setSelectedSegmentIndex(int index, bool) {
  // Called by code: the new index shows at once and nobody is told.
  selected_ = index;
  update();
}

void SegmentedControl::setIndexChangeBlock(std::function<void(int)> block) { indexChange_ = std::move(block); }

void SegmentedControl::setVerticalDividerEnabled(bool enabled) {
  dividerEnabled_ = enabled;
  update();
}

void SegmentedControl::setVerticalDividerColor(const Color& color) {
  dividerColor_ = color;
  update();
}

void SegmentedControl::setVerticalDividerWidth(double width) {
  dividerWidth_ = std::max(0.0, width);
  update();
}

void SegmentedControl::setSelectionIndicatorColor(const Color& color) {
  indicatorColor_ = color;
  update();
}

void SegmentedControl::setSelectionStyle(int style) {
  style_ = style;
  update();
}

void SegmentedControl::setSelectionIndicatorLocation(int where) {
  location_ = where;
  update();
}

void SegmentedControl::setSelectionIndicatorHeight(double height) {
  indicatorHeight_ = std::max(0.0, height);
  update();
}

void SegmentedControl::setTitleFont(const Font& font) {
  font_ = font;
  update();
}

void SegmentedControl::setTitleColor(const Color& color) {
  titleColor_ = color;
  update();
}

void SegmentedControl::setSelectedTitleColor(const Color& color) {
  selectedTitleColor_ = color;
  update();
}

Rect SegmentedControl::segmentFrame(int index) const {
  const Rect b = bounds();
  if (titles_.empty() || index < 0 || index >= static_cast<int>(titles_.size())) return {};
  const std::vector<double> widths = segmentWidths(titles_, font_, b.width());
  double x = b.minX();
  for (int i = 0; i < index; ++i) x += widths[static_cast<size_t>(i)];
  return {x, b.minY(), widths[static_cast<size_t>(index)], b.height()};
}

int SegmentedControl::segmentAt(Point p) const {
  const Rect b = bounds();
  if (titles_.empty() || !b.contains(p) || b.width() <= 0) return -1;
  const std::vector<double> widths = segmentWidths(titles_, font_, b.width());
  double x = b.minX();
  for (size_t i = 0; i < widths.size(); ++i) {
    x += widths[i];
    if (p.x < x) return static_cast<int>(i);
  }
  return static_cast<int>(titles_.size()) - 1;
}

Rect SegmentedControl::selectionIndicatorFrame() const {
  const Rect segment = segmentFrame(selected_);
  if (segment.isEmpty() || location_ == kLocationNone) return {};
  if (style_ == kStyleBox) return segment;
  double x = segment.x(), width = segment.width();
  if (style_ == kStyleTextWidthStripe) {
    width = std::min(segment.width(), textWidth(titles_[selected_], font_));
    x = segment.midX() - width / 2;
  }
  const double y = location_ == kLocationDown ? segment.maxY() - indicatorHeight_ : segment.minY();
  return {x, y, width, indicatorHeight_};
}

void SegmentedControl::touchEnded(Point p) {
  const bool wasTracking = isTracking();
  Control::touchEnded(p);
  if (!wasTracking || !isEnabled()) return;
  const int index = segmentAt(p);
  // A tap on the selected segment changes nothing.
  if (index < 0 || index == selected_) return;
  selected_ = index;
  update();
  auto keep = weak_from_this().lock();
  if (indexChange_) {
    auto block = indexChange_;
    block(index);
  }
  sendActionsForControlEvents(control_event::ValueChanged);
}

Font SegmentedControl::drawnTitleFont(int index) const {
  if (index < 0 || index >= static_cast<int>(titles_.size())) return font_;
  const std::string& title = titles_[static_cast<size_t>(index)];
  // The title's room is its segment less the gap kept to its neighbours; a
  // title still too wide at the smallest size is cut there.
  const double width = std::max(0.0, segmentFrame(index).width() - kRoom);
  if (textWidth(title, font_) <= width) return font_;
  Font f = font_;
  const double floor = std::min(font_.pointSize, std::max(11.0, font_.pointSize * 0.6));
  f.pointSize = fittingFontSize(title, font_.bold, width, font_.pointSize, 0.5, floor);
  return f;
}

void SegmentedControl::draw(Painter& painter, const Rect&) {
  const int count = static_cast<int>(titles_.size());
  if (count == 0) return;
  if (!isEnabled()) painter.setOpacity(kDisabledAlpha);
  if (style_ == kStyleBox) {
    const Rect box = segmentFrame(selected_);
    if (!box.isEmpty()) painter.fillRect(box, indicatorColor_.withAlpha(indicatorColor_.alpha * 0.2));
  }
  for (int i = 0; i < count; ++i) {
    const Rect segment = segmentFrame(i);
    const double inset = std::min(kRoom / 2, segment.width() / 2);
    painter.drawText(titles_[i], Rect(segment.minX() + inset, segment.minY(), segment.width() - 2 * inset, segment.height()),
                     drawnTitleFont(i), i == selected_ ? selectedTitleColor_ : titleColor_,
                     TextAlignment::Center, 1);
  }
  if (dividerEnabled_ && dividerWidth_ > 0) {
    const Rect b = bounds();
    // Dividers stop short of the indicator's band at the top and bottom.
    const double inset = std::min(b.height() / 4, indicatorHeight_ * 2);
    for (int i = 1; i < count; ++i) {
      const double x = segmentFrame(i).minX();
      painter.fillRect(Rect(x - dividerWidth_ / 2, b.minY() + inset, dividerWidth_, b.height() - 2 * inset),
                       dividerColor_);
    }
  }
  const Rect indicator = selectionIndicatorFrame();
  if (!indicator.isEmpty() && style_ != kStyleBox) painter.fillRect(indicator, indicatorColor_);
}

}  // namespace ui
