// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/RemoteHomeViewController.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "app/SharedHelpers.h"
#include "app/screens/ADViewController.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "hub/MVManager.h"
#include "hub/screens/MVManagerViewController.h"
#include "model/MVRemote.h"
#include "net/MVDoVavClient.h"
#include "net/MVNetUtil.h"
#include "account/NoticeMessageSeam.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "remote/screens/RemoteListViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/screens/SocketViewController.h"
#include "store/MVDataManager.h"
#include "store/MVRemoteItemValue.h"
#include "tv/MVOttRemote.h"
#include "ui/kit/FirstFrame.h"
#include "ui/kit/BrowserPage.h"
#include "ui/kit/Font.h"
#include "ui/kit/Image.h"

#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Window.h"
#include "ui/widgets/SharedViewHelpers.h"
#include "ui/widgets/TabOperations.h"

namespace {

using Weak = std::weak_ptr<ui::ViewController>;

// Closures in this file hold the screen only weakly and come back through here. The result is null
// once the screen is gone, so callers test it before use. The cast is needed because weakSelf() is
// kept as a pointer to the base class.
std::shared_ptr<RemoteHomeViewController> lockHome(const Weak& weak) {
  return std::dynamic_pointer_cast<RemoteHomeViewController>(weak.lock());
}

// A text carried in a notification's user info, as a string, a C string or
// a JSON text; anything else is no text.
std::optional<std::string> anyText(const std::any& value) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the three
  // kinds can be tried in turn. The match is on the exact stored type: a string literal put into a
  // std::any arrives as const char*, not as std::string.
  if (const auto* s = std::any_cast<std::string>(&value)) return *s;
  if (const auto* c = std::any_cast<const char*>(&value)) {
    if (*c) return std::string(*c);
    return std::nullopt;
  }
  if (const auto* j = std::any_cast<Json>(&value)) {
    if (j->is_string()) return j->get<std::string>();
  }
  return std::nullopt;
}

// A missing key and a value that is not text give the same empty result, so the title handler sees
// both as "no title" or "no type".
std::optional<std::string> infoText(const platform::Notification& n, const std::string& key) {
  auto it = n.userInfo.find(key);
  if (it == n.userInfo.end()) return std::nullopt;
  return anyText(it->second);
}

// Case-insensitive equality of two ASCII texts.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because std::tolower is undefined for a negative char, which a byte above
    // 0x7f can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The push payload's "type": a JSON number (fractions cut off) or a text
// that begins with an integer after optional blanks and a sign, read the way
// the phone reads it (saturating). Anything else is no type.
std::optional<long long> payloadType(const Json& payload) {
  if (!payload.is_object()) return std::nullopt;
  auto it = payload.find("type");
  if (it == payload.end()) return std::nullopt;
  const Json& type = *it;
  if (type.is_number_integer()) return type.get<long long>();
  if (type.is_number_unsigned()) {
    const auto value = type.get<unsigned long long>();
    return value > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(value);
  }
  if (type.is_number_float()) {
    const double value = type.get<double>();
    // Infinity and NaN are no type, and values beyond the int range are pinned to its ends before
    // the cast, since converting a double that does not fit is undefined. So 2.9 gives 2 and 1e20
    // gives 2147483647.
    if (!std::isfinite(value)) return std::nullopt;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<long long>(value);
  }
  if (!type.is_string()) return std::nullopt;
  const std::string& text = type.get_ref<const std::string&>();
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Growth stops once the value has reached INT_MAX, while the remaining digits are still
    // consumed. The product therefore stays far inside long long: eleven nines stop at 9999999999
    // and are then cut to 2147483647. A text such as " -12abc" gives -12, as reading ends at the
    // first non-digit.
    if (value < INT_MAX) value = value * 10 + (text[i] - '0');
  }
  if (value > INT_MAX) value = INT_MAX;
  return negative ? -value : value;
}

// A web address the system may be given: "http" or "https", "://", a host,
// and no blanks or control characters anywhere.
bool isOpenableWebAddress(const std::string& url) {
  if (!platform::isWebUrl(url)) return false;
  // The loop variable is unsigned so that bytes of 0x80 and above pass. As negative signed chars
  // they would count as below 0x20 and be refused.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  const size_t colon = url.find(':');
  if (url.compare(colon, 3, "://") != 0) return false;
  const size_t start = colon + 3;
  const size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (authority.empty() || authority.front() == ':') return false;
  return true;
}

// Showing an item by notification ends in showRemoteNotification, just as when another screen
// posts it. The item is wrapped as a pointer to the base class even when a derived one was passed
// in, because std::any remembers the exact type put into it.
void postShowRemote(const std::shared_ptr<MVBaseRemote>& item) {
  platform::NotificationCenter::defaultCenter().post(RemoteHomeViewController::kShowRemoteNotification, {},
                                                     {{"remote", std::any(item)}});
}

