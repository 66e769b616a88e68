// SPDX-License-Identifier: GPL-3.0-or-later
// Alerts, action sheets, the HUD and the text toast, all inside the window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextToast.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/TextInput.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using ui::make;

// Checks button numbering, callback order, keyboard handling, layout and timing of the kit's
// dialogs and notices. Tests show a dialog, act on it through the harness, then compare the
// strings Recorder gathered as delegate, or look at what is still in the window. Time moves
// through advance(), so fades can be checked just before and just after they end. Tests that show
// several dialogs in a loop clear the recorder between rounds.
class Recorder : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
 public:
  std::vector<std::string> calls;
  // Visibility is sampled inside the callback, so "clicked 2:1 shown" means tag 2, button 1, and
  // the alert still up when its delegate was told.
  void alertView(ui::AlertView& a, int index) override {
    calls.push_back("clicked " + std::to_string(a.tag()) + ":" + std::to_string(index) +
                    (a.isVisible() ? " shown" : " gone"));
  }
  void didDismiss(ui::AlertView&, int index) override { calls.push_back("dismissed " + std::to_string(index)); }
  void actionSheet(ui::ActionSheet&, int index) override { calls.push_back("sheet " + std::to_string(index)); }
};

class DialogTest : public ui::test::AppHarness {
 protected:
  // gtest builds a new fixture for each test, so calls starts empty in every one of them.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(DialogTest, AlertButtonsAreNumberedCancelFirst) {
  // An index of -1 stands for a button the alert does not have, as firstOther does in the row with
  // no other titles.
  struct Case {
    std::string cancel;
    std::vector<std::string> others;
    int cancelIndex, firstOther, count;
  };
  // In the last row "No" takes 0 and A, B and C take 1, 2 and 3, so the first other is 1 and the
  // count is 4.
  for (const auto& c : std::vector<Case>{{"Cancel", {"OK"}, 0, 1, 2},
                                         {"Cancel", {}, 0, -1, 1},
                                         {"", {"A", "B"}, -1, 0, 2},
                                         {"No", {"A", "B", "C"}, 0, 1, 4}}) {
    auto alert = ui::AlertView::create("Title", "Message", recorder, c.cancel, c.others);
    EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(alert->firstOtherButtonIndex(), c.firstOther);
    EXPECT_EQ(alert->numberOfButtons(), c.count);
    if (c.cancelIndex == 0) {
      EXPECT_EQ(alert->buttonTitleAtIndex(0), c.cancel);
    }
  }
}

TEST_F(DialogTest, ATapCallsTheDelegateThenTheAlertGoesRevealingTheOneBeneath) {
  auto first = ui::AlertView::create("First", "", recorder, "Cancel", {"OK"});
  first->setTag(1);
  auto second = ui::AlertView::create("Second", "", recorder, "Cancel", {"Delete"});
  second->setTag(2);
  first->show();
  second->show();
  // Showing a second alert leaves the first among the overlays, and the one shown last is in
  // front.
  ASSERT_EQ(window().overlays().size(), 2u);
  EXPECT_EQ(frontAlert(), second);

  ASSERT_TRUE(answerAlert(1));
  // The order matters here: the click arrives while the alert is visible, and the dismissal
  // follows it. Only the second alert's tag appears, so the one beneath heard nothing.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked 2:1 shown", "dismissed 1"}));
  EXPECT_EQ(frontAlert(), first);

  // Starts at -1 because Cancel is index 0; a zero start would pass even if the callback never
  // ran.
  int callbackIndex = -1;
  first->setOnButton([&](ui::AlertView&, int index) { callbackIndex = index; });
  ASSERT_TRUE(answerAlert("Cancel"));
  EXPECT_EQ(callbackIndex, 0);
  EXPECT_TRUE(window().overlays().empty());
}

