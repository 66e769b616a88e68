// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/RemoteShowViewController.h"

#include "emitters/screens/SelectStandardRemoteViewController.h"
#include "emitters/PindleKeyMapUtil.h"

#include <string_view>

#include "account/MVUser.h"
#include "model/MVRemote.h"
#include "net/MVWebService.h"
#include "platform/DeviceProfile.h"
#include "platform/NotificationCenter.h"
#include "platform/ProjectConstants.h"
#include "platform/ShareService.h"
#include "ui/widgets/ShareOutcome.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/RemoteScreenImageNames.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/MVImageUtil.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

constexpr double kAddButtonSide = 120;
constexpr double kToastSeconds = 2;

// The menu points at the navigation bar's right end.
constexpr double kMenuInsetFromRight = 50;
constexpr double kNavigationBarHeight = 44;
constexpr double kMenuAnchorWidth = 40;
constexpr double kMenuAnchorHeight = 20;

// "Delete" removes the remote at one tap: the menu draws it as its
// destructive item, so that it does not read as its neighbour.
ui::PopupMenuItem menuItem(const char* key) {
  return {platform::localized(key), key, std::string_view(key) == RemoteShowViewController::kDelete};
}

void rememberLastUsed(const std::optional<std::string>& remoteId) {
  if (!remoteId) return;
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.setString(remote::LayoutViewController::kLastUseRemoteKey, *remoteId)) {
    // Silence is right: the application's own memory of the remote last shown;
    // the next start shows the first remote instead.
  }
}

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
      // Held in memory only once stored.
      if (manager->updateRemoteAttribute(remote->_id, std::string("lastUseTime"), Json(now)))
        remote->_lastUseTime = now;
      rememberLastUsed(remote->_id);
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

const std::vector<std::string>& RemoteShowViewController::shareTargets() {
  return ui::screenShareTargets();
}

std::vector<ui::PopupMenuItem> RemoteShowViewController::menuItems() {
  std::vector<ui::PopupMenuItem> items;
  if (!curRemote_) return items;
  if (isEnableEdit_) {
    items.push_back(menuItem(kCancel));
    items.push_back(menuItem(kSave));
  } else {
    items.push_back(menuItem(kReLayout));
  }
  items.push_back(menuItem(kResetLayout));
  if (auto remote = std::dynamic_pointer_cast<MVRemote>(curRemote_); remote && remote->belongToCurrentUser())
    items.push_back(menuItem(kUpload));
  for (const char* key : {kDelete, kEditIR, kDownloadToPinDle, kShare}) items.push_back(menuItem(key));
  return items;
}

void RemoteShowViewController::showMenuHandler() {
  auto items = menuItems();
  if (items.empty()) return;
  auto* navigation = navigationController();
  ui::View* host = navigation ? navigation->view().get() : view().get();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto menu = ui::PopupMenu::create(std::move(items), [weak](ui::PopupMenu&, const ui::PopupMenuItem& item, int) {
    if (auto self = std::dynamic_pointer_cast<RemoteShowViewController>(weak.lock())) self->didSelectMenuItem(item);
  });
  menu->showFromRect(ui::Rect(platform::deviceProfile().width - kMenuInsetFromRight, kNavigationBarHeight,
                              kMenuAnchorWidth, kMenuAnchorHeight),
                     host);
}

void RemoteShowViewController::didSelectMenuItem(const ui::PopupMenuItem& item) {
  const std::string& key = item.key;
  if (key == kReLayout) {
    reLayout();
  } else if (key == kResetLayout) {
    resetLayout();
  } else if (key == kUpload) {
    upload();
  } else if (key == kDelete) {
    deleteRemote();
  } else if (key == kEditIR) {
    auto editor = ui::make<DIYRemoteViewController>();
    editor->setIsNewRemote(false);
    if (auto* navigation = navigationController()) navigation->push(editor, true);
  } else if (key == kDownloadToPinDle) {
    downloadToPinDle();
  } else if (key == kShare) {
    share();
  } else if (key == kCancel) {
    btnCancelAction();
  } else if (key == kSave) {
    btnSaveAction();
  }
}

void RemoteShowViewController::reLayout() {
  if (!layoutViewController_) return;
  layoutViewController_->view()->setFrame(view()->frame());
  layoutViewController_->enableEdit(true);
  isEnableEdit_ = true;
}

void RemoteShowViewController::btnCancelAction() {
  if (layoutViewController_) {
    layoutViewController_->showRemoteLayout(std::dynamic_pointer_cast<MVRemote>(curRemote_));
    layoutViewController_->enableEdit(false);
  }
  isEnableEdit_ = false;
}

