// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/testing/AppHarness.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QKeySequence>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWindow>

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <typeinfo>

#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "platform/TextToast.h"
#include "ui/kit/ToastTurns.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Animator.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/Misuse.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/QtBridge.h"
#include "ui/kit/Storyboard.h"

namespace ui::test {

namespace {

// Set by the constructor. The destructor clears it only while it still points at the harness being
// destroyed, so a harness built during another's life stays the current one when the older goes.
AppHarness* gCurrent = nullptr;

// Demangles the type's name and keeps what follows the last "::", so ui::Label gives "Label". When
// demangling fails, the raw type name goes through the same cut.
std::string className(const std::type_info& type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : type.name();
  // __cxa_demangle allocates with malloc, so the buffer is released with free, after its text has
  // been copied into `name`; a null pointer is harmless here.
  std::free(raw);
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// A view counts as its own ancestor, which is what lets tap and canTap accept a touch that hits
// the very view they were given.
bool isAncestor(const View* ancestor, const View* view) {
  for (const View* v = view; v; v = v->superview())
    if (v == ancestor) return true;
  return false;
}

Point centreInWindow(const View& view) { return view.convertPoint(view.bounds().center(), nullptr); }

}  // namespace

// ------------------------------------------------------------ fake opener

bool FakeUrlOpener::canOpen(const std::string& url) const {
  // The address is noted before the verdict, so refused ones are listed too. open() calls
  // accepts() directly and therefore adds nothing to this list.
  asked_.push_back(url);
  return accepts(url);
}

bool FakeUrlOpener::accepts(const std::string& url) const {
  const std::string scheme = platform::urlScheme(url);
  if (schemes_.count(scheme) == 0) return false;
  // As on the desktop: a "file" address only of a resource file.
  return scheme != "file" || platform::isResourceFileUrl(url);
}

bool FakeUrlOpener::open(const std::string& url) {
  // Counts refused attempts as well; opened_ receives only the addresses that were accepted, so
  // the two can differ.
  ++openAttempts_;
  if (!accepts(url)) return false;
  opened_.push_back(url);
  return true;
}

// ------------------------------------------------------------ finding

namespace detail {
// Visits a view before its subviews, and the subviews from back to front. Hidden views are visited
// too, so callers that care about visibility must test it themselves.
void walk(View& root, const std::function<void(View&)>& visit) {
  visit(root);
  // The copied list keeps the subviews alive and the loop valid when `visit` adds or removes
  // views. A view removed meanwhile is still visited.
  for (const auto& sv : std::vector<ViewPtr>(root.subviews())) walk(*sv, visit);
}
}  // namespace detail

// The walk does not stop at a match, so with several equal labels the last one visited wins, which
// among siblings is the front-most. Hidden labels match too. The pointer is not owning: it is good
// only while the view lives.
Label* findLabel(View& root, const std::string& text) {
  Label* found = nullptr;
  detail::walk(root, [&](View& v) {
    auto* label = dynamic_cast<Label*>(&v);
    if (label && label->text() == text) found = label;
  });
  return found;
}

// Matches the title the button has in its current state, with the same last-match rule as
// findLabel and no test of visibility.
Button* findButton(View& root, const std::string& title) {
  Button* found = nullptr;
  detail::walk(root, [&](View& v) {
    auto* b = dynamic_cast<Button*>(&v);
    if (b && b->currentTitle() == title) found = b;
  });
  return found;
}

// Recurses by itself instead of using walk(), because a hidden or transparent view must cut off
// its whole subtree, and walk() offers no way to skip one.
std::vector<std::string> texts(View& root) {
  std::vector<std::string> out;
  std::function<void(View&)> visit = [&](View& v) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    if (auto* label = dynamic_cast<Label*>(&v); label && !label->text().empty()) out.push_back(label->text());
    for (const auto& sv : std::vector<ViewPtr>(v.subviews())) visit(*sv);
  };
  visit(root);
  return out;
}

// A view outside any window is not shown. Each alpha on the way up is tested alone, not
// multiplied: a view at 0.05 inside another at 0.05 still counts as shown.
bool isShown(const View& view) {
  if (!view.window()) return false;
  for (const View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() < 0.01) return false;
  return true;
}

// Builds the text for failure messages, such as: Button "save" title "OK". Null is accepted
// because a hit test may find no view.
std::string describe(const View* view) {
  if (!view) return "nothing";
  std::string out = className(typeid(*view));
  if (!view->identifier().empty()) out += " \"" + view->identifier() + "\"";
  if (auto* label = dynamic_cast<const Label*>(view)) out += " text \"" + label->text() + "\"";
  if (auto* button = dynamic_cast<const Button*>(view)) out += " title \"" + button->currentTitle() + "\"";
  return out;
}

// ------------------------------------------------------------ the stage

namespace {
// Held in a function so that it is initialised on first use, even when a test program sets it
// before main begins. The constructor reads it, so a change reaches only harnesses built
// afterwards.
std::string& startLanguage() {
  static std::string code = "en";
  return code;
}
}  // namespace

AppHarness::AppHarness()
    : loop_(std::make_shared<platform::ManualRunLoop>()),
      opener_(std::make_shared<FakeUrlOpener>()),
      facts_(std::make_shared<platform::SettableDeviceFacts>()) {
  gCurrent = this;
  // The folder comes first, since the environment variable and the settings store are both pointed
  // at it next.
  std::filesystem::create_directories(documents());
  home_ = std::make_unique<testing_support::ScopedEnv>("MORVEK_HOME", documents().c_str());
  platform::UserDefaults::resetForTesting(documents().string());
  platform::NotificationCenter::resetForTesting();
  // Records the notifications it receives in posts_, which posted() filters by name. The callback
  // captures this harness, so the destructor resets the centre before the harness is gone.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "", [this](const platform::Notification& n) { posts_.push_back(n); });
  // From here on queued work runs only when the harness runs or advances loop_, which makes time
  // in a test a matter of explicit steps.
  platform::setMainQueue(loop_);
  platform::setDeviceProfile(platform::DeviceProfile::phone());
  platform::setDeviceFacts(facts_);
  platform::setUrlOpener(opener_);
  platform::setTextToast(std::make_shared<HudTextToast>());
  platform::setLanguage(startLanguage());
  Animator::resetForTesting();
  Animator::setInterpolationEnabled(false);
  toast_turns::resetForTesting();
  Keyboard::resetForTesting();
  MenuController::resetForTesting();
  platform::setGeneralPasteboard(nullptr);
  Storyboard::resetForTesting();
  Application::sharedApplication().resetForTesting();
  setOrientationRule({});
  AssetCatalog::setSharedFolder("");
  // Every misuse is recorded, and it fails the test unless misuse was allowed. The handler
  // captures this harness, so the destructor replaces it.
  setMisuseHandler([this](const std::string& message) {
    misuses_.push_back(message);
    if (!misuseAllowed_) ADD_FAILURE() << "misuse of the UI kit: " << message;
  });
  fileChooser_.install();
  // Comes after the profile and the application reset: Window takes its fixed size from the device
  // profile in its constructor, and a reset after this would drop the key window again.
  makeWindow();
}

AppHarness::~AppHarness() {
  // Editing ends first, while the window, the run loop and the fakes that a delegate might use are
  // still in place.
  if (TextInput* input = TextInput::current()) input->resignFirstResponder();
  Keyboard::resetForTesting();
  MenuController::resetForTesting();
  platform::setGeneralPasteboard(nullptr);
  if (window_) {
    // Taking the root off this way runs its disappearance transition, which just destroying the
    // window would not do.
    window_->setRootViewController(nullptr);
    // Iterates over a copy, because each removal changes the window's own list.
    for (auto& v : std::vector<ViewPtr>(window_->subviews())) v->removeFromSuperview();
    window_->hide();
  }
  // Work queued by the teardown runs now, before the window and the installed fakes it may rely on
  // are taken away.
  loop_->runUntilIdle();
  // Forgets the key window before the window itself is released, so the application is never left
  // with a pointer to a destroyed one.
  Application::sharedApplication().resetForTesting();
  window_.reset();
  FakeFileChooser::uninstall();
  setMisuseHandler({});
  setOrientationRule({});
  AssetCatalog::setSharedFolder("");
  Storyboard::resetForTesting();
  platform::NotificationCenter::resetForTesting();
  toast_turns::resetForTesting();
  platform::setTextToast(nullptr);
  platform::setUrlOpener(nullptr);
  platform::setDeviceFacts(nullptr);
  platform::setDeviceProfile(platform::DeviceProfile::phone());
  Animator::resetForTesting();
  Animator::setInterpolationEnabled(true);
  platform::setMainQueue(nullptr);
  home_.reset();
  if (gCurrent == this) gCurrent = nullptr;
}

AppHarness* AppHarness::current() { return gCurrent; }

void AppHarness::setStartLanguage(std::string code) { startLanguage() = std::move(code); }

void AppHarness::makeWindow() {
  // When useProfile replaces a window, the new one is built before this assignment lets go of the
  // old one. It is made key only afterwards, so the old window's destructor cannot clear the new
  // key window.
  window_ = make<Window>();
  window_->makeKeyAndVisible();
  // The active window of the desktop, as the application's window is when a
  // user clicks and types in it: its focus widget is the application's.
  window_->activateWindow();
  // Activation arrives through Qt's events, so a few rounds are processed until it shows. After
  // ten the harness goes on without failing, even if the window never became active.
  for (int i = 0; i < 10 && !window_->isActiveWindow(); ++i) QCoreApplication::processEvents();
  loop_->runUntilIdle();
}

// A window reads the profile once, when it is built, so another screen size needs another window.
// The root screen is taken off and not carried over: the test calls setRoot again.
void AppHarness::useProfile(const platform::DeviceProfile& profile) {
  if (window_) {
    window_->setRootViewController(nullptr);
    window_->hide();
  }
  platform::setDeviceProfile(profile);
  makeWindow();
}

// Runs the queued work that showing the screen caused, but not the checks of pump(), which come
// with the next input or advance.
void AppHarness::setRoot(const ViewControllerPtr& controller) {
  window_->setRootViewController(controller);
  loop_->runUntilIdle();
}

std::filesystem::path AppHarness::screenshotFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Goes two levels up from the program: /b/tests/run gives /b, and so /b/screenshots. If the link
  // cannot be read, the current folder takes the place of /b.
  const std::filesystem::path build = ec ? std::filesystem::current_path() : program.parent_path().parent_path();
  return build / "screenshots";
}

