// SPDX-License-Identifier: GPL-3.0-or-later
// The remote tab's menu driven as a user would, on the home screen with the
// real remote screen: the items by editing and owner, layout editing, the
// upload against a loopback server, deleting, the learned-signal editor, the
// download to the accessory and the share sheet.
#include <cmath>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/screens/LoginViewController.h"
#include "emitters/BlueAirImageTable.h"
#include "emitters/PindleKeyMapUtil.h"
#include "account/MVUser.h"
#include "app/ui/HomeScreenFixture.h"
#include "emitters/screens/SelectStandardRemoteViewController.h"
#include "fakes/FakeWebServer.h"
#include "fakes/ServiceFakes.h"
#include "model/MVRemoteUtil.h"
#include "net/MVWebService.h"
#include "platform/DeviceProfile.h"
#include "platform/ProjectConstants.h"
#include "platform/ShareService.h"
#include "platform/Strings.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/KeyButton.h"
#include "remote/screens/LayoutViewController.h"
#include "support/AnsweredHttpClient.h"
#include "ui/kit/DestructiveColor.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Window.h"

namespace {

using Menu = RemoteShowViewController;

constexpr int64_t kWaitMs = 10000;
const std::string kUploadPath = "/iquendar/services/remote/upload_remote";
const std::string kDeletePath = "/iquendar/services/remote/delete_remote";
constexpr const char* kTvModelId = "3ec3b70802724cfe9e07a6ded347f9b7";

Json v1Reply(int resultType) { return Json{{"responseType", 0}, {"data", Json{{"resultType", resultType}}}}; }

class RemoteMenuTest : public home_test::HomeScreenTest {
 protected:
  void SetUp() override {
    HomeScreenTest::SetUp();
    platform::setShareService(share_);
    ASSERT_TRUE(server_.start());
    MVWebService::resetForTesting();
    pointWebServiceAt(server_.baseUrl());
  }
  void TearDown() override {
    HomeScreenTest::TearDown();
    MVWebService::resetForTesting();
    platform::setShareService(nullptr);
    http_.reset();  // closes the kept-alive connections, so the server stops at once
    server_.stop();
  }
  static void pointWebServiceAt(const std::string& origin) {
    auto& service = MVWebService::sharedWebService();
    service.setEndpoints(ServiceEndpoints::allAt(origin));
    service.setPostTimeoutMs(3000);
  }

  // A TV remote of the template layout with one power key, linked to the
  // current scene; owned by the user that is logged in, or by another one.
  std::shared_ptr<MVRemote> tv(const std::string& id, bool owned = true) {
    auto remote = addRemote(id, 1);
    remote->_model_id = kTvModelId;
    remote->_author_id = owned ? std::string(MVRemoteUtil::kAnonymousUserId) : std::string("someone-else");
    auto key = std::make_shared<MVIrKey>();
    key->_id = id + "-800";
    key->_controller_id = id;
    key->_keyType = 800;
    remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{key});
    EXPECT_TRUE(store()->saveCompletedRemote(remote));
    return store()->getRemote(id);
  }
  void logIn() {
    auto user = std::make_shared<MVUser>();
    user->_id = "user-1";
    store()->setCurUser(user);
  }

  // The home screen showing the item; its remote tab.
  std::shared_ptr<Menu> showOnHome(const std::shared_ptr<MVBaseRemote>& item) {
    if (!home_) launch();
    settle();
    store()->setCurRemote(item);
    showItem(item);
    settle();
    return remoteTab();
  }

  // The tab alone on a navigation stack, showing the item.
  std::shared_ptr<Menu> showAlone(const std::shared_ptr<MVBaseRemote>& item) {
    auto tab = ui::make<Menu>();
    nav_ = ui::make<ui::NavigationController>(tab);
    setRoot(nav_);
    settle();
    tab->showRemote(item);
    settle();
    return tab;
  }