TEST_F(DialogTest, PlainTextInputAlertOffersItsField) {
  auto alert = ui::AlertView::create("Rename", "", recorder, "Cancel", {"Save"});
  alert->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
  alert->show();
  auto field = alert->textFieldAtIndex(0);
  ASSERT_TRUE(field);
  // This style has a single field, so asking for index 1 yields null rather than a second field.
  EXPECT_FALSE(alert->textFieldAtIndex(1));
  typeText(*field, "Living room");
  EXPECT_EQ(field->text(), "Living room");
  alert->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"dismissed 0"}));  // no click callback
}

// A one-field dialog, either form, at the desktop keyboard: its field has
// the keys on opening and keeps them after a click into it and a Tab
// (nowhere else to go), and Return presses the confirming button.
TEST_F(DialogTest, OneFieldDialogsTakeTheKeyboardAndReturnConfirms) {
  // Each row opens its form of the dialog and returns the field. The vector collects action titles
  // for the controller form; the alert view form ignores it and reports through recorder.
  struct Row {
    const char* name;
    std::function<std::shared_ptr<ui::TextField>(std::vector<std::string>&)> show;
  };
  const std::vector<Row> rows = {
      {"alert view",
       [this](std::vector<std::string>&) {
         auto alert = ui::AlertView::create("Rename", "", recorder, "Cancel", {"Save"});
         alert->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
         // The field can be reached before show(), once the style is set, so the text is in place
         // when the dialog opens.
         alert->textFieldAtIndex(0)->setText("Old");
         alert->show();
         return alert->textFieldAtIndex(0);
       }},
      {"alert controller",
       [](std::vector<std::string>& got) {
         auto alert = ui::AlertController::create("Rename", "");
         // The handlers keep a reference to got, which is declared in the loop body below and so
         // outlives the call to show and the key presses that trigger them.
         alert->addAction(ui::AlertAction::create("Cancel", ui::AlertAction::Style::Cancel,
                                                  [&got](ui::AlertAction& a) { got.push_back(a.title); }));
         alert->addAction(ui::AlertAction::create("Save", ui::AlertAction::Style::Default,
                                                  [&got](ui::AlertAction& a) { got.push_back(a.title); }));
         alert->addTextField([](ui::TextField& f) { f.setText("Old"); });
         alert->present();
         return alert->textFields()[0];
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The recorder is shared by both rows, while got is made anew for each.
    recorder->calls.clear();
    std::vector<std::string> got;
    auto field = row.show(got);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isFirstResponder());
    // Typed with no tap first, so it arrives only if the field took focus on opening. "Old!" also
    // shows that the caret starts after the existing text.
    typeKeys("!");
    EXPECT_EQ(field->text(), "Old!");
    ASSERT_TRUE(tap(*field));
    pressKey("Tab");
    // The tap may have put the caret anywhere in the text; End moves it back so that the next
    // characters are appended.
    pressKey("End");
    // Characters outside ASCII, a quote and a percent sign must come through unchanged.
    typeKeys(" 客厅 \"%");
    EXPECT_EQ(field->text(), "Old! 客厅 \"%");
    // Select all and delete, so that "Den" replaces the old text instead of joining it.
    pressKey("Ctrl+A");
    pressKey("Backspace");
    typeKeys("Den");
    EXPECT_EQ(field->text(), "Den");
    pressKey("Return");
    // The test's own pointer keeps the field alive, so a null window means it was detached with
    // its dialog.
    EXPECT_FALSE(field->window()) << "Return left the dialog open";
    // The name is a const char*, so it is wrapped in std::string to compare text and not
    // addresses. The expected click is "0:1" because this alert's tag was never set and Save is
    // button 1.
    if (std::string(row.name) == "alert view")
      EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked 0:1 shown", "dismissed 1"}));
    else
      EXPECT_EQ(got, std::vector<std::string>{"Save"});
    // Closing the dialog must also give up the keyboard, or later keys would still have a target.
    EXPECT_FALSE(ui::TextInput::current());
  }
}

TEST_F(DialogTest, AlertControllerAnswersActionsInTheOrderAdded) {
  std::vector<std::string> got;
  auto alert = ui::AlertController::create("Title", "Body");
  alert->addAction(ui::AlertAction::create("Cancel", ui::AlertAction::Style::Cancel, [&](ui::AlertAction& a) { got.push_back(a.title); }));
  alert->addAction(ui::AlertAction::create("Delete", ui::AlertAction::Style::Destructive, [&](ui::AlertAction& a) { got.push_back(a.title); }));
  alert->addTextField([](ui::TextField& f) { f.setPlaceholder("name"); });
  alert->present();
  EXPECT_EQ(alert->textFields().size(), 1u);
  // Index 1 is the second action added, Delete. Only its handler may run, so got holds one title.
  ASSERT_TRUE(answerAlert(1));
  EXPECT_EQ(got, (std::vector<std::string>{"Delete"}));
  EXPECT_FALSE(alert->isShowing());
}

TEST_F(DialogTest, ActionSheetNumbersDestructiveFirstAndCancelLast) {
  struct Case {
    std::string destructive;
    std::vector<std::string> others;
    std::string cancel;
    int destructiveIndex, firstOther, cancelIndex;
  };
  // In the first row Delete is 0, Copy 1, Move 2 and Cancel 3. With no other titles, as in the
  // third, firstOther is -1 and Cancel moves up to 1.
  for (const auto& c : std::vector<Case>{{"Delete", {"Copy", "Move"}, "Cancel", 0, 1, 3},
                                         {"", {"Copy", "Move"}, "Cancel", -1, 0, 2},
                                         {"Delete", {}, "Cancel", 0, -1, 1},
                                         {"", {"Only"}, "", -1, 0, -1}}) {
    // create takes the cancel title before the destructive one, the reverse of the order in which
    // the buttons are numbered.
    auto sheet = ui::ActionSheet::create("Choose", recorder, c.cancel, c.destructive, c.others);
    EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther);
    EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
  }
  auto sheet = ui::ActionSheet::create("Choose", recorder, "Cancel", "Delete", {"Copy"});
  sheet->showInView(&window());
  auto card = sheet->card();
  // The card is converted to window coordinates, where its lower edge should lie at 667 - 8 = 659.
  EXPECT_NEAR(card->convertRect(card->bounds(), nullptr).maxY(), 667 - 8, 0.5);  // at the bottom
  tapAt({187, 100});  // outside the buttons: nothing happens
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_EQ(frontActionSheet(), sheet);
  // With Delete at 0 and Copy at 1, index 2 is Cancel. A sheet reports Cancel to its delegate like
  // any other button.
  ASSERT_TRUE(chooseSheet(2));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"sheet 2"}));
  EXPECT_FALSE(sheet->isVisible());
}

