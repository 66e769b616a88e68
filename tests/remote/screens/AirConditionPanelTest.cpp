// SPDX-License-Identifier: GPL-3.0-or-later
// The air-conditioner panel on a host screen, made from its storyboard scene:
// what each state shows, power off and on again, the cycling fan speed and
// louvre, and the saving of every state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "model/MVModel.h"
#include "model/MVRemote.h"
#include "platform/UserDefaults.h"
#include "remote/screens/AirConditionViewController.h"
#include "remote/screens/RemoteScreenImageNames.h"
#include "store/MVAirRemoteStateManager.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using Panel = AirConditionViewController;
using Setter = std::function<void(MVAirRemoteState&)>;

// Builds a remote that carries nothing but its id, so what the panel shows can come only from the
// state manager's entry for that id. Passing nullopt gives a remote the panel finds no state for.
std::shared_ptr<MVRemote> remoteWithId(std::optional<std::string> id) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = std::move(id);
  return remote;
}

// Puts the real panel inside a bare host controller and drives it through the state object it
// shares with the state manager. showOn() edits that object before the panel takes it, change()
// edits it in place and redraws, and storedStates() reads back what the redraw wrote.
class AirConditionPanelTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    // The manager is one shared instance for the whole process, so a state left under "air-1" by
    // an earlier test would be picked up again by this one. It is reset here and once more in
    // TearDown().
    MVAirRemoteStateManager::resetForTesting();
    registerShellScreens();
    host_ = ui::make<ui::ViewController>();
    setRoot(host_);
    // The cast yields null both when the scene is missing and when it holds another class. The
    // fatal assertion after it ends SetUp(), and GoogleTest then skips the test body, so no test
    // runs with a null panel_.
    panel_ = std::dynamic_pointer_cast<Panel>(ui::Storyboard::instantiate("remote", "air"));
    ASSERT_TRUE(panel_) << "\"air\" of \"remote\" is not the air-conditioner panel";
    host_->addChildViewController(panel_);
    // LooksOfThePanel expects the size given here, 337.5 by 137.5, from the panel inside. Changing
    // one means changing the other.
    panel_->view()->setFrame(ui::Rect(18.75, 20, 337.5, 137.5));
    host_->view()->addSubview(panel_->view());
    // Closes the containment that addChildViewController() opened, once the view is in the host's
    // hierarchy. The layout call that follows settles the frames at once, so a test can read sizes
    // without running the loop.
    panel_->didMoveToParentViewController(host_.get());
    panel_->view()->layoutIfNeeded();
  }
  void TearDown() override {
    // The window lets go of the host before the fixture drops its own pointers. The loop then
    // drains what is still queued, and the manager is reset last, so that leftover work cannot put
    // a state into the fresh manager.
    window().setRootViewController(nullptr);
    panel_.reset();
    host_.reset();
    loop().runUntilIdle();
    MVAirRemoteStateManager::resetForTesting();
  }

  // Shows remote "air-1" switched on with `set` applied to its state.
  void showOn(const Setter& set) {
    // The manager hands out the object it keeps, not a copy, so what is written here is what the
    // panel shows for the same id. Power is set before `set` runs, which leaves the setter free to
    // override it.
    auto state = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(std::string("air-1"));
    state->_power = 1;
    set(*state);
    panel_->showPanel(remoteWithId("air-1"));
  }
  // Needs a panel that holds a state, so showOn() comes first; after a remote without id has been
  // shown, state() is null and cannot be dereferenced. The result of updatePanel() is checked on
  // every change.
  void change(const Setter& set) {
    set(*panel_->state());
    EXPECT_TRUE(panel_->updatePanel());
  }

  // Reads the saved text and not the manager's objects, so it sees a change only once it has been
  // saved. The result is an object keyed by remote id, or nullopt when nothing is stored under the
  // key.
  std::optional<Json> storedStates() {
    auto text = platform::UserDefaults::standard().stringForKey(MVAirRemoteStateManager::storageKey());
    if (!text) return std::nullopt;
    return MVModel::jsonDecode(*text);
  }

  // True takes both a visible view and the right picture. A false result does not tell which of
  // the two failed, so tests that expect a hidden view or an empty picture ask for that directly.
  static bool shows(const ui::ImageView& view, const char* name) {
    return !view.isHidden() && view.image().sameAs(ui::Image::named(name));
  }

  std::shared_ptr<ui::ViewController> host_;
  std::shared_ptr<Panel> panel_;
};