// The square frame is only a start, as layoutBar places each button. A button made without a title
// keeps its default font and gets a picture or nothing. The font set here is also the one
// layoutBar measures the word with.
ui::ButtonPtr makeBarButton(const std::string& identifier, const std::string& title) {
  auto button = ui::make<ui::Button>(ui::Rect(0, 0, RemoteHomeViewController::kBarHeight,
                                              RemoteHomeViewController::kBarHeight));
  button->setIdentifier(identifier);
  if (!title.empty()) {
    button->setTitle(title);
    button->setTitleColor(ui::Color::whiteColor());
    button->titleLabel()->setFont(ui::Font::system(13));
  }
  return button;
}

// A title of the bar that fits in a smaller font shows whole rather than
// being cut or scrolling; one too long for a line even at the smallest size
// takes two lines, each ending between words, where it fits so; else it
// stays on one line at the smallest size.
void fitInBar(ui::Label& label, double room) {
  using Home = RemoteHomeViewController;
  const std::string& text = label.text();
  double size = Home::kTitleFontSize;
  while (size > Home::kSmallestTitleFontSize && ui::textWidth(text, ui::Font::boldSystem(size)) > room) size -= 1;
  int lines = 1;
  // Still too wide here means that the loop above ended at the smallest size. Two lines are then
  // tried from two points below the full size downwards, and the first size whose lines fit both
  // the width and the bar's height wins. If none does, size and lines keep their values: one line,
  // smallest font.
  if (ui::textWidth(text, ui::Font::boldSystem(size)) > room) {
    for (double twoLines = Home::kTitleFontSize - 2; twoLines >= Home::kSmallestTitleFontSize; twoLines -= 1) {
      const ui::Font font = ui::Font::boldSystem(twoLines);
      const auto taken = ui::linesAtWords(text, font, room);
      if (taken && *taken <= 2 && *taken * font.lineHeight() <= Home::kBarHeight) {
        size = twoLines;
        lines = 2;
        break;
      }
    }
  }
  label.setNumberOfLines(lines);
  label.setFont(ui::Font::boldSystem(size));
}

}  // namespace

RemoteHomeViewController::RemoteHomeViewController() = default;

// The observers are registered under this pointer as their key, so they have to be taken out
// before the address can belong to another object.
RemoteHomeViewController::~RemoteHomeViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string RemoteHomeViewController::sceneStoryboard() const {
  return storyboardName().empty() ? std::string("remote") : storyboardName();
}

// ------------------------------------------------------------------ the scene

void RemoteHomeViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(ui::Color::whiteColor());

  // The content starts right below the bar and clips, so the drawer's panes cannot draw over it.
  // The height is kept from going negative for a screen lower than the bar.
  contentView_ = ui::make<ui::View>(ui::Rect(0, kBarHeight, profile.width, std::max(0.0, profile.height - kBarHeight)));
  contentView_->setIdentifier("contentView");
  contentView_->setClipsToBounds(true);
  root->addSubview(contentView_);

  barView_ = ui::make<ui::View>(ui::Rect(0, 0, profile.width, kBarHeight));
  barView_->setIdentifier("barView");
  barView_->setBackgroundColor(ui::Color::blackColor());
  root->addSubview(barView_);

  leftBarButton_ = makeBarButton("leftBarButton", "");
  scenesBtn_ = makeBarButton("scenesBtn", platform::localized("Scenes"));
  menuBtn_ = makeBarButton("menuBtn", "");
  scanButton_ = makeBarButton("scanButton", platform::localized("Scan"));
  settingsButton_ = makeBarButton("settingsButton", platform::localized("Settings"));
  helpBtn_ = makeBarButton("helpBtn", "?");
  helpBtn_->setTitleColor(ui::Color::redColor());
  helpBtn_->titleLabel()->setFont(ui::Font::boldSystem(17));

  titleLabel_ = ui::make<ui::MarqueeLabel>();
  titleLabel_->setIdentifier("titleLabel");
  titleLabel_->setFont(ui::Font::boldSystem(17));
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);

  sceneLabel_ = ui::make<ui::Label>();
  sceneLabel_->setIdentifier("sceneLabel");
  sceneLabel_->setFont(ui::Font::boldSystem(17));
  sceneLabel_->setTextColor(ui::Color::whiteColor());
  sceneLabel_->setTextAlignment(ui::TextAlignment::Center);

  // The order is also the drawing order. The title and the scene name share a place, as do the
  // menu and scan buttons; setMyToolbarItem decides which one of each pair is hidden.
  for (const ui::ViewPtr& v : std::vector<ui::ViewPtr>{titleLabel_, sceneLabel_, leftBarButton_, scenesBtn_, helpBtn_,
                                                       menuBtn_, scanButton_, settingsButton_}) {
    barView_->addSubview(v);
  }
  setView(root);
  layoutBar();

  Weak weak = weakSelf();
  // The inner closure copies the weak pointer, since bind's own reference ends with this method. A
  // strong pointer would make a cycle: the screen owns the button, the button its action, and the
  // action the screen.
  auto bind = [&weak](const ui::ButtonPtr& button, void (RemoteHomeViewController::*action)()) {
    button->addTarget(ui::control_event::TouchUpInside, [weak, action](ui::Control&) {
      if (auto self = lockHome(weak)) ((*self).*action)();
    });
  };
  bind(leftBarButton_, &RemoteHomeViewController::toggleDrawer);
  bind(scenesBtn_, &RemoteHomeViewController::scenesAction);
  bind(menuBtn_, &RemoteHomeViewController::editMenuAction);
  bind(scanButton_, &RemoteHomeViewController::scanCodeAction);
  bind(settingsButton_, &RemoteHomeViewController::loginAction);
  bind(helpBtn_, &RemoteHomeViewController::helpAction);
}

