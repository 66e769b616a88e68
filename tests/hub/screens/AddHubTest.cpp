// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a hub as a user would: the four pages, scanning the hub's code,
// the peek, join and load on the family service (a loopback fake), the
// known-hub shortcut, the error page and retry, and the id set-up.
#include <gtest/gtest.h>

#include "fakes/FakeFamilyService.h"
#include "hub/screens/AddMvManagerViewController.h"
#include "support/TempDir.h"
#include "tests/family/screens/FamilyScreensFixture.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/FakeQrReaderView.h"

namespace family_screens {
namespace {

// Drives the adding screen by touches and a fake camera while server_ plays the family service. A
// test queues its replies in the order the screen asks for them (peek, join, load), scans a code,
// then waits either for a new showRemoteNotification, which means success, or for the error page.
class AddHubTest : public FamilyScreensTest {
 protected:
  void SetUp() override {
    FamilyScreensTest::SetUp();
    // Installed before a screen exists, so that the reader made by the scan button is the fake
    // one.
    ui::test::FakeQrReaderView::install();
    // The screen asks for the group list when it starts. A default answer keeps that request from
    // using up replies queued for the scan.
    server_.setDefault(kBase + "quarrent/loadFamiliesByUserId", ok(Json::array()));
  }
  void TearDown() override {
    // The screen is let go first, while the fake camera and the base fixture it uses are still in
    // place.
    add_.reset();
    ui::test::FakeQrReaderView::uninstall();
    FamilyScreensTest::TearDown();
  }

  // The adding screen over a root screen, as from the "Morvek Smart" page.
  void open() {
    show(ui::make<ui::ViewController>());
    add_ = std::dynamic_pointer_cast<AddMvManagerViewController>(ui::Storyboard::make("AddMvManagerViewController"));
    ASSERT_TRUE(add_);
    nav_->push(add_, false);
    settle();
  }
  // Goes from the first page to a running camera and returns its reader, whose deliver() stands
  // for a code held before the lens. A page is on show when its view has a superview. Failures
  // here are only noted, since a gtest ASSERT cannot be used in a function that returns a value.
  std::shared_ptr<ui::test::FakeQrReaderView> scan() {
    touchDown(*add_->introButton());
    touchUp();
    settle();
    EXPECT_TRUE(add_->scanDeviceView()->superview());
    EXPECT_TRUE(tap(*add_->scanButton()));
    settle();
    auto reader = ui::test::FakeQrReaderView::last();
    EXPECT_TRUE(reader && reader->isRunning());
    return reader;
  }
  // The error view may not exist yet, so it is tested before its superview.
  bool errorShown() const { return add_->addManagerErrorView() && add_->addManagerErrorView()->superview(); }
  std::string reason() const { return add_->errorSubtitleLabel()->text(); }
  // The token follows from the id: peeked(50) carries g50, the same token the tests give the group
  // they load.
  static fakes::ScriptedReply peeked(int64_t familyId) {
    return ok({{"family_id", familyId}, {"im_token", "g" + std::to_string(familyId)}, {"name", "Home"}});
  }