  static std::vector<std::string> keysOf(const std::vector<ui::PopupMenuItem>& items) {
    std::vector<std::string> keys;
    for (const auto& item : items) keys.push_back(item.key);
    return keys;
  }
  // Opens the tab's menu as the menu button does and taps the item of `key`.
  bool choose(Menu& tab, const std::string& key) {
    tab.showMenuHandler();
    settle();
    auto menu = frontPopupMenu();
    if (!menu) return false;
    const auto& items = menu->items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].key != key) continue;
      const bool chosen = choosePopupMenuItem(static_cast<int>(i));
      settle();
      return chosen;
    }
    return false;
  }

  remote::KeyButton* powerKey(Menu& tab) {
    remote::KeyButton* found = nullptr;
    ui::test::detail::walk(*tab.layoutViewController()->view(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<remote::KeyButton*>(&v); b && b->tag() == 800 && !found) found = b;
    });
    return found;
  }
  bool positionStored(const std::string& id) {
    auto remote = store()->getRemote(id);
    for (const auto& k : remote->keys().value_or(MVRemote::Keys::value_type{}))
      if (k->_keyType == 800 && k->positions() && !k->positions()->empty()) return true;
    return false;
  }
  int uploadedFlag(const std::string& id) {
    return store()->db()->getInt("SELECT uploaded FROM tb_controller WHERE id=?", {Json(id)});
  }
  static size_t progressHUDs(ui::View& view) {
    size_t n = 0;
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(&view))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate) ++n;
    return n;
  }


  fakes::FakeWebServer server_;
  std::shared_ptr<fakes::FakeShareService> share_ = std::make_shared<fakes::FakeShareService>();
};

// ------------------------------------------------------------------ items

TEST_F(RemoteMenuTest, ItemsFollowEditingAndOwner) {
  logIn();
  struct Row {
    const char* what;
    bool owned;
    bool editing;
    std::vector<std::string> keys;
  };
  const std::vector<Row> rows = {
      {"owned", true, false,
       {Menu::kReLayout, Menu::kResetLayout, Menu::kUpload, Menu::kDelete, Menu::kEditIR, Menu::kDownloadToPinDle,
        Menu::kShare}},
      {"owned, editing", true, true,
       {Menu::kCancel, Menu::kSave, Menu::kResetLayout, Menu::kUpload, Menu::kDelete, Menu::kEditIR,
        Menu::kDownloadToPinDle, Menu::kShare}},
      {"foreign", false, false,
       {Menu::kReLayout, Menu::kResetLayout, Menu::kDelete, Menu::kEditIR, Menu::kDownloadToPinDle, Menu::kShare}},
      {"foreign, editing", false, true,
       {Menu::kCancel, Menu::kSave, Menu::kResetLayout, Menu::kDelete, Menu::kEditIR, Menu::kDownloadToPinDle,
        Menu::kShare}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto tab = showOnHome(tv("tv" + std::to_string(n++), row.owned));
    ASSERT_TRUE(tab);
    if (row.editing) { ASSERT_TRUE(choose(*tab, Menu::kReLayout)); }
    tab->showMenuHandler();
    settle();
    auto menu = frontPopupMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(keysOf(menu->items()), row.keys);
    for (const auto& item : menu->items()) EXPECT_EQ(item.title, platform::localized(item.key));
    EXPECT_EQ(menu->targetRect(), ui::Rect(platform::deviceProfile().width - 50, 44, 40, 20));
    menu->dismiss();
    settle();
  }
}

// "Delete" removes the remote at one tap, and on the user's own remotes it
// stands where "Edit IR" stands on the others: it is drawn as the menu's
// destructive item, in the kit's one destructive colour (that of a row's
// swipe action and of the scene sheet's button), and read back from the
// drawn window; every other item keeps the menu's white. Items, order and
// the one tap stay (the rows above and the delete tests below).
TEST_F(RemoteMenuTest, DeleteIsDrawnAsTheMenusDestructiveItem) {
  logIn();
  const ui::Color red = ui::destructiveColor();
  auto near = [](const ui::Color& a, const ui::Color& b) {
    return std::abs(a.red - b.red) < 0.06 && std::abs(a.green - b.green) < 0.06 && std::abs(a.blue - b.blue) < 0.06 &&
           a.alpha > 0.9;
  };
  for (const bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "own remote" : "another's remote");
    auto tab = showOnHome(tv(owned ? "mine" : "theirs", owned));
    ASSERT_TRUE(tab);
    tab->showMenuHandler();
    settle();
    auto menu = frontPopupMenu();
    ASSERT_TRUE(menu && menu->window());
    const ui::Image shot = menu->window()->snapshot();
    const double scale = shot.scale();
    int destructiveItems = 0;
    for (int i = 0; i < menu->numberOfItems(); ++i) {
      const auto& item = menu->items()[static_cast<size_t>(i)];
      SCOPED_TRACE(item.key);
      const bool isDelete = item.key == Menu::kDelete;
      destructiveItems += item.destructive ? 1 : 0;
      EXPECT_EQ(item.destructive, isDelete);
      auto button = menu->buttonAtIndex(i);
      ASSERT_TRUE(button);
      EXPECT_EQ(button->currentTitleColor(), isDelete ? red : ui::Color::whiteColor());
      // What the window shows of the item: the destructive colour in its
      // title, and only in that of "Delete".
      const ui::Rect r = button->convertRect(button->bounds(), nullptr);
      int reds = 0;
      for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y)
        for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x)
          reds += near(shot.pixel(x, y), red) ? 1 : 0;
      EXPECT_EQ(reds > 10, isDelete) << reds << " pixels of the destructive colour";
    }
    EXPECT_EQ(destructiveItems, 1);
    menu->dismiss();
    settle();
  }
}

