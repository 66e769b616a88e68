// SPDX-License-Identifier: GPL-3.0-or-later
// The kit's pieces under the chat: custom events up the responder chain, the
// growing text input, the edit menu with the pasteboard, reloading single
// rows, and text layout (measuring and hit-testing agree).
#include <gtest/gtest.h>

#include <any>
#include <map>

#include "platform/Pasteboard.h"
#include "ui/kit/GrowingTextView.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/TextLayout.h"
#include "ui/kit/testing/AppHarness.h"

namespace chat_kit_test {

using ui::test::isShown;

class KitEventCatcher : public ui::ViewController {
 public:
  void dispatchCustomEvent(const std::string& name, const ui::CustomEventInfo& info) override {
    names.push_back(name);
    if (auto it = info.find("n"); it != info.end()) values.push_back(std::any_cast<int>(it->second));
  }
  std::vector<std::string> names;
  std::vector<int> values;
};

using ChatKitTest = ui::test::AppHarness;

TEST_F(ChatKitTest, EventsReachTheFirstResponderThatHandlesThem) {
  auto catcher = ui::make<KitEventCatcher>();
  setRoot(catcher);
  // A child screen that does not handle events, its view inside the catcher's.
  auto child = ui::make<ui::ViewController>();
  catcher->addChildViewController(child);
  catcher->view()->addSubview(child->view());
  auto deep = ui::make<ui::View>();
  auto deeper = ui::make<ui::View>();
  child->view()->addSubview(deep);
  deep->addSubview(deeper);
  deeper->dispatchCustomEvent("tap", {{"n", 7}});
  EXPECT_EQ(catcher->names, std::vector<std::string>{"tap"});
  EXPECT_EQ(catcher->values, std::vector<int>{7});
  // A screen's own event goes up as well; a presented one's to its presenter.
  child->dispatchCustomEvent("child", {});
  auto presented = ui::make<ui::ViewController>();
  catcher->presentViewController(presented, false);
  settle();
  presented->dispatchCustomEvent("presented", {});
  EXPECT_EQ(catcher->names, (std::vector<std::string>{"tap", "child", "presented"}));
  // Nobody handles it: dropped.
  auto loose = ui::make<ui::View>();
  auto inner = ui::make<ui::View>();
  loose->addSubview(inner);
  inner->dispatchCustomEvent("lost", {});
  EXPECT_EQ(catcher->names.size(), 3u);
}

class GrowthRecorder : public ui::GrowingTextViewDelegate {
 public:
  bool shouldChangeText(ui::GrowingTextView&, ui::TextRange, const std::string& text) override {
    asked.push_back(text);
    return text != "\n";
  }
  void willChangeHeight(ui::GrowingTextView&, double height) override { heights.push_back(height); }
  std::vector<std::string> asked;
  std::vector<double> heights;
};

TEST_F(ChatKitTest, TheGrowingInputKeepsToItsLines) {
  auto root = ui::make<ui::ViewController>();
  setRoot(root);
  auto input = ui::make<ui::GrowingTextView>(ui::Rect(10, 100, 200, 25));
  input->setContentInset({5, 5, 3, 5});
  input->setFont(ui::Font::system(16));
  input->setPlaceholder("添加文本");
  auto recorder = std::make_shared<GrowthRecorder>();
  input->setDelegate(recorder);
  root->view()->addSubview(input);
  // The text view's room for so many lines, and the inset above and below.
  auto heightFor = [&](int lines) { return input->internalTextView()->heightForLines(190, lines, lines) + 8; };
  EXPECT_LT(heightFor(1), heightFor(2));
  EXPECT_DOUBLE_EQ(input->frame().height(), heightFor(1));
  EXPECT_TRUE(isShown(*input->placeholderLabel()));
  typeText(*input->internalTextView(), "a");
  EXPECT_FALSE(isShown(*input->placeholderLabel()));
  EXPECT_EQ(recorder->asked, std::vector<std::string>{"a"});
  struct Case {
    std::string text;
    int lines;
  };
  for (const auto& c : std::vector<Case>{{"one", 1}, {"one\ntwo", 2}, {"1\n2\n3\n4", 4}, {"1\n2\n3\n4\n5\n6", 4}, {"", 1}}) {
    SCOPED_TRACE(c.text);
    input->setText(c.text);
    EXPECT_DOUBLE_EQ(input->frame().height(), heightFor(c.lines));
  }
  EXPECT_EQ(recorder->heights, (std::vector<double>{heightFor(2), heightFor(4), heightFor(1)}));
  // The return key is a change like any other, and may be refused.
  input->internalTextView()->becomeFirstResponder();
  input->internalTextView()->pressReturn();
  EXPECT_EQ(recorder->asked.back(), "\n");
  EXPECT_EQ(input->text(), "");
}

TEST_F(ChatKitTest, TheEditMenuAndThePasteboard) {
  auto root = ui::make<ui::ViewController>();
  setRoot(root);
  auto target = ui::make<ui::View>(ui::Rect(50, 300, 100, 40));
  root->view()->addSubview(target);
  std::vector<std::string> ran;
  auto& menu = ui::MenuController::shared();
  menu.setMenuItems({{"复制", [&] { platform::generalPasteboard()->setString("copied"); ran.push_back("copy"); }},
                     {"删除", [&] { ran.push_back("delete"); }}});
  menu.showMenu(target->bounds(), *target);
  EXPECT_EQ(menuItemTitles(), (std::vector<std::string>{"复制", "删除"}));
  // Above the rectangle.
  EXPECT_LE(menu.menuView()->frame().maxY(), target->convertRect(target->bounds(), nullptr).minY());
  ASSERT_TRUE(chooseMenuItem("复制"));
  EXPECT_EQ(ran, std::vector<std::string>{"copy"});
  EXPECT_EQ(platform::generalPasteboard()->string(), "copied");
  EXPECT_FALSE(menu.isMenuVisible());
  // Editing hides it.
  menu.showMenu(target->bounds(), *target);
  auto field = ui::make<ui::TextView>(ui::Rect(10, 100, 200, 40));
  root->view()->addSubview(field);
  field->becomeFirstResponder();
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_FALSE(menu.performItem("删除"));
  EXPECT_EQ(ran.size(), 1u);
  platform::MemoryPasteboard board;
  EXPECT_FALSE(board.string());
  board.setString("");
  EXPECT_EQ(board.string(), "");
}

class ReloadRowsSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int numberOfRows(ui::TableView&, int) override { return 5; }
  ui::TableViewCellPtr cellForRow(ui::TableView&, ui::IndexPath ip) override {
    asked.push_back(ip.row);
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCell::Style::Default, "");
    cell->textLabel()->setText("row " + std::to_string(ip.row));
    return cell;
  }
  double heightForRow(ui::TableView&, ui::IndexPath ip) override { return ip.row == 1 ? tall : 44; }
  std::vector<int> asked;
  double tall = 44;
};

