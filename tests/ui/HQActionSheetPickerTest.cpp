// SPDX-License-Identifier: GPL-3.0-or-later
// The bottom-sheet pickers: sheet and button frames, wheels for missing,
// empty and out-of-range data, one caller at a time, and the date wheel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"
#include "ui/widgets/HQActionSheetDatePicker.h"
#include "ui/widgets/HQActionSheetStringPicker.h"

namespace {

using ui::HQActionSheetStringPicker;
using ui::Rect;

// Collects what a string picker reports through its done callback. The count is kept beside the
// values, so a test can tell a callback that never came from one that came twice.
struct Done {
  int calls = 0;
  // No row of the tests uses this index, so it shows at once when the callback has not run. Zero
  // would look like a real choice.
  long index = -99;
  std::optional<std::string> text;
};

// Shortens the calls that show a string picker, and tells whether a picker is on screen.
class PickerTest : public ui::test::AppHarness {
 protected:
  // The done callback keeps a reference to the caller's record, so that record must outlive any
  // tap on the picker. The cancel counter is optional: with a null pointer, cancelling is simply
  // not counted.
  std::shared_ptr<HQActionSheetStringPicker> strings(std::optional<std::string> title,
                                                     std::optional<std::vector<std::string>> rows, long initial,
                                                     Done& done, int* cancels = nullptr) {
    return HQActionSheetStringPicker::showWithTitle(
        std::move(title), std::move(rows), initial, "OK", "Cancel",
        [&done](HQActionSheetStringPicker&, long index, std::optional<std::string> text) {
          ++done.calls;
          done.index = index;
          done.text = std::move(text);
        },
        [cancels](HQActionSheetStringPicker&) {
          if (cancels) ++*cancels;
        });
  }
  // A shown picker lies directly in the window, so its superview decides. One nested deeper would
  // count as not shown.
  bool onScreen(const ui::View& v) { return v.superview() == &window(); }
};

// The sheet is 270 high at the bottom of the screen. A title takes 44 points, the wheel 176, and
// the buttons sit at 44 + 176 = 220 even without a title. Three gaps of 10 give the button width:
// (375 - 30) / 2 = 172.5, which puts Done at 10 + 172.5 + 10 = 192.5. On a width of 320 the same
// sum gives 145 and 165.
TEST_F(PickerTest, SheetAndButtonFrames) {
  struct Row {
    const char* name;
    platform::DeviceProfile profile;
    bool title;
    double wheelTop, buttonWidth, doneX;
  };
  const std::vector<Row> rows{
      {"375 with title", platform::DeviceProfile::phone(), true, 44, 172.5, 192.5},
      {"320 with title", platform::DeviceProfile::smallPhone(), true, 44, 145, 165},
      {"375 without title", platform::DeviceProfile::phone(), false, 0, 172.5, 192.5},
  };
  for (const auto& row : rows) {
    // The profile is set before the picker is made, because the sheet takes its frame from the
    // screen size it is created on.
    useProfile(row.profile);
    Done done;
    auto picker = HQActionSheetStringPicker::initWithTitle(row.title ? std::optional<std::string>("Pick") : std::nullopt,
                                                           std::vector<std::string>{"a", "b"}, 0, "OK", "Cancel",
                                                           {}, {});
    EXPECT_EQ(picker->containerView()->frame(), Rect(0, row.profile.height - 270, row.profile.width, 270)) << row.name;
    EXPECT_EQ(picker->pickerView()->frame(), Rect(0, row.wheelTop, row.profile.width, 176)) << row.name;
    EXPECT_EQ(picker->cancelButton()->frame(), Rect(10, 220, row.buttonWidth, 40)) << row.name;
    EXPECT_EQ(picker->doneButton()->frame(), Rect(row.doneX, 220, row.buttonWidth, 40)) << row.name;
    EXPECT_EQ(picker->titleLabel() != nullptr, row.title) << row.name;
    // Making the picker with initWithTitle() is enough to put it in the window, with no separate
    // call to show it. That is why each row ends by hiding it.
    EXPECT_TRUE(onScreen(*picker)) << row.name;
    picker->hide();
  }
}

TEST_F(PickerTest, LongButtonCaptionsShowAllTheirWords) {
  for (const auto& profile : {platform::DeviceProfile::phone(), platform::DeviceProfile::smallPhone()}) {
    SCOPED_TRACE(profile.width);
    useProfile(profile);
    auto picker = HQActionSheetStringPicker::showWithTitle(std::nullopt, std::vector<std::string>{"Living room"}, 0,
                                                           "OK", "Add an air conditioner remote", {}, {});
    settle();
    // The helper lists the texts that do not fit their labels, so an empty list means that nothing
    // was cut. Comparing with a list, not just a flag, prints the offending words on failure.
    EXPECT_EQ(testing_support::cutTexts(*picker), std::vector<std::string>{});
    picker->hide();
    settle();
  }
  // The socket's thermostat offers the remotes with "Add an air conditioner
  // remote" beside OK: whole in every table's words, not cut at a small size.
  std::vector<std::string> codes;
  // The languages are read from the folder, so a newly added table is tested without a change
  // here. The file name without its extension is the language code: "en.json" gives "en".
  for (const auto& entry : std::filesystem::directory_iterator(MORVEK_SOURCE_DIR "/resources/strings"))
    if (entry.path().extension() == ".json") codes.push_back(entry.path().stem().string());
  // Guards against a loop that passes because it found few tables or none.
  ASSERT_GE(codes.size(), 21u);
  useProfile(platform::DeviceProfile::phone());
  for (const auto& code : codes) {
    // The lookups below use the current language. If the switch failed, the words of the previous
    // table would be tested again under the wrong name, so the test stops instead.
    ASSERT_TRUE(platform::setLanguage(code));
    const std::string add = platform::localized("新增空调遥控器");
    SCOPED_TRACE(code + ": " + add);
    auto picker = HQActionSheetStringPicker::showWithTitle(std::nullopt, std::vector<std::string>{"AC 680"}, 0,
                                                           platform::localized("OK"), add, {}, {});
    settle();
    EXPECT_EQ(testing_support::cutTexts(*picker), std::vector<std::string>{});
    // A second check, on the lines as drawn: a label that shortens its text ends it with an
    // ellipsis. The long caption is on the cancel button, so its label is the one looked at.
    for (const auto& line : picker->cancelButton()->titleLabel()->drawnLines())
      EXPECT_EQ(line.find("\u2026"), std::string::npos) << line;
    picker->hide();
    settle();
  }
  // The loop leaves the last table's language in force, so it is set back here.
  platform::setLanguage("en");
}

// What the wheel shows and what Done reports are separate. An untouched wheel hands back the
// caller's initial index as it was given, even when no row matches: with two rows and index 7 the
// wheel rests on row 1, yet Done reports 7 and no text. Once the wheel is spun, the chosen row and
// its text are reported.
TEST_F(PickerTest, DoneReportsIndexAndTextTable) {
  struct Row {
    const char* name;
    std::optional<std::vector<std::string>> rows;
    long initial;
    int spinTo;  // -1: leave the wheel
    bool wheel;
    // The row at which the wheel stands before it is spun, held within the list: 7 of two rows
    // becomes 1, and -2 becomes 0. An empty list has no row, hence -1.
    int shownRow;
    long index;
    std::optional<std::string> text;
  };
  const std::vector<Row> rows{
      {"spun", std::vector<std::string>{"a", "b", "c"}, 0, 2, true, 0, 2, "c"},
      {"empty list", std::vector<std::string>{}, 3, -1, true, -1, 3, std::nullopt},
      {"no list", std::nullopt, 4, -1, false, -1, 4, std::nullopt},
      {"index past the list", std::vector<std::string>{"a", "b"}, 7, -1, true, 1, 7, std::nullopt},
      {"negative index", std::vector<std::string>{"a", "b"}, -2, -1, true, 0, -2, std::nullopt},
  };
  for (const auto& row : rows) {
    Done done;
    auto picker = strings("Pick", row.rows, row.initial, done);
    // A missing list gives no wheel at all, while an empty list gives one that cannot be turned.
    // The test has to stop on a mismatch, because the lines below use the pointer.
    ASSERT_EQ(picker->pickerView() != nullptr, row.wheel) << row.name;
    if (row.wheel) {
      EXPECT_EQ(picker->pickerView()->selectedRowInComponent(0), row.shownRow) << row.name;
      EXPECT_EQ(picker->pickerView()->isUserInteractionEnabled(), row.rows && !row.rows->empty()) << row.name;
    }
    // Spinning comes before the tap on Done, as Done reports the choice standing at that moment
    // and then takes the picker off the screen.
    if (row.spinTo >= 0) spin(*picker->pickerView(), 0, row.spinTo);
    ASSERT_TRUE(tap(*picker->doneButton())) << row.name;
    EXPECT_EQ(done.calls, 1) << row.name;
    EXPECT_EQ(done.index, row.index) << row.name;
    EXPECT_EQ(done.text, row.text) << row.name;
    EXPECT_FALSE(onScreen(*picker)) << row.name;
  }
}

// Both calls return the same picker, so the second call's callbacks take the place of the first's.
// Cancelling therefore raises the second counter from 0 to 1 and leaves the first at 0.
TEST_F(PickerTest, SecondCallSilencesTheFirstAndOutsideTapCallsNothing) {
  Done first, second;
  int firstCancels = 0, secondCancels = 0;
  auto a = strings("One", std::vector<std::string>{"a"}, 0, first, &firstCancels);
  auto b = strings("Two", std::vector<std::string>{"x", "y"}, 1, second, &secondCancels);
  EXPECT_EQ(a, b);  // the shared picker
  ASSERT_TRUE(tap(*b->cancelButton()));
  EXPECT_EQ(firstCancels, 0);
  EXPECT_EQ(secondCancels, 1);
  strings("Three", std::vector<std::string>{"x"}, 0, second, &secondCancels);
  // The point is near the top left corner, above the sheet, which covers the lowest 270 points. A
  // touch there closes the picker without a callback, so the cancel count stays at the 1 from
  // before.
  tapAt(ui::Point{5, 5});
  EXPECT_FALSE(onScreen(*b));
  EXPECT_EQ(secondCancels, 1);
  EXPECT_EQ(second.calls, 0);
  EXPECT_EQ(first.calls, 0);
}

// Supplies two columns, of 3 and 5 rows, and records what it is told. The origins are kept as bare
// pointers just to compare identity; the test owns the view.
class Columns final : public ui::HQActionSheetCustomPickerDelegate {
 public:
  Columns(bool answersSuccess) : answersSuccess_(answersSuccess) {}
  int numberOfComponents(ui::PickerView&) override { return 2; }
  int numberOfRows(ui::PickerView&, int component) override { return component == 0 ? 3 : 5; }
  // Reads the wheel at the moment of the call. The test expects the initial selections here, so
  // they must be applied to the wheel before the delegate is asked to configure it.
  void actionSheetPicker(ui::HQActionSheetCustomPicker&, ui::PickerView& wheel) override {
    configuredRows = {wheel.selectedRowInComponent(0), wheel.selectedRowInComponent(1)};
  }
  void actionSheetPickerDidSucceed(ui::HQActionSheetCustomPicker&, const ui::ViewPtr& origin) override {
    // With the flag off, the success call leaves no trace, and the picker must still close on
    // Done.
    if (answersSuccess_) succeeded.push_back(origin.get());
  }
  void actionSheetPickerDidCancel(ui::HQActionSheetCustomPicker&, const ui::ViewPtr& origin) override {
    cancelled.push_back(origin.get());
  }
  std::vector<int> configuredRows;
  std::vector<ui::View*> succeeded, cancelled;