void RemoteHomeViewController::layoutBar() {
  // The bar does not exist until loadView has built it, and the code below uses all its buttons
  // and labels without further tests.
  if (!barView_) return;
  const double w = barView_->bounds().width();
  const double h = kBarHeight;
  // The buttons that carry a word are 60 points wide (the scan button as
  // wide as the bar is high), or as wide as their word needs in a language
  // that writes it longer (up to a third of the bar).
  auto wordWidth = [w](const ui::ButtonPtr& button, double least) {
    const std::string word = button->titleForState(ui::control_state::Normal);
    const double needed = ui::textWidth(word, button->titleLabel()->font()) + 12;
    // The upper limit is never below the lower one, which std::clamp requires. With a bar of 320
    // and a least width of 60, a word needing 40 gets 60, one needing 80 gets 80 and one needing
    // 150 gets about 106.7. In a bar of 90 the third is only 30, so the limit becomes 60.
    return std::clamp(needed, least, std::max(least, w / 3));
  };
  const double scenes = wordWidth(scenesBtn_, 60);
  const double wide = wordWidth(settingsButton_, 60);
  const double scan = wordWidth(scanButton_, h);
  // Left: the drawer button, then the scenes button; right: the settings
  // button, then the menu button with the scan button in its place; the
  // title (and the scene name in its place) between them.
  leftBarButton_->setFrame(ui::Rect(0, 0, h, h));
  scenesBtn_->setFrame(ui::Rect(h, 0, scenes, h));
  settingsButton_->setFrame(ui::Rect(w - wide, 0, wide, h));
  menuBtn_->setFrame(ui::Rect(w - wide - h, 0, h, h));
  scanButton_->setFrame(ui::Rect(w - wide - scan, 0, scan, h));
  // The scene name stays centred while it fits between the buttons; a longer
  // one takes all the room between them.
  const double sceneLeft = h + scenes;
  const double sceneRight = w - wide - scan;
  // A centred name must clear the wider side on both sides. In a bar of 320 with the left buttons
  // ending at 104 and the right ones starting at 196, the right side takes 124, so 320 - 248
  // leaves 72 centred points. A name wider than that gets the 92 points from 104 to 196 instead,
  // off centre.
  const double centred = std::max(0.0, w - 2 * std::max(sceneLeft, w - sceneRight));
  const bool fitsCentred = ui::textWidth(sceneLabel_->text(), ui::Font::boldSystem(kTitleFontSize)) <= centred;
  const double titleX = fitsCentred ? (w - centred) / 2 : sceneLeft;
  const double titleWidth = fitsCentred ? centred : std::max(0.0, sceneRight - sceneLeft);
  const double help = 30;
  // The title shows while the scenes button is hidden: it takes the room
  // from the drawer button to the menu button, the help button at its end.
  const double titleRoom = std::max(0.0, w - wide - 2 * h);
  // The title gives up the help button's 30 points and a gap of 2. Were the bar 44 high, 320 wide
  // and the settings button 60, the room would be 172: the title runs from 44 to 184, the help
  // button from 186 to 216, where the menu button starts.
  titleLabel_->setFrame(ui::Rect(h, 0, std::max(0.0, titleRoom - help - 2), h));
  helpBtn_->setFrame(ui::Rect(h + titleRoom - help, (h - help) / 2, help, help));
  sceneLabel_->setFrame(ui::Rect(titleX, 0, titleWidth, h));
  fitInBar(*sceneLabel_, titleWidth);
  // This reads the width from the title's bounds, so it has to follow the setting of the title's
  // frame.
  fitTitleFont();
}

void RemoteHomeViewController::fitTitleFont() {
  if (titleLabel_) fitInBar(*titleLabel_, titleLabel_->bounds().width());
}

void RemoteHomeViewController::viewDidLayoutSubviews() {
  const ui::Rect b = view()->bounds();
  barView_->setFrame(ui::Rect(0, 0, b.width(), kBarHeight));
  contentView_->setFrame(ui::Rect(0, kBarHeight, b.width(), std::max(0.0, b.height() - kBarHeight)));
  layoutBar();
  // The test for a loaded view comes first because asking for view() would itself load it.
  if (drawerController_ && drawerController_->isViewLoaded()) {
    drawerController_->view()->setFrame(contentView_->bounds());
  }
}

// The order matters. setup() builds the drawer and the tab container, which showRemote then uses
// without a test, so the last used item can only be shown after it.
void RemoteHomeViewController::viewDidLoad() {
  setup();
  subscribe();
  showLastUsedRemote();
  // The notices come over the network: not before the first frame.
  ui::afterFirstFrame([] { loadNoticesWhenDue(); });
}

