// SPDX-License-Identifier: GPL-3.0-or-later
// Feedback: the checks in order, the category picker, the suggestion sent to
// the user server and the screen's answers to success and failure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "account/screens/AccountScreenFixture.h"
#include "account/screens/AdviseViewController.h"
#include "platform/DeviceProfile.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/HQActionSheetStringPicker.h"

namespace {

using namespace account_screens;

// This path keys the canned reply, the hold and release and the sentTo lookup, so it has to equal
// the path the screen posts to.
const std::string kSuggestPath = kUserBase + "general/suggest";

// Each test starts logged in with the feedback screen on the stack. The helpers work on whatever
// screen_ points to at the time, so a test may put a fresh screen there and go on using them.
class FeedbackScreenTest : public AccountScreenTest {
 protected:
  // The login comes before the screen is made, and its id "u-17" is the userId expected in the
  // request later. If the cast gives null, the assertion leaves SetUp before showOnStack, and
  // googletest then skips the test body.
  void SetUp() override {
    AccountScreenTest::SetUp();
    auto user = std::make_shared<MVUser>();
    user->_id = "u-17";
    user->_email = "ann@example.org";
    user->_token = "tok-17";
    EXPECT_TRUE(store().login(user));
    screen_ = std::dynamic_pointer_cast<AdviseViewController>(ui::Storyboard::instantiate("more", "feedback"));
    ASSERT_TRUE(screen_) << "\"feedback\" of \"more\" is not the feedback screen";
    showOnStack(screen_);
  }

  // Chooses the category row through the picker, as a user would.
  void chooseCategory(int row) {
    // A failed ASSERT here only returns from this helper; the calling test carries on with no
    // category chosen.
    ASSERT_TRUE(tap(*screen_->categoryButton()));
    settle();
    auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
    ASSERT_TRUE(picker && picker->pickerView());
    // The position in this list is the number that goes out as suggestType: row 1 is "Need remote
    // code" and is sent as 1. Reordering the list changes what the server is told.
    EXPECT_EQ(*picker->data(), (std::vector<std::string>{"APP optimization tips", "Need remote code", "Other"}));
    EXPECT_EQ(picker->pickerView()->selectedRowInComponent(0), 0);
    // The picker opens on row 0, so that row needs no spin before "Done".
    if (row != 0) spin(*picker->pickerView(), 0, row);
    ASSERT_TRUE(tap(*picker->doneButton()));
    settle();
  }
  void fill(const std::string& title, const std::string& detail) {
    typeText(*screen_->titleField(), title);
    pressReturn(*screen_->titleField());
    // With an empty detail the view is never tapped, so it never starts editing and keeps its
    // placeholder.
    if (!detail.empty()) {
      ASSERT_TRUE(tap(*screen_->detailView()));
      typeText(*screen_->detailView(), detail);
    }
    // Ends editing by calling the recognizer's action directly, so a submit that follows starts
    // with no field being edited.
    screen_->tapAction();
    settle();
  }
  // Toasts are looked up in the navigation controller's view, not in the screen's own.
  std::vector<std::string> shownToasts() { return toasts(*nav_->view()); }

