// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/SharedViewHelpers.h"

#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/View.h"
#include "ui/kit/ViewController.h"
#include "ui/kit/Window.h"

namespace ui {

View* stackHost(ViewController& screen) {
  auto* navigation = screen.navigationController();
  return navigation && navigation->isViewLoaded() ? navigation->view().get() : screen.view().get();
}

std::shared_ptr<ProgressHUD> showToast(const std::string& message, View* view, double seconds) {
  if (!view) return nullptr;
  auto hud = ProgressHUD::showHUDAddedTo(view, false);
  if (!hud) return nullptr;
  hud->setMode(ProgressHUD::Mode::Text);
  hud->setLabelText("");
  hud->setDetailsLabelText(message);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true, seconds > 0 ? seconds : 0);
  return hud;
}

void showToastInFront(const std::string& message, double seconds) {
  if (message.empty()) return;
  Window* window = Application::sharedApplication().keyWindow();
  if (!window) return;
  const std::shared_ptr<ViewController> front = window->frontViewController();
  View* host = front && front->isViewLoaded() ? front->view().get() : window;
  showToast(message, host, seconds);
}

double textWidthForFont(const Font& font, const std::string& text, double maxWidth, double maxHeight) {
  return measureText(text, font, Size{maxWidth, maxHeight}).width;
}

}  // namespace ui