TEST_F(RemoteMenuTest, NoRemoteNoMenu) {
  launch();
  settle();
  auto tab = remoteTab();
  ASSERT_TRUE(tab);
  ASSERT_FALSE(tab->remote());
  tab->showMenuHandler();
  settle();
  EXPECT_FALSE(frontPopupMenu());
  EXPECT_TRUE(tab->menuItems().empty());
}

// ------------------------------------------------------------------ layout editing

// On its own navigation stack: the home screen's drawer also follows
// sideways drags of its centre.
TEST_F(RemoteMenuTest, ReLayoutCancelSaveAndReset) {
  auto tab = showAlone(tv("tv"));
  auto screen = tab->layoutViewController();
  EXPECT_FALSE(tab->isEnableEdit());
  auto place = [&] { return powerKey(*tab)->superview()->frame(); };
  auto drag = [&] {
    pan(*powerKey(*tab), {{12, 8}, {20, 13}});
    settle();
  };

  ASSERT_TRUE(choose(*tab, Menu::kReLayout));
  EXPECT_TRUE(tab->isEnableEdit());
  EXPECT_TRUE(screen->editEnable());
  EXPECT_EQ(screen->view()->frame(), tab->view()->frame());

  // Save stores a drag and leaves edit mode.
  const ui::Rect before = place();
  drag();
  const ui::Rect moved = place();
  ASSERT_NE(moved, before);
  ASSERT_TRUE(choose(*tab, Menu::kSave));
  EXPECT_FALSE(tab->isEnableEdit());
  EXPECT_FALSE(screen->editEnable());
  EXPECT_TRUE(positionStored("tv"));
  EXPECT_EQ(place(), moved);

  // Cancel drops one.
  ASSERT_TRUE(choose(*tab, Menu::kReLayout));
  drag();
  ASSERT_NE(place(), moved);
  ASSERT_TRUE(choose(*tab, Menu::kCancel));
  EXPECT_FALSE(tab->isEnableEdit());
  EXPECT_FALSE(screen->editEnable());
  EXPECT_EQ(place(), moved);

  // Reset while editing removes the positions, redraws the template and
  // leaves the menu on Cancel and Save.
  ASSERT_TRUE(choose(*tab, Menu::kReLayout));
  ASSERT_TRUE(choose(*tab, Menu::kResetLayout));
  EXPECT_FALSE(positionStored("tv"));
  EXPECT_EQ(place(), before);
  EXPECT_TRUE(tab->isEnableEdit());
  const auto keys = keysOf(tab->menuItems());
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[0], Menu::kCancel);
  EXPECT_EQ(keys[1], Menu::kSave);
}