// ------------------------------------------------------------ touches

void AppHarness::pump() {
  // Nearly all input helpers end here. Running the queued work before the two checks means that a
  // broken rule is reported at the step that caused it, not at the end of the test.
  loop_->runUntilIdle();
  expectSettingsOnDisk();
  expectOneToastAtATime();
}

void AppHarness::expectOneToastAtATime() {
  std::vector<std::string> shown;
  detail::walk(window(), [&](View& v) {
    auto* hud = dynamic_cast<ProgressHUD*>(&v);
    // A toast already on its way out is left out, so one may fade while its successor appears
    // without counting as two at once.
    if (!hud || hud->mode() != ProgressHUD::Mode::Text || hud->isHiding() || !isShown(v)) return;
    shown.push_back(hud->shownText());
  });
  if (shown.size() <= 1) return;
  std::string listed;
  for (const auto& text : shown) listed += " \"" + text + "\"";
  ADD_FAILURE() << shown.size() << " toasts show at once:" << listed;
}

void AppHarness::expectSettingsOnDisk() {
  if (!settingsChecked_) return;
  auto& defaults = platform::UserDefaults::standard();
  // A file the test made unreadable for now tells nothing of what the next
  // start reads.
  std::error_code ec;
  // Skips the check only when the file exists and cannot be opened; a file that does not exist yet
  // does not stop it.
  if (std::filesystem::exists(defaults.filePath(), ec) && !std::ifstream(defaults.filePath())) return;
  // A refused change is taken back by the store: none is left in memory.
  for (const std::string& key : defaults.unsavedKeys()) {
    ADD_FAILURE() << "the setting \"" << key << "\" was changed in memory only: the next start reads "
                  << (defaults.isUnread() ? "the held changes without it" : "another value from " + defaults.filePath());
  }
}

