// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWindowStateChangeEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>

#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/ProjectConstants.h"
#include "platform/Strings.h"
#include "platform/TextToast.h"
#include "platform/UrlOpener.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/qt/QtUrlOpener.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/FirstFrame.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/QtBridge.h"
#include "ui/kit/QtTranslations.h"
#include "ui/kit/QuitOnSignal.h"
#include "ui/kit/TextInput.h"
#include "ui/kit/ViewController.h"

namespace ui {

namespace {

// Tells the launch's first frame of each frame the window draws. The window
// paints first and its views after it in the same pass, so work queued now
// runs once the whole frame is drawn.
class FrameWatcher final : public QObject {
 public:
  explicit FrameWatcher(Window& window) : QObject(&window), window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint) first_frame::windowDidDraw(window_);
    return false;
  }

 private:
  Window& window_;
};

// The front-most shown view under `view` (itself last) that closes on
// Escape closes.
bool closeFrontViewForEscape(View& view) {
  if (view.isHidden() || view.alpha() < 0.01) return false;
  const auto subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (closeFrontViewForEscape(**it)) return true;
  return view.closeForEscape();
}

// The screens from `screen` towards the one in front, each asked in turn.
bool escapeScreens(ViewController& screen) {
  if (screen.closeForEscape()) return true;
  if (auto presented = screen.presentedViewController()) return escapeScreens(*presented);
  if (auto* navigation = dynamic_cast<NavigationController*>(&screen)) {
    auto top = navigation->topViewController();
    return top && escapeScreens(*top);
  }
  const auto children = screen.childViewControllers();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->isOnScreen() && escapeScreens(**it)) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------ Window

Window::Window() : View(Rect(0, 0, platform::deviceProfile().width, platform::deviceProfile().height)) {
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  setAttribute(Qt::WA_NoSystemBackground, false);
  setMouseTracking(false);
  // The window takes the keys that no text input takes, but never the
  // keyboard focus itself: a click beside a field being edited, or a Tab in
  // it, would otherwise take the keys away from the field that shows the
  // cursor.
  setFocusPolicy(Qt::NoFocus);
  const auto profile = platform::deviceProfile();
  setFixedSize(static_cast<int>(profile.width), static_cast<int>(profile.height));
  setWindowTitle(qt::str(std::string(project::kApplicationName)));
  setBackgroundColor(Color::whiteColor());
  dispatcher_ = std::make_unique<TouchDispatcher>(*this);
  installEventFilter(dispatcher_.get());
  installEventFilter(new FrameWatcher(*this));
  // Quitting the application ends it like closing the window.
  if (auto* app = QCoreApplication::instance())
    QObject::connect(app, &QCoreApplication::aboutToQuit, this, [] { Application::sharedApplication().terminate(); });
}

Window::~Window() {
  removeEventFilter(dispatcher_.get());
  if (Application::sharedApplication().keyWindow() == this) Application::sharedApplication().setKeyWindow(nullptr);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  auto old = std::move(root_);
  root_ = std::move(controller);
  if (old) {
    old->beginAppearanceTransition(false, false);
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    old->endAppearanceTransition();
  }
  if (root_) {
    ViewPtr v = root_->view();
    v->setFrame(bounds());
    insertSubview(v, 0);
    root_->beginAppearanceTransition(true, false);
    v->layoutIfNeeded();
    root_->endAppearanceTransition();
  }
}

void Window::layoutSubviews() {
  if (root_ && root_->isViewLoaded()) root_->view()->setFrame(bounds());
}

void Window::addOverlay(const ViewPtr& view) {
  if (!view) return;
  addSubview(view);
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(),
                                 [&](const WeakView& w) { return w.expired() || w.lock() == view; }),
                  overlays_.end());
  overlays_.push_back(view);
  if (view->holdsWhatIsBehind()) hold(view);
}

