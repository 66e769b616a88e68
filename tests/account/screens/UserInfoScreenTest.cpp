// SPDX-License-Identifier: GPL-3.0-or-later
// The profile against a loopback user server: what it shows of the current
// user, the password area on a phone and a tablet, the checks before a save,
// the record a save sends and what an accepted or refused update changes,
// the birthday picker, saving from the confirm field's keyboard, and logout
// with the user's sockets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/screens/AccountImageNames.h"
#include "account/screens/LoginViewController.h"
#include "account/screens/UserInfoViewController.h"
#include "app/screens/ShellScreens.h"
#include "fakes/FakeSocketService.h"
#include "fakes/FakeWebServer.h"
#include "net/MVWebService.h"
#include "net/ServiceEndpoints.h"
#include "platform/HttpClient.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "store/MVDataManager.h"
#include "support/FolderFaults.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/HQActionSheetDatePicker.h"

namespace user_info_test {
namespace {

// Upper limit for each wait on the event loop. A wait ends as soon as its condition holds, so the
// full time is spent only when something never arrives. It must stay above the 3000 ms post
// timeout set in SetUp, so that a timed-out post ends before the wait does.
constexpr int64_t kWaitMs = 10000;

// The older servers' inner reply with a result type.
fakes::ScriptedReply result(int resultType) {
  // responseType stays 0 and only the inner resultType varies: the tests script 0 for an update
  // that must be accepted and -2 for one that must be refused.
  return fakes::ScriptedReply::v1(Json{{"responseType", 0}, {"data", {{"resultType", resultType}}}});
}

// Runs the profile screen with the real curl client against server_ and with the store on copies
// of the shipped databases. The store, the web service and the socket helper are process-wide, so
// both SetUp and TearDown reset them to keep one test's state out of the next. A test calls
// logIn() first and open() second, because the screen shows the current user, and then drives the
// controls through screen_.
class UserInfoScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    // A failed assertion in SetUp makes GoogleTest skip the test body, while TearDown still runs.
    // TearDown must therefore cope with a server or a screen that was never set up.
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
    platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    ASSERT_TRUE(server_.start());
    // The reset comes before the endpoints and the timeout, since both are set on the shared
    // instance. The server must already be running here, because its base URL goes into every
    // endpoint.
    MVWebService::resetForTesting();
    MVWebService::sharedWebService().setEndpoints(ServiceEndpoints::allAt(server_.baseUrl()));
    MVWebService::sharedWebService().setPostTimeoutMs(3000);
    MVWiFiSocketOutletHelper::resetForTesting();
  }
  void TearDown() override {
    // The screens go first, while the store and the services they may use still exist. The loop is
    // then drained, so that work still queued does not run against singletons that have been
    // reset.
    window().setRootViewController(nullptr);
    nav_.reset();
    screen_.reset();
    loop().runUntilIdle();
    sockets_.uninstall();
    MVWiFiSocketOutletHelper::resetForTesting();
    MVWebService::resetForTesting();
    platform::setHttpClient(nullptr);  // closes the kept-alive connections, so the server stops at once
    server_.stop();
    MVDataManager::resetForTesting();
  }

  MVDataManager& store() { return *MVDataManager::sharedManager(); }

  // Logs in a user as the login screen does; a restored user has no password.
  std::shared_ptr<MVUser> logIn(std::optional<std::string> password = "secret") {
    // These are the values the tests later look for on the screen and in the sent record. Sex is 1
    // so that the update tests, which choose segment 0, make a change that can be seen.
    auto user = std::make_shared<MVUser>();
    user->_id = "u-17";
    user->_email = "ann@example.org";
    user->_nickName = "Ann";
    user->_password = std::move(password);
    user->_token = "tok-17";
    user->_type = 2;
    user->_emailVerified = true;
    user->_birthday = "1990-01-01";
    user->_sex = 1;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns the user.
    EXPECT_TRUE(store().login(user));
    return user;
  }
  // Puts the profile above a plain view controller, so that leaving the profile shows in stack()
  // as a lone "ViewController". Each call builds a new navigation controller and a new screen,
  // which lets the table tests call it once for every case.
  void open() {
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
    screen_ = std::dynamic_pointer_cast<UserInfoViewController>(ui::Storyboard::instantiate("more", "userinfo"));
    ASSERT_TRUE(screen_) << "\"userinfo\" of \"more\" is not the profile";
    nav_->push(screen_, false);
    settle();
  }

