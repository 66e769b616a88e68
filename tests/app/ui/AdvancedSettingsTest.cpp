// SPDX-License-Identifier: GPL-3.0-or-later
// The advanced settings driven as a user would: the switches and labels as
// the defaults hold them, the switches storing the opposite of the stored
// value, and the sliders storing their truncated value once, when the finger
// lifts, and handing it at once to the media volume and to the sender.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/SettingsFixture.h"
#include "platform/Strings.h"

namespace settings_test {
namespace {

using Senior = SeniorSetTableViewController;

class AdvancedSettingsTest : public SettingsTest {
 protected:
  // Reached from the menu, as the user reaches it.
  void open() {
    openMenu();
    tapItem(Item::kAdvancedSettings);
    screen_ = std::dynamic_pointer_cast<Senior>(nav().topViewController());
    ASSERT_TRUE(screen_) << "\"Advanced Settings\" did not open the advanced settings";
  }
  Senior& screen() { return *screen_; }

  std::shared_ptr<Senior> screen_;
};

TEST_F(AdvancedSettingsTest, ControlsShowTheDefaults) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, Json>> given;
    std::vector<std::string> absent;
    bool vibrate;
    bool reminder;
    std::string volumeText;
    double volumeSlider;
    std::string intervalText;
    double intervalSlider;
  };
  const std::vector<Row> rows = {
      {"first launch", {{"Volume", 80}, {"Interval", 300}, {"CloseVoiceReminder", true}}, {"Vibrate"}, false, false,
       "80%", 80, "300ms", 300},
      {"vibration on, reminder key absent", {{"Vibrate", true}, {"Volume", 0}, {"Interval", 1000}},
       {"CloseVoiceReminder"}, true, true, "0%", 0, "1000ms", 1000},
      // Values outside a slider's range show clamped on the slider, and stay stored as they are.
      {"outside the ranges", {{"Volume", 150}, {"Interval", -5}, {"CloseVoiceReminder", false}}, {}, true, true,
       "150%", 100, "-5ms", 0},
      {"not numbers", {{"Volume", "loud"}, {"Interval", "12 ms"}}, {}, true, true, "0%", 0, "12ms", 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& key : row.absent) EXPECT_TRUE(defaults().removeObjectForKey(key));
    given(row.given);
    open();
    EXPECT_EQ(screen().title(), "Advanced Settings");
    EXPECT_EQ(screen().vibrateSwitch()->isOn(), row.vibrate);
    EXPECT_EQ(screen().voiceReminderSwitch()->isOn(), row.reminder);
    EXPECT_EQ(screen().volumeLabel()->text(), row.volumeText);
    EXPECT_EQ(screen().volumeSlider()->value(), row.volumeSlider);
    EXPECT_EQ(screen().intervalLabel()->text(), row.intervalText);
    EXPECT_EQ(screen().intervalSlider()->value(), row.intervalSlider);
    for (const auto& [key, value] : row.given) EXPECT_EQ(stored(key), value) << key;
  }
  // The ranges and the reporting.
  EXPECT_EQ(screen().volumeSlider()->minimumValue(), 0);
  EXPECT_EQ(screen().volumeSlider()->maximumValue(), 100);
  EXPECT_EQ(screen().intervalSlider()->minimumValue(), 0);
  EXPECT_EQ(screen().intervalSlider()->maximumValue(), 1000);
  EXPECT_FALSE(screen().volumeSlider()->isContinuous());
  EXPECT_FALSE(screen().intervalSlider()->isContinuous());
  saveSnapshot("advanced-settings.png");
}

TEST_F(AdvancedSettingsTest, EachSwitchStoresTheOppositeOfTheStoredValue) {
  struct Row {
    const char* key;
    bool inverse;  // the switch shows the opposite of the key
  };
  for (const Row& row : std::vector<Row>{{"Vibrate", false}, {"CloseVoiceReminder", true}}) {
    SCOPED_TRACE(row.key);
    given({{row.key, true}});
    open();
    auto control = std::string(row.key) == "Vibrate" ? screen().vibrateSwitch() : screen().voiceReminderSwitch();
    EXPECT_EQ(control->isOn(), !row.inverse);
    ASSERT_TRUE(tap(*control));
    settle();
    EXPECT_EQ(stored(row.key), false);
    EXPECT_EQ(control->isOn(), row.inverse);
    ASSERT_TRUE(tap(*control));
    settle();
    EXPECT_EQ(stored(row.key), true);
    // The stored value is what counts, not the switch: another writer set
    // the key behind the screen's back.
    given({{row.key, false}});
    ASSERT_TRUE(tap(*control));
    settle();
    EXPECT_EQ(stored(row.key), true);
  }
}

TEST_F(AdvancedSettingsTest, TheVolumeGoesToTheMediaVolumeAtOnceWithoutADongle) {
  given({{"Volume", 80}, {"Interval", 300}});
  unplugHeadset();
  open();
  ASSERT_FALSE(MVAudioIrDevice::getDevice()->isConnected());
  ASSERT_TRUE(slide(*screen().volumeSlider(), 55.7));
  settle();
  EXPECT_EQ(stored("Volume"), 55);
  EXPECT_FLOAT_EQ(mediaVolume(), 0.55f);
  EXPECT_EQ(screen().volumeLabel()->text(), "55%");
  saveSnapshot("advanced-settings-volume.png");
}

TEST_F(AdvancedSettingsTest, TheIntervalGoesToTheSenderUnchangedUntilTheNextStart) {
  given({{"Volume", 80}, {"Interval", 300}});
  open();
  ASSERT_TRUE(slide(*screen().intervalSlider(), 8.9));
  settle();
  EXPECT_EQ(stored("Interval"), 8);
  EXPECT_EQ(sender()->interval(), 8u);
  EXPECT_EQ(screen().intervalLabel()->text(), "8ms");
  // A sender made at the next start reads 10 or less as 300.
  EXPECT_EQ(MVIrSender::create()->interval(), 300u);
}

TEST_F(AdvancedSettingsTest, ASliderWritesOnceWhenTheFingerLifts) {
  given({{"Volume", 80}, {"Interval", 300}});
  open();
  auto& slider = *screen().volumeSlider();
  const ui::Point thumb = slider.convertPoint(slider.thumbRect().center(), nullptr);
  const ui::Point at40 = slider.convertPoint(slider.thumbCenterForValue(40), nullptr);
  const ui::Point at30 = slider.convertPoint(slider.thumbCenterForValue(30), nullptr);
  touchDown(thumb);
  advance(0.05);
  touchMove(at40);
  advance(0.05);
  touchMove({at30.x, thumb.y + 25});  // a little off the line: still the slider's drag, not the table's
  advance(0.05);
  // While dragging the thumb moves and nothing is reported.
  EXPECT_NEAR(slider.value(), 30, 1e-6);
  EXPECT_EQ(stored("Volume"), 80);
  EXPECT_EQ(screen().volumeLabel()->text(), "80%");
  EXPECT_EQ(screen().tableView()->contentOffset().y, screen().tableView()->minimumOffset().y);
  touchUpAt(at30);
  settle();
  EXPECT_EQ(stored("Volume"), 30);
  EXPECT_EQ(screen().volumeLabel()->text(), "30%");
  // A touch on the track away from the thumb moves nothing.
  const ui::Point far = slider.convertPoint(slider.thumbCenterForValue(90), nullptr);
  tapAt(far);
  settle();
  EXPECT_EQ(slider.value(), 30);
  EXPECT_EQ(stored("Volume"), 30);
}

}  // namespace
}  // namespace settings_test
