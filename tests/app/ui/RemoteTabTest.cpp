// SPDX-License-Identifier: GPL-3.0-or-later
// The remote tab: a remote shown by the home screen fills the tab and its
// keys reach the emitter; without a remote the add button leads to the
// add-remote screen; showing a remote stamps its use and remembers it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/HomeScreenFixture.h"
#include "remote/screens/KeyButton.h"
#include "remote/screens/LayoutViewController.h"

namespace {

using home_test::HomeScreenTest;

class RemoteTabTest : public HomeScreenTest {
 protected:
  // A TV remote of the template layout with a power key whose code the
  // emitter can tell apart.
  std::shared_ptr<MVRemote> tvWithPower(const std::string& id) { return tvWithKeys(id, {800}); }
  // The same with a key of each type.
  std::shared_ptr<MVRemote> tvWithKeys(const std::string& id, const std::vector<int32_t>& types) {
    auto remote = addRemote(id, 1);
    remote->_model_id = "3ec3b70802724cfe9e07a6ded347f9b7";
    std::vector<std::shared_ptr<MVIrKey>> keys;
    for (const int32_t type : types) {
      auto key = std::make_shared<MVIrKey>();
      const std::string keyId = id + "-" + std::to_string(type);
      key->_id = keyId;
      key->_controller_id = id;
      key->_keyType = type;
      auto code = std::make_shared<MVInfrared>();
      code->_id = keyId + "-code";
      code->_key_id = keyId;
      code->_freq = 38123;
      code->_infraredValue = Bytes{8, 0, 0};
      key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
      keys.push_back(key);
    }
    remote->setKeys(keys);
    EXPECT_TRUE(store()->saveCompletedRemote(remote));
    return store()->getRemote(id);
  }

  // The home screen showing a television remote of the usual keys.
  std::shared_ptr<RemoteShowViewController> showTelevision() {
    std::vector<int32_t> types{800, 801, 802, 803, 804, 805, 806, 807, 808, 809, 810, 816, 817,
                               818, 819, 820, 821, 822, 823, 824, 825, 826, 827};
    for (int32_t digit = 0; digit <= 9; ++digit) types.push_back(digit);
    tvWithKeys("tv03", types);
    setConnected(true);
    launch();
    settle();
    showItem(store()->getRemote("tv03"));
    settle();
    return remoteTab();
  }

  remote::KeyButton* keyButton(ui::View& root, int32_t keyType) {
    remote::KeyButton* found = nullptr;
    ui::test::detail::walk(root, [&](ui::View& v) {
      if (auto* b = dynamic_cast<remote::KeyButton*>(&v); b && b->tag() == keyType && !found) found = b;
    });
    return found;
  }
};

TEST_F(RemoteTabTest, RemoteShownByTheHomeScreenFillsTheTabAndSends) {
  auto remote = tvWithPower("tv01");
  setConnected(true);
  launch();
  settle();
  showItem(remote);
  settle();
  auto tab = remoteTab();
  ASSERT_TRUE(tab);
  auto screen = tab->layoutViewController();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->parentViewController(), tab);
  EXPECT_GT(tab->view()->bounds().height(), 0);
  EXPECT_EQ(screen->view()->frame(), tab->view()->bounds());
  EXPECT_FALSE(ui::test::isShown(*tab->btnAddRemote()));

  auto* power = keyButton(*screen->view(), 800);
  ASSERT_NE(power, nullptr);
  ASSERT_TRUE(tap(*power));
  settle();
  while (emitter_->completeNext()) loop().advance(1);
  ASSERT_EQ(emitter_->sent().size(), 1U);
  EXPECT_EQ(emitter_->sent().front().freq, 38123);
  EXPECT_EQ(emitter_->sent().front().blob, (Bytes{8, 0, 0}));
}

// A television remote of the usual keys on the home screen, for a person to
// look at (build/screenshots/home-remote.png); its keys are drawn pictures.
TEST_F(RemoteTabTest, ATelevisionRemoteOnTheHomeScreen) {
  auto tab = showTelevision();
  ASSERT_TRUE(tab && tab->layoutViewController());
  auto* power = keyButton(*tab->layoutViewController()->view(), 800);
  ASSERT_NE(power, nullptr);
  ASSERT_FALSE(power->currentImage().isNull());
  saveSnapshot("home-remote.png");
  // Held down, a key shows its pressed picture: the same shape, lighter.
  auto* menu = keyButton(*tab->layoutViewController()->view(), 822);
  ASSERT_NE(menu, nullptr);
  const ui::Image normal = menu->currentImage();
  touchDown(*menu);
  const ui::Image pressed = menu->currentImage();
  saveSnapshot("home-remote-pressed.png");
  touchUp(false);
  ASSERT_FALSE(pressed.isNull());
  EXPECT_FALSE(pressed.sameAs(normal));
  const ui::Color body = normal.pixel(normal.pixelWidth() / 2, 6), lit = pressed.pixel(pressed.pixelWidth() / 2, 6);
  EXPECT_NEAR(lit.alpha, body.alpha, 0.01);
  EXPECT_GT(lit.red, body.red + 0.5);
}

