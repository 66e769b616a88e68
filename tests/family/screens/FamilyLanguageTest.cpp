// SPDX-License-Identifier: GPL-3.0-or-later
// The family tab and the chat in the chosen application language: in
// English the group and chat pages, the chat's rows, input and alerts show
// no Chinese word; in simplified Chinese they show the Chinese texts the screens are written in.
#include "tests/family/screens/ChatScreenFixture.h"

#include <algorithm>

#include "family/screens/FamilyManagerViewController.h"
#include "family/screens/GroupViewController.h"
#include "platform/Strings.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/Storyboard.h"

namespace family_screens {
namespace {

class FamilyLanguageTest : public ChatScreenTest {
 protected:
  void TearDown() override {
    platform::setLanguage("en");
    ChatScreenTest::TearDown();
  }
  static bool holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

struct Row {
  const char* code;
  std::vector<const char*> tab;   // shown on the family tab
  const char* me;                 // the name over own messages
  const char* blank;              // the alert for a blank message
};

const std::vector<Row> kRows = {
    {"en", {"Chats", "Groups", "3 members"}, "Me", "Cannot send an empty message"},
    {"zh-Hans", {"聊天", "群组", "共3人"}, "我", "不能发送空白消息"},
};

TEST_F(FamilyLanguageTest, TheFamilyTabSpeaksTheChosenLanguage) {
  server_.setDefault(kBase + "quarrent/loadFamiliesByUserId", ok(Json::array({familyGroup()})));
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.code);
    ASSERT_TRUE(platform::setLanguage(row.code));
    auto tab = std::dynamic_pointer_cast<FamilyManagerViewController>(
        ui::Storyboard::make("FamilyManagerViewController"));
    ASSERT_TRUE(tab);
    show(tab);
    ASSERT_TRUE(waitFor([&] {
      auto groups = tab->groupViewController()->groups();
      return groups && !groups->empty() && tab->groupViewController()->tableView()->numberOfRowsInSection(0) == 1;
    }));
    const auto texts = testing_support::shownTexts(window());
    for (const char* sample : row.tab) EXPECT_TRUE(holds(texts, sample)) << sample;
    if (std::string(row.code) == "en") {
      EXPECT_EQ(testing_support::hanTexts(window()), std::vector<std::string>{});
    }
  }
}

TEST_F(FamilyLanguageTest, TheChatSpeaksTheChosenLanguage) {
  const uint64_t t = now() - 3600000;
  stored("ann", "first", t);
  stored("me", "mine", t + 360001);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.code);
    ASSERT_TRUE(platform::setLanguage(row.code));
    openChat();
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(cell(1)->nameLabel()->text(), row.me);
    if (std::string(row.code) == "en") {
      EXPECT_EQ(testing_support::hanTexts(window()), std::vector<std::string>{});
    }
    // A blank message: the alert.
    auto& input = *chat_->textInput()->internalTextView();
    typeText(input, "  \n");
    settle();
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->message(), row.blank);
    ASSERT_TRUE(answerAlert(0));
    EXPECT_EQ(rows(), 2);
  }
}

}  // namespace
}  // namespace family_screens