namespace {

// Hands `event` to `target` as the window system does: marked as coming
// from outside, so that Qt does with it what it does with a user's click or
// key (a click gives the keyboard focus by the widgets' focus policies).
QObject* windowHandleOf(Window& window) {
  // A widget has no platform window until Qt has created one; until then events go to the widget
  // itself.
  if (QWindow* handle = window.windowHandle()) return handle;
  return &window;
}

// What Qt does with a click of the window system before it hands the click
// on: from the widget under the pointer outwards, the first that takes the
// focus by a click takes it (unless one on the way has it already).
void giveFocusAsAClickDoes(Window& window, QPoint at) {
  QWidget* widget = window.childAt(at);
  if (!widget) widget = &window;
  // Climbs no further than the window. Window's own policy is NoFocus, so a click that meets no
  // widget taking focus leaves the keyboard where it was.
  for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    // The policy is a set of bits: comparing the masked value also accepts policies that include
    // click focus along with others, such as StrongFocus.
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      w->setFocus(Qt::MouseFocusReason);
      return;
    }
    if (w->hasFocus()) return;
  }
}

void deliverFromWindowSystem(QObject* target, QEvent* event) {
  QSpontaneKeyEvent::setSpontaneous(event);
  // Calls notify() directly because QCoreApplication::sendEvent would clear the mark of an outside
  // event that was just set.
  QApplication::instance()->notify(target, event);
}

}  // namespace

void AppHarness::sendMouse(int type, Point p) {
  const QPointF local(p.x, p.y);
  const auto t = static_cast<QEvent::Type>(type);
  // Follows Qt's convention: a move names no button of its own but lists the left one as held,
  // while a release names the left button and lists none as still held.
  const Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(t, local, local, window_->mapToGlobal(local), button, buttons, Qt::NoModifier);
  // The focus a user's click gives, then the click to the window (every
  // view lets it through), whose dispatcher turns it into touches; at the
  // point as given, fractions kept.
  if (t == QEvent::MouseButtonPress) giveFocusAsAClickDoes(*window_, local.toPoint());
  deliverFromWindowSystem(window_.get(), &event);
  pump();
}

// Asks the same question as tap() without sending a touch or failing the test, and additionally
// wants the view to be shown.
bool AppHarness::canTap(const View& view) const {
  if (view.window() != window_.get() || !isShown(view)) return false;
  const View* hit = window_->hitTest(centreInWindow(view));
  return hit && (isAncestor(&view, hit) || isAncestor(hit, &view));
}

// Touches the centre of the view, and only after a hit test says the touch would reach it. A view
// whose centre is covered fails even when its edges are free. True means that the touch was sent,
// not that the view reacted.
bool AppHarness::tap(const View& view) {
  if (view.window() != window_.get()) {
    ADD_FAILURE() << "tap: " << describe(&view) << " is not in the test's window";
    return false;
  }
  const Point p = centreInWindow(view);
  const View* hit = window_->hitTest(p);
  // The view itself, something inside it, or an ancestor it lets touches
  // through to: all reach it. Anything else covers it.
  if (!hit || !(isAncestor(&view, hit) || isAncestor(hit, &view))) {
    ADD_FAILURE() << "tap: " << describe(&view) << " is covered at (" << p.x << ", " << p.y << "); the touch hits "
                  << describe(hit);
    return false;
  }
  tapAt(p);
  return true;
}

void AppHarness::tapAt(Point p) {
  touchDown(p);
  touchUpAt(p);
}

void AppHarness::touchDown(const View& view) {
  touchDown(centreInWindow(view));
  // Stored after the press because touchDown(Point) clears it. touchUp(false) uses it to measure
  // from the view's edges instead of from the point.
  downView_ = std::const_pointer_cast<View>(view.shared_from_this());
}

