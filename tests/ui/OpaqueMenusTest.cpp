// SPDX-License-Identifier: GPL-3.0-or-later
// Every menu, sheet and pop-up is opaque: drawn over a screen of one colour
// and over the same screen of another, its card shows the same pixels, so
// nothing behind shows through its items' texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QRectF>

#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/JSGridMenu.h"
#include "ui/widgets/JSPopupView.h"

namespace {

using ui::Rect;

class OpaqueMenusTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    screen_ = ui::make<ui::ViewController>();
    setRoot(screen_);
    // Keys behind, as on a remote: light buttons with dark titles.
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 3; ++column) {
        auto key = ui::make<ui::Button>(Rect(20 + column * 100, 80 + row * 70, 80, 50));
        key->setTitle("Key " + std::to_string(row * 3 + column));
        key->setTitleColor(ui::Color::blackColor());
        key->setBackgroundColor(ui::Color::whiteColor());
        keys_.push_back(key);
        screen_->view()->addSubview(key);
      }
    settle();
  }

  // The window's pixels inside `rect` (window points), behind it the keys
  // on `background`.
  QImage shotWith(const ui::Color& background, const ui::Color& keys, const Rect& rect) {
    screen_->view()->setBackgroundColor(background);
    for (auto& key : keys_) key->setBackgroundColor(keys);
    const ui::Image shot = window().snapshot();
    EXPECT_TRUE(shot.qimage());
    if (!shot.qimage()) return {};
    const double scale = shot.qimage()->width() / window().bounds().width();
    return shot.qimage()->copy(
        QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale).toAlignedRect());
  }

  std::shared_ptr<ui::ViewController> screen_;
  std::vector<std::shared_ptr<ui::Button>> keys_;
};

TEST_F(OpaqueMenusTest, NothingBehindShowsThroughAMenuASheetOrAPopUp) {
  struct Row {
    const char* name;
    std::function<void()> show;
    const char* card;  // the identifier of what the items lie on
  };
  auto anchor = keys_[1];
  const std::vector<Row> rows = {
      {"pop-up menu (a remote's ⋮)",
       [&] {
         ui::PopupMenu::create({{"Re-layout", "a"}, {"Upload", "b"}, {"Delete", "c", true}})
             ->showFromRect(Rect(280, 64, 30, 1), screen_->view().get());
       },
       "popupMenuCard"},
      {"action sheet",
       [&] { ui::ActionSheet::create("Kind", nullptr, "Cancel", "", {"One", "Two"})->showInView(screen_->view().get()); },
       "dialogCard"},
      {"alert", [] { ui::AlertView::create("Rename", "A name", nullptr, "Cancel", {"OK"})->show(); }, "dialogCard"},
      {"pop-up", [] { ui::JSPopupView::showWithTitle("Prompt", "Hello", std::vector<std::string>{"Cancel", "OK"}, {}); },
       "popupCard"},
      {"grid menu",
       [] {
         auto picture = ui::Image::render(ui::Size{10, 10}, 1, true,
                                          [](ui::Painter& p) { p.fillRect(Rect(0, 0, 10, 10), ui::Color::redColor()); });
         auto menu = std::make_shared<ui::JSGridMenu>(std::string("Please select the device"),
                                                      std::vector<ui::Image>(4, picture));
         menu->setItemSize(ui::Size{140, 140});
         menu->showWithSelectedMenuItemBlock([](int) {});
       },
       "gridMenuPanel"},
      {"edit menu",
       [&] {
         auto& menu = ui::MenuController::shared();
         menu.setMenuItems({{"Copy", [] {}}, {"Paste", [] {}}});
         menu.showMenu(Rect(0, 0, 80, 20), *anchor);
       },
       "editMenu"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.show();
    settle();
    advance(1);
    settle();
    auto* card = ui::test::find<ui::View>(window(), row.card);
    ASSERT_TRUE(card) << "no " << row.card;
    // What the items lie on: the card, or where the card itself is clear
    // (an action sheet's groups with a gap between them), each part of it
    // that is drawn.
    std::vector<ui::View*> parts{card};
    if (card->backgroundColor().alpha <= 0) {
      parts.clear();
      for (const auto& part : card->subviews())
        if (part->backgroundColor().alpha > 0 && !part->isHidden()) parts.push_back(part.get());
    }
    ASSERT_FALSE(parts.empty());
    for (ui::View* part : parts) {
      const Rect frame = part->convertRect(part->bounds(), nullptr);
      // Inside the rounded corners.
      const double corner = std::min(8.0, std::min(frame.width(), frame.height()) / 4);
      const Rect inside = frame.inset(corner, corner);
      ASSERT_FALSE(inside.isEmpty()) << row.card << " " << frame.width() << " x " << frame.height();
      const QImage light = shotWith(ui::Color::whiteColor(), ui::Color::whiteColor(), inside);
      const QImage loud = shotWith(ui::Color::rgba(1, 0, 1), ui::Color::greenColor(), inside);
      EXPECT_TRUE(light == loud) << "what lies behind shows through " << ui::test::describe(part);
    }
    // Whatever the row left goes.
    for (auto& view : std::vector<ui::ViewPtr>(window().subviews()))
      if (view != screen_->view()) view->removeFromSuperview();
    ui::MenuController::shared().hideMenu();
    settle();
  }
}

}  // namespace