namespace {

// Shown: neither it nor an ancestor hidden or fully transparent.
bool shownInTree(const View& view) {
  for (const View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() < 0.01) return false;
  return true;
}

// The first view in front of `view` in its window (a later sibling of it or
// of an ancestor) that `holds` answers true for; nullptr when none.
const View* frontHolder(const View& view, const std::function<bool(const View&)>& holds) {
  for (const View* v = &view; v->superview(); v = v->superview()) {
    const auto& siblings = v->superview()->subviews();
    auto at = std::find_if(siblings.begin(), siblings.end(), [v](const ViewPtr& s) { return s.get() == v; });
    if (at == siblings.end()) continue;
    for (auto it = std::next(at); it != siblings.end(); ++it)
      if (holds(**it)) return it->get();
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<ViewController> Window::frontViewController() const {
  std::shared_ptr<ViewController> front = root_;
  while (front) {
    if (auto presented = front->presentedViewController()) {
      front = presented;
    } else if (auto navigation = std::dynamic_pointer_cast<NavigationController>(front);
               navigation && navigation->topViewController()) {
      front = navigation->topViewController();
    } else {
      break;
    }
  }
  return front;
}

bool Window::isHeldBack(const View& view) const {
  if (view.window() != this) return false;
  return frontHolder(view, [](const View& v) { return v.holdsWhatIsBehind() && shownInTree(v); }) != nullptr;
}

void Window::hold(const ViewPtr& overlay) {
  if (std::any_of(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.overlay == overlay.get(); })) return;
  holds_.push_back({overlay.get(), overlay, {}});
  // A touch under way behind it is the user's answer to nothing shown yet:
  // it is cancelled, so its release does not act behind the overlay.
  dispatcher_->cancelTouchBehind(*overlay);
  // The keyboard leaves the input behind: it ends editing (its delegate
  // sees it end) and is given the keyboard back when the overlay goes. One
  // whose delegate keeps it editing takes no key meanwhile (isHeldBack).
  auto* input = dynamic_cast<View*>(TextInput::current());
  if (!input || input->window() != this || input->isDescendantOf(overlay.get())) return;
  holds_.back().input = input->weak_from_this();
  TextInput::current()->resignFirstResponder();
}

const View* Window::holdingOverlayOver(const View& view) const {
  if (view.window() != this) return nullptr;
  return frontHolder(view, [this](const View& v) {
    return std::any_of(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.overlay == &v; });
  });
}

bool Window::focusWhenReleased(View& input) {
  const View* holder = holdingOverlayOver(input);
  if (!holder) return false;
  for (auto& h : holds_)
    if (h.overlay == holder) h.input = input.weak_from_this();
  return true;
}

void Window::didRemoveSubview(View* view) {
  if (!release(view)) return;
  std::vector<std::function<void()>> waiting;
  waiting.swap(onRelease_);
  for (auto& then : waiting) then();
}

bool Window::release(const View* overlay) {
  auto it = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.overlay == overlay; });
  if (it == holds_.end()) return false;
  const ViewPtr input = it->input.lock();
  holds_.erase(it);
  if (!input || input->window() != this) return true;
  // Still behind another overlay that holds the window: that one gives it
  // back when it goes.
  if (focusWhenReleased(*input)) return true;
  auto* textInput = dynamic_cast<TextInput*>(input.get());
  if (!textInput || TextInput::current() || !shownInTree(*input)) return true;
  // Not under a screen presented over it meanwhile (the answer's doing).
  if (frontHolder(*input, [this](const View& v) { return v.superview() == this && v.viewController(); }))
    return true;
  // Not to an input of a screen that is leaving or has left.
  for (const View* v = input.get(); v; v = v->superview()) {
    if (auto screen = v->viewController()) {
      if (!screen->isOnScreen()) return true;
      break;
    }
  }
  textInput->takeFocusAsTapped();
  return true;
}

std::vector<ViewPtr> Window::overlays() const {
  std::vector<ViewPtr> out;
  for (const auto& sv : subviews()) {
    for (const auto& w : overlays_)
      if (w.lock() == sv) out.push_back(sv);
  }
  return out;
}

bool Window::handleEscape() {
  const auto views = subviews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    const ViewPtr& v = *it;
    if (root_ && root_->isViewLoaded() && v == root_->view()) break;
    if (v->isHidden()) continue;
    if (v->closeForEscape()) return true;
  }
  if (!root_) return false;
  if (root_->isViewLoaded() && closeFrontViewForEscape(*root_->view())) return true;
  return escapeScreens(*root_) || popFrontScreen(*root_, true);
}

namespace {
uint64_t userActCount = 0;
}  // namespace

uint64_t Window::userActs() { return userActCount; }

void Window::noteUserAct() { ++userActCount; }

void Window::keyPressEvent(QKeyEvent* event) {
  noteUserAct();
  if (event && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    handleEscape();
    event->accept();
    return;
  }
  // Tab with no field being edited goes to the first field of the front-most
  // layer (Shift+Tab to the last).
  if (event && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    TextInput::moveToNextInput(TextInput::current(), forward);
    event->accept();
    return;
  }
  View::keyPressEvent(event);
}

