// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the screens that start adding a remote: the UI test kit's
// stage with a fresh central store in the English data language, the
// shell's screens registered, and a navigation stack over a plain root
// screen.
#pragma once

#include <memory>

#include "app/screens/ShellScreens.h"
#include "net/MVWebService.h"
#include "platform/HttpClient.h"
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
    // A client of the test's own: a search screen these screens open asks
    // the web service at once, and its worker must end with the test, not
    // race the program's exit.
    platform::setHttpClient(http_);
    MVWebService::resetForTesting();
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    runUntilIdle();
    MVWebService::resetForTesting();
    platform::setHttpClient(nullptr);
    http_.reset();
    MVDataManager::resetForTesting();
  }

  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // A new stack whose root is a plain screen ("ViewController"), shown.
  void openStack() {
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
  }

  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<platform::HttpClient> http_ = std::make_shared<platform::CurlHttpClient>();
};

}  // namespace adding_screens
