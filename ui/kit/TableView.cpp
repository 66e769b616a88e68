// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/Strings.h"
#include "ui/kit/DestructiveColor.h"
#include "ui/kit/Misuse.h"
#include "ui/kit/Painter.h"

namespace ui {

// ------------------------------------------------------------ TableViewCell

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseId_(std::move(reuseIdentifier)) {
  // Picture, title and detail go into a content view, while an accessory view is added to the cell
  // itself. layoutSubviews can then narrow the content to make room for the accessory.
  setBackgroundColor(Color::whiteColor());
  content_ = make<View>(bounds());
  image_ = make<ImageView>();
  image_->setContentMode(ContentMode::ScaleAspectFit);
  text_ = make<Label>();
  text_->setFont(style == Style::Subtitle ? Font::system(17) : Font::system(17));
  detail_ = make<Label>();
  detail_->setFont(style == Style::Subtitle ? Font::system(12) : Font::system(17));
  detail_->setTextColor(style == Style::Value1 ? Color::grayColor() : Color::blackColor());
  // The detail's frame takes all the width the title leaves, so the alignment is what brings its
  // text to the far side.
  if (style == Style::Value1) detail_->setTextAlignment(TextAlignment::Right);
  content_->addSubview(image_);
  content_->addSubview(text_);
  content_->addSubview(detail_);
  addSubview(content_);
}

void TableViewCell::setAccessoryType(Accessory a) {
  accessory_ = a;
  // The accessory takes width from the content, so a redraw alone would not do.
  setNeedsLayout();
  update();
}

void TableViewCell::setAccessoryView(ViewPtr view) {
  // The cell keeps one accessory view at a time; a null argument just removes the old one.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  update();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  update();
}

void TableViewCell::setSeparator(bool shown, const Color& color) {
  separator_ = shown;
  separatorColor_ = color;
  update();
}

namespace {

// A title that a language writes wider than its row takes a second line
// (where its screen has not given it a number of lines of its own).
void allowSecondLine(Label& title) {
  // Only a count of 1 is raised, so a screen that set another number keeps it.
  if (title.numberOfLines() == 1) title.setNumberOfLines(2);
}

}  // namespace

void TableViewCell::layoutSubviews() {
  // Works inwards from the right: the accessory fixes where the content ends, then picture, title
  // and detail share the content's width from the left.
  const Rect b = bounds();
  double right = b.width();
  if (accessoryView_) {
    const Rect f = accessoryView_->frame();
    // The view keeps its own size. In a row 320 wide, one 50 wide sits at x 255 and the content
    // ends at 250.
    accessoryView_->setFrame(Rect(b.width() - 15 - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()));
    right = accessoryView_->frame().minX() - 5;
  } else if (accessory_ != Accessory::None) {
    // The signs that draw paints start at most 30 from the right edge, so 33 keeps the content
    // clear of them.
    right = b.width() - 33;
  }
  content_->setFrame(Rect(0, 0, right, b.height()));
  const Rect c = content_->bounds();
  double x = 15;
  if (!image_->image().isNull()) {
    // A picture taller than the row is scaled down into it, its shape kept.
    Size s = image_->image().size();
    const double room = std::max(0.0, c.height() - 8);
    // A picture of 100 by 80 in a row 44 high has 36 of room and becomes 45 by 36. One no taller
    // than the row keeps its size.
    if (s.height > c.height() && s.height > 0) s = Size{s.width * room / s.height, room};
    image_->setFrame(Rect(x, (c.height() - s.height) / 2, s.width, s.height));

    x += s.width + 15;
  } else {
    image_->setFrame(Rect());
  }
  // Keeps 15 free at the right as well, and gives zero rather than a negative width in a narrow
  // row.
  const double w = std::max(0.0, c.width() - x - 15);
  const bool hasDetail = !detail_->text().empty();
  switch (style_) {
    case Style::Subtitle:
      if (hasDetail) {
        // The pair is set about the middle: in a row 44 high the title covers 2 to 23 and the
        // detail 24 to 39.
        text_->setFrame(Rect(x, c.height() / 2 - 20, w, 21));
        detail_->setFrame(Rect(x, c.height() / 2 + 2, w, 15));
      } else {
        text_->setFrame(Rect(x, 0, w, c.height()));
        detail_->setFrame(Rect());
      }
      break;
    case Style::Value1: {
      // The title as wide as its words and the detail the rest. Where both
      // do not fit, a title needing more than half the row takes half of it
      // (more where the detail needs less than its half), in two lines; a
      // shorter title keeps its own width and the detail is cut.
      const double titleNeeds = std::ceil(textWidth(text_->text(), text_->font()));
      const double detailNeeds = hasDetail ? std::ceil(textWidth(detail_->text(), detail_->font())) : 0;
      double tw = std::min(w, titleNeeds);
      if (titleNeeds + (hasDetail ? 8 + detailNeeds : 0) > w) {
        // With w 290 and a title needing 200, a detail needing 150 leaves the title the larger of
        // 145 and 132, so 145, and the detail gets 137. A detail needing 100 leaves the title 182
        // and gets its full 100.
        tw = hasDetail ? std::min(titleNeeds, std::max(w / 2, w - 8 - detailNeeds)) : w;
        if (tw < titleNeeds) allowSecondLine(*text_);
      }
      text_->setFrame(Rect(x, 0, tw, c.height()));
      detail_->setFrame(Rect(x + tw + 8, 0, std::max(0.0, w - tw - 8), c.height()));
      break;
    }
    case Style::Value2:
      // A fixed column of 76 and a gap of 6 make the details of neighbouring rows start at the
      // same x.
      text_->setFrame(Rect(x, 0, 76, c.height()));
      detail_->setFrame(Rect(x + 82, 0, std::max(0.0, w - 82), c.height()));
      break;
    default:
      if (textWidth(text_->text(), text_->font()) > w) allowSecondLine(*text_);
      text_->setFrame(Rect(x, 0, w, c.height()));
      // The remaining styles give the detail no room, even when it has text.
      detail_->setFrame(Rect());
      break;
  }
}

void TableViewCell::draw(Painter& p, const Rect&) {
  const Rect b = bounds();
  if ((selected_ || highlighted_) && selectionStyle_ != SelectionStyle::None)
    p.fillRect(b, Color::fromWhite(0.85));
  const Color tint = Color::fromWhite(0.7);
  // An accessory view takes the place of the drawn sign, in the same order of preference as
  // layoutSubviews.
  if (!accessoryView_) {
    if (accessory_ == Accessory::DisclosureIndicator || accessory_ == Accessory::DetailDisclosureButton) {
      Path chevron;
      const double x = b.width() - 22, y = b.midY();
      chevron.moveTo({x, y - 6.5});
      chevron.lineTo({x + 6.5, y});
      chevron.lineTo({x, y + 6.5});
      p.strokePath(chevron, tint, 2, LineCap::Round, LineJoin::Round);
    } else if (accessory_ == Accessory::Checkmark) {
      Path check;
      const double x = b.width() - 30, y = b.midY();
      check.moveTo({x, y});
      check.lineTo({x + 5, y + 5});
      check.lineTo({x + 14, y - 6});
      p.strokePath(check, Color::rgba(0, 122 / 255.0, 1, 1), 2, LineCap::Round, LineJoin::Round);
    }
  }
  // Fills the lowest half point of the row, from the inset to the right edge.
  if (separator_) p.fillRect(Rect(separatorInset_, b.height() - 0.5, b.width() - separatorInset_, 0.5), separatorColor_);
}

// ------------------------------------------------------------ TableSectionIndexView

TableSectionIndexView::TableSectionIndexView() : View(Rect(0, 0, kWidth, 0)) {
  setIdentifier("sectionIndex");
  setBackgroundColor(Color::clearColor());
  tap_ = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
    if (!g.view()) return;
    // titleAtPoint gives the nearest title, so a tap in the blank part above or below the titles
    // counts as the first or last one.
    if (auto index = titleAtPoint(g.locationInView(this)); index && onTap) onTap(*index);
  });
  addGestureRecognizer(tap_);
}

