// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-up screen against a loopback user server: the eight checks, the
// birthday picker, the record sent, a sign-up without a delegate (toast, the
// screen leaves, no login) and with one (login, id mapping, the delegate,
// the reward it queues submitted under the new id), refusals, and the way to
// the login screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account/NotSubmitTaskList.h"
#include "account/screens/AccountScreenFixture.h"
#include "account/screens/RegisterViewController.h"
#include "platform/Analytics.h"
#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/HQActionSheetDatePicker.h"

namespace register_screen_test {
namespace {

using namespace account_screens;

// Queues the sign-up reward when told, as the task page does.
class RewardingDelegate : public RegisterViewControllerDelegate {
 public:
  // Reads the stored "user_id" before queuing anything, so a test can tell whether this call came
  // before or after the account number was written. A missing key leaves userIdWhenTold empty.
  void didRegisterUserFinished() override {
    ++calls;
    userIdWhenTold = platform::UserDefaults::standard().stringForKey("user_id");
    MVTask reward;
    reward._task_id = 2;
    reward._brief = "注册送金币";
    reward._gold = 300;
    // The reward is queued without a _user_id. The number a test later finds in the submission
    // must therefore come from the flow that sends it, not from this delegate.
    NotSubmitTaskList::append(reward);
  }
  int calls = 0;
  std::optional<std::string> userIdWhenTold;
};

class RegisterScreenTest : public AccountScreenTest {
 protected:
  // The recorder goes in after the base class is set up. GoogleTest builds a new fixture for each
  // test, so the recorded events start empty.
  void SetUp() override {
    AccountScreenTest::SetUp();
    platform::setAnalytics(analytics_);
  }
  // Drops the fixture's hold on the screen before the base class takes down its part. The recorder
  // stays installed until the end, so events reported during that teardown still have a receiver.
  void TearDown() override {
    screen_.reset();
    AccountScreenTest::TearDown();
    platform::setAnalytics(nullptr);
  }
  // Puts a new sign-up screen into screen_, with the delegate in place before the screen is shown.
  // A failed fatal assertion ends this helper but not the test that called it.
  void open(std::shared_ptr<RegisterViewControllerDelegate> delegate = nullptr) {
    // The cast gives null both for a missing screen and for one of another class, so the one check
    // below covers both.
    screen_ = std::dynamic_pointer_cast<RegisterViewController>(ui::Storyboard::instantiate("more", "register"));
    ASSERT_TRUE(screen_) << "\"register\" of \"more\" is not the sign-up screen";
    screen_->setDelgate(std::move(delegate));
    showOnStack(screen_);
  }
  // Presses Done without moving the picker, so the birthday is the date the picker opens with. The
  // picker is a shared instance and is fetched after the tap that brings it up.
  void pickBirthday() {
    ASSERT_TRUE(tap(*screen_->birthdayButton()));
    auto picker = ui::HQActionSheetDatePicker::sharedPickerView();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(tap(*picker->doneButton()));
    settle();
  }
  // Leaves the sex segment and the birthday alone, so a case can test a form whose texts are
  // filled but whose birthday is still missing.
  void fill(const std::string& email, const std::string& nick, const std::string& password,
            const std::string& confirmation) {
    screen_->emailField()->setText(email);
    screen_->nickNameField()->setText(nick);
    screen_->passwordField()->setText(password);
    screen_->confirmField()->setText(confirmation);
  }
  // A valid form: six characters, the confirmation with blanks inside.
  void fillValid() {
    // The blanks sit at different places in the two passwords. "12 3456" and "123 45 6" match only
    // once the blanks inside are removed, and both become "123456".
    fill(" ann@example.org ", " Ann ", "12 3456", "123 45 6");
    screen_->sexSegment()->setSelectedSegmentIndex(1);
    pickBirthday();
  }
  // Runs the queue until idle after the tap, so quick results are already visible on return. A
  // test that must see the spinner taps the button itself instead.
  void signUp() {
    ASSERT_TRUE(tap(*screen_->registerButton()));
    runUntilIdle();
  }

  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<RegisterViewController> screen_;
};

// Nine rows cover the eight checks, because the length check is tried twice. From the second row
// on, a form breaks just the rule it names, so the toast tells which check stopped it.
TEST_F(RegisterScreenTest, EightChecksInOrderBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    const char* email;
    const char* nick;
    const char* password;
    const char* confirmation;
    bool birthday;
    const char* toast;
  };
  // The first row breaks several rules at once and must still show just the e-mail toast, which
  // fixes the order. "12 3 45" has seven characters but counts as five, while "12 34 56" equals
  // "123456" and so gets as far as the birthday check.
  const std::vector<Case> cases = {
      {"no e-mail", " ", "", "", "", false, "Please input your email"},
      {"no valid e-mail", "ann@example", "Ann", "123456", "123456", true, "Please input a valid email"},
      {"no nick name", "ann@example.org", " \n", "123456", "123456", true, "Please input your user name"},
      {"no password", "ann@example.org", "Ann", "  ", "123456", true, "Please input your password"},
      {"five characters", "ann@example.org", "Ann", "12345", "12345", true, "Length of password mush at least six"},
      {"five once the inner blanks are gone", "ann@example.org", "Ann", "12 3 45", "12345", true,
       "Length of password mush at least six"},
      {"no confirmation", "ann@example.org", "Ann", "123456", " ", true, "Please input the confirm password"},
      {"another confirmation", "ann@example.org", "Ann", "123456", "123457", true, "Password do not match"},
      {"no birthday", "ann@example.org", "Ann", "123456", "12 34 56", false, "Please select your birthday"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new screen per case keeps a birthday picked in an earlier row from filling in for a
    // missing one.
    open();
    fill(c.email, c.nick, c.password, c.confirmation);
    if (c.birthday) pickBirthday();
    signUp();
    // Comparing the whole list also proves that the checks stop at the first failure: a second
    // toast would break the equality.
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{c.toast});
    EXPECT_FALSE(spinnerShown(*screen_->view()));
    // What was typed stays.
    EXPECT_EQ(screen_->passwordField()->text(), c.password);
    // Moves the clock past the toast's time before the next row opens its screen.
    advance(2.5);
  }
  // Checked once after the loop, since a request from any of the rows would still be counted here.
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(RegisterScreenTest, TheBirthdayPickerOffersNoDayAfterToday) {
  open();
  EXPECT_EQ(screen_->title(), "Register");
  EXPECT_EQ(screen_->emailField()->keyboardType(), ui::TextField::KeyboardType::EmailAddress);
  for (const auto& field : {screen_->emailField(), screen_->nickNameField(), screen_->passwordField(),
                            screen_->confirmField()})
    EXPECT_EQ(field->returnKeyType(), ui::TextField::ReturnKey::Done);
  EXPECT_EQ(screen_->birthdayLabel()->text(), "");
  saveSnapshot("register.png");

  ASSERT_TRUE(tap(*screen_->birthdayButton()));
  auto picker = ui::HQActionSheetDatePicker::sharedPickerView();
  ASSERT_TRUE(picker);
  EXPECT_FALSE(picker->title());
  EXPECT_EQ(picker->datePickerMode(), ui::DatePicker::Mode::Date);
  EXPECT_FALSE(picker->minimumDate());
  ASSERT_TRUE(picker->maximumDate());
  // Exact equality can hold because the harness's clock does not run on between the tap and this
  // line.
  EXPECT_EQ(*picker->maximumDate(), platform::mainQueue().now());
  // Cancel changes nothing.
  ASSERT_TRUE(tap(*picker->cancelButton()));
  settle();
  // Done would have taken the date the picker opened with, so an empty birthday here shows that
  // Cancel discards it.
  EXPECT_FALSE(screen_->birthday());
  EXPECT_EQ(screen_->birthdayLabel()->text(), "");
  pickBirthday();
  ASSERT_TRUE(screen_->birthday());
  // The harness's clock starts on 2016-01-01 (UTC): that day, or the one before in a zone west of UTC.
  const std::string day = screen_->birthdayLabel()->text();
  EXPECT_TRUE(day == "2016-01-01" || day == "2015-12-31") << day;

  // Return moves through the four fields and closes the keyboard in the last.
  pressReturn(*screen_->emailField());
  EXPECT_TRUE(screen_->nickNameField()->isEditing());
  pressReturn(*screen_->nickNameField());
  EXPECT_TRUE(screen_->passwordField()->isEditing());
  pressReturn(*screen_->passwordField());
  EXPECT_TRUE(screen_->confirmField()->isEditing());
  pressReturn(*screen_->confirmField());
  EXPECT_FALSE(screen_->confirmField()->isEditing());
  // Return in the last field closes the keyboard but does not submit the form, and neither does
  // picking a date.
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(RegisterScreenTest, WithoutADelegateTheScreenSaysSoAndLeavesWithoutLoggingIn) {
  server_.enqueue(kRegisterPath, result(0, account("new-1", "ann@example.org")));
  open();
  fillValid();
  // Takes the expected birthday from the label, so the comparison with the sent record holds in
  // whatever time zone the test runs.
  const std::string day = screen_->birthdayLabel()->text();
  // The answer waits until the spinner was looked at.
  server_.hold(kRegisterPath);
  // Taps directly instead of calling signUp(), which would run the queue until idle before the
  // spinner could be checked.
  ASSERT_TRUE(tap(*screen_->registerButton()));
  EXPECT_TRUE(spinnerShown(*screen_->view()));
  server_.release(kRegisterPath);
  ASSERT_TRUE(waitFor([&] { return !toasts(*screen_->view()).empty(); }));
  EXPECT_FALSE(spinnerShown(*screen_->view()));
  EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"Register success"});
  ASSERT_EQ(sentTo(kRegisterPath).size(), 1u);
  const Json sent = sentTo(kRegisterPath)[0];
  EXPECT_EQ(sent["email"], "ann@example.org");
  EXPECT_EQ(sent["nickName"], "Ann");
  EXPECT_EQ(sent["password"], "123456");
  EXPECT_EQ(sent["birthday"], day);
  EXPECT_EQ(sent["sex"], "Female");
  EXPECT_FALSE(sent.contains("new_password"));
  EXPECT_EQ(analytics_->events().back().name, "用户注册");

