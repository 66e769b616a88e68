// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/LayoutViewController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/screens/ADViewController.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "finding/screens/MatchViewController.h"
#include "model/MVRemoteUtil.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/Json.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "remote/screens/AirConditionViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/RemoteScreenImageNames.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "store/MVAirRemoteStateManager.h"
#include "store/MVDataManager.h"
#include "store/MVRemoteHelper.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Window.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace remote {

namespace {

constexpr const char* kUpdateTitleNotification = "updateTitleNotification";
constexpr const char* kUpdateRemoteListNotification = "updateRemoteList";

// Key types the screen treats apart.
constexpr int32_t kPowerKey = 800;
constexpr int32_t kNumberPopupKey = 805;
constexpr int32_t kAirTimerKey = 876;
// Between the air conditioner's display panel and the keys under it.
constexpr double kPanelGap = 4;
// Said at a press that nothing can send when the help pop-up does not show.
constexpr double kNoEmitterToastSeconds = 1.5;

// The rows of the air conditioner's timer, half an hour to twelve hours.
const std::vector<std::string>& timerRows() {
  static const std::vector<std::string> rows = {
      " 0:30", " 1:00", " 1:30", " 2:00", " 2:30", " 3:00", " 3:30", " 4:00", " 4:30", " 5:00", " 5:30", " 6:00",
      " 6:30", " 7:00", " 7:30", " 8:00", " 8:30", " 9:00", " 9:30", "10:00", "10:30", "11:00", "11:30", "12:00"};
  return rows;
}

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

// An integer stored as an integer; anything else counts as absent (0).
int64_t storedCount(const std::string& key) {
  const auto value = defaults().objectForKey(key);
  return value && value->is_number_integer() ? value->get<int64_t>() : 0;
}

// A flag stored as a bool or a number; anything else counts as absent (NO).
bool storedFlag(const std::string& key) {
  const auto value = defaults().objectForKey(key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  return false;
}

// Whole seconds of a time kept as text (or a number); unreadable counts as 0.
int64_t storedSeconds(const std::string& key) {
  const auto value = defaults().objectForKey(key);
  if (!value) return 0;
  if (value->is_number()) return platform::jsonNumber<int64_t>(*value).value_or(0);
  if (!value->is_string()) return 0;
  const std::string text = value->get<std::string>();
  char* end = nullptr;
  const long long seconds = std::strtoll(text.c_str(), &end, 10);
  return end == text.c_str() ? 0 : seconds;
}

void store(const std::string& key, int64_t value) {
  if (!defaults().setInteger(key, value)) {
    // Silence is right: the application's own times of its banners and hints;
    // at worst one shows again.
  }
}

double nowSeconds() { return platform::millisecondsSinceEpoch(platform::currentClock()->now()) / 1000.0; }

// The text of the banner for the machine type.
const char* bannerText(int32_t machineType) {
  if (machineType == 1) return platform::textKey("Upgraded TV for smart TV");
  if (machineType == 5 || machineType == 11) return platform::textKey("Upgraded box for smart box");
  return platform::textKey("Upgrading air conditioning for the intelligent air conditioning");
}

bool lowerEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

LayoutViewController::LayoutViewController() = default;

LayoutViewController::~LayoutViewController() {
  if (volumeTimer_) volumeTimer_->invalidate();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void LayoutViewController::loadView() { setView(ui::make<LayoutGridView>(ui::Rect())); }

std::shared_ptr<LayoutGridView> LayoutViewController::gridView() {
  return std::dynamic_pointer_cast<LayoutGridView>(view());
}

void LayoutViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  pace_ = platform::deviceProfile().width / 48;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  platform::NotificationCenter::defaultCenter().addObserver(this, kUpdateTitleNotification,
                                                            [weak](const platform::Notification&) {
                                                              auto self = std::dynamic_pointer_cast<LayoutViewController>(weak.lock());
                                                              if (self) self->insertAudioHandler();
                                                            });
}

// The air conditioner's state may have changed while another screen showed.
void LayoutViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  showAirKeysLive();
}

// Not observed again when the screen comes back. A running repeat stops
// too: its key is no longer under the finger.
void LayoutViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  stopVolumeRepeat();
}