void RemoteHomeViewController::viewWillAppear(bool animated) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  // Back with nothing shown after something was added meanwhile (a box
  // added with its "Add" button): the newest item is shown, not the add
  // prompt over a list that is no longer empty.
  if (!isViewLoaded() || !itemsWhenLeft_) return;
  const auto& list = MVDataManager::sharedManager()->remoteList();
  const bool added = list.size() > *itemsWhenLeft_;
  // The count serves one return only; viewWillDisappear takes a new one the next time. On the very
  // first appearance there is none, and the method has already returned. An item that is being
  // shown is left alone even if the list has grown, so leaving with 0 items and coming back with 1
  // shows that one.
  itemsWhenLeft_.reset();
  if (!remote_ && added) {
    showRemote(list.back());
    setMyToolbarItem();
  }
}

void RemoteHomeViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Remembered for viewWillAppear, which compares it with the list's size on return to find out
  // whether something was added in between.
  itemsWhenLeft_ = MVDataManager::sharedManager()->remoteList().size();
}

void RemoteHomeViewController::subscribe() {
  // A second registration would make every notification run its handler twice.
  if (subscribed_) return;
  subscribed_ = true;
  auto& center = platform::NotificationCenter::defaultCenter();
  Weak weak = weakSelf();
  center.addObserver(this, kPushMessageNotification, [weak](const platform::Notification& n) {
    auto self = lockHome(weak);
    if (!self) return;
    auto it = n.userInfo.find("data");
    if (it == n.userInfo.end()) return;
    // Only a parsed Json object stored as such is taken. A payload handed over as plain text fails
    // the cast and is dropped without a word.
    if (const auto* payload = std::any_cast<Json>(&it->second)) self->onReceiveRemotePushMessage(*payload);
  });
  center.addObserver(this, kUpdateTitleNotification, [weak](const platform::Notification& n) {
    if (auto self = lockHome(weak)) self->updateTitleNotification(infoText(n, "type"), infoText(n, "title"));
  });
  center.addObserver(this, kShowRemoteNotification, [weak](const platform::Notification& n) {
    auto self = lockHome(weak);
    if (!self) return;
    auto it = n.userInfo.find("remote");
    // A notification without a "remote" entry is not ignored: it passes null on, and showRemote
    // answers that with the empty remote tab.
    self->showRemoteNotification(it == n.userInfo.end() ? nullptr : remoteItemFromAny(it->second));
  });
  center.addObserver(this, kUpdateTitleNotification, [weak](const platform::Notification&) {
    if (auto self = lockHome(weak)) self->insertAudioHandler();
  });
}

// ------------------------------------------------------------------ setup

void RemoteHomeViewController::setup() {
  if (!isViewLoaded()) {
    view();  // loading the view runs setup
    return;
  }
  // An existing drawer controller is the mark that setup has been done, so a repeated call changes
  // nothing.
  if (drawerController_) return;
  remoteList_ = ui::Storyboard::instantiate(sceneStoryboard(), "remote_list");
  hmSegmentedControlViewController_ = ui::make<ui::HMSegmentedControlViewController>();
  drawerController_ = ui::make<ui::DrawerController>(hmSegmentedControlViewController_, remoteList_);

  // The usual order for a contained screen: adopted as a child first, then its view placed, then
  // told that the move is complete.
  addChildViewController(drawerController_);
  ui::ViewPtr drawerView = drawerController_->view();
  drawerView->setFrame(contentView_->bounds());
  contentView_->addSubview(drawerView);
  drawerController_->didMoveToParentViewController(this);

  drawerController_->setShouldStretchDrawer(false);
  // On a screen 320 points wide the drawer opens to 224. setMyToolbarItem compares the visible
  // width with this same maximum to tell whether the drawer is open.
  drawerController_->setMaximumLeftDrawerWidth(0.7 * platform::deviceProfile().width);
  drawerController_->setOpenDrawerGestureModeMask(ui::drawer_gesture::PanningCenterView |
                                                  ui::drawer_gesture::BezelPanningCenterView);
  drawerController_->setCloseDrawerGestureModeMask(ui::drawer_gesture::PanningCenterView |
                                                   ui::drawer_gesture::BezelPanningCenterView |
                                                   ui::drawer_gesture::TapCenterView);
  Weak weak = weakSelf();
  // A drag can end with the drawer open or closed, so the bar is brought in line once the gesture
  // is over. toggleDrawer does the same for the button.
  drawerController_->setGestureCompletionBlock([weak](ui::DrawerController&) {
    if (auto self = lockHome(weak)) self->setMyToolbarItem();
  });
  // While the remote's keys are being laid out, a drag moves keys only.
  drawerController_->setShouldOpenByGesture([weak] {
    auto self = lockHome(weak);
    // Dragging is refused in one case only: the selected tab is a RemoteShowViewController whose
    // keys are being edited. When the screen is gone or another kind of tab is selected, the
    // drawer may open.
    if (!self || !self->hmSegmentedControlViewController_) return true;
    auto shown = std::dynamic_pointer_cast<RemoteShowViewController>(
        self->hmSegmentedControlViewController_->selectedViewController());
    return !shown || !shown->isEnableEdit();
  });
  drawerController_->setDrawerVisualStateBlock([weak](ui::DrawerController&, double fraction) {
    auto self = lockHome(weak);
    if (!self) return;
    // The title and help button fade out as the scene name fades in: at a fraction of 0.25 they
    // stand at 0.75 and 0.25. This touches only the alpha; the hidden flags are set apart from it,
    // in updateTitle and setMyToolbarItem.
    self->titleLabel_->setAlpha(1 - fraction);
    self->sceneLabel_->setAlpha(fraction);
    self->helpBtn_->setAlpha(1 - fraction);
  });

  // A long name rests at its start (cut with "…") before it scrolls to its end.
  titleLabel_->setMarqueeType(ui::MarqueeLabel::kTypeLeftRight);
  titleLabel_->setRate(40);
  titleLabel_->setTextColor(ui::Color::whiteColor());

  sceneLabel_->setHidden(true);
  scanButton_->setHidden(true);
  scenesBtn_->setHidden(true);
  auto scene = MVDataManager::sharedManager()->curScene();
  // There may be no current scene, which leaves the name empty. The layout has to follow, because
  // the scene label's frame and font depend on the length of its text.
  sceneLabel_->setText(scene ? scene->localeName() : std::string());
  layoutBar();
  setLeftBarImage(kMenuImage);
  setMenuImage(kMenuSmallImage);
}

