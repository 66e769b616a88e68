// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/AddMvManagerViewController.h"

#include <algorithm>

#include "app/SharedHelpers.h"
#include "family/FamilyGroups.h"
#include "family/MVFamilyClient.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVIMDataManager.h"
#include "hub/MVManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/JSRingView.h"

namespace {

ui::Color actionBlue() { return ui::Color::fromRGB255(52, 152, 219); }

// The failure page's title, and its reason when the network or server failed.
std::string failedTitle() { return platform::localized("添加Morvek设备失败"); }
std::string networkReason() { return platform::localized("您的网络不好或服务器跑飞了"); }

std::shared_ptr<ui::Button> blueButton(const std::string& title, const char* id) {
  auto button = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  button->setTitle(title);
  button->setTitleColor(ui::Color::whiteColor());
  button->setBackgroundColor(actionBlue());
  button->setIdentifier(id);
  return button;
}

std::shared_ptr<ui::Label> centredLabel(const char* id) {
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setIdentifier(id);
  return label;
}

using Self = AddMvManagerViewController;

// Turns the weak pointer into a function that gives the screen, or null once it is gone. The
// buttons and the family client get callbacks that capture this function, so they do not keep the
// screen alive, and the result must be tested before use.
std::function<std::shared_ptr<Self>()> locker(std::weak_ptr<ui::ViewController> weak) {
  return [weak] { return std::dynamic_pointer_cast<Self>(weak.lock()); };
}

}  // namespace

AddMvManagerViewController::AddMvManagerViewController() = default;

void AddMvManagerViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

void AddMvManagerViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("添加Morvek管家设备"));
  showAddManagerView();
  setUpIds();
}

void AddMvManagerViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  layoutPages();
}

void AddMvManagerViewController::layoutPages() {
  const ui::Rect b = view()->bounds();
  const double w = b.width();
  const double h = b.height();
  // A page is null until it is first shown, so each group below is laid out only when its first
  // view exists; the other views of a group are made together with it.
  for (const auto& page : {addManagerView_, scanDeviceView_, configManagerView_, addManagerErrorView_}) {
    if (page) page->setFrame(b);
  }
  if (introSquare_) {
    const double side = std::max(0.0, w - 30);
    introSquare_->setFrame(ui::Rect(15, 15, side, side));
    introButton_->setFrame(ui::Rect(15, h - 20 - 44, side, 44));
  }
  if (scanButton_) {
    const double side = w / 2;
    scanButton_->setFrame(ui::Rect((w - side) / 2, h / 2 - 50 - side / 2, side, side));
  }
  if (ring_) {
    ring_->setFrame(ui::Rect((w - 60) / 2, (h - 60) / 2, 60, 60));
    progressLabel_->setFrame(ui::Rect(0, ring_->frame().maxY() + 30, w, 21));
  }
  if (errorPicture_) {
    const double side = 0.1 * w;
    errorPicture_->setFrame(ui::Rect((w - side) / 2, h / 2 - 50 - side / 2, side, side));
    // Each frame is placed from the one set just before, so the order counts. With w = 320 and h =
    // 480 the picture covers y 174 to 206, the title starts at 226, the subtitle at 287 and the
    // button at 338.
    errorTitle_->setFrame(ui::Rect(0, errorPicture_->frame().maxY() + 20, w, 21));
    errorSubtitle_->setFrame(ui::Rect(0, errorTitle_->frame().maxY() + 40, w, 21));
    retryButton_->setFrame(ui::Rect(10, errorSubtitle_->frame().maxY() + 30, std::max(0.0, w - 20), 44));
  }
}

// ---------------------------------------------------------------- the user's ids

void AddMvManagerViewController::setUpIds() {
  // Set before the call, so that a callback that runs at once still leaves the flag false.
  settingUp_ = true;
  auto self = locker(weakSelf());
  // The family tab's set-up: the ids when missing, then the messaging login
  // the join needs. No id: nobody is signed up as user 0; the next opening
  // tries again.
  MVFamilyIdentity::setUpAndLogIn([self](int32_t) {
    // The result code is not used: idsReady runs whatever it says, and join finds out by the
    // member id whether there are ids.
    if (auto screen = self()) screen->idsReady();
  });
}

void AddMvManagerViewController::idsReady() {
  settingUp_ = false;
  loadGroupInfo();
  // The waiting join is taken out before it runs, so it cannot run twice. A moved-from
  // std::function has an unspecified value, hence the explicit reset.
  if (auto waiting = std::move(afterSetUp_)) {
    afterSetUp_ = nullptr;
    waiting();
  }
}

void AddMvManagerViewController::loadGroupInfo() { familygroups::refresh(); }

// ---------------------------------------------------------------- pages

void AddMvManagerViewController::removePage(std::shared_ptr<ui::View>& page) {
  // Only the superview lets go of the page; the member keeps it, so its views and handlers are
  // reused the next time it is shown.
  if (page) page->removeFromSuperview();
}