void LayoutViewController::insertAudioHandler() {
  if (!demoView_) return;
  demoView_->dismiss();
  demoView_.reset();
}

// ---------------------------------------------------------------- building

void LayoutViewController::showRemoteLayout(const std::shared_ptr<MVRemote>& remote) {
  auto host = view();
  for (const auto& subview : std::vector<ui::ViewPtr>(host->subviews())) subview->removeFromSuperview();
  if (remote) {
    layoutChanged_ = false;
    remote_ = remote;
    hasScreenAirCondition_ = MVRemoteUtil::isAirRemoteHasScreen(remote);
    if (airViewController_) {
      airViewController_->removeFromParentViewController();
      if (airViewController_->isViewLoaded()) airViewController_->view()->removeFromSuperview();
      airViewController_.reset();
    }
    if (hasScreenAirCondition_) {
      airViewController_ =
          std::dynamic_pointer_cast<AirConditionViewController>(ui::Storyboard::instantiate("remote", "air"));
      if (airViewController_) {
        const double w = platform::deviceProfile().width;
        addChildViewController(airViewController_);
        airViewController_->view()->setFrame(ui::Rect(0.05 * w, 20, 0.9 * w, 0.9 * w * 11 / 27));
        host->addSubview(airViewController_->view());
        airViewController_->didMoveToParentViewController(this);
        airViewController_->showPanel(remote);
        std::weak_ptr<ui::ViewController> weak = weakSelf();
        airViewController_->setOnStateDrawn([weak] {
          if (auto self = std::dynamic_pointer_cast<LayoutViewController>(weak.lock())) self->showAirKeysLive();
        });
        host->sendSubviewToBack(airViewController_->view().get());
      }
    }
    layout_ = KeyGroupLayout::initWithParentView(host);
    layout_->setDelegate(std::dynamic_pointer_cast<KeyGroupLayoutDelegate>(shared_from_this()));
    // The keys stay clear of the display panel, on every screen size.
    if (airViewController_) layout_->setReservedTop(airViewController_->view()->frame().maxY() + kPanelGap);
    // A rebuild while editing (a reset) keeps the new engine in edit mode.
    layout_->setEditEnable(editEnable_);
    layout_->showLayout(remote);
    showAirKeysLive();
    customKeyFrame_ = layout_->customKeyFrame();
    if (isShowSocketLead()) showSocketLead();
  }
  host->setNeedsDisplay();
}

// ---------------------------------------------------------------- key presses

void LayoutViewController::countInvalidPress(const std::shared_ptr<MVIrKey>& key) {
  const int32_t type = key->_keyType;
  if (!((type >= 0 && type <= 9) || type == kNumberPopupKey) && layout_) layout_->dismissPopupView();
  showNoEmitterHelp(view().get());
}

void LayoutViewController::showNoEmitterHelp(ui::View* toastOn) {
  if (!toastOn) toastOn = view().get();
  const int64_t count = storedCount(kInvalidKeysKey);
  if (count == 0 || count == 5) {
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    auto demo = [weak](int32_t type, const char* label, const char* eventId) {
      if (auto self = std::dynamic_pointer_cast<LayoutViewController>(weak.lock())) self->pushDemo(type, label, eventId);
    };
    demoView_ = MVPopupDemoView::alertWithAudioDemoBlock(
        [demo] { demo(0, "无红外提醒弹窗“音频配件”", "demo_click_noir_audio"); },
        [demo] { demo(2, "无红外提醒弹窗“插座”", "demo_click_noir_socket"); });
    store(kInvalidKeysKey, 1);
  } else {
    store(kInvalidKeysKey, count + 1);
    // Every other such press is told too, without blocking the keys: one
    // short toast, in place of the one before.
    if (auto previous = noEmitterToast_.lock()) previous->hide(false);
    auto toast = ui::showToast(platform::localized(kNoEmitterToast), toastOn, kNoEmitterToastSeconds);
    // The toast lets touches through to the keys under it.
    if (toast) toast->setUserInteractionEnabled(false);
    noEmitterToast_ = toast;
  }
}