void AppHarness::touchDown(Point p) {
  // Checked before the press is sent, since the press itself may move the keyboard focus and hide
  // the fault.
  expectNoKeyboardBehindAHold();
  downPoint_ = p;
  downView_.reset();
  touching_ = true;
  sendMouse(QEvent::MouseButtonPress, p);
}

void AppHarness::touchMove(Point p) { sendMouse(QEvent::MouseMove, p); }

// With `inside`, releases where the press was, even after moves. Otherwise it picks a point
// outside the touched view.
void AppHarness::touchUp(bool inside) {
  Point p = downPoint_;
  if (!inside) {
    // Well outside the touched view (or the point), past any touch margin.
    Rect r{downPoint_.x, downPoint_.y, 0, 0};
    if (auto v = downView_.lock(); v && v->window()) r = v->convertRect(v->bounds(), nullptr);
    p = {r.maxX() + 120, r.maxY() + 120};
    const Rect w = window_->bounds();
    // Falls back to the upper left when the lower right leaves the window. In a window 320 wide, a
    // view from (20, 40) to (250, 84) first gives (370, 204), which is too far right, then (0, 0).
    if (p.x > w.maxX() || p.y > w.maxY()) p = {std::max(0.0, r.minX() - 120), std::max(0.0, r.minY() - 120)};
  }
  touchUpAt(p);
}

void AppHarness::touchUpAt(Point p) {
  touching_ = false;
  sendMouse(QEvent::MouseButtonRelease, p);
}

void AppHarness::cancelTouch() {
  touching_ = false;
  // Goes straight to the dispatcher: no mouse release is sent, so the views learn of a cancelled
  // touch and not of a finished one.
  window_->dispatcher().cancelTouch();
  pump();
}

void AppHarness::pan(const View& view, const std::vector<Point>& translations) {
  pan(centreInWindow(view), translations);
}

// Each translation counts from the start, not from the previous point: from x = 100, the values 10
// and 20 lead to 110 and 120. The lift follows the last move at once, so a drag ends in motion. An
// empty list amounts to a tap.
void AppHarness::pan(Point start, const std::vector<Point>& translations) {
  touchDown(start);
  Point last = start;
  for (const Point& t : translations) {
    advance(0.05);
    last = {start.x + t.x, start.y + t.y};
    touchMove(last);
  }
  touchUpAt(last);
}

// The pause before the lift separates this from pan(): the finger rests for half a second, and a
// further second passes afterwards for whatever the release started.
void AppHarness::slowDrag(Point start, Point translation) {
  const Point end{start.x + translation.x, start.y + translation.y};
  touchDown(start);
  advance(0.2);
  touchMove(end);
  advance(0.5);
  touchUpAt(end);
  advance(1.0);
}

// `point` is in the view's own coordinates. Unlike tap(), nothing checks that the view is
// uncovered there, so the touch goes to whatever lies in front.
void AppHarness::longPress(const View& view, Point point, double seconds) {
  const Point p = view.convertPoint(point, nullptr);
  touchDown(p);
  advance(seconds);
  touchUpAt(p);
}

void AppHarness::longPress(const View& view, double seconds) {
  longPress(view, view.bounds().center(), seconds);
}

// The direction is a set of bits: 1 right, 2 left, 4 up, 8 down. The finger covers 100 points in
// five steps of 0.02 s, about 1000 points a second. Opposite bits cancel out and leave it in
// place.
void AppHarness::swipe(const View& view, int direction) {
  Point d{0, 0};
  if (direction & 1) d.x += 100;
  if (direction & 2) d.x -= 100;
  if (direction & 4) d.y -= 100;
  if (direction & 8) d.y += 100;
  const Point start = centreInWindow(view);
  touchDown(start);
  for (int i = 1; i <= 5; ++i) {
    advance(0.02);
    touchMove({start.x + d.x * i / 5, start.y + d.y * i / 5});
  }
  touchUpAt({start.x + d.x, start.y + d.y});
}

bool AppHarness::slide(Slider& slider, double value) {
  if (slider.window() != window_.get()) {
    ADD_FAILURE() << "slide: " << describe(&slider) << " is not in the test's window";
    return false;
  }
  const Point from = slider.convertPoint(slider.thumbRect().center(), nullptr);
  const Point to = slider.convertPoint(slider.thumbCenterForValue(value), nullptr);
  const View* hit = window_->hitTest(from);
  // Stricter than tap(): the touch must hit the slider or something inside it, and hitting an
  // ancestor does not count.
  if (!hit || !isAncestor(&slider, hit)) {
    ADD_FAILURE() << "slide: the thumb of " << describe(&slider) << " is covered at (" << from.x << ", " << from.y
                  << "); the touch hits " << describe(hit);
    return false;
  }
  touchDown(from);
  constexpr int kMoves = 4;
  for (int i = 1; i <= kMoves; ++i) {
    advance(0.05);
    // The early moves keep the starting height and the last one uses the exact target, so no
    // rounding remains. From x = 100 to 180 the thumb passes 120, 140 and 160, then reaches 180.
    touchMove(i == kMoves ? to : Point{from.x + (to.x - from.x) * i / kMoves, from.y});
  }
  advance(0.05);
  touchUpAt(to);
  return true;
}

