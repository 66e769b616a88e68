// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/PlannerFixture.h"

namespace planner_test {
namespace {

using remote::UnitRect;

// Every group kind, saved where a fixture puts it, comes back at that place
// whether or not the remote has the group's first key.
TEST_F(PlannerTest, GroupsComeBackWhereTheyWereSaved) {
  struct Group {
    int32_t tag;
    std::vector<int32_t> keys;  // first key first
  };
  // The order of the keys matters, because the run without the first key drops only the front one.
  // Group 9 therefore starts with 825, and group 11 ends with 817, its centre.
  const Group groups[] = {{2, {852}},       {3, {807, 808}}, {4, {809, 810}}, {5, {811, 812}},
                          {6, {813, 814}},  {7, {828, 829}}, {8, {826, 827}}, {9, {825, 824}},
                          {10, {830, 831}}, {11, {818, 819, 820, 821, 817}}};
  // A new remote id per run keeps the places saved by one run out of the next, since all the loops
  // share one store.
  int n = 0;
  for (bool pad : {false, true}) {
    platform::setDeviceProfile(pad ? platform::DeviceProfile::pad() : platform::DeviceProfile::phone());
    for (const auto& g : groups) {
      for (bool withFirst : {true, false}) {
        // Group 2 has 852 alone, so dropping its first key would leave nothing to place.
        if (g.keys.size() == 1 && !withFirst) continue;
        SCOPED_TRACE(::testing::Message() << (pad ? "pad" : "phone") << " group " << g.tag
                                          << (withFirst ? "" : " without first key"));
        std::vector<int32_t> keys(g.keys.begin() + (withFirst ? 0 : 1), g.keys.end());
        keys.push_back(800);
        auto remote = storeRemote("g" + std::to_string(n++), 3, kOtherTemplate, types(keys));
        auto first = plan(remote);
        // Place the group at (20, 30) and save it as the views would.
        const double pace = first.pace();
        // Places are passed in points, that is grid units times the pace. The group comes with no
        // key ids, so saveLayout has to find its keys by the tag, while the single key 800 (tag 1)
        // is named by its id.
        ASSERT_TRUE(first.saveLayout({{g.tag, 20 * pace, 30 * pace, {}}, {1, pace, 2 * pace, {*remote->_id + "-800"}}}));
        auto second = plan(store()->getRemote(*remote->_id));
        // The last key is stored in both runs, so it finds the group even when the first key is
        // gone.
        const auto* container = containerOf(second, g.keys.back());
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->tag, g.tag);
        EXPECT_EQ(container->frame.x, 20);
        EXPECT_EQ(container->frame.y, 30);
        EXPECT_TRUE(second.customKeyContainer()->empty());
      }
    }
  }
}

// The key's place is written straight to the store, without saveLayout, so the planner has to work
// back from one key to the container: the saved place less the button's offset inside the group.
TEST_F(PlannerTest, GroupWithoutItsFirstKeyIsPlacedFromItsOtherKeys) {
  struct Case {
    const char* name;
    bool pad;
    int32_t keyType;
    int32_t col, row;  // the key's saved place
    int32_t tag;
    double x, y;       // the group's container
  };
  // On the phone 808 sits 16 units below the top of its group, so row 44 gives a container at row
  // 28. The menu centre has the offset (8, 8), which turns (18, 24) into (10, 16); on the pad the
  // offset is (4, 4), and (14, 14) becomes (10, 10). Near the top 10 - 16 would be -6, and the row
  // is held at 0.
  const Case cases[] = {
      {"channel down", false, 808, 39, 44, 3, 39, 28},
      {"nav right", false, 829, 20, 55, 7, 8, 55},
      {"process right (824)", false, 824, 30, 46, 9, 18, 46},
      {"menu down", false, 819, 10, 34, 11, 10, 16},
      {"menu right", false, 821, 28, 16, 11, 10, 16},
      {"menu centre", false, 817, 18, 24, 11, 10, 16},
      {"menu left", false, 820, 10, 16, 11, 10, 16},
      {"pad menu centre", true, 817, 14, 14, 11, 10, 10},
      {"channel down near the top", false, 808, 39, 10, 3, 39, 0},
      {"SLR", false, 852, 19, 19, 2, 14, 4},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::setDeviceProfile(c.pad ? platform::DeviceProfile::pad() : platform::DeviceProfile::phone());
    const std::string id = "f" + std::to_string(n++);
    auto remote = storeRemote(id, 3, kOtherTemplate, types({c.keyType}));
    savePosition(id + "-" + std::to_string(c.keyType), c.col, c.row);
    auto planner = plan(remote);
    const auto* container = containerOf(planner, c.keyType);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->tag, c.tag);
    EXPECT_EQ(container->frame.x, c.x);
    EXPECT_EQ(container->frame.y, c.y);
    // The missing keys of the group are disabled buttons without key.
    for (const auto& b : container->buttons) EXPECT_EQ(b.enabled, b.keyType == c.keyType);
  }
}

TEST_F(PlannerTest, SLRWithoutPlaceStartsOutsideTheView) {
  auto remote = storeRemote("slr", 7, kOtherTemplate, types({800, 852}));
  // With a place saved for 800 the planner works from the saved layout. 852 has no place there, so
  // it ends up in the extended keys.
  savePosition("slr-800", 1, 2);
  auto planner = plan(remote);
  ASSERT_EQ(*planner.customKeyContainer(), std::vector<std::string>{"slr-852"});
  auto moved = planner.moveOutOfExtendedKeys("slr-852");
  ASSERT_EQ(moved.containers.size(), 1u);
  // The container starts at (-5, -15) and the button's offset in it is (5, 15), so the button
  // itself lands at (0, 0).
  EXPECT_EQ(moved.containers[0].frame, (UnitRect{-5, -15, 20, 40}));
  EXPECT_EQ(moved.containers[0].buttons[0].frame, (UnitRect{5, 15, 10, 10}));
  EXPECT_EQ(moved.containers[0].backgroundImage, "white/bg_camera.png");
}

TEST_F(PlannerTest, GroupButtonsFollowTheirKind) {
  auto remote = storeRemote("k", 1, kTvTemplate, types({807, 808, 809, 810, 818, 828, 829}));
  auto planner = plan(remote);
  const auto* volume = containerOf(planner, 809);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->backgroundImage, "white/bg_vol");
  for (const auto& b : volume->buttons) EXPECT_TRUE(b.volumeTouches);
  // The index of a button carries meaning: in this group 0 is up and 1 is down.
  EXPECT_EQ(volume->buttons[1].imageName, "white/down.png");
  EXPECT_EQ(volume->buttons[0].pressedImageName, "white/continue_up.png");
  EXPECT_EQ(volume->buttons[1].pressedImageName, "white/continue_down.png");
  EXPECT_FALSE(containerOf(planner, 807)->buttons[0].volumeTouches);
  const auto* menu = containerOf(planner, 818);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->backgroundImage.empty());
  EXPECT_EQ(menu->buttons[0].pressedImageName, "menu_up_pressed.png");
  EXPECT_TRUE(menu->buttons[4].pressedFiltered);  // the centre
  EXPECT_FALSE(menu->buttons[4].enabled);         // the remote lacks 817
}

}  // namespace
}  // namespace planner_test