void TableSectionIndexView::setTitles(std::vector<std::string> titles) {
  titles_ = std::move(titles);
  update();
}

void TableSectionIndexView::setTextColor(const Color& c) {
  color_ = c;
  update();
}

// The lines shrink when the titles would not fit the strip's height.
double TableSectionIndexView::lineHeight() const {
  if (titles_.empty()) return 0;
  // For example, 26 titles in a strip 130 high get at most 5 each.
  return std::min(kLineHeight, bounds().height() / static_cast<double>(titles_.size()));
}

// The block of titles is centred: the result is half the height left over, and 0 when the lines
// had to shrink to fill the strip.
double TableSectionIndexView::top() const {
  return (bounds().height() - lineHeight() * static_cast<double>(titles_.size())) / 2;
}

Rect TableSectionIndexView::rectForTitle(int index) const {
  if (index < 0 || index >= static_cast<int>(titles_.size())) return {};
  return {0, top() + lineHeight() * index, bounds().width(), lineHeight()};
}

std::optional<int> TableSectionIndexView::titleAtPoint(Point p) const {
  const double h = lineHeight();
  // A strip without height has lines of height 0, and the division below needs more than that.
  if (titles_.empty() || h <= 0) return std::nullopt;
  const int last = static_cast<int>(titles_.size()) - 1;
  return std::clamp(static_cast<int>(std::floor((p.y - top()) / h)), 0, last);
}

// Two points smaller than the line, held between 1 and 11: a line of 10 takes size 8.
Font TableSectionIndexView::font() const { return Font::boldSystem(std::min(11.0, std::max(1.0, lineHeight() - 2))); }

double TableSectionIndexView::preferredWidth() const {
  // Measured at the largest size the titles take.
  const Font largest = Font::boldSystem(11);
  double widest = 0;
  for (const auto& title : titles_) widest = std::max(widest, std::ceil(textWidth(title, largest)) + 4);
  return std::max(kWidth, widest);
}

void TableSectionIndexView::draw(Painter& p, const Rect&) {
  const Font f = font();
  for (int i = 0; i < static_cast<int>(titles_.size()); ++i)
    p.drawText(titles_[static_cast<size_t>(i)], rectForTitle(i), f, color_, TextAlignment::Center);
}

