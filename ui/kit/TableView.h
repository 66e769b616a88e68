// SPDX-License-Identifier: GPL-3.0-or-later
// Tables: rows in sections, only the visible rows made into cells, cells
// reused by identifier.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"

namespace ui {

class TableView;

class TableViewCell : public View {
 public:
  enum class Style { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
  enum class Accessory { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
  enum class SelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };

  explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = "");

  Style style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseId_; }
  std::shared_ptr<View> contentView() const { return content_; }
  std::shared_ptr<Label> textLabel() const { return text_; }
  std::shared_ptr<Label> detailTextLabel() const { return detail_; }
  std::shared_ptr<ImageView> imageView() const { return image_; }
  Accessory accessoryType() const { return accessory_; }
  void setAccessoryType(Accessory a);
  ViewPtr accessoryView() const { return accessoryView_; }
  void setAccessoryView(ViewPtr view);
  SelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(SelectionStyle s) { selectionStyle_ = s; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  virtual void prepareForReuse() {}
  // Left inset of the line under the cell; the table sets whether it shows.
  double separatorInset() const { return separatorInset_; }
  void setSeparatorInset(double left) { separatorInset_ = left; update(); }
  void setSeparator(bool shown, const Color& color);

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  Style style_;
  std::string reuseId_;
  std::shared_ptr<View> content_;
  std::shared_ptr<Label> text_, detail_;
  std::shared_ptr<ImageView> image_;
  Accessory accessory_ = Accessory::None;
  ViewPtr accessoryView_;
  std::shared_ptr<ImageView> accessoryImage_;
  SelectionStyle selectionStyle_ = SelectionStyle::Default;
  bool selected_ = false, highlighted_ = false;
  double separatorInset_ = 15;
  bool separator_ = true;
  Color separatorColor_ = Color::fromWhite(0.8);
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

// A button revealed by a left swipe on a row; a tap runs its handler with the
// row and hides the buttons.
struct TableViewRowAction {
  enum class Style { Default = 0, Destructive = Default, Normal = 1 };
  using Handler = std::function<void(const TableViewRowAction&, IndexPath)>;
  Style style = Style::Default;
  std::string title;
  Handler handler;
};

enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };
enum class TableViewRowAnimation { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6, Automatic = 100 };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSections(TableView&) { return 1; }
  virtual int numberOfRows(TableView&, int section) = 0;
  virtual TableViewCellPtr cellForRow(TableView&, IndexPath indexPath) = 0;
  virtual std::string titleForHeader(TableView&, int /*section*/) { return {}; }
  virtual std::string titleForFooter(TableView&, int /*section*/) { return {}; }
  // The buttons a left swipe on the row reveals, the first at the row's right
  // edge and the others to its left; none: the
  // row offers swipe-to-delete when canEditRow says so, else nothing.
  virtual std::vector<TableViewRowAction> editActionsForRow(TableView&, IndexPath) { return {}; }
  // Swipe-to-delete: a left swipe on an editable row reveals the delete
  // confirmation; a tap on it commits the deletion.
  virtual bool canEditRow(TableView&, IndexPath) { return false; }
  // Empty: the table's own "Delete" in the interface language.
  virtual std::string titleForDeleteConfirmationButton(TableView&, IndexPath) { return {}; }
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath) {}
  // The titles of the section index at the table's right edge, in order;
  // none: the table shows no index. Asked at every reload.
  virtual std::vector<std::string> sectionIndexTitles(TableView&) { return {}; }
  // The section that a tap on the index title at `index` scrolls to; by
  // default the section of the same number.
  virtual int sectionForSectionIndexTitle(TableView&, const std::string& /*title*/, int index) { return index; }
};

// Heights below 0 mean "the table's default".
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual double heightForRow(TableView&, IndexPath) { return -1; }
  virtual double heightForHeader(TableView&, int /*section*/) { return -1; }
  virtual double heightForFooter(TableView&, int /*section*/) { return -1; }
  virtual ViewPtr viewForHeader(TableView&, int /*section*/) { return nullptr; }
  virtual ViewPtr viewForFooter(TableView&, int /*section*/) { return nullptr; }
  virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
  virtual void didSelectRow(TableView&, IndexPath) {}
  virtual void didDeselectRow(TableView&, IndexPath) {}
};

// The section index: a narrow strip of titles stacked in the middle of its
// height (15 points wide, wider when a title needs it); a tap on a title
// reports the title's position.
class TableSectionIndexView : public View {
 public:
  static constexpr double kWidth = 15;
  static constexpr double kLineHeight = 14;

  TableSectionIndexView();

  const std::vector<std::string>& titles() const { return titles_; }
  void setTitles(std::vector<std::string> titles);
  Color textColor() const { return color_; }
  void setTextColor(const Color& c);
  // The width that shows every title whole.
  double preferredWidth() const;
  // The line of a title in the strip's coordinates; empty outside the titles.
  Rect rectForTitle(int index) const;
  // The title under a point of the strip (the nearest line when the point is
  // above or below the block); nothing without titles.
  std::optional<int> titleAtPoint(Point p) const;
  std::function<void(int index)> onTap;

  void draw(Painter& painter, const Rect& rect) override;

 private:
  double lineHeight() const;
  double top() const;
  Font font() const;

  std::vector<std::string> titles_;
  Color color_ = Color::rgba(0, 122 / 255.0, 1, 1);
  std::shared_ptr<TapGestureRecognizer> tap_;
};