// ------------------------------------------------------------------ the shown item

void RemoteHomeViewController::showLastUsedRemote() {
  auto store = MVDataManager::sharedManager();
  auto& defaults = platform::UserDefaults::standard();
  std::shared_ptr<MVBaseRemote> found;
  std::optional<std::string> lastId;
  // showRemote keeps a JSON null under this key when the item has no id to remember, so anything
  // but a string counts as no saved id.
  if (auto stored = defaults.objectForKey(kLastUseRemoteIdKey); stored && stored->is_string()) {
    lastId = stored->get<std::string>();
  }
  const auto& list = store->remoteList();
  // One key serves two kinds of id: a remote is found by its _id and a box by its _mac. Other
  // kinds of item in the list are passed over. An empty id is not searched for, as it could match
  // an item whose own id is empty.
  if (lastId && !lastId->empty()) {
    for (const auto& item : list) {
      if (auto remote = std::dynamic_pointer_cast<MVRemote>(item)) {
        if (remote->_id && equalsIgnoringCase(*remote->_id, *lastId)) {
          found = item;
          break;
        }
      } else if (auto box = std::dynamic_pointer_cast<MVOttRemote>(item)) {
        if (box->_mac && equalsIgnoringCase(*box->_mac, *lastId)) {
          found = item;
          break;
        }
      }
    }
  }
  // A saved id that names nothing of this scene (a remote of another scene,
  // one deleted since), or none (a hub was shown last), gives way to the
  // first item of the drawer's list: a stored hub, else the scene's first
  // item. Something stored stays in sight rather than the add prompt.
  if (!found) {
    auto hubs = store->getMVManagerList();
    if (!hubs.empty()) {
      found = hubs.front();
    } else if (!list.empty()) {
      found = list.front();
    }
  }

  // With no hub and no item, found is still null here, and showRemote puts up the empty remote
  // tab.
  showRemote(found);
  setMyToolbarItem();
  openAddRemoteOnce();

  // On a pad the same item is posted once more after the delay, and showRemote runs again for it
  // through the notification. The closure holds the item itself, so it stays alive until then even
  // if the store drops it.
  if (found && platform::deviceProfile().isPad()) {
    platform::mainQueue().after(kPadRepeatDelayMs, [found] { postShowRemote(found); });
  }
}

void RemoteHomeViewController::openAddRemoteOnce() {
  if (platform::UserDefaults::standard().boolForKey(kAutoOpenAddRemoteKey)) return;
  // Pushed once the navigation stack has settled: the screen may be loading
  // inside a transition of the stack that holds it.
  Weak weak = weakSelf();
  platform::mainQueue().async([weak] {
    auto self = lockHome(weak);
    if (!self) return;
    auto& defaults = platform::UserDefaults::standard();
    // Asked again because this runs later: two calls may both have passed the first test before
    // either task ran, and the second must not push another screen.
    if (defaults.boolForKey(kAutoOpenAddRemoteKey)) return;
    auto nav = self->navigationControllerPtr();
    // Without a navigation stack the mark is not set, so the next showing of the last used item
    // tries again. That is why this test comes before the write.
    if (!nav) return;
    if (!defaults.setBool(kAutoOpenAddRemoteKey, true)) {
      // Silence is right: the application's own mark that the add screen was
      // opened once; at worst it opens once more at the next start.
    }
    nav->push(ui::Storyboard::instantiate(self->sceneStoryboard(), "add_remote"), true);
  });
}