void AppHarness::scrollInStrokes(ScrollView& scrollView, double from, double to, double stroke,
                                 const std::function<void()>& look) {
  // At least one point per step, so a view without height still gets to the end. With a height of
  // 400 and a stroke of 0.5, going from 0 to 500 looks at 0, 200, 400 and 500.
  const double step = std::max(1.0, stroke * scrollView.bounds().height()) * (to > from ? 1 : -1);
  for (double y = from;; y += step) {
    // The final step is clamped to `to`, so the end is looked at exactly once. When `from` equals
    // `to`, the first round is also the last.
    const bool last = to > from ? y >= to : y <= to;
    scrollTo(scrollView, {scrollView.contentOffset().x, last ? to : y});
    settle();
    look();
    if (last) break;
  }
}

void AppHarness::scrollTo(ScrollView& scrollView, Point offset) {
  const Point from = scrollView.contentOffset();
  // The finger moves against the content.
  const Point want{from.x - offset.x, from.y - offset.y};
  const double distance = std::hypot(want.x, want.y);
  // Already there: no touch is sent, as a press without movement would be a tap on the content.
  if (distance == 0) return;
  const Point start = centreInWindow(scrollView);
  auto at = [&](Point t) { return Point{start.x + t.x, start.y + t.y}; };
  touchDown(start);
  if (scrollView.isPagingEnabled()) {
    // Stop 0.4 of a page short of the target page, still moving towards it
    // at 100 points a second: the release snaps forward onto that page.
    const Rect b = scrollView.bounds();
    // With a page 320 wide and one page forward, want.x is -320: the drag ends at -320 + 128 =
    // -192. An axis that needs no scrolling stays at zero.
    auto axis = [](double w, double page) { return w == 0 ? 0.0 : w - std::copysign(0.4 * page, w); };
    auto speed = [](double w) { return w == 0 ? 0.0 : std::copysign(100.0, w); };
    const Point end{axis(want.x, b.width()), axis(want.y, b.height())};
    const Point v{speed(want.x), speed(want.y)};
    const Point before{end.x - v.x * 0.05, end.y - v.y * 0.05};
    // A detour past the touch slop, so even a short drag begins.
    advance(0.2);
    // For that page this goes to -217, then back to -187, and the last 5 points to -192 take 0.05
    // s, which makes the 100 points a second. Only that last stretch sets the release speed.
    touchMove(at({before.x + std::copysign(30.0, want.x), before.y + std::copysign(30.0, want.y)}));
    advance(0.2);
    touchMove(at(before));
    advance(0.05);
    touchMove(at(end));
    touchUpAt(at(end));
  } else if (distance > 36) {
    // Drag half the way and let go at the speed that coasts the other half
    // (the view coasts 0.35 s worth of the release speed).
    const Point end{want.x / 2, want.y / 2};
    // For want.y = -140 the drag covers -70 and the speed is -200 points a second, which over 0.35
    // s coasts the other -70. The last 10 points take 0.05 s to produce that speed.
    const Point v{want.x / 2 / 0.35, want.y / 2 / 0.35};
    const Point before{end.x - v.x * 0.05, end.y - v.y * 0.05};
    advance(0.2);
    touchMove(at(before));
    advance(0.05);
    touchMove(at(end));
    touchUpAt(at(end));
  } else {
    // Too short to coast: out past the slop and back, held still, lifted.
    const double k = (distance + 30) / distance;
    advance(0.2);
    // A distance of 10 gives k = 4: the finger goes out to 40 points and returns to 10. The waits
    // around the return keep the release from carrying any speed.
    touchMove(at({want.x * k, want.y * k}));
    advance(0.2);
    touchMove(at(want));
    advance(0.2);
    touchUpAt(at(want));
  }
  // Leaves time for the coasting or the snap to a page to finish before the caller reads the
  // offset.
  advance(1.0);
}

void AppHarness::spin(PickerView& picker, int column, int row) {
  const int columns = picker.numberOfComponents();
  if (column < 0 || column >= columns) {
    ADD_FAILURE() << "spin: the wheel has no column " << column;
    return;
  }
  double total = 0;
  for (int c = 0; c < columns; ++c) total += picker.widthForComponent(c);
  // The columns are taken as centred in the wheel. With widths 100 and 60 in a wheel 320 wide,
  // they begin at x = 80, and the middle of column 1 is 80 + 100 + 30 = 210.
  double x = (picker.bounds().width() - total) / 2;
  for (int c = 0; c < column; ++c) x += picker.widthForComponent(c);
  x += picker.widthForComponent(column) / 2;
  const double h = picker.rowHeightForComponent(column);
  // Going to a later row drags upwards: from row 2 to row 5 at a height of 30 is -90, reached
  // below by way of -120. The row itself is not checked against the number of rows.
  const double dy = -(row - picker.selectedRowInComponent(column)) * h;
  const Point start = picker.convertPoint({x, picker.bounds().midY()}, nullptr);
  touchDown(start);
  // A detour past the touch slop, so even one row begins the drag.
  advance(0.1);
  touchMove({start.x, start.y + dy + (dy <= 0 ? -30 : 30)});
  advance(0.1);
  touchMove({start.x, start.y + dy});
  advance(0.1);
  touchUpAt({start.x, start.y + dy});
  pump();
}

namespace {

// Types `text` into an input character by character.
template <class Input>
void typeInto(Input& input, const std::string& text) {
  if (!input.isFirstResponder()) input.becomeFirstResponder();
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The first byte tells how many bytes the UTF-8 character has: 0xC3, which begins "é", shifted
    // right by 5 is 0x6, so two. The text must be valid UTF-8, for the loop steps from one lead
    // byte to the next.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    input.insertText(text.substr(i, len));
    i += len;
  }
}

}  // namespace