class TableView : public ScrollView {
 public:
  enum class Style { Plain = 0, Grouped = 1 };
  enum class ScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
  using CellFactory = std::function<TableViewCellPtr()>;

  explicit TableView(Rect frame = {}, Style style = Style::Plain);

  Style style() const { return style_; }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<TableViewDataSource>& ds);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<TableViewDelegate>& d);

  void registerCell(const std::string& reuseId, CellFactory factory);
  // A cell from the reuse pool, else a new one from the registered factory,
  // else nullptr.
  TableViewCellPtr dequeueReusableCell(const std::string& reuseId);

  void reloadData();
  void reloadSections(const std::set<int>& sections);
  void beginUpdates();
  void endUpdates();
  void deleteRows(const std::vector<IndexPath>& indexPaths);
  void deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  void insertRows(const std::vector<IndexPath>& indexPaths);
  void insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  // Asks the data source again for these rows' heights and (when visible)
  // cells, without animation; the other visible cells stay as they are.
  void reloadRows(const std::vector<IndexPath>& indexPaths);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h);
  double sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(double h);
  double sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(double h);
  ViewPtr tableHeaderView() const { return headerView_; }
  void setTableHeaderView(ViewPtr view);
  ViewPtr tableFooterView() const { return footerView_; }
  // An empty footer hides the separators below the last row.
  void setTableFooterView(ViewPtr view);
  bool separatorsShown() const { return separatorStyle_ != 0; }
  void setSeparatorStyle(int style);  // 0 none, 1 single line
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& c);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool v) { allowsSelection_ = v; }

  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  int numberOfRowsInSection(int section) const;
  Rect rectForRow(IndexPath ip) const;
  Rect rectForHeaderInSection(int section) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
  // Visible rows only.
  TableViewCellPtr cellForRowAtIndexPath(IndexPath ip) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  std::vector<TableViewCellPtr> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  // Programmatic selection: no delegate callbacks.
  void selectRow(IndexPath ip, bool animated, ScrollPosition position = ScrollPosition::None);
  void deselectRow(IndexPath ip, bool animated);
  void scrollToRow(IndexPath ip, ScrollPosition position, bool animated);
  // What a tap on the row does: select it and tell the delegate.
  void tapRow(IndexPath ip);
  // Cells waiting for reuse, all identifiers.
  size_t reusableCellCount() const;

  // ---- section index
  // The strip at the right edge (identifier "sectionIndex"), kept in view
  // while the rows scroll; null while the data source gives no titles.
  std::shared_ptr<TableSectionIndexView> sectionIndexView() const { return sectionIndex_; }
  std::vector<std::string> sectionIndexTitles() const;
  Color sectionIndexColor() const { return sectionIndexColor_; }
  void setSectionIndexColor(const Color& c);
  // What a tap on the index title at `index` does: the section the data
  // source names for it comes to the top, as far as the content allows.
  void scrollToSectionIndex(int index);

  // ---- swiped rows
  // The row whose action buttons (or delete confirmation) are showing.
  std::optional<IndexPath> rowShowingActions() const { return swiped_; }
  // What a left swipe on the row does: reveals its actions, else the delete
  // confirmation of an editable row; a row offering neither reveals nothing.
  // Answers whether buttons are showing.
  bool showActionsForRow(IndexPath ip);
  void hideRowActions();
  // The revealed buttons in the data source's order (the first rightmost):
  // identifier "rowAction" for actions, "deleteConfirmation" for the delete
  // confirmation.
  std::vector<std::shared_ptr<Button>> rowActionButtons() const { return actionButtons_; }

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 protected:
  // Sideways strokes reveal a row's buttons, so they begin here too.
  bool shouldBeginDrag(Point translation) const override;

 private:
  struct SectionGeometry {
    double headerY = 0, headerHeight = 0;
    std::vector<double> rowY, rowHeight;
    double footerY = 0, footerHeight = 0;
    std::string headerTitle;
  };
  void computeGeometry();
  void recycleAll();
  void recycle(const TableViewCellPtr& cell);
  void layoutVisible();
  void onRowPan(PanGestureRecognizer& pan);
  void placeRowActions();
  void refreshSectionIndex();
  void placeSectionIndex();

  Style style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<TableViewCellPtr>> pool_;
  std::map<IndexPath, TableViewCellPtr> visible_;
  std::map<int, ViewPtr> headers_;
  std::map<int, ViewPtr> footers_;
  std::vector<SectionGeometry> sections_;
  bool geometryValid_ = false;
  // A reload asked for while the rows are being laid out (by the data
  // source, from cellForRow) waits until that layout has finished.
  bool layingOut_ = false;
  bool reloadAfterLayout_ = false;
  int updates_ = 0;
  double rowHeight_ = 44;
  double headerHeight_ = -1, footerHeight_ = -1;
  ViewPtr headerView_, footerView_;
  int separatorStyle_ = 1;
  Color separatorColor_ = Color::fromWhite(0.8);
  bool allowsSelection_ = true;
  std::optional<IndexPath> selected_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  std::optional<IndexPath> panRow_;
  std::optional<IndexPath> swiped_;
  std::shared_ptr<View> actionStrip_;
  std::vector<std::shared_ptr<Button>> actionButtons_;
  std::shared_ptr<TableSectionIndexView> sectionIndex_;
  Color sectionIndexColor_ = Color::rgba(0, 122 / 255.0, 1, 1);
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace ui
