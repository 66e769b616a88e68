// SPDX-License-Identifier: GPL-3.0-or-later
// The kit's keyboard: its notifications as inputs take and give up first
// responder, the test kit's own keyboard, and the multi-line text input.
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Keyboard.h"
#include "ui/kit/TextField.h"
#include "ui/kit/TextView.h"
#include "ui/kit/testing/AppHarness.h"

namespace ui::test {
namespace {

class KeyboardTest : public AppHarness {
 protected:
  void SetUp() override {
    field_ = make<TextField>(Rect(20, 100, 200, 30));
    other_ = make<TextField>(Rect(20, 140, 200, 30));
    textView_ = make<TextView>(Rect(20, 180, 200, 90));
    for (const auto& v : std::vector<ViewPtr>{field_, other_, textView_}) window().addSubview(v);
  }

  std::shared_ptr<TextField> field_;
  std::shared_ptr<TextField> other_;
  std::shared_ptr<TextView> textView_;
};

// There is one notification, with this end frame and the slide's duration.
void expectOnePost(const std::vector<platform::Notification>& posts, const Rect& end) {
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].get<Rect>(kKeyboardFrameEndUserInfoKey), end);
  EXPECT_EQ(posts[0].get<double>(kKeyboardAnimationDurationUserInfoKey), 0.25);
}

TEST_F(KeyboardTest, FocusShowsTheKeyboardAndTheLastInputLosingItHidesIt) {
  const Rect shown(0, 667 - 216, 375, 216);
  const Rect hidden(0, 667, 375, 216);

  ASSERT_TRUE(field_->becomeFirstResponder());
  expectOnePost(posted(kKeyboardWillShowNotification), shown);
  expectOnePost(posted(kKeyboardWillChangeFrameNotification), shown);
  EXPECT_EQ(posted(kKeyboardWillShowNotification)[0].get<Rect>(kKeyboardFrameBeginUserInfoKey), hidden);
  EXPECT_TRUE(posted(kKeyboardDidShowNotification).empty());  // at the end of the slide
  advance(0.25);
  expectOnePost(posted(kKeyboardDidShowNotification), shown);
  EXPECT_EQ(Keyboard::shared().frame(), shown);
  // The panel is drawn in front and lets touches through to what is behind.
  auto* panel = find<View>(window(), "keyboard");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->frame(), shown);
  EXPECT_FALSE(panel->isUserInteractionEnabled());

  // From one input to another (a text view too), the keyboard stays.
  ASSERT_TRUE(other_->becomeFirstResponder());
  ASSERT_TRUE(textView_->becomeFirstResponder());
  advance(1);
  EXPECT_EQ(posted(kKeyboardWillShowNotification).size(), 1u);
  EXPECT_TRUE(posted(kKeyboardWillHideNotification).empty());

  ASSERT_TRUE(textView_->resignFirstResponder());
  expectOnePost(posted(kKeyboardWillHideNotification), hidden);
  EXPECT_EQ(posted(kKeyboardWillChangeFrameNotification).size(), 2u);
  advance(0.25);
  expectOnePost(posted(kKeyboardDidHideNotification), hidden);
  EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(KeyboardTest, TheHeightIsTheSameOnAPad) {
  useProfile(platform::DeviceProfile::pad());
  auto field = make<TextField>(Rect(20, 100, 200, 30));
  window().addSubview(field);
  field->becomeFirstResponder();
  expectOnePost(posted(kKeyboardWillShowNotification), Rect(0, 1024 - 216, 768, 216));
  field->resignFirstResponder();
}

TEST_F(KeyboardTest, AHideBeforeTheSlideEndsCancelsTheDidShow) {
  field_->becomeFirstResponder();
  field_->resignFirstResponder();
  advance(1);
  EXPECT_TRUE(posted(kKeyboardDidShowNotification).empty());
  EXPECT_EQ(posted(kKeyboardDidHideNotification).size(), 1u);
}