TEST_F(DialogTest, ATallSheetScrollsItsButtonsBelowTheWindowTop) {
  std::vector<std::string> names;
  // Twenty-one titles, Choice 0 to Choice 20, are more than the card can show at once.
  for (int i = 0; i < 21; ++i) names.push_back("Choice " + std::to_string(i));
  for (const std::string cancel : {"", "Cancel"}) {
    SCOPED_TRACE(cancel.empty() ? "no cancel" : "cancel");
    auto sheet = ui::ActionSheet::create("Pick one", recorder, cancel, "", names);
    sheet->showInView(&window());
    auto card = sheet->card();
    const ui::Rect shown = card->convertRect(card->bounds(), nullptr);
    // With the top no higher than 40 and the bottom near 659, the card is at most about 619 tall,
    // whatever the number of choices.
    EXPECT_GE(shown.minY(), 40);
    EXPECT_NEAR(shown.maxY(), 667 - 8, 0.5);
    auto* scroller = ui::test::find<ui::ScrollView>(*sheet, "actionSheetScroller");
    ASSERT_TRUE(scroller);
    // Content taller than the scroller's own bounds is what makes the group scroll; without this
    // the drag below would prove nothing.
    EXPECT_GT(scroller->contentSize().height, scroller->bounds().height());
    // The cancel button stays in view below the scrolling group.
    if (!cancel.empty()) {
      auto cancelButton = sheet->buttonAtIndex(sheet->cancelButtonIndex());
      EXPECT_FALSE(cancelButton->isDescendantOf(scroller));
      EXPECT_TRUE(ui::test::isShown(*cancelButton));
    }
    // The last choice is out of view at first; a drag brings it in.
    const ui::Rect last = sheet->buttonAtIndex(20)->convertRect(sheet->buttonAtIndex(20)->bounds(), nullptr);
    // The button begins below 667, so chooseSheet can only reach it by scrolling.
    EXPECT_GT(last.minY(), 667);
    recorder->calls.clear();
    ASSERT_TRUE(chooseSheet(20));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"sheet 20"}));
    EXPECT_FALSE(sheet->isVisible());
  }
  // A sheet that fits keeps its buttons in place.
  auto small = ui::ActionSheet::create("Pick one", recorder, "Cancel", "", {"A", "B"});
  small->showInView(&window());
  EXPECT_FALSE(ui::test::find<ui::ScrollView>(*small, "actionSheetScroller"));
  // A is 0 and B is 1, so this presses Cancel and closes the last sheet.
  ASSERT_TRUE(chooseSheet(2));
}