void LayoutViewController::pushDemo(int32_t type, const char* label, const char* eventId) {
  platform::analytics()->event("体验点击", label, eventId);
  auto page = ui::make<ADViewController>();
  page->setType(type);
  if (auto* navigation = navigationController()) navigation->push(page, true);
}

void LayoutViewController::onRequestSendKeySignal(const std::shared_ptr<MVIrKey>& key) {
  if (!key) return;
  auto manager = MVDataManager::sharedManager();
  if (!manager) return;
  const bool sendable = manager->isConnected() && !manager->isEarphone;
  if (!sendable) {
    countInvalidPress(key);
  } else {
    store(kInvalidKeysKey, 0);
    // One question at a time: a held Volume key repeats, and each repeat
    // would lay another question over the first.
    const bool asking = alert_ && alert_->isVisible();
    if (remote_ && !asking && manager->alertNotAudioRemote(remote_->_id)) {
      alert_ = ui::AlertView::create("", platform::localized("Does this remote control your appliance?"),
                                     std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()), "",
                                     {platform::localized("Yes"), platform::localized("No"),
                                      platform::localized("Try again")});
      alert_->show();
    }
  }
  if (storedFlag(kVibrateKey)) ui::Application::sharedApplication().vibrate();
  MVAirRemoteStateManager::sharedManager()->currentRemoteId.reset();
  if (hasScreenAirCondition_) {
    // The air conditioner's state is what was sent to it: a key nothing can
    // send leaves it, and the panel, as they are.
    if (sendable) sendAirKey(key);
    return;
  }
  manager->sendSignals(MVRemoteUtil::getRemoteHelper()->fetchRemoteInfrared(remote_, key));
}

// The air conditioner with display: the timer picker, nothing but power
// while it is off, else the code of the state after the key.
void LayoutViewController::sendAirKey(const std::shared_ptr<MVIrKey>& key) {
  if (key->_keyType == kAirTimerKey) {
    sendAirTimerSignals(key);
    return;
  }
  auto state = airViewController_ ? airViewController_->state() : nullptr;
  if (!state) return;
  if (state->_power == 0 && key->_keyType != kPowerKey) return;
  MVAirRemoteStateManager::sharedManager()->currentRemoteId = remote_->_id;
  auto codes = MVRemoteUtil::getRemoteHelper()->fetchAirRemoteInfrared(remote_, key, state);
  MVDataManager::sharedManager()->sendSignals(codes);
  showSentAirState();
}

// The state sent stays on the panel for this run (the appliance holds it);
// one the settings refuse is said where the key was pressed.
void LayoutViewController::showSentAirState() {
  if (!airViewController_) return;
  if (!airViewController_->updatePanel()) {
    auto manager = MVDataManager::sharedManager();
    const std::string reason = manager ? manager->lastWriteFaultText() : platform::localized("Save failed");
    MVDataManager::showLongToast(platform::format(platform::localized(kAirStateNotKept), {reason}), view().get());
  }
  showAirKeysLive();
}

// Switched off, an air conditioner with display takes only its power key
// and its timer: the other keys are drawn disabled until it is on again.
void LayoutViewController::showAirKeysLive() {
  if (!layout_) return;
  auto state = hasScreenAirCondition_ && airViewController_ ? airViewController_->state() : nullptr;
  if (state && state->_power == 0)
    layout_->setLiveKeyTypes(std::set<int32_t>{kPowerKey, kAirTimerKey});
  else
    layout_->setLiveKeyTypes(std::nullopt);
}