void AppHarness::typeText(TextField& field, const std::string& text) {
  // Inserts into the field directly, without key events or the window's focus; typeKeys() takes
  // the road of the real keyboard. The checks of pump() run once, after the whole text.
  typeInto(field, text);
  pump();
}

void AppHarness::typeText(TextView& view, const std::string& text) {
  typeInto(view, text);
  pump();
}

void AppHarness::showKeyboard(double height) {
  Keyboard::shared().moveTo(height);
  // Lets the keyboard's animation time pass, so that screens following its movement have caught up
  // when this returns.
  advance(kKeyboardAnimationDuration);
}

void AppHarness::changeKeyboard(double height) { showKeyboard(height); }

void AppHarness::useOnScreenKeyboard(double height) { Keyboard::shared().setOnScreenHeight(height); }

void AppHarness::pressKey(const std::string& keys) {
  const QKeySequence sequence = QKeySequence::fromString(qt::str(keys), QKeySequence::PortableText);
  if (sequence.isEmpty()) {
    ADD_FAILURE() << "no such key: " << keys;
    return;
  }
  // Only the first combination is pressed, even if the string names a sequence of several.
  const QKeyCombination combination = sequence[0];
  const Qt::Key key = combination.key();
  const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  // The text a plain printable key types (none with Ctrl, as on the desktop).
  QString text;
  // Qt's key codes for letters are those of the capitals, so "A" alone types "a", and "Shift+A"
  // types "A".
  if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && key >= Qt::Key_Space &&
      key <= Qt::Key_AsciiTilde) {
    text = QString(QChar(static_cast<char16_t>(key)));
    if (!(modifiers & Qt::ShiftModifier)) text = text.toLower();
  }
  sendKey(key, modifiers, text);
}

// An overlay that holds the window should have taken the keyboard from inputs behind it. The
// harness asserts this before each press, key and composed entry, so a lapse shows up when a user
// would run into it.
void AppHarness::expectNoKeyboardBehindAHold() {
  auto* input = dynamic_cast<View*>(TextInput::current());
  if (!input || input->window() != window_.get()) return;
  if (const View* over = window_->holdingOverlayOver(*input))
    ADD_FAILURE() << describe(input) << " has the keyboard behind " << describe(over)
                  << ", which holds the window until it is answered";
}

// The press and the release are both delivered before pump(), so work queued by the press runs
// only after the key is up.
void AppHarness::sendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  expectNoKeyboardBehindAHold();
  // To the window's platform window, which hands it to its focus widget
  // (else the window) as it does with a key of the desktop's keyboard.
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  deliverFromWindowSystem(windowHandleOf(*window_), &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  deliverFromWindowSystem(windowHandleOf(*window_), &release);
  pump();
}

void AppHarness::typeKeys(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    // One character a key: a lead byte and the continuation bytes after it,
    // converted as the desktop converts a key's UTF-8 (bytes that are no
    // character, a surrogate half's, come as Qt's conversion makes them).
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    const QString ch = QString::fromUtf8(text.data() + at, static_cast<qsizetype>(end - at));
    at = end;
    const qsizetype n = ch.size();
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (n == 1 && ch.at(0).unicode() >= 0x20 && ch.at(0).unicode() < 0x7F) {
      // Both "a" and "A" become the key code 0x41; the capital adds Shift. Other characters keep
      // Key_unknown, and the input must rely on the event's text, which carries them whole.
      key = ch.at(0).toUpper().unicode();
      if (ch.at(0).isUpper()) modifiers = Qt::ShiftModifier;
    }
    sendKey(key, modifiers, ch);
  }
}

void AppHarness::enterBy(EntryRoad road, std::u16string_view units) {
  // The units as they are (QString::fromUtf16 would drop a leading byte order mark).
  const QString q(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
  switch (road) {
    case EntryRoad::Typed:
      for (qsizetype i = 0; i < q.size(); ++i) {
        // A surrogate pair goes out as one key, as one character would, while a lone half is sent
        // by itself. For a pair, the line below adds 1 to the loop's own step.
        const qsizetype n = q.at(i).isHighSurrogate() && i + 1 < q.size() && q.at(i + 1).isLowSurrogate() ? 2 : 1;
        sendKey(Qt::Key_unknown, Qt::NoModifier, q.mid(i, n));
        i += n - 1;
      }
      return;
    case EntryRoad::Pasted:
      // Replaces whatever the pasteboard held, then pastes with the shortcut, so the focused input
      // goes through its own paste handling.
      platform::generalPasteboard()->setString(platform::pasteboardUtf8(units));
      pressKey("Ctrl+V");
      return;
    case EntryRoad::Composed: {
      expectNoKeyboardBehindAHold();
      QInputMethodEvent commit;
      commit.setCommitString(q);
      QWidget* focus = window_->focusWidget();
      // The commit goes to the widget with the focus, as from an input method, or to the window
      // when none has it. It bypasses sendKey(), hence the separate check and pump here.
      QCoreApplication::sendEvent(focus ? focus : static_cast<QWidget*>(window_.get()), &commit);
      pump();
      return;
    }
  }
}

void AppHarness::hideKeyboard() { showKeyboard(0); }

void AppHarness::pressReturn(TextField& field) {
  field.pressReturn();
  pump();
}

void AppHarness::wheel(Point at, double dx, double dy) {
  const QPointF local(at.x, at.y);
  // Qt takes whole numbers here, so fractions of a point are cut off. The angle delta is sent as
  // four times the pixel delta, and no scroll phase is given.
  QWheelEvent event(local, window_->mapToGlobal(local), QPoint(static_cast<int>(dx), static_cast<int>(dy)),
                    QPoint(static_cast<int>(dx * 4), static_cast<int>(dy * 4)), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window_.get(), &event);
  pump();
}

void AppHarness::pinch(Point at, double factor) {
  const QPointF local(at.x, at.y);
  // Qt's zoom gesture carries the change in scale, not the scale: a factor of 1.5 is sent as 0.5,
  // and a factor of 1 changes nothing.
  QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, local, local,
                            window_->mapToGlobal(local), factor - 1, QPointF());
  QCoreApplication::sendEvent(window_.get(), &event);
  pump();
}

