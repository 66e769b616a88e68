// SPDX-License-Identifier: GPL-3.0-or-later
// A second start whose running copy does not answer says so in a window, in
// the interface language, naming the data folder; its OK ends the run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/AlreadyRunningNotice.h"
#include "platform/DataFolderNotice.h"
#include "platform/Strings.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

class AlreadyRunningNoticeTest : public ui::test::AppHarness {
 protected:
  void TearDown() override {
    ui::Application::sharedApplication().setDelegate(nullptr);
    notice_.reset();
    platform::setLanguage("en");
    AppHarness::TearDown();
  }
  std::shared_ptr<AlreadyRunningNotice> notice_;
};

TEST_F(AlreadyRunningNoticeTest, TheWindowSaysWhyAndItsOkEndsTheRun) {
  const std::string folder = "/home/user/.local/share/morvek";
  for (const char* language : {"en", "zh-Hans", "de"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    int quits = 0;
    notice_ = std::make_shared<AlreadyRunningNotice>(folder, [&quits] { ++quits; });
    ui::Application::sharedApplication().setDelegate(notice_);
    ui::Application::sharedApplication().simulateLaunch();
    settle();
    ASSERT_TRUE(notice_->window);
    EXPECT_TRUE(notice_->window->isKeyWindow());
    std::shared_ptr<ui::AlertView> alert;
    for (const auto& overlay : notice_->window->overlays())
      if (auto shown = std::dynamic_pointer_cast<ui::AlertView>(overlay)) alert = shown;
    ASSERT_TRUE(alert) << "the notice is in the window";
    const std::string text = DataFolderNotice::text(DataFolderProblem::folderInUse, folder);
    EXPECT_EQ(alert->message(), text);
    EXPECT_NE(text.find(folder), std::string::npos);
    EXPECT_NE(text, platform::format("DataFolder_AlreadyRunning %@", {folder})) << "a translated text";
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(alert->buttonTitleAtIndex(0), platform::localized("OK"));
    // Its window is the notice's own, not the harness's: the button is pressed there.
    alert->buttonAtIndex(0)->sendActionsForControlEvents(ui::control_event::TouchUpInside);
    settle();
    EXPECT_EQ(quits, 1);
  }
}

// The window shows at once, with a progress sign and what it waits for,
// while the running copy is asked; its answer ends the run, its silence is
// said.
TEST_F(AlreadyRunningNoticeTest, TheWaitShowsAtOnceAndTheAnswerDecides) {
  const std::string folder = "/home/user/.local/share/morvek";
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "the running copy answers" : "it does not answer");
    std::function<void(bool)> answer;
    int quits = 0;
    notice_ = std::make_shared<AlreadyRunningNotice>(folder, [&quits] { ++quits; },
                                                     [&answer](std::function<void(bool)> answered) { answer = answered; });
    ui::Application::sharedApplication().setDelegate(notice_);
    ui::Application::sharedApplication().simulateLaunch();
    settle();
    ASSERT_TRUE(notice_->window);
    ASSERT_TRUE(notice_->waiting) << "a progress sign while waiting";
    EXPECT_EQ(notice_->waiting->mode(), ui::ProgressHUD::Mode::Indeterminate);
    EXPECT_EQ(notice_->waiting->detailsLabelText(), platform::localized("AlreadyRunning_Waiting"));
    EXPECT_TRUE(ui::test::isShown(*notice_->waiting));
    ASSERT_TRUE(answer) << "the running copy was asked";
    answer(answers);
    settle();
    EXPECT_FALSE(notice_->waiting);
    std::shared_ptr<ui::AlertView> alert;
    for (const auto& overlay : notice_->window->overlays())
      if (auto shown = std::dynamic_pointer_cast<ui::AlertView>(overlay)) alert = shown;
    EXPECT_EQ(notice_->answered(), answers);
    EXPECT_EQ(quits, answers ? 1 : 0);
    ASSERT_EQ(alert != nullptr, !answers);
    if (alert) { EXPECT_EQ(alert->message(), DataFolderNotice::text(DataFolderProblem::folderInUse, folder)); }
    ui::Application::sharedApplication().setDelegate(nullptr);
    notice_.reset();
  }
}

}  // namespace
