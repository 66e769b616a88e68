// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/MVManagerViewController.h"

#include <cmath>

#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "family/screens/SessionViewController.h"
#include "hub/MVManager.h"
#include "platform/DeviceProfile.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

constexpr double kLoginToastSeconds = 2;

ui::Color barColor() { return ui::Color::rgba(1.0, 0.87, 0.87); }

// Expects text that is already localized. The captions under the buttons keep the centring, while
// the bar's texts switch to left alignment afterwards.
std::shared_ptr<ui::Label> makeLabel(const std::string& text) {
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setText(text);
  label->setFont(ui::Font::system(14));
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

}  // namespace

MVManagerViewController::MVManagerViewController() = default;

void MVManagerViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

// Builds a picture button and its caption, adds both to the view, returns the button and hands the
// caption out through label. Both are set together, which lets the layout test the button alone.
// Their frames stay empty until viewDidLayoutSubviews.
std::shared_ptr<ui::Button> MVManagerViewController::addFunction(const std::string& picture, const char* id,
                                                                 void (MVManagerViewController::*action)(),
                                                                 const char* text, std::shared_ptr<ui::Label>& label) {
  auto button = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  button->setImage(ui::Image::named(picture));
  button->setIdentifier(id);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The page owns the button through its view and its members, so a strong capture here would form
  // a cycle and keep the page alive. The action is a member pointer, called on the page only if it
  // still exists.
  button->addTarget(ui::control_event::TouchUpInside, [weak, action](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<MVManagerViewController>(weak.lock())) ((*self).*action)();
  });
  view()->addSubview(button);
  label = makeLabel(platform::localized(text));
  view()->addSubview(label);
  return button;
}

void MVManagerViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Morvek管家"));
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto store = MVDataManager::sharedManager();
  // Null when the current remote is not a hub; the page then offers only the chats, the health
  // centre and the memos.
  manager_ = std::dynamic_pointer_cast<MVManager>(store->curRemote());
  // Shows the bar for the present state before the login starts, so that the login's answer
  // replaces it and not the reverse. The buttons do not exist yet, which setFunctionsEnabled
  // allows for by skipping null ones.
  updateLoginStates(state_);
  userLogin();

  using Self = MVManagerViewController;
  familyBtn_ = addFunction("img_manager_team.png", "familyBtn", &Self::familyAction, platform::textKey("家人聊天"), familyLabel_);
  // Only a hub record of type 1 gets these three functions. For others their pointers stay null,
  // and both the layout and setFunctionsEnabled pass over them.
  if (manager_ && manager_->_type == 1) {
    remoteBtn_ = addFunction("img_manager_ir_off.png", "remoteBtn", &Self::remoteAction, platform::textKey("远程红外遥控"), remoteLabel_);
    remotePicBtn_ = addFunction("img_manager_remotePic_off.png", "remotePicBtn", &Self::remotePictureAction, platform::textKey("远程拍照"),
                                remotePicLabel_);
    timeRemoteBtn_ = addFunction("img_manager_timer_off.png", "timeRemoteBtn", &Self::timeRemoteAction, platform::textKey("定时红外遥控"),
                                 timeRemoteLabel_);
    // The buttons have just been made with their "off" pictures and missed the earlier state
    // change, so the present state is applied to them here.
    setFunctionsEnabled(state_ == kConnected, state_ == kConnected);
  }
  // The health centre and the memos ask the hub themselves: always enabled.
  healthBtn_ = addFunction("img_manager_health.png", "healthBtn", &Self::healthCenterAction, platform::textKey("家人健康"), healthLabel_);
  memoBtn_ = addFunction("img_manager_memo.png", "memoBtn", &Self::memoAction, platform::textKey("备忘录"), memoLabel_);
  // The bar stays over the buttons.
  if (connectStateView_) view()->bringSubviewToFront(connectStateView_.get());
}

void MVManagerViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  // The margin comes from the device's width, the button side from the view's. With both at 375, m
  // is 56 (56.25 rounded down) and side is 103.125, which puts the right column at x 215.875.
  const double m = std::floor(platform::deviceProfile().width * 0.15);
  const double side = 0.275 * b.width();
  // A name may be wider than its button: it takes the room between the two
  // columns' centres, centred under its button.
  const double nameWidth = std::max(side, b.width() - 2 * m - side - 2 * kLabelGap);
  auto place = [side, nameWidth](const std::shared_ptr<ui::Button>& button, const std::shared_ptr<ui::Label>& label,
                                 double x, double y) {
    // A function this hub lacks has neither button nor label, so the return must come before label
    // is used.
    if (!button) return;
    button->setFrame(ui::Rect(x, y, side, side));
    label->setFrame(
        ui::Rect(x + (side - nameWidth) / 2, button->frame().maxY() + kLabelGap, nameWidth, kLabelHeight));
  };
  place(familyBtn_, familyLabel_, m, m);
  place(remoteBtn_, remoteLabel_, b.width() - m - side, m);
  // Each later row hangs from the bottom of the caption above it, so the rows must be placed from
  // top to bottom; a caption's frame read too early would still be the old one.
  if (familyLabel_) place(remotePicBtn_, remotePicLabel_, m, familyLabel_->frame().maxY() + m / 2);
  if (remoteLabel_) place(timeRemoteBtn_, timeRemoteLabel_, b.width() - m - side, remoteLabel_->frame().maxY() + m / 2);
  // A row of their own under the last row of functions.
  const auto& last = timeRemoteLabel_ ? timeRemoteLabel_ : familyLabel_;
  // Without the type 1 functions the family caption is the last one, and the health centre and
  // memos move up into the second row.
  if (last) {
    const double y = last->frame().maxY() + m / 2;
    place(healthBtn_, healthLabel_, m, y);
    place(memoBtn_, memoLabel_, b.width() - m - side, y);
  }
  if (connectStateView_) {
    connectStateView_->setFrame(ui::Rect(0, 0, b.width(), kBarHeight));
    // The bar was built with the width known at that moment, so its labels are stretched again
    // here. Each keeps its x and takes the rest: at width 375 a label at 45 becomes 330 wide. The
    // picture keeps its frame.
    for (const auto& sub : connectStateView_->subviews()) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) {
        const double x = label->frame().x();
        label->setFrame(ui::Rect(x, 0, std::max(0.0, b.width() - x), kBarHeight));
      }
    }
  }
}

// Stores the state, rebuilds the bar and switches the functions to match. Connected means no bar
// and enabled buttons whose pictures are left alone; userLogin lights those itself. Any other
// state shows a bar and disables the functions with their "off" pictures.
void MVManagerViewController::updateLoginStates(uint32_t state) {
  state_ = state;
  // The old bar goes first, so repeated changes of state never stack bars.
  if (connectStateView_) {
    connectStateView_->removeFromSuperview();
    connectStateView_.reset();
  }
  if (state == kConnected) {
    setFunctionsEnabled(true, false);
    return;
  }
  const double width = view()->bounds().width();
  auto bar = ui::make<ui::View>(ui::Rect(0, 0, width, kBarHeight));
  bar->setBackgroundColor(barColor());
  bar->setIdentifier("connectStateView");
  // Any state other than connected and connecting takes the failure branch.
  if (state == kConnecting) {
    auto label = makeLabel(platform::localized("连接中..."));
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFrame(ui::Rect(15, 0, std::max(0.0, width - 15), kBarHeight));
    bar->addSubview(label);
  } else {
    auto picture = ui::make<ui::ImageView>(ui::Rect(15, 7, 30, 30));
    picture->setImage(ui::Image::named("messageSendFailed"));
    bar->addSubview(picture);
    auto label = makeLabel(platform::localized("无法连接到服务器"));
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setTextColor(ui::Color::rgba(0.46, 0.40, 0.40));
    label->setBackgroundColor(ui::Color::clearColor());
    // Starts at 45, where the picture ends (15 + 30).
    label->setFrame(ui::Rect(45, 0, std::max(0.0, width - 45), kBarHeight));
    bar->addSubview(label);
  }
  connectStateView_ = bar;
  view()->addSubview(bar);
  setFunctionsEnabled(false, false);
}

// Enabled with on lights the pictures, enabled without on leaves them as they are, and disabled
// without on puts the "off" ones back. Since on is tested first, disabled with on would show a lit
// picture on a dead button; the calls here never ask for that.
void MVManagerViewController::setFunctionsEnabled(bool enabled, bool on) {
  struct Entry {
    std::shared_ptr<ui::Button> button;
    const char* off;
    const char* onPicture;
  };
  for (const Entry& e : {Entry{remoteBtn_, "img_manager_ir_off.png", "img_manager_ir_on.png"},
                         Entry{remotePicBtn_, "img_manager_remotePic_off.png", "img_manager_remotePic_on.png"},
                         Entry{timeRemoteBtn_, "img_manager_timer_off.png", "img_manager_timer_on.png"}}) {
    if (!e.button) continue;
    e.button->setEnabled(enabled);
    if (on) e.button->setImage(ui::Image::named(e.onPicture));
    else if (!enabled) e.button->setImage(ui::Image::named(e.off));
  }
}