  // The path of the profile update (request type 7) on the fake server.
  std::string updatePath() const {
    // Cuts the server's base URL off the front of the full address, which leaves the path as the
    // fake server records it. Without an address for type 7 the base URL stands in for it, and the
    // result is an empty string.
    return MVWebService::sharedWebService().getRequestURL(7).value_or(server_.baseUrl()).substr(server_.baseUrl().size());
  }
  // The "data" of each profile update sent.
  std::vector<Json> updates() const {
    std::vector<Json> out;
    // Other paths and requests without a decoded envelope are left out. The order is that of the
    // server's list, and the tests take back() as the latest update.
    for (const auto& r : server_.requests())
      if (r.path == updatePath() && r.envelopeRequest) out.push_back((*r.envelopeRequest)["data"]);
    return out;
  }
  // Saves and waits for the answer.
  void saveAndWait() {
    // Counted before the tap, because a test that saves several times already has earlier requests
    // on the server. With one request there, the wait below needs a second.
    const size_t before = server_.requestCount();
    ASSERT_TRUE(tap(*screen_->finishButton()));
    // Both halves are needed. The count alone is satisfied when the request reaches the server,
    // before the client has handled the answer, and inProgress() alone may still be false before
    // the post has started.
    ASSERT_TRUE(loop().runUntil([&] { return server_.requestCount() > before && !MVWebService::sharedWebService().inProgress(); }, kWaitMs));
    runUntilIdle();
    settle();
  }
  // Only text HUDs that are not on their way out count as toasts, so a progress indicator or a
  // fading message does not disturb the comparison. The view matters: the tests look for failures
  // on the navigation controller's view and for the success message on the screen's own view.
  std::vector<std::string> toastTexts(ui::View& view) {
    std::vector<std::string> out;
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(&view))
      if (hud->mode() == ui::ProgressHUD::Mode::Text && !hud->isHiding()) out.push_back(hud->detailsLabelText());
    return out;
  }
  bool tapLogout() {
    auto item = screen_->navigationItem().rightBarButtonItem();
    // A missing item, an empty custom view and a view that is no button all end as a null pointer
    // here, so the function returns false and the caller's ASSERT reports it.
    auto* button = item ? dynamic_cast<ui::Button*>(item->customView().get()) : nullptr;
    return button && tap(*button);
  }
  // Sets the texts directly without typing, so no field gains focus and no return key is involved.
  // Blanks, tabs and line breaks can be put in as they are.
  void fillPasswords(const std::string& old, const std::string& fresh, const std::string& confirm) {
    screen_->oldPwdField()->setText(old);
    screen_->newPwdField()->setText(fresh);
    screen_->confirmPwdField()->setText(confirm);
  }

  fakes::FakeWebServer server_;
  // Installed only by the test that connects a socket, but uninstalled in every TearDown.
  fakes::FakeSocketServiceFactory sockets_;
  std::shared_ptr<ui::NavigationController> nav_;
  // Shares ownership with the navigation stack, so the pointer stays valid after the screen has
  // been popped.
  std::shared_ptr<UserInfoViewController> screen_;
};

