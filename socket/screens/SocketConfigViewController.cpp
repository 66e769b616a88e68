// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketConfigViewController.h"

#include <algorithm>
#include <cmath>

#include "account/screens/AccountForm.h"
#include "net/MVNetUtil.h"
#include "net/MVWebService.h"
#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "platform/UrlOpener.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Font.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/JSPopupView.h"
#include "ui/widgets/JSRingView.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace form = account::form;

namespace {

// The same string registers the observer in viewWillAppear and removes it in viewWillDisappear, so
// both must keep using this constant. Whoever posts it makes the screen read the machine's network
// again.
constexpr const char* kUpdateWiFiInfo = "UpdateConnectWiFiInfo";
constexpr double kToastSeconds = 2;
constexpr double kMargin = 20;
// Also the height of the main buttons and the side of the two square buttons inside the Wi-Fi name
// field, so a change here moves the rows of several pages.
constexpr double kFieldHeight = 44;

// A function-local static is built on first use, so the factory exists whenever a caller reaches
// it. It starts out empty, and startConfig then takes the default environment.
SocketConfigViewController::EnvironmentFactory& environmentFactory() {
  static SocketConfigViewController::EnvironmentFactory factory;
  return factory;
}

// Gives null when the screen is gone or is of another class. Callbacks capture the weak pointer
// and go through here, because a strong one held by the screen's own buttons would keep the screen
// alive.
std::shared_ptr<SocketConfigViewController> lockConfig(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<SocketConfigViewController>(weak.lock());
}

// Matches the prefix anywhere in the name and serves colours and hints. The start of the steps is
// decided by the stricter test in setConfigProgress, which wants the prefix at the very beginning.
bool holdsSocketName(const std::string& name) { return name.find(SocketProvisioning::kAccessPointPrefix) != std::string::npos; }

// Zero lines stands for no limit, so a long translation wraps; one-line captions set the limit to
// 1 afterwards. Without an identifier the label keeps the one it was made with.
std::shared_ptr<ui::Label> textLabel(const std::string& text, double size, const std::string& identifier = {}) {
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setText(text);
  label->setFont(ui::Font::system(size));
  label->setNumberOfLines(0);
  label->setTextColor(ui::Color::darkGrayColor());
  if (!identifier.empty()) label->setIdentifier(identifier);
  return label;
}

// The width a caption's words take, at least the 70 points the layout gave
// it first, with a little room before the value after it.
double captionWidth(const ui::Label& caption) {
  // Words 61.2 points wide give 62 + 4 = 66, so the minimum of 70 wins; words 80.3 wide give 81 +
  // 4 = 85. Rounding up keeps the last letter from being cut.
  return std::max(70.0, std::ceil(ui::textWidth(caption.text(), caption.font())) + 4);
}

// The code matters for password retrieval alone; any other request type gets the one login
// message, whatever its code.
std::string failureText(int64_t requestType, int64_t code) {
  return platform::localized(requestType == MVWebService::kRetrievePassword ? form::retrievalFailure(code)
                                                                             : form::kLoginFailed);
}

// Replaces the top of the stack with `next`.
void replaceTop(ui::ViewController& current, const ui::ViewControllerPtr& next) {
  // `current` serves to find the navigation controller, and what is dropped is whatever lies on
  // top, so the caller must be the top screen. The stack is copied, changed and set back in one
  // go. The change may release the caller, which is why callers do this as their last step.
  auto* navigation = current.navigationController();
  if (!navigation) return;
  auto stack = navigation->viewControllers();
  if (!stack.empty()) stack.pop_back();
  stack.push_back(next);
  navigation->setViewControllers(stack, true);
}

}  // namespace

// The text fields' delegate: Return moves on to the page's next field, and
// in its last field does what the page's button does (logs in, takes the
// network); in the retrieval pop-up it presses "OK". The Wi-Fi name comes
// from the machine's network or the picker and can be typed over: a desktop
// is often not on the network the socket should join.
class SocketConfigViewController::Fields : public ui::TextFieldDelegate {
 public:
  explicit Fields(SocketConfigViewController& owner) : owner_(owner) {}
  // Compares addresses to learn which field was returned from. A pop-up field with no pop-up, or
  // an unknown field, just gives up the focus. False is returned in each case, since the action
  // has been taken here.
  bool textFieldShouldReturn(ui::TextField& field) override {
    if (&field == owner_.emailField_.get()) {
      owner_.pwdField_->takeFocusAsTapped();
    } else if (&field == owner_.wifiNameField_.get()) {
      owner_.wifiPwdField_->takeFocusAsTapped();
    } else if (&field == owner_.pwdField_.get()) {
      owner_.userLogin();
    } else if (&field == owner_.wifiPwdField_.get()) {
      owner_.setWiFiInfo();
    } else if (&field == owner_.findPasswordField_.get() && owner_.passwordPopup_) {
      // The local copy keeps the pop-up alive through the press, even if the handler it runs leads
      // to passwordPopup_ being replaced. Index 1 goes down the same path in the handler as a
      // click on that button.
      auto popup = owner_.passwordPopup_;
      popup->buttonPressed(1);
    } else {
      field.resignFirstResponder();
    }
    return false;
  }

