// SPDX-License-Identifier: GPL-3.0-or-later
// Views: float frames placed at rounded edges, the tree, hit testing, life.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/Font.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"
#include "ui/kit/Painter.h"
#include "ui/kit/View.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;
using ui::Rect;
using ui::View;

class ViewTest : public ui::test::AppHarness {
 protected:
};

TEST_F(ViewTest, NeighboursShareRoundedPixelEdges) {
  // Three 89.33-point buttons with 1-point rules fill 270 points.
  auto row = make<View>(Rect(52.5, 100, 270, 44));
  window().addSubview(row);
  const double w = (270 - 2) / 3.0;
  std::vector<std::shared_ptr<View>> parts;
  double x = 0;
  for (int i = 0; i < 5; ++i) {
    const double width = i % 2 == 0 ? w : 1;
    auto v = make<View>(Rect(x, 0, width, 44));
    row->addSubview(v);
    parts.push_back(v);
    x += width;
  }
  int covered = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const QRect g = parts[i]->geometry();
    covered += g.width();
    if (i > 0) {
      EXPECT_EQ(parts[i - 1]->geometry().right() + 1, g.left()) << i;
    }
  }
  EXPECT_EQ(covered, row->geometry().width());
  // Computations read the float frame.
  EXPECT_DOUBLE_EQ(parts[2]->frame().x(), w + 1);
}

TEST_F(ViewTest, TreeOrderTagsAndIdentifiers) {
  auto root = make<View>(Rect(0, 0, 100, 100));
  auto a = make<View>(), b = make<View>(), c = make<View>();
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubview(c, 0);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
  root->bringSubviewToFront(c.get());
  EXPECT_EQ(root->subviews().back(), c);
  root->sendSubviewToBack(b.get());
  EXPECT_EQ(root->subviews().front(), b);
  EXPECT_EQ(a->superview(), root.get());

  root->setTag(7);
  a->setTag(7);
  auto inner = make<View>();
  inner->setTag(9);
  c->addSubview(inner);
  EXPECT_EQ(root->viewWithTag(7), root.get());  // the view itself first
  EXPECT_EQ(root->viewWithTag(9), inner.get());
  EXPECT_EQ(root->viewWithTag(42), nullptr);
  inner->setIdentifier("deep");
  EXPECT_EQ(root->viewWithIdentifier("deep"), inner.get());

  a->removeFromSuperview();
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_EQ(root->subviews().size(), 2u);
}

TEST_F(ViewTest, SuperviewHoldsItsSubviewsAndQtNeverDeletesThem) {
  std::weak_ptr<View> weakChild;
  auto held = make<View>();
  {
    auto parent = make<View>(Rect(0, 0, 10, 10));
    auto child = make<View>();
    weakChild = child;
    parent->addSubview(child);
    parent->addSubview(held);
  }  // the parent goes: its children are released, not deleted by Qt
  EXPECT_TRUE(weakChild.expired());
  EXPECT_EQ(held->superview(), nullptr);
  EXPECT_EQ(held->parentWidget(), nullptr);

  auto parent = make<View>();
  auto child = make<View>();
  weakChild = child;
  parent->addSubview(child);
  child.reset();
  EXPECT_FALSE(weakChild.expired());
  weakChild.lock()->removeFromSuperview();
  EXPECT_TRUE(weakChild.expired());
}