TEST_F(UserInfoScreenTest, ShowsTheUserAndFoldsThePasswordAreaOnEachDevice) {
  struct Device {
    const char* name;
    platform::DeviceProfile profile;
    // Heights of the password area in both states. On a phone it grows from 70 to 192, on a pad
    // from 80 to 235.
    double folded, open;
  };
  const std::vector<Device> devices = {{"phone", platform::DeviceProfile::phone(), 70, 192},
                                       {"small phone", platform::DeviceProfile::smallPhone(), 70, 192},
                                       {"pad", platform::DeviceProfile::pad(), 80, 235}};
  logIn();
  for (const auto& device : devices) {
    SCOPED_TRACE(device.name);
    // The profile is set before open(), so that the screen is built and laid out for this device.
    useProfile(device.profile);
    open();
    EXPECT_EQ(screen_->emailLabel()->text(), "ann@example.org");
    EXPECT_EQ(screen_->nickNameLabel()->text(), "Ann");
    EXPECT_EQ(screen_->birthdayLabel()->text(), "1990-01-01");
    EXPECT_EQ(screen_->sexSegment()->selectedSegmentIndex(), 1);
    // The e-mail and the nick name are shown values: nothing in the account
    // rows takes typing.
    for (const auto& row : screen_->upperView()->subviews())
      EXPECT_FALSE(std::dynamic_pointer_cast<ui::TextField>(row)) << row->identifier();
    // The return keys match what they do: Done on the first two fields, which pass the focus on,
    // and Go on the confirm field, which saves.
    EXPECT_EQ(screen_->oldPwdField()->returnKeyType(), ui::TextField::ReturnKey::Done);
    EXPECT_EQ(screen_->newPwdField()->returnKeyType(), ui::TextField::ReturnKey::Done);
    EXPECT_EQ(screen_->confirmPwdField()->returnKeyType(), ui::TextField::ReturnKey::Go);
    auto item = screen_->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item && item->customView());
    EXPECT_EQ(item->customView()->frame().size, ui::Size(32, 32));

    // The height the screen reports and the frame it really has are compared separately, because
    // the first could change without a new layout.
    EXPECT_DOUBLE_EQ(screen_->pwdAreaHeight(), device.folded);
    EXPECT_DOUBLE_EQ(screen_->lowerView()->frame().height(), device.folded);
    // Folded, the fields lie below the area's clipped edge.
    EXPECT_GE(screen_->oldPwdField()->frame().y(), screen_->lowerView()->bounds().height());
    ASSERT_TRUE(tap(*screen_->pwdToggleButton()));
    EXPECT_DOUBLE_EQ(screen_->pwdAreaHeight(), device.open);
    EXPECT_DOUBLE_EQ(screen_->lowerView()->frame().height(), device.open);
    // Open, every field and the save button are inside the screen.
    EXPECT_LE(screen_->confirmPwdField()->frame().maxY(), device.open);
    EXPECT_LE(screen_->finishButton()->frame().maxY(), screen_->view()->bounds().height());
    if (std::string(device.name) == "phone") saveSnapshot("profile_open.png");
    ASSERT_TRUE(tap(*screen_->pwdToggleButton()));
    EXPECT_DOUBLE_EQ(screen_->pwdAreaHeight(), device.folded);
    // Takes this device's screen off the window before the next profile is applied.
    window().setRootViewController(nullptr);
  }
}

