// SPDX-License-Identifier: GPL-3.0-or-later
// The application's orientation rule as the kit asks it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/UserDefaults.h"
#include "ui/kit/Window.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/RotationRule.h"

namespace {

// Installs the application's orientation rule once, then asks the kit for the mask, the preferred
// orientation and autorotation under different values of the "Portrait" default.
class RotationRuleTest : public ui::test::AppHarness {};

TEST_F(RotationRuleTest, FollowsThePortraitDefault) {
  ui::RotationRule::install();
  struct Row {
    const char* name;
    std::optional<bool> portrait;
    int mask;
    ui::InterfaceOrientation preferred;
  };
  const std::vector<Row> rows{
      {"absent", std::nullopt, ui::orientation_mask::PortraitUpsideDown, ui::InterfaceOrientation::PortraitUpsideDown},
      {"YES", true, ui::orientation_mask::Portrait, ui::InterfaceOrientation::Portrait},
      {"NO", false, ui::orientation_mask::PortraitUpsideDown, ui::InterfaceOrientation::PortraitUpsideDown},
  };
  // The rule is installed before the loop, so its answers have to follow the stored default
  // without a new install. An absent key counts like a stored false: both give the upside-down
  // mask, and a stored true gives Portrait.
  for (const auto& row : rows) {
    if (row.portrait) {
      EXPECT_TRUE(platform::UserDefaults::standard().setBool("Portrait", *row.portrait));
    }
    else EXPECT_TRUE(platform::UserDefaults::standard().removeObjectForKey("Portrait"));
    EXPECT_EQ(ui::supportedInterfaceOrientations(), row.mask) << row.name;
    EXPECT_EQ(ui::preferredInterfaceOrientation(), row.preferred) << row.name;
    EXPECT_TRUE(ui::shouldAutorotate()) << row.name;
  }
}

}  // namespace
