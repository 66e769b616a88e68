// SPDX-License-Identifier: GPL-3.0-or-later
// The login screen against a loopback user server: the form, the checks
// before a login, what is sent, the failure toasts, the road after a login
// to the root screen (with a remote that arrives after the screen has gone),
// password retrieval, the way to the sign-up, and the form scrolling with the
// keyboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/screens/AccountForm.h"
#include "account/screens/LoginViewController.h"
#include "account/screens/RegisterViewController.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "platform/Strings.h"
#include "account/screens/AccountScreenFixture.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"

namespace login_screen_test {
namespace {

using namespace account_screens;

class LoginScreenTest : public AccountScreenTest {
 protected:
  void open() {
    screen_ = std::dynamic_pointer_cast<LoginViewController>(ui::Storyboard::instantiate("more", "login"));
    ASSERT_TRUE(screen_) << "\"login\" of \"more\" is not the login screen";
    showOnStack(screen_);
  }
  void fill(const std::string& email, const std::string& password) {
    screen_->emailField()->setText(email);
    screen_->passwordField()->setText(password);
  }
  void close() {
    window().setRootViewController(nullptr);
    nav_.reset();
    screen_.reset();
    settle();
  }

  std::shared_ptr<LoginViewController> screen_;
};

TEST_F(LoginScreenTest, TheFormOffersTheLastEmailAndChecksBeforeSending) {
  EXPECT_TRUE(platform::UserDefaults::standard().setString("email", "last@example.org"));
  open();
  EXPECT_EQ(screen_->title(), "Login");
  EXPECT_EQ(screen_->emailField()->text(), "last@example.org");
  EXPECT_EQ(screen_->emailField()->keyboardType(), ui::TextField::KeyboardType::EmailAddress);
  EXPECT_EQ(screen_->emailField()->returnKeyType(), ui::TextField::ReturnKey::Done);
  EXPECT_EQ(screen_->passwordField()->returnKeyType(), ui::TextField::ReturnKey::Go);
  EXPECT_FALSE(nav_->isNavigationBarHidden());
  saveSnapshot("login.png");

  struct Case {
    const char* name;
    const char* email;
    const char* password;
    const char* toast;
  };
  const std::vector<Case> cases = {
      {"both empty", "", "", "Please input your email"},
      {"blanks only", " \n ", "pw", "Please input your email"},
      {"no dot in the domain", "a@b", "pw", "Please input a valid email"},
      {"a valid e-mail and no password", "a@b.cn", " \t\n", "Please input your password"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill(c.email, c.password);
    ASSERT_TRUE(tap(*screen_->loginButton()));
    runUntilIdle();
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{c.toast});
    EXPECT_FALSE(spinnerShown(*screen_->view()));
    advance(2.5);
  }
  EXPECT_EQ(server_.requestCount(), 0u);

  // Return moves from the e-mail to the password and there only closes the keyboard.
  pressReturn(*screen_->emailField());
  EXPECT_TRUE(screen_->passwordField()->isEditing());
  pressReturn(*screen_->passwordField());
  EXPECT_FALSE(screen_->passwordField()->isEditing());
  runUntilIdle();
  EXPECT_EQ(server_.requestCount(), 0u);
}

// The last login's address comes selected in the focused field: what the
// user types replaces it; with no address kept, typing starts an empty field.
TEST_F(LoginScreenTest, TheOfferedEmailIsSelectedSoThatTypingReplacesIt) {
  struct Row {
    const char* name;
    const char* kept;
  };
  for (const Row& row : {Row{"an address kept", "last@example.org"}, Row{"none kept", ""}}) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(platform::UserDefaults::standard().setString("email", row.kept));
    open();
    ASSERT_TRUE(screen_->emailField()->isFirstResponder());
    // ASCII: its UTF-16 length is its byte count.
    EXPECT_EQ(screen_->emailField()->selectedRange(), (ui::TextRange{0, static_cast<int>(std::string(row.kept).size())}));
    typeKeys("new@example.org");
    EXPECT_EQ(screen_->emailField()->text(), "new@example.org");
    close();
  }
}

TEST_F(LoginScreenTest, ALoginRunsTheSequenceAndEndsOnTheRootScreen) {
  const std::string remoteId(32, 'c');
  auto loginReply = result(0, account("acc-7", "a@b.cn"));
  server_.enqueue(kLoginPath, loginReply);
  server_.enqueue(kMapPath, v2(10000, Json{{"id", 42}}));
  server_.enqueue(kPushPath, v2(10000));
  server_.enqueue(kSocketsPath, v2(10000, Json::array({{{"device_token", "dev-1"},
                                                         {"device_name", ""},
                                                         {"remote_id", remoteId},
                                                         {"group", 1},
                                                         {"wifi_name", "Home"}}})));
  // The socket's remote arrives only after the screen has gone.
  auto late = result(0, Json{{"id", remoteId},
                             {"name", "Air"},
                             {"machine_id", "m-" + remoteId},
                             {"machine", {{"id", "m-" + remoteId}, {"machineType", 2}, {"serialnumber", "mv77"}}}});
  server_.enqueue(kDownloadPath, late);
  server_.hold(kDownloadPath);

  open();
  fill(" a@b.cn ", "p w\nd");
  // The answer waits until the spinner was looked at.
  server_.hold(kLoginPath);
  ASSERT_TRUE(tap(*screen_->loginButton()));
  EXPECT_TRUE(spinnerShown(*screen_->view()));
  server_.release(kLoginPath);
  std::weak_ptr<LoginViewController> weak = screen_;
  auto loginView = screen_->view();
  screen_.reset();
  ASSERT_TRUE(waitFor([&] { return stack().size() == 1; }));
  settle();

  // What was sent: the trimmed e-mail and the password without its blanks.
  ASSERT_EQ(sentTo(kLoginPath).size(), 1u);
  EXPECT_EQ(sentTo(kLoginPath)[0], (Json{{"email", "a@b.cn"}, {"password", "pwd"}}));
  EXPECT_EQ(requestsTo(kSocketsPath).back().v2Params, (Json{{"user_token", "tok-acc-7"}}));
  EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
  EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{"Login success"});
  EXPECT_FALSE(spinnerShown(*loginView));
  EXPECT_TRUE(store().isLogin());
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("email"), "a@b.cn");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("token"), "tok-acc-7");
  const auto sockets = store().getLocalWiFiSocketList();
  ASSERT_EQ(sockets.size(), 1u);
  EXPECT_EQ(sockets[0]->_name, "Morvek智能遥控插座");

  // The screen is gone; the remote is still stored and linked when it comes.
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(store().getRemote(remoteId));
  server_.release(kDownloadPath);
  ASSERT_TRUE(waitFor([&] { return store().getRemote(remoteId) != nullptr; }));
  auto remote = store().getRemote(remoteId);
  EXPECT_EQ(remote->_ctr_source_type, 1);
  EXPECT_EQ(remote->machine()->_serialnumber, "001");
  ASSERT_TRUE(waitFor([&] { return !requestsTo(kPushPath).empty(); }));
  EXPECT_EQ(store().curUser()->_user_id, 42);
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("user_id"), "42");
}