 private:
  // A plain back reference without ownership: the screen creates this delegate in its constructor
  // and keeps it in fields_.
  SocketConfigViewController& owner_;
};

// The factory is shared by all screens of the process and read when startConfig runs, so it has to
// be set before the flow reaches the steps. An empty one brings the default environment back.
void SocketConfigViewController::setEnvironmentFactoryForTesting(EnvironmentFactory factory) {
  environmentFactory() = std::move(factory);
}

SocketConfigViewController::SocketConfigViewController() { fields_ = std::make_shared<Fields>(*this); }

// The notification center was given the raw `this`, so the registration must not outlive the
// object. Removing without a name covers whatever this screen registered. The steps may already
// have been stopped by viewDidDisappear or btnCancel, so stop() has to bear being called again.
SocketConfigViewController::~SocketConfigViewController() {
  if (provisioning_) provisioning_->stop();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void SocketConfigViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  scrollView_ = ui::make<ui::ScrollView>(root->bounds());
  scrollView_->setIdentifier("configPages");
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  // The pages change by the flow, not by a finger.
  scrollView_->setScrollEnabled(false);
  // Has no size yet; viewDidLayoutSubviews makes it as wide as all pages side by side once the
  // bounds are known.
  contentView_ = ui::make<ui::View>(ui::Rect{});
  scrollView_->addSubview(contentView_);
  root->addSubview(scrollView_);
  setView(root);
}

void SocketConfigViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  navigationItem().setTitle(platform::localized("Morvek Smart Socket"));
  auto weak = weakSelf();
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Cancel, [weak](ui::BarButtonItem&) {
        if (auto self = lockConfig(weak)) self->btnCancel();
      }));
  setUp();
}

void SocketConfigViewController::setUp() {
  buildPages();
  // Read once, when the view loads, and kept as the home network to offer on the Wi-Fi page. Later
  // the machine may join the socket's network, so currentNetworkName asks afresh instead of using
  // this value. Without an SSID string, ssid_ stays empty.
  if (auto info = MVNetUtil::getCurrentNetworkInfo(); info && (*info)["SSID"].is_string())
    ssid_ = (*info)["SSID"].get<std::string>();
}