TEST_F(AirConditionPanelTest, LooksOfThePanel) {
  panel_->view();
  EXPECT_EQ(panel_->panel()->cornerRadius(), 10);
  EXPECT_EQ(panel_->panel()->borderWidth(), 2);
  // Width and height are those SetUp() gave the outer view, so the panel has to fill it.
  EXPECT_EQ(panel_->panel()->frame().size.width, 337.5);
  EXPECT_EQ(panel_->panel()->frame().size.height, 137.5);
}

// Power off keeps the settings the next power-on sends in sight, each
// indicator by its rule, and dims every subview of the panel, also those
// without a rule of their own (the unit label); power on shows them at full
// strength again.
TEST_F(AirConditionPanelTest, PowerOffHidesAllAndPowerOnRestoresByRule) {
  // Mode 4 is one of the two modes that show a temperature, so the number and its unit are in
  // view. Fan speeds count from 0 and their pictures from 1, which makes speed 1 the picture
  // "wind_amount_white_2.png".
  showOn([](MVAirRemoteState& s) {
    s._mode = 4;
    s._temp = 22;
    s._mute = 1;
    s._wind_amount = 1;
    s._wind_dir = 2;
    s._temp_disp = 1;
  });
  // The same checks run with the power off and on again, so both looks must agree on pictures and
  // hidden views and can differ in strength alone.
  const auto showsByRule = [&] {
    EXPECT_TRUE(shows(*panel_->modeImageView(), "mode_cold_white.png"));
    EXPECT_TRUE(shows(*panel_->tempImageView(), "img_temp_22.png"));
    EXPECT_FALSE(panel_->tempUnitLabel()->isHidden());
    EXPECT_TRUE(shows(*panel_->muteImageView(), "img_air_mute.png"));
    EXPECT_TRUE(shows(*panel_->windLevelImageView(), "wind_amount_white_2.png"));
    EXPECT_TRUE(shows(*panel_->windDirectionImageView(), "img_air_direction_mid.png"));
    EXPECT_TRUE(shows(*panel_->innerTempImageView(), "img_air_temp_display_indoor.png"));
    // Neither swing field was set, so the swing picture stays hidden while the louvre position
    // shows.
    EXPECT_TRUE(panel_->horizonWindDirectionImageView()->isHidden());
    for (const auto& off : {panel_->anionImageView(), panel_->aidHotImageView(), panel_->timerImageView(),
                            panel_->comfortImageView(), panel_->sleepImageView(), panel_->aerationImageView(),
                            panel_->energyImageView(), panel_->wetImageView(), panel_->enhanceImageView()})
      EXPECT_TRUE(off->isHidden());
  };
  // front() below needs at least one subview, and the loops over the subviews would pass without
  // checking anything if there were none.
  ASSERT_FALSE(panel_->panel()->subviews().empty());
  change([](MVAirRemoteState& s) { s._power = 0; });
  {
    SCOPED_TRACE("off");
    showsByRule();
  }
  // The exact strength is left open: it must lie strictly between 0 and 1, and the first subview's
  // value is then the measure for the others.
  const double dimmed = panel_->panel()->subviews().front()->alpha();
  EXPECT_GT(dimmed, 0);
  EXPECT_LT(dimmed, 1);
  for (const auto& subview : panel_->panel()->subviews())
    EXPECT_EQ(subview->alpha(), dimmed) << ui::test::describe(subview.get());

  change([](MVAirRemoteState& s) { s._power = 1; });
  {
    SCOPED_TRACE("on");
    showsByRule();
  }
  for (const auto& subview : panel_->panel()->subviews())
    EXPECT_EQ(subview->alpha(), 1) << ui::test::describe(subview.get());
  saveSnapshot("air-conditioner-panel.png");
}