TEST_F(UserInfoScreenTest, SavingChecksTheFieldsInOrderAndSendsNothingOnAFailure) {
  struct Case {
    const char* name;
    const char* old;
    const char* fresh;
    const char* confirm;
    const char* birthday;
    const char* toast;
  };
  // Each case passes the checks before the one it names, which fixes their order. The new password
  // loses all its blanks, the confirmation only the outer ones: "n e w" typed twice compares "new"
  // with "n e w" and fails, while " new " matches "new" and gets as far as the birthday check.
  const std::vector<Case> cases = {
      {"no old password", "  ", "new", "new", "1990-01-01", "Enter your password"},
      {"no new password", "old", " \t ", "", "1990-01-01", "Enter a new password"},
      {"blanks inside the confirmation", "old", "n e w", "n e w", "1990-01-01", "Password do not match"},
      {"another confirmation", "old", "new", "neww", "1990-01-01", "Password do not match"},
      {"no birthday", "old", "new", " new ", "  ", "Please select your birthday"},
  };
  logIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    ASSERT_TRUE(tap(*screen_->pwdToggleButton()));
    fillPasswords(c.old, c.fresh, c.confirm);
    // Written straight to the label, which is where the save takes the birthday from. Two blanks
    // count as no birthday.
    screen_->birthdayLabel()->setText(c.birthday);
    ASSERT_TRUE(tap(*screen_->finishButton()));
    runUntilIdle();
    EXPECT_EQ(toastTexts(*nav_->view()), std::vector<std::string>{c.toast});
    // A refused save leaves the typed text alone, down to the two blanks of the first case.
    EXPECT_EQ(screen_->oldPwdField()->text(), c.old);
    advance(2.5);
    window().setRootViewController(nullptr);
  }
  // The server is not reset between the cases, so this zero covers all of them.
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(UserInfoScreenTest, AcceptedUpdateSendsTheRecordAndTakesItsValues) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // the current user's password
    bool openArea;
    Json expected;  // the record sent
    std::optional<std::string> passwordAfter;
  };
  // What every case sends. It has no password keys, and sex is "Male" although the user logs in
  // with 1, because each round selects segment 0 before saving.
  const Json base = {{"id", "u-17"},           {"email", "ann@example.org"}, {"nickName", "Ann"},
                     {"emailVerified", true},  {"type", 2},                  {"birthday", "1990-01-01"},
                     {"sex", "Male"}};
  // Works on a copy, so the additions of one case do not leak into base or into the next case.
  auto with = [&base](Json more) {
    Json out = base;
    for (auto& [k, v] : more.items()) out[k] = v;
    return out;
  };
  const std::vector<Case> cases = {
      {"folded: the stored password twice", "secret", false,
       with({{"password", "secret"}, {"new_password", "secret"}}), "secret"},
      {"folded without a stored password: neither", std::nullopt, false, base, std::nullopt},
      {"open: the typed ones without blanks", "secret", true,
       with({{"password", "old"}, {"new_password", "new"}}), "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(updatePath(), result(0));
    // Logging in again starts each round with sex 1 and the case's own password, whatever the
    // previous round saved.
    logIn(c.stored);
    open();
    if (c.openArea) {
      ASSERT_TRUE(tap(*screen_->pwdToggleButton()));
      // Inner blanks and the line break have to vanish: " o l d" is sent as "old" and "n e\nw" as
      // "new", which the trimmed " new " then confirms.
      fillPasswords(" o l d", "n e\nw", " new ");
    }
    screen_->sexSegment()->setSelectedSegmentIndex(0);
    saveAndWait();
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(updates().empty());
    Json sent = updates().back();
    // Only what the record carries is compared; the base writer's zero fields may come along.
    for (auto& [key, value] : c.expected.items()) EXPECT_EQ(sent[key], value) << key;
    // Checked in both directions: without a stored password the keys must be absent, not present
    // with an empty value.
    EXPECT_EQ(sent.contains("password"), c.expected.contains("password"));
    EXPECT_EQ(sent.contains("new_password"), c.expected.contains("new_password"));
    EXPECT_FALSE(sent.contains("passwordNew"));

    auto user = store().getCurrentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->_password, c.passwordAfter);
    EXPECT_EQ(user->_sex, 0);
    // Reads the user by e-mail as well, so that the stored record is checked and not just the
    // current user object.
    EXPECT_EQ(store().getUser(std::string("ann@example.org"))->_sex, 0);
    EXPECT_EQ(toastTexts(*screen_->view()), std::vector<std::string>{"Update success"});
    EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "userinfo"}));
    // The profile closes itself a while after the success message. It is still on the stack before
    // the clock moves and gone two seconds later.
    advance(2);
    settle();
    EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
    window().setRootViewController(nullptr);
  }
}

TEST_F(UserInfoScreenTest, RefusedUpdateChangesNothing) {
  logIn();
  open();
  server_.enqueue(updatePath(), result(-2));
  ASSERT_TRUE(tap(*screen_->pwdToggleButton()));
  fillPasswords("old", "new", "new");
  screen_->sexSegment()->setSelectedSegmentIndex(0);
  saveAndWait();
  EXPECT_EQ(toastTexts(*nav_->view()), std::vector<std::string>{"Update failed"});
  auto user = store().getCurrentUser();
  EXPECT_EQ(user->_password, "secret");
  EXPECT_EQ(user->_sex, 1);
  // Longer than the two seconds after which an accepted update has closed the screen, so a delayed
  // pop would show up here.
  advance(3);
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "userinfo"}));
}