// Creates the views without frames. viewDidLayoutSubviews finds the ones on pages 0, 1, 2 and 4 by
// their position among the page's subviews, so the order of the addSubview calls is a contract:
// adding, removing or moving a view here means changing the indices there.
void SocketConfigViewController::buildPages() {
  auto weak = weakSelf();
  for (int i = 0; i < kPages; ++i) {
    auto page = ui::make<ui::View>(ui::Rect{});
    page->setIdentifier("configPage" + std::to_string(i));
    contentView_->addSubview(page);
    pages_.push_back(page);
  }
  // ---- page 0: the account
  emailField_ = form::field("Email", "emailField", ui::TextField::ReturnKey::Done);
  emailField_->setKeyboardType(ui::TextField::KeyboardType::EmailAddress);
  pwdField_ = form::field("Password", "passwordField", ui::TextField::ReturnKey::Done, true);
  auto login = form::mainButton("Login", "loginButton");
  login->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockConfig(weak)) self->userLogin();
  });
  auto forget = form::linkButton("Forgot password?", "forgetButton");
  forget->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockConfig(weak)) self->forgetPassword();
  });
  auto signUp = form::linkButton("Register", "registerButton");
  signUp->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockConfig(weak)) self->registerAction();
  });
  // Layout positions: 0 and 1 are the fields, 2 the login button, 3 and 4 the pair of links.
  for (const auto& v : std::vector<ui::ViewPtr>{emailField_, pwdField_, login, forget, signUp}) pages_[0]->addSubview(v);

  // ---- page 1: the home Wi-Fi
  auto wifiCaption = textLabel(platform::localized("请输入家中WiFi的名称和密码"), 15);
  firstWiFiLabel_ = textLabel("", 13, "firstWiFiLabel");
  wifiNameField_ = form::field("WiFi", "wifiNameField", ui::TextField::ReturnKey::Done);
  wifiPwdField_ = form::field("Password", "wifiPasswordField", ui::TextField::ReturnKey::Done, true);
  auto pick = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  pick->setImage(ui::Image::named("img_arraw_down.png"));
  pick->setIdentifier("wifiPickButton");
  auto signal = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  signal->setImage(ui::Image::named("img_wifiplug_wifi_strengthen_on.png"));
  signal->setIdentifier("wifiSignalButton");
  // The arrow and the signal picture do the same thing: both open the picker of known networks.
  for (const auto& b : {pick, signal}) {
    b->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
      if (auto self = lockConfig(weak)) self->selectWiFiName();
    });
  }
  auto next = form::mainButton("Next", "wifiNextButton");
  next->setTitle(platform::localized("下一步"));
  next->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockConfig(weak)) self->setWiFiInfo();
  });
  for (const auto& v : std::vector<ui::ViewPtr>{wifiCaption, firstWiFiLabel_, wifiNameField_, wifiPwdField_, next})
    pages_[1]->addSubview(v);
  // Added after the name field so that they lie above it and get the taps at its right end. The
  // signal picture becomes subview 5 and the arrow subview 6, which the layout relies on.
  pages_[1]->addSubview(signal);
  pages_[1]->addSubview(pick);

  // ---- page 2: the socket's access point
  auto joinHint = textLabel(
      platform::localized("请长按插座电源键复位，然后在系统设置中连接名称以“MorVek_Socket”开头的WiFi，再回到本页面"),
      14);
  currWiFiLabel_ = textLabel(platform::localized("当前WiFi:"), 15, "currWiFiLabel");
  currWiFiLabel_->setNumberOfLines(1);
  currWiFiNameLabel_ = textLabel("", 15, "currWiFiName");
  currWiFiNameLabel_->setNumberOfLines(1);
  connectSocketImage_ = ui::make<ui::ImageView>(ui::Image::named("img_wifiplug_desc_search.png"));
  connectSocketImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  // Interaction must be on for the tap recognizer below to receive touches; the tap does the same
  // as the button under the picture.
  connectSocketImage_->setUserInteractionEnabled(true);
  connectSocketImage_->setIdentifier("connectSocketImage");
  connectSocketImage_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = lockConfig(weak)) self->openSystemWifiManager();
  }));
  auto change = form::mainButton("Change WiFi", "changeWiFiButton");
  change->setTitle(platform::localized("去连接插座WiFi"));
  // A language that writes it wider than the button shrinks it a little.
  change->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  change->titleLabel()->setMinimumScaleFactor(0.75);
  change->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockConfig(weak)) self->changeWiFiAction();
  });
  for (const auto& v : std::vector<ui::ViewPtr>{joinHint, currWiFiLabel_, currWiFiNameLabel_, connectSocketImage_, change})
    pages_[2]->addSubview(v);

  // ---- page 3: the four steps
  scanBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  scanBtn_->setImage(ui::Image::named("img_wifiplug_desc_search.png"));
  scanBtn_->setIdentifier("scanButton");
  pages_[3]->addSubview(scanBtn_);
  probeImage_ = ui::make<ui::ImageView>(ui::Image::named("img_wifi_probing.png"));
  probeImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  probeImage_->setHidden(true);
  probeImage_->setIdentifier("probeImage");
  pages_[3]->addSubview(probeImage_);
  const std::string steps[] = {platform::localized("1.查找插座"), platform::localized("2.发送WiFi信息给插座"),
                               platform::localized("3.等待插座连接家中WiFi"), platform::localized("4.绑定插座到账号"),
                               platform::localized("配置完成")};
  // Labels and marks are made in pairs and share an index, which the layout uses for both. The
  // first four rows belong to steps 1 to 4 of the provisioning; the fifth is the closing line,
  // ticked by onFinished.
  for (int i = 0; i < 5; ++i) {
    auto label = textLabel(steps[i], 15);
    stepLabels_.push_back(label);
    pages_[3]->addSubview(label);
    auto mark = textLabel("✓", 18, "doneMark" + std::to_string(i));
    mark->setTextColor(ui::Color::fromRGB255(41, 160, 48));
    mark->setHidden(true);
    doneMarks_.push_back(mark);
    pages_[3]->addSubview(mark);
  }

  // ---- page 4: the failure
  auto failed = textLabel(platform::localized("配置失败"), 18);
  errorWiFiLabel_ = textLabel(platform::localized("当前WiFi:"), 15, "errorWiFiLabel");
  errorWiFiLabel_->setNumberOfLines(1);
  errorWiFiNameLabel_ = textLabel("", 15, "errorWiFiName");
  errorWiFiNameLabel_->setNumberOfLines(1);
  errorLabel1_ = textLabel("", 14, "errorLabel1");
  errorLabel2_ = textLabel("", 14, "errorLabel2");
  auto again = form::mainButton("Configure again", "reconfigButton");
  again->setTitle(platform::localized("重新配置"));
  again->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockConfig(weak)) self->reConfigAction();
  });
  for (const auto& v :
       std::vector<ui::ViewPtr>{failed, errorWiFiLabel_, errorWiFiNameLabel_, errorLabel1_, errorLabel2_, again})
    pages_[4]->addSubview(v);

  // One delegate serves all four fields and tells them apart by address, so it can be attached
  // only once they exist.
  for (const auto& f : {emailField_, pwdField_, wifiNameField_, wifiPwdField_}) f->setDelegate(fields_);
}

