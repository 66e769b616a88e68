// SPDX-License-Identifier: GPL-3.0-or-later
// The chat's alert for a blank message holds the window until it is
// answered: Return held down under it opens no second alert, and what is
// typed meanwhile neither enters the message nor is sent.
#include "tests/family/screens/ChatScreenFixture.h"

namespace family_screens {
namespace {

class ChatAlertHoldsTest : public ChatScreenTest {
 protected:
  int alertsShown() {
    int n = 0;
    for (const auto& overlay : window().overlays())
      if (std::dynamic_pointer_cast<ui::AlertView>(overlay)) ++n;
    return n;
  }
};

TEST_F(ChatAlertHoldsTest, ReturnUnderTheBlankMessageAlertOpensNoSecondAndSendsNothing) {
  openChat();
  auto& input = *chat_->textInput()->internalTextView();
  ASSERT_TRUE(tap(input));
  typeKeys("  ");
  pressKey("Return");
  ASSERT_EQ(alertsShown(), 1);
  EXPECT_EQ(frontAlert()->message(), "不能发送空白消息");
  EXPECT_FALSE(input.isFirstResponder()) << "the keyboard left the message field";
  const std::string shown = chat_->textInput()->text();

  // Return again (and held down), then a message typed and sent.
  for (int i = 0; i < 3; ++i) pressKey("Return");
  typeKeys("hello");
  pressKey("Return");
  settle();
  EXPECT_EQ(alertsShown(), 1) << "one alert, answered by one OK";
  EXPECT_EQ(chat_->textInput()->text(), shown) << "the field took no text";
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(storedTexts().empty()) << "nothing sent";

  ASSERT_TRUE(answerAlert("确定"));
  settle();
  EXPECT_EQ(alertsShown(), 0);
  // The field has the keyboard back: the message goes as typed.
  EXPECT_TRUE(input.isFirstResponder());
  pressKey("Ctrl+A");
  typeKeys("hello");
  pressKey("Return");
  ASSERT_TRUE(waitFor([&] { return rows() == 1; }));
  EXPECT_EQ(storedTexts(), std::vector<std::string>{"hello"});
  EXPECT_EQ(alertsShown(), 0);
}

}  // namespace
}  // namespace family_screens