// ------------------------------------------------------------ TableView

TableView::TableView(Rect frame, Style style) : ScrollView(frame), style_(style) {
  setBackgroundColor(style == Style::Grouped ? Color::fromRGB255(239, 239, 244) : Color::whiteColor());
  setAlwaysBounceVertical(true);
  tap_ = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
    if (!g.view()) return;
    const Point at = g.locationInView(this);
    // A tap on the section index is the index's own.
    if (sectionIndex_ && sectionIndex_->frame().contains(at)) return;
    // A tap on a header, a footer or the space below the rows finds no row and does nothing.
    if (auto ip = indexPathForRowAtPoint(at)) tapRow(*ip);
  });
  // Controls inside a row must still get their touches when the table sees a tap as well.
  tap_->setCancelsTouchesInView(false);
  addGestureRecognizer(tap_);
  // A left stroke along a row reveals its buttons: the scroll view's own pan
  // sees the stroke, so the table reads it there rather than racing it with
  // a swipe recogniser the pan would always beat.
  panGestureRecognizer()->addTarget([this](GestureRecognizer& g) {
    if (g.view()) onRowPan(static_cast<PanGestureRecognizer&>(g));
  });
}

// A mostly sideways stroke has to start the pan even where the table has nothing to scroll that
// way; otherwise onRowPan would not hear of it.
bool TableView::shouldBeginDrag(Point translation) const {
  return std::abs(translation.x) > std::abs(translation.y) || ScrollView::shouldBeginDrag(translation);
}

// The row is chosen when the pan begins and the stroke is judged on its whole travel when it ends;
// states in between change nothing.
void TableView::onRowPan(PanGestureRecognizer& pan) {
  using S = GestureRecognizer::State;
  const Point t = pan.translationInView(this);
  if (pan.state() == S::Began) {
    // Any drag closes revealed buttons; the drag that does so reveals nothing.
    panRow_.reset();
    if (swiped_) {
      hideRowActions();
      return;
    }
    const Point at = pan.locationInView(this);
    // By the time the pan begins the finger has already moved. Taking the translation off gives
    // the point where it went down, and so the row it started on.
    panRow_ = indexPathForRowAtPoint({at.x - t.x, at.y - t.y});
    return;
  }
  // A pan that ends any other way may leave panRow_ set; the next Began clears it.
  if (pan.state() != S::Ended || !panRow_) return;
  const IndexPath ip = *panRow_;
  panRow_.reset();
  // The stroke must go left far enough, and up or down by less than half of that. If 80 is far
  // enough, (-80, 30) passes because 30 is below 40, and (-80, 45) does not.
  if (-t.x >= SwipeGestureRecognizer::kMinimumDistance && std::abs(t.y) < -t.x / 2) showActionsForRow(ip);
}

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& ds) {
  dataSource_ = ds;
  reloadData();
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& d) {
  delegate_ = d;
  setScrollDelegate(d);
  // Heights come from the delegate, so those worked out with the old one no longer hold.
  geometryValid_ = false;
  setNeedsLayout();
}

void TableView::registerCell(const std::string& reuseId, CellFactory factory) { factories_[reuseId] = std::move(factory); }

TableViewCellPtr TableView::dequeueReusableCell(const std::string& reuseId) {
  auto& pool = pool_[reuseId];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    // Reset on the way out of the pool, just before the caller fills the cell again.
    cell->prepareForReuse();
    return cell;
  }
  auto it = factories_.find(reuseId);
  // Without a registration the caller makes the cell itself (the older
  // pattern), so an empty answer here is no misuse.
  if (it == factories_.end() || !it->second) return nullptr;
  try {
    return it->second();
  } catch (...) {
    // A throwing factory looks to the caller like a missing registration, and the caller makes the
    // cell itself.
    return nullptr;
  }
}

size_t TableView::reusableCellCount() const {
  size_t n = 0;
  for (const auto& [k, v] : pool_) n += v.size();
  return n;
}