// ------------------------------------------------------------ dialogs

std::shared_ptr<AlertView> AppHarness::frontAlert() { return frontOverlay<AlertView>(); }

namespace {
// The front-most alert of either form.
std::shared_ptr<DialogOverlay> frontAlertOfAnyForm(Window& window) {
  auto all = window.overlays();
  // overlays() lists from back to front, so the search runs backwards to meet the front-most alert
  // first.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (auto a = std::dynamic_pointer_cast<AlertView>(*it)) return a;
    if (auto c = std::dynamic_pointer_cast<AlertController>(*it)) return c;
  }
  return nullptr;
}
}  // namespace

bool AppHarness::answerAlert(int index) {
  auto dialog = frontAlertOfAnyForm(*window_);
  if (!dialog) {
    ADD_FAILURE() << "answerAlert(" << index << "): no alert is showing";
    return false;
  }
  auto button = dialog->buttonAtIndex(index);
  if (!button) {
    ADD_FAILURE() << "answerAlert(" << index << "): the alert has no such button";
    return false;
  }
  // Answers by a real touch, so an alert button that something covers fails the test instead of
  // being pressed behind it.
  return tap(*button);
}

bool AppHarness::answerAlert(const std::string& title) {
  auto dialog = frontAlertOfAnyForm(*window_);
  if (!dialog) {
    ADD_FAILURE() << "answerAlert(\"" << title << "\"): no alert is showing";
    return false;
  }
  for (const auto& b : dialog->buttons())
    if (b && b->currentTitle() == title) return tap(*b);
  ADD_FAILURE() << "answerAlert(\"" << title << "\"): the alert has no such button";
  return false;
}

std::shared_ptr<ActionSheet> AppHarness::frontActionSheet() { return frontOverlay<ActionSheet>(); }

bool AppHarness::chooseSheet(int index) {
  auto sheet = frontActionSheet();
  if (!sheet) {
    ADD_FAILURE() << "chooseSheet(" << index << "): no action sheet is showing";
    return false;
  }
  auto button = sheet->buttonAtIndex(index);
  if (!button) {
    ADD_FAILURE() << "chooseSheet(" << index << "): the sheet has no such button";
    return false;
  }
  // A button of a sheet taller than the window is first scrolled into view.
  for (View* v = button->superview(); v && v != sheet.get(); v = v->superview()) {
    auto* scroller = dynamic_cast<ScrollView*>(v);
    if (!scroller) continue;
    const Rect shown = scroller->bounds();
    const Rect r = button->convertRect(button->bounds(), scroller);
    if (r.minY() >= shown.minY() && r.maxY() <= shown.maxY()) break;
    // Scrolls just far enough to bring the nearer edge into view: a button from 500 to 544 in an
    // area 400 high at offset 0 needs y = 144.
    const double y = r.minY() < shown.minY() ? r.minY() : r.maxY() - shown.height();
    scrollTo(*scroller, scroller->clampOffset({shown.minX(), y}));
    // The scroll has to come to rest before tap() works out the button's position, or the touch
    // could miss it.
    settle();
    break;
  }
  return tap(*button);
}

std::shared_ptr<PopupMenu> AppHarness::frontPopupMenu() { return frontOverlay<PopupMenu>(); }

bool AppHarness::choosePopupMenuItem(int index) {
  auto menu = frontPopupMenu();
  if (!menu) {
    ADD_FAILURE() << "choosePopupMenuItem(" << index << "): no pop-up menu is showing";
    return false;
  }
  auto button = menu->buttonAtIndex(index);
  if (!button) {
    ADD_FAILURE() << "choosePopupMenuItem(" << index << "): the menu has no such item";
    return false;
  }
  return tap(*button);
}

bool AppHarness::choosePopupMenuItem(const std::string& title) {
  auto menu = frontPopupMenu();
  if (!menu) {
    ADD_FAILURE() << "choosePopupMenuItem(\"" << title << "\"): no pop-up menu is showing";
    return false;
  }
  for (int i = 0; i < menu->numberOfItems(); ++i)
    if (menu->items()[static_cast<size_t>(i)].title == title) return choosePopupMenuItem(i);
  ADD_FAILURE() << "choosePopupMenuItem(\"" << title << "\"): the menu has no such item";
  return false;
}

