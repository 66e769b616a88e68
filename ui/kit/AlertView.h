// SPDX-License-Identifier: GPL-3.0-or-later
// Alerts drawn inside the window (never a native dialog): the older form
// with a delegate, button indexes and an integer tag, and the newer form
// with actions answered in the order added. Alerts stack: the newest is in
// front; answering it reveals the one beneath.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

namespace ui {

class ViewController;

// A dimmed overlay over the whole window holding a card of buttons. The
// dialogs below build on it. Each button has the tag of its index.
class DialogOverlay : public View {
 public:
  explicit DialogOverlay(Rect frame = {});
  // The buttons, by index.
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
  std::shared_ptr<Button> buttonAtIndex(int index) const;
  std::shared_ptr<View> card() const { return card_; }
  // Presses the button of `index` as a tap would.
  virtual void pressButton(int index) = 0;
  bool isShowing() const { return window() != nullptr; }
  // Until it is answered it holds the window: no key or click reaches the
  // screen behind it, whose text input gives up the keyboard meanwhile
  // (Window::addOverlay).
  bool holdsWhatIsBehind() const override { return true; }

 protected:
  // Lays the card out afresh for the overlay's bounds.
  virtual void rebuild() = 0;
  // Takes the card's views and buttons away before a rebuild.
  void clearCard();
  // Covers the key window and builds the card, once the toasts waiting for
  // their turn have shown (toast_turns::afterWaitingToasts); nothing without
  // a key window then, or when the dialog was taken away meanwhile. Then
  // didCover() is called.
  void showInKeyWindow();
  // Out of the window, or no longer waiting to come up.
  void withdraw();
  // The dialog has just covered the window.
  virtual void didCover() {}
  // Keeps the overlay over the whole window it lies in.
  void fitWindow();
  // A card button titled `title` with the tag `index` ("dialogButton"), grey
  // while held; a tap presses it. It joins `buttons_`.
  std::shared_ptr<Button> addButton(const std::string& title, int index, const Font& font, const Color& titleColor);
  // The hairline border of a card's button rows.
  static void setHairline(Button& button);
  // Return in `field` (one of inputFields()) moves to the next field, or in
  // the last one presses the confirming button, as a tap on it would.
  void confirmOnReturn(const std::shared_ptr<TextField>& field);
  virtual std::vector<std::shared_ptr<TextField>> inputFields() const { return {}; }
  // The button Return presses (the first that is not the cancel button);
  // -1 for none.
  virtual int confirmingButtonIndex() const { return -1; }

  std::shared_ptr<View> card_;
  std::vector<std::shared_ptr<Button>> buttons_;

 private:
  // Counts the times it was asked to come up or taken away: a showing asked
  // for earlier is not made after the dialog was taken away.
  uint64_t asked_ = 0;
};

// What the older dialogs (the alert view, the action sheet) share: button
// titles by index with a cancel index, a weak delegate told of a tap before
// the callback, and their going.
template <class Dialog, class Delegate>
class IndexedDialog : public DialogOverlay {
 public:
  using ButtonCallback = std::function<void(Dialog&, int)>;

  std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<Delegate>& d) { delegate_ = d; }
  void setOnButton(ButtonCallback fn) { onButton_ = std::move(fn); }

  int numberOfButtons() const { return static_cast<int>(titles_.size()); }
  std::string buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return titles_[static_cast<size_t>(index)];
  }
  int cancelButtonIndex() const { return cancelIndex_; }
  bool isVisible() const { return isShowing(); }

  // Takes the dialog away without calling the clicked callback.
  virtual void dismissWithClickedButtonIndex(int index, bool animated) = 0;
  // A tap on the button: the delegate, then the callback, then the dialog goes.
  void pressButton(int index) override {
    if (index < 0 || index >= numberOfButtons() || !isShowing()) return;
    auto keep = shared_from_this();
    auto& self = static_cast<Dialog&>(*this);
    if (auto d = delegate()) tellClicked(*d, index);
    if (onButton_) {
      auto fn = onButton_;
      try {
        fn(self, index);
      } catch (...) {
      }
    }
    dismissWithClickedButtonIndex(index, true);
  }
  // Escape: the cancel button, else the dialog goes without a choice (no
  // callback).
  bool closeForEscape() override {
    if (cancelIndex_ >= 0) {
      pressButton(cancelIndex_);
    } else {
      auto keep = shared_from_this();
      leave();
    }
    return true;
  }

 protected:
  explicit IndexedDialog(std::weak_ptr<Delegate> delegate) : delegate_(std::move(delegate)) {}
  // The delegate's answer to a tap on `index`.
  virtual void tellClicked(Delegate& delegate, int index) = 0;
  // Out of the window, nothing told.
  virtual void leave() { withdraw(); }

  std::weak_ptr<Delegate> delegate_;
  ButtonCallback onButton_;
  std::vector<std::string> titles_;
  int cancelIndex_ = -1;
};

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertView(AlertView& /*alert*/, int /*buttonIndex*/) {}  // clicked
  virtual void willDismiss(AlertView& /*alert*/, int /*buttonIndex*/) {}
  virtual void didDismiss(AlertView& /*alert*/, int /*buttonIndex*/) {}
};