  std::shared_ptr<AdviseViewController> screen_;
};

TEST_F(FeedbackScreenTest, ChecksComeInOrderAndNothingIsSentUntilAllPass) {
  EXPECT_EQ(screen_->title(), "Advices/Feedback");
  EXPECT_EQ(screen_->detailView()->text(), "Enter your comment");
  saveSnapshot("feedback-empty.png");
  struct Case {
    const char* name;
    std::string title;
    std::string detail;  // "" leaves the placeholder
    int category;        // -1: none chosen
    const char* toast;
  };
  // The first row fails on title, detail and category together and still gets the title's toast,
  // which shows that the title is checked first. Each later row breaks just one rule, so its toast
  // can come from that check alone.
  const std::vector<Case> cases = {
      {"a title of spaces", "   ", "", -1, "Title can't be empty"},
      {"a title of spaces before all else", "  \n ", "text", 1, "Title can't be empty"},
      {"the placeholder as detail", "Hi", "", 1, "Content can't be empty"},
      {"no category", "Hi", "Please add codes", -1, "Please select a category"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh screen for each row keeps the texts and category of the row before from satisfying a
    // check.
    screen_ = ui::make<AdviseViewController>();
    showOnStack(screen_);
    if (c.category >= 0) chooseCategory(c.category);
    fill(c.title, c.detail);
    screen_->buttonSubmit();
    EXPECT_EQ(shownToasts(), std::vector<std::string>{c.toast});
    // Waits until the toast has gone; otherwise the next row could find this one's toast beside
    // its own.
    advance(2.5);
    EXPECT_TRUE(shownToasts().empty());
  }
  // Gives a request queued by mistake the chance to reach the server before the count is read.
  runUntilIdle();
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(FeedbackScreenTest, TheSuggestionGoesOutAndSuccessClosesTheScreenLater) {
  server_.enqueue(kSuggestPath, result(0));
  // "Cancel" changes nothing.
  ASSERT_TRUE(tap(*screen_->categoryButton()));
  settle();
  // Cancelling must leave both the stored choice and the field's text unset, not take the row the
  // picker happened to open on.
  ASSERT_TRUE(tap(*ui::HQActionSheetStringPicker::sharedPickerView()->cancelButton()));
  settle();
  EXPECT_EQ(screen_->selectedCategory(), AdviseViewController::kNoCategory);
  EXPECT_EQ(screen_->categoryField()->text(), "");
  // The category field opens no keyboard.
  EXPECT_FALSE(screen_->categoryField()->becomeFirstResponder());

  chooseCategory(1);
  EXPECT_EQ(screen_->categoryField()->text(), "Need remote code");
  // Blanks and line breaks at both ends are there to be trimmed: the request must carry "Codes
  // wanted" and "My old TV", with the inner spaces kept.
  fill("  Codes wanted ", "\nMy old TV\n");
  // The answer waits until the spinner was looked at.
  server_.hold(kSuggestPath);
  ASSERT_TRUE(tap(*screen_->submitButton()));
  EXPECT_TRUE(spinnerShown(*nav_->view()));
  server_.release(kSuggestPath);
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"Submit success"});
  EXPECT_FALSE(spinnerShown(*nav_->view()));
  const auto sent = sentTo(kSuggestPath);
  // Exactly one post is expected, and the fatal check also guards the sent[0] reads below.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["app_version"], 316);
  EXPECT_EQ(sent[0]["userId"], "u-17");
  // The key is spelled "tittle" in the request itself, so the spelling here has to follow it.
  EXPECT_EQ(sent[0]["tittle"], "Codes wanted");
  EXPECT_EQ(sent[0]["suggestType"], 1);
  EXPECT_EQ(sent[0]["details"], "My old TV");
  // The value of "dev" is left open; the "" default makes a missing key fail the same way as an
  // empty one.
  EXPECT_FALSE(sent[0].value("dev", "").empty());
  saveSnapshot("feedback-sent.png");

  // The screen must still be on top after 2.1 seconds and gone after 0.2 more, which leaves the
  // success toast time to be read.
  advance(2.1);
  EXPECT_EQ(nav_->topViewController(), screen_);
  advance(0.2);
  settle();
  EXPECT_NE(nav_->topViewController(), screen_);
}

TEST_F(FeedbackScreenTest, AFailedPostKeepsTheTexts) {
  // A result other than 0 counts as a failure, even though the server did answer.
  server_.enqueue(kSuggestPath, result(1));
  chooseCategory(2);
  fill("Title", "Body");
  screen_->buttonSubmit();
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"Submit failed"});
  EXPECT_FALSE(spinnerShown(*nav_->view()));
  // Three seconds is longer than the 2.3 after which a success has closed the screen, so a close
  // scheduled by mistake would show here.
  advance(3);
  settle();
  EXPECT_EQ(nav_->topViewController(), screen_);
  EXPECT_EQ(screen_->titleField()->text(), "Title");
  EXPECT_EQ(screen_->detailView()->text(), "Body");
  EXPECT_EQ(screen_->categoryField()->text(), "Other");
}

TEST_F(FeedbackScreenTest, TheKeyboardScrollsTheDetailClearAndATapEndsEditing) {
  useProfile(platform::DeviceProfile::smallPhone());
  useOnScreenKeyboard(ui::kKeyboardHeight);
  // The screen is made anew after the profile is set, so that it is laid out for the small phone
  // and not for the one SetUp used.
  screen_ = ui::make<AdviseViewController>();
  showOnStack(screen_);
  // The recognizer is enabled only while the detail is being edited; the checks follow it off, on
  // and off again.
  EXPECT_FALSE(screen_->tapRecognizer()->isEnabled());
  ASSERT_TRUE(tap(*screen_->detailView()));
  EXPECT_TRUE(screen_->detailView()->isEditing());
  EXPECT_TRUE(screen_->tapRecognizer()->isEnabled());
  // The placeholder gives way to typing.
  EXPECT_EQ(screen_->detailView()->text(), "");
  settle();
  // The detail's bottom (124 + 64 + 180) lies 16 points below the keyboard's top (568 - 216).
  EXPECT_DOUBLE_EQ(screen_->scrollView()->contentOffset().y, 26);
  screen_->tapAction();
  hideKeyboard();
  settle();
  EXPECT_FALSE(screen_->detailView()->isEditing());
  EXPECT_FALSE(screen_->tapRecognizer()->isEnabled());
  EXPECT_DOUBLE_EQ(screen_->scrollView()->contentOffset().y, 0);
  // Nothing typed: the placeholder is back.
  EXPECT_EQ(screen_->detailView()->text(), "Enter your comment");
}

}  // namespace