void AddMvManagerViewController::showPage(const std::shared_ptr<ui::View>& page) {
  // Goes over the members by address because removePage takes a non-const reference. `page` itself
  // is one of these members, and is left in place if it is already on screen.
  for (auto* other : {&addManagerView_, &scanDeviceView_, &configManagerView_, &addManagerErrorView_}) {
    if (*other != page) removePage(*other);
  }
  if (!page->superview()) view()->addSubview(page);
  // A page just added would lie above an open scan panel, so the panel is raised again. The layout
  // comes last because a new page's buttons and labels are made with empty frames.
  scan_.bringToFront(*view());
  layoutPages();
}

void AddMvManagerViewController::showAddManagerView() {
  if (!addManagerView_) {
    addManagerView_ = ui::make<ui::View>(view()->bounds());
    addManagerView_->setIdentifier("addManagerView");
    // The square shows the hub being added (a drawn picture of it).
    auto picture = ui::make<ui::ImageView>(ui::Image::named("img_addManager_intro.png"));
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    picture->setIdentifier("introPicture");
    introSquare_ = picture;
    addManagerView_->addSubview(introSquare_);
    introButton_ = blueButton(platform::localized("扫描二维码，连接管家设备"), "introButton");
    introButton_->addTarget(ui::control_event::TouchDown, [self = locker(weakSelf())](ui::Control&) {
      if (auto screen = self()) screen->showScanDeviceView();
    });
    addManagerView_->addSubview(introButton_);
  }
  showPage(addManagerView_);
}

void AddMvManagerViewController::showScanDeviceView() {
  if (!scanDeviceView_) {
    scanDeviceView_ = ui::make<ui::View>(view()->bounds());
    scanDeviceView_->setIdentifier("scanDeviceView");
    scanButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
    scanButton_->setImage(ui::Image::named("img_family_scan.png"));
    scanButton_->setIdentifier("scanButton");
    scanButton_->addTarget(ui::control_event::TouchUpInside, [self = locker(weakSelf())](ui::Control&) {
      if (auto screen = self()) screen->scanCodeAction();
    });
    scanDeviceView_->addSubview(scanButton_);
  }
  showPage(scanDeviceView_);
}

void AddMvManagerViewController::showConfigManagerView() {
  if (!configManagerView_) {
    configManagerView_ = ui::make<ui::View>(view()->bounds());
    configManagerView_->setIdentifier("configManagerView");
    auto ring = ui::make<ui::JSRingView>(ui::Rect(0, 0, 60, 60));
    ring->setLineColor(actionBlue());
    ring->setLineWidth(2);
    ring_ = ring;
    configManagerView_->addSubview(ring_);
    progressLabel_ = centredLabel("progressLabel");
    progressLabel_->setText(platform::localized("正在添加Morvek设备..."));
    configManagerView_->addSubview(progressLabel_);
  }
  // The page is built once but shown for each code that is looked up, so the ring is started at
  // every showing, not only at creation. The cast is needed because ring_ is held as a plain view.
  if (auto ring = std::dynamic_pointer_cast<ui::JSRingView>(ring_)) ring->start();
  showPage(configManagerView_);
}

void AddMvManagerViewController::showAddManagerErrorView(const std::string& title, const std::string& subtitle) {
  if (!addManagerErrorView_) {
    addManagerErrorView_ = ui::make<ui::View>(view()->bounds());
    addManagerErrorView_->setIdentifier("addManagerErrorView");
    auto picture = ui::make<ui::ImageView>(ui::Rect{});
    picture->setImage(ui::Image::named("img_addManager_error.png"));
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    errorPicture_ = picture;
    addManagerErrorView_->addSubview(errorPicture_);
    errorTitle_ = centredLabel("errorTitle");
    addManagerErrorView_->addSubview(errorTitle_);
    errorSubtitle_ = centredLabel("errorSubtitle");
    errorSubtitle_->setTextColor(ui::Color::grayColor());
    addManagerErrorView_->addSubview(errorSubtitle_);
    retryButton_ = blueButton(platform::localized("重新尝试"), "retryButton");
    retryButton_->addTarget(ui::control_event::TouchDown, [self = locker(weakSelf())](ui::Control&) {
      if (auto screen = self()) screen->reTryAction();
    });
    addManagerErrorView_->addSubview(retryButton_);
  }
  // Set at each call, outside the building block, so that a second failure does not show the text
  // of the first.
  errorTitle_->setText(title);
  errorSubtitle_->setText(subtitle);
  showPage(addManagerErrorView_);
}

void AddMvManagerViewController::reTryAction() {
  removePage(addManagerErrorView_);
  showScanDeviceView();
  scanCodeAction();
}

// ---------------------------------------------------------------- the camera

void AddMvManagerViewController::scanCodeAction() { initCamera(); }

void AddMvManagerViewController::initCamera() {
  scan_.open(*view(), [self = locker(weakSelf())](std::vector<ui::QrSymbol> symbols) {
    if (auto screen = self()) screen->didReadSymbols(symbols);
  });
}

