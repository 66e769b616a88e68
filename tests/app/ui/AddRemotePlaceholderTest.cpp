// SPDX-License-Identifier: GPL-3.0-or-later
// The add-remote placeholder's ways to the finding screens: the remote search,
// and a TV match over every brand, with the choice it leaves in the store
// for the match screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "model/MVBrand.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

class AddRemotePlaceholderTest : public ui::test::AppHarness {
 protected:
  // The store is one shared object for the whole process, so it is reset before it opens the
  // databases; otherwise a choice left by an earlier test would still be in it.
  void SetUp() override {
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
    // The screens it leads to stand in here: only the way there is looked at.
    for (const char* id : {"search_remote", "Match"})
      ui::Storyboard::registerScene("remote", id, [id] { return ui::make<ui::PlaceholderViewController>(id, "remote"); });
  }
  // The screens go first and the loop runs dry, so that no controller or queued work still uses
  // the store when it is reset.
  void TearDown() override {
    window().setRootViewController(nullptr);
    loop().runUntilIdle();
    MVDataManager::resetForTesting();
  }
  std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }
};

TEST_F(AddRemotePlaceholderTest, ButtonsLeadToTheFindingScreens) {
  struct Row {
    const char* button;
    const char* pushed;
  };
  const std::vector<Row> rows{{"Search remote", "placeholder:search_remote"}, {"Match a TV", "placeholder:Match"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.button);
    // Each row gets a new screen and a new stack, so the second row again expects two entries and
    // not the first row's push as well.
    auto add = ui::Storyboard::instantiate("remote", "add_remote");
    setRoot(ui::make<ui::NavigationController>(add));
    auto* button = ui::test::findButton(*add->view(), row.button);
    ASSERT_TRUE(button);
    ASSERT_TRUE(tap(*button));
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:add_remote", row.pushed}));
  }
}

TEST_F(AddRemotePlaceholderTest, MatchATvChoosesEveryTvBrand) {
  // Each value differs from the one expected after the tap (2 against 1, "Gree" against "All", 1
  // against 0), so a field the button leaves alone fails the test.
  store()->setMachineType(2);
  store()->brandName = std::string("Gree");
  store()->brandNumbers = {"x"};
  store()->brandMatchType = 1;
  // The expected numbers come from the store's own list for type 1, in its order, since the
  // vectors are compared element by element. Brands with a missing or empty number are left out.
  std::vector<std::string> numbers;
  for (const auto& brand : store()->getBrandList(1))
    if (brand->_brand_number && !brand->_brand_number->empty()) numbers.push_back(*brand->_brand_number);
  ASSERT_GT(numbers.size(), 1u) << "the shipped database lists TV brands";

  auto add = ui::Storyboard::instantiate("remote", "add_remote");
  setRoot(ui::make<ui::NavigationController>(add));
  ASSERT_TRUE(tap(*ui::test::findButton(*add->view(), "Match a TV")));
  settle();
  EXPECT_EQ(store()->machineType, 1);
  EXPECT_EQ(store()->brandName, "All");
  EXPECT_EQ(store()->brandNumbers, numbers);
  EXPECT_EQ(store()->brandMatchType, 0);
}

}  // namespace