TEST_F(ViewTest, HitTestFollowsThePhoneRules) {
  // A root of 100 x 100 holds `back` (all of it) and `front` (50, 50, 40, 40).
  struct Case {
    const char* name;
    std::function<void(View& front)> setup;
    ui::Point point;    // in the root
    std::string expected;  // identifier of the hit view, "" for none
  };
  const std::vector<Case> cases{
      {"front-most first", [](View&) {}, {60, 60}, "front"},
      {"hidden front is skipped", [](View& f) { f.setHidden(true); }, {60, 60}, "back"},
      {"nearly transparent is skipped", [](View& f) { f.setAlpha(0.009); }, {60, 60}, "back"},
      {"alpha 0.01 still counts", [](View& f) { f.setAlpha(0.01); }, {60, 60}, "front"},
      {"interaction off is skipped", [](View& f) { f.setUserInteractionEnabled(false); }, {60, 60}, "back"},
      {"a child sticking out is hit inside the parent", [](View& f) { f.setFrame(Rect(90, 90, 40, 40)); },
       {95, 95}, "front"},
      {"outside the parent reaches no child", [](View& f) { f.setFrame(Rect(90, 90, 40, 40)); }, {110, 110}, ""},
  };
  for (const auto& c : cases) {
    auto root = make<View>(Rect(0, 0, 100, 100));
    auto back = make<View>(Rect(0, 0, 100, 100));
    back->setIdentifier("back");
    auto front = make<View>(Rect(50, 50, 40, 40));
    front->setIdentifier("front");
    root->addSubview(back);
    root->addSubview(front);
    c.setup(*front);
    View* hit = root->hitTest(c.point);
    EXPECT_EQ(hit ? hit->identifier() : std::string(), c.expected) << c.name;
  }
}

TEST_F(ViewTest, ConvertsPointsBetweenViewsAndTheWindow) {
  auto a = make<View>(Rect(10, 20, 100, 100));
  auto b = make<View>(Rect(5, 5, 50, 50));
  window().addSubview(a);
  a->addSubview(b);
  EXPECT_EQ(b->convertPoint({1, 1}, nullptr), (ui::Point{16, 26}));
  EXPECT_EQ(b->convertPoint({1, 1}, a.get()), (ui::Point{6, 6}));
  EXPECT_EQ(a->convertPointFrom({16, 26}, nullptr), (ui::Point{6, 6}));
  // A bounds origin (a scrolled content) shifts the subviews.
  a->setBoundsOrigin({0, 5});
  EXPECT_EQ(b->convertPoint({0, 0}, nullptr), (ui::Point{15, 20}));
}

TEST_F(ViewTest, LayoutRunsOnTheMainQueueAndOnDemand) {
  struct Counting : View {
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
  };
  auto v = make<Counting>();
  window().addSubview(v);
  runUntilIdle();
  const int after = v->layouts;
  EXPECT_GE(after, 1);
  v->setNeedsLayout();
  v->setNeedsLayout();
  runUntilIdle();
  EXPECT_EQ(v->layouts, after + 1);  // coalesced
  v->setNeedsLayout();
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, after + 2);
  v->setFrame(Rect(0, 0, 30, 30));  // a new size lays out again
  runUntilIdle();
  EXPECT_EQ(v->layouts, after + 3);
}

TEST_F(ViewTest, LabelShrinksAndTruncates) {
  auto label = make<ui::Label>(Rect(0, 0, 80, 21));
  label->setText("Air conditioner remote");
  EXPECT_EQ(label->drawnLines().size(), 1u);
  EXPECT_NE(label->drawnLines().front(), label->text());  // truncated
  EXPECT_FALSE(label->isUserInteractionEnabled());

  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5);
  EXPECT_LT(label->fittedFont().pointSize, 17);
  EXPECT_GE(label->fittedFont().pointSize, 8.5);

  auto lines = make<ui::Label>(Rect(0, 0, 80, 200));
  lines->setNumberOfLines(0);
  lines->setText("Air conditioner remote with many keys");
  EXPECT_GT(lines->drawnLines().size(), 1u);
  const ui::Size fit = lines->sizeThatFits({80, 0});
  EXPECT_LE(fit.width, 80);
  EXPECT_GT(fit.height, 21);
}