// Works out all frames from the current bounds, so it can run again after a resize. The size
// checks on the subviews skip a page that has fewer views than its layout addresses.
void SocketConfigViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  const auto b = view()->bounds();
  scrollView_->setFrame(b);
  const double w = b.width();
  const double h = b.height();
  contentView_->setFrame(ui::Rect(0, 0, w * kPages, h));
  scrollView_->setContentSize(ui::Size{w * kPages, h});
  // Pages stand side by side: at a width of 320, page 2 starts at x = 640, which is the offset
  // showPage scrolls to.
  for (int i = 0; i < kPages; ++i) pages_[static_cast<size_t>(i)]->setFrame(ui::Rect(w * i, 0, w, h));
  // Clamped so that a view narrower than the two margins gives zero and not a negative width.
  const double inner = std::max(0.0, w - 2 * kMargin);
  auto place = [&](const ui::ViewPtr& v, double y, double height) { v->setFrame(ui::Rect(kMargin, y, inner, height)); };
  // Page 0.
  auto& p0 = pages_[0]->subviews();
  double y = 40;
  for (size_t i = 0; i < p0.size(); ++i) {
    // Starting at 40, the fields land at 40 and 100 and y ends at 160; the login button then goes
    // to 168 and the links to 230.
    if (i < 2) place(p0[i], y, kFieldHeight), y += kFieldHeight + 16;
  }
  if (p0.size() >= 5) {
    place(p0[2], y + 8, kFieldHeight);
    // The pair needs real buttons to share one row. If the order in buildPages changed and another
    // kind of view stood here, the cast would give null and the row would be left unplaced.
    auto* forget = dynamic_cast<ui::Button*>(p0[3].get());
    auto* signUp = dynamic_cast<ui::Button*>(p0[4].get());
    if (forget && signUp) form::placeLinkPair(*forget, *signUp, ui::Rect(kMargin, y + 70, inner, 30));
  }
  // Page 1.
  auto& p1 = pages_[1]->subviews();
  if (p1.size() >= 7) {
    place(p1[0], 22, 36);  // two lines for a longer translation
    place(p1[1], 60, 20);
    place(p1[2], 90, kFieldHeight);
    place(p1[3], 90 + kFieldHeight + 16, kFieldHeight);
    place(p1[4], 90 + 2 * (kFieldHeight + 16) + 8, kFieldHeight);
    // The picture and the arrow inside the name field's right end, each as tall and wide as the field.
    const auto field = wifiNameField_->frame();
    // With a width of 320 the field ends at x = 300: the arrow covers 256 to 300 and the signal
    // picture 212 to 256.
    p1[6]->setFrame(ui::Rect(field.maxX() - kFieldHeight, field.y(), kFieldHeight, kFieldHeight));
    p1[5]->setFrame(ui::Rect(field.maxX() - 2 * kFieldHeight, field.y(), kFieldHeight, kFieldHeight));
  }
  // Page 2.
  auto& p2 = pages_[2]->subviews();
  if (p2.size() >= 5) {
    // The instruction takes 80 points, or as many lines as a language that
    // writes it longer needs, the rest of the page moving down under it.
    const double joinHint = std::max(80.0, std::ceil(p2[0]->sizeThatFits(ui::Size(inner, 0)).height));
    // The extra height over the usual 80 points. A hint 100 points high gives 20, so the network
    // line moves from 120 to 140, the picture from 170 to 190 and the button from 320 to 340.
    const double below = joinHint - 80;
    place(p2[0], 24, joinHint);
    const double caption = captionWidth(*currWiFiLabel_);
    p2[1]->setFrame(ui::Rect(kMargin, below + 120, caption, 24));
    // The name starts where the caption ends and takes what is left of the row, never less than
    // zero when a long caption fills it.
    p2[2]->setFrame(ui::Rect(kMargin + caption, below + 120, std::max(0.0, inner - caption), 24));
    p2[3]->setFrame(ui::Rect((w - 120) / 2, below + 170, 120, 120));
    place(p2[4], below + 320, kFieldHeight);
  }
  // Page 3.
  scanBtn_->setFrame(ui::Rect((w - 100) / 2, 30, 100, 100));
  // Lies exactly over the button, so startConfig can reveal it without any layout of its own.
  probeImage_->setFrame(scanBtn_->frame());
  double rowY = 160;
  for (size_t i = 0; i < stepLabels_.size(); ++i) {
    // Room for a step that takes two lines, centred on its row as the mark
    // is; a step a language writes on more lines moves the next ones down.
    const double textWidth = std::max(0.0, inner - 30);
    const double height = std::max(40.0, std::ceil(stepLabels_[i]->sizeThatFits(ui::Size(textWidth, 0)).height));
    stepLabels_[i]->setFrame(ui::Rect(kMargin + 30, rowY - 5, textWidth, height));
    doneMarks_[i]->setFrame(ui::Rect(kMargin, rowY, 24, 30));
    // Rows are 44 apart when the text fits in 40 points. A step 60 points high adds 20, so after a
    // row at 160 the next one is at 224 and not at 204.
    rowY += 44 + (height - 40);
  }
  if (ringView_) {
    const auto f = ringView_->frame();
    (void)f;
  }
  // Page 4.
  auto& p4 = pages_[4]->subviews();
  if (p4.size() >= 6) {
    place(p4[0], 40, 30);
    const double caption = captionWidth(*errorWiFiLabel_);
    p4[1]->setFrame(ui::Rect(kMargin, 90, caption, 24));
    p4[2]->setFrame(ui::Rect(kMargin + caption, 90, std::max(0.0, inner - caption), 24));
    place(p4[3], 130, 44);
    place(p4[4], 180, 24);
    place(p4[5], 240, kFieldHeight);
  }
  // The page width may have changed, and the old offset would then show parts of two pages.
  // Scrolling without animation keeps the current page in place during a resize.
  scrollView_->setContentOffset(ui::Point{w * std::min<int32_t>(progress_, kFailed), 0}, false);
}

void SocketConfigViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  // Ready for typing at once: the first field of the page shown has the
  // focus as the form first shows.
  if (auto first = firstFieldOfPage(std::min<int32_t>(progress_, kFailed))) focusOnFirstShowing(*first);
  // The view can be about to appear twice without disappearing in between; the flag keeps a second
  // observer from being added, which would run setConfigProgress twice for one notification.
  if (observing_) return;
  observing_ = true;
  auto weak = weakSelf();
  platform::NotificationCenter::defaultCenter().addObserver(this, kUpdateWiFiInfo, [weak](const platform::Notification&) {
    if (auto self = lockConfig(weak)) self->setConfigProgress();
  });
}

// The flag is cleared together with the registration, so the next viewWillAppear registers again.
// While another screen covers this one, network changes do not move the flow.
void SocketConfigViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  platform::NotificationCenter::defaultCenter().removeObserver(this, kUpdateWiFiInfo);
  observing_ = false;
}

// Skips the account page for someone already logged in. It also runs on the way back from the
// register screen, so an account that became current there takes the flow straight to the Wi-Fi
// page.
void SocketConfigViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Only from the account page: coming back from the sign-up screen or a
  // picker must not move a flow that went further.
  if (progress_ != kAccount) return;
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  if (!user) return;
  emailField_->setText(user->_email.value_or(""));
  pwdField_->setText(user->_password.value_or(""));
  // Set before setConfigProgress, which reads it to choose the page.
  progress_ = kWiFi;
  wifiNameField_->setText(ssid_.value_or(""));
  firstWiFiLabel_->setText(platform::localized("上次使用的WiFi名称：") + ssid_.value_or(""));
  setConfigProgress();
}

void SocketConfigViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // Off the stack for good: the steps end with the screen.
  auto* navigation = navigationController();
  // A screen pushed on top, such as registration, also makes this one disappear, but it is still
  // in the stack then and its steps go on. With no navigation controller left, the screen counts
  // as removed.
  const bool onStack = navigation && std::any_of(navigation->viewControllers().begin(),
                                                 navigation->viewControllers().end(),
                                                 [this](const auto& c) { return c.get() == this; });
  if (!onStack && provisioning_) provisioning_->stop();
}

// ------------------------------------------------------------------ helpers

void SocketConfigViewController::endEditing() {
  // The fields are null until buildPages has run, hence the check. The field of the retrieval
  // pop-up is not among them.
  for (const auto& field : {emailField_, pwdField_, wifiNameField_, wifiPwdField_})
    if (field) field->resignFirstResponder();
}

void SocketConfigViewController::toast(const std::string& text, double seconds) {
  // A message for a screen whose view is not loaded is dropped: there is nothing to show it over.
  if (isViewLoaded()) ui::showToast(text, view().get(), seconds);
}

// Asks the system at each call, because the network is expected to change while the flow runs. No
// network information, or an SSID that is not a string, gives an empty name, which matches no
// access point.
std::string SocketConfigViewController::currentNetworkName() const {
  auto info = MVNetUtil::getCurrentNetworkInfo();
  return info && (*info)["SSID"].is_string() ? (*info)["SSID"].get<std::string>() : std::string();
}

// Scrolls and moves the keyboard focus but leaves progress_ alone; callers that change the state
// set it themselves beforehand.
void SocketConfigViewController::showPage(int page, bool animated) {
  if (!isViewLoaded()) return;
  const double w = view()->bounds().width();
  scrollView_->setContentOffset(ui::Point{w * page, 0}, animated);
  // Before the view is in a window there is no focus to move; viewWillAppear asks for the first
  // one.
  if (!view()->window()) return;
  // The keys go to the page shown, never to a field of a page out of sight:
  // a field of this page keeps them, else its first field takes them (none
  // on a page without fields).
  const auto fields = fieldsOfPage(page);
  // setConfigProgress shows the current page again at each network notification. Without this
  // return, someone typing the Wi-Fi password would be thrown back to the name field.
  if (std::any_of(fields.begin(), fields.end(), [](const auto& field) { return field->isFirstResponder(); })) return;
  endEditing();
  if (!fields.empty()) fields.front()->becomeFirstResponder();
}

// Lists the fields in the order they are filled in, the first being the one that takes the focus.
// Pages without text fields give an empty list.
std::vector<std::shared_ptr<ui::TextField>> SocketConfigViewController::fieldsOfPage(int page) const {
  if (page == kAccount) return {emailField_, pwdField_};
  if (page == kWiFi) return {wifiNameField_, wifiPwdField_};
  return {};
}

std::shared_ptr<ui::TextField> SocketConfigViewController::firstFieldOfPage(int page) const {
  const auto fields = fieldsOfPage(page);
  return fields.empty() ? nullptr : fields.front();
}

// The visible tick is itself the record of a finished step. The index counts from 0, so step 1 of
// the provisioning is index 0. An index out of range, or a call before the pages are built, gives
// false.
bool SocketConfigViewController::stepDone(int index) const {
  return index >= 0 && static_cast<size_t>(index) < doneMarks_.size() && !doneMarks_[static_cast<size_t>(index)]->isHidden();
}

// Blue marks a name that holds the socket prefix, red any other, an empty one included. The
// failure page passes alwaysRed, so there even a socket's name is red.
void SocketConfigViewController::setUpWiFiLabel(ui::Label& caption, ui::Label& name, const std::string& text,
                                                bool alwaysRed) {
  caption.setText(platform::localized("当前WiFi:"));
  name.setText(text);
  name.setTextColor(!alwaysRed && holdsSocketName(text) ? ui::Color::blueColor() : ui::Color::redColor());
}

