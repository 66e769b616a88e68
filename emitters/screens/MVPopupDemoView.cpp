// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/MVPopupDemoView.h"

#include <string>
#include <vector>

#include "ui/kit/Label.h"
#include "ui/widgets/JSPopupView.h"

namespace {

constexpr const char* kTitle = "MVPopupDemoView";
constexpr const char* kMessage =
    "No infrared emitter is usable. This pop-up stands in for the help with the two "
    "demonstrations, which comes with a later issue.";

}  // namespace

std::shared_ptr<MVPopupDemoView> MVPopupDemoView::alertWithAudioDemoBlock(std::function<void()> audioDemo,
                                                                         std::function<void()> socketDemo) {
  auto demo = std::make_shared<MVPopupDemoView>();
  demo->audioDemo_ = std::move(audioDemo);
  demo->socketDemo_ = std::move(socketDemo);
  // Buttons: 0 the audio demonstration, 1 the socket demonstration, 2 close;
  // the pop-up closes itself after any of them.
  auto body = std::make_shared<ui::Label>(ui::Rect(0, 0, ui::JSPopupView::kMinimumBodyWidth, 100));
  body->setNumberOfLines(0);
  body->setTextAlignment(ui::TextAlignment::Center);
  body->setTextColor(ui::Color::blackColor());
  body->setFont(ui::Font::system(15));
  body->setText(kMessage);
  body->setIdentifier("popupDemoMessage");
  auto popup = std::make_shared<ui::JSPopupView>();
  popup->setCustomTitle(std::string(kTitle));
  popup->setCustomView(body);
  popup->setButtonTitles(std::vector<std::string>{"Audio demo", "Socket demo", "Close"});
  // The pop-up holds its own copies of the callbacks, so they run even when
  // the caller lets the returned object go.
  popup->setBtnClickedHandler([audio = demo->audioDemo_, socket = demo->socketDemo_](ui::JSPopupView&, long index) {
    if (index == 0 && audio) audio();
    if (index == 1 && socket) socket();
  });
  demo->popup_ = popup;
  popup->show();
  // Three titles share the card's width: let them shrink rather than be cut.
  for (const auto& button : popup->buttons()) {
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.6);
  }
  return demo;
}

// Closes at once, without the slide-out, so a second call finds it closed.
void MVPopupDemoView::dismiss() {
  if (!isShown()) return;
  popup_->setEnableAnimate(false);
  popup_->dismiss();
}

bool MVPopupDemoView::isShown() const { return popup_ && popup_->superview() != nullptr; }