// The same on the pad preset (build/screenshots/home-remote-pad.png): the
// template places the usual keys there too, drawn and sending when tapped; the
// pad has no number-pad key, so the digits are among the extended keys.
TEST_F(RemoteTabTest, ATelevisionRemoteOnThePad) {
  useProfile(platform::DeviceProfile::pad());
  auto tab = showTelevision();
  ASSERT_TRUE(tab && tab->layoutViewController());
  saveSnapshot("home-remote-pad.png");
  auto screen = [&]() -> ui::View& { return *remoteTab()->layoutViewController()->view(); };
  EXPECT_EQ(keyButton(screen(), 2002), nullptr) << "no number-pad key on a pad";

  auto sendsOnTap = [&](remote::KeyButton* key) {
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(ui::test::isShown(*key));
    EXPECT_TRUE(key->isEnabled());
    EXPECT_FALSE(key->currentImage().isNull() && key->currentBackgroundImage().isNull()) << "drawn";
    const size_t before = emitter_->sent().size();
    ASSERT_TRUE(tap(*key));
    settle();
    while (emitter_->completeNext()) loop().advance(1);
    ASSERT_GT(emitter_->sent().size(), before) << "a code reached the emitter";  // volume keys repeat
    EXPECT_EQ(emitter_->sent().back().freq, 38123);
  };
  const struct {
    const char* what;
    int32_t keyType;
    bool single;
  } onTheGrid[] = {{"power", 800, true},     {"mute", 804, true},          {"arrow up", 818, false},
                   {"arrow right", 821, false}, {"OK", 817, false},       {"volume up", 809, false},
                   {"channel down", 808, false}, {"menu", 822, true}};
  for (const auto& c : onTheGrid) {
    SCOPED_TRACE(c.what);
    auto* key = keyButton(screen(), c.keyType);
    sendsOnTap(key);
    key = keyButton(screen(), c.keyType);
    ASSERT_NE(key, nullptr);
    const ui::Rect inTab = key->convertRect(key->bounds(), &screen());
    EXPECT_TRUE(screen().bounds().contains(inTab)) << "inside the tab";
    if (c.single) {
      EXPECT_NEAR(inTab.size.width, 4 * 768.0 / 48, 1) << "a pad key is 4 grid units wide";
    }
  }

  auto* more = keyButton(screen(), 2003);
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(tap(*more));
  settle();
  saveSnapshot("home-remote-pad-extended.png");
  auto* five = keyButton(window(), 5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->currentTitle(), "5");
  const ui::Rect name = five->titleLabel()->frame();
  EXPECT_TRUE(five->bounds().contains(name));
  EXPECT_GT(name.width(), 0) << "a one-character name has room despite the title insets";
  sendsOnTap(five);
}

TEST_F(RemoteTabTest, TabAloneShowsARemoteOrOffersToAddOne) {
  auto remote = tvWithPower("tv02");
  passTime(std::chrono::hours(2));
  auto tab = ui::make<RemoteShowViewController>();
  nav_ = ui::make<ui::NavigationController>(tab);
  setRoot(nav_);

  struct Case {
    const char* what;
    std::shared_ptr<MVRemote> remote;
  };
  for (const auto& c : {Case{"a remote", remote}, Case{"none", nullptr}, Case{"the remote again", remote}}) {
    SCOPED_TRACE(c.what);
    tab->showRemote(c.remote);
    settle();
    auto screen = tab->layoutViewController();
    if (c.remote) {
      ASSERT_TRUE(screen);
      EXPECT_TRUE(screen->view()->superview());
      EXPECT_EQ(screen->remote(), remote);
      EXPECT_FALSE(ui::test::isShown(*tab->btnAddRemote()));
      EXPECT_EQ(lastUseRemoteId(), std::optional<std::string>("tv02"));
      EXPECT_EQ(storedDefaults().value(remote::LayoutViewController::kLastUseRemoteKey, Json()), Json("tv02"));
      auto reloaded = store()->getRemote(std::string("tv02"));
      ASSERT_TRUE(reloaded);
      EXPECT_EQ(reloaded->_lastUseTime, store()->getCurDateString());
      continue;
    }
    // The hosted screen is kept but taken out.
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->parentViewController());
    EXPECT_FALSE(screen->view()->superview());
    auto button = tab->btnAddRemote();
    ASSERT_TRUE(ui::test::isShown(*button));
    const ui::Rect bounds = tab->view()->bounds();
    EXPECT_EQ(button->frame(), ui::Rect((bounds.width() - 120) / 2, (bounds.height() - 120) / 2, 120, 120));
    ASSERT_TRUE(tap(*button));
    settle();
    EXPECT_EQ(topViewController()->storyboardIdentifier(), "add_remote");
    nav_->popToRoot(false);
    settle();
  }
}

}  // namespace