bool AppHarness::chooseMenuItem(const std::string& title) {
  auto bar = MenuController::shared().menuView();
  // The bar may still exist after the menu was dismissed, so its presence alone does not prove
  // that a menu is showing.
  if (!bar || !MenuController::shared().isMenuVisible()) {
    ADD_FAILURE() << "chooseMenuItem(\"" << title << "\"): no edit menu is showing";
    return false;
  }
  Button* button = findButton(*bar, title);
  if (!button) {
    ADD_FAILURE() << "chooseMenuItem(\"" << title << "\"): the menu has no such item";
    return false;
  }
  return tap(*button);
}

std::vector<std::string> AppHarness::menuItemTitles() const {
  std::vector<std::string> titles;
  // Items can be set while no menu is open; only those a user could see are listed.
  if (!MenuController::shared().isMenuVisible()) return titles;
  for (const auto& item : MenuController::shared().menuItems()) titles.push_back(item.title);
  return titles;
}

bool AppHarness::deleteRow(TableView& table, IndexPath indexPath) {
  auto cell = table.cellForRowAtIndexPath(indexPath);
  if (!cell) {
    ADD_FAILURE() << "deleteRow(" << indexPath.section << ", " << indexPath.row << "): the row is not visible";
    return false;
  }
  // A swipe to the left uncovers the row's actions. The confirmation is then tapped as a user
  // would, so the deletion runs through the table's own handling.
  swipe(*cell, 2);
  for (const auto& button : table.rowActionButtons())
    if (button->identifier() == "deleteConfirmation") return tap(*button);
  ADD_FAILURE() << "deleteRow(" << indexPath.section << ", " << indexPath.row << "): no delete confirmation shows";
  return false;
}

std::vector<std::string> AppHarness::toasts(View& view) {
  std::vector<std::string> out;
  // Looks at the HUDs of this one view and does not ask whether they are visible; toastsShown()
  // searches the whole window and does.
  for (const auto& hud : ProgressHUD::allHUDsForView(&view))
    if (hud->mode() == ProgressHUD::Mode::Text)
      out.push_back(hud->shownText());
  return out;
}

std::vector<std::string> AppHarness::toastsShown() {
  std::vector<std::string> out;
  detail::walk(window(), [&](View& v) {
    auto* hud = dynamic_cast<ProgressHUD*>(&v);
    // Unlike the check for one toast at a time, this also lists a toast that is being hidden, as
    // long as it still shows.
    if (!hud || hud->mode() != ProgressHUD::Mode::Text || !isShown(v)) return;
    out.push_back(hud->shownText());
  });
  return out;
}

// ------------------------------------------------------------ time

void AppHarness::advance(double seconds) {
  // The loop counts whole milliseconds. Rounding, instead of cutting off, keeps a product that
  // falls just under a whole number from losing one.
  loop_->advance(static_cast<int64_t>(std::llround(seconds * 1000)));
  pump();
}

// Runs the queued work without the checks that pump() adds.
void AppHarness::runUntilIdle() { loop_->runUntilIdle(); }

void AppHarness::settle() {
  pump();
  // Completions may start further animations; a bounded number of rounds
  // keeps an endless chain from hanging the test.
  for (int round = 0; round < 100 && Animator::runningCount() > 0; ++round) {
    const double left = Animator::secondsUntilAllFinished();
    // Rounds up so that the clock passes the end of the animation: 0.2004 s left becomes 201 ms.
    // At least 1 ms goes by even when nothing is left, so each round makes progress.
    loop_->advance(std::max<int64_t>(1, static_cast<int64_t>(std::ceil(left * 1000))));
    pump();
  }
}

// ------------------------------------------------------------ inspecting

ViewControllerPtr AppHarness::topViewController() const { return window_->frontViewController(); }

// Names the screens from the bottom of the root's navigation stack to its top, or the root alone
// when it is no navigation controller. Presented screens are not part of it; topViewController()
// follows those.
std::vector<std::string> AppHarness::stack() const {
  std::vector<ViewControllerPtr> screens;
  ViewControllerPtr root = window_->rootViewController();
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(root))
    screens = nav->viewControllers();
  else if (root)
    screens.push_back(root);
  std::vector<std::string> out;
  for (const auto& s : screens) {
    if (auto p = std::dynamic_pointer_cast<PlaceholderViewController>(s))
      out.push_back("placeholder:" + p->missingIdentifier());
    else if (!s->storyboardIdentifier().empty())
      out.push_back(s->storyboardIdentifier());
    else
      out.push_back(className(typeid(*s)));
  }
  return out;
}

int AppHarness::vibrations() const { return Application::sharedApplication().vibrationCount(); }

// Returns copies, in the order received, of all matching notifications since this harness was
// built; earlier steps of the test count too.
std::vector<platform::Notification> AppHarness::posted(const std::string& name) const {
  std::vector<platform::Notification> out;
  for (const auto& n : posts_)
    if (n.name == name) out.push_back(n);
  return out;
}

std::filesystem::path AppHarness::saveSnapshot(const std::string& file) {
  const Bytes png = window_->snapshot().pngData();
  auto write = [&](const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
  };
  const std::filesystem::path path = temp_.path() / "snapshots" / file;
  // Only the copy in the temporary folder decides about failure. The copies written below are
  // extras, and their results are ignored.
  if (png.empty() || !write(path)) ADD_FAILURE() << "saveSnapshot: could not write " << path;
  write(screenshotFolder() / file);
  if (const char* dir = std::getenv("MORVEK_SNAPSHOT_DIR"); dir && *dir) write(std::filesystem::path(dir) / file);
  return path;
}

}  // namespace ui::test
