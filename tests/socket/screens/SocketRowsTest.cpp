// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel's rows on their own: the header's look and single action
// for each connection state (actions fire on touch-down), a header reused
// for another state, the card's temperature colours and text, its switches'
// loading frames and the rights entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Strings.h"
#include "socket/screens/SocketHeaderView.h"
#include "support/BuiltDataSet.h"
#include "support/qt/ShownTexts.h"
#include "socket/screens/SocketTableViewCell.h"
#include "ui/kit/Font.h"
#include "ui/kit/Image.h"
#include "ui/kit/testing/AppHarness.h"

namespace socket_rows_test {

// Puts a single header and a single card in a window without the panel around them, and checks
// what they show and what they report. The fixture builds the header for section 3; the one test
// that needs a card builds it itself. Both views report to the same Recorder, which turns each
// callback into a short text, so one comparison covers which calls came, in what order and how
// often. States reach the header through connectAction on the same object, so anything an earlier
// state leaves behind can upset the next check.
class Recorder : public SocketHeaderViewDelegate, public SocketTableViewCellDelegate {
 public:
  void editNameDidClick(int64_t section) override { calls.push_back("edit " + std::to_string(section)); }
  void toggleOpenSection(int64_t section) override { calls.push_back("toggle " + std::to_string(section)); }
  void connectSocket(int64_t section) override { calls.push_back("connect " + std::to_string(section)); }
  void operateSocketPower(bool on, int64_t section) override {
    calls.push_back(std::string(on ? "power on " : "power off ") + std::to_string(section));
  }
  void usbImageDidClicked() override { calls.push_back("usb"); }
  void repeatImageDidClicked() override { calls.push_back("repeat"); }
  void remoteDidClicked() override { calls.push_back("remote"); }
  std::vector<std::string> calls;
};

bool shows(const ui::Image& image, const char* name) { return image.sameAs(ui::Image::named(name)); }

class SocketRowsTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    header_ = ui::make<SocketHeaderView>(ui::Rect(0, 100, 375, SocketHeaderView::kHeight));
    // A section other than 0 shows that the callbacks carry the number set here, as in "connect
    // 3".
    header_->setSection(3);
    header_->setDelegate(recorder_);
    window().addSubview(header_);
    // Gives the header's subviews their frames before a test presses or taps them.
    window().layoutIfNeeded();
  }
  // Presses the toggle down and lifts it elsewhere: only a touch-down action fires.
  void pressToggle() {
    touchDown(*header_->connectBtn());
    touchUp(false);
  }

  // The fixture holds the recorder for the whole test, so it stays alive however the views keep
  // their delegate.
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  std::shared_ptr<SocketHeaderView> header_;
};