void RemoteHomeViewController::showRemote(std::shared_ptr<MVBaseRemote> item) {
  // This makes sure that the view is loaded, and with it the drawer and the tab container. On a
  // first call that also shows the last used item, which the rest of this method then replaces.
  view();
  if (drawerController_) drawerController_->closeDrawer(true);
  auto store = MVDataManager::sharedManager();
  // Set before updateTitle, which reads remote_ to choose the bar's text.
  remote_ = item;
  store->setCurRemote(item);
  updateTitle();
  setMenuImage(kMenuSmallImage);

  std::vector<ui::ViewControllerPtr> tabs;
  std::vector<std::string> titles;
  std::shared_ptr<RemoteShowViewController> remoteTab;
  bool banner = true;

  // At most one of the four pointers is set, as each cast is tried only when those before it
  // failed. For a null item all four stay null, so it takes the last branch below, the same as an
  // item of an unknown kind.
  auto remote = std::dynamic_pointer_cast<MVRemote>(item);
  auto box = remote ? nullptr : std::dynamic_pointer_cast<MVOttRemote>(item);
  auto socket = (remote || box) ? nullptr : std::dynamic_pointer_cast<MVWiFiSocketOutlet>(item);
  auto hub = (remote || box || socket) ? nullptr : std::dynamic_pointer_cast<MVManager>(item);

  if (remote) {
    remoteTab = ui::make<RemoteShowViewController>();
    tabs.push_back(remoteTab);
    titles.push_back(platform::localized("红外遥控"));
    auto machine = remote->machine();
    // A remote without a machine counts as type 0 and gets the single tab. Types 5 and 10 get a
    // second tab for live television, but only while curLang() is 0; the provider settings are
    // reset before that tab is created.
    const int32_t type = machine ? machine->_machineType : 0;
    if ((type == 5 || type == 10) && store->curLang() == 0) {
      store->resetProviderConfig();
      tabs.push_back(ui::Storyboard::instantiate("TV", "stationCollection"));
      titles.push_back(platform::localized("电视直播"));
    }
  } else if (box) {
    tabs.push_back(ui::Storyboard::instantiate("box", "boxRemote"));
    titles.push_back(platform::localized("遥控"));
    tabs.push_back(ui::Storyboard::instantiate("TV", "ppp"));
    titles.push_back(platform::localized("视频点播"));
  } else if (socket) {
    tabs.push_back(ui::make<SocketViewController>());
    titles.push_back("");
    setMenuImage(kSocketMenuImage);
  } else if (hub) {
    tabs.push_back(ui::make<MVManagerViewController>());
    titles.push_back("");
  } else {
    remoteTab = ui::make<RemoteShowViewController>();
    tabs.push_back(remoteTab);
    titles.push_back(platform::localized("遥控"));
    banner = false;
  }
  if (banner) showNoticeMessage();

  // The container keeps this callback, so a strong pointer to it would keep it alive for ever. The
  // tabs are moved away here; remoteTab is a pointer of its own and can still be used below.
  std::weak_ptr<ui::HMSegmentedControlViewController> weakContainer = hmSegmentedControlViewController_;
  Weak weakHome = weakSelf();
  hmSegmentedControlViewController_->setViewControllers(std::move(tabs), std::move(titles), [weakContainer, weakHome](int) {
    auto container = weakContainer.lock();
    if (container && container->isViewLoaded()) container->view()->setNeedsLayout();
    if (auto self = lockHome(weakHome)) self->updateMenuButton();
  });

  // The remote shown is the one the next start shows first.
  Json lastUsed;
  // lastUsed begins as JSON null and stays so for a hub, a socket, no item, a remote without _id
  // or a box without _mac. The next start then finds no saved id and falls back to the first hub
  // or item.
  if (remote) {
    const std::string now = MVNetUtil::currentDateTime();
    // The use is held in memory only once stored (a full or read-only data
    // folder is said by the store).
    if (!remote->_id || store->updateRemote(*remote->_id, "lastUseTime", now)) remote->_lastUseTime = now;
    remoteTab->showRemote(remote);
    if (remote->_id) lastUsed = *remote->_id;
  } else if (box) {
    // Unlike a remote's, a box's time of use is set on the object alone; nothing is written to the
    // store here.
    box->_lastUseTime = MVNetUtil::currentDateTime();
    if (box->_mac) lastUsed = *box->_mac;
  } else {
    if (remoteTab) remoteTab->showRemote(nullptr);
  }
  // Refused: said here, with the folder's reason (the next start shows the
  // remote last kept).
  if (store && !store->storeSetting(kLastUseRemoteIdKey, lastUsed))
    MVDataManager::showToast(store->lastWriteFaultText(), ui::stackHost(*this));
  // Asked once more now that the remote tab has been given its remote, so hasMenu() is read in the
  // final state and not in that of an empty tab.
  updateMenuButton();
}

void RemoteHomeViewController::updateMenuButton() {
  auto selected = hmSegmentedControlViewController_ ? hmSegmentedControlViewController_->selectedViewController() : nullptr;
  // Tabs offer a menu by implementing ShowMenuHandler. With no tab selected the cast of a null
  // pointer gives null, and the button is disabled just as for a tab without a menu.
  auto* handler = dynamic_cast<ui::ShowMenuHandler*>(selected.get());
  menuBtn_->setEnabled(handler && handler->hasMenu());
}