// ------------------------------------------------------------------ page 0

void SocketConfigViewController::userLogin() {
  endEditing();
  const std::string email = mvstring::trim(emailField_->text());
  const std::string password = form::withoutWhiteSpace(pwdField_->text());
  // A null result means the input is acceptable. This must come before the spinner goes up, as no
  // answer would arrive to take it down.
  if (const char* problem = form::loginProblem(email, password))
    return toast(platform::localized(problem), kToastSeconds);
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  auto weak = weakSelf();
  WebServiceAnswers answers;
  answers.userLoginFinished = [weak](MVWebService&, std::shared_ptr<MVUser> user, bool) {
    auto self = lockConfig(weak);
    if (!self) return;
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    // An answer without a user counts as a failed login. The code 0 has no effect on the text,
    // because failureText ignores it for logins.
    if (!user) return self->requestFailed(MVWebService::kUserLogin, 0);
    auto store = MVDataManager::sharedManager();
    // Not recorded: not logged in, and said.
    if (store && !store->login(user)) return self->toast(store->lastWriteFaultText(), kToastSeconds);
    self->toast(platform::localized("Login success"), kToastSeconds);
    // Turning the page at once would cut the success message short. The screen may be closed
    // during the wait, so the block holds it weakly too.
    platform::mainQueue().after(2000, [weak] {
      auto screen = lockConfig(weak);
      // The flow may have left the account page meanwhile, for instance through viewDidAppear.
      // Going on regardless would set it back and overwrite a network name already typed.
      if (!screen || screen->progress_ != kAccount) return;
      screen->progress_ = kWiFi;
      // The phone's network is offered as on a screen opened logged in.
      screen->wifiNameField_->setText(screen->ssid_.value_or(""));
      screen->firstWiFiLabel_->setText(platform::localized("上次使用的WiFi名称：") + screen->ssid_.value_or(""));
      screen->setConfigProgress();
    });
  };
  answers.requestFailed = [weak](MVWebService&, int64_t type, int64_t code) {
    if (auto self = lockConfig(weak)) self->requestFailed(type, code);
  };
  MVWebService::sharedWebService().userLoginWithEmail(email, password, std::move(answers));
}

// Common end of a failed login and a failed password retrieval: takes down the spinner that either
// of them put up and picks the message by request type.
void SocketConfigViewController::requestFailed(int64_t requestType, int64_t code) {
  ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
  toast(failureText(requestType, code), kToastSeconds);
}

// Builds a new pop-up and field at each call, replacing the earlier ones. fields_ is passed as the
// delegate, so Return in the field reaches this handler as button 1.
void SocketConfigViewController::forgetPassword() {
  auto retrieval = form::retrievalPopup(250, "findPasswordField", fields_);
  findPasswordField_ = retrieval.field;
  passwordPopup_ = retrieval.popup;
  passwordPopup_->setIdentifier("retrievePasswordPopup");
  auto weak = weakSelf();
  passwordPopup_->setBtnClickedHandler([weak](ui::JSPopupView& popup, long index) {
    auto self = lockConfig(weak);
    if (!self) return;
    if (index == 0) {
      popup.dismiss();
      return;
    }
    const auto email = form::retrievalEmail(popup, *self->findPasswordField_);
    // Without a usable address the pop-up stays open, so the entry can be corrected; it closes
    // just before the request is sent.
    if (!email) return;
    popup.dismiss();
    // The request carries a fresh user with nothing but the address set, since nobody needs to be
    // logged in at this point.
    auto user = std::make_shared<MVUser>();
    user->_email = *email;
    ui::ProgressHUD::showHUDAddedTo(self->view().get(), true);
    WebServiceAnswers answers;
    answers.userRetrievePasswordFinished = [weak](MVWebService&) {
      auto screen = lockConfig(weak);
      if (!screen) return;
      ui::ProgressHUD::hideAllHUDsForView(screen->view().get(), true);
      screen->toast(platform::localized("Your password has send to your email"), kToastSeconds);
    };
    answers.requestFailed = [weak](MVWebService&, int64_t type, int64_t code) {
      if (auto screen = lockConfig(weak)) screen->requestFailed(type, code);
    };
    MVWebService::sharedWebService().userRetrievePassword(user, std::move(answers));
  });
  passwordPopup_->show();
  // Typing goes into the pop-up's field at once, never into the password behind it.
  findPasswordField_->takeFocusAsTapped();
}

// Nothing is passed back from the pushed screen. When it closes, viewDidAppear looks for a current
// user and moves on if there is one.
void SocketConfigViewController::registerAction() {
  if (auto* navigation = navigationController()) navigation->push(ui::Storyboard::instantiate("more", "register"), true);
}

// ------------------------------------------------------------------ page 1

