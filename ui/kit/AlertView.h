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

 protected:
  std::shared_ptr<View> card_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertView(AlertView& /*alert*/, int /*buttonIndex*/) {}  // clicked
  virtual void willDismiss(AlertView& /*alert*/, int /*buttonIndex*/) {}
  virtual void didDismiss(AlertView& /*alert*/, int /*buttonIndex*/) {}
};

class AlertView : public DialogOverlay {
 public:
  enum class Style { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };
  using ButtonCallback = std::function<void(AlertView&, int)>;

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
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<AlertViewDelegate>& d) { delegate_ = d; }
  void setOnButton(ButtonCallback fn) { onButton_ = std::move(fn); }
  Style alertViewStyle() const { return style_; }
  void setAlertViewStyle(Style style);
  // The text field of a text-input style (index 0; 1 the password of the
  // login style), or nullptr.
  std::shared_ptr<TextField> textFieldAtIndex(int index) const;

  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(titles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  int firstOtherButtonIndex() const;

  // Puts the alert in front of the key window.
  void show();
  // Takes it away without calling the clicked callback.
  void dismissWithClickedButtonIndex(int index, bool animated);
  bool isVisible() const { return isShowing(); }
  // A tap on the button: the delegate, then the callback, then the alert goes.
  void pressButton(int index) override;
  // Escape: the cancel button, else the alert goes without a choice (no
  // callback).
  bool closeForEscape() override;

  void layoutSubviews() override;

 private:
  void rebuild();
  std::string title_, message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  ButtonCallback onButton_;
  std::vector<std::string> titles_;
  int cancelIndex_ = -1;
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

 private:
  void rebuild();
  std::string title_, message_;
  PreferredStyle style_;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::vector<std::shared_ptr<TextField>> fields_;
};

using AlertControllerPtr = std::shared_ptr<AlertController>;

}  // namespace ui