TEST_F(DialogTest, HudFadesForThreeTenthsThenGoes) {
  auto host = make<ui::View>(ui::Rect(0, 0, 375, 600));
  window().addSubview(host);
  auto hud = ui::ProgressHUD::showHUDAddedTo(host.get(), true);
  hud->setLabelText("Loading");
  hud->setDetailsLabelText("please wait");
  EXPECT_EQ(hud->titleLabel()->font(), ui::Font::boldSystem(16));
  EXPECT_EQ(hud->detailLabel()->font(), ui::Font::boldSystem(12));
  EXPECT_EQ(hud->panelColor(), ui::Color::fromWhite(0, 0.8));
  // Half of the host's width of 375.
  EXPECT_NEAR(hud->panelRect().midX(), 187.5, 0.01);
  EXPECT_TRUE(hud->indicator()->isAnimating());
  // Adding another HUD does not replace the first. This one is never hidden by itself, so it is
  // still there for hideAllHUDsForView to find at the end.
  auto second = ui::ProgressHUD::showHUDAddedTo(host.get(), false);
  EXPECT_EQ(ui::ProgressHUD::allHUDsForView(host.get()).size(), 2u);  // they overlap

  // The 1.0 is a delay before the fade begins: 1.0 + 0.3 = 1.3 seconds. At 1.29 the HUD is still
  // attached, and 0.01 later it is gone.
  hud->hide(true, 1.0);
  advance(1.29);
  EXPECT_EQ(hud->superview(), host.get());
  advance(0.01);
  EXPECT_EQ(hud->superview(), nullptr);
  // True because the second HUD was still attached; the repeated call below finds none and returns
  // false.
  EXPECT_TRUE(ui::ProgressHUD::hideAllHUDsForView(host.get(), false));
  EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(host.get()).empty());
  EXPECT_FALSE(ui::ProgressHUD::hideAllHUDsForView(host.get(), false));
}

TEST_F(DialogTest, TextToastsShowTheirMessageInTheTitleLineForTheirSeconds) {
  auto host = make<ui::View>(ui::Rect(0, 0, 375, 600));
  window().addSubview(host);
  struct Case {
    const char* message;
    double seconds;
  };
  for (const auto& c : std::vector<Case>{{"Saved", 3}, {"Upload failed", 8}, {"Synchronised", 5}}) {
    platform::textToast()->show(c.message, host.get(), c.seconds);
    EXPECT_EQ(toasts(*host), (std::vector<std::string>{c.message}));
    // The 0.299 stops just short of the end of the fade. For "Saved" the toast is still there at
    // 3.299 seconds and gone at 3.3.
    advance(c.seconds + 0.299);
    EXPECT_EQ(toasts(*host).size(), 1u) << "still fading";
    advance(0.001);
    EXPECT_TRUE(toasts(*host).empty()) << c.message;
  }
  // Toasts take turns: the second replaces the first, never drawn over it.
  platform::textToast()->show("one", host.get(), 2);
  // The clock does not move between the two calls, so "one" still had its full 2 seconds left when
  // it was replaced.
  platform::textToast()->show("two", host.get(), 2);
  EXPECT_EQ(toasts(*host), (std::vector<std::string>{"two"}));
}

