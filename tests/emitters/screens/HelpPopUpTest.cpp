// SPDX-License-Identifier: GPL-3.0-or-later
// The no-emitter help pop-up: the spoken reminder and the audio session
// around it, the demonstrations by interface language, and the demo buttons.
#include "emitters/screens/AccessoryScreenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emitters/screens/MVPopupDemoView.h"
#include "platform/Strings.h"
#include "support/TempDir.h"
#include "ui/widgets/JSPopupView.h"

namespace help_popup_test {
namespace {

// Raises the help pop-up over a bare root controller and checks it from three sides: the simulated
// audio session's log, the sounds played, and the views the pop-up exposes. Each test goes through
// show(), which stores the interface language, builds the pop-up and lets the screen settle, so
// the reminder has already started or been skipped when it returns. The session log accumulates
// across a test, so whole-log comparisons rely on SetUp having emptied it. A reminder goes on
// until finishSoundPlayback() is called, which lets tests look at the session both during and
// after the sound.
class HelpPopUpTest : public accessory_screens::AccessoryScreenTest {
 protected:
  // The log is cleared last, so entries left by the base setup or by installing the root cannot
  // show up in the exact comparisons.
  void SetUp() override {
    AccessoryScreenTest::SetUp();
    setRoot(ui::make<ui::ViewController>());
    audio().simSession()->clearLog();
  }
  // The language must be stored before the pop-up is built, because it decides which
  // demonstrations are laid out. Values used here are 0 and 1 for Chinese and 2 for English. Both
  // blocks default to empty functions.
  std::shared_ptr<MVPopupDemoView> show(int lang, std::function<void()> audioBlock = {},
                                        std::function<void()> socketBlock = {}) {
    store()->setCurLang(lang);
    auto demo = MVPopupDemoView::alertWithAudioDemoBlock(std::move(audioBlock), std::move(socketBlock));
    settle();
    return demo;
  }
  std::vector<std::string> sessionLog() { return audio().simSession()->log(); }
};

TEST_F(HelpPopUpTest, TheReminderPlaysOnTheSpeakerAndTheRouteComesBack) {
  auto demo = show(2);
  ASSERT_TRUE(demo->isShown());
  EXPECT_FALSE(demo->closeVoice());
  const auto played = audio().soundsPlayed();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(std::filesystem::path(played[0]).filename(), "Not_IR.wav");
  EXPECT_TRUE(std::filesystem::exists(played[0]));
  // The sound is still playing here, so only the three entries that route it to the speaker may be
  // present.
  EXPECT_EQ(sessionLog(), (std::vector<std::string>{"category PlayAndRecord", "active 1", "override speaker"}));
  audio().finishSoundPlayback();
  runUntilIdle();
  EXPECT_EQ(sessionLog(), (std::vector<std::string>{"category PlayAndRecord", "active 1", "override speaker",
                                                    "category PlayAndRecord", "active 1", "override none"}));
}

TEST_F(HelpPopUpTest, SwitchedOffTheReminderLeavesTheSessionAlone) {
  // Stored before show(), since the reminder would otherwise have started by the time the pop-up
  // is returned.
  EXPECT_TRUE(defaults().setBool(MVPopupDemoView::kCloseVoiceKey, true));
  auto demo = show(2);
  EXPECT_TRUE(demo->closeVoice());
  EXPECT_TRUE(audio().soundsPlayed().empty());
  EXPECT_TRUE(sessionLog().empty());
}

TEST_F(HelpPopUpTest, AReminderThatCannotPlayPutsTheSessionBackAtOnce) {
  // Pointing the resources at an empty folder leaves no sound file to find. Both objects are
  // declared before the pop-up and so outlive it.
  testing_support::TempDir empty;
  testing_support::ScopedEnv resources("MORVEK_RESOURCES", empty.str().c_str());
  auto demo = show(2);
  EXPECT_TRUE(audio().soundsPlayed().empty());
  // No finishSoundPlayback() is called: the speaker override and its undoing must both be logged
  // by the time show() returns.
  EXPECT_EQ(sessionLog(), (std::vector<std::string>{"category PlayAndRecord", "active 1", "override speaker",
                                                    "category PlayAndRecord", "active 1", "override none"}));
}

TEST_F(HelpPopUpTest, ClosedWhileTheReminderPlays) {
  auto demo = show(2);
  ASSERT_EQ(audio().soundsPlayed().size(), 1u);
  // Closed and released with the sound unfinished, so the route has to be restored by the closing
  // itself, not by the end of playback.
  demo->dismiss();
  demo.reset();
  EXPECT_EQ(sessionLog().back(), "override none");
}

TEST_F(HelpPopUpTest, DemonstrationsByLanguage) {
  struct Row {
    const char* what;
    platform::DeviceProfile profile;
    int lang;
    double side;
  };
  // The side is the expected edge of the square content. On the pad it is 768 * 0.625 = 480, which
  // makes the single English button 0.8 * 480 = 384 wide, centred at 240.
  for (const auto& row : std::vector<Row>{{"phone, English", platform::DeviceProfile::phone(), 2, 328.125},
                                          {"pad, English", platform::DeviceProfile::pad(), 2, 768 * 0.625},
                                          {"phone, simplified Chinese", platform::DeviceProfile::phone(), 0, 328.125},
                                          {"phone, traditional Chinese", platform::DeviceProfile::phone(), 1, 328.125}}) {
    SCOPED_TRACE(row.what);
    useProfile(row.profile);
    // The root is installed anew after the profile changes, because the one from SetUp was made
    // under the earlier profile.
    setRoot(ui::make<ui::ViewController>());
    auto demo = show(row.lang);
    const double s = row.side;
    EXPECT_DOUBLE_EQ(demo->contentView()->frame().width(), s);
    EXPECT_DOUBLE_EQ(demo->contentView()->frame().height(), s);
    EXPECT_EQ(demo->messageLabel()->textColor(), ui::Color::redColor());
    auto audioButton = demo->audioButton();
    ASSERT_TRUE(audioButton);
    EXPECT_EQ(audioButton->tag(), MVPopupDemoView::kAudioDemoTag);
    EXPECT_EQ(audioButton->currentTitle(), "Demo");
    EXPECT_DOUBLE_EQ(audioButton->cornerRadius(), 15);
    // From language 2 up there is only the audio demonstration, at full width. Below 2 the two
    // buttons share the square, one on each side of its middle.
    if (row.lang >= 2) {
      EXPECT_FALSE(demo->socketButton());
      EXPECT_FALSE(demo->socketImageView());
      EXPECT_DOUBLE_EQ(audioButton->frame().width(), 0.8 * s);
      EXPECT_DOUBLE_EQ(audioButton->frame().midX(), s / 2);
      EXPECT_DOUBLE_EQ(demo->audioImageView()->frame().width(), s);
    } else {
      ASSERT_TRUE(demo->socketButton());
      EXPECT_EQ(demo->socketButton()->tag(), MVPopupDemoView::kSocketDemoTag);
      EXPECT_LT(audioButton->frame().maxX(), s / 2);
      EXPECT_GT(demo->socketButton()->frame().minX(), s / 2);
      ASSERT_TRUE(demo->socketImageView());
      EXPECT_EQ(demo->socketImageView()->animationImages().size(), 5u);
      EXPECT_DOUBLE_EQ(demo->socketImageView()->animationDuration(), 1);
    }
    EXPECT_TRUE(demo->audioImageView()->isAnimating());
    EXPECT_DOUBLE_EQ(demo->audioImageView()->animationDuration(), 3);
    saveSnapshot(std::string("help-") + (row.profile.idiom == platform::Idiom::Pad ? "pad-" : "phone-") +
                 std::to_string(row.lang) + ".png");
    // Ends the sound and drains pending work, so nothing from this pass reaches the next pop-up.
    demo->dismiss();
    audio().finishSoundPlayback();
    runUntilIdle();
  }
}

// The pop-up names the device it runs on in every language: a computer.
TEST_F(HelpPopUpTest, TheMessageSaysComputerInEveryLanguage) {
  struct Row {
    const char* language;
    const char* message;
  };
  for (const auto& row : std::vector<Row>{
           {"en", "This computer has no infrared emitter. Connect an infrared accessory and try again."},
           {"zh-Hans", "电脑没有红外发射器，请连接红外配件后重试"},
           {"zh-Hant", "電腦沒有紅外發射器，請連接紅外配件後重試"}}) {
    SCOPED_TRACE(row.language);
    ASSERT_TRUE(platform::setLanguage(row.language, MORVEK_SOURCE_DIR "/resources/strings"));
    // The stored language stays 2 in every row, so the message must follow the platform language
    // set above.
    auto demo = show(2);
    EXPECT_EQ(demo->messageLabel()->text(), row.message);
    demo->dismiss();
    audio().finishSoundPlayback();
    runUntilIdle();
  }
}

TEST_F(HelpPopUpTest, AudioFramesInPlayOrder) {
  const auto names = MVPopupDemoView::audioFrameNames();
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.front(), "Audio_GIF_1.png");
  // Index 14 holds picture 15, index 15 steps back to 11 and index 19 is 15 again. Names repeat,
  // so the list must not be sorted or stripped of duplicates.
  EXPECT_EQ(names[14], "Audio_GIF_15.png");
  EXPECT_EQ(names[15], "Audio_GIF_11.png");
  EXPECT_EQ(names.back(), "Audio_GIF_15.png");
  auto demo = show(2);
  const auto& frames = demo->audioImageView()->animationImages();
  ASSERT_EQ(frames.size(), 20u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(frames[i].sameAs(ui::Image::named(names[i]))) << names[i];
}

TEST_F(HelpPopUpTest, DemoButtonsCloseAndRunTheirBlock) {
  struct Row {
    const char* what;
    bool socketButton;
    bool withSocketBlock;
    int audio, socket;
  };
  // The last row passes an empty function: the tap must still close the pop-up, and neither
  // counter may move.
  for (const auto& row : std::vector<Row>{{"audio", false, true, 1, 0},
                                          {"socket", true, true, 0, 1},
                                          {"socket without a block", true, false, 0, 0}}) {
    SCOPED_TRACE(row.what);
    int audioRuns = 0;
    int socketRuns = 0;
    std::function<void()> socketBlock;
    if (row.withSocketBlock) socketBlock = [&] { ++socketRuns; };
    // Language 0 is used because it shows both buttons.
    auto demo = show(0, [&] { ++audioRuns; }, socketBlock);
    auto button = row.socketButton ? demo->socketButton() : demo->audioButton();
    ASSERT_TRUE(button);
    // The pop-up object may be let go: the button still closes and runs.
    auto popup = demo->popup();
    demo.reset();
    touchDown(*button);
    touchUp();
    settle();
    EXPECT_EQ(audioRuns, row.audio);
    EXPECT_EQ(socketRuns, row.socket);
    // The popup pointer taken before the release keeps the view available for this check; without
    // a superview it is off the screen.
    EXPECT_EQ(popup->superview(), nullptr);
  }
}

}  // namespace
}  // namespace help_popup_test
