// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "remote/PlannerFixture.h"

namespace planner_test {
namespace {

using remote::ContainerSpec;
using remote::KeyLayoutPlanner;
using remote::UnitRect;

// Compares exactly, case included, unlike the planner's own lookup of key ids.
bool onList(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// No position is saved for this remote, so the planner takes the places from the template. Frames
// are in grid units, and those of the buttons are relative to their container.
TEST_F(PlannerTest, TemplateLayoutOfPhoneTvPlacesEveryContainerOfTheTemplate) {
  auto planner = plan(storeRemote("tv", 1, kTvTemplate, tvSeeds()));
  ASSERT_TRUE(planner.useModelLayout());

  struct Case {
    int32_t keyType;
    int32_t tag;
    UnitRect frame;
  };
  const Case cases[] = {
      {800, 1, {1, 2, 8, 8}},        {2001, 12, {18, 1, 12, 12}},  {804, 1, {39, 2, 8, 8}},
      {822, 1, {1, 16, 8, 8}},       {818, 11, {10, 16, 28, 28}},  {823, 1, {39, 16, 8, 8}},
      {809, 4, {1, 28, 8, 24}},      {807, 3, {39, 28, 8, 24}},    {801, 1, {20, 48, 8, 8}},
      {2002, 12, {1, 55, 8, 8}},     {2003, 12, {39, 55, 8, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyType);
    const auto* container = containerOf(planner, c.keyType);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->tag, c.tag);
    EXPECT_EQ(container->frame, c.frame);
    // Tag 12 is the one tag in the table whose containers the user cannot drag: the special keys
    // 2001 to 2003.
    EXPECT_EQ(container->draggable, c.tag != 12);
  }
  // The equal count shows that nothing else is on the grid. The digits, 803 and 805 get no
  // container of their own, and 841 and -100 go to the extended keys.
  EXPECT_EQ(planner.containers().size(), std::size(cases));

  // The buttons of the menu overlap on purpose of the expected frames: the centre spans 8 to 20
  // both ways and so reaches 2 units into each arm, for example into 818, which ends at row 10.
  const std::pair<int32_t, UnitRect> menu[] = {
      {818, {0, 0, 28, 10}}, {819, {0, 18, 28, 10}}, {820, {0, 0, 10, 28}}, {821, {18, 0, 10, 28}}, {817, {8, 8, 12, 12}}};
  for (const auto& [type, frame] : menu) {
    SCOPED_TRACE(type);
    EXPECT_EQ(buttonOf(planner, type)->frame, frame);
  }
  EXPECT_EQ(buttonOf(planner, 810)->frame, (UnitRect{0, 16, 8, 8}));
  EXPECT_EQ(buttonOf(planner, 808)->frame, (UnitRect{0, 16, 8, 8}));
  // This frame is in points, not in grid units. It is the cell of 2003, (39, 55, 8, 8), times a
  // pace of 375 / 48 = 7.8125, which gives 304.6875, 429.6875 and 62.5.
  EXPECT_EQ(planner.customKeyFrame(), (UnitRect{304.6875, 429.6875, 62.5, 62.5}));
  EXPECT_EQ(*planner.customKeyContainer(), (std::vector<std::string>{"tv-841", "tv--100"}));

  // Template keys show their image in front; no title insets.
  const auto* power = buttonOf(planner, 800);
  EXPECT_FALSE(power->imageIsBackground);
  EXPECT_EQ(power->keyId, std::optional<std::string>("tv-800"));
  EXPECT_TRUE(power->enabled);
  EXPECT_EQ(power->titleInsetLeft, 0);
}

TEST_F(PlannerTest, TemplateKeyTheRemoteLacksIsADisabledButtonWithoutKey) {
  auto planner = plan(storeRemote("tv", 1, kTvTemplate, tvSeeds(false)));
  const auto* button = buttonOf(planner, 822);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->enabled);
  EXPECT_FALSE(button->keyId.has_value());
  EXPECT_EQ(planner.keyForButton(822, button->keyId), nullptr);
  // tvSeeds() has 28 keys. Without 822, the ten digits, 803, 805, 841 and -100 there remain 13
  // rows, one for each key that is on the grid and that the remote has.
  EXPECT_TRUE(planner.saveMapping(placed(planner)).size() == tvSeeds().size() - 1 - 1 - 10 - 3 + 0)
      << "the digits, 803 and 805 are not on the grid, 841 is extended and 822 is missing";
}

// A round trip: the template layout is saved unchanged and read back by a second planner, which
// now works from saved places and must arrive at the same frames.
TEST_F(PlannerTest, SavedLayoutReproducesEveryContainerAndTheExtendedKeys) {
  auto remote = storeRemote("tv", 1, kTvTemplate, tvSeeds());
  auto first = plan(remote);
  ASSERT_TRUE(first.saveLayout(placed(first)));

  auto second = plan(store()->getRemote("tv"));
  EXPECT_FALSE(second.useModelLayout());
  // Sorted by the first key type of each container, so that the comparison does not depend on the
  // order in which the two layouts list them.
  auto frames = [](const KeyLayoutPlanner& p) {
    std::vector<std::pair<int32_t, UnitRect>> list;
    for (const auto& c : p.containers()) list.push_back({c.buttons.front().keyType, c.frame});
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
  };
  EXPECT_EQ(frames(second), frames(first));
  EXPECT_EQ(*second.customKeyContainer(), *first.customKeyContainer());
  // Saved single keys draw their image as background, with title insets.
  EXPECT_TRUE(buttonOf(second, 800)->imageIsBackground);
  EXPECT_EQ(buttonOf(second, 800)->titleInsetLeft, 2);
}

TEST_F(PlannerTest, SpecialKeysAndNumberPadFollowMachineTypeAndIdiom) {
  struct Case {
    int32_t machineType;
    bool pad;
    std::vector<int32_t> numberKeys;  // empty: no number pad
    bool favourites;
  };
  const std::vector<int32_t> twelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 803, 0, 805};
  const std::vector<int32_t> eleven = {1, 2, 3, 4, 5, 6, 7, 8, 9, 806, 0};
  // Type 1 has a number pad on the phone but none on the pad, while its favourites key stays on
  // both. Types 6 and 9 expect eleven keys, with 806 in place of 803 and without 805.
  const Case cases[] = {
      {1, false, twelve, true}, {5, false, twelve, true}, {10, false, twelve, true}, {6, false, eleven, true},
      {9, false, eleven, false}, {2, false, {}, false},   {3, false, {}, false},     {8, false, {}, false},
      {1, true, {}, true},      {9, true, {}, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "machine type " << c.machineType << (c.pad ? " pad" : " phone"));
    platform::setDeviceProfile(c.pad ? platform::DeviceProfile::pad() : platform::DeviceProfile::phone());
    const double width = platform::deviceProfile().width;
    const double height = platform::deviceProfile().height;
    // The unknown template supplies no places, so the grid holds just the special keys, at places
    // computed from the host size.
    auto planner = plan(storeRemote("r" + std::to_string(n++), c.machineType, "no-such-template", types({800})),
                        width, height);
    // Special keys are twice as large in grid units on the phone: 4 * f gives 8 there and 4 on the
    // pad.
    const double f = c.pad ? 1 : 2;
    // The casts drop a partial column or row, so the expected places count whole cells only.
    const int32_t cols = static_cast<int32_t>(width / planner.pace());
    const int32_t rows = static_cast<int32_t>((height - 44) / planner.pace());

    const auto* pad = containerOf(planner, 2002);
    ASSERT_EQ(pad != nullptr, !c.numberKeys.empty());
    if (pad) {
      EXPECT_EQ(pad->frame, (UnitRect{1, double(rows - 9), 4 * f, 4 * f}));
      std::vector<int32_t> order;
      for (const auto& b : planner.numberPadButtons()) order.push_back(b.keyType);
      EXPECT_EQ(order, c.numberKeys);
    }
    const auto* favourites = containerOf(planner, 2001);
    ASSERT_EQ(favourites != nullptr, c.favourites);
    // Centred: half of the width 6 * f is taken from the middle column. With 48 columns on the
    // phone that is 24 - 6 = 18. The division is between integers, so an odd count rounds down
    // first.
    if (favourites) { EXPECT_EQ(favourites->frame, (UnitRect{double(cols / 2 - 3 * f), 0, 6 * f, 6 * f})); }
    const auto* more = containerOf(planner, 2003);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->frame, (UnitRect{double(cols - 9), double(rows - 9), 4 * f, 4 * f}));
    // No template: the remote's key goes to the extended keys.
    EXPECT_EQ(planner.customKeyContainer()->size(), 1u);
  }
}