// A toast keeps clear of the parts of its view that keep notices clear (a
// code and its button), shown ones only, wherever they are nested; a view
// without such parts has it centred. Both ways a toast is said agree.
TEST_F(DialogTest, AToastKeepsClearOfThePartsItsViewKeepsClear) {
  // The host starts at y 44 so that its own coordinates differ from the window's, and a mix-up
  // between the two would show in the checks.
  auto host = make<ui::View>(ui::Rect(0, 44, 375, 600));
  window().addSubview(host);
  auto row = make<ui::View>(ui::Rect(0, 250, 375, 100));
  host->addSubview(row);
  // In the window the code and the button span y 44 + 250 + 30 = 324 to 368. The host's centre is
  // at 344, inside that band, so a centred toast has to cross them.
  auto code = make<ui::View>(ui::Rect(20, 30, 254, 44));
  auto button = make<ui::View>(ui::Rect(275, 30, 80, 44));
  // Spans y 374 to 524 in the window, right where a toast below the row belongs. If hidden parts
  // counted, the toast could not sit there and the upper limit on its position would fail.
  auto hiddenPart = make<ui::View>(ui::Rect(100, 330, 100, 150));
  for (const auto& part : {code, button}) row->addSubview(part);
  host->addSubview(hiddenPart);
  hiddenPart->setHidden(true);
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> ways = {
      {"a screen's toast", [&](const std::string& text) { ui::showToast(text, host.get(), 2); }},
      {"the platform's toast", [&](const std::string& text) { platform::textToast()->show(text, host.get(), 2); }},
  };
  for (const auto& [way, say] : ways) {
    SCOPED_TRACE(way);
    // The flag is written on each part in both rounds, so the second way of showing a toast does
    // not inherit marks from the first.
    for (const bool marked : {false, true}) {
      SCOPED_TRACE(marked ? "parts kept clear" : "no part kept clear");
      for (const auto& part : {code, button, hiddenPart}) part->setKeepsNoticesClear(marked);
      // Two lines: tall enough to reach the row when centred.
      say("A notice long enough to take two lines of the toast, as some languages say it");
      // Both ways put up a ProgressHUD on the host, so one lookup serves either.
      auto hud = ui::ProgressHUD::HUDForView(host.get());
      ASSERT_TRUE(hud);
      // The panel is measured, in window coordinates like the parts, so the rectangles can be
      // compared directly.
      const ui::Rect said = hud->convertRect(hud->panelRect(), nullptr);
      const ui::Rect parts[] = {code->convertRect(code->bounds(), nullptr),
                                button->convertRect(button->bounds(), nullptr)};
      if (marked) {
        for (const ui::Rect& part : parts) EXPECT_FALSE(said.intersects(part));
        // Right below them: the hidden part is not kept clear of.
        EXPECT_GE(said.minY(), parts[0].maxY());
        // The parts end at 368, so the toast's top must lie from 368 up to, but not including,
        // 398.
        EXPECT_LT(said.minY(), parts[0].maxY() + 30);
        EXPECT_TRUE(host->convertRect(host->bounds(), nullptr).contains(said));
      } else {
        EXPECT_NEAR(said.midY(), 44 + 300, 0.01);
        EXPECT_TRUE(said.intersects(parts[0])) << "the case shows nothing unless a centred toast reaches the row";
      }
      ui::ProgressHUD::hideAllHUDsForView(host.get(), false);
      // Runs the clock past the toast's 2 seconds and its fade, so nothing left from this round
      // can fall into the next.
      advance(3);
    }
  }
}

}  // namespace
