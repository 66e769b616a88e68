// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/AlreadyRunningNotice.h"

#include <utility>

#include "platform/DataFolderNotice.h"
#include "platform/Strings.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/ViewController.h"

AlreadyRunningNotice::AlreadyRunningNotice(std::string folder, std::function<void()> quit)
    : folder_(std::move(folder)), quit_(std::move(quit)) {}

bool AlreadyRunningNotice::didFinishLaunching(const Json&) {
  window = ui::make<ui::Window>();
  window->setRootViewController(ui::make<ui::ViewController>());
  window->makeKeyAndVisible();
  auto alert = ui::AlertView::create(platform::localized("Prompt"),
                                     DataFolderNotice::text(DataFolderProblem::folderInUse, folder_), nullptr,
                                     platform::localized("OK"), {});
  alert->setOnButton([quit = quit_](auto&, int) {
    if (quit) quit();
  });
  alert->show();
  return true;
}