TEST_F(LoginScreenTest, ASocketListThatFailsStillEndsWithLoginSuccess) {
  server_.enqueue(kLoginPath, result(0, account("acc-8", "a@b.cn")));
  server_.enqueue(kMapPath, v2(12));
  server_.enqueue(kSocketsPath, fakes::ScriptedReply::raw(500, "down"));
  open();
  fill("a@b.cn", "secret");
  ASSERT_TRUE(tap(*screen_->loginButton()));
  ASSERT_TRUE(waitFor([&] { return stack().size() == 1; }));
  settle();
  EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{"Login success"});
  EXPECT_TRUE(store().getLocalWiFiSocketList().empty());
  // The failed mapping stores 0 and registers nothing.
  ASSERT_TRUE(waitFor([&] { return platform::UserDefaults::standard().stringForKey("user_id").has_value(); }));
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("user_id"), "0");
  EXPECT_TRUE(requestsTo(kPushPath).empty());
}

TEST_F(LoginScreenTest, FailuresToastByRequestAndCode) {
  struct Case {
    const char* name;
    bool retrieval;
    fakes::ScriptedReply reply;
    const char* toast;
  };
  const char* loginFailed = "Login failed\nEmail not registered or email and password not match.";
  const std::vector<Case> cases = {
      {"login refused", false, result(-1), loginFailed},
      {"login with another result", false, result(-7), loginFailed},
      {"login reply without an account id", false, result(0, Json{{"email", "a@b.cn"}, {"id", "  "}}), loginFailed},
      {"login without a reply", false, fakes::ScriptedReply::raw(500, "down"), loginFailed},
      {"retrieval: no account", true, result(-1), "Account not exists"},
      {"retrieval: mail not sent", true, result(-2), "Send email failed"},
      {"retrieval: not verified", true, result(-3), "Verify user infomation failed"},
      {"retrieval: another result", true, result(-9), "Failed to retrieve password, please check your input"},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = server_.requestCount();
    if (c.retrieval) {
      server_.enqueue(kRetrievePath, c.reply);
      ASSERT_TRUE(tap(*screen_->forgetButton()));
      settle();
      screen_->retrievalField()->setText("a@b.cn");
      ASSERT_TRUE(tap(*screen_->retrievalPopup()->buttons().at(1)));
    } else {
      server_.enqueue(kLoginPath, c.reply);
      fill("a@b.cn", "secret");
      ASSERT_TRUE(tap(*screen_->loginButton()));
    }
    ASSERT_TRUE(waitFor([&] { return server_.requestCount() > before && !MVWebService::sharedWebService().inProgress(); }));
    settle();
    EXPECT_FALSE(spinnerShown(*screen_->view()));
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{c.toast});
    EXPECT_FALSE(store().isLogin());
    EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "login"}));
    advance(2.5);
  }
  EXPECT_FALSE(store().getUser(std::string("a@b.cn")));
}

