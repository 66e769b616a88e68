// SPDX-License-Identifier: GPL-3.0-or-later
// The offer wall: loading opens the signed address in the browser once, and
// the screen's button opens it again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "account/OfferWallQuery.h"
#include "account/screens/TaskWebViewController.h"
#include "app/screens/ShellScreens.h"
#include "platform/NetworkInterfaces.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

// Opens the offer wall for a logged-in user and compares the addresses handed to the browser with
// one built by OfferWallQuery. SetUp fixes what goes into that address: the numeric user id and
// the service base in the user defaults, and a network without an IPv4 address. The store has to
// be open before the login, and all of it has to be in place before the screen is pushed, since
// loading already opens the address.
class OfferWallScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
    platform::setNetworkInterfaces(interfaces_);
    // With no address to report, the query carries client_ip=error, as checked below.
    interfaces_->setIPv4Address(std::nullopt);
    auto user = std::make_shared<MVUser>();
    user->_id = "u-17";
    user->_email = "ann@example.org";
    user->_token = "tok-17";
    EXPECT_TRUE(MVDataManager::sharedManager()->login(user));
    auto& defaults = platform::UserDefaults::standard();
    // This number, not the account's "u-17", is what appears as uid=123- in the address.
    EXPECT_TRUE(defaults.setInteger("user_id", 123));
    EXPECT_TRUE(defaults.setObject("ServiceEndpoints", Json{{"offerwall", "http://127.0.0.1:9/wall/"}}));
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    loop().runUntilIdle();
    platform::setNetworkInterfaces(nullptr);
    MVDataManager::resetForTesting();
  }

  std::shared_ptr<platform::SettableNetworkInterfaces> interfaces_ =
      std::make_shared<platform::SettableNetworkInterfaces>();
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(OfferWallScreenTest, LoadingOpensTheSignedAddressOnceAndTheButtonAgain) {
  auto screen = std::dynamic_pointer_cast<TaskWebViewController>(ui::Storyboard::make("TaskWebViewController"));
  ASSERT_TRUE(screen) << "TaskWebViewController is not the offer wall";
  nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
  setRoot(nav_);
  nav_->push(screen, false);
  settle();
  EXPECT_EQ(screen->title(), "Tasks");
  // Built by the same functions the screen is meant to use, so the comparison covers their inputs;
  // the two checks on literal text below pin parts of the format itself.
  const std::string expected = OfferWallQuery::url("http://127.0.0.1:9/wall/", OfferWallQuery::collect(123));
  EXPECT_EQ(openedUrls(), std::vector<std::string>{expected});
  EXPECT_EQ(expected.rfind("http://127.0.0.1:9/wall/ios/app/api?app_id=", 0), 0u);
  EXPECT_NE(expected.find("&client_ip=error&uid=123-"), std::string::npos);
  EXPECT_TRUE(ui::test::isShown(*screen->noteLabel()));
  saveSnapshot("offer-wall.png");
  ASSERT_TRUE(tap(*screen->openButton()));
  // The second opening must give the identical address, so the signed query has to come out the
  // same for unchanged inputs.
  EXPECT_EQ(openedUrls(), (std::vector<std::string>{expected, expected}));
}

}  // namespace