  // The toast is up while the screen is still on the stack. It leaves within the two seconds that
  // follow, so the success message can be read first.
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "register"}));
  advance(2);
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
  EXPECT_FALSE(store().isLogin());
  // Success alone does not start a login: without a delegate no login request is sent, so the new
  // account stays logged out.
  EXPECT_TRUE(sentTo(kLoginPath).empty());
}

TEST_F(RegisterScreenTest, WithADelegateTheNewAccountLogsInAndItsRewardGoesOutUnderTheNewId) {
  struct Case {
    const char* name;
    Json reply;  // the sign-up reply's record
    Json login;  // what the login sends
  };
  // The first reply carries an e-mail and a password that differ from the typed ones, so the
  // login's body shows which source was used. The second has just an id, and the typed values,
  // stripped of blanks, must take their place.
  const std::vector<Case> cases = {
      {"the reply's e-mail and password",
       Json{{"id", "new-2"}, {"email", "server@example.org"}, {"password", "fromserver"}},
       Json{{"email", "server@example.org"}, {"password", "fromserver"}}},
      {"the typed ones when the reply has none", Json{{"id", "new-2"}},
       Json{{"email", "ann@example.org"}, {"password", "123456"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pending list lives in the user defaults and would otherwise carry a reward from one case
    // into the next.
    EXPECT_TRUE(platform::UserDefaults::standard().removeObjectForKey(NotSubmitTaskList::kKey));
    // Replies are queued per path, before the form is sent, for the whole chain: sign-up, login,
    // number mapping, reward and push registration.
    server_.enqueue(kRegisterPath, result(0, c.reply));
    server_.enqueue(kLoginPath, result(0, account("new-2", "ann@example.org")));
    server_.enqueue(kMapPath, v2(10000, Json{{"id", 55}}));
    server_.enqueue(kCompletePath, v2(10000));
    server_.enqueue(kPushPath, v2(10000));
    const size_t completedBefore = requestsTo(kCompletePath).size();
    auto delegate = std::make_shared<RewardingDelegate>();
    open(delegate);
    fillValid();
    signUp();
    ASSERT_TRUE(waitFor([&] { return delegate->calls > 0; }));
    EXPECT_EQ(delegate->calls, 1);
    // Told before the id is stored; the reward then goes out with it.
    EXPECT_NE(delegate->userIdWhenTold, "55");
    EXPECT_EQ(sentTo(kLoginPath).back(), c.login);
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"Register success"});
    EXPECT_FALSE(spinnerShown(*screen_->view()));
    EXPECT_TRUE(store().isLogin());
    EXPECT_EQ(store().curUser()->_id, "new-2");
    // Waits for both conditions, because the request can reach the server before its answer has
    // removed the reward from the list. The count taken earlier keeps the first case's request
    // from satisfying the second.
    ASSERT_TRUE(waitFor([&] { return requestsTo(kCompletePath).size() > completedBefore && NotSubmitTaskList::tasks().empty(); }));
    const auto submitted = requestsTo(kCompletePath).back();
    // 55 is the number from the mapping reply. It is separate from the account id "new-2", which
    // the store holds as _id.
    EXPECT_EQ((*submitted.v2Params)["user_id"], 55);
    EXPECT_EQ((*submitted.v2Params)["task_id"], 2);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("user_id"), "55");
    ASSERT_TRUE(waitFor([&] { return !requestsTo(kPushPath).empty(); }));
    EXPECT_EQ((*requestsTo(kPushPath).back().v2Params)["user_id"], 55);
    // The sign-up does not leave by itself.
    advance(3);
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "register"}));
    // Logs out and empties the window so that the next case starts from a logged-out state with
    // its own stack.
    EXPECT_TRUE(store().logout());
    window().setRootViewController(nullptr);
  }
  EXPECT_TRUE(requestsTo(kSocketsPath).empty());
}