// A request that reaches no server is not a refusal: the form says that the
// server cannot be reached, in the interface language.
TEST_F(LoginScreenTest, AServerThatCannotBeReachedIsSaidSo) {
  server_.stop();
  struct Case {
    const char* language;
    bool retrieval;
    const char* toast;
  };
  const std::vector<Case> cases = {
      {"en", false, "The server cannot be reached. Check the network and try again."},
      {"en", true, "The server cannot be reached. Check the network and try again."},
      {"zh-Hans", false, "无法连接服务器，请检查网络后重试。"},
      {"zh-Hant", true, "無法連接伺服器，請檢查網絡後重試。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.retrieval ? " retrieval" : " login"));
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    open();
    if (c.retrieval) {
      ASSERT_TRUE(tap(*screen_->forgetButton()));
      settle();
      screen_->retrievalField()->setText("a@b.cn");
      ASSERT_TRUE(tap(*screen_->retrievalPopup()->buttons().at(1)));
    } else {
      fill("a@b.cn", "secret");
      ASSERT_TRUE(tap(*screen_->loginButton()));
    }
    ASSERT_TRUE(waitFor([&] { return !toasts(*screen_->view()).empty(); }));
    EXPECT_FALSE(spinnerShown(*screen_->view()));
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{c.toast});
    EXPECT_FALSE(store().isLogin());
    if (!c.retrieval) saveSnapshot(std::string("login-unreachable-") + c.language + ".png");
    close();
  }
}