 private:
  bool answersSuccess_;
};

TEST_F(PickerTest, CustomPickerSelectionsAndDelegate) {
  auto origin = std::make_shared<ui::View>();
  auto delegate = std::make_shared<Columns>(true);
  // The first column has rows 0 to 2, so 9 becomes 2. The second has rows 0 to 4, so its 2 stays.
  auto picker = ui::HQActionSheetCustomPicker::showPickerWithTitle("Pick", delegate, std::vector<long>{9, 2}, "OK",
                                                                   "Cancel", origin);
  EXPECT_EQ(delegate->configuredRows, (std::vector<int>{2, 2}));  // the row outside column 0 is clamped
  ASSERT_TRUE(tap(*picker->doneButton()));
  EXPECT_EQ(delegate->succeeded, std::vector<ui::View*>{origin.get()});

  auto silent = std::make_shared<Columns>(false);  // a delegate that offers no success operation
  picker = ui::HQActionSheetCustomPicker::showPickerWithTitle(std::nullopt, silent, std::nullopt, "OK", "Cancel",
                                                              origin);
  ASSERT_TRUE(tap(*picker->doneButton()));
  EXPECT_FALSE(onScreen(*picker));
  EXPECT_TRUE(silent->succeeded.empty());
  EXPECT_EQ(delegate->succeeded.size(), 1u);  // the earlier delegate hears nothing
}

// Three pickers share one recording callback, so the reported dates pile up: index 0 is the spun
// date, 1 the present moment and 2 the date held to the earliest limit.
TEST_F(PickerTest, DatePickerReportsTheSpunDateOrThePresent) {
  using namespace std::chrono;
  // The time comes from the harness's virtual clock, so it does not run on while the test works.
  const Date now = platform::mainQueue().now();
  std::vector<Date> reported;
  auto record = [&](ui::HQActionSheetDatePicker&, Date d) { reported.push_back(d); };
  auto picker = ui::HQActionSheetDatePicker::showPickerWithTitle("When", ui::DatePicker::Mode::DateAndTime,
                                                                 now + hours(1), std::nullopt, std::nullopt, "OK",
                                                                 "Cancel", record, {});
  // Thirty hours is a day and six hours, so both the day and the time differ from the initial
  // date, one hour ahead. It is cut to the minute, and so is the reported value it is compared
  // with below.
  const Date spun = floor<minutes>(now + hours(30));
  picker->pickerView()->userPicked(spun);
  ASSERT_TRUE(tap(*picker->doneButton()));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], picker->pickerView()->date());
  EXPECT_EQ(floor<minutes>(reported[0]), spun);

  // Without a date: the present moment, clamped into the limits.
  picker = ui::HQActionSheetDatePicker::showPickerWithTitle("When", ui::DatePicker::Mode::Date, std::nullopt,
                                                            std::nullopt, std::nullopt, "OK", "Cancel", record, {});
  ASSERT_TRUE(tap(*picker->doneButton()));
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], picker->pickerView()->date());
  EXPECT_LE(std::chrono::abs(reported[1] - now), minutes(1));
  // The limit lies two days ahead, so the present moment is too early and has to be raised to it.
  // The comparison allows a minute for seconds the wheel may drop.
  const Date earliest = now + hours(48);
  picker = ui::HQActionSheetDatePicker::showPickerWithTitle("When", ui::DatePicker::Mode::Date, std::nullopt, earliest,
                                                            std::nullopt, "OK", "Cancel", record, {});
  ASSERT_TRUE(tap(*picker->doneButton()));
  EXPECT_GE(reported[2], earliest - minutes(1));
}

}  // namespace
