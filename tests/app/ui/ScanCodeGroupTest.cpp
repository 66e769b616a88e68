// SPDX-License-Identifier: GPL-3.0-or-later
// The QR scan screen with a test reader: its camera set-up, one read per
// visit, the first symbol with text only, refused codes closing the screen
// after 2 s, and the family-group flow against a loopback family service.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/ScanCodeViewController.h"
#include "fakes/FakeFamilyService.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVFamilyGroupInfo.h"
#include "hub/MVManager.h"
#include "platform/Camera.h"
#include "store/MVDataManager.h"
#include "support/QrPictures.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"
#include "support/qt/QrSymbols.h"
#include "support/qt/ShownTexts.h"
#include "tests/family/screens/FamilyScreensFixture.h"
#include "ui/kit/CameraQrReaderView.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/FakeFileChooser.h"
#include "ui/kit/testing/FakeQrReaderView.h"

namespace scan_code_group_test {
namespace {

using family_screens::kBase;
using family_screens::unordered;
using Scan = ScanCodeViewController;

// Fixture that opens the scan screen over a plain root screen and feeds it symbols through a fake
// reader. Replies of the family service are queued on server_ before a read. The tests then follow
// the outcome through the label, the result image, the posted notifications and the navigation
// stack.
class ScanCodeGroupTest : public family_screens::FamilyScreensTest {
 protected:
  // The order matters: the fake reader must be installed before open(), as the screen gets its
  // reader while it is being shown, and the user must be logged in before a scan. The plain screen
  // is the root that remains when the scan screen closes.
  void SetUp() override {
    FamilyScreensTest::SetUp();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    ui::test::FakeQrReaderView::install();
    logInUser(8);
    show(ui::make<ui::ViewController>());
    open();
  }
  void TearDown() override {
    // The fixture's hold on the screen is given up before the fake reader and the services beneath
    // it are taken down.
    scan_.reset();
    ui::test::FakeQrReaderView::uninstall();
    FamilyScreensTest::TearDown();
  }
  // Also called by tests that loop, since a scan screen takes one read per visit. Each call
  // replaces both scan_ and reader_. The screen has to be shown and settled before last() is
  // asked, or it could still name the reader of the previous visit.
  void open() {
    scan_ = std::dynamic_pointer_cast<Scan>(ui::Storyboard::make("ScanCodeViewController"));
    ASSERT_TRUE(scan_);
    nav_->push(scan_, false);
    settle();
    reader_ = ui::test::FakeQrReaderView::last();
    ASSERT_TRUE(reader_);
  }
  void read(std::vector<ui::QrSymbol> symbols) { reader_->deliver(std::move(symbols)); }
  static ui::QrSymbol qr(const std::string& text) { return ui::QrSymbol::fromText("QR-Code", text); }
  // An empty string while the screen has no label yet, so that waiting for a text can begin before
  // the label exists.
  std::string label() const { return scan_->resultLabel() ? scan_->resultLabel()->text() : std::string(); }
  // Compares the pictures themselves, and is false as long as the screen has no result image.
  bool showsImage(const char* name) const {
    return scan_->resultImageView() && scan_->resultImageView()->image().sameAs(ui::Image::named(name));
  }
  // Waits until the label shows `text`.
  bool waitForLabel(const std::string& text) {
    // Replies come from the loopback service over a connection, so the label has to be waited for;
    // settling the animations would not be enough.
    return waitFor([&] { return label() == text; });
  }
  // The caller must know that the result image exists: it is dereferenced without a check.
  bool tapImage() { return tap(*scan_->resultImageView()); }
  // The label draws all of its text, inside the screen.
  ::testing::AssertionResult labelShownWhole() const {
    auto label = scan_->resultLabel();
    if (!label) return ::testing::AssertionFailure() << "no label";
    // The lines follow from the label's size, so the layout must be current before they are read.
    label->layoutIfNeeded();
    std::string drawn;
    for (const auto& line : label->drawnLines()) drawn += line;
    // Spaces are left out of the comparison because a line break can swallow one: "try again"
    // drawn as "try" and "again" joins to "tryagain", which is still the whole text. A truncated
    // text lacks letters and fails.
    auto squeezed = [](std::string text) {
      std::erase(text, ' ');
      return text;
    };
    if (squeezed(drawn) != squeezed(label->text()))
      return ::testing::AssertionFailure() << "drawn \"" << drawn << "\" of \"" << label->text() << "\"";
    const ui::Rect frame = label->frame();
    const ui::Rect screen = scan_->view()->bounds();
    if (frame.x() < 0 || frame.maxX() > screen.width() || frame.maxY() > screen.height())
      return ::testing::AssertionFailure() << "outside the screen";
    return ::testing::AssertionSuccess();
  }
  // A successful look-up of a code. The messaging token is made from the id, so family 42 has the
  // token "g42".
  static fakes::ScriptedReply peeked(int64_t familyId) {
    return ok({{"family_id", familyId}, {"im_token", "g" + std::to_string(familyId)}, {"name", "Home"}});
  }