  std::shared_ptr<AddMvManagerViewController> add_;
};

TEST_F(AddHubTest, PagesAndTheCamerasWindow) {
  logInUser(8);
  open();
  EXPECT_EQ(add_->title(), "添加Morvek管家设备");
  ASSERT_TRUE(add_->addManagerView()->superview());
  const ui::Rect b = add_->view()->bounds();
  EXPECT_EQ(add_->addManagerView()->frame(), b);
  EXPECT_EQ(add_->introButton()->currentTitle(), "扫描二维码，连接管家设备");
  EXPECT_EQ(add_->introButton()->frame().maxY(), b.height() - 20);
  // The square above the button pictures the hub.
  auto* picture = ui::test::find<ui::ImageView>(*add_->addManagerView(), "introPicture");
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->image().isNull());
  // A square with a margin of 15 at the left, top and right: both sides are the page's width less
  // 30.
  EXPECT_EQ(picture->frame(), ui::Rect(15, 15, b.width() - 30, b.width() - 30));
  saveSnapshot("add-hub-intro.png");
  auto reader = scan();
  EXPECT_FALSE(add_->addManagerView()->superview());
  // The crop is in fractions of the reader's frame: a quarter in from the left, half as wide, from
  // 0.35 of the height over one third of it.
  const ui::Rect crop = reader->scanCrop();
  EXPECT_DOUBLE_EQ(crop.x(), 0.25);
  EXPECT_DOUBLE_EQ(crop.y(), 0.35);
  EXPECT_DOUBLE_EQ(crop.width(), 0.5);
  EXPECT_DOUBLE_EQ(crop.height(), 1.0 / 3);
  EXPECT_EQ(reader->frame(), b);
  // The scanner's clear window over the reader is the crop, above the page.
  auto overlay = add_->overlay();
  ASSERT_TRUE(overlay);
  // The same window in points. The two must agree, or the user would aim at an area other than the
  // one that is read.
  EXPECT_EQ(overlay->transparentArea(), ui::Rect(b.width() / 4, 0.35 * b.height(), b.width() / 2, b.height() / 3));
  ASSERT_FALSE(add_->view()->subviews().empty());
  // The last subview lies on top of the others.
  EXPECT_EQ(add_->view()->subviews().back().get(), overlay.get());
  saveSnapshot("add-hub-scan.png");
  // The code has letters in it and is turned down without asking the service: the request count
  // below stays at 1.
  reader->deliver({ui::QrSymbol::fromText("QR-Code", "12ab")});
  EXPECT_FALSE(add_->reader());
  EXPECT_FALSE(add_->overlay());
  EXPECT_FALSE(overlay->superview());
  // One scan stops the camera once, and both reader and overlay are gone before the error page
  // shows.
  EXPECT_EQ(reader->stops(), 1);
  ASSERT_TRUE(errorShown());
  EXPECT_EQ(add_->errorTitleLabel()->text(), "添加Morvek设备失败");
  EXPECT_EQ(reason(), "获取群组信息失败");
  EXPECT_EQ(server_.requestCount(), 1u) << "only the group list of the start";
  saveSnapshot("add-hub-error.png");
}

TEST_F(AddHubTest, AKnownHubIsShownWithoutJoining) {
  logInUser(8);
  auto group = MVFamilyGroupInfo::objectWithDictionary(FamilyScreensTest::group(42, "Home", "g42", nullptr));
  // Stores group 42 as a hub beforehand, so that the id found by the peek is one already known.
  auto known = MVDataManager::sharedManager()->saveMVManagerRemote(group);
  open();
  server_.enqueue(kBase + "quarrent/peekFamily", peeked(42));
  // Notifications add up during a test, so a new one is told by the count having grown.
  const size_t before = posted("showRemoteNotification").size();
  // A bar code serves as well as a QR code: its digits are sent as the code unchanged.
  scan()->deliver({ui::QrSymbol::fromText("EAN-13", "4006381333931")});
  ASSERT_TRUE(waitFor([&] { return posted("showRemoteNotification").size() > before; }));
  // any_cast needs the exact stored type, here the base pointer, and throws on another. Only then
  // is it cast down to the hub.
  auto shown = std::any_cast<std::shared_ptr<MVBaseRemote>>(posted("showRemoteNotification").back().userInfo.at("remote"));
  EXPECT_EQ(std::dynamic_pointer_cast<MVManager>(shown)->_groupId, 42);
  EXPECT_EQ(posts("quarrent/joinFamily"), 0u);
  EXPECT_EQ(posts("quarrent/loadFamily"), 0u);
  EXPECT_EQ(unordered(server_.requests().back().v2Params), unordered(Json{{"code", "4006381333931"}}));
  EXPECT_FALSE(add_->configManagerView()->superview());
  EXPECT_EQ(stack().size(), 2u) << "the screen stays, with no page";
}

TEST_F(AddHubTest, JoinedHubTakesTheHostsAccountAsOwner) {
  logInMessaging();
  struct Case {
    const char* name;
    int64_t hostId;
    std::string owner;
  };
  // Host 5 is in the member list, so its account, hub-account, becomes the owner. Host 99 is not
  // listed, so the owner named by the service stays.
  const std::vector<Case> cases = {{"host listed", 5, "hub-account"}, {"host missing", 99, "service-owner"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logInUser(8);
    // Without this the hub stored by the first case would be known in the second, and the shortcut
    // would skip the join.
    EXPECT_TRUE(platform::UserDefaults::standard().removeObjectForKey("kMorvekManagerList"));
    open();
    // The host comes second in the list, so taking simply the first member would give "me" and
    // fail.
    Json loaded = group(50, "Hub", "g50", Json::array({member(7, "me", "Ann"), member(5, "hub-account", "Hub")}));
    loaded["host_id"] = c.hostId;
    loaded["owner"] = "service-owner";
    server_.enqueue(kBase + "quarrent/peekFamily", peeked(50));
    server_.enqueue(kBase + "quarrent/joinFamily", ok());
    server_.enqueue(kBase + "quarrent/loadFamily", ok(loaded));
    const size_t before = posted("showRemoteNotification").size();
    scan()->deliver({ui::QrSymbol::fromText("QR-Code", "123456")});
    // The page shown while join and load are under way. It has to be checked before the wait, as
    // the screen closes on success.
    EXPECT_TRUE(add_->configManagerView()->superview());
    ASSERT_TRUE(waitFor([&] { return posted("showRemoteNotification").size() > before; }));
    EXPECT_EQ(stack().size(), 1u) << "back to the root";
    auto hubs = MVDataManager::sharedManager()->getMVManagerList();
    ASSERT_EQ(hubs.size(), 1u);
    EXPECT_EQ(hubs[0]->_owner, std::optional<std::string>(c.owner));
    EXPECT_EQ(hubs[0]->_groupId, 50);
    auto shown = std::any_cast<std::shared_ptr<MVBaseRemote>>(posted("showRemoteNotification").back().userInfo.at("remote"));
    EXPECT_EQ(std::dynamic_pointer_cast<MVManager>(shown)->_owner, std::optional<std::string>(c.owner));
  }
}

TEST_F(AddHubTest, FailuresInARowShowTheLastReasonAndRetryOpensTheCamera) {
  logInUser(8);
  open();
  // Code 12012 has a text of its own. The 12345 used further down has none and gets the general
  // network text, so the second reason can be told from the first.
  server_.enqueue(kBase + "quarrent/peekFamily", code(12012));
  scan()->deliver({ui::QrSymbol::fromText("QR-Code", "111")});
  ASSERT_TRUE(waitFor([&] { return errorShown(); }));
  EXPECT_EQ(reason(), "验证码无效");

  // Counted before the retry, so that one more reader shows the camera opened without a touch on
  // the scan button.
  const size_t readers = ui::test::FakeQrReaderView::made().size();
  touchDown(*add_->retryButton());
  touchUp();
  // Retry leads back to the scan page, not to the first one.
  settle();
  EXPECT_FALSE(errorShown());
  EXPECT_TRUE(add_->scanDeviceView()->superview());
  ASSERT_EQ(ui::test::FakeQrReaderView::made().size(), readers + 1) << "the camera at once";
  auto reader = ui::test::FakeQrReaderView::last();
  EXPECT_TRUE(reader->isRunning());
  server_.enqueue(kBase + "quarrent/peekFamily", peeked(60));
  server_.enqueue(kBase + "quarrent/joinFamily", code(12345));
  reader->deliver({ui::QrSymbol::fromText("QR-Code", "222")});
  ASSERT_TRUE(waitFor([&] { return errorShown(); }));
  EXPECT_EQ(reason(), "您的网络不好或服务器跑飞了");
}

// A hub the settings cannot take (a full disk) is not shown as added: the
// error page says why, and the screen stays.
TEST_F(AddHubTest, AHubThatCannotBeStoredIsSaidNotShown) {
  logInMessaging();
  logInUser(8);
  open();
  Json loaded = group(51, "Hub", "g51", Json::array({member(7, "me", "Ann")}));
  loaded["host_id"] = 7;
  server_.enqueue(kBase + "quarrent/peekFamily", peeked(51));
  server_.enqueue(kBase + "quarrent/joinFamily", ok());
  server_.enqueue(kBase + "quarrent/loadFamily", ok(loaded));
  {
    // The limit makes the write of the settings fail. It covers just the scan and the wait for its
    // outcome, and is lifted before the results are read.
    testing_support::ScopedFileSizeLimit full(1);
    scan()->deliver({ui::QrSymbol::fromText("QR-Code", "123457")});
    ASSERT_TRUE(waitFor([&] { return errorShown(); }));
  }
  EXPECT_EQ(reason(), "空间不足，无法保存");
  EXPECT_TRUE(posted("showRemoteNotification").empty());
  EXPECT_EQ(stack().back(), "AddMvManagerViewController");
  // The hub must be missing from the list as well: a failed save may not leave it there.
  EXPECT_TRUE(MVDataManager::sharedManager()->getMVManagerList().empty());
}

TEST_F(AddHubTest, AHubAddedBeforeTheFamilyTabWasOpenedSetsTheUserUp) {
  // A first start: no one logged in, no family ids, messaging not logged in.
  fakes::FakeFamilyService service(server_);
  // The fake service keeps real groups here, so the code, id and messaging token belong together
  // and no replies are queued by hand.
  const auto hub = service.createGroup("Living room hub", "hub-account", "Hub");
  open();
  // The screen gets its ids in the background after opening. The sign-up must be over before its
  // account can be read below.
  ASSERT_TRUE(waitFor([&] { return !add_->settingUpIds(); }));
  const auto account = platform::UserDefaults::standard().stringForKey("im_token");
  ASSERT_TRUE(account) << "signed up on the family service";
  EXPECT_EQ(posts("quarrent/signUp4Iquendar"), 1u);
  const size_t before = posted("showRemoteNotification").size();
  scan()->deliver({ui::QrSymbol::fromText("QR-Code", hub.code)});
  // Waits for either end, so that a failure stops the test at once with its reason instead of
  // running into the time limit.
  ASSERT_TRUE(waitFor([&] { return posted("showRemoteNotification").size() > before || errorShown(); }));
  ASSERT_FALSE(errorShown()) << reason();
  auto hubs = MVDataManager::sharedManager()->getMVManagerList();
  ASSERT_EQ(hubs.size(), 1u);
  EXPECT_EQ(hubs[0]->_groupId, hub.id);
  EXPECT_EQ(hubs[0]->_owner, "hub-account");
  const auto members = messaging_->groupMembers(hub.imToken);
  // Joining has two sides, the service's member list and the messaging group; the user must be in
  // both.
  EXPECT_NE(std::find(members.begin(), members.end(), *account), members.end()) << "in the hub's messaging group";
  ASSERT_TRUE(service.group(hub.id));
  // The hub itself and the new user.
  EXPECT_EQ(service.group(hub.id)->members.size(), 2u);
}

TEST_F(AddHubTest, NoJoinWithoutAMemberId) {
  // No family id yet, and the conversion fails: nobody is signed up and the
  // scan that waited for the set-up ends on the error page.
  auto user = logInUser(0, std::nullopt);
  user->_member_id = 0;
  EXPECT_TRUE(platform::UserDefaults::standard().setObject("member_id", Json("0")));
  // The id set-up fails with this reply, so the user still has no member id when the code is
  // scanned.
  server_.enqueue(kBase + "user/loadUserByOldId", code(500));
  open();
  // The peek is answered well, so the missing id alone is what holds back the join.
  server_.enqueue(kBase + "quarrent/peekFamily", peeked(70));
  scan()->deliver({ui::QrSymbol::fromText("QR-Code", "777")});
  ASSERT_TRUE(waitFor([&] { return errorShown(); }));
  EXPECT_EQ(reason(), "您的网络不好或服务器跑飞了");
  EXPECT_EQ(posts("quarrent/signUp4Iquendar"), 0u);
  EXPECT_EQ(posts("quarrent/joinFamily"), 0u);
  // The failed conversion leaves the stored id as it was, the text "0".
  EXPECT_EQ(platform::UserDefaults::standard().objectForKey("user_id"), Json("0"));
}

}  // namespace
}  // namespace family_screens
