// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/AlreadyRunningNotice.h"

#include <utility>

#include "platform/DataFolderNotice.h"
#include "platform/Strings.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/ViewController.h"

// Drives a second start from waiting to its end: didFinishLaunching shows a window with a progress
// sign and calls ask_, whose reply goes to answer. A positive reply quits at once; a negative one
// raises an alert that quits when its button is pressed.
AlreadyRunningNotice::AlreadyRunningNotice(std::string folder, std::function<void()> quit, Ask ask)
    : folder_(std::move(folder)), quit_(std::move(quit)), ask_(std::move(ask)) {}

bool AlreadyRunningNotice::didFinishLaunching(const Json&) {
  window = ui::make<ui::Window>();
  window->setRootViewController(ui::make<ui::ViewController>());
  window->makeKeyAndVisible();
  waiting = ui::ProgressHUD::showHUDAddedTo(window.get(), false);
  waiting->setMode(ui::ProgressHUD::Mode::Indeterminate);
  waiting->setDetailsLabelText(platform::localized("AlreadyRunning_Waiting"));
  // With nobody to ask, the negative outcome is shown straight away.
  if (!ask_) {
    answer(false);
    return true;
  }
  // The pending request does not keep the notice alive; a reply after its release is dropped.
  std::weak_ptr<AlreadyRunningNotice> weak = weak_from_this();
  ask_([weak](bool answered) {
    if (auto self = weak.lock()) self->answer(answered);
  });
  return true;
}

void AlreadyRunningNotice::answer(bool answered) {
  if (waiting) {
    waiting->hide(false);
    waiting.reset();
  }
  answered_ = answered;
  if (answered) {
    if (quit_) quit_();
    return;
  }
  auto alert = ui::AlertView::create(platform::localized("Prompt"),
                                     DataFolderNotice::text(DataFolderProblem::folderInUse, folder_), nullptr,
                                     platform::localized("OK"), {});
  // Captures a copy of the quit function, so the button works without the notice.
  alert->setOnButton([quit = quit_](auto&, int) {
    if (quit) quit();
  });
  alert->show();
}