// A label shrinking to fit goes no smaller than text is read at, unless its
// screen's design writes its smaller minimum, which it then reaches exactly;
// a text still too wide is cut at its tail on its line.
TEST_F(ViewTest, ALabelShrinksNoSmallerThanItIsReadUnlessItsMinimumIsWritten) {
  struct Row {
    const char* what;
    double points, scale, minimumSize;
    bool written;
    double smallest;
  };
  const Row rows[] = {
      {"a favourite's name at 0.6 of 14", 14, 0.6, 0, false, 9},
      {"the drawer's model line at 0.6 of 12, written", 12, 0.6, 0, true, 7.2},
      {"a key's title down to 8 points, written", 12, 8.0 / 12, 0, true, 8},
      {"a minimum size of 6", 12, 0, 6, false, 9},
      {"a minimum above the readable size", 20, 0.5, 0, false, 10},
      {"a font smaller than the readable size", 8, 0.5, 0, false, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto label = make<ui::Label>(Rect(0, 0, 40, 21));
    label->setFont(ui::Font::system(row.points));
    label->setAdjustsFontSizeToFitWidth(true);
    if (row.scale > 0) label->setMinimumScaleFactor(row.scale);
    if (row.minimumSize > 0) label->setMinimumFontSize(row.minimumSize);
    label->setHasWrittenMinimum(row.written);
    label->setText("Wohnzimmerfernseher im zweiten Stock");
    EXPECT_DOUBLE_EQ(label->smallestPointSize(), row.smallest);
    EXPECT_NEAR(label->fittedFont().pointSize, row.smallest, 1e-9);
    ASSERT_EQ(label->drawnLines().size(), 1u);
    EXPECT_TRUE(label->drawnLines().front().ends_with("\u2026")) << label->drawnLines().front();
    EXPECT_LE(ui::textWidth(label->drawnLines().front(), label->fittedFont()), 40);
  }
}

// A text no line holds between words takes the lines it is given, broken
// inside a word only where it must: after a sign first, else between two
// characters; each line ends at a line break of the label's text, so the
// label draws the lines as chosen; where even those lines do not hold it,
// it is cut in the middle on one line.
TEST_F(ViewTest, ATitleTakesItsLinesBreakingAWordOnlyWhereItMust) {
  struct Row {
    const char* what;
    std::string text;
    double width;
    int lines;
    std::vector<std::string> shown;  // empty: cut in the middle
  };
  const ui::Font nine = ui::Font::system(9);
  const double sourceWidth = std::ceil(ui::textWidth("\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438\u0442\u043E\u0444\u043E\u043D", nine)) + 1;
  const Row rows[] = {
      {"a source after a slash", "\u0418\u0441\u0442\u043E\u0447\u043D\u0438\u043A \u0422\u0412/\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438\u0442\u043E\u0444\u043E\u043D",
       sourceWidth, 2,
       {"\u0418\u0441\u0442\u043E\u0447\u043D\u0438\u043A \u0422\u0412/", "\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438\u0442\u043E\u0444\u043E\u043D"}},
      {"one long word between two letters, ending in a hyphen", "IndexForward", ui::textWidth("IndexFor", nine) + 1, 2,
       {"IndexFo-", "rward"}},
      {"words where they hold it", "Index Forward", ui::textWidth("Forward", nine) + 1, 2, {"Index", "Forward"}},
      {"too long for its lines", "IndexSearchForwardAndBackward", ui::textWidth("Index", nine) + 1, 2, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto lines = ui::linesBreakingWordsWhereNeeded(row.text, nine, row.width, row.lines);
    if (row.shown.empty()) {
      EXPECT_FALSE(lines.has_value());
    } else {
      ASSERT_TRUE(lines.has_value());
      EXPECT_EQ(*lines, row.shown);
    }
    auto label = make<ui::Label>(Rect(0, 0, row.width, 2 * nine.lineHeight() + 1));
    const bool whole = ui::fitWholeOrCutInMiddle(*label, row.text, nine, 9, row.width, label->bounds().height(), row.lines);
    EXPECT_EQ(whole, !row.shown.empty());
    if (whole) {
      EXPECT_EQ(label->drawnLines(), row.shown);
      EXPECT_TRUE(ui::drawsWholeAtWords(*label));
    } else {
      ASSERT_EQ(label->drawnLines().size(), 1u);
      EXPECT_NE(label->text().find("\u2026"), std::string::npos) << label->text();
      EXPECT_TRUE(row.text.starts_with(label->text().substr(0, 1)));
    }
  }
}

// A line that must end inside a word between two letters ends in a hyphen
// where the word's script takes one, the hyphen counted in the line's width,
// and the break leaves two letters before it and three after where one
// does; scripts that break between any two characters, digits and signs
// take none.
TEST_F(ViewTest, ALineEndingBetweenTwoLettersEndsInAHyphenWhereItsScriptTakesOne) {
  struct Row {
    const char* what;
    std::string text;
    std::string roomFor;  // the widest line the width holds
    std::vector<std::string> shown;
  };
  const ui::Font nine = ui::Font::system(9);
  const std::string vcr = "\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438\u0442\u043E\u0444\u043E\u043D";
  const Row rows[] = {
      {"a Russian word", vcr, "\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438-",
       {"\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438-", "\u0442\u043E\u0444\u043E\u043D"}},
      {"the hyphen takes its room", vcr, "\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438",
       {"\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D-", "\u0438\u0442\u043E\u0444\u043E\u043D"}},
      {"three letters left after it", "Fernbedienung", "Fernbedienu-", {"Fernbedien-", "ung"}},
      {"a Greek word", "\u03A4\u03B7\u03BB\u03B5\u03CC\u03C1\u03B1\u03C3\u03B7", "\u03A4\u03B7\u03BB\u03B5\u03CC-",
       {"\u03A4\u03B7\u03BB\u03B5\u03CC-", "\u03C1\u03B1\u03C3\u03B7"}},
      {"between digits", "Preset12345678", "Preset1234", {"Preset1234", "5678"}},
      {"after a sign", "TV/Videorecorder", "TV/Videorecord", {"TV/", "Videorecorder"}},
      {"Chinese", "\u9065\u63A7\u5668\u7535\u89C6\u673A\u9876\u76D2", "\u9065\u63A7\u5668\u7535\u89C6",
       {"\u9065\u63A7\u5668\u7535\u89C6", "\u673A\u9876\u76D2"}},
      {"Japanese", "\u30EA\u30E2\u30B3\u30F3\u30C6\u30EC\u30D3", "\u30EA\u30E2\u30B3\u30F3",
       {"\u30EA\u30E2\u30B3\u30F3", "\u30C6\u30EC\u30D3"}},
      {"Korean", "\uB9AC\uBAA8\uCEE8\uD154\uB808\uBE44\uC804", "\uB9AC\uBAA8\uCEE8\uD154",
       {"\uB9AC\uBAA8\uCEE8\uD154", "\uB808\uBE44\uC804"}},
      {"Thai", "\u0E23\u0E35\u0E42\u0E21\u0E17\u0E04\u0E2D\u0E19\u0E42\u0E17\u0E23\u0E25",
       "\u0E23\u0E35\u0E42\u0E21\u0E17\u0E04\u0E2D\u0E19", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const double width = ui::textWidth(row.roomFor, nine) + 0.25;
    const auto lines = ui::linesBreakingWordsWhereNeeded(row.text, nine, width, 2);
    ASSERT_TRUE(lines.has_value());
    if (!row.shown.empty()) {
      EXPECT_EQ(*lines, row.shown);
    }
    std::string joined;
    for (const std::string& line : *lines) {
      EXPECT_LE(ui::textWidth(line, nine), width) << line;
      joined += line;
    }
    // Thai takes no hyphen wherever it breaks.
    if (row.shown.empty()) {
      EXPECT_EQ(joined, row.text);
    }
    auto label = make<ui::Label>(Rect(0, 0, width, 2 * nine.lineHeight() + 1));
    ASSERT_TRUE(ui::fitWholeOrCutInMiddle(*label, row.text, nine, 9, width, label->bounds().height(), 2));
    EXPECT_EQ(label->drawnLines(), *lines);
  }
}

// Title insets take room from the title's area: a short title in a wide button
// keeps its size and moves by half the difference of opposite insets; a title
// wider than the room left is narrowed to it.
TEST_F(ViewTest, ButtonTitleInsetsNarrowTheRoomNotTheTitle) {
  const ui::Font font = ui::Font::system(15);
  const double five = std::ceil(ui::measureText("5", font, {0, 0}, 1).width);
  const double longTitle = std::ceil(ui::measureText("Fast forward and more", font, {0, 0}, 1).width);
  struct Case {
    const char* what;
    const char* title;
    double buttonWidth;
    ui::EdgeInsets insets;
    double width;    // of the title label
    double centreX;  // of the title label
  };
  const Case cases[] = {
      {"a short title, even insets", "5", 160, {4, 6, 4, 6}, five, 80},
      {"a short title, left inset only", "5", 160, {0, 10, 0, 0}, five, 85},
      {"a long title in a narrow button", "Fast forward and more", 60, {4, 6, 4, 6}, 48, 30},
      {"a long title, uneven insets", "Fast forward and more", 60, {0, 10, 0, 2}, 48, 34},
      {"no insets", "Fast forward and more", 400, {}, longTitle, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto button = make<ui::Button>(Rect(0, 0, c.buttonWidth, 44));
    button->titleLabel()->setFont(font);
    button->setTitle(c.title);
    button->setTitleEdgeInsets(c.insets);
    button->layoutSubviews();
    const Rect title = button->titleLabel()->frame();
    EXPECT_NEAR(title.width(), c.width, 1e-9);
    EXPECT_NEAR(title.midX(), c.centreX, 1e-9);
    EXPECT_NEAR(title.midY(), 22 + (c.insets.top - c.insets.bottom) / 2, 1e-9);
    EXPECT_FALSE(button->titleLabel()->isHidden());
  }
}

TEST_F(ViewTest, AButtonsPictureIsDrawnWholeScaledDownWhereItHasLessRoom) {
  // A red picture framed in blue, 10 points wide: its frame shows in the
  // button's corner only if the picture is not cut.
  const ui::Image framed = ui::Image::render({100, 100}, 2, true, [](ui::Painter& p) {
    p.fillRect(Rect(0, 0, 100, 100), ui::Color::blueColor());
    p.fillRect(Rect(10, 10, 80, 80), ui::Color::redColor());
  });
  struct Case {
    const char* what;
    double side;     // of the button
    double drawn;    // the picture's side as drawn
  };
  for (const Case& c : {Case{"less room", 50, 50}, Case{"room to spare", 140, 100}, Case{"just enough", 100, 100}}) {
    SCOPED_TRACE(c.what);
    auto button = make<ui::Button>(Rect(0, 0, c.side, c.side));
    button->setImage(framed);
    window().addSubview(button);
    button->layoutIfNeeded();
    const auto& shown = *button->imageView();
    const Rect drawn = ui::contentRect(shown.contentMode(), framed.size(), shown.bounds());
    EXPECT_NEAR(drawn.width(), c.drawn, 1e-9);
    EXPECT_NEAR(drawn.height(), c.drawn, 1e-9);
    const ui::Image shot = window().snapshot();
    const double corner = (c.side - c.drawn) / 2 + 1;  // inside the blue frame as drawn
    EXPECT_NEAR(shot.pixel(static_cast<int>(corner * 2), static_cast<int>(corner * 2)).blue, 1, 0.01);
    button->removeFromSuperview();
  }
  // A content mode the owner chose is kept.
  auto filled = make<ui::Button>(Rect(0, 0, 50, 30));
  filled->setImage(framed);
  filled->imageView()->setContentMode(ui::ContentMode::ScaleToFill);
  filled->layoutIfNeeded();
  EXPECT_EQ(filled->imageView()->contentMode(), ui::ContentMode::ScaleToFill);
}

TEST_F(ViewTest, SnapshotIsDrawnAtTheProfileScale) {
  auto red = make<View>(Rect(10, 10, 20, 20));
  red->setBackgroundColor(ui::Color::redColor());
  window().addSubview(red);
  const ui::Image shot = window().snapshot();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.scale(), 2);
  EXPECT_EQ(shot.size(), (ui::Size{375, 667}));
  EXPECT_EQ(shot.pixelWidth(), 750);
  const ui::Color inside = shot.pixel(40, 40);
  EXPECT_NEAR(inside.red, 1, 0.01);
  EXPECT_NEAR(inside.green, 0, 0.01);
  const ui::Color outside = shot.pixel(100, 100);
  EXPECT_NEAR(outside.green, 1, 0.01);  // the white window
}

}  // namespace