  std::shared_ptr<Scan> scan_;
  // Held by the fixture as well, so that a test can still ask the reader for its stops, or deliver
  // to it, after the screen has let it go.
  std::shared_ptr<ui::test::FakeQrReaderView> reader_;
};

TEST_F(ScanCodeGroupTest, TheCameraIsSetUpUnderTheTitle) {
  EXPECT_EQ(scan_->title(), "Scan QR code");
  EXPECT_FALSE(nav_->isNavigationBarHidden());
  const auto profile = platform::deviceProfile();
  const double w = profile.width;
  const double h = profile.height;
  EXPECT_EQ(reader_->starts(), 1);
  EXPECT_EQ(reader_->frame(), ui::Rect(0, 0, w, h));
  EXPECT_EQ(reader_->backgroundColor(), ui::Color::redColor());
  const ui::Rect crop = reader_->scanCrop();
  // The crop is given in fractions of the reader's frame, while the overlay's clear area below is
  // in the screen's own units. On a screen of 400 by 900 both mean x 100, y 315, width 200 and
  // height 300, so the area the user sees is the area that is read.
  EXPECT_DOUBLE_EQ(crop.x(), 0.25);
  EXPECT_DOUBLE_EQ(crop.y(), 0.35);
  EXPECT_DOUBLE_EQ(crop.width(), 0.5);
  EXPECT_DOUBLE_EQ(crop.height(), 1.0 / 3);
  ASSERT_TRUE(scan_->overLayView());
  EXPECT_EQ(scan_->overLayView()->transparentArea(), ui::Rect(0.25 * w, 0.35 * h, 0.5 * w, h / 3));
  EXPECT_TRUE(scan_->overLayView()->isDescendantOf(scan_->view().get()));
  saveSnapshot("scan-code.png");
}

TEST_F(ScanCodeGroupTest, WithoutACameraTheApplicationsReaderOffersAPictureUnderTheOverlay) {
  // The screen opened by SetUp already has the fake reader, so it is closed, and the application's
  // reader is installed before a new screen is made.
  nav_->pop(false);
  settle();
  ui::CameraQrReaderView::install();
  platform::setCameraPlatform(nullptr);
  scan_ = std::dynamic_pointer_cast<Scan>(ui::Storyboard::make("ScanCodeViewController"));
  nav_->push(scan_, false);
  settle();
  auto reader = std::dynamic_pointer_cast<ui::CameraQrReaderView>(scan_->reader());
  ASSERT_TRUE(reader);
  // Without a camera the reader still counts as running; it shows its notice and the button for
  // choosing a picture instead.
  EXPECT_TRUE(reader->isRunning());
  EXPECT_FALSE(reader->noCameraLabel()->isHidden());
  saveSnapshot("scan-code-no-camera.png");
  // The overlay lets touches through to the reader's button.
  const auto button = reader->chooseButton();
  // The centre of the button in window coordinates, which is what the window's hit test expects.
  // An overlay that took touches would be returned there in place of the button.
  const ui::Point centre = button->convertPoint(ui::Point{button->bounds().midX(), button->bounds().midY()}, nullptr);
  EXPECT_EQ(window().hitTest(centre), button.get());
  ui::test::FakeFileChooser chooser;
  chooser.install();
  // A picture without a code: the message lies above the overlay, not under it.
  const auto blank = (folder() / "blank.png").string();
  // The chooser hands over a path, so the picture has to exist as a real file.
  const Bytes blankPng = testing_support::imageOf(testing_support::blankPicture(300, 200)).pngData();
  std::ofstream(blank, std::ios::binary).write(reinterpret_cast<const char*>(blankPng.data()),
                                               static_cast<std::streamsize>(blankPng.size()));
  ASSERT_TRUE(tap(*button));
  ASSERT_TRUE(chooser.choose(blank));
  runUntilIdle();
  EXPECT_EQ(toasts(*scan_->view()), std::vector<std::string>{"No code found in this picture"});
  const auto& layers = scan_->view()->subviews();
  // Subviews are drawn in list order, so the position in the list tells what lies above what: the
  // message must come after the overlay.
  const auto overlayAt = std::find(layers.begin(), layers.end(), scan_->overLayView());
  const auto toastAt = std::find_if(layers.begin(), layers.end(), [](const ui::ViewPtr& v) {
    return std::dynamic_pointer_cast<ui::ProgressHUD>(v) != nullptr;
  });
  // Both must have been found before the positions are compared; the end of the list would
  // otherwise pass as a position.
  ASSERT_NE(overlayAt, layers.end());
  ASSERT_NE(toastAt, layers.end());
  EXPECT_GT(toastAt - layers.begin(), overlayAt - layers.begin());
  saveSnapshot("scan-code-no-code-in-picture.png");
  // One second more than the message's own time, so that it is gone before the second picture is
  // chosen.
  advance(Scan::kToastSeconds + 1);
  // A picture of a group code, chosen as a user would, starts the group flow.
  const auto path = (folder() / "invite.png").string();
  const Bytes png = testing_support::imageOf(testing_support::qrPicture("424242")).pngData();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
  // Queued before the picture is chosen, because the look-up starts by itself once a code is read.
  // Error 12012 is the reply that leads to the label "Invalid code".
  server_.enqueue(kBase + "quarrent/peekFamily", code(12012));
  ASSERT_TRUE(tap(*button));
  ASSERT_TRUE(chooser.choose(path));
  ASSERT_TRUE(waitForLabel("Invalid code"));
  EXPECT_FALSE(scan_->reader());
  EXPECT_EQ(unordered(server_.requests().at(0).v2Params), unordered(Json{{"code", "424242"}}));
  ui::test::FakeFileChooser::uninstall();
}

TEST_F(ScanCodeGroupTest, OnlyTheFirstSymbolWithTextIsActedOnAndTheReaderGoes) {
  // A default reply answers any number of look-ups, so if a second symbol were acted on too, it
  // would be seen in the request count below.
  server_.setDefault(kBase + "quarrent/peekFamily", code(12012));
  // A payload without text, then a group code, then a code that would close the screen.
  read({ui::QrSymbol::make("QR-Code", Bytes{0xFF}), qr("12345"), qr("not base64!")});
  EXPECT_EQ(reader_->stops(), 1);
  EXPECT_FALSE(scan_->reader());
  EXPECT_FALSE(reader_->superview());
  EXPECT_FALSE(scan_->overLayView());
  // Set while the symbols are being delivered, before the service has answered.
  EXPECT_EQ(label(), "Getting the group information");
  ASSERT_TRUE(waitForLabel("Invalid code"));
  EXPECT_EQ(posts("quarrent/peekFamily"), 1u);
  EXPECT_EQ(unordered(server_.requests().at(0).v2Params), unordered(Json{{"code", "12345"}}));
  // Well past the two seconds after which an unrecognised code closes the screen: the third symbol
  // would have shown its message and closed the screen by now.
  advance(5);
  EXPECT_TRUE(toasts(*scan_->view()).empty());
  EXPECT_EQ(stack().back(), "ScanCodeViewController");
  // The reader is gone: a later frame reaches nothing.
  read({qr("67890")});
  runUntilIdle();
  // Still the one look-up from before, although the fixture's reader delivered another code.
  EXPECT_EQ(posts("quarrent/peekFamily"), 1u);
}

TEST_F(ScanCodeGroupTest, AnUnrecognisedCodeClosesTheScreenTwoSecondsLater) {
  // Two ways of not being recognised: text that is not base64 at all, and base64 that decodes to
  // JSON of the wrong shape.
  for (const char* text : {"not base64!", "W10=" /* [] */}) {
    SCOPED_TRACE(text);
    read({qr(text)});
    EXPECT_EQ(toasts(*scan_->view()), std::vector<std::string>{"Unrecognized QR"});
    EXPECT_FALSE(scan_->resultImageView());
    // The two steps stand on either side of the limit: after 1.9 s the screen is still there,
    // after 2.1 s it has closed.
    advance(1.9);
    EXPECT_EQ(stack().back(), "ScanCodeViewController");
    advance(0.2);
    settle();
    EXPECT_EQ(stack().size(), 1u);
    // The refusal is decided on the device; no request is sent for such a code.
    EXPECT_EQ(server_.requestCount(), 0u);
    // The screen has closed itself, so the next text needs a new one.
    open();
  }
}

// The hub is recognised by the family id in the look-up's reply, not by the scanned text: the code
// "777" stands for family 42, whose hub is stored beforehand. The screen then asks for that hub to
// be shown and closes.
TEST_F(ScanCodeGroupTest, AKnownHubIsShownWithoutJoining) {
  auto group = std::make_shared<MVFamilyGroupInfo>();
  group->_id = 42;
  group->_name = "Home";
  auto hub = MVDataManager::sharedManager()->saveMVManagerRemote(group);
  ASSERT_TRUE(hub);
  server_.enqueue(kBase + "quarrent/peekFamily", peeked(42));
  read({qr("777")});
  ASSERT_TRUE(waitFor([&] { return !posted("showRemoteNotification").empty(); }));
  EXPECT_TRUE(showsImage(Scan::kCheckImage));
  EXPECT_EQ(stack().size(), 1u);
  const auto shown = posted("showRemoteNotification");
  ASSERT_EQ(shown.size(), 1u);
  // The cast out of std::any needs the exact stored type, a pointer to the base class; only then
  // can it be narrowed to the hub.
  auto item = std::any_cast<std::shared_ptr<MVBaseRemote>>(shown[0].userInfo.at("remote"));
  auto shownHub = std::dynamic_pointer_cast<MVManager>(item);
  ASSERT_TRUE(shownHub);
  EXPECT_EQ(shownHub->_groupId, 42);
  EXPECT_EQ(posts("quarrent/joinFamily"), 0u);
}

// Walks through look-up, join and loading, each failing once and then succeeding. A tap on the
// error image must ask the failed step again, after which the flow runs on by itself to the next
// failure.
TEST_F(ScanCodeGroupTest, FailedStepsSayWhyAndATapRetriesThem) {
  logInMessaging();
  const Json loaded = group(50, "Home", "g50",
                            Json::array({member(7, "me", "Ann"), member(9, "im-host", "Bob")}));
  Json withHost = loaded;
  // Makes member 9 the host; that member's messaging id, "im-host", is expected below as the
  // stored hub's owner.
  withHost["host_id"] = 9;
  // Peek fails, then succeeds; join fails, then succeeds; load fails, then succeeds.
  server_.enqueue(kBase + "quarrent/peekFamily", code(10001));
  // Replies are queued per path and used in order, so each path gives its failure first and its
  // success on the retry.
  server_.enqueue(kBase + "quarrent/peekFamily", peeked(50));
  server_.enqueue(kBase + "quarrent/joinFamily", code(12345));
  server_.enqueue(kBase + "quarrent/joinFamily", ok());
  server_.enqueue(kBase + "quarrent/loadFamily", code(12345));
  server_.enqueue(kBase + "quarrent/loadFamily", ok(withHost));
  read({qr("2468")});
  struct Step {
    const char* failure;
    const char* path;
  };
  const std::vector<Step> steps = {
      {"Could not get the group information, please try again", "quarrent/peekFamily"},
      {"Could not join the group, please try again", "quarrent/joinFamily"},
      {"Could not get the group details, please try again", "quarrent/loadFamily"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.failure);
    ASSERT_TRUE(waitForLabel(step.failure));
    EXPECT_TRUE(labelShownWhole());
    EXPECT_TRUE(showsImage(Scan::kErrorImage));
    EXPECT_TRUE(scan_->resultImageView()->isUserInteractionEnabled());
    EXPECT_EQ(posts(step.path), 1u);
    ASSERT_TRUE(tapImage());
    // The error image must go as soon as the tap is taken, before the new reply arrives.
    EXPECT_FALSE(showsImage(Scan::kErrorImage));
    ASSERT_TRUE(waitFor([&] { return posts(step.path) == 2u; }));
  }
  ASSERT_TRUE(waitFor([&] { return !posted("updateRemoteList").empty(); }));
  EXPECT_TRUE(showsImage(Scan::kCheckImage));
  EXPECT_EQ(label(), "Joined the group; the hub was added");
  EXPECT_TRUE(labelShownWhole());
  EXPECT_EQ(stack().back(), "ScanCodeViewController");
  auto hubs = MVDataManager::sharedManager()->getMVManagerList();
  ASSERT_EQ(hubs.size(), 1u);
  EXPECT_EQ(hubs.front()->_groupId, 50);
  EXPECT_EQ(hubs.front()->_owner, "im-host");
  const auto update = posted("updateRemoteList").back();
  auto item = std::any_cast<std::shared_ptr<MVBaseRemote>>(update.userInfo.at("showRemote"));
  EXPECT_EQ(std::dynamic_pointer_cast<MVManager>(item)->_groupId, 50);
  const auto join = server_.requests();
  bool sawJoin = false;
  // Both join requests, the refused one and the retry, must carry the family id from the look-up
  // and the user's own member id.
  for (const auto& r : join) {
    if (r.path != kBase + "quarrent/joinFamily") continue;
    sawJoin = true;
    EXPECT_EQ(unordered(r.v2Params)["family_id"], 50);
    EXPECT_EQ(unordered(r.v2Params)["member_id"], 7);
  }
  // Without this the loop would also pass if no join had been sent.
  EXPECT_TRUE(sawJoin);
}

TEST_F(ScanCodeGroupTest, AFailedGroupLookUpIsSaidWholeInEachLanguage) {
  struct Row {
    const char* language;
    const char* failure;
  };
  for (const auto& row : {Row{"en", "Could not get the group information, please try again"},
                          Row{"zh-Hans", "获取群组信息失败，请重新尝试"}}) {
    SCOPED_TRACE(row.language);
    // The language is set before a new screen is opened, so that the screen is built with its
    // texts.
    ASSERT_TRUE(platform::setLanguage(row.language));
    nav_->popToRoot(false);
    settle();
    open();
    server_.enqueue(kBase + "quarrent/peekFamily", code(10001));
    read({qr("2468")});
    ASSERT_TRUE(waitForLabel(row.failure));
    settle();
    EXPECT_TRUE(labelShownWhole());
    EXPECT_EQ(testing_support::cutTexts(*scan_->view()), std::vector<std::string>{});
  }
}

// The drawer's "Scan" of a family code by a user who never opened Family:
// no family ids yet and no messaging login. The scan sets both up first, as
// the family tab does, then joins.
TEST_F(ScanCodeGroupTest, AFamilyCodeScannedBeforeFamilyWasOpenedSetsUpTheIdsAndJoins) {
  fakes::FakeFamilyService service(server_);
  // Only Yes is told apart below: a refused join and an unanswered one must look the same to the
  // user and leave the same state.
  enum class Answer { Yes, No, None };
  struct Row {
    const char* name;
    Answer answer;
    std::optional<fakes::ScriptedReply> join;  // in place of the service's own answer
    const char* shown;
  };
  fakes::ScriptedReply dropped = ok();
  // The connection is broken off during the reply, so the client gets no usable answer.
  dropped.abortMidway = true;
  const std::vector<Row> rows = {
      {"the service lets the user in", Answer::Yes, std::nullopt, "Joined the group; the hub was added"},
      {"the service refuses the join", Answer::No, code(12345), "Could not join the group, please try again"},
      {"the join gets no answer", Answer::None, dropped, "Could not join the group, please try again"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto group = service.createGroup("Home " + std::to_string(n), "family-host", "Host");
    // A new account: no family ids on it nor in the user defaults.
    auto user = std::make_shared<MVUser>();
    // Raised here, so the first row has the group "Home 0" and the account "acc-scan-1". From here
    // on n is also the number of joins expected so far, one for each row.
    user->_id = "acc-scan-" + std::to_string(++n);
    user->_nickName = "Ann";
    auto& defaults = platform::UserDefaults::standard();
    for (const char* key : {"user_id", "member_id", "im_token"}) EXPECT_TRUE(defaults.removeObjectForKey(key));
    MVDataManager::sharedManager()->setCurUser(user);
    ASSERT_EQ(MVFamilyIdentity::current().memberId, 0);
    if (row.join) server_.enqueue(kBase + "quarrent/joinFamily", *row.join);
    // Hubs and notifications of earlier rows remain, so the row is judged by the change from these
    // counts.
    const size_t hubsBefore = MVDataManager::sharedManager()->getMVManagerList().size();

    const size_t updatesBefore = posted("updateRemoteList").size();
    read({qr(group.code)});
    if (row.answer == Answer::Yes) {
      ASSERT_TRUE(waitFor([&] { return posted("updateRemoteList").size() > updatesBefore; }));
    }
    ASSERT_TRUE(waitForLabel(row.shown));
    // The ids were made on the service before the join was asked for.
    const auto me = MVFamilyIdentity::current();
    EXPECT_NE(me.userId, 0);
    EXPECT_NE(me.memberId, 0);
    ASSERT_TRUE(me.imToken);
    // One join per row: a failed join is not repeated unless the user taps.
    EXPECT_EQ(posts("quarrent/joinFamily"), static_cast<size_t>(n));
    const auto members = service.group(group.id)->members;
    const auto hubs = MVDataManager::sharedManager()->getMVManagerList();
    if (row.answer == Answer::Yes) {
      EXPECT_TRUE(showsImage(Scan::kCheckImage));
      // Exactly two members, with the new one after the host. The first is compared with itself,
      // so only the length and the second place are really tested.
      EXPECT_EQ(members, (std::vector<int64_t>{members.front(), me.memberId}));
      const auto inMessaging = messaging_->groupMembers(group.imToken);
      EXPECT_NE(std::find(inMessaging.begin(), inMessaging.end(), *me.imToken), inMessaging.end());
      ASSERT_EQ(hubs.size(), hubsBefore + 1);
      EXPECT_EQ(hubs.back()->_groupId, group.id);
    } else {
      EXPECT_TRUE(labelShownWhole());
      EXPECT_TRUE(showsImage(Scan::kErrorImage));
      EXPECT_TRUE(scan_->resultImageView()->isUserInteractionEnabled());
      // Only the host is left in the group: a join that failed on screen has added nobody on the
      // service.
      EXPECT_EQ(members.size(), 1u);
      EXPECT_EQ(hubs.size(), hubsBefore);
    }
    nav_->popToRoot(false);
    settle();
    open();
  }
}

// Other failures can be retried by tapping the image, but this code would be refused again. The
// tap's own result is not checked, only that it causes no second look-up and leaves the label as
// it was.
TEST_F(ScanCodeGroupTest, AnInvalidCodeOffersNoRetry) {
  server_.enqueue(kBase + "quarrent/peekFamily", code(12012));
  read({qr("")});
  ASSERT_TRUE(waitForLabel("Invalid code"));
  EXPECT_EQ(unordered(server_.requests().at(0).v2Params), unordered(Json{{"code", ""}}));
  EXPECT_TRUE(showsImage(Scan::kErrorImage));
  tapImage();
  runUntilIdle();
  EXPECT_EQ(posts("quarrent/peekFamily"), 1u);
  EXPECT_EQ(label(), "Invalid code");
}

TEST_F(ScanCodeGroupTest, AJoinForAnAccountTheServiceNoLongerKnowsAsksForANewLogin) {
  // A family service restarted without the user's account answers the join
  // of a code it has just found as "no such group" or "not a member". The
  // account is set up again (as a login does) and the join asked once more;
  // where the service makes no new account, the refusal stands: a retry
  // would fail for ever, so none is offered and the way out is said.
  logInMessaging();
  // The request log runs through both rounds, so the expected number of joins grows by one in
  // each.
  size_t joins = 0;
  for (const int32_t refusal : {MVFamilyClient::kNoSuchGroup, MVFamilyClient::kNotAMember}) {
    SCOPED_TRACE(refusal);
    ++joins;
    logInUser(8);  // the account kept on this side
    // Counted after the login, so that only a sign-up caused by the refused join is measured.
    const size_t signUps = posts("quarrent/signUp4Iquendar");
    server_.enqueue(kBase + "quarrent/peekFamily", peeked(50));
    server_.enqueue(kBase + "quarrent/joinFamily", code(refusal));
    server_.enqueue(kBase + "user/loadUserByOldId", ok({{"id", 9}}));
    // The old id is still found, but the sign-up fails, so no new account comes about and the join
    // must not be asked again.
    server_.enqueue(kBase + "quarrent/signUp4Iquendar", code(500));
    read({qr("2468")});
    ASSERT_TRUE(waitForLabel("The family service no longer knows your account. Log in again, then join"));
    EXPECT_EQ(posts("quarrent/signUp4Iquendar"), signUps + 1) << "the account was not set up again";
    EXPECT_TRUE(labelShownWhole());
    EXPECT_TRUE(showsImage(Scan::kErrorImage));
    tapImage();
    runUntilIdle();
    EXPECT_EQ(posts("quarrent/joinFamily"), joins) << "a join asked again without an account, or a tap retried it";
    EXPECT_TRUE(MVDataManager::sharedManager()->getMVManagerList().empty());
    nav_->popToRoot(false);
    settle();
    open();
  }
}

// The user goes back while the flow is under way. The work must finish without the visible screen,
// store the hub and announce it, and then let go of the screen.
TEST_F(ScanCodeGroupTest, LeavingDuringTheJoinStillStoresTheHub) {
  logInMessaging();
  Json loaded = group(60, "Flat", "g60", Json::array({member(7, "me", "Ann")}));
  // The user is the host here, so the owner of the stored hub is the user's own messaging id,
  // "me".
  loaded["host_id"] = 7;
  server_.enqueue(kBase + "quarrent/peekFamily", peeked(60));
  server_.enqueue(kBase + "quarrent/joinFamily", ok());
  server_.enqueue(kBase + "quarrent/loadFamily", ok(loaded));
  read({qr("1357")});
  // Leaves only once the look-up has been sent, so that there is work in flight to carry on.
  ASSERT_TRUE(waitFor([&] { return posts("quarrent/peekFamily") == 1u; }));
  nav_->pop(false);
  // Taken before the fixture gives up its own reference; afterwards only the unfinished work can
  // keep the screen alive.
  std::weak_ptr<Scan> weak = scan_;
  scan_.reset();
  ASSERT_TRUE(waitFor([&] { return !posted("updateRemoteList").empty(); }));
  auto hubs = MVDataManager::sharedManager()->getMVManagerList();
  ASSERT_EQ(hubs.size(), 1u);
  EXPECT_EQ(hubs.front()->_owner, "me");
  EXPECT_EQ(stack().size(), 1u);
  runUntilIdle();
  // The fixture still holds the reader at this point, so this also shows that the reader does not
  // keep the screen alive.
  EXPECT_TRUE(weak.expired());
}

// A hub the settings cannot take (a full disk) is not said to be added: the
// screen says why, and a tap once there is room loads and stores it.
TEST_F(ScanCodeGroupTest, AHubThatCannotBeStoredIsSaidAndATapStoresIt) {
  logInMessaging();
  Json loaded = group(61, "Loft", "g61", Json::array({member(7, "me", "Ann")}));
  loaded["host_id"] = 7;
  server_.enqueue(kBase + "quarrent/peekFamily", peeked(61));
  server_.enqueue(kBase + "quarrent/joinFamily", ok());
  server_.enqueue(kBase + "quarrent/loadFamily", ok(loaded));
  // Two replies for loading: one for the attempt whose result cannot be saved, one for the attempt
  // after the tap.
  server_.enqueue(kBase + "quarrent/loadFamily", ok(loaded));
  {
    // The limit lasts only for this block, so writing works again by the time the image is tapped.
    testing_support::ScopedFileSizeLimit full(1);
    read({qr("1358")});
    ASSERT_TRUE(waitForLabel("Not enough space to save"));
  }
  EXPECT_TRUE(showsImage(Scan::kErrorImage));
  // Nothing may be announced before the hub is stored, or the remote list would be told of a hub
  // that is not there.
  EXPECT_TRUE(posted("updateRemoteList").empty());
  EXPECT_TRUE(MVDataManager::sharedManager()->getMVManagerList().empty());
  ASSERT_TRUE(tapImage());
  ASSERT_TRUE(waitFor([&] { return !posted("updateRemoteList").empty(); }));
  EXPECT_EQ(label(), "Joined the group; the hub was added");
  EXPECT_TRUE(showsImage(Scan::kCheckImage));
  auto hubs = MVDataManager::sharedManager()->getMVManagerList();
  ASSERT_EQ(hubs.size(), 1u);
  EXPECT_EQ(hubs.front()->_groupId, 61);
}

}  // namespace
}  // namespace scan_code_group_test