std::shared_ptr<MVIrKey> LayoutViewController::findKeyByKeyID(const std::string& keyId) const {
  if (keyId.empty() || !remote_) return nullptr;
  for (const auto& key : remote_->keys().value_or(MVRemote::Keys::value_type{}))
    if (key && key->_id && lowerEquals(*key->_id, keyId)) return key;
  return nullptr;
}

void LayoutViewController::sendKeySignal(const std::string& keyId) {
  if (auto key = findKeyByKeyID(keyId)) onRequestSendKeySignal(key);
}

void LayoutViewController::sendAirTimerSignals(const std::shared_ptr<MVIrKey>& key) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, timerRows(), 0, platform::localized("OK"), platform::localized("Cancel"),
      [weak, key](ui::HQActionSheetStringPicker&, long, std::optional<std::string> text) {
        auto self = std::dynamic_pointer_cast<LayoutViewController>(weak.lock());
        if (!self || !text || !self->airViewController_) return;
        int hours = 0;
        int minutes = 0;
        if (std::sscanf(text->c_str(), "%d:%d", &hours, &minutes) != 2) return;
        auto state = self->airViewController_->state();
        if (!state) return;
        auto codes = MVRemoteUtil::getRemoteHelper()->fetchAirTimerInfrared(key, state, hours * 60 + minutes);
        MVDataManager::sharedManager()->sendSignals(codes);
        self->showSentAirState();
      },
      [](ui::HQActionSheetStringPicker&) {});
}

void LayoutViewController::alertView(ui::AlertView& alert, int buttonIndex) {
  auto manager = MVDataManager::sharedManager();
  if (!manager || !remote_) return;
  if (buttonIndex == 0) {
    // Not kept, the question comes again at the next opening: said now.
    if (!manager->removeNotAudioRemote(remote_->_id))
      MVDataManager::showToast(manager->lastWriteFaultText(), ui::stackHost(*this));
  } else if (buttonIndex == 1) {
    // The question goes before matching opens, not over it.
    alert.dismissWithClickedButtonIndex(buttonIndex, false);
    auto machine = remote_->machine();
    manager->machineType = machine ? machine->_machineType : 0;
    auto brand = machine ? machine->brand() : nullptr;
    manager->brandName = brand ? brand->localeName().value_or("") : std::string();
    manager->brandNumbers.clear();
    if (machine && machine->_brand_number) manager->brandNumbers.push_back(*machine->_brand_number);
    manager->brandMatchType = 1;
    auto match = std::dynamic_pointer_cast<MatchViewController>(ui::Storyboard::instantiate("remote", "Match"));
    if (match) match->setNotAudioRemote(remote_);
    if (auto* navigation = navigationController(); navigation && match) navigation->push(match, true);
  }
}

// ---------------------------------------------------------------- volume repeat

void LayoutViewController::volumeTouchBegin(KeyButton& button) {
  if (volumeTimer_) volumeTouchEnd(button);
  volumeFlag_ = true;
  auto self = std::dynamic_pointer_cast<LayoutViewController>(shared_from_this());
  std::weak_ptr<ui::View> weakButton = button.shared_from_this();
  // The running repeat holds the screen.
  volumeTimer_ = ui::Timer::scheduled(kVolumeRepeat, true, [self, weakButton](ui::Timer&) {
    auto held = std::dynamic_pointer_cast<KeyButton>(weakButton.lock());
    // A key that left the window gets no touch end: the repeat ends here.
    if (!held || !held->window()) {
      self->stopVolumeRepeat();
      return;
    }
    self->sendKeySignal(held->keyid());
  });
  volumeTimer_->fire();
}

void LayoutViewController::volumeTouchEnd(KeyButton&) { stopVolumeRepeat(); }

void LayoutViewController::stopVolumeRepeat() {
  if (volumeTimer_) volumeTimer_->invalidate();
  volumeFlag_ = false;
  volumeTimer_.reset();
}

// ---------------------------------------------------------------- edit mode