// Escape leaves layout editing as Cancel does: the moves are dropped, nothing
// is stored and the tab stays.
TEST_F(RemoteMenuTest, EscapeLeavesReLayoutWithoutSaving) {
  struct Case {
    const char* name;
    bool onHome;  // on the home screen (behind its drawer); alone, a drag moves a key
  };
  for (const auto& c : std::vector<Case>{{"alone, after a drag", false}, {"on the home screen", true}}) {
    SCOPED_TRACE(c.name);
    const std::string id = c.onHome ? "tv-home" : "tv-alone";
    auto tab = c.onHome ? showOnHome(tv(id)) : showAlone(tv(id));
    auto place = [&] { return powerKey(*tab)->superview()->frame(); };
    const ui::Rect before = place();
    const auto stackBefore = stack();
    ASSERT_TRUE(choose(*tab, Menu::kReLayout));
    ASSERT_TRUE(tab->isEnableEdit());
    if (!c.onHome) {
      pan(*powerKey(*tab), {{12, 8}, {20, 13}});
      settle();
      ASSERT_NE(place(), before);
    }
    pressKey("Esc");
    settle();
    EXPECT_FALSE(tab->isEnableEdit());
    EXPECT_FALSE(tab->layoutViewController()->editEnable());
    EXPECT_FALSE(positionStored(id));
    EXPECT_EQ(place(), before);
    EXPECT_EQ(stack(), stackBefore);
  }
}

// ------------------------------------------------------------------ upload

TEST_F(RemoteMenuTest, UploadWithoutUserOpensLoginAndSendsNothing) {
  auto tab = showOnHome(tv("tv"));
  ASSERT_TRUE(choose(*tab, Menu::kUpload));
  EXPECT_EQ(stack().back(), "login_needed");
  // The login page says why it opened.
  auto login = std::dynamic_pointer_cast<LoginViewController>(topViewController());
  ASSERT_TRUE(login);
  EXPECT_TRUE(ui::test::isShown(*login->needsLoginLabel()));
  EXPECT_EQ(login->needsLoginLabel()->text(), platform::localized("You need to log in to use this"));
  EXPECT_EQ(server_.requestCount(), 0u);
  EXPECT_EQ(uploadedFlag("tv"), 0);
}

TEST_F(RemoteMenuTest, UploadOutcomeShowsItsToastAndStoresOnlyASuccess) {
  logIn();
  fakes::FakeWebServer closed;
  ASSERT_TRUE(closed.start());
  const std::string refused = closed.baseUrl();
  closed.stop();
  struct Row {
    const char* what;
    std::optional<fakes::ScriptedReply> reply;  // none: nothing listens
    const char* toast;
    int uploaded;
  };
  const std::vector<Row> rows = {
      {"success", fakes::ScriptedReply::v1(v1Reply(0)), "Upload remote success", 1},
      {"error code", fakes::ScriptedReply::v1(v1Reply(-1)), "Upload remote failed", 0},
      {"malformed reply", fakes::ScriptedReply::raw(200, "not an envelope"), "Upload remote failed", 0},
      {"refused port", std::nullopt, "Upload remote failed", 0},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string id = "tv" + std::to_string(n++);
    auto tab = showOnHome(tv(id));
    ASSERT_TRUE(tab);
    EXPECT_TRUE(defaults().setString(remote::LayoutViewController::kLastUseRemoteKey, "other"));
    pointWebServiceAt(row.reply ? server_.baseUrl() : refused);
    if (row.reply) {
      // The reply waits until the HUD was seen while the request runs.
      server_.enqueue(kUploadPath, *row.reply);
      server_.hold(kUploadPath);
    }
    ASSERT_TRUE(choose(*tab, Menu::kUpload));
    // A refused connection may be answered while the menu item is still being
    // chosen, so only a running request is sure to show its HUD here.
    if (row.reply) {
      EXPECT_EQ(progressHUDs(*tab->view()), 1u);
      server_.release(kUploadPath);
    }
    ASSERT_TRUE(loop().runUntil([&] { return !toasts(*tab->view()).empty(); }, kWaitMs));
    settle();
    EXPECT_EQ(toasts(*tab->view()), std::vector<std::string>{platform::localized(row.toast)});
    EXPECT_EQ(progressHUDs(*tab->view()), 0u);
    EXPECT_EQ(uploadedFlag(id), row.uploaded);
    EXPECT_EQ(lastUseRemoteId(), row.uploaded ? id : std::string("other"));
    advance(2.5);
    EXPECT_TRUE(toasts(*tab->view()).empty());
  }
}