TEST_F(ChatKitTest, ReloadingOneRow) {
  auto root = ui::make<ui::ViewController>();
  setRoot(root);
  auto table = ui::make<ui::TableView>(ui::Rect(0, 0, 320, 400));
  auto rows = std::make_shared<ReloadRowsSource>();
  table->setDataSource(rows);
  table->setDelegate(rows);
  root->view()->addSubview(table);
  table->reloadData();
  auto first = table->cellForRowAtIndexPath({0, 0});
  rows->asked.clear();
  rows->tall = 80;
  table->reloadRows({{0, 1}});
  EXPECT_EQ(rows->asked, std::vector<int>{1});
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), first);
  EXPECT_EQ(table->rectForRow({0, 1}).height(), 80);
  EXPECT_EQ(table->rectForRow({0, 2}).minY(), 44 + 80);
}

TEST_F(ChatKitTest, MeasuringAndHitTestingAgree) {
  const ui::Font font = ui::Font::system(15);
  const std::string text = "汉字和 latin mixed text that wraps anywhere, www.example.com/long/path\n第二段";
  const ui::TextLayout layout(text, font, 180, ui::LineBreakMode::CharWrap, 0, 1000);
  const ui::Size size = ui::measureText(text, font, {180, 1000}, ui::LineBreakMode::CharWrap);
  EXPECT_EQ(size, layout.size());
  EXPECT_LE(size.width, 180);
  EXPECT_GE(layout.lineCount(), 3);
  EXPECT_DOUBLE_EQ(size.height, layout.lineCount() * font.lineHeight());
  // Every character is found somewhere inside the measured size.
  std::map<int, bool> found;
  for (double y = 1; y < size.height; y += font.lineHeight() / 2)
    for (double x = 0.25; x < size.width; x += 0.5)
      if (auto i = layout.characterIndexAt({x, y})) found[*i] = true;
  EXPECT_GE(found.size(), static_cast<size_t>(ui::utf16Length(text) - 3));
  // Nothing below the last line, left of the text or beyond a short line.
  EXPECT_FALSE(layout.characterIndexAt({5, size.height + 5}));
  EXPECT_FALSE(layout.characterIndexAt({-3, 5}));
  EXPECT_FALSE(layout.characterIndexAt({179, size.height - 3}));  // "第二段" is short
  // Within a height limit only whole lines are kept.
  const ui::Size limited = ui::measureText(text, font, {180, font.lineHeight() * 2.5}, ui::LineBreakMode::CharWrap);
  EXPECT_DOUBLE_EQ(limited.height, 2 * font.lineHeight());
  // Character wrapping never leaves a line shorter than a word would.
  EXPECT_LE(size.height, ui::measureText(text, font, {180, 1000}, ui::LineBreakMode::WordWrap).height);
  // The label finds what the layout finds.
  auto label = ui::make<ui::Label>(ui::Rect(0, 0, std::ceil(size.width), std::ceil(size.height)));
  label->setFont(font);
  label->setNumberOfLines(0);
  label->setLineBreakMode(ui::LineBreakMode::CharWrap);
  label->setText(text);
  for (const ui::Point p : {ui::Point{3, 5}, ui::Point{100, 5}, ui::Point{50, font.lineHeight() * 1.5}})
    EXPECT_EQ(label->characterIndexAtPoint(p), layout.characterIndexAt(p));
  // Invalid UTF-8 is laid out with replacement characters, without failing.
  EXPECT_GT(ui::measureText("ab\xff\xfe" "cd", font, {180, 1000}, ui::LineBreakMode::CharWrap).width, 0);
}

