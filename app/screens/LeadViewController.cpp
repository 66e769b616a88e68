// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/LeadViewController.h"

#include "platform/DeviceProfile.h"
#include "ui/kit/Control.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Window.h"

LeadViewController::LeadViewController() : ui::SkeletonViewController("LeadViewController") {
  setDetail("The intro pages; \"Enter\" leads to the home screen.");
}

void LeadViewController::viewDidLoad() {
  ui::SkeletonViewController::viewDidLoad();
  const auto profile = platform::deviceProfile();
  auto button = ui::make<ui::Button>(ui::Rect(profile.width / 2 - 80, profile.height - 140, 160, 44),
                                     ui::Button::Type::System);
  button->setTitle("Enter");
  button->setTitleColor(ui::Color::whiteColor());
  button->setBackgroundColor(ui::Color::fromRGB255(0, 122, 255));
  button->setCornerRadius(6);
  button->setIdentifier("enterButton");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<LeadViewController>(weak.lock())) self->enterHandler();
  });
  view()->addSubview(button);
}

void LeadViewController::enterHandler() {
  record("enterHandler");
  auto self = shared_from_this();  // the stack change below releases this screen
  auto home = ui::Storyboard::instantiate("remote", "remote_home");
  if (auto navigation = navigationControllerPtr()) {
    navigation->setViewControllers({home}, true);
    return;
  }
  // Not inside a stack: the window's root stack takes the home screen, or a
  // new stack holding it becomes the root.
  ui::Window* window = ui::Application::sharedApplication().keyWindow();
  if (!window) window = view()->window();
  if (!window) return;
  if (auto root = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController())) {
    root->setViewControllers({home}, true);
  } else {
    window->setRootViewController(ui::make<ui::NavigationController>(home));
  }
}