TEST_F(RemoteMenuTest, UploadSuccessIsStoredAfterTheTabIsGone) {
  logIn();
  // The answer waits until the tab has gone.
  server_.enqueue(kUploadPath, fakes::ScriptedReply::v1(v1Reply(0)));
  server_.hold(kUploadPath);
  auto tab = showOnHome(tv("first"));
  ASSERT_TRUE(choose(*tab, Menu::kUpload));
  std::weak_ptr<Menu> released = tab;
  tab.reset();
  showOnHome(tv("second"));
  ASSERT_TRUE(released.expired());
  server_.release(kUploadPath);
  ASSERT_TRUE(loop().runUntil([&] { return uploadedFlag("first") == 1; }, kWaitMs));
  // The late answer leaves the remote shown now as the one the next launch
  // opens: "first" may be in another scene or deleted by then.
  EXPECT_EQ(lastUseRemoteId(), std::string("second"));
  EXPECT_TRUE(toasts(*remoteTab()->view()).empty());
}

TEST_F(RemoteMenuTest, LaterFailureOfAnotherRequestShowsNothingOnTheTab) {
  logIn();
  server_.enqueue(kUploadPath, fakes::ScriptedReply::v1(v1Reply(0)));
  auto tab = showOnHome(tv("tv"));
  ASSERT_TRUE(choose(*tab, Menu::kUpload));
  ASSERT_TRUE(loop().runUntil([&] { return !toasts(*tab->view()).empty(); }, kWaitMs));
  advance(2.5);
  ASSERT_TRUE(toasts(*tab->view()).empty());
  EXPECT_FALSE(MVWebService::sharedWebService().delegate());

  // Another screen's request without answers of its own fails.
  server_.enqueue(kDeletePath, fakes::ScriptedReply::v1(v1Reply(-1)));
  auto& service = MVWebService::sharedWebService();
  service.deleteRemote(std::string("r"), std::string("u"));
  const size_t answered = http_->answered;
  ASSERT_TRUE(loop().runUntil([&] { return http_->answered > answered; }, kWaitMs));
  settle();
  EXPECT_TRUE(toasts(*tab->view()).empty());
}

// ------------------------------------------------------------------ delete

TEST_F(RemoteMenuTest, DeleteShowsTheFirstRemainingRemoteEvenBehindABox) {
  auto kept = tv("kept");
  addBox("aa:bb", "box");
  auto tab = showOnHome(tv("doomed"));
  ASSERT_TRUE(choose(*tab, Menu::kDelete));
  EXPECT_FALSE(store()->getRemote("doomed"));
  const auto posted = this->posted("updateRemoteList");
  ASSERT_FALSE(posted.empty());
  auto shown = posted.back().get<std::shared_ptr<MVBaseRemote>>("showRemote");
  ASSERT_TRUE(shown && *shown);
  EXPECT_EQ((*shown)->getId(), std::optional<std::string>("kept"));
}

TEST_F(RemoteMenuTest, DeletingABoxShowsTheFirstRemainingBox) {
  tv("remote");
  auto doomed = addBox("aa:01", "doomed");
  addBox("aa:02", "kept");
  auto tab = showAlone(doomed);
  ASSERT_TRUE(choose(*tab, Menu::kDelete));
  const auto posted = this->posted("updateRemoteList");
  ASSERT_FALSE(posted.empty());
  auto shown = posted.back().get<std::shared_ptr<MVBaseRemote>>("showRemote");
  ASSERT_TRUE(shown && *shown);
  auto box = std::dynamic_pointer_cast<MVOttRemote>(*shown);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->_mac, std::optional<std::string>("aa:02"));
}

TEST_F(RemoteMenuTest, DeletingTheLastItemPostsWithoutUserInfo) {
  auto tab = showOnHome(tv("only"));
  ASSERT_TRUE(choose(*tab, Menu::kDelete));
  EXPECT_TRUE(store()->remoteList().empty());
  const auto posted = this->posted("updateRemoteList");
  ASSERT_FALSE(posted.empty());
  EXPECT_TRUE(posted.back().userInfo.empty());
}

// ------------------------------------------------------------------ other screens

TEST_F(RemoteMenuTest, EditIrPushesTheEditorOfTheCurrentRemote) {
  auto tab = showOnHome(tv("tv"));
  ASSERT_TRUE(choose(*tab, Menu::kEditIR));
  auto editor = std::dynamic_pointer_cast<DIYRemoteViewController>(topViewController());
  ASSERT_TRUE(editor);
  EXPECT_FALSE(editor->isNewRemote());
  EXPECT_EQ(editor->learning().currentRemoteId(), std::optional<std::string>("tv"));
  EXPECT_TRUE(ui::Storyboard::hasClass("DIYRemoteViewController"));
}