// A character-wrapped label tells the lines it draws: its layout's, which
// joined (a hard break between paragraphs) are its text. A line of emoji
// alone is placed as a line of text: its extent reaches as low as a text
// line's, not only the emoji font's smaller ascent below the line's top.
TEST_F(ChatKitTest, ACharacterWrappedLabelTellsItsLinesAndEmojiSitOnTheTextBaseline) {
  const ui::Font font = ui::Font::system(15);
  const std::string text = "/usr/local/share/very/long/path/\U0001F600\U0001F600 नमस्ते दुनिया\n第二段文字";
  auto label = ui::make<ui::Label>(ui::Rect(0, 0, 90, 400));
  label->setFont(font);
  label->setNumberOfLines(0);
  label->setLineBreakMode(ui::LineBreakMode::CharWrap);
  label->setText(text);
  const ui::TextLayout layout(text, font, 90, ui::LineBreakMode::CharWrap, 0, 400);
  const std::vector<std::string> lines = label->drawnLines();
  EXPECT_EQ(lines, layout.lines());
  EXPECT_GE(lines.size(), 4u);
  std::string joined;
  for (const auto& line : lines) joined += line;
  EXPECT_EQ(joined, "/usr/local/share/very/long/path/\U0001F600\U0001F600 नमस्ते दुनिया第二段文字");
  // The lowest point that still finds the line's character.
  const auto lowest = [&](const std::string& one) {
    const ui::TextLayout l(one, font, 180, ui::LineBreakMode::CharWrap);
    double y = -1;
    for (double at = 0; at <= font.lineHeight() + 2; at += 0.25)
      if (l.characterIndexAt({2, at})) y = at;
    return y;
  };
  const double text_ = lowest("H"), emoji = lowest("\U0001F600");
  SCOPED_TRACE("text to " + std::to_string(text_) + ", emoji to " + std::to_string(emoji));
  EXPECT_GE(emoji, font.ascender());
  EXPECT_GE(emoji, text_ - 1);
  EXPECT_LE(emoji, text_);
}

}  // namespace chat_kit_test