TEST_F(KeyboardTest, TheTestKitKeyboardPostsTheFramesItIsGiven) {
  showKeyboard(300);
  expectOnePost(posted(kKeyboardWillShowNotification), Rect(0, 367, 375, 300));
  expectOnePost(posted(kKeyboardDidShowNotification), Rect(0, 367, 375, 300));
  changeKeyboard(250);
  const auto changes = posted(kKeyboardWillChangeFrameNotification);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].get<Rect>(kKeyboardFrameBeginUserInfoKey), Rect(0, 367, 375, 300));
  EXPECT_EQ(changes[1].get<Rect>(kKeyboardFrameEndUserInfoKey), Rect(0, 417, 375, 250));
  // An input taking focus over a shown keyboard leaves it as it is.
  field_->becomeFirstResponder();
  EXPECT_EQ(Keyboard::shared().height(), 250);
  field_->resignFirstResponder();
  EXPECT_EQ(posted(kKeyboardDidHideNotification).size(), 0u);
  advance(0.25);
  expectOnePost(posted(kKeyboardDidHideNotification), Rect(0, 667, 375, 216));
  showKeyboard(100);
  hideKeyboard();
  EXPECT_EQ(posted(kKeyboardDidHideNotification).size(), 2u);
}

// Refuses what it is told to.
class RefusingTextViewDelegate : public TextViewDelegate {
 public:
  bool begin = true;
  bool end = true;
  std::string refusedInsert = "#";
  std::vector<std::string> events;
  bool textViewShouldBeginEditing(TextView&) override { return begin; }
  void textViewDidBeginEditing(TextView&) override { events.push_back("began"); }
  bool textViewShouldEndEditing(TextView&) override { return end; }
  void textViewDidEndEditing(TextView&) override { events.push_back("ended"); }
  bool shouldChangeText(TextView&, TextRange range, const std::string& replacement) override {
    events.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length));
    return replacement != refusedInsert;
  }
  void textViewDidChange(TextView&) override { events.push_back("changed"); }
};

TEST_F(KeyboardTest, TextViewAsksItsDelegateAndSharesTheFirstResponder) {
  auto delegate = std::make_shared<RefusingTextViewDelegate>();
  textView_->setDelegate(delegate);

  delegate->begin = false;
  EXPECT_FALSE(textView_->becomeFirstResponder());
  EXPECT_TRUE(posted(kKeyboardWillShowNotification).empty());
  delegate->begin = true;

  ASSERT_TRUE(field_->becomeFirstResponder());
  ASSERT_TRUE(tap(*textView_));
  EXPECT_TRUE(textView_->isFirstResponder());
  EXPECT_FALSE(field_->isFirstResponder());
  EXPECT_EQ(TextInput::current(), textView_.get());
  EXPECT_EQ(TextField::currentFirstResponder(), nullptr);

  typeText(*textView_, "a#b");
  textView_->pressReturn();
  textView_->insertText("中");
  textView_->deleteBackward();
  EXPECT_EQ(textView_->text(), "ab\n");
  EXPECT_EQ(textView_->offeredText(), "ab\n");
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"began", "change 0+0", "changed", "change 1+0", "change 1+0", "changed",
                                      "change 2+0", "changed", "change 3+0", "changed", "change 3+1", "changed"}));

  // A refused end keeps it first responder; a field cannot take over then.
  delegate->end = false;
  EXPECT_FALSE(field_->becomeFirstResponder());
  EXPECT_TRUE(textView_->isFirstResponder());
  delegate->end = true;
  EXPECT_TRUE(field_->becomeFirstResponder());
  EXPECT_EQ(delegate->events.back(), "ended");

  // setText is not asked; the cursor goes to the end.
  textView_->setText("xy");
  EXPECT_EQ(textView_->cursorPosition(), 2);
}

TEST_F(KeyboardTest, AnInputDestroyedWhileFirstResponderHidesTheKeyboard) {
  auto field = make<TextField>(Rect(20, 300, 200, 30));
  window().addSubview(field);
  field->becomeFirstResponder();
  field->removeFromSuperview();
  field.reset();
  EXPECT_EQ(TextInput::current(), nullptr);
  EXPECT_EQ(posted(kKeyboardWillHideNotification).size(), 1u);
}

}  // namespace
}  // namespace ui::test