void LayoutViewController::enableEdit(bool enable) {
  if (auto grid = gridView()) grid->setGridEnable(enable);
  editEnable_ = enable;
  if (layout_) layout_->setEditEnable(enable);
  view()->setNeedsDisplay();
}

void LayoutViewController::panKeyGroupMove(ui::PanGestureRecognizer& recognizer) {
  if (!editEnable_) return;
  auto container = recognizer.view();
  if (!container) return;
  auto host = view();
  switch (recognizer.state()) {
    case ui::GestureRecognizer::State::Began:
      host->bringSubviewToFront(container);
      break;
    case ui::GestureRecognizer::State::Changed: {
      const ui::Point t = recognizer.translationInView(host.get());
      const ui::Point c = container->center();
      container->setCenter({c.x + t.x, c.y + t.y});
      recognizer.setTranslation({0, 0}, host.get());
      break;
    }
    case ui::GestureRecognizer::State::Ended: {
      const ui::Rect frame = container->frame();
      if (frame.inset(pace_, pace_).intersects(customKeyFrame_)) {
        dealMergeCustom(*container);
        container->removeFromSuperview();
        return;
      }
      layoutChanged_ = true;
      const ui::Point t = recognizer.translationInView(host.get());
      const double x = std::trunc((frame.x() + t.x) / pace_) * pace_;
      const double y = std::trunc((frame.y() + t.y) / pace_) * pace_;
      container->setFrame(ui::Rect(x, y, frame.width(), frame.height()));
      break;
    }
    default:
      break;
  }
}

void LayoutViewController::markKeyDropped(const std::string& keyId) {
  if (keyId.empty() || !layout_) return;
  layoutChanged_ = true;
  if (auto key = findKeyByKeyID(keyId)) key->setPositions(std::nullopt);
  if (auto list = layout_->customKeyContainer()) list->push_back(keyId);
  layout_->updateExtendedKeysButton();
}

void LayoutViewController::dealMergeCustom(ui::View& container) {
  const auto& subviews = container.subviews();
  if (container.tag() == 1) {
    if (!subviews.empty())
      if (auto* button = dynamic_cast<KeyButton*>(subviews.front().get())) markKeyDropped(button->keyid());
    return;
  }
  for (const auto& subview : subviews)
    if (auto* button = dynamic_cast<KeyButton*>(subview.get())) markKeyDropped(button->keyid());
}

void LayoutViewController::onKeyMovedOutFromMore(const std::shared_ptr<MVIrKey>& key) {
  if (key) layoutChanged_ = true;
}

void LayoutViewController::saveLayout() {
  if (!layoutChanged_ || !layout_) return;
  auto manager = MVDataManager::sharedManager();
  auto current = manager ? std::dynamic_pointer_cast<MVRemote>(manager->curRemote()) : nullptr;
  auto shown = remote_;
  const bool copying = current && !current->belongToCurrentUser();
  const auto oldId = current ? current->_id : std::nullopt;
  // The new layout and, for a remote that is not the user's own, the copy
  // that takes it: both or neither.
  const bool saved = manager && manager->runInTransaction([&] {
    return layout_->saveLayout() && (!copying || manager->refreshRemote(current));
  });
  if (!saved) {
    // What is shown is what is stored: the keys' positions are read again.
    if (shown) {
      for (const auto& key : shown->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{})) {
        if (key) key->setPositions(std::nullopt);
      }
    }
    layoutChanged_ = false;
    showRemoteLayout(shown);
    // Said once the layout is rebuilt (a rebuild empties this view), over
    // the whole stack.
    if (manager) MVDataManager::showToast(manager->lastWriteFaultText(), ui::stackHost(*this));
    return;
  }
  if (copying) {
    // The next launch finds the copy, not the remote it replaced.
    if (current->_id) {
      if (!defaults().setString(kLastUseRemoteKey, *current->_id)) {
        // Silence is right: the application's own memory of the remote last shown;
        // the next start shows the first remote instead.
      }
    }
    if (shown && shown->_id == oldId) shown = current;
  }
  showRemoteLayout(shown);
}