void TableView::recycle(const TableViewCellPtr& cell) {
  // Leaves visible_ alone: callers drop the entry themselves. Selection is taken off so that the
  // cell does not come back marked for another row, and a cell without an identifier is let go,
  // since no dequeue could ask for it.
  cell->removeFromSuperview();
  cell->setSelected(false);
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleAll() {
  for (auto& [ip, cell] : visible_) recycle(cell);
  visible_.clear();
  // Header and footer views are not pooled; the next layout asks for them again.
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  headers_.clear();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  footers_.clear();
}

void TableView::reloadData() {
  if (layingOut_) {
    // The rows being placed are not taken from under the layout: it would
    // go on with cells and sizes that are no longer the table's, and a cell
    // made meanwhile would stay over the rows, lost to the table.
    reloadAfterLayout_ = true;
    return;
  }
  // Comes before recycleAll, because it looks up the swiped cell in visible_ to give it back its
  // full frame.
  hideRowActions();
  recycleAll();
  geometryValid_ = false;
  // The selection is kept by position, not by content. The geometry is worked out now so that the
  // counts are those of the new data: with row 4 selected and three rows left, the selection is
  // dropped.
  if (selected_) {
    const int s = selected_->section;
    computeGeometry();
    if (s >= numberOfSections() || selected_->row >= numberOfRowsInSection(s)) selected_.reset();
  }
  setNeedsLayout();
  // Laid out at once, so that a caller can ask for cells and row frames right after the reload.
  layoutIfNeeded();
}

// The whole table is reloaded, whichever sections are named.
void TableView::reloadSections(const std::set<int>&) { reloadData(); }

// Calls may nest; the reload waits for the outermost endUpdates.
void TableView::beginUpdates() { ++updates_; }

void TableView::endUpdates() {
  // An end without a begin does not take the count below zero, and it still reloads.
  if (updates_ > 0) --updates_;
  if (updates_ == 0) reloadData();
}

void TableView::deleteRows(const std::vector<IndexPath>& ips) {
  // Done even inside an update block, because the later reload checks only that the position
  // exists and would pass the selection on to the row that moved up.
  if (selected_ && std::find(ips.begin(), ips.end(), *selected_) != ips.end()) selected_.reset();
  if (updates_ > 0) return;
  reloadData();
  // Rows gone at the end: the view does not stay scrolled past the content.
  const Point offset = contentOffset();
  const Point kept = clampOffset(offset);
  // Only ever moves the offset up the content. One that the clamp would raise, as during a pull
  // past the top, is left as it is.
  if (kept.y < offset.y) setContentOffset(kept, false);
}

void TableView::insertRows(const std::vector<IndexPath>&) {
  // The data source must already hold the new rows, since the reload asks it for everything.
  if (updates_ == 0) reloadData();
}

void TableView::reloadRows(const std::vector<IndexPath>& ips) {
  if (updates_ > 0) return;  // endUpdates reloads every row
  for (const auto& ip : ips) {
    auto it = visible_.find(ip);
    // A row out of sight has no cell to replace; its content is asked for when it scrolls in.
    if (it == visible_.end()) continue;
    auto cell = it->second;
    // The cell was copied out first because the erase ends `it`. With the entry gone,
    // layoutVisible asks the data source for a cell again.
    visible_.erase(it);
    recycle(cell);
  }
  // The new content may have another height, which moves the rows below it.
  geometryValid_ = false;
  setNeedsLayout();
  layoutIfNeeded();
}

void TableView::deleteRows(const std::vector<IndexPath>& ips, TableViewRowAnimation) { deleteRows(ips); }

void TableView::insertRows(const std::vector<IndexPath>& ips, TableViewRowAnimation) { insertRows(ips); }

namespace {
constexpr double kActionPadding = 15;
constexpr double kActionMinimumWidth = 74;
}  // namespace

// Returns true only when buttons are shown. Actions from the data source come first; when it gives
// none, or throws while asked for them, canEditRow decides whether a single delete button appears.
bool TableView::showActionsForRow(IndexPath ip) {
  hideRowActions();
  auto ds = dataSource();
  if (!ds || ip.section < 0 || ip.row < 0 || ip.section >= numberOfSections() ||
      ip.row >= numberOfRowsInSection(ip.section))
    return false;
  // Holds the table while the data source's methods run, in case one of them lets go of its last
  // owner.
  auto keep = weak_from_this().lock();
  // Describes a button of either kind, so that a single loop below can measure and build them.
  struct Shown {
    std::string title;
    Color color;
    std::string identifier;
    std::function<void()> run;
  };
  std::vector<Shown> shown;
  std::weak_ptr<View> weak = weak_from_this();
  // A tap hides the buttons first: the handler may reload or delete rows.
  auto hideThen = [weak](std::function<void(TableView&)> fn) {
    return [weak, fn = std::move(fn)] {
      // A tap after the table has gone does nothing, and the locked pointer keeps the table alive
      // until the handler returns.
      auto self = std::static_pointer_cast<TableView>(weak.lock());
      if (!self) return;
      self->hideRowActions();
      fn(*self);
    };
  };
  const Color destructive = destructiveColor(), normal = Color::fromRGB255(199, 199, 204);
  std::vector<TableViewRowAction> actions;
  try {
    actions = ds->editActionsForRow(*this, ip);
  } catch (...) {
  }
  if (!actions.empty()) {
    for (auto& a : actions) {
      const Color c = a.style == TableViewRowAction::Style::Normal ? normal : destructive;
      // Shared with the closure, because the handler takes a reference to its action and the list
      // it came from ends with this method.
      auto action = std::make_shared<TableViewRowAction>(std::move(a));
      shown.push_back({action->title, c, "rowAction", hideThen([action, ip](TableView&) {
                         if (action->handler) action->handler(*action, ip);
                       })});
    }
  } else if (ds->canEditRow(*this, ip)) {
    std::string title = ds->titleForDeleteConfirmationButton(*this, ip);
    if (title.empty()) title = platform::localized("Delete");

    shown.push_back({title, destructive, "deleteConfirmation", hideThen([ip](TableView& table) {
                       // Asked for again at the tap, since the data source may have changed while
                       // the button was showing.
                       if (auto source = table.dataSource())
                         source->commitEditingStyle(table, TableViewCellEditingStyle::Delete, ip);
                     })});
  }
  if (shown.empty()) return false;
  actionStrip_ = make<View>();
  actionStrip_->setIdentifier("rowActions");
  actionStrip_->setClipsToBounds(true);
  const Rect row = rectForRow(ip);
  // The first button sits at the row's right edge, the others to its left.
  std::vector<double> widths;
  double x = 0;
  for (const auto& item : shown) {
    // The title's width plus 15 on both sides, but at least 74: a title 30 wide gives 74, one 60
    // wide gives 90.
    widths.push_back(std::max(kActionMinimumWidth,
                              std::ceil(measureText(item.title, Font::system(15), {row.width(), 0}, 1).width) +
                                  2 * kActionPadding));
    x += widths.back();
  }
  // Starts at the strip's full width and falls. Widths of 74 and 90 make a strip of 164, with the
  // first button at x 90 and the second at 0.
  double right = x;
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto& item = shown[i];
    auto button = make<Button>();
    button->setTitle(item.title);
    button->setTitleColor(Color::whiteColor());
    button->titleLabel()->setFont(Font::system(15));
    button->setBackgroundColor(item.color);
    button->setIdentifier(item.identifier);
    right -= widths[i];
    button->setFrame(Rect(right, 0, widths[i], row.height()));
    button->addTarget(control_event::TouchUpInside, [run = item.run](Control&) { run(); });
    actionStrip_->addSubview(button);
    actionButtons_.push_back(button);
  }
  // placeRowActions reads the strip's width back from this frame and returns early without
  // swiped_, so both are set before it is called.
  actionStrip_->setFrame(Rect(row.maxX() - x, row.minY(), x, row.height()));
  addSubview(actionStrip_);
  swiped_ = ip;
  placeRowActions();
  return true;
}