TEST_F(UserInfoScreenTest, BirthdayComesFromTheDatePickerAndIsSentOnlyOnSave) {
  logIn();
  open();
  // Emptied first, so that the date found at the end can only have come from the picker.
  screen_->birthdayLabel()->setText("");
  ASSERT_TRUE(tap(*screen_->birthdayButton()));
  auto picker = ui::HQActionSheetDatePicker::sharedPickerView();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->title(), "Select a date");
  EXPECT_EQ(picker->datePickerMode(), ui::DatePicker::Mode::Date);
  EXPECT_FALSE(picker->minimumDate());
  // A birthday lies in the past: no day after today is offered.
  ASSERT_TRUE(picker->maximumDate());
  // Exact equality holds as long as the harness's clock has not moved since the picker was given
  // its limit.
  EXPECT_EQ(*picker->maximumDate(), platform::mainQueue().now());
  // The year wheel turned to its last year (later than today's) stays on today.
  auto wheel = picker->pickerView();
  ASSERT_TRUE(wheel);
  auto years = wheel->wheel();
  // Rows count from 0, so the last one is the count less one. It has to lie beyond the selected
  // year, or turning the wheel would not reach past today and the test would prove nothing.
  const int lastYear = years->numberOfRowsInComponent(0) - 1;
  ASSERT_GT(lastYear, years->selectedRowInComponent(0));
  years->userSelectRow(lastYear, 0);
  settle();
  EXPECT_LE(wheel->date(), platform::mainQueue().now());
  ASSERT_TRUE(tap(*picker->doneButton()));
  settle();
  // The harness's clock starts on 2016-01-01 (UTC): that day, or the one before in a zone west of UTC.
  const std::string day = screen_->birthdayLabel()->text();
  EXPECT_TRUE(day == "2016-01-01" || day == "2015-12-31") << day;
  // Choosing a date changes the label alone; nothing is sent until a save.
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(UserInfoScreenTest, ReturnMovesThroughTheFieldsAndTheConfirmFieldSaves) {
  logIn();
  open();
  server_.enqueue(updatePath(), result(0));
  ASSERT_TRUE(tap(*screen_->pwdToggleButton()));
  typeText(*screen_->oldPwdField(), "old");
  pressReturn(*screen_->oldPwdField());
  EXPECT_TRUE(screen_->newPwdField()->isEditing());
  typeText(*screen_->newPwdField(), "new");
  pressReturn(*screen_->newPwdField());
  EXPECT_TRUE(screen_->confirmPwdField()->isEditing());
  // The first two returns only move the focus. The request must come from the return in the
  // confirm field.
  EXPECT_EQ(server_.requestCount(), 0u);
  typeText(*screen_->confirmPwdField(), "new");
  pressReturn(*screen_->confirmPwdField());
  EXPECT_FALSE(screen_->confirmPwdField()->isEditing());
  ASSERT_TRUE(loop().runUntil([&] { return !updates().empty(); }, kWaitMs));
  EXPECT_EQ(updates().back()["new_password"], "new");
}