void SocketConfigViewController::selectWiFiName() {
  endEditing();
  auto store = MVDataManager::sharedManager();
  const auto names = store ? store->getWiFiInfos() : std::nullopt;
  // With stored names A, B and C and the machine on C, the picker opens on index 2. A network that
  // is not in the list leaves it on the first row.
  long initial = 0;
  if (names && ssid_) {
    auto it = std::find(names->begin(), names->end(), *ssid_);
    if (it != names->end()) initial = it - names->begin();
  }
  auto weak = weakSelf();
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, names, initial, platform::localized("OK"), platform::localized("Cancel"),
      [weak](ui::HQActionSheetStringPicker&, long, std::optional<std::string> text) {
        if (auto self = lockConfig(weak)) self->wifiNameField_->setText(text.value_or(""));
      },
      [](ui::HQActionSheetStringPicker&) {});
}

// Both values must hold something after trimming, or the flow stays on this page with a message.
// They are not stored here: startConfig reads the two fields again and trims them the same way.
void SocketConfigViewController::setWiFiInfo() {
  endEditing();
  const std::string name = mvstring::trim(wifiNameField_->text());
  const std::string password = mvstring::trim(wifiPwdField_->text());
  if (name.empty() || password.empty()) {
    toast(platform::localized("请输入WiFi账号和密码"), 1);
    return;
  }
  progress_ = kAccessPoint;
  // If the machine is already on a socket's network, this call passes over the access point page
  // and starts the steps at once.
  setConfigProgress();
}

// ------------------------------------------------------------------ page 2

void SocketConfigViewController::openSystemWifiManager() {
  // The desktop has no Wi-Fi settings page to open; the name is read again
  // at once, as coming back from the settings does.
  platform::urlOpener()->open(kSettingsUrl);
  setConfigProgress();
}

void SocketConfigViewController::changeWiFiAction() { openSystemWifiManager(); }

// The one gate between the pages and the provisioning. Login, the Wi-Fi form, the settings button
// and network notifications all end up here. It shows the page for progress_, and on the access
// point page it also checks the network again.
void SocketConfigViewController::setConfigProgress() {
  showPage(std::min<int32_t>(progress_, kFailed), false);
  // In any later state the call just shows the page again, so a network change during the steps
  // cannot start a second run.
  if (progress_ != kAccessPoint) return;
  const std::string name = currentNetworkName();
  setUpWiFiLabel(*currWiFiLabel_, *currWiFiNameLabel_, name);
  // rfind with position 0 looks at the start of the name alone, so the result is 0 when the name
  // begins with the prefix and npos otherwise. A name with the prefix further in does not start
  // the steps.
  if (name.rfind(SocketProvisioning::kAccessPointPrefix, 0) != 0) return;
  // Moved on before startConfig, so that a notification arriving from now on stops at the check
  // above.
  progress_ = kConfiguring;
  showPage(kConfiguring, false);
  startConfig();
}

// ------------------------------------------------------------------ page 3

void SocketConfigViewController::startConfig() {
  probeImage_->setHidden(false);
  scanBtn_->setEnabled(false);
  auto factory = environmentFactory();
  auto environment = factory ? factory() : defaultProvisioningEnvironment();
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  // With nobody logged in, token and nickname are both passed as absent and not as empty strings.
  SocketProvisioning::Account account{user ? user->_token : std::nullopt, user ? user->_nickName : std::nullopt};
  provisioning_ = std::make_shared<SocketProvisioning>(environment, account, mvstring::trim(wifiNameField_->text()),
                                                       mvstring::trim(wifiPwdField_->text()));
  auto weak = weakSelf();
  // The screen owns the provisioning and the provisioning owns these callbacks; a strong pointer
  // here would close a circle and neither would be freed.
  provisioning_->onStepDone = [weak](int step) {
    if (auto self = lockConfig(weak)) self->onStepDone(step);
  };
  provisioning_->onFailed = [weak] {
    if (auto self = lockConfig(weak)) self->onSearchSocketFail();
  };
  provisioning_->onFinished = [weak] {
    if (auto self = lockConfig(weak)) self->onFinished();
  };
  // The spinner over the running step.
  ringView_ = ui::make<ui::JSRingView>(ui::Rect{});
  ringView_->setLineColor(ui::Color::blueColor());
  ringView_->setIdentifier("stepRing");
  pages_[3]->addSubview(ringView_);
  ringView_->setFrame(doneMarks_[0]->frame());
  ringView_->start();
  provisioning_->start();
}

void SocketConfigViewController::onStepDone(int step) {
  // A socket that answers behind the failure page takes the flow on again.
  if (progress_ == kFailed) {
    progress_ = kConfiguring;
    showPage(kConfiguring, false);
  }
  // Steps count from 1 and marks from 0, so step 2 ticks mark 1. The clamp keeps a number out of
  // range inside the four step rows: 0 ticks the first and 7 the fourth.
  const auto index = static_cast<size_t>(std::clamp(step, 1, 4) - 1);
  doneMarks_[index]->setHidden(false);
  if (ringView_) {
    // After step 2 the ring moves to mark 2, the row of step 3. After step 4 no running step is
    // left, so the ring stops and does not move to the closing line.
    if (index + 1 < 4) {
      ringView_->setFrame(doneMarks_[index + 1]->frame());
    } else {
      ringView_->stop();
    }
  }
}