bool RemoteShowViewController::closeForEscape() {
  if (!isEnableEdit_) return false;
  btnCancelAction();
  return true;
}

void RemoteShowViewController::btnSaveAction() {
  if (layoutViewController_) {
    layoutViewController_->saveLayout();
    layoutViewController_->enableEdit(false);
  }
  isEnableEdit_ = false;
}

void RemoteShowViewController::resetLayout() {
  auto manager = MVDataManager::sharedManager();
  const bool reset = !manager || !curRemote_ || manager->removeLayout(curRemote_->getId());
  if (layoutViewController_) layoutViewController_->showRemoteLayout(std::dynamic_pointer_cast<MVRemote>(curRemote_));
  // Not stored: the stored layout stays on screen, and why is said.
  if (!reset) MVDataManager::showToast(manager->lastWriteFaultText(), ui::stackHost(*this));
}

// The answers travel with the request: the store's part of a success holds
// the remote and runs also when this tab is gone; only the HUD and the
// toasts need the tab.
void RemoteShowViewController::upload() {
  auto manager = MVDataManager::sharedManager();
  auto user = manager ? manager->curUser() : nullptr;
  if (!user || !user->hasValidUserId()) {
    if (auto* navigation = navigationController()) navigation->push(ui::Storyboard::instantiate("more", "login_needed"), true);
    return;
  }
  auto remote = std::dynamic_pointer_cast<MVRemote>(curRemote_);
  if (!remote || !remote->belongToCurrentUser()) return;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  answers.uploadRemoteFinished = [remote, weak](MVWebService&) {
    remote->_uploaded = true;
    auto store = MVDataManager::sharedManager();
    if (store && !store->updateRemoteAttribute(remote->_id, std::string("uploaded"), Json(true))) {
      // Silence is right: the service has the remote; the mark only spares
      // a second upload, and the window's notice says the data folder.
    }
    // The answer may come after the user went on to another remote or scene,
    // or deleted this one: the next launch opens what is shown now.
    if (store && store->curRemote() == remote) rememberLastUsed(remote->_id);
    if (auto self = std::dynamic_pointer_cast<RemoteShowViewController>(weak.lock()))
      self->endUpload(platform::textKey("Upload remote success"));
  };
  answers.requestFailed = [weak](MVWebService&, int64_t, int64_t) {
    if (auto self = std::dynamic_pointer_cast<RemoteShowViewController>(weak.lock()))
      self->endUpload(platform::textKey("Upload remote failed"));
  };
  MVWebService::sharedWebService().uploadRemote(remote, std::move(answers));
}

void RemoteShowViewController::endUpload(const std::string& toastKey) {
  if (!isViewLoaded()) return;
  ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
  ui::showToast(platform::localized(toastKey), view().get(), kToastSeconds);
}

void RemoteShowViewController::deleteRemote() {
  auto manager = MVDataManager::sharedManager();
  if (!manager || !curRemote_) return;
  std::shared_ptr<MVBaseRemote> next;
  if (!manager->removeFromCurrentScene(curRemote_, next)) {
    // The remote stays, shown as stored; the toast outlives a rebuilt layout.
    MVDataManager::showToast(manager->lastWriteFaultText(), ui::stackHost(*this));
    return;
  }
  auto& center = platform::NotificationCenter::defaultCenter();
  if (next) {
    center.post("updateRemoteList", {}, {{"showRemote", std::any(next)}});
  } else {
    center.post("updateRemoteList");
  }
}

// A learned air conditioner of another user cannot go to the accessory; an
// item that is not an infrared remote has nothing to download.
void RemoteShowViewController::downloadToPinDle() {
  auto manager = MVDataManager::sharedManager();
  auto remote = manager ? std::dynamic_pointer_cast<MVRemote>(manager->curRemote()) : nullptr;
  if (!remote) return;
  // An air conditioner the accessory cannot take is refused here, with the
  // reason, before its keys are mapped.
  if (const std::string refusal = PindleKeyMapUtil::accessoryRefusal(remote); !refusal.empty()) {
    ui::showToast(platform::localized(refusal), view().get(), kToastSeconds);
    return;
  }
  auto next = ui::Storyboard::make("SelectStandardRemoteViewController");
  if (auto picker = std::dynamic_pointer_cast<SelectStandardRemoteViewController>(next)) picker->setRemote(remote);
  if (auto* navigation = navigationController()) navigation->push(next, true);
}

void RemoteShowViewController::share() {
  ui::View* host = navigationController() ? navigationController()->view().get() : view().get();
  ui::shareScreenPicture(*view(), host);
}