void AddMvManagerViewController::didReadSymbols(const std::vector<ui::QrSymbol>& symbols) {
  // Symbols that arrive while there is no reader are dropped. Of a batch only the first symbol
  // counts: if it is not all digits, the scan fails even when a later one is.
  if (!scan_.reader() || symbols.empty()) return;
  const auto& first = symbols.front();
  if (first.text && app::isDigitsOnly(*first.text)) peekGroupAction(first.text);
  else showAddManagerErrorView(failedTitle(), platform::localized("获取群组信息失败"));
  // Closed after either branch has put up its page, so the page is already in place when the panel
  // goes.
  scan_.close();
}

// ---------------------------------------------------------------- peek, join, load

void AddMvManagerViewController::peekGroupAction(const std::optional<std::string>& code) {
  showConfigManagerView();
  auto self = locker(weakSelf());
  MVFamilyClient::sharedClient().peekGroup(code, [self](int32_t result,
                                                        const std::shared_ptr<MVFamilyGroupBriefInfo>& brief) {
    auto screen = self();
    if (!screen) return;
    if (result != MVFamilyClient::kSuccess || !brief) {
      screen->showAddManagerErrorView(
          failedTitle(), result == MVFamilyClient::kInvalidCode ? platform::localized("验证码无效") : networkReason());
      return;
    }
    // The invitation is matched with the stored hubs by group id before joining, so scanning a
    // known hub again sends no join and saves no second entry.
    for (const auto& hub : MVDataManager::sharedManager()->getMVManagerList()) {
      if (hub && hub->_groupId == brief->_family_id) {
        screen->removePage(screen->configManagerView_);
        // The cast to the base pointer matters: std::any_cast needs the exact type, so an observer
        // asking for a shared_ptr of MVBaseRemote would not find one of the derived type.
        platform::NotificationCenter::defaultCenter().post(
            "showRemoteNotification", {}, {{"remote", std::any(std::static_pointer_cast<MVBaseRemote>(hub))}});
        return;
      }
    }
    // There is one slot for a waiting join; a later code read during the set-up replaces the
    // earlier one. The progress page stays up until idsReady runs it.
    if (screen->settingUp_) {
      screen->afterSetUp_ = [self, brief] {
        if (auto waiting = self()) waiting->join(brief);
      };
      return;
    }
    screen->join(brief);
  });
}

void AddMvManagerViewController::join(const std::shared_ptr<MVFamilyGroupBriefInfo>& brief) {
  // Read here and not when the screen opened, since the set-up may have filled in the ids
  // meanwhile.
  const MVFamilyIdentity identity = MVFamilyIdentity::current();
  if (identity.memberId == 0) {
    showAddManagerErrorView(failedTitle(), networkReason());
    return;
  }
  MVFamilyGroupJoinParam param;
  param._member_id = identity.memberId;
  param._family_id = brief->_family_id;
  param._member_name = identity.nickName;
  // The parameter's `_groupId` takes the messaging token, while the family group's number goes
  // into `_family_id`.
  param._groupId = brief->_im_token;
  const int64_t familyId = brief->_family_id;
  auto self = locker(weakSelf());
  MVFamilyClient::sharedClient().joinGroup(param, [self, familyId](int32_t joined) {
    auto screen = self();
    if (!screen) return;
    if (joined != MVFamilyClient::kSuccess) {
      screen->showAddManagerErrorView(failedTitle(), networkReason());
      return;
    }
    MVFamilyClient::sharedClient().loadGroup(
        familyId, [self](int32_t loaded, const std::shared_ptr<MVFamilyGroupInfo>& group) {
          auto screen = self();
          if (!screen) return;
          screen->removePage(screen->configManagerView_);
          if (loaded != MVFamilyClient::kSuccess || !group) {
            screen->showAddManagerErrorView(failedTitle(), networkReason());
            return;
          }
          // The host member's messaging token becomes the group's owner, and this must be done
          // before the group is handed to the store. If no member matches the host id, `_owner`
          // keeps the value it was loaded with.
          if (group->_members) {
            for (const auto& member : *group->_members) {
              if (member && member->_member_id == group->_host_id) {
                group->_owner = member->_im_token;
                break;
              }
            }
          }
          auto store = MVDataManager::sharedManager();
          auto hub = store->saveMVManagerRemote(group);
          // Here the reason shown is the store's own write fault, as the join and the load have
          // already succeeded.
          if (!hub) {
            screen->showAddManagerErrorView(failedTitle(), store->lastWriteFaultText());
            return;
          }
          // `screen` is a strong pointer, so the controller outlives its own removal from the
          // stack until this callback ends.
          if (auto* navigation = screen->navigationController()) navigation->popToRoot(true);
          platform::NotificationCenter::defaultCenter().post(
              "showRemoteNotification", {}, {{"remote", std::any(std::static_pointer_cast<MVBaseRemote>(hub))}});
        });
  });
}