// Shows the failure but does not stop the provisioning; a step reported later can therefore bring
// the flow back through onStepDone. It ends when the user starts over, cancels or leaves.
void SocketConfigViewController::onSearchSocketFail() {
  progress_ = kFailed;
  showPage(kFailed, false);
  const std::string name = currentNetworkName();
  setUpWiFiLabel(*errorWiFiLabel_, *errorWiFiNameLabel_, name, true);
  // The network the machine is on at this moment chooses the first hint: on a socket's network it
  // speaks of other sockets waiting in reset, otherwise of the home Wi-Fi.
  errorLabel1_->setText(holdsSocketName(name) ? platform::localized("1.请将其他复位状态的插座拔下后重新尝试")
                                              : platform::localized("1.请确定您的WiFi正常可用"));
  errorLabel2_->setText(platform::localized("2.复位插座重新配置"));
}

// Tells the user that the socket was not recorded on this machine, with the store's own reason put
// in place of %@. Without a store there is no reason to quote, and a general text is used.
void showSocketNotKeptHere() {
  auto store = MVDataManager::sharedManager();
  const std::string why = store ? store->lastWriteFaultText() : platform::localized("Save failed");
  ui::AlertView::create(platform::localized("Prompt"), platform::format(platform::localized("SocketNotKeptHere %@"), {why}),
                        nullptr, platform::localized("OK"), {})
      ->show();
}

void SocketConfigViewController::onFinished() {
  // Set first, so that Cancel pressed during the closing delay leaves for the root screen and not
  // for the interruption page.
  progress_ = kDone;
  if (provisioning_ && !provisioning_->keptHere()) showSocketNotKeptHere();
  // The fourth step is ticked here as well, so the list ends complete whether or not its own
  // report came before.
  doneMarks_[3]->setHidden(false);
  doneMarks_[4]->setHidden(false);
  if (ringView_) ringView_->stop();
  probeImage_->setHidden(true);
  auto weak = weakSelf();
  // Leaves the finished list, and a possible alert, in view for a moment. Cancel may have removed
  // the screen by then, so both it and its navigation controller are looked up again.
  platform::mainQueue().after(1000, [weak] {
    auto self = lockConfig(weak);
    if (!self) return;
    if (auto* navigation = self->navigationController()) navigation->popToRoot(true);
  });
}

// ------------------------------------------------------------------ leaving

void SocketConfigViewController::reConfigAction() {
  // Stopped before a new screen takes over, so that two runs do not talk to the socket at once.
  // The new screen starts from clean state, and viewDidAppear brings a logged-in user straight to
  // its Wi-Fi page.
  if (provisioning_) provisioning_->stop();
  replaceTop(*this, ui::make<SocketConfigViewController>());
}

// Cancel means three things. After success it posts a notification and goes to the root; on the
// account page it goes back one screen; in any other state, failure included, it stops the steps
// and puts the interruption page in this screen's place.
void SocketConfigViewController::btnCancel() {
  if (progress_ == kDone) {
    platform::NotificationCenter::defaultCenter().post("showRemoteNotification");
    if (auto* navigation = navigationController()) navigation->popToRoot(true);
    return;
  }
  if (progress_ == kAccount) {
    if (auto* navigation = navigationController()) navigation->pop(true);
    return;
  }
  if (provisioning_) provisioning_->stop();
  replaceTop(*this, ui::make<SocketConfigErrorViewController>());
}

// ------------------------------------------------------------------ the interruption page

void SocketConfigErrorViewController::loadView() {
  // The frames below are worked out once from the device's size; this screen has no layout pass of
  // its own to adjust them later.
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(ui::Color::whiteColor());
  const double w = profile.width;
  auto picture = ui::make<ui::ImageView>(ui::Image::named("img_socket_resume.png"));
  picture->setContentMode(ui::ContentMode::ScaleAspectFit);
  picture->setFrame(ui::Rect((w - 160) / 2, 40, 160, 160));
  root->addSubview(picture);
  auto text = textLabel(platform::localized("对不起，您中断了插座配置\n请长按电源键以复位插座"), 15, "resumeText");
  text->setTextAlignment(ui::TextAlignment::Center);
  // The text takes the lines its words need; the button follows it.
  const double textHeight = std::max(60.0, std::ceil(text->sizeThatFits(ui::Size(w - 40, 1e9)).height));
  text->setFrame(ui::Rect(20, 220, w - 40, textHeight));
  root->addSubview(text);
  auto again = form::mainButton("Configure again", "socketConfigButton");
  again->setTitle(platform::localized("重新配置"));
  again->setFrame(ui::Rect(kMargin, std::max(310.0, text->frame().maxY() + 30), w - 2 * kMargin, kFieldHeight));
  auto weak = weakSelf();
  again->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    // lockConfig casts to the configuration screen and would give null here, so this page does its
    // own cast.
    if (auto self = std::dynamic_pointer_cast<SocketConfigErrorViewController>(weak.lock())) self->socketConfig();
  });
  root->addSubview(again);
  setView(root);
}

void SocketConfigErrorViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  navigationItem().setTitle(platform::localized("配置中断"));
}

void SocketConfigErrorViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// Puts a new configuration screen in this page's place, so going back from it does not return to
// the interruption notice.
void SocketConfigErrorViewController::socketConfig() { replaceTop(*this, ui::make<SocketConfigViewController>()); }