void RemoteHomeViewController::updateTitle() {
  view();
  // A box is tested first because its name is shown whether or not an emitter is connected. For
  // other items a missing connection takes the title over, in red and with the help button beside
  // it.
  if (auto box = std::dynamic_pointer_cast<MVOttRemote>(remote_)) {
    setTitleText(box->localeName(), false);
    return;
  }
  if (!MVDataManager::sharedManager()->isConnected()) {
    setTitleText(platform::localized("Device Not Connected"), true);
    helpBtn_->setHidden(false);
  } else {
    setTitleText(remote_ ? remote_->localeName() : std::string(), false);
    helpBtn_->setHidden(true);
  }
}

void RemoteHomeViewController::setTitleText(const std::string& text, bool red) {
  titleLabel_->setTextColor(red ? ui::Color::redColor() : ui::Color::whiteColor());
  titleLabel_->setText(text);
  // The font depends on the text, so it is chosen anew each time. Otherwise a short name would
  // keep the small font, or the two lines, of the long one before it.
  fitTitleFont();
}


void RemoteHomeViewController::setLeftBarImage(const std::string& name) {
  leftImageName_ = name;
  leftBarButton_->setImage(ui::Image::named(name));
}

void RemoteHomeViewController::setMenuImage(const std::string& name) {
  menuImageName_ = name;
  menuBtn_->setImage(ui::Image::named(name));
}

void RemoteHomeViewController::setMyToolbarItem() {
  view();
  if (!drawerController_) return;
  // Only a fully open drawer counts as open, with a small tolerance because the widths are
  // doubles. With a maximum of 224, a visible width of 224 shows the scene controls and one of 100
  // still shows the menu button.
  const bool open =
      std::abs(drawerController_->visibleLeftDrawerWidth() - drawerController_->maximumLeftDrawerWidth()) < 1e-6;
  sceneLabel_->setHidden(!open);
  menuBtn_->setHidden(open);
  scenesBtn_->setHidden(!open);
  scanButton_->setHidden(!open);
  setLeftBarImage(open ? kBackImage : kMenuImage);
}

void RemoteHomeViewController::showNoticeMessage() {
  auto seam = noticeMessageSeam();
  if (!seam) return;
  // Without a notice service or a notice of the banner type, nothing is shown and the item appears
  // as usual.
  auto notice = seam->getRandomNoticeMessageOfType(kBannerNoticeType);
  if (!notice) return;
  Weak weak = weakSelf();
  std::weak_ptr<NoticeMessageSeam> weakSeam = seam;
  seam->show(
      notice,
      [weakSeam, notice] {
        if (auto s = weakSeam.lock()) s->deleteNoticeMessage(notice);
      },
      [weak, weakSeam, notice] {
        // Both answers delete the notice, so it is not drawn again. Here it is deleted before the
        // screen is looked for, and so goes even when the screen has closed. The page still has
        // its message, since the closure holds the notice.
        if (auto s = weakSeam.lock()) s->deleteNoticeMessage(notice);
        auto self = lockHome(weak);
        if (!self) return;
        auto page = ui::make<ADViewController>();
        page->setMessage(notice);
        self->pushScreen(page);
      });
}

void RemoteHomeViewController::loadNoticesWhenDue() {
  auto& defaults = platform::UserDefaults::standard();
  // No stored time, as on a first start, counts as due. The loaded list is not used here; the
  // completion only stores the time.
  const auto last = defaults.dateForKey(kNoticeTimeKey);
  if (last && app::isToday(*last)) return;
  // The completion stores the time whatever the outcome, so a failed load
  // also waits for the next day.
  MVDoVavClient::sharedClient().loadNoticeMessage([](int32_t, const MVDoVavClient::List<MVNoticeMessage>&) {
    auto& store = platform::UserDefaults::standard();
    if (!store.setDate(kNoticeTimeKey, platform::currentClock()->now())) {
      // Silence is right: the application's own time of the last notice load; it
      // loads again at the next start at worst.
    }
  });
}

// ------------------------------------------------------------------ notifications

void RemoteHomeViewController::onReceiveRemotePushMessage(const Json& payload) {
  const auto type = payloadType(payload);
  // A payload without a readable type is dropped, as is an unknown number in the switch below. A
  // type sent as the text "2" works like the number 2.
  if (!type) return;
  Weak weak = weakSelf();
  switch (*type) {
    case 1:
      platform::mainQueue().after(kPushActionDelayMs, [weak] {
        auto self = lockHome(weak);
        if (!self) return;
        // The stack goes back to this screen first; otherwise the socket would be shown beneath
        // whatever screen was pushed on top. The outlet posted next is a new, empty one and not an
        // item from the store's list, and showRemote gives it the socket tab.
        if (auto nav = self->navigationControllerPtr()) nav->popToRoot(true);
        postShowRemote(std::make_shared<MVWiFiSocketOutlet>());
      });
      break;
    case 2: {
      auto it = payload.find("url");
      if (it == payload.end() || !it->is_string()) return;
      const std::string url = it->get<std::string>();
      // The address comes from outside the application, so anything other than a plain web address
      // with a host is ignored rather than handed to the system.
      if (isOpenableWebAddress(url)) ui::openInBrowser(url);
      break;
    }
    case 3:
      platform::mainQueue().after(kPushActionDelayMs, [weak] {
        auto self = lockHome(weak);
        if (!self) return;
        auto page = ui::make<ADViewController>();
        page->setType(2);
        self->pushScreen(page);
      });
      break;
    default:
      break;
  }
}