TEST_F(SocketRowsTest, HeaderLooksAndSingleActionPerState) {
  struct Row {
    int32_t state;
    std::string title;
    const char* image;  // nullptr: none
    bool loading;
    bool ring;
    // The exact calls one press must give; empty means the press must report nothing.
    std::vector<std::string> pressed;
  };
  // The order matters, because one header runs through all the rows. State 3 loads without the
  // ring that state 2 had, state 0 has the picture of state 5 but no action, and the last row
  // repeats the first to show that nothing of the states between remains.
  const std::vector<Row> rows{
      {1, "连接", nullptr, false, false, {"connect 3"}},
      {2, "", nullptr, true, true, {}},
      {4, "", "icon_toggle_checked.png", false, false, {"power off 3"}},
      {5, "", "icon_toggle_uncheck.png", false, false, {"power on 3"}},
      {3, "", nullptr, true, false, {}},
      {7, "", nullptr, true, true, {}},
      {0, "", "icon_toggle_uncheck.png", false, false, {}},
      {1, "连接", nullptr, false, false, {"connect 3"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    header_->connectAction(row.state);
    EXPECT_EQ(header_->connectBtn()->currentTitle(), row.title);
    if (row.image) { EXPECT_TRUE(shows(header_->connectBtn()->currentImage(), row.image)); }
    // The missing image is asserted for state 1 only; for the loading states the row's nullptr
    // just skips the comparison.
    if (row.state == 1) { EXPECT_TRUE(header_->connectBtn()->currentImage().isNull()); }
    // Loading counts only when the animated image exists, sits in a view and is running. The null
    // test comes first because a header may have no such image.
    const bool loading = header_->animatedImage() && header_->animatedImage()->superview() &&
                         header_->animatedImage()->isAnimating();
    EXPECT_EQ(loading, row.loading);
    EXPECT_EQ(header_->ringView() != nullptr, row.ring);
    // Each row starts from an empty list. An action added a second time when state 1 returns would
    // show here as two "connect 3" entries.
    recorder_->calls.clear();
    pressToggle();
    EXPECT_EQ(recorder_->calls, row.pressed);
  }
  // A connected state shows the connected plug and keeps it while switching;
  // unreachable greys the header, shows the plain plug and says so.
  header_->connectAction(4);
  EXPECT_TRUE(shows(header_->plugIconImage()->image(), "wifiplug_icon_connected.png"));
  // State 3 follows 4 directly, so the connected plug seen next is the one kept from state 4.
  header_->connectAction(3);
  EXPECT_TRUE(shows(header_->plugIconImage()->image(), "wifiplug_icon_connected.png"));
  EXPECT_EQ(header_->backgroundColor(), ui::Color::whiteColor());
  header_->connectAction(1);
  EXPECT_TRUE(shows(header_->plugIconImage()->image(), "wifiplug_icon.png"));
  EXPECT_EQ(header_->ipAddressLabel()->text(), "插座无法连接，恢复后自动重连");
  EXPECT_EQ(header_->backgroundColor(), ui::Color::fromWhite(0.92));
  // Coming from the grey of state 1, this shows that a reachable state sets the white background
  // again.
  header_->connectAction(4);
  EXPECT_EQ(header_->backgroundColor(), ui::Color::whiteColor());
}

// A name far longer than the header (300 characters, emoji, a path) stays on
// its line, inside the header, ending in an ellipsis where it is cut.
TEST_F(SocketRowsTest, ALongNameEndsInAnEllipsisOnItsLine) {
  // size() counts UTF-8 bytes, not characters. Each added piece is 21 bytes, so the loop ends with
  // 300 to 320 bytes.
  std::string name = "Küche 😀👍🏽🇩🇪 /usr/local/share/sockets/";
  while (name.size() < 300) name += "Steckdose am Fenster ";
  for (const double width : {375.0, 320.0}) {
    SCOPED_TRACE(width);
    header_->setFrame(ui::Rect(0, 100, width, SocketHeaderView::kHeight));
    header_->plugNameLabel()->setText(name);
    header_->connectAction(4);
    // The frame, the text and the state are all set before this layout, since the checks below
    // read its result.
    header_->layoutIfNeeded();
    const auto& label = *header_->plugNameLabel();
    const auto lines = label.drawnLines();
    // Stops the test here when nothing was drawn, because front() on an empty vector is undefined.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().ends_with("…")) << lines.front();
    // The half point of slack allows for rounding in the text measure.
    EXPECT_LE(ui::textWidth(lines.front(), label.fittedFont()), label.bounds().width() + 0.5);
    EXPECT_LE(label.frame().maxX(), header_->connectBtn()->frame().minX());
  }
}

TEST_F(SocketRowsTest, TheUnreachableNoteIsDrawnWholeInEveryLanguage) {
  // Every offered language, on the wide and the narrow phone, with and
  // without the rename button beside the line.
  for (const std::string& language : testing_support::offeredLanguages()) {
    for (const double width : {375.0, 320.0}) {
      for (const bool renameShown : {false, true}) {
        SCOPED_TRACE(language + " " + std::to_string(width) + (renameShown ? " rename" : ""));
        // Stops at a language that cannot be set; the later checks would otherwise run in the
        // previous one.
        ASSERT_TRUE(platform::setLanguage(language));
        header_->setFrame(ui::Rect(0, 100, width, SocketHeaderView::kHeight));
        header_->editNameBtn()->setHidden(!renameShown);
        // Applied after the language change, because this call is what sets the note's text.
        header_->connectAction(1);
        header_->layoutIfNeeded();
        const auto& note = *header_->ipAddressLabel();
        EXPECT_EQ(note.text(), platform::localized(SocketHeaderView::kUnreachableText));
        // Looks through the whole header, not the note alone, so making room for the note must not
        // cut another text.
        EXPECT_EQ(testing_support::cutTexts(*header_), std::vector<std::string>{});
        // The note may shrink to fit, but being whole is not enough if it has become too small to
        // read.
        EXPECT_GE(note.fittedFont().pointSize, ui::Label::kReadableSmallest);
        // Under the name, inside the header, beside the rename button.
        EXPECT_GE(note.frame().minY(), header_->plugNameLabel()->frame().maxY());
        EXPECT_LE(note.frame().maxY(), SocketHeaderView::kHeight);
        // With the button hidden there is no such limit on the right, so only the shown case is
        // checked.
        if (renameShown) { EXPECT_LE(note.frame().maxX(), header_->editNameBtn()->frame().minX()); }
        // Reachable again: the address takes one line.
        header_->connectAction(4);
        // At 15 characters this is as long as a dotted IPv4 address gets.
        header_->setAddress("192.168.100.200");
        header_->layoutIfNeeded();
        // One entry equal to the full address proves both that it did not wrap and that it was not
        // cut.
        EXPECT_EQ(note.drawnLines(), std::vector<std::string>{"192.168.100.200"});
        EXPECT_GE(note.fittedFont().pointSize, ui::Label::kReadableSmallest);
      }
    }
  }
}

TEST_F(SocketRowsTest, HeaderTapsAndRename) {
  header_->connectAction(4);
  tap(*header_->plugNameLabel());
  tap(*header_->plugIconImage());
  // The rename button is shown explicitly so that the tap can reach it.
  header_->editNameBtn()->setHidden(false);
  tap(*header_->editNameBtn());
  // The exact list also shows that a tap on the rename button does not toggle the section as well,
  // which would add a third "toggle 3".
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"toggle 3", "toggle 3", "edit 3"}));
}

