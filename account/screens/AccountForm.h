// SPDX-License-Identifier: GPL-3.0-or-later
// What the account screens' forms share (login, sign-up, feedback, exchange,
// the browser pages): their look, the text rules of their fields, and how the
// form scrolls a field above the keyboard.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/MVWebService.h"
#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

namespace ui {
class JSPopupView;
}

namespace account::form {

// The room a form keeps under a field being edited, on a phone and on a
// tablet, while an on-screen keyboard is in use (ui::Keyboard): a field
// whose top edge is lower than the screen height less this room scrolls up
// by the difference. Without one (the desktop) nothing scrolls.
inline constexpr double kKeyboardRoom = 351;
inline constexpr double kPadKeyboardRoom = 375;
inline constexpr double kToastSeconds = 2;
// The form's look: side margins, field and main button heights, the gaps
// between fields and before the button, and the link row under it.
inline constexpr double kMargin = 20;
inline constexpr double kFieldHeight = 40;
inline constexpr double kFieldGap = 12;
inline constexpr double kButtonGap = 24;
inline constexpr double kButtonHeight = 44;
inline constexpr double kLinkGap = 14;
inline constexpr double kLinkHeight = 30;
// What a form says when its request reached no server at all.
inline constexpr const char* kServerUnreachable =
    platform::textKey("The server cannot be reached. Check the network and try again.");

// What a form says when a login was refused.
inline constexpr const char* kLoginFailed =
    platform::textKey("Login failed\nEmail not registered or email and password not match.");

// The text with every white-space and line-end character taken out.
std::string withoutWhiteSpace(const std::string& text);

// The text key of the toast for a typed e-mail that is missing or no
// address; nullptr when it will do.
const char* emailProblem(const std::string& email);
// The same for the e-mail and then the password of a login.
const char* loginProblem(const std::string& email, const std::string& password);
// The text key of a refused password retrieval, by the server's code.
const char* retrievalFailure(int64_t code);

// The screen behind `weak`, while it lives, as its own class.
template <class Screen>
std::shared_ptr<Screen> lock(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Screen>(weak.lock());
}

// Hands a failed request to the screen's `failed(type, code,
// reachedNoServer)` while the screen lives.
template <class Screen>
void answerFailure(WebServiceAnswers& answers, const std::weak_ptr<ui::ViewController>& weak,
                   void (Screen::*failed)(int64_t, int64_t, bool)) {
  answers.requestFailed = [weak, failed](MVWebService& service, int64_t type, int64_t code) {
    if (auto self = lock<Screen>(weak)) (self.get()->*failed)(type, code, service.failureReachedNoServer());
  };
}

// Logs in with `email` and `password`: the reply goes to the screen's
// `finished(user)`, a failure to its `failed`, while the screen lives.
template <class Screen>
void logIn(Screen& screen, const std::string& email, const std::string& password,
           void (Screen::*finished)(const std::shared_ptr<MVUser>&), void (Screen::*failed)(int64_t, int64_t, bool)) {
  std::weak_ptr<ui::ViewController> weak = screen.weakSelf();
  WebServiceAnswers answers;
  answers.userLoginFinished = [weak, finished](MVWebService&, std::shared_ptr<MVUser> user, bool) {
    if (auto self = lock<Screen>(weak)) (self.get()->*finished)(user);
  };
  answerFailure(answers, weak, failed);
  MVWebService::sharedWebService().userLoginWithEmail(email, password, std::move(answers));
}

// When a toast has been read, takes the screen off its navigation stack,
// only while it is still the screen in front.
void popAfterToast(ui::ViewController& screen);

// How far the form scrolls for a field whose top edge is at `fieldTop`
// (form points): 0 while the field is clear of the keyboard.
double scrollFor(double fieldTop);
// Scrolls `form` for a field that began editing; nothing when it is clear.
void scrollToField(ui::ScrollView& form, const ui::TextField& field);
// Back to the top (the keyboard has gone).
void scrollToTop(ui::ScrollView& form);
// From now until `stopScrollingToTopOnKeyboardHide(owner)`, the keyboard
// going away (as it starts to go, or with `once gone` once it has gone)
// scrolls `form` back to its top (a screen calls these when it appears and
// disappears; calling the first again replaces the observer).
void scrollToTopOnKeyboardHide(const void* owner, const std::shared_ptr<ui::ScrollView>& form, bool onceGone = false);
void stopScrollingToTopOnKeyboardHide(const void* owner);
// The form over the whole of `bounds` (its frame set only when it changed:
// setting the same frame again would put the content back at its top),
// with room below to scroll a field above the keyboard.
void fitScrollView(ui::ScrollView& form, const ui::Rect& bounds);
// Whichever of `fields` holds the keyboard gives it up.
void endEditing(std::initializer_list<std::shared_ptr<ui::TextField>> fields);

// The delegate of a form's fields in the order Return walks them: editing
// one scrolls it clear of the keyboard, Return moves to the next one and
// closes the keyboard in the last (or in a field outside the chain).
class FieldChain : public ui::TextFieldDelegate {
 public:
  // `resignWhenEnded`: a field that ends editing gives the keyboard up.
  explicit FieldChain(bool resignWhenEnded = false) : resignWhenEnded_(resignWhenEnded) {}
  void setFields(const std::shared_ptr<ui::ScrollView>& form,
                 const std::vector<std::shared_ptr<ui::TextField>>& fields);

  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;