void RemoteHomeViewController::updateTitleNotification(const std::optional<std::string>& type,
                                                       const std::optional<std::string>& title) {
  // Before the view is loaded there are no labels to write to. Nothing is lost by returning, since
  // loading sets the title and the scene name from the store.
  if (!type || !isViewLoaded()) return;
  if (*type == "remote") {
    // While nothing is connected, a remote's name must not replace "Device Not Connected" in the
    // bar.
    if (!MVDataManager::sharedManager()->isConnected()) return;
    if (title) {
      setTitleText(*title, false);
      helpBtn_->setHidden(true);
    } else {
      setTitleText(platform::localized("Device Not Connected"), true);
      helpBtn_->setHidden(false);
    }
  } else if (*type == "scene") {
    sceneLabel_->setText(title.value_or(std::string()));
    // Setting the text is not enough: whether the name is centred, and in which font, is worked
    // out from its width in layoutBar.
    layoutBar();
  } else if (*type == "wifiBox") {
    setTitleText(title.value_or(std::string()), false);
  } else if (*type == "openBoxFail") {
    setTitleText(title.value_or(std::string()), true);
  } else if (*type == "emitter") {
    // The emitter the bar named has gone: it names what is in use now.
    updateTitle();
  }
}

void RemoteHomeViewController::showRemoteNotification(std::shared_ptr<MVBaseRemote> item) {
  showRemote(std::move(item));
  // showRemote closes the drawer, so the bar has to go back from the scene controls to the menu
  // button.
  setMyToolbarItem();
}

void RemoteHomeViewController::insertAudioHandler() {
  // Takes down the popup that helpAction left in demoView_. One already closed by the user is left
  // as it is, and the next helpAction replaces it.
  if (demoView_ && demoView_->isShown()) {
    demoView_->dismiss();
    demoView_.reset();
  }
}

// ------------------------------------------------------------------ actions

void RemoteHomeViewController::pushScreen(const ui::ViewControllerPtr& controller) {
  if (auto nav = navigationControllerPtr()) nav->push(controller, true);
}

void RemoteHomeViewController::toggleDrawer() {
  if (!drawerController_) return;
  Weak weak = weakSelf();
  // The bar is updated when the animation has ended, because setMyToolbarItem measures the
  // drawer's visible width and would read a half-open drawer as closed.
  drawerController_->toggleLeftDrawer(true, [weak](bool) {
    if (auto self = lockHome(weak)) self->setMyToolbarItem();
  });
}

void RemoteHomeViewController::scenesAction() {
  // The list is kept as a plain screen from the storyboard, so it is cast back to its own type;
  // should it be of another type, the button does nothing.
  if (auto list = std::dynamic_pointer_cast<RemoteListViewController>(remoteList_)) list->sceneAction();
}

void RemoteHomeViewController::editMenuAction() {
  if (!hmSegmentedControlViewController_) return;
  auto selected = hmSegmentedControlViewController_->selectedViewController();
  if (auto* handler = dynamic_cast<ui::ShowMenuHandler*>(selected.get())) handler->showMenuHandler();
}

void RemoteHomeViewController::loginAction() { pushScreen(ui::Storyboard::instantiate("more", "more")); }

void RemoteHomeViewController::scanCodeAction() {
  auto user = MVDataManager::sharedManager()->curUser();
  // Scanning needs a logged-in user: no user, or one without a valid id, leads to the login page
  // instead.
  if (user && user->hasValidUserId()) {
    pushScreen(ui::Storyboard::make("ScanCodeViewController"));
  } else {
    pushScreen(ui::Storyboard::instantiate("more", "login_needed"));
  }
}

void RemoteHomeViewController::helpAction() {
  Weak weak = weakSelf();
  // The closure is copied into both blocks because they run after this method has returned. The
  // tap is reported before the screen is looked for, so it is counted even if the screen has gone
  // by then.
  auto demo = [weak](int32_t type, const char* label, const char* eventId) {
    platform::analytics()->event("体验点击", label, eventId);
    auto self = lockHome(weak);
    if (!self) return;
    auto page = ui::make<ADViewController>();
    page->setType(type);
    self->pushScreen(page);
  };
  // The popup is kept in demoView_ so that insertAudioHandler can dismiss it later.
  demoView_ = MVPopupDemoView::alertWithAudioDemoBlock(
      [demo] { demo(0, "无红外提醒弹窗“音频配件”", "demo_click_noir_audio"); },
      [demo] { demo(2, "无红外提醒弹窗“插座”", "demo_click_noir_socket"); });
}