TEST_F(RegisterScreenTest, RefusalsKeepTheFormAndSayWhy) {
  struct Case {
    const char* name;
    bool withDelegate;
    fakes::ScriptedReply registerReply;
    std::optional<fakes::ScriptedReply> loginReply;
    std::string alert;  // empty: a toast instead
    std::string toast;
  };
  // Code -1 has its own message, while another code and an HTTP 500 share the general one. A login
  // answered with code 0 but no id counts as a refused login.
  const std::vector<Case> cases = {
      {"e-mail taken", false, result(-1), std::nullopt, "The email has been used", ""},
      {"refused otherwise", false, result(-4), std::nullopt, "Register failed", ""},
      {"no reply", false, fakes::ScriptedReply::raw(500, "down"), std::nullopt, "Register failed", ""},
      {"the login after it refused", true, result(0, account("new-3", "ann@example.org")), result(-1), "",
       "Login failed\nEmail not registered or email and password not match."},
      {"the login after it without an account id", true, result(0, account("new-3", "ann@example.org")),
       result(0, Json{{"email", "ann@example.org"}}), "",
       "Login failed\nEmail not registered or email and password not match."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.enqueue(kRegisterPath, c.registerReply);
    if (c.loginReply) server_.enqueue(kLoginPath, *c.loginReply);
    // Made for every case, even when it is not handed to the screen, so that the zero-calls check
    // below needs no branch.
    auto delegate = std::make_shared<RewardingDelegate>();
    open(c.withDelegate ? delegate : nullptr);
    fillValid();
    signUp();
    ASSERT_TRUE(waitFor([&] { return frontAlert() != nullptr || !toasts(*screen_->view()).empty(); }));
    EXPECT_FALSE(spinnerShown(*screen_->view()));
    if (!c.alert.empty()) {
      auto alert = frontAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title(), "");
      EXPECT_EQ(alert->message(), c.alert);
      ASSERT_TRUE(answerAlert("OK"));
    } else {
      EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{c.toast});
    }
    settle();
    EXPECT_FALSE(store().isLogin());
    EXPECT_EQ(delegate->calls, 0);
    // The field keeps its outer blanks: trimming affects what is sent, not what the user sees.
    EXPECT_EQ(screen_->emailField()->text(), " ann@example.org ");
    // Longer than the two seconds after which a successful sign-up without a delegate has left, so
    // a screen that wrongly leaves would be noticed.
    advance(3);
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "register"}));
    window().setRootViewController(nullptr);
  }
}