TEST_F(SocketRowsTest, CardTemperatureSwitchesAndRights) {
  auto card = ui::make<SocketTableViewCell>();
  card->setFrame(ui::Rect(0, 160, 375, SocketTableViewCell::kHeight));
  card->setDelgate(recorder_);
  window().addSubview(card);
  window().layoutIfNeeded();

  const ui::Color green = ui::Color::fromRGB255(41, 120, 48);
  const ui::Color yellow = ui::Color::rgba(1, 1, 0);
  struct Row {
    float degrees;
    std::string text;
    ui::Color color;
  };
  // The rows sit on both sides of each limit: 40.0 is still green and 40.1 yellow, 50.0 is still
  // yellow and 50.1 red. Below zero the colour stays green.
  const std::vector<Row> rows{
      {40.0f, "40.0℃", green}, {40.1f, "40.1℃", yellow}, {50.0f, "50.0℃", yellow},
      {50.1f, "50.1℃", ui::Color::redColor()}, {-5.0f, "-5.0℃", green}, {23.5f, "23.5℃", green},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    card->setSocketTemp(row.degrees);
    EXPECT_EQ(card->tempLabel()->text(), row.text);
    EXPECT_EQ(card->tempLabel()->textColor(), row.color);
  }
  // Zero is not shown as a temperature: the label keeps its last text. The value expected next
  // comes from the last row above, so that row must stay last.
  card->setSocketTemp(0);
  EXPECT_EQ(card->tempLabel()->text(), "23.5℃");

  // A tap reports, then the loading frames run until the panel sets the switch.
  tap(*card->usbSwitchImage());
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"usb"});
  EXPECT_TRUE(card->usbSwitchImage()->isAnimating());
  // Five seconds pass on the test's clock to show that the frames do not stop by themselves in
  // that time.
  advance(5);
  EXPECT_TRUE(card->usbSwitchImage()->isAnimating());
  // Setting the switch ends the loading frames and puts the final picture in place.
  card->setUsbSwitch(true);
  EXPECT_FALSE(card->usbSwitchImage()->isAnimating());
  EXPECT_TRUE(shows(card->usbSwitchImage()->image(), "icon_toggle_checked.png"));
  tap(*card->repeatSwitchImage());
  card->setRepeatSwitch(false);
  EXPECT_TRUE(shows(card->repeatSwitchImage()->image(), "icon_toggle_uncheck.png"));

  card->canAuthorize(false);
  EXPECT_FALSE(card->authorizeBtn()->isEnabled());
  card->canAuthorize(true);
  EXPECT_TRUE(card->authorizeBtn()->isEnabled());
  tap(*card->remoteBtn());
  // The recorder is not cleared in this test, so the list holds the three taps in order and shows
  // that setUsbSwitch, setRepeatSwitch and canAuthorize report nothing themselves.
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"usb", "repeat", "remote"}));
}

}  // namespace socket_rows_test
