// SPDX-License-Identifier: GPL-3.0-or-later
// The settings in English: every row of the menu and the advanced settings
// show no Chinese word; in simplified Chinese the menu shows the Chinese
// texts it is written in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/SettingsFixture.h"
#include "platform/Strings.h"
#include "support/qt/ShownTexts.h"

namespace settings_test {
namespace {

class SettingsLanguageTest : public SettingsTest {
 protected:
  void TearDown() override {
    platform::setLanguage("en");
    SettingsTest::TearDown();
  }
};

TEST_F(SettingsLanguageTest, TheMenuAndTheAdvancedSettingsSpeakTheChosenLanguage) {
  struct Row {
    const char* code;
    const char* account;  // the first row's title
    int32_t index;        // the interface language's index, as chosen in the menu
  };
  for (const Row& row : {Row{"en", "Account", 2}, Row{"zh-Hans", "账户", 0}}) {
    SCOPED_TRACE(row.code);
    ASSERT_TRUE(platform::setLanguage(row.code));
    // The app speaks the language the user chose: the language row names it
    // in its own words.
    store()->uiCurLang = row.index;
    const bool english = std::string(row.code) == "en";
    openMenu();
    EXPECT_EQ(title(MoreTableViewController::kAccount), row.account);
    if (!english) continue;
    for (int item = 0; item < MoreTableViewController::kItemCount; ++item) {
      SCOPED_TRACE(item);
      EXPECT_FALSE(testing_support::hasHan(title(item))) << title(item);
      EXPECT_FALSE(testing_support::hasHan(detail(item))) << detail(item);
    }
    EXPECT_EQ(testing_support::hanTexts(window()), std::vector<std::string>{});
    tapItem(MoreTableViewController::kAdvancedSettings);
    EXPECT_EQ(testing_support::hanTexts(window()), std::vector<std::string>{});
    backToMenu();
  }
}

}  // namespace
}  // namespace settings_test