// An air conditioner the accessory cannot take is refused with its reason
// before the key-mapping page: one learned with a display, and one sent by a
// protocol whose image the accessory's table lacks (the shipped table holds
// none). One of the accessory's own no-screen layout, and a TV, go on.
TEST_F(RemoteMenuTest, DownloadRefusesTheAirConditionersTheAccessoryCannotTakeWithTheirReason) {
  struct Row {
    const char* what;
    int32_t machineType;
    const char* modelId;
    int32_t protocol;
    const char* refusal;  // nullptr: the location picker opens
  };
  const std::vector<Row> rows = {
      {"learned with a display", 2, kTvModelId, 0, PindleKeyMapUtil::kLearnedAirRefusal},
      {"protocol without an image", 2, kTvModelId, 7, PindleKeyMapUtil::kAirProtocolRefusal},
      {"no screen", 2, MVRemoteUtil::kAirNoScreenTemplateId, 0, nullptr},
      {"TV", 1, kTvModelId, 0, nullptr},
  };
  ASSERT_TRUE(BlueAirImageTable::shipped().empty());
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string id = "air" + std::to_string(n++);
    auto remote = addRemote(id, row.machineType);
    remote->_model_id = row.modelId;
    auto key = std::make_shared<MVIrKey>();
    key->_id = id + "-800";
    key->_controller_id = id;
    key->_keyType = 800;
    key->_protocol = row.protocol;
    remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{key});
    EXPECT_TRUE(store()->saveCompletedRemote(remote));
    auto tab = showOnHome(store()->getRemote(id));
    const size_t depth = stack().size();
    ASSERT_TRUE(choose(*tab, Menu::kDownloadToPinDle));
    if (row.refusal) {
      EXPECT_EQ(stack().size(), depth);
      EXPECT_EQ(toasts(*tab->view()), std::vector<std::string>{platform::localized(row.refusal)});
      advance(2.5);
      continue;
    }
    auto next = std::dynamic_pointer_cast<SelectStandardRemoteViewController>(topViewController());
    ASSERT_TRUE(next) << "the location picker did not open";
    ASSERT_TRUE(next->remote());
    EXPECT_EQ(next->remote()->_id, std::optional<std::string>(id));
    nav().popToRoot(false);
    settle();
  }
}

TEST_F(RemoteMenuTest, DownloadOfAnItemThatIsNoRemoteDoesNothing) {
  auto tab = showOnHome(tv("tv"));
  store()->setCurRemote(addBox("aa:bb", "box"));
  const auto before = stack();
  ASSERT_TRUE(choose(*tab, Menu::kDownloadToPinDle));
  EXPECT_EQ(stack(), before);
  EXPECT_TRUE(toasts(*tab->view()).empty());
}

TEST_F(RemoteMenuTest, ShareHandsTheSheetItsArguments) {
  auto tab = showOnHome(tv("tv"));
  ASSERT_TRUE(choose(*tab, Menu::kShare));
  ASSERT_EQ(share_->sheets().size(), 1u);
  const auto& sheet = share_->sheets().front();
  EXPECT_EQ(sheet.appKey, std::string(project::kAnalyticsAppKey));
  EXPECT_EQ(sheet.text, platform::localized("I am now using WexoRemote"));
  const std::vector<std::string> targets = {"wxsession", "wxtimeline", "wxfavorite", "sina",     "tencent",
                                            "renren",    "qq",         "qzone",      "douban",   "facebook",
                                            "twitter",   "instagram",  "whatsapp",   "line",     "email"};
  EXPECT_EQ(sheet.targets, targets);
  const ui::Image picture = ui::Image::fromData(sheet.image, platform::deviceProfile().scale);
  EXPECT_EQ(picture.size(), tab->view()->frame().size);
  // The desktop has no share sheet: the screen says that nothing was shared.
  EXPECT_EQ(toasts(*tab->navigationController()->view()),
            std::vector<std::string>{"Nothing was shared: this computer has no share service."});
}

}  // namespace
