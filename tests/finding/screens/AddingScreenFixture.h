// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the screens that start adding a remote: the UI test kit's
// stage with a fresh central store in the English data language, the
// shell's screens registered, and a navigation stack over a plain root
// screen.
#pragma once

#include <memory>

#include "app/screens/ShellScreens.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/testing/AppHarness.h"

namespace adding_screens {

constexpr int kEnglish = 2;

class AddingScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    store()->setCurLang(kEnglish);
    registerShellScreens();
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    runUntilIdle();
    MVDataManager::resetForTesting();
  }

  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // A new stack whose root is a plain screen ("ViewController"), shown.
  void openStack() {
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
  }

  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace adding_screens
