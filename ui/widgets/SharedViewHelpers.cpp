// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/SharedViewHelpers.h"

#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/ToastTurns.h"
#include "ui/kit/View.h"
#include "ui/kit/ViewController.h"
#include "ui/kit/Window.h"

namespace ui {

// Picks the view a message goes over, shows text toasts and measures text. stackHost() tests
// isViewLoaded() first, so asking does not make the navigation controller load its view. The toast
// calls meet in toastOver(), which builds the HUD and hands it to toast_turns with a flag for how
// it takes its turn.
View* stackHost(ViewController& screen) {
  auto* navigation = screen.navigationController();
  return navigation && navigation->isViewLoaded() ? navigation->view().get() : screen.view().get();
}

namespace {

std::shared_ptr<ProgressHUD> toastOver(const std::string& message, View* view, double seconds,
                                       toast_turns::Words words) {
  if (!view) return nullptr;
  auto hud = make<ProgressHUD>(view->bounds());
  hud->setMode(ProgressHUD::Mode::Text);
  hud->setLabelText("");
  hud->setDetailsLabelText(message);
  hud->setRemoveFromSuperViewOnHide(true);
  if (const auto clear = noticesKeepClearOf(*view)) hud->keepClearOf(*clear);
  // A negative or NaN time becomes 0.
  toast_turns::show(hud, *view, seconds > 0 ? seconds : 0, words);
  return hud;
}

}  // namespace

std::shared_ptr<ProgressHUD> showToast(const std::string& message, View* view, double seconds) {
  return toastOver(message, view, seconds, toast_turns::Words::Timed);
}

std::shared_ptr<ProgressHUD> showToastToRead(const std::string& message, View* view, double seconds) {
  if (message.empty()) return nullptr;
  return toastOver(message, view, seconds, toast_turns::Words::ToRead);
}

void showToastInFront(const std::string& message, double seconds) {
  if (message.empty()) return;
  Window* window = Application::sharedApplication().keyWindow();
  if (!window) return;
  View* host = toast_turns::frontHost();
  // The window itself is the fallback when no front host is found.
  showToastToRead(message, host ? host : window, seconds);
}

double textWidthForFont(const Font& font, const std::string& text, double maxWidth, double maxHeight) {
  // Only the width is returned, yet maxHeight still matters because it limits the lines that are
  // measured.
  return measureText(text, font, Size{maxWidth, maxHeight}).width;
}

}  // namespace ui
