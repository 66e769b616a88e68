// SPDX-License-Identifier: GPL-3.0-or-later
// The appliance type and layout template a self-made remote starts from.
#include <gtest/gtest.h>

#include "model/MVRemoteUtil.h"
#include "remote/DIYTypeChoice.h"
#include "store/StoreFixture.h"

namespace {

using remote::DIYTypeChoice;

using DIYTypeChoiceTest = store_test::StoreTest;

TEST_F(DIYTypeChoiceTest, TwelveTypesWithTheirMachineTypes) {
  DIYTypeChoice choice;
  std::vector<std::pair<std::string, int32_t>> rows;
  // Kept as a list and not a map, because the order counts too: a type is chosen by its row.
  for (const auto& row : choice.remoteTypeList()) rows.emplace_back(row.name, row.key);
  const std::vector<std::pair<std::string, int32_t>> expected{
      {"TV", 1},      {"Air Cond", 2},  {"Fan", 3},       {"Projector", 4}, {"STB", 5},  {"DVD", 6},
      {"Camera", 7},  {"IR Switch", 8}, {"Amplifier", 9}, {"IPTV", 10},     {"Box", 11}, {"Other", -1}};
  EXPECT_EQ(rows, expected);
  // A new choice starts on the first type and its first template, so there is a valid pair before
  // the user picks anything.
  EXPECT_EQ(choice.selectTypeIndex(), 0);
  EXPECT_EQ(choice.selectTemplateIndex(), 0);
  EXPECT_EQ(choice.typeName(), "TV");
  ASSERT_TRUE(choice.chosenTemplate());
  EXPECT_EQ(choice.chosenTemplate()->_machineType, 1);
}

TEST_F(DIYTypeChoiceTest, ChoosingATypeResetsTheTemplateToItsFirst) {
  // A type whose templates were all taken out of the store.
  ASSERT_TRUE(store()->db()->execute("DELETE FROM tb_controller_model WHERE machineType=7"));
  DIYTypeChoice choice;
  // Rows count from 0 and are not machine types: row 1 has machine type 2.
  ASSERT_TRUE(choice.chooseType(1));  // Air Cond
  ASSERT_TRUE(choice.remoteTemplateList());
  ASSERT_GE(choice.remoteTemplateList()->size(), 2u);
  // Moves off the first template, so that the return to index 0 when Fan is chosen next can be
  // seen.
  ASSERT_TRUE(choice.chooseTemplate(1));
  EXPECT_EQ(choice.chosenTemplate(), (*choice.remoteTemplateList())[1]);

  struct Case {
    const char* name;
    // Signed, so that a negative row can be passed.
    std::ptrdiff_t row;
    bool chosen;
    std::ptrdiff_t templateIndex;
    bool hasTemplate;
  };
  // The rows run in order on one choice object, each starting from what the row before left. The
  // two refused rows follow the type without templates, so no template is chosen after them
  // either.
  const std::vector<Case> cases{
      {"Fan", 2, true, 0, true},
      {"a type without templates", 6, true, DIYTypeChoice::kNotFound, false},
      {"a row past the list chooses nothing", 12, false, DIYTypeChoice::kNotFound, false},
      {"a negative row chooses nothing", -1, false, DIYTypeChoice::kNotFound, false},
      {"Other", 11, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(choice.chooseType(c.row), c.chosen);
    EXPECT_EQ(choice.selectTemplateIndex(), c.templateIndex);
    EXPECT_EQ(static_cast<bool>(choice.chosenTemplate()), c.hasTemplate);
    EXPECT_EQ(static_cast<bool>(choice.remoteTemplateList()), c.hasTemplate);
    EXPECT_EQ(choice.templateName().empty(), !c.hasTemplate);
    // The number of names is the first index past the last template, so it has to be refused.
    EXPECT_FALSE(choice.chooseTemplate(static_cast<std::ptrdiff_t>(choice.templateNames().size())));
  }
  // The loop ended on "Other", whose machine type is -1 rather than its row number, 11. It still
  // has a template of its own.
  EXPECT_EQ(choice.machineType(), -1);
  EXPECT_EQ(choice.chosenTemplate()->_id, std::optional<std::string>(MVRemoteUtil::kOtherTemplateId));
  EXPECT_EQ(choice.templateName(), "Other Layout");
}

}  // namespace
