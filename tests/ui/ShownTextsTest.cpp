// SPDX-License-Identifier: GPL-3.0-or-later
// The screen-text check the walks rely on tells a text drawn whole from one
// cut at its tail, broken inside a word (in any script), or reaching out of
// its frame; a segment's title is checked as a label's is; a header whose
// frame the design fixes, shrunk to its smallest size and then cut at its
// tail, passes, and any other label cut so does not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/qt/ShownTexts.h"
#include "ui/kit/Label.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::Rect;

class ShownTextsTest : public ui::test::AppHarness {};

ui::LabelPtr label(const std::string& text, Rect frame, int lines) {
  auto l = ui::make<ui::Label>(frame);
  l->setText(text);
  l->setNumberOfLines(lines);
  return l;
}

TEST_F(ShownTextsTest, TellsCutBrokenAndOverflowingTextsFromWholeOnes) {
  const ui::Font font = ui::Font::system(17);
  const double tall = 3 * font.lineHeight();
  struct Row {
    const char* what;
    std::function<ui::ViewPtr()> make;
    std::vector<std::string> cut;
  };
  const std::vector<Row> rows = {
      {"whole on two lines",
       [&] { return label("テレビのリモコンを探す", Rect(0, 0, ui::textWidth("テレビのリモコン", font), tall), 2); },
       {}},
      {"cut at its tail",
       [&] { return label("Wohnzimmer", Rect(0, 0, ui::textWidth("Wohnzim", font), 30), 1); },
       {"Wohnzimmer"}},
      {"a German word broken inside",
       [&] { return label("Fernbedienungszubehör", Rect(0, 0, ui::textWidth("Fernbedienungs", font), tall), 3); },
       {"Fernbedienungszubehör"}},
      {"a Japanese word broken inside",
       [&] { return label("リモコンを探す", Rect(0, 0, ui::textWidth("リモ", font), tall * 2), 0); },
       {"リモコンを探す"}},
      {"a Thai word broken inside",
       [&] { return label("สัญญาณ", Rect(0, 0, ui::textWidth("สัญ", font), tall * 2), 0); },
       {"สัญญาณ"}},
      {"outside the view holding it",
       [&] {
         auto holder = ui::make<ui::View>(Rect(0, 0, 60, 30));
         holder->addSubview(label("카메라를 찾을 수 없습니다", Rect(0, 0, 400, 30), 1));
         return holder;
       },
       {"카메라를 찾을 수 없습니다"}},
      {"a segment's title cut",
       [] {
         auto segments = ui::make<ui::SegmentedControl>(std::vector<std::string>{"Мужской", "Женский"});
         segments->setFrame(Rect(0, 0, 60, 30));
         return segments;
       },
       {"Мужской", "Женский"}},
      {"a segment's title whole, in a smaller font where it must",
       [] {
         auto segments = ui::make<ui::SegmentedControl>(std::vector<std::string>{"Мужской", "Женский"});
         segments->setFrame(Rect(0, 0, 150, 30));
         return segments;
       },
       {}},
      {"a header cut at its smallest size, as designed",
       [&] {
         auto header = label("Количество сигналов", Rect(0, 0, 60, 30), 1);
         header->setAdjustsFontSizeToFitWidth(true);
         header->setMinimumFontSize(9);
         header->setCutsAtTailByDesign(true);
         return header;
       },
       {}},
      {"a title of no fixed frame cut at its smallest size",
       [&] {
         auto title = label("Количество сигналов", Rect(0, 0, 60, 30), 1);
         title->setAdjustsFontSizeToFitWidth(true);
         title->setMinimumFontSize(9);
         return title;
       },
       {"Количество сигналов"}},
      {"a header that could shrink further, cut",
       [&] {
         auto header = label("Количество сигналов", Rect(0, 0, 60, 30), 1);
         header->setFont(ui::Font::system(17));
         return header;
       },
       {"Количество сигналов"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto view = row.make();
    window().addSubview(view);
    settle();
    EXPECT_EQ(testing_support::cutTexts(window()), row.cut);
    view->removeFromSuperview();
  }
}

}  // namespace