// Logs in to messaging and turns the answer into a page state. A failure always shows the bar;
// sayFailure adds a toast, for a login the user asked for by tapping.
void MVManagerViewController::userLogin(bool sayFailure) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVYuntxIMHelper::sharedInstance()->login(MVDataManager::getCurUserImToken(), std::string(), [weak, sayFailure](int32_t code) {
    auto self = std::dynamic_pointer_cast<MVManagerViewController>(weak.lock());
    if (!self) return;
    if (code != 0) {
      self->updateLoginStates(kFailed);
      if (sayFailure && self->isViewLoaded())
        ui::showToast(platform::localized("无法连接到服务器"), self->view().get(), kLoginToastSeconds);
      return;
    }
    auto store = MVDataManager::sharedManager();
    auto device = store->device();
    auto current = std::dynamic_pointer_cast<MVManager>(store->curRemote());
    // The hub becomes the infrared emitter only while no other device is connected. If one is, it
    // stays the emitter and the hub is not marked connected, but the page's functions are still
    // enabled below.
    if ((!device || !device->isConnected()) && current && self->manager_) {
      self->manager_->setConnected(true);
      store->irSender()->setDevice(self->manager_);
      // The texts are wrapped as std::string because std::any matches the exact type: a bare
      // literal would be stored as const char* and fail a cast to std::string.
      platform::NotificationCenter::defaultCenter().post(
          "updateTitleNotification", {},
          {{"type", std::any(std::string("remote"))},
           {"title", std::any(self->manager_->_name.value_or(std::string()))}});
    }
    self->updateLoginStates(kConnected);
    self->setFunctionsEnabled(true, true);
  });
}

void MVManagerViewController::familyAction() {
  // The chats need the messaging login only: once it has succeeded they
  // open whichever emitter is current (the hub is not marked connected while
  // another emitter is). Without it the login runs again.
  // The retry shows itself: the bar says "connecting" until the answer, and
  // a failure is said again, the chats staying closed.
  if (state_ != kConnected) {
    // Must come before the login: were the answer to arrive at once, setting this afterwards would
    // leave the bar on "connecting".
    updateLoginStates(kConnecting);
    userLogin(true);
    return;
  }
  // The chats page on its own: it names itself, titles its rows from the
  // cached family groups until the family service lists them again (or says
  // that it cannot be reached) and shows its own login's outcome.
  auto chats = ui::make<SessionViewController>();
  chats->setTitle(platform::localized("家人聊天"));
  chats->setGroups(MVIMDataManager::sharedManager()->groups());
  chats->loginIM();
  chats->loadGroups();
  if (auto* navigation = navigationController()) navigation->push(chats, true);
}

void MVManagerViewController::remoteAction() {
  auto store = MVDataManager::sharedManager();
  // Needed because the login leaves another connected device as the emitter, while this button is
  // meant to send through the hub. The switch happens even if there is no downloaded remote to
  // show.
  if (manager_) store->irSender()->setDevice(manager_);
  auto remotes = store->getDownloadRemotes();
  if (remotes.empty()) return;
  // The cast to the base pointer matters for the same exact-type rule of std::any: a receiver
  // asking for a pointer to MVBaseRemote would not find one to a derived class.
  platform::NotificationCenter::defaultCenter().post(
      "updateRemoteList", {}, {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(remotes.front()))}});
}

void MVManagerViewController::remotePictureAction() {
  // The photo page takes the data manager's current remote as its hub.
  push("RemotePictureViewController");
}

void MVManagerViewController::timeRemoteAction() { push("TimerRemoteListViewController"); }

void MVManagerViewController::healthCenterAction() { push("HealthCenterViewController"); }

void MVManagerViewController::memoAction() { push("MemoListViewController"); }

// Opens a page by its class name. If no page is made, or this one is not inside a navigation
// controller, the tap does nothing and says nothing.
void MVManagerViewController::push(const std::string& className) {
  auto next = ui::Storyboard::make(className);
  if (!next) return;
  if (auto* navigation = navigationController()) navigation->push(next, true);
}