void TableView::hideRowActions() {
  // The path is copied and the members cleared before views are touched, so a call that comes back
  // here meanwhile finds nothing left to hide.
  const auto ip = swiped_;
  swiped_.reset();
  actionButtons_.clear();
  if (actionStrip_) {
    auto strip = std::move(actionStrip_);
    strip->removeFromSuperview();
  }
  // The cell slides back over its row; one that has scrolled out of sight has no cell to move.
  if (ip)
    if (auto cell = cellForRowAtIndexPath(*ip)) cell->setFrame(rectForRow(*ip));
}

// The swiped row's cell moves left by the buttons' width, uncovering them.
void TableView::placeRowActions() {
  // Runs at the end of each layout too, because layoutVisible has just put the swiped cell back at
  // its full frame, over the buttons.
  if (!swiped_ || !actionStrip_) return;
  const Rect row = rectForRow(*swiped_);
  const double w = actionStrip_->frame().width();
  actionStrip_->setFrame(Rect(row.maxX() - w, row.minY(), w, row.height()));
  if (auto cell = cellForRowAtIndexPath(*swiped_)) cell->setFrame(Rect(row.minX() - w, row.minY(), row.width(), row.height()));
  bringSubviewToFront(actionStrip_.get());
}

// Applies to rows for which the delegate gives no height or a negative one.
void TableView::setRowHeight(double h) {
  rowHeight_ = h;
  reloadData();
}

void TableView::setSectionHeaderHeight(double h) {
  headerHeight_ = h;
  reloadData();
}

void TableView::setSectionFooterHeight(double h) {
  footerHeight_ = h;
  reloadData();
}

void TableView::setTableHeaderView(ViewPtr view) {
  if (headerView_) headerView_->removeFromSuperview();
  // Its height is read when the geometry is computed, so the view should have its size before it
  // is handed over.
  headerView_ = std::move(view);
  if (headerView_) addSubview(headerView_);
  reloadData();
}

void TableView::setTableFooterView(ViewPtr view) {
  if (footerView_) footerView_->removeFromSuperview();
  footerView_ = std::move(view);
  if (footerView_) addSubview(footerView_);
  reloadData();
}

void TableView::setSeparatorStyle(int style) {
  separatorStyle_ = style;
  reloadData();
}

void TableView::setSeparatorColor(const Color& c) {
  separatorColor_ = c;
  reloadData();
}

// Answers from the last computed geometry, not from the data source, and gives 0 for a section out
// of range.
int TableView::numberOfRowsInSection(int section) const {
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  return static_cast<int>(sections_[static_cast<size_t>(section)].rowY.size());
}