TEST_F(PlannerTest, DigitsInTheSavedLayoutDependOnNumberPad) {
  struct Case {
    const char* name;
    int32_t machineType;
    bool pad;
    bool digitsOnGrid;
  };
  // The digits have saved places in all three cases. The phone TV alone has a number pad, and
  // there the digits belong to it and not to the grid.
  const Case cases[] = {{"phone TV", 1, false, false}, {"phone fan", 3, false, true}, {"pad TV", 1, true, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::setDeviceProfile(c.pad ? platform::DeviceProfile::pad() : platform::DeviceProfile::phone());
    const std::string id = "d" + std::to_string(n++);
    auto remote = storeRemote(id, c.machineType, kTvTemplate, types({800, 1, 2}));
    savePosition(id + "-800", 1, 2);
    savePosition(id + "-1", 10, 30);
    savePosition(id + "-2", 20, 30);
    auto planner = plan(remote);
    EXPECT_EQ(containerOf(planner, 1) != nullptr, c.digitsOnGrid);
    EXPECT_EQ(containerOf(planner, 2) != nullptr, c.digitsOnGrid);
    if (c.digitsOnGrid) { EXPECT_EQ(containerOf(planner, 2)->frame.x, 20); }
    // Even when the number pad keeps a digit off the grid, the digit must not turn up among the
    // extended keys.
    EXPECT_FALSE(onList(*planner.customKeyContainer(), id + "-1"));
  }
}

// Three digits cover the three outcomes: 1 has only a template place, 2 has both and the saved one
// wins, and 3 has neither and goes to the extended keys.
TEST_F(PlannerTest, SwitchDigitsWithoutSavedPlaceTakeTheirTemplatePlace) {
  const std::string model = "switch-template";
  saveTemplatePosition(model, 1, 5, 40);
  saveTemplatePosition(model, 2, 15, 40);
  auto remote = storeRemote("sw", 8, model, types({800, 1, 2, 3}));
  savePosition("sw-800", 1, 2);
  savePosition("sw-2", 30, 10);
  auto planner = plan(remote);
  ASSERT_FALSE(planner.useModelLayout());
  EXPECT_EQ(containerOf(planner, 1)->frame.x, 5);    // template place
  EXPECT_EQ(containerOf(planner, 2)->frame.x, 30);   // saved place
  // A key placed from the template keeps the template's look, image in front, even inside a saved
  // layout.
  EXPECT_EQ(containerOf(planner, 1)->buttons.front().imageIsBackground, false);
  EXPECT_EQ(*planner.customKeyContainer(), std::vector<std::string>{"sw-3"});
}

TEST_F(PlannerTest, SaveMappingRoundsThroughSinglePrecision) {
  auto remote = storeRemote("m", 3, kOtherTemplate, types({800, 801, 2003}));
  auto planner = plan(remote);
  const double pace = planner.pace();
  // Halves round away from zero: 3.5 gives 4 and -1.5 gives -2. 38.99999 must give 39, because
  // cutting it off would move a key one column to the left.
  const std::pair<double, int32_t> cases[] = {{3.4999, 3}, {3.5, 4}, {38.99999, 39}, {-0.4, 0}, {-1.5, -2}};
  for (const auto& [units, index] : cases) {
    SCOPED_TRACE(units);
    EXPECT_EQ(KeyLayoutPlanner::gridIndex(units * pace, pace), index);
    // The id differs from the stored "m-800" in case only, and the key must still get its row.
    auto rows = planner.saveMapping({{1, units * pace, 0, {"M-800"}}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->_icol, index);
  }
  // Of these five containers one yields a row. For a key that appears twice the first place
  // counts, hence (1, 2) and not (5, 5).
  auto rows = planner.saveMapping({{0, 0, 0, {"m-800"}},               // not a key
                                   {1, 8 * pace, 8 * pace, {std::nullopt}},  // template key the remote lacks
                                   {12, 0, 0, {std::nullopt}},         // special key
                                   {1, pace, 2 * pace, {"m-801"}},
                                   {1, 5 * pace, 5 * pace, {"m-801"}}});  // the same key again
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->_key_id, std::optional<std::string>("m-801"));
  EXPECT_EQ(rows[0]->_icol, 1);
  EXPECT_EQ(rows[0]->_irow, 2);
  EXPECT_EQ(rows[0]->_screenNum, 0);
  EXPECT_EQ(rows[0]->_verOrHoz, 0);
}

TEST_F(PlannerTest, KeysAreFoundIgnoringCaseAndGroupsByTheFirstKeyOfTheirType) {
  auto remote = storeRemote("c", 1, kTvTemplate,
                            {{800, "Key-A"}, {807, "first-up"}, {807, "second-up"}, {804, "key-b"}});
  auto planner = plan(remote);
  ASSERT_NE(planner.findKeyByKeyID("key-a"), nullptr);
  EXPECT_EQ(planner.findKeyByKeyID("KEY-B")->_keyType, 804);
  EXPECT_EQ(planner.findKeyByKeyID(""), nullptr);
  EXPECT_EQ(planner.findKeyByKeyID(std::nullopt), nullptr);
  // In a group the key type decides and the id passed in is ignored: both 807 keys lead to the
  // first one. A single key such as 800 is looked up by its id.
  EXPECT_EQ(planner.keyForButton(807, "second-up")->_id, std::optional<std::string>("first-up"));
  EXPECT_EQ(buttonOf(planner, 807)->keyId, std::optional<std::string>("first-up"));
  EXPECT_EQ(planner.keyForButton(800, "KEY-a")->_id, std::optional<std::string>("Key-A"));
}

TEST_F(PlannerTest, FailedSaveKeepsThePreviousLayout) {
  auto remote = storeRemote("t", 3, kOtherTemplate, types({800, 801}));
  savePosition("t-800", 4, 4);
  savePosition("t-801", 12, 4);
  auto planner = plan(remote);
  // The trigger makes the insert for t-801 fail in the middle of the save. ABORT undoes only that
  // statement and leaves the transaction open, so saveLayout has to roll back the rest itself.
  ASSERT_TRUE(store()->db()->execute(
      "CREATE TRIGGER refuse_801 BEFORE INSERT ON tb_key_position WHEN NEW.key_id='t-801' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  auto moved = placed(planner);
  // Moving everything down 10 units makes a leftover of the failed save visible: it would have row
  // 14 instead of 4.
  for (auto& p : moved) p.y += 10 * planner.pace();
  EXPECT_FALSE(planner.saveLayout(moved));
  EXPECT_FALSE(store()->db()->isInTransaction());
  for (const auto& [id, col] : {std::pair<std::string, int32_t>{"t-800", 4}, {"t-801", 12}}) {
    SCOPED_TRACE(id);
    auto saved = store()->getKeyPositionByKeyID(id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->_icol, col);
    EXPECT_EQ(saved->_irow, 4);
  }
}

TEST_F(PlannerTest, SavingNoContainersOnlyRemovesTheLayout) {
  auto remote = storeRemote("e", 3, kOtherTemplate, types({800}));
  savePosition("e-800", 4, 4);
  auto planner = plan(remote);
  // An empty list is a valid save for a planner that has a remote: it succeeds and leaves no saved
  // place behind.
  EXPECT_TRUE(planner.saveLayout({}));
  EXPECT_TRUE(store()->isEmptyLayout(std::string("e")));
}

TEST_F(PlannerTest, BadInputPlansWhatItCan) {
  {
    KeyLayoutPlanner planner(375, 667);
    planner.showLayout(nullptr);
    EXPECT_TRUE(planner.containers().empty());
    // Without a remote the same empty list is refused.
    EXPECT_FALSE(planner.saveLayout({}));
  }
  struct Case {
    const char* name;
    std::optional<std::string> model;
    std::vector<KeySeed> keys;
    double width, height;
  };
  const Case cases[] = {
      {"no keys", kTvTemplate, {}, 375, 667},
      {"empty model id reads the TV template", std::string(), types({800}), 375, 667},
      {"unknown model", "unknown", types({800, 99999, -5}), 375, 667},
      {"duplicate ids", kTvTemplate, {{800, "dup"}, {801, "dup"}}, 375, 667},
      {"zero host", kTvTemplate, types({800}), 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto remote = storeRemote("b" + std::to_string(n++), 1, c.model, c.keys);
    auto planner = plan(remote, c.width, c.height);
    EXPECT_NE(containerOf(planner, 2003), nullptr);
    // Groups have the tags 2 to 11, so 1 and 12 test the nearest values on either side.
    for (int32_t g : {1, 12, 0, -3, 99}) EXPECT_FALSE(planner.layoutGroup(g).has_value());
  }
  auto planner = plan(storeRemote("b-tv", 1, std::string(), types({800})));
  EXPECT_EQ(containerOf(planner, 800)->frame, (UnitRect{1, 2, 8, 8}));
  auto far = storeRemote("far", 3, kOtherTemplate, types({800, 801}));
  savePosition("far-800", 500, -40);
  // A single key keeps its saved place even far outside the view; nothing pulls it back in. The
  // planner here is a temporary and containerOf points into it, so the frame must be read within
  // the same expression.
  EXPECT_EQ(containerOf(plan(far), 800)->frame, (UnitRect{500, -40, 8, 8}));
}

TEST_F(PlannerTest, KeyWithoutImageStillWorks) {
  auto remote = storeRemote("i", 3, kOtherTemplate, {{99999, ""}, {-100, "", "Lamp"}});
  savePosition("i-99999", 4, 4);
  // The double dash is right: the id is the remote's id, a dash and the type -100.
  savePosition("i--100", 14, 4);
  auto planner = plan(remote);
  const auto* unknown = buttonOf(planner, 99999);
  ASSERT_NE(unknown, nullptr);
  EXPECT_TRUE(unknown->imageName.empty());
  EXPECT_TRUE(unknown->enabled);
  EXPECT_EQ(planner.keyForButton(99999, unknown->keyId)->_keyType, 99999);
  EXPECT_EQ(buttonOf(planner, -100)->title, "Lamp");
  EXPECT_TRUE(buttonOf(planner, 99999)->title.empty());
}

TEST_F(PlannerTest, MovingOutOfTheExtendedKeysTakesTheWholeGroup) {
  auto remote = storeRemote("x", 1, kOtherTemplate, types({800, 809, 810, 841}));
  auto planner = plan(remote);
  ASSERT_EQ(*planner.customKeyContainer(), (std::vector<std::string>{"x-809", "x-810", "x-841"}));
  // The list is shared: the views change the planner's own list.
  auto list = planner.customKeyContainer();
  // One id, in the wrong case, is enough to bring out the whole volume group: 809 leaves the list
  // together with 810, and 841 stays.
  auto moved = planner.moveOutOfExtendedKeys("X-810");
  ASSERT_EQ(moved.containers.size(), 1u);
  EXPECT_EQ(moved.containers[0].tag, 4);
  EXPECT_EQ(moved.keys.size(), 2u);
  EXPECT_EQ(*list, std::vector<std::string>{"x-841"});
  // A key outside any group comes out alone, in a container with tag 1. It was the last one, so
  // the shared list and the extended buttons are both empty afterwards.
  moved = planner.moveOutOfExtendedKeys("x-841");
  EXPECT_EQ(moved.containers[0].tag, 1);
  EXPECT_TRUE(list->empty());
  EXPECT_TRUE(planner.extendedKeyButtons().empty());
}

}  // namespace
}  // namespace planner_test