Image Window::snapshot() {
  layoutIfNeeded();
  const double scale = platform::deviceProfile().scale;
  QImage image(static_cast<int>(width() * scale), static_cast<int>(height() * scale),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  render(&image);
  return Image::fromQImage(image, scale);
}

void Window::makeKeyAndVisible() {
  Application::sharedApplication().setKeyWindow(this);
  setHidden(false);
  show();
}

void Window::bringForward() {
  if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow() == this; }

void Window::changeEvent(QEvent* event) {
  View::changeEvent(event);
  if (!event || event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const bool was = change->oldState() & Qt::WindowMinimized;
  const bool is = windowState() & Qt::WindowMinimized;
  if (is && !was)
    Application::sharedApplication().windowDidMinimize();
  else if (was && !is)
    Application::sharedApplication().windowDidRestore();
}

void Window::closeEvent(QCloseEvent* event) {
  auto& application = Application::sharedApplication();
  if (!quitHeld_ && !application.isTerminated()) {
    quitHeld_ = true;
    auto delegate = application.delegate();
    QPointer<Window> self(this);
    if (delegate && delegate->holdQuit([self] {
          if (self) self->close();
        })) {
      if (event) event->ignore();
      return;
    }
  }
  application.terminate();
  if (event) event->accept();
}

// ------------------------------------------------------------ orientation

namespace {

OrientationRule& rule() {
  static OrientationRule r;
  return r;
}

}  // namespace

void setOrientationRule(OrientationRule r) { rule() = std::move(r); }
const OrientationRule& orientationRule() { return rule(); }

int supportedInterfaceOrientations() {
  if (rule().supportedOrientations) return rule().supportedOrientations();
  return orientation_mask::Portrait;
}

InterfaceOrientation preferredInterfaceOrientation() {
  if (rule().preferred) return rule().preferred();
  return InterfaceOrientation::Portrait;
}

bool shouldAutorotate() {
  if (rule().shouldAutorotate) return rule().shouldAutorotate();
  return true;
}

// ------------------------------------------------------------ Application

Application& Application::sharedApplication() {
  static auto* app = new Application();
  return *app;
}

bool Application::openURL(const std::string& url) {
  auto opener = platform::urlOpener();
  return opener && opener->open(url);
}

bool Application::canOpenURL(const std::string& url) {
  auto opener = platform::urlOpener();
  return opener && opener->canOpen(url);
}

void Application::simulateLaunch(const Json& options) {
  state_ = ApplicationState::Inactive;
  if (auto d = delegate()) d->didFinishLaunching(options);
  first_frame::launchDidFinish();
  state_ = ApplicationState::Active;
  if (auto d = delegate()) d->didBecomeActive();
}

void Application::simulateWillEnterForeground() {
  state_ = ApplicationState::Inactive;
  if (auto d = delegate()) d->willEnterForeground();
}

void Application::simulateDidBecomeActive() {
  state_ = ApplicationState::Active;
  if (auto d = delegate()) d->didBecomeActive();
}

void Application::simulateWillResignActive() {
  state_ = ApplicationState::Inactive;
  if (auto d = delegate()) d->willResignActive();
}

void Application::simulateDidEnterBackground() {
  state_ = ApplicationState::Background;
  if (auto d = delegate()) d->didEnterBackground();
}

void Application::simulateWillTerminate() {
  if (auto d = delegate()) d->willTerminate();
}

void Application::simulateRemoteNotification(const Json& payload) {
  if (auto d = delegate()) d->didReceiveRemoteNotification(payload);
}

bool Application::simulateOpenURL(const std::string& url, const std::string& source) {
  if (auto d = delegate()) return d->openURL(url, source);
  return false;
}

void Application::windowDidMinimize() {
  if (terminated_ || state_ == ApplicationState::Background) return;
  if (state_ == ApplicationState::Active) simulateWillResignActive();
  simulateDidEnterBackground();
}

void Application::windowDidRestore() {
  if (terminated_ || state_ != ApplicationState::Background) return;
  simulateWillEnterForeground();
  simulateDidBecomeActive();
}

void Application::terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (state_ == ApplicationState::Active) simulateWillResignActive();
  if (state_ != ApplicationState::Background) simulateDidEnterBackground();
  simulateWillTerminate();
}

void Application::resetForTesting() {
  delegate_.reset();
  keyWindow_ = nullptr;
  state_ = ApplicationState::Inactive;
  idleTimerDisabled_ = false;
  orientation_ = InterfaceOrientation::Portrait;
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
  networkActivity_ = false;
  vibrations_ = 0;
  badge_ = 0;
  terminated_ = false;
  first_frame::reset();
}

int Application::run(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate,
                     const std::function<void()>& setup) {
  // Work handed to afterFirstFrame from here on waits for the first frame.
  first_frame::setWaiting(true);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(qt::str(std::string(project::kApplicationName)));
  // Ended by a signal, it still says goodbye as when its window closes.
  quitOnTerminationSignals();
  // Qt's own windows (the file chooser) speak the interface language.
  installQtTranslations(platform::currentLanguage());
  platform::setMainQueue(std::make_shared<platform::QtMainQueue>());
  platform::setUrlOpener(std::make_shared<platform::QtUrlOpener>());
  platform::setTextToast(std::make_shared<HudTextToast>());
  if (setup) setup();
  Application& app = sharedApplication();
  app.setDelegate(delegate);
  app.simulateLaunch(Json::object());
  platform::mainQueue().after(first_frame::kLatestMs, [] { first_frame::giveUpWaiting(); });
  const int code = QApplication::exec();
  // The delegate and its window go while the QApplication still exists.
  app.setDelegate(nullptr);
  delegate.reset();
  platform::setTextToast(nullptr);
  platform::setMainQueue(nullptr);
  return code;
}

}  // namespace ui