// Walks down the table with y as the running position and stores where each piece starts; the
// final y is the content's height. For a height the delegate is asked first, then the table's own
// setting, and a negative number means no answer. A plain section with a header of 22 and three
// rows of 44 has its rows at 22, 66 and 110 and its footer at 154.
void TableView::computeGeometry() {
  sections_.clear();
  auto ds = dataSource();
  auto d = delegate();
  double y = headerView_ ? headerView_->frame().height() : 0;
  // Without a data source there are no sections, and a negative count is taken as none.
  const int count = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  for (int s = 0; s < count; ++s) {
    SectionGeometry g;
    g.headerTitle = ds->titleForHeader(*this, s);
    double hh = d ? d->heightForHeader(*this, s) : -1;
    if (hh < 0) hh = headerHeight_;
    // Last resort, by style: a grouped section gets 38 with a title, otherwise 35 if it is the
    // first and 17.5 if not. A plain one gets 22 when it has a title or a view, and no room when
    // it has neither.
    if (hh < 0) {
      // Asked here just to learn whether there is a view; layoutVisible asks again for the one it
      // shows, so the delegate must expect more than one call.
      const bool hasView = d && d->viewForHeader(*this, s);
      if (style_ == Style::Grouped)
        hh = !g.headerTitle.empty() ? 38 : (s == 0 ? 35 : 17.5);
      else
        hh = !g.headerTitle.empty() || hasView ? 22 : 0;
    }
    g.headerY = y;
    g.headerHeight = hh;
    y += hh;
    const int rows = std::max(0, ds->numberOfRows(*this, s));
    for (int r = 0; r < rows; ++r) {
      double h = d ? d->heightForRow(*this, {s, r}) : -1;
      if (h < 0) h = rowHeight_;
      g.rowY.push_back(y);
      g.rowHeight.push_back(h);
      y += h;
    }
    double fh = d ? d->heightForFooter(*this, s) : -1;
    if (fh < 0) fh = footerHeight_;
    if (fh < 0) fh = style_ == Style::Grouped ? 17.5 : (d && d->viewForFooter(*this, s) ? 22 : 0);
    g.footerY = y;
    g.footerHeight = fh;
    y += fh;
    sections_.push_back(std::move(g));
  }
  if (footerView_) {
    const Rect f = footerView_->frame();
    // The footer view keeps its height, but its position and width are the table's to set; the
    // header view below is treated the same way.
    footerView_->setFrame(Rect(0, y, bounds().width(), f.height()));
    y += f.height();
  }
  if (headerView_) {
    const Rect f = headerView_->frame();
    headerView_->setFrame(Rect(0, 0, bounds().width(), f.height()));
  }
  // Set before the content size, since a change of that can lay the table out again, and the inner
  // layout must find the geometry done.
  geometryValid_ = true;
  setContentSize({bounds().width(), y});
  refreshSectionIndex();
}

void TableView::refreshSectionIndex() {
  auto ds = dataSource();
  std::vector<std::string> titles;
  if (ds) {
    try {
      titles = ds->sectionIndexTitles(*this);
    } catch (...) {
    }
  }
  // An empty list and an exception both mean no index, and a strip from an earlier reload is taken
  // away.
  if (titles.empty()) {
    if (sectionIndex_) sectionIndex_->removeFromSuperview();
    sectionIndex_.reset();
    return;
  }
  if (!sectionIndex_) {
    sectionIndex_ = make<TableSectionIndexView>();
    sectionIndex_->setTextColor(sectionIndexColor_);
    // The table owns the strip, so the strip's closure holds the table weakly.
    std::weak_ptr<View> weak = weak_from_this();
    sectionIndex_->onTap = [weak](int index) {
      if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->scrollToSectionIndex(index);
    };
    addSubview(sectionIndex_);
  }
  sectionIndex_->setTitles(std::move(titles));
  placeSectionIndex();
}

// The strip stays at the right edge of the visible part, in front.
void TableView::placeSectionIndex() {
  if (!sectionIndex_) return;
  // The bounds start at the scroll offset, so the strip has to be placed again at each layout to
  // seem to stand still.
  const Rect b = bounds();
  const double width = sectionIndex_->preferredWidth();
  sectionIndex_->setFrame(Rect(b.maxX() - width, b.minY(), width, b.height()));
  bringSubviewToFront(sectionIndex_.get());
}

std::vector<std::string> TableView::sectionIndexTitles() const {
  return sectionIndex_ ? sectionIndex_->titles() : std::vector<std::string>();
}

void TableView::setSectionIndexColor(const Color& c) {
  sectionIndexColor_ = c;
  if (sectionIndex_) sectionIndex_->setTextColor(c);
}

void TableView::scrollToSectionIndex(int index) {
  const auto titles = sectionIndexTitles();
  auto ds = dataSource();
  if (!ds || index < 0 || index >= static_cast<int>(titles.size())) return;
  // The data source does the mapping, because the titles need not match the sections one to one;
  // its answer is checked before use.
  const int section = ds->sectionForSectionIndexTitle(*this, titles[static_cast<size_t>(index)], index);
  if (section < 0 || section >= numberOfSections()) return;
  // Brings the section's header to the top, or as near as the end of the content allows.
  setContentOffset(clampOffset({contentOffset().x, rectForHeaderInSection(section).minY()}), false);
}

Rect TableView::rectForRow(IndexPath ip) const {
  // A path outside the rows gives an empty rect, which layoutVisible takes as the sign to recycle
  // a cell whose row has gone.
  if (ip.section < 0 || ip.section >= numberOfSections()) return {};
  const auto& g = sections_[static_cast<size_t>(ip.section)];
  if (ip.row < 0 || ip.row >= static_cast<int>(g.rowY.size())) return {};
  return {0, g.rowY[static_cast<size_t>(ip.row)], bounds().width(), g.rowHeight[static_cast<size_t>(ip.row)]};
}