TEST_F(AirConditionPanelTest, ModesAndTheTemperature) {
  struct Row {
    int mode;
    const char* modeImage;  // nullptr: no image
    bool temperature;
  };
  // Modes 3 and 4 are the two with a temperature. Mode 5 lies past the last picture and stands for
  // a value the panel has no image for.
  const std::vector<Row> rows = {{0, "mode_auto_white.png", false},   {1, "mode_wind_white.png", false},
                                 {2, "mode_drying_white.png", false}, {3, "mode_warm_white.png", true},
                                 {4, "mode_cold_white.png", true},    {5, nullptr, false}};
  showOn([](MVAirRemoteState& s) { s._temp = 26; });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    change([&](MVAirRemoteState& s) { s._mode = row.mode; });
    // The mode view is expected to be visible even for mode 5, where its image is null. An unknown
    // mode empties the view and does not hide it.
    EXPECT_FALSE(panel_->modeImageView()->isHidden());
    if (row.modeImage) {
      EXPECT_TRUE(shows(*panel_->modeImageView(), row.modeImage));
    } else {
      EXPECT_TRUE(panel_->modeImageView()->image().isNull());
    }
    // The number and the unit label go together, so a lone degree sign would fail here.
    EXPECT_EQ(panel_->tempImageView()->isHidden(), !row.temperature);
    EXPECT_EQ(panel_->tempUnitLabel()->isHidden(), !row.temperature);
    if (row.temperature) {
      EXPECT_TRUE(shows(*panel_->tempImageView(), "img_temp_26.png"));
    }
  }
}

// The temperature pictures cover 16 to 31 degrees; other values show none.
TEST_F(AirConditionPanelTest, TemperaturePictures) {
  // Both ends of the range and the first value beyond each: 16 and 31 have a picture, 15 and 32
  // have none.
  const std::vector<std::pair<int, const char*>> rows = {
      {16, "img_temp_16.png"}, {31, "img_temp_31.png"}, {15, nullptr}, {32, nullptr}};
  // A heating mode is needed here, since the temperature is hidden in modes other than 3 and 4.
  showOn([](MVAirRemoteState& s) { s._mode = 3; });
  for (const auto& [temp, image] : rows) {
    SCOPED_TRACE(temp);
    change([&](MVAirRemoteState& s) { s._temp = temp; });
    if (image) {
      EXPECT_TRUE(shows(*panel_->tempImageView(), image));
    } else {
      EXPECT_TRUE(panel_->tempImageView()->image().isNull());
    }
  }
}

// Speed 4 cycles through the four speed pictures in 3 s without end; a fixed
// speed stops it on one picture; a speed outside the table shows none.
TEST_F(AirConditionPanelTest, FanSpeedAnimation) {
  auto& view = *panel_->windLevelImageView();
  showOn([](MVAirRemoteState& s) { s._wind_amount = 4; });
  EXPECT_TRUE(view.isAnimating());
  EXPECT_EQ(view.animationImages().size(), 4u);
  EXPECT_EQ(view.animationDuration(), 3);
  // A repeat count of 0 means without end, as in UIKit.
  EXPECT_EQ(view.animationRepeatCount(), 0);
  EXPECT_TRUE(view.animationImages()[0].sameAs(ui::Image::named("wind_amount_white_1.png")));
  EXPECT_TRUE(view.animationImages()[3].sameAs(ui::Image::named("wind_amount_white_4.png")));

  struct Row {
    int amount;
    const char* image;
  };
  // Speed 4 comes back between the fixed speeds so that the rows for 0 and 7 each have a running
  // cycle to stop, as the first row has from the check above. Speed 2 must end on picture 3 and
  // speed 0 on picture 1.
  const std::vector<Row> rows = {
      {2, "wind_amount_white_3.png"}, {4, nullptr}, {0, "wind_amount_white_1.png"}, {4, nullptr}, {7, nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.amount);
    change([&](MVAirRemoteState& s) { s._wind_amount = row.amount; });
    EXPECT_FALSE(view.isHidden());
    EXPECT_EQ(view.isAnimating(), row.amount == 4);
    if (row.image) {
      EXPECT_TRUE(shows(view, row.image));
    }
    // The rows for speed 4 have no picture to compare either, so the empty image is asked of speed
    // 7 by its number.
    if (row.amount == 7) {
      EXPECT_TRUE(view.image().isNull());
    }
  }
}