TEST_F(RegisterScreenTest, AServerThatCannotBeReachedIsSaidSo) {
  server_.stop();
  for (const auto& [language, text] : std::vector<std::pair<std::string, std::string>>{
           {"en", "The server cannot be reached. Check the network and try again."},
           {"zh-Hans", "无法连接服务器，请检查网络后重试。"}}) {
    SCOPED_TRACE(language);
    // The language is set before the screen opens. The same unreachable server must then give the
    // message in each of the two languages.
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    open();
    fillValid();
    signUp();
    ASSERT_TRUE(waitFor([&] { return frontAlert() != nullptr; }));
    EXPECT_FALSE(spinnerShown(*screen_->view()));
    EXPECT_EQ(frontAlert()->message(), text);
    ASSERT_TRUE(answerAlert("OK"));
    EXPECT_FALSE(store().isLogin());
    window().setRootViewController(nullptr);
    settle();
  }
}

TEST_F(RegisterScreenTest, LoginActionPutsTheLoginScreenInItsPlace) {
  open();
  ASSERT_TRUE(tap(*screen_->loginButton()));
  settle();
  // The login screen replaces the sign-up screen. Had it been pushed on top, "register" would
  // still stand between the two names.
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "login"}));
}

}  // namespace
}  // namespace register_screen_test
