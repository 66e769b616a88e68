// SPDX-License-Identifier: GPL-3.0-or-later
// Emoji are drawn in colour wherever text is: a character drawn as an emoji
// (😀, which the text font also has in black and white) comes from the
// colour emoji font in a label (by lines and by characters), a field (shown
// and being edited), a text view and a drawn title; a character asking for
// text (U+FE0E) and the digits and signs the emoji font also holds stay in
// the text font. The colour is read back from what the window draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Font.h"
#include "ui/kit/Label.h"
#include "ui/kit/Painter.h"
#include "ui/kit/TextField.h"
#include "ui/kit/TextLayout.h"
#include "ui/kit/TextView.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::Rect;

class EmojiColourTest : public ui::test::AppHarness {
 protected:
  // The pixels of the window's picture inside `r` that are coloured (one
  // channel well apart from another): none in black-and-white text.
  int colouredPixels(const Rect& r) {
    const ui::Image shot = window().snapshot();
    const double scale = static_cast<double>(shot.pixelWidth()) / window().bounds().width();
    int count = 0;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y)
      for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x) {
        const ui::Color c = shot.pixel(x, y);
        if (c.alpha > 0.5 && (std::abs(c.red - c.green) > 0.25 || std::abs(c.green - c.blue) > 0.25)) ++count;
      }
    return count;
  }
};

// Draws one line of text with the painter, as titles, cells and buttons do.
class DrawnTitle : public ui::View {
 public:
  explicit DrawnTitle(std::string text) : text_(std::move(text)) {}
  void draw(ui::Painter& painter, const Rect&) override {
    painter.drawText(text_, bounds(), ui::Font::system(30), ui::Color::blackColor(), ui::TextAlignment::Center, 1);
  }

 private:
  std::string text_;
};

TEST_F(EmojiColourTest, EmojiComeFromTheColourFontInEveryKindOfText) {
  const Rect frame(20, 120, 240, 60);
  struct Kind {
    const char* name;
    std::function<std::shared_ptr<ui::View>(const std::string&)> make;
  };
  const std::vector<Kind> kinds = {
      {"label",
       [](const std::string& text) {
         auto label = ui::make<ui::Label>();
         label->setFont(ui::Font::system(30));
         label->setText(text);
         return label;
       }},
      {"label breaking at any character",
       [](const std::string& text) {
         auto label = ui::make<ui::Label>();
         label->setFont(ui::Font::system(30));
         label->setNumberOfLines(0);
         label->setLineBreakMode(ui::LineBreakMode::CharWrap);
         label->setText(text);
         return label;
       }},
      {"field",
       [](const std::string& text) {
         auto field = ui::make<ui::TextField>();
         field->setFont(ui::Font::system(30));
         field->setText(text);
         return field;
       }},
      {"field being edited",
       [this](const std::string& text) {
         auto field = ui::make<ui::TextField>();
         field->setFont(ui::Font::system(30));
         window().addSubview(field);
         field->becomeFirstResponder();
         field->setText(text);
         return field;
       }},
      {"text view",
       [](const std::string& text) {
         auto view = ui::make<ui::TextView>();
         view->setFont(ui::Font::system(30));
         view->setText(text);
         return view;
       }},
      {"drawn title", [](const std::string& text) { return ui::make<DrawnTitle>(text); }},
  };
  struct Text {
    std::string text;
    bool coloured;
  };
  const std::vector<Text> texts = {
      {"\U0001F600", true},             // 😀: the text font has it too
      {"ok \U0001F600 ok", true},       // among words
      {"\u2764\uFE0F", true},           // ❤️: asked for by U+FE0F
      {"\U0001F600\uFE0E", false},      // asked for as text
      {"123 #*\u00A9", false},          // the emoji font's digits and signs
  };
  for (const auto& kind : kinds) {
    for (const auto& [text, coloured] : texts) {
      SCOPED_TRACE(std::string(kind.name) + ": " + text);
      auto view = kind.make(text);
      view->setFrame(frame);
      view->setBackgroundColor(ui::Color::whiteColor());
      if (!view->superview()) window().addSubview(view);
      settle();
      const int count = colouredPixels(frame);
      if (coloured)
        EXPECT_GT(count, 40);
      else
        EXPECT_EQ(count, 0);
      if (auto* field = dynamic_cast<ui::TextField*>(view.get())) field->resignFirstResponder();
      view->removeFromSuperview();
      settle();
    }
  }
}

// An emoji is measured as drawn: from the colour emoji font, whose 😀 is
// narrower than the text font's.
TEST_F(EmojiColourTest, EmojiAreMeasuredAsDrawn) {
  const ui::Font font = ui::Font::system(17);
  const double one = ui::textWidth("\U0001F600", font);
  EXPECT_NEAR(one, 17, 0.5);
  EXPECT_NEAR(ui::textWidth("ab\U0001F600cd", font), ui::textWidth("ab", font) + one + ui::textWidth("cd", font), 0.5);
  const ui::Size measured = ui::measureText("\U0001F600\U0001F600\U0001F600", font, {1000, 1000}, ui::LineBreakMode::CharWrap);
  EXPECT_NEAR(measured.width, 3 * one, 0.5);
}

}  // namespace