class AlertView : public IndexedDialog<AlertView, AlertViewDelegate> {
 public:
  enum class Style { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };

  // The cancel button (when given) has index 0, the others follow from 1
  // (from 0 without a cancel button).
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);
  static std::shared_ptr<AlertView> create(const std::string& title, const std::string& message,
                                           std::shared_ptr<AlertViewDelegate> delegate,
                                           const std::string& cancelButtonTitle,
                                           const std::vector<std::string>& otherButtonTitles);

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const std::string& message() const { return message_; }
  void setMessage(const std::string& message);
  Style alertViewStyle() const { return style_; }
  void setAlertViewStyle(Style style);
  // The text field of a text-input style (index 0; 1 the password of the
  // login style), or nullptr.
  std::shared_ptr<TextField> textFieldAtIndex(int index) const;

  int addButtonWithTitle(const std::string& title);
  int firstOtherButtonIndex() const;

  // Puts the alert in front of the key window.
  void show();
  // Takes it away without calling the clicked callback.
  void dismissWithClickedButtonIndex(int index, bool animated) override;

  void layoutSubviews() override;

 protected:
  std::vector<std::shared_ptr<TextField>> inputFields() const override { return fields_; }
  int confirmingButtonIndex() const override { return firstOtherButtonIndex(); }

 private:
  void rebuild() override;
  void didCover() override;
  void tellClicked(AlertViewDelegate& delegate, int index) override { delegate.alertView(*this, index); }
  void leave() override;
  std::string title_, message_;
  Style style_ = Style::Default;
  std::vector<std::shared_ptr<TextField>> fields_;
};

using AlertViewPtr = std::shared_ptr<AlertView>;

class AlertController;

class AlertAction {
 public:
  enum class Style { Default = 0, Cancel = 1, Destructive = 2 };
  using Handler = std::function<void(AlertAction&)>;
  AlertAction(std::string title, Style style, Handler handler)
      : title(std::move(title)), style(style), handler(std::move(handler)) {}
  static std::shared_ptr<AlertAction> create(std::string title, Style style, Handler handler = {}) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
  }
  std::string title;
  Style style;
  Handler handler;
  bool enabled = true;
};

// The newer alert: actions in order, text fields, presented over the window.
class AlertController : public DialogOverlay {
 public:
  enum class PreferredStyle { ActionSheet = 0, Alert = 1 };

  AlertController(std::string title, std::string message, PreferredStyle style);
  static std::shared_ptr<AlertController> create(const std::string& title, const std::string& message,
                                                 PreferredStyle style = PreferredStyle::Alert);

  void addAction(std::shared_ptr<AlertAction> action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
  void addTextField(std::function<void(TextField&)> configure = {});
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }
  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  PreferredStyle preferredStyle() const { return style_; }

  // Shows it in front of the key window (the presenting screen is noted).
  void present(ViewController* from = nullptr, bool animated = true);
  void dismiss();
  // Answers the action of `index` (in the order added), then goes.
  void pressButton(int index) override;
  // Escape: the first cancel-style action, else it goes without a choice.
  bool closeForEscape() override;

  void layoutSubviews() override;

 protected:
  std::vector<std::shared_ptr<TextField>> inputFields() const override { return fields_; }
  // The first enabled action that is not cancel-style.
  int confirmingButtonIndex() const override;

 private:
  void rebuild() override;
  void didCover() override;
  std::string title_, message_;
  PreferredStyle style_;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::vector<std::shared_ptr<TextField>> fields_;
};

using AlertControllerPtr = std::shared_ptr<AlertController>;

}  // namespace ui