TEST_F(UserInfoScreenTest, LogoutRemovesTheUsersSocketsAndClosesTheirServices) {
  // Has to come before connectMQTT, so that the service made there is the fake one whose calls are
  // read at the end.
  sockets_.install();
  auto user = logIn();
  auto socket = std::make_shared<MVWiFiSocketOutlet>();
  socket->_token = "dev-1";
  socket->_name = "Desk";
  ASSERT_TRUE(store().addWifiSocket(socket));
  auto other = std::make_shared<MVWiFiSocketOutlet>();
  other->_token = "dev-2";
  ASSERT_TRUE(store().addWifiSocket(other));
  // Only the first socket gets a service, so one is made for two stored sockets. Logout has to
  // remove the second one too, although it has nothing to close.
  MVWiFiSocketOutletHelper::sharedInstance()->connectMQTT(user->_token, socket);
  ASSERT_EQ(sockets_.made().size(), 1u);
  open();

  // "Cancel" changes nothing.
  ASSERT_TRUE(tapLogout());
  auto alert = frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->message(), "Are you sure to logout current account");
  ASSERT_TRUE(answerAlert("Cancel"));
  settle();
  EXPECT_TRUE(store().isLogin());
  EXPECT_EQ(store().getLocalWiFiSocketList().size(), 2u);

  // Makes one of the user's sockets the current remote, the condition under which logout posts
  // "updateRemoteList". The next test leaves this out and expects no post.
  store().setCurRemote(socket);
  ASSERT_TRUE(tapLogout());
  // Taken after the cancelled attempt and before the answer, so that only the confirmed logout is
  // counted.
  const size_t updatesBefore = posted("updateRemoteList").size();
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  EXPECT_FALSE(store().isLogin());
  EXPECT_FALSE(store().getCurrentUser());
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("email"), "ann@example.org");
  EXPECT_EQ(store().getLastLoginUserName(), "ann@example.org");
  // The login screen offers the same e-mail again.
  auto login = std::dynamic_pointer_cast<LoginViewController>(ui::Storyboard::instantiate("more", "login"));
  ASSERT_TRUE(login);
  nav_->push(login, false);
  settle();
  EXPECT_EQ(login->emailField()->text(), "ann@example.org");
  nav_->pop(false);
  settle();
  // Back under the same account, its socket list is empty.
  logIn();
  // Asked only after logging in again, so that an empty list means the sockets were removed and
  // not merely hidden for want of a current user.
  EXPECT_TRUE(store().getLocalWiFiSocketList().empty());
  EXPECT_TRUE(MVWiFiSocketOutletHelper::sharedInstance()->mqttClients().empty());
  bool closed = false;
  for (const auto& call : sockets_.made()[0]->calls()) closed = closed || call.operation == "close";
  EXPECT_TRUE(closed);
  const auto posts = posted("updateRemoteList");
  // Two sockets were removed but the list change is announced once, and without any user info.
  ASSERT_EQ(posts.size(), updatesBefore + 1);
  EXPECT_TRUE(posts.back().userInfo.empty());
  EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
}

TEST_F(UserInfoScreenTest, LogoutWithAnotherCurrentRemotePostsNothing) {
  logIn();
  open();
  // Earlier steps may have posted already, so the count is compared with this one and not with
  // zero.
  const size_t before = posted("updateRemoteList").size();
  ASSERT_TRUE(tapLogout());
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  EXPECT_FALSE(store().isLogin());
  EXPECT_EQ(posted("updateRemoteList").size(), before);
  EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
}

// A logout on a folder that takes nothing ends the session at once and says
// that the next start will find the account still logged in, as it does.
TEST_F(UserInfoScreenTest, ALogoutTheFolderCannotKeepEndsTheSessionAndSaysSo) {
  logIn();
  open();
  {
    testing_support::ScopedPermissionsHold permissions;  // also for root
    // Made read-only only now, because the login before it has to be written to the same folder.
    testing_support::setFolderReadOnly(documents(), true);
    ASSERT_TRUE(tapLogout());
    ASSERT_TRUE(answerAlert("OK"));
    settle();
    EXPECT_FALSE(store().isLogin());
    EXPECT_FALSE(store().getCurrentUser());
    EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
    EXPECT_EQ(toastTexts(*nav_->view()), std::vector<std::string>{store().lastWriteFaultText()});
    // Keeps the comparison above from passing on an empty toast and an empty fault text.
    EXPECT_NE(store().lastWriteFaultText(), "");
    // Writable again before TearDown and before the folder is read afresh below.
    testing_support::setFolderReadOnly(documents(), false);
  }
  // The next start: logged in, as said.
  platform::UserDefaults next(documents().string());
  // A second object on the same folder reads what was really stored, not what the running session
  // holds in memory.
  EXPECT_TRUE(next.boolForKey("login"));
}

}  // namespace
}  // namespace user_info_test