// Either swing hides the louvre position and shows the swing, horizontal
// taking precedence; position 0 cycles through the three positions.
TEST_F(AirConditionPanelTest, LouvreAndSwing) {
  struct Row {
    int dir, hor, ver;
    const char* direction;  // shown louvre picture; nullptr: hidden
    bool animating;
    const char* swing;  // shown swing picture; nullptr: hidden
  };
  // The order matters: position 3 follows a running cycle and must stop it, and so must 9. The
  // swing rows use position 2, which has a picture of its own, so a hidden louvre there is due to
  // the swing.
  const std::vector<Row> rows = {
      {1, 0, 0, "img_air_direction_up.png", false, nullptr},
      {0, 0, 0, nullptr, true, nullptr},
      {3, 0, 0, "img_air_direction_down.png", false, nullptr},
      {2, 1, 0, nullptr, false, "wind_horizontal_white.png"},
      {2, 0, 1, nullptr, false, "wind_vertical_white.png"},
      {2, 1, 1, nullptr, false, "wind_horizontal_white.png"},
      {0, 0, 0, nullptr, true, nullptr},
      {9, 0, 0, nullptr, false, nullptr},  // outside the table: none, and the cycle stops
  };
  showOn([](MVAirRemoteState&) {});
  auto& direction = *panel_->windDirectionImageView();
  auto& swing = *panel_->horizonWindDirectionImageView();
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.dir << " " << row.hor << " " << row.ver);
    change([&](MVAirRemoteState& s) {
      s._wind_dir = row.dir;
      s._wind_hor = row.hor;
      s._wind_ver = row.ver;
    });
    const bool swinging = row.hor || row.ver;
    EXPECT_EQ(direction.isHidden(), swinging);
    // While a swing is on the louvre view is hidden, and whether it still animates is left open.
    if (!swinging) {
      EXPECT_EQ(direction.isAnimating(), row.animating);
    }
    if (row.direction) {
      EXPECT_TRUE(shows(direction, row.direction));
    }
    // Of the rows above, only position 9 gets here: no swing, no picture and no cycle.
    if (!swinging && !row.direction && !row.animating) {
      EXPECT_TRUE(direction.image().isNull());
    }
    if (row.animating) {
      EXPECT_EQ(direction.animationImages().size(), 3u);
    }
    EXPECT_EQ(swing.isHidden(), !swinging);
    if (row.swing) {
      EXPECT_TRUE(shows(swing, row.swing));
    }
  }
}

TEST_F(AirConditionPanelTest, DisplayedTemperature) {
  const std::vector<std::pair<int, const char*>> rows = {{0, "img_air_temp_display_outdoor.png"},
                                                         {1, "img_air_temp_display_indoor.png"},
                                                         {2, "img_air_temp_display_target.png"},
                                                         {3, nullptr},
                                                         {5, nullptr}};
  showOn([](MVAirRemoteState&) {});
  for (const auto& [display, image] : rows) {
    SCOPED_TRACE(display);
    change([&](MVAirRemoteState& s) { s._temp_disp = display; });
    // Value 3 hides the view, while 5 leaves it visible with an empty image. The two cases without
    // a picture are therefore told apart.
    EXPECT_EQ(panel_->innerTempImageView()->isHidden(), display == 3);
    if (image) {
      EXPECT_TRUE(shows(*panel_->innerTempImageView(), image));
    } else if (display != 3) {
      EXPECT_TRUE(panel_->innerTempImageView()->image().isNull());
    }
  }
}