 private:
  // The place of `field` in the chain, or none.
  std::optional<size_t> indexOf(const ui::TextField& field) const;

  bool resignWhenEnded_;
  std::weak_ptr<ui::ScrollView> form_;
  std::vector<std::weak_ptr<ui::TextField>> fields_;
};

std::shared_ptr<ui::TextField> field(const std::string& placeholderKey, const std::string& identifier,
                                     ui::TextField::ReturnKey returnKey, bool secure = false);
// The form's main button (white title on the screen's blue).
std::shared_ptr<ui::Button> mainButton(const std::string& titleKey, const std::string& identifier);
// A button drawn as a link (blue title, no background).
std::shared_ptr<ui::Button> linkButton(const std::string& titleKey, const std::string& identifier);
// Two links side by side in `row`: half of it each, or, where a language
// writes the left one's title longer than half holds, the left one as wide as
// its title and the right one the rest (as much as its own title needs kept).
void placeLinkPair(ui::Button& left, ui::Button& right, ui::Rect row);
// The width of a form's sex selector: `minimum`, or as wide as its titles
// need in a language that writes them longer, up to `maximum`.
double selectorWidth(const ui::SegmentedControl& selector, double minimum, double maximum);
ui::Color backgroundColor();
// A form screen's root view: the device's screen size on the form background.
std::shared_ptr<ui::View> rootView();
// The form's scroll view ("scrollView"), bouncing vertically.
std::shared_ptr<ui::ScrollView> scrollView();

// The busy spinner over a form screen's view: one at a time, and nothing
// before the view is loaded.
void showSpinner(ui::ViewController& screen);
void hideSpinner(ui::ViewController& screen);
// A toast over the screen's view, once the view is loaded.
void showToast(ui::ViewController& screen, const std::string& text);

// The "Retrieve password" pop-up (Cancel, OK; it stays until told to go):
// an e-mail field ("fieldIdentifier", with `delegate`) inset 10 points in a
// body of `width` by 60.
struct RetrievalPopup {
  std::shared_ptr<ui::JSPopupView> popup;
  std::shared_ptr<ui::TextField> field;
};
RetrievalPopup retrievalPopup(double width, const std::string& fieldIdentifier,
                              const std::shared_ptr<ui::TextFieldDelegate>& delegate);
// The e-mail typed in the pop-up's field, trimmed; none, after a toast on
// the pop-up, when it is missing or no address.
std::optional<std::string> retrievalEmail(ui::JSPopupView& popup, const ui::TextField& field);

}  // namespace account::form