// ---------------------------------------------------------------- favourites

void LayoutViewController::btnFavorites(KeyButton&) {
  auto favourites =
      std::dynamic_pointer_cast<FavoriatesCollectionviewController>(ui::Storyboard::instantiate("remote", "Favoriate"));
  if (!favourites) return;
  auto macros = layout_ ? layout_->macroKeyContainer() : nullptr;
  favourites->setMacroKeys(macros ? macros : std::make_shared<FavoriatesCollectionviewController::KeyList>());
  favourites->setRemote(remote_);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  favourites->setNoEmitterHelp([weak](ui::View* toastOn) {
    if (auto self = std::dynamic_pointer_cast<LayoutViewController>(weak.lock())) self->showNoEmitterHelp(toastOn);
  });
  if (auto* navigation = navigationController()) navigation->push(favourites, true);
}

// ---------------------------------------------------------------- smart-socket banner

bool LayoutViewController::isShowSocketLead() {
  auto manager = MVDataManager::sharedManager();
  if (!manager || manager->localWiFiSocketList()) return false;
  const int32_t lang = manager->curLang();
  if (lang != 0 && lang != 1) return false;
  return nowSeconds() - static_cast<double>(storedSeconds(kSocketDemoTimeKey)) >= kSocketDemoPeriod;
}

void LayoutViewController::showSocketLead() {
  const auto profile = platform::deviceProfile();
  const double w = profile.width;
  auto banner = ui::make<ui::View>(ui::Rect(0, profile.height - 64 - 32, w, 32));
  banner->setBackgroundColor(ui::Color::fromRGB255(65, 105, 225, 0.3));
  banner->setIdentifier("socketBanner");
  auto icon = ui::make<ui::ImageView>(ui::Rect(0, 0, 32, 32));
  icon->setImage(ui::Image::named(images::kBannerNotify));
  banner->addSubview(icon);

  auto label = ui::make<ui::Label>(ui::Rect(42, 0, w - 42 - 32, 32));
  label->setFont(ui::Font::system(15));
  label->setTextColor(ui::Color::blueColor());
  label->setUserInteractionEnabled(true);
  label->setIdentifier("socketBannerLabel");
  const int32_t machineType = remote_ && remote_->machine() ? remote_->machine()->_machineType : 0;
  label->setText(platform::localized(bannerText(machineType)));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  label->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = std::dynamic_pointer_cast<LayoutViewController>(weak.lock())) self->demoPopupView();
  }));
  banner->addSubview(label);

  auto cancel = ui::make<ui::Button>(ui::Rect(w - 32, 0, 32, 32), ui::Button::Type::Custom);
  cancel->setImage(ui::Image::named(images::kBannerCancel));
  cancel->setIdentifier("socketBannerCancel");
  cancel->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<LayoutViewController>(weak.lock())) self->cancelDemoPoupuView();
  });
  banner->addSubview(cancel);

  view()->addSubview(banner);
  socketDemoView_ = banner;
}

void LayoutViewController::demoPopupView() {
  platform::analytics()->event("IOS配件购买引导打点", "插座底部小广告点击", "ad_socket_bottom");
  if (socketDemoView_) socketDemoView_->removeFromSuperview();
  socketDemoView_.reset();
  std::shared_ptr<MVBaseRemote> socket = std::make_shared<MVWiFiSocketOutlet>();
  platform::NotificationCenter::defaultCenter().post(kUpdateRemoteListNotification, {}, {{"showRemote", socket}});
  char text[64];
  std::snprintf(text, sizeof text, "%f", nowSeconds());
  if (!defaults().setString(kSocketDemoTimeKey, text)) {
    // Silence is right: the application's own time the banner was tapped; at
    // worst the banner shows again.
  }
}

// The banner comes back at the next build.
void LayoutViewController::cancelDemoPoupuView() {
  if (socketDemoView_) socketDemoView_->removeFromSuperview();
}

}  // namespace remote
