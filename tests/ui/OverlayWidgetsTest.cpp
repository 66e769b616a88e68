// SPDX-License-Identifier: GPL-3.0-or-later
// The small overlays: tag row, drop-down list, panel with grid, plain
// overlay, list menu and grid of texts.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/DropDownList.h"
#include "ui/widgets/HQTagsControl.h"
#include "ui/widgets/JSPopMenu.h"
#include "ui/widgets/ModalCollectionView.h"
#include "ui/widgets/PopupView.h"
#include "ui/widgets/SuspendPopView.h"

namespace {

using ui::Point;
using ui::Rect;

class OverlayWidgetsTest : public ui::test::AppHarness {
 protected:
  // Each call adds another view in front of the earlier ones. With the default frame two hosts
  // cover each other exactly, so tests tell them apart by pointer.
  std::shared_ptr<ui::View> host(Rect frame = Rect(0, 0, 375, 667)) {
    auto v = std::make_shared<ui::View>(frame);
    window().addSubview(v);
    return v;
  }
};

class TagTaps final : public ui::HQTagsControlDelegate {
 public:
  void tagControl(ui::HQTagsControl&, long index) override { taps.push_back(index); }
  std::vector<long> taps;
};

TEST_F(OverlayWidgetsTest, TagsStepAndSelection) {
  // With nullopt no tag starts out selected; the control at the end of this test passes a list
  // instead.
  auto tags = std::make_shared<ui::HQTagsControl>(Rect(0, 0, 270, 30),
                                                  std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"},
                                                  std::nullopt);
  window().addSubview(tags);
  auto delegate = std::make_shared<TagTaps>();
  tags->setDelgate(delegate);
  ASSERT_EQ(tags->tags().size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(tags->tags()[i]->frame().x(), 43.0 * static_cast<double>(i));
  // The last tag starts at 6 * 43 = 258 and is 30 wide, so it ends 18 points past the control's
  // width of 270: tags are neither squeezed nor wrapped to fit.
  EXPECT_DOUBLE_EQ(tags->tags()[6]->frame().maxX(), 288);
  EXPECT_TRUE(tags->selectIndexs().empty());
  struct Step {
    int tap;
    std::vector<long> selected;
  };
  // The selection keeps the order of the taps, not of the tags: 3 and then 1 give {3, 1}. A second
  // tap on 3 takes it out and leaves {1}.
  for (const auto& step : std::vector<Step>{{3, {3}}, {1, {3, 1}}, {3, {1}}}) {
    ASSERT_TRUE(tap(*tags->tags()[static_cast<size_t>(step.tap)]));
    EXPECT_EQ(tags->selectIndexs(), step.selected) << step.tap;
  }
  // The delegate hears of each tap, including the one that deselects.
  EXPECT_EQ(delegate->taps, (std::vector<long>{3, 1, 3}));
  EXPECT_EQ(tags->tags()[1]->borderColor(), ui::Color::fromRGB255(52, 152, 219));
  EXPECT_EQ(tags->tags()[3]->borderColor(), ui::Color::clearColor());

  // A given selection is kept in its own order, 2 before 0, without sorting.
  ui::HQTagsControl initial(Rect(0, 0, 270, 30), {"a", "b", "c"}, std::vector<long>{2, 0});
  EXPECT_EQ(initial.selectIndexs(), (std::vector<long>{2, 0}));
}

TEST_F(OverlayWidgetsTest, DropDownListTable) {
  auto first = host();
  auto second = host();
  auto header = std::make_shared<ui::View>(Rect(0, 0, 100, 20));
  ui::DropDownList::showInView(first.get(), Rect(10, 40, 200, 150), {}, header, [](long) {});
  // One shared list serves the whole test: the pointer fetched here reflects each later showInView
  // call, so it is not fetched again.
  auto list = ui::DropDownList::sharedDropDown();
  EXPECT_EQ(list->tableView()->numberOfSections(), 0);  // empty: no section
  EXPECT_EQ(list->tableView()->tableHeaderView(), header);
  EXPECT_EQ(list->superview(), first.get());

  // Without a callback choosing a row leaves the list on screen.
  ui::DropDownList::showInView(first.get(), Rect(10, 40, 200, 150), {"a", "b"}, nullptr, nullptr);
  list->tableView()->tapRow(ui::IndexPath::forRow(1, 0));
  EXPECT_EQ(list->superview(), first.get());
  // Passing no header takes away the one left from the previous call.
  EXPECT_EQ(list->tableView()->tableHeaderView(), nullptr);

  // A second call moves the list to the new host; choosing reports the row.
  std::vector<long> chosen;
  ui::DropDownList::showInView(second.get(), Rect(0, 0, 100, 100), {"x", "y", "z"}, nullptr,
                               [&](long row) { chosen.push_back(row); });
  EXPECT_EQ(list->superview(), second.get());
  EXPECT_EQ(list->frame(), Rect(0, 0, 100, 100));
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
  list->tableView()->tapRow(ui::IndexPath::forRow(2, 0));
  EXPECT_EQ(chosen, std::vector<long>{2});
  // With a callback set, choosing a row also takes the list off the screen, unlike the case above.
  EXPECT_EQ(list->superview(), nullptr);
  ui::DropDownList::showInView(first.get(), Rect(0, 0, 100, 100), {"x"}, nullptr, nullptr);
  // The list is in the first host, yet hiding it with the second one removes it too: the view
  // passed does not have to be the one that holds it.
  ui::DropDownList::hideInView(second.get());
  EXPECT_EQ(list->superview(), nullptr);
}

TEST_F(OverlayWidgetsTest, PopupPanelTapsInsideReachTheItemOutsideRemove) {
  // The host starts at y 20 so that its frame and its bounds differ, which lets the check of the
  // background's frame tell the two apart.
  auto keys = host(Rect(0, 20, 375, 647));
  int pressed = 0;
  auto key = std::make_shared<ui::Button>(Rect(0, 0, 60, 40));
  key->addTarget(ui::control_event::TouchUpInside, [&](ui::Control&) { ++pressed; });
  ui::PopupView popup;
  popup.show(keys.get(), Rect(20, 100, 300, 200), "Number key", {key});
  settle();
  EXPECT_EQ(popup.backgroundView()->frame(), keys->frame());  // the host's frame
  EXPECT_EQ(popup.backgroundView()->superview(), keys.get());
  ASSERT_TRUE(tap(*key));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(popup.backgroundView()->superview(), keys.get());
  // Lies left of the panel, which starts at x 20, and below it, but still on the background. That
  // tap closes the popup without pressing the key, so the count stays at 1.
  tapAt(Point{5, 640});
  EXPECT_EQ(popup.backgroundView()->superview(), nullptr);
  EXPECT_EQ(pressed, 1);
}

TEST_F(OverlayWidgetsTest, SuspendOverlaysAllGoWithTheClassHide) {
  auto a = ui::SuspendPopView::show();
  auto b = ui::SuspendPopView::show();
  EXPECT_EQ(ui::SuspendPopView::shown().size(), 2u);
  EXPECT_EQ(a->frame(), window().bounds());
  // Both overlays fill the window, so the tap meets only the one shown last; the first has to
  // stay.
  tapAt(Point{100, 100});  // the front one goes
  EXPECT_EQ(b->superview(), nullptr);
  EXPECT_EQ(a->superview(), &window());
  // The returned pointer is dropped on purpose: together with the overlay left from before, two
  // are up again when hideAll() runs.
  ui::SuspendPopView::show();
  ui::SuspendPopView::hideAll();
  EXPECT_TRUE(ui::SuspendPopView::shown().empty());
  EXPECT_EQ(a->superview(), nullptr);
}

class MenuChoice final : public ui::JSPopMenuDelegate {
 public:
  void didSelectMenuItemAtIndexPath(ui::IndexPath ip) override { rows.push_back(ip.row); }
  std::vector<int> rows;
};

TEST_F(OverlayWidgetsTest, PopMenuRowsAreThirtyPoints) {
  auto menu = std::make_shared<ui::JSPopMenu>();
  window().addSubview(menu);
  EXPECT_FALSE(menu->isShow());
  menu->setItems({"a", "b", "c"});
  menu->config(Point{10, 20}, 120, 44);
  // The height comes from the 44 passed to config() for each item: 3 * 44 = 132.
  EXPECT_EQ(menu->frame(), Rect(10, 20, 120, 132));
  // The rows themselves do not follow that 44; each stays 30 high.
  EXPECT_DOUBLE_EQ(menu->tableView()->rectForRow(ui::IndexPath::forRow(1, 0)).height(), 30);
  auto delegate = std::make_shared<MenuChoice>();
  menu->setDelegate(delegate);
  menu->show();
  EXPECT_TRUE(menu->isShow());
  // Choosing a row both reports it to the delegate and hides the menu.
  menu->tableView()->tapRow(ui::IndexPath::forRow(2, 0));
  EXPECT_EQ(delegate->rows, std::vector<int>{2});
  EXPECT_FALSE(menu->isShow());
}

TEST_F(OverlayWidgetsTest, ModalCollectionReportsChoiceOrMinusOne) {
  auto page = host();
  std::vector<long> reported;
  auto record = [&](long index) { reported.push_back(index); };
  ui::ModalCollectionView::showInView(page.get(), Point{20, 100}, {"a", "b", "c", "d"}, record);
  auto shared = ui::ModalCollectionView::sharedCollectionView();
  // Holds the first background, so that it can still be recognised among the page's subviews if
  // the second show puts another in its place.
  const auto firstBackground = shared->bgView();
  ui::ModalCollectionView::showInView(page.get(), Point{20, 100}, {"a", "b", "c", "d"}, record);
  int grids = 0;
  // Counts a subview that is either the old or the current background. A leftover beside a new one
  // would give 2, while a reused view counts once.
  for (const auto& v : page->subviews()) grids += v == shared->bgView() || v == firstBackground;
  EXPECT_EQ(grids, 1);  // shown twice leaves one grid
  settle();
  // Four items of 105 x 30, three to a line, fitted to two lines.
  EXPECT_EQ(shared->collectionView()->frame(), Rect(20, 100, 335, 10 + 30 + 10 + 30 + 10));
  // Left of the grid, which starts at x 20, and below its end at 100 + 90 = 190. Such a tap closes
  // the grid and reports -1 instead of an index.
  tapAt(Point{5, 600});
  EXPECT_EQ(reported, std::vector<long>{-1});
  EXPECT_EQ(shared->bgView()->superview(), nullptr);
  ui::ModalCollectionView::showInView(page.get(), Point{20, 100}, {"a", "b"}, record);
  settle();
  // Two items fit on one line, so the shared grid shrinks from 90 to 50 points rather than keeping
  // the height of the last show.
  EXPECT_EQ(shared->collectionView()->frame().height(), 10 + 30 + 10);
  // The report is added after the earlier -1, so the choice was reported once and closing the grid
  // brought no second -1.
  shared->collectionView()->tapItem(ui::IndexPath::forItem(1, 0));
  EXPECT_EQ(reported, (std::vector<long>{-1, 1}));
}

}  // namespace