TEST_F(LoginScreenTest, RetrievalChecksTheAddressInsideThePopupAndLeavesOnSuccess) {
  open();
  ASSERT_TRUE(tap(*screen_->forgetButton()));
  settle();
  auto popup = screen_->retrievalPopup();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->customTitle(), std::optional<std::string>("Retrieve password"));
  ASSERT_TRUE(popup->buttonTitles());
  EXPECT_EQ(*popup->buttonTitles(), (std::vector<std::string>{"Cancel", "OK"}));
  ASSERT_TRUE(popup->customView());
  EXPECT_EQ(popup->customView()->frame().size, (ui::Size{240, 60}));
  auto field = screen_->retrievalField();
  EXPECT_EQ(field->frame(), ui::Rect(10, 10, 220, 40));
  EXPECT_EQ(field->placeholder(), "Email");
  EXPECT_EQ(field->returnKeyType(), ui::TextField::ReturnKey::Go);
  saveSnapshot("login_retrieval.png");

  for (const char* bad : {"a@b", "", "  "}) {
    SCOPED_TRACE(bad);
    field->setText(bad);
    ASSERT_TRUE(tap(*popup->buttons().at(1)));
    runUntilIdle();
    EXPECT_EQ(toasts(*popup), std::vector<std::string>{"Please input a valid email"});
    EXPECT_TRUE(ui::test::isShown(*popup->containerView()));
    // Said clear of the card, its field and its buttons.
    const auto hud = ui::ProgressHUD::HUDForView(popup.get());
    ASSERT_TRUE(hud);
    const auto card = popup->containerView();
    EXPECT_FALSE(
        hud->convertRect(hud->panelRect(), nullptr).intersects(card->convertRect(card->bounds(), nullptr)))
        << "the notice covers the pop-up's card";
    advance(2.5);
  }
  EXPECT_EQ(server_.requestCount(), 0u);

  // Cancel closes it; a new one opens empty.
  ASSERT_TRUE(tap(*popup->buttons().at(0)));
  settle();
  EXPECT_FALSE(ui::test::isShown(*popup->containerView()));

  // With a password typed, the pop-up takes the keys at once: they land in
  // its field, not in the password field behind it.
  typeText(*screen_->passwordField(), "secret");
  server_.enqueue(kRetrievePath, result(0));
  ASSERT_TRUE(tap(*screen_->forgetButton()));
  settle();
  popup = screen_->retrievalPopup();
  typeKeys(" ann@example.org ");
  EXPECT_EQ(screen_->retrievalField()->text(), " ann@example.org ");
  EXPECT_EQ(screen_->passwordField()->text(), "secret");
  ASSERT_TRUE(tap(*popup->buttons().at(1)));
  settle();
  EXPECT_FALSE(ui::test::isShown(*popup->containerView()));
  ASSERT_TRUE(waitFor([&] { return !MVWebService::sharedWebService().inProgress() && !sentTo(kRetrievePath).empty(); }));
  EXPECT_EQ(sentTo(kRetrievePath).back(), (Json{{"email", "ann@example.org"}}));
  EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"Your password has send to your email"});
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "login"}));
  advance(2);
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
}

TEST_F(LoginScreenTest, RegisterPushesTheSignUpWithoutADelegate) {
  useOnScreenKeyboard(ui::kKeyboardHeight);
  open();
  typeText(*screen_->passwordField(), "half");
  EXPECT_TRUE(ui::Keyboard::shared().isVisible());
  ASSERT_TRUE(tap(*screen_->registerButton()));
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "login", "register"}));
  auto signUp = std::dynamic_pointer_cast<RegisterViewController>(nav_->topViewController());
  ASSERT_TRUE(signUp);
  EXPECT_FALSE(signUp->delgate());
  // The login's field lets go; the sign-up's first field takes the keys.
  EXPECT_FALSE(screen_->passwordField()->isEditing());
  EXPECT_TRUE(signUp->emailField()->isFirstResponder());
  EXPECT_TRUE(ui::Keyboard::shared().isVisible());
}

