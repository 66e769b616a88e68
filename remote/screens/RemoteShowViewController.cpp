// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/RemoteShowViewController.h"

#include "model/MVRemote.h"
#include "platform/UserDefaults.h"
#include "remote/screens/RemoteScreenImageNames.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"

namespace {

constexpr double kAddButtonSide = 120;

}  // namespace

RemoteShowViewController::RemoteShowViewController() = default;

void RemoteShowViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  btnAddRemote_ = ui::make<ui::Button>(ui::Rect(0, 0, kAddButtonSide, kAddButtonSide), ui::Button::Type::Custom);
  btnAddRemote_->setImage(ui::Image::named(remote::images::kAddRemoteNotice));
  btnAddRemote_->setIdentifier("btnAddRemote");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  btnAddRemote_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<RemoteShowViewController>(weak.lock())) self->addRemoteAction();
  });
  view()->addSubview(btnAddRemote_);
}

// The button stays centred and the hosted screen fills the tab.
void RemoteShowViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  if (btnAddRemote_)
    btnAddRemote_->setFrame(ui::Rect((bounds.width() - kAddButtonSide) / 2, (bounds.height() - kAddButtonSide) / 2,
                                     kAddButtonSide, kAddButtonSide));
  if (layoutViewController_ && layoutViewController_->parentViewController().get() == this)
    layoutViewController_->view()->setFrame(bounds);
}

void RemoteShowViewController::showRemote(std::shared_ptr<MVBaseRemote> item) {
  curRemote_ = std::move(item);
  auto host = view();
  if (curRemote_) {
    auto remote = std::dynamic_pointer_cast<MVRemote>(curRemote_);
    if (!remote) return;
    btnAddRemote_->setHidden(true);
    if (!layoutViewController_) {
      ui::ViewControllerPtr made;
      if (!storyboardName().empty()) made = ui::Storyboard::instantiate(storyboardName(), "layout");
      layoutViewController_ = std::dynamic_pointer_cast<remote::LayoutViewController>(made);
      if (!layoutViewController_) layoutViewController_ = ui::make<remote::LayoutViewController>();
    }
    if (layoutViewController_->parentViewController().get() != this) {
      addChildViewController(layoutViewController_);
      host->addSubview(layoutViewController_->view());
      layoutViewController_->didMoveToParentViewController(this);
    }
    layoutViewController_->view()->setFrame(host->bounds());
    layoutViewController_->showRemoteLayout(remote);
    auto manager = MVDataManager::sharedManager();
    if (manager && remote->_id) {
      const std::string now = manager->getCurDateString();
      remote->_lastUseTime = now;
      manager->updateRemoteAttribute(remote->_id, std::string("lastUseTime"), Json(now));
      auto& defaults = platform::UserDefaults::standard();
      defaults.setString(remote::LayoutViewController::kLastUseRemoteKey, *remote->_id);
      defaults.synchronize();
    }
    return;
  }
  btnAddRemote_->setHidden(false);
  if (layoutViewController_ && layoutViewController_->parentViewController().get() == this) {
    if (layoutViewController_->isViewLoaded()) layoutViewController_->view()->removeFromSuperview();
    layoutViewController_->removeFromParentViewController();
  }
}

void RemoteShowViewController::addRemoteAction() {
  if (auto* navigation = navigationController()) navigation->push(ui::Storyboard::instantiate("remote", "add_remote"), true);
}

// The remote's menu comes later.
void RemoteShowViewController::showMenuHandler() {}