// Each on/off function shows its picture while on and hides while off.
TEST_F(AirConditionPanelTest, OnOffFunctions) {
  // Pairs a state field with the getter of its view through member pointers, so one loop can drive
  // every function. A new function needs one more row.
  struct Row {
    const char* name;
    int32_t MVAirRemoteState::*field;
    ui::ImageViewPtr (Panel::*view)() const;
    const char* image;
  };
  const std::vector<Row> rows = {
      {"mute", &MVAirRemoteState::_mute, &Panel::muteImageView, "img_air_mute.png"},
      {"anion", &MVAirRemoteState::_anion, &Panel::anionImageView, "img_air_anion.png"},
      {"aid_hot", &MVAirRemoteState::_aid_hot, &Panel::aidHotImageView, "img_air_anion.png"},
      {"timer", &MVAirRemoteState::_timer, &Panel::timerImageView, "img_air_timer.png"},
      {"comfort", &MVAirRemoteState::_comfort, &Panel::comfortImageView, "img_air_comfort.png"},
      {"sleep", &MVAirRemoteState::_sleep, &Panel::sleepImageView, "img_air_sleep.png"},
      {"fresh_air", &MVAirRemoteState::_fresh_air, &Panel::aerationImageView, "img_air_flash.png"},
      {"power_saving", &MVAirRemoteState::_power_saving, &Panel::energyImageView, "img_air_power_saving.png"},
      {"light", &MVAirRemoteState::_light, &Panel::lightImageView, "img_air_light.png"},
      {"wet", &MVAirRemoteState::_wet, &Panel::wetImageView, "img_air_wet.png"},
      {"super_mode", &MVAirRemoteState::_super_mode, &Panel::enhanceImageView, "img_air_super.png"},
  };
  showOn([](MVAirRemoteState&) {});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The outer parentheses are required, because a call binds tighter than the .* operator.
    auto view = ((*panel_).*row.view)();
    // On is written as 2 and not 1, so a panel that tested for exactly 1 would fail.
    change([&](MVAirRemoteState& s) { s.*row.field = 2; });
    EXPECT_TRUE(shows(*view, row.image));
    change([&](MVAirRemoteState& s) { s.*row.field = 0; });
    EXPECT_TRUE(view->isHidden());
  }
}

// Every redraw writes all states (switched off too) under the state
// manager's key.
TEST_F(AirConditionPanelTest, EveryRedrawSavesAllStates) {
  // This state is never shown on the panel. Finding its 19 in the stored text proves that a redraw
  // saves more than the remote in view.
  MVAirRemoteStateManager::sharedManager()->getAirRemoteState(std::string("other"))->_temp = 19;
  showOn([](MVAirRemoteState& s) { s._temp = 24; });
  // The second row switches the power off and changes the temperature in the same redraw, so
  // saving must not depend on the power being on.
  const std::vector<std::pair<int, int>> rows = {{1, 27}, {0, 18}};  // power, temperature
  for (const auto& [power, temp] : rows) {
    SCOPED_TRACE(power);
    change([&](MVAirRemoteState& s) {
      s._power = power;
      s._temp = temp;
    });
    auto stored = storedStates();
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["air-1"]["temp"], temp);
    EXPECT_EQ((*stored)["air-1"]["power"], power);
    EXPECT_EQ((*stored)["other"]["temp"], 19);
  }
}

// Showing another remote saves every state before taking the new one's; the
// same remote keeps the state object it had.
TEST_F(AirConditionPanelTest, ShowingAnotherRemoteSavesFirst) {
  showOn([](MVAirRemoteState&) {});
  auto state = panel_->state();
  state->_temp = 30;  // changed in place, not saved yet

  // A new remote object with the same id, so the panel has to go by the id and not by the object
  // to keep its state.
  panel_->showPanel(remoteWithId("air-1"));
  EXPECT_EQ(panel_->state(), state);

  // The call above may already have stored 30. A fresh value makes sure that the 17 found at the
  // end was written by the next showPanel().
  state->_temp = 17;
  // A remote without id has no state, so only the saving before it writes.
  panel_->showPanel(remoteWithId(std::nullopt));
  EXPECT_FALSE(panel_->state());
  auto stored = storedStates();
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["air-1"]["temp"], 17);
}

}  // namespace