TEST_F(LoginScreenTest, WhatWasTypedIsStillThereAfterTheSignUpAndBack) {
  // The form shows the last login's address as it appears, unless its field
  // holds what the user typed; the password typed stays either way. Both
  // ways back lead to the same form: the bar's back and the sign-up's own
  // "Already have an account? Login".
  struct Row {
    const char* name;
    const char* kept;
    const char* typed;       // into the e-mail field; nullptr: nothing
    const char* keptMeanwhile;  // the last login's address set while away; nullptr: unchanged
    const char* shown;
  };
  const std::vector<Row> rows = {
      {"typed over the last address", "last@example.org", "new@example.org", nullptr, "new@example.org"},
      {"typed where none was kept", "", "new@example.org", nullptr, "new@example.org"},
      {"typed, and another login meanwhile", "last@example.org", "new@example.org", "other@example.org",
       "new@example.org"},
      {"nothing typed", "last@example.org", nullptr, nullptr, "last@example.org"},
      {"nothing typed, another login meanwhile", "last@example.org", nullptr, "other@example.org",
       "other@example.org"},
      {"typed, then emptied", "last@example.org", "", nullptr, "last@example.org"},
  };
  for (const bool byLink : {false, true}) {
    SCOPED_TRACE(byLink ? "the sign-up's login link" : "back");
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      EXPECT_TRUE(platform::UserDefaults::standard().setString("email", row.kept));
      open();
      ASSERT_TRUE(screen_->emailField()->isFirstResponder());
      if (row.typed) {
        typeKeys("x");
        pressKey("Ctrl+A");
        pressKey("Backspace");
        typeKeys(row.typed);
      }
      typeText(*screen_->passwordField(), "secret");
      ASSERT_TRUE(tap(*screen_->registerButton()));
      settle();
      ASSERT_EQ(stack(), (std::vector<std::string>{"ViewController", "login", "register"}));
      if (row.keptMeanwhile) {
        EXPECT_TRUE(platform::UserDefaults::standard().setString("email", row.keptMeanwhile));
      }
      if (byLink) {
        auto signUp = std::dynamic_pointer_cast<RegisterViewController>(nav_->topViewController());
        ASSERT_TRUE(signUp);
        ASSERT_TRUE(tap(*signUp->loginButton()));
      } else {
        pressKey("Escape");
      }
      settle();
      ASSERT_EQ(stack(), (std::vector<std::string>{"ViewController", "login"}));
      EXPECT_EQ(nav_->topViewController(), screen_) << "another login form than the one typed in";
      EXPECT_EQ(screen_->emailField()->text(), row.shown);
      EXPECT_EQ(screen_->passwordField()->text(), "secret");
      close();
    }
  }
}

TEST_F(LoginScreenTest, TheFormScrollsAFieldAboveTheKeyboardAndBackWhenItHides) {
  // A short screen: 400 - 351 leaves 49 points above the keyboard's room.
  auto shortPhone = platform::DeviceProfile::phone();
  shortPhone.height = 400;
  useProfile(shortPhone);
  EXPECT_DOUBLE_EQ(account::form::scrollFor(49), 0);
  EXPECT_DOUBLE_EQ(account::form::scrollFor(60), 11);
  open();
  const double passwordTop = screen_->passwordField()->frame().y();
  ASSERT_GT(passwordTop, 49);
  ASSERT_LE(screen_->emailField()->frame().y(), 49);
  // The desktop's own keyboard covers nothing: the form stays.
  ASSERT_TRUE(tap(*screen_->passwordField()));
  settle();
  advance(0.5);
  EXPECT_TRUE(screen_->passwordField()->isEditing());
  EXPECT_DOUBLE_EQ(screen_->scrollView()->contentOffset().y, 0);
  screen_->passwordField()->resignFirstResponder();
  settle();
  // With the phone's keyboard it moves.
  useOnScreenKeyboard(ui::kKeyboardHeight);
  // The password field scrolls up by what it lacks.
  ASSERT_TRUE(tap(*screen_->passwordField()));
  settle();
  advance(0.5);  // the form's own scrolling
  EXPECT_TRUE(screen_->passwordField()->isEditing());
  EXPECT_DOUBLE_EQ(screen_->scrollView()->contentOffset().y, passwordTop - 49);
  // A field clear of the keyboard leaves the form where it is.
  screen_->emailField()->becomeFirstResponder();
  settle();
  advance(0.5);
  EXPECT_DOUBLE_EQ(screen_->scrollView()->contentOffset().y, passwordTop - 49);
  // The keyboard gone, the form is back at its top.
  screen_->emailField()->resignFirstResponder();
  settle();
  advance(0.5);
  EXPECT_FALSE(ui::Keyboard::shared().isVisible());
  EXPECT_DOUBLE_EQ(screen_->scrollView()->contentOffset().y, 0);

  // On a tablet the room is 375 points.
  close();
  useProfile(platform::DeviceProfile::pad());
  const double padHeight = platform::DeviceProfile::pad().height;
  EXPECT_DOUBLE_EQ(account::form::scrollFor(padHeight - 375 + 10), 10);
  EXPECT_DOUBLE_EQ(account::form::scrollFor(padHeight - 375 - 1), 0);
}

}  // namespace
}  // namespace login_screen_test