Rect TableView::rectForHeaderInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const auto& g = sections_[static_cast<size_t>(section)];
  return {0, g.headerY, bounds().width(), g.headerHeight};
}

// Each row includes its top edge and not its bottom one: with rows at 0 and 44, y 44 belongs to
// the second. Headers, footers and points beyond the sides give nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
  for (size_t s = 0; s < sections_.size(); ++s) {
    const auto& g = sections_[s];
    for (size_t r = 0; r < g.rowY.size(); ++r)
      if (p.y >= g.rowY[r] && p.y < g.rowY[r] + g.rowHeight[r] && p.x >= 0 && p.x < bounds().width())
        return IndexPath{static_cast<int>(s), static_cast<int>(r)};
  }
  return std::nullopt;
}

TableViewCellPtr TableView::cellForRowAtIndexPath(IndexPath ip) const {
  // Only rows with a cell on screen are found; null does not mean that the row is missing.
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (const auto& [ip, c] : visible_)
    if (c.get() == cell) return ip;
  return std::nullopt;
}

std::vector<TableViewCellPtr> TableView::visibleCells() const {
  std::vector<TableViewCellPtr> out;
  for (const auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (const auto& [ip, c] : visible_) out.push_back(ip);
  return out;
}

// Tells the delegate nothing; tapRow does that for a user's tap.
void TableView::selectRow(IndexPath ip, bool animated, ScrollPosition position) {
  if (selected_ && *selected_ != ip) deselectRow(*selected_, animated);
  if (ip.section < 0 || ip.row < 0 || ip.section >= numberOfSections() ||
      ip.row >= numberOfRowsInSection(ip.section)) {
    reportMisuse("table: select row " + std::to_string(ip.row) + " of section " + std::to_string(ip.section) +
                 " outside the rows");
    return;
  }
  // Kept even when the row has no cell now; layoutVisible marks the cell when the row comes into
  // sight.
  selected_ = ip;
  if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(true, animated);
  if (position != ScrollPosition::None) scrollToRow(ip, position, animated);
}

void TableView::deselectRow(IndexPath ip, bool animated) {
  if (selected_ && *selected_ == ip) selected_.reset();
  if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(false, animated);
}

void TableView::scrollToRow(IndexPath ip, ScrollPosition position, bool animated) {
  if (ip.section < 0 || ip.row < 0 || ip.section >= numberOfSections() ||
      ip.row >= numberOfRowsInSection(ip.section)) {
    reportMisuse("table: scroll to row " + std::to_string(ip.row) + " of section " + std::to_string(ip.section) +
                 " outside the rows");
    return;
  }
  const Rect r = rectForRow(ip);
  if (r.isEmpty()) return;
  double y = contentOffset().y;
  // For a row of 44 at y 440 in a view 400 high, Top gives 440, Middle 262 and Bottom 84, before
  // clamping.
  switch (position) {
    case ScrollPosition::Top: y = r.minY(); break;
    case ScrollPosition::Middle: y = r.midY() - bounds().height() / 2; break;
    case ScrollPosition::Bottom: y = r.maxY() - bounds().height(); break;
    default:
      scrollRectToVisible(r, animated);
      return;
  }
  setContentOffset(clampOffset({contentOffset().x, y}), animated);
}

void TableView::tapRow(IndexPath ip) {
  // A tap while a row's buttons show only hides them.
  if (swiped_) {
    hideRowActions();
    return;
  }
  if (!allowsSelection_) return;
  // Keeps the table alive through the delegate's calls, which may close the screen it is on.
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (selected_ && *selected_ != ip) {
    // Copied, because deselectRow resets selected_ and the delegate is still to be told which row
    // it was.
    const IndexPath old = *selected_;
    deselectRow(old, false);
    if (d) d->didDeselectRow(*this, old);
  }
  // A tap on the row already selected comes here too, so the delegate hears of it again.
  selectRow(ip, false);
  if (d) d->didSelectRow(*this, ip);
}

void TableView::layoutVisible() {
  // Keeps views only for the rows, headers and footers that meet this rect; the others exist just
  // as numbers in sections_.
  const Rect visible = bounds();
  auto ds = dataSource();
  auto d = delegate();
  // Cells that left the visible area go back to the pool.
  for (auto it = visible_.begin(); it != visible_.end();) {
    const Rect r = rectForRow(it->first);
    // Done before any new row is asked for, so that the data source can dequeue these cells in the
    // same pass.
    if (r.isEmpty() || !r.intersects(visible)) {
      recycle(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  if (!ds) return;
  for (size_t s = 0; s < sections_.size(); ++s) {
    const auto& g = sections_[s];
    const int section = static_cast<int>(s);
    // The section's header view.
    const Rect hr(0, g.headerY, visible.width(), g.headerHeight);
    if (g.headerHeight > 0 && hr.intersects(visible)) {
      // The view is asked for once as the header comes into sight and kept until it leaves; later
      // passes only move it.
      if (!headers_.count(section)) {
        ViewPtr hv = d ? d->viewForHeader(*this, section) : nullptr;
        // The delegate's view wins over the title; with neither, the header's height stays blank.
        if (!hv && !g.headerTitle.empty()) {
          auto label = make<Label>();
          label->setText(g.headerTitle);
          label->setFont(style_ == Style::Grouped ? Font::system(13) : Font::boldSystem(15));
          label->setTextColor(style_ == Style::Grouped ? Color::grayColor() : Color::blackColor());
          // The holder carries the background across the full width while the label inside keeps a
          // margin of 15 at each side.
          auto holder = make<View>();
          holder->setBackgroundColor(style_ == Style::Grouped ? Color::clearColor() : Color::fromWhite(0.95));
          label->setFrame(Rect(15, 0, visible.width() - 30, g.headerHeight));
          holder->addSubview(label);
          hv = holder;
        }
        if (hv) {
          headers_[section] = hv;
          addSubview(hv);
        }
      }
      if (auto it = headers_.find(section); it != headers_.end()) it->second->setFrame(hr);
    } else if (auto it = headers_.find(section); it != headers_.end()) {
      it->second->removeFromSuperview();
      headers_.erase(it);
    }
    // The section's footer view, when the delegate gives one.
    const Rect fr(0, g.footerY, visible.width(), g.footerHeight);
    if (g.footerHeight > 0 && fr.intersects(visible)) {
      if (!footers_.count(section) && d) {
        if (ViewPtr fv = d->viewForFooter(*this, section)) {
          footers_[section] = fv;
          addSubview(fv);
        }
      }
      if (auto it = footers_.find(section); it != footers_.end()) it->second->setFrame(fr);
    } else if (auto it = footers_.find(section); it != footers_.end()) {
      it->second->removeFromSuperview();
      footers_.erase(it);
    }
    for (size_t r = 0; r < g.rowY.size(); ++r) {
      const IndexPath ip{section, static_cast<int>(r)};
      const Rect rr(0, g.rowY[r], visible.width(), g.rowHeight[r]);
      if (!rr.intersects(visible)) continue;
      auto it = visible_.find(ip);
      if (it == visible_.end()) {
        TableViewCellPtr cell;
        try {
          cell = ds->cellForRow(*this, ip);
        } catch (...) {
        }
        // A missing cell leaves a gap of the row's height. Nothing is stored for it, so the next
        // layout asks again.
        if (!cell) continue;
        cell->setFrame(rr);
        // recycle took the mark off, so it is set again from selected_ when the row comes back.
        cell->setSelected(selected_ && *selected_ == ip);
        const bool last = r + 1 == g.rowY.size();
        // In the grouped style the last row of a section has no line below it.
        cell->setSeparator(separatorStyle_ != 0 && !(style_ == Style::Grouped && last), separatorColor_);
        // Put at the back, so that a new cell does not cover the headers, the footers or the row's
        // buttons.
        insertSubview(cell, 0);
        // Called once frame, selection and separator are set and before the cell is laid out, so
        // that the delegate can override them and its changes are in the layout below.
        if (d) d->willDisplayCell(*this, *cell, ip);
        visible_[ip] = cell;
        cell->layoutIfNeeded();
      } else {
        it->second->setFrame(rr);
      }
    }
  }
  // The order sets what lies on top: headers, then footers, then the row's buttons, and the
  // section index over them all.
  for (auto& [s, v] : headers_) bringSubviewToFront(v.get());
  for (auto& [s, v] : footers_) bringSubviewToFront(v.get());
  placeRowActions();
  placeSectionIndex();
}

void TableView::layoutSubviews() {
  {
    // A layout within a layout (the offset brought back by a shrunk
    // content) leaves the outer one's mark in place.
    struct Done {
      bool& flag;
      bool was;
      // Runs at the end of the block, on an exception too. An inner layout puts back true, the
      // outermost one false.
      ~Done() { flag = was; }
    } done{layingOut_, layingOut_};
    layingOut_ = true;
    // Rows are as wide as the table: a table made at one width and shown at
    // another lays its rows out again, so that its content never reaches
    // past its sides (a sideways stroke on a row would move the whole list).
    if (!geometryValid_ || contentSize().width != bounds().width()) computeGeometry();
    layoutVisible();
  }
  if (reloadAfterLayout_ && !layingOut_) {
    // Reached only when the outermost layout is over, so several reloads asked for meanwhile
    // become one. The mark is cleared first because reloadData lays out again and may set it anew.
    reloadAfterLayout_ = false;
    reloadData();
  }
}

void TableView::draw(Painter& p, const Rect&) {
  // Below the last row of a plain table the separators go on, unless a
  // footer view ends the table.
  if (style_ != Style::Plain || separatorStyle_ == 0 || footerView_) return;
  const Rect b = bounds();
  // The first line lies one row height below the content: with content 132 high and rows of 44 the
  // lines end at 176, 220 and so on, to the bottom of the visible part.
  double y = contentSize().height + rowHeight_;
  while (y - rowHeight_ < b.maxY()) {
    // Lines above the visible part are counted but not drawn, which keeps the spacing fixed to the
    // content while it scrolls.
    if (y > b.minY()) p.fillRect(Rect(15, y - 0.5, b.width() - 15, 0.5), separatorColor_);
    y += rowHeight_;
  }
}

}  // namespace ui
