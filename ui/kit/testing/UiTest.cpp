// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/testing/UiTest.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include "platform/MainQueue.h"
#include "platform/TextToast.h"
#include "ui/kit/Animator.h"
#include "ui/kit/ProgressHUD.h"

namespace ui::test {

// ------------------------------------------------------------ harness

UiHarness::UiHarness(const platform::DeviceProfile& profile)
    : loop_(std::make_shared<platform::ManualRunLoop>()),
      opener_(std::make_shared<platform::RecordingUrlOpener>()),
      facts_(std::make_shared<platform::SettableDeviceFacts>()) {
  // The queue is set before the window is made, so work queued from here on lands on the manual
  // loop.
  platform::setMainQueue(loop_);
  platform::setDeviceProfile(profile);
  platform::setDeviceFacts(facts_);
  platform::setUrlOpener(opener_);
  platform::setTextToast(std::make_shared<HudTextToast>());
  Animator::setInterpolationEnabled(false);
  Application::sharedApplication().resetForTesting();
  window_ = make<Window>();
  window_->makeKeyAndVisible();
  runUntilIdle();
}

UiHarness::~UiHarness() {
  if (TextField* f = TextField::currentFirstResponder()) f->resignFirstResponder();
  if (window_) {
    window_->setRootViewController(nullptr);
    // Loops over a copy, because removing a view changes the window's own list.
    for (auto& v : std::vector<ViewPtr>(window_->subviews())) v->removeFromSuperview();
    window_->hide();
  }
  // Work queued by the teardown above runs while the window and the test services are still in
  // place; the main queue itself is put back last.
  loop_->runUntilIdle();
  Application::sharedApplication().resetForTesting();
  window_.reset();
  platform::setTextToast(nullptr);
  platform::setUrlOpener(nullptr);
  platform::setDeviceFacts(nullptr);
  platform::setDeviceProfile(platform::DeviceProfile::phone());
  Animator::setInterpolationEnabled(true);
  platform::setMainQueue(nullptr);
}

void UiHarness::advance(double seconds) {
  // Rounds to whole milliseconds: 0.0006 s moves the clock by 1 ms, 0.0004 s not at all.
  loop_->advance(static_cast<int64_t>(std::llround(seconds * 1000)));
  loop_->runUntilIdle();
}

void UiHarness::runUntilIdle() { loop_->runUntilIdle(); }

void UiHarness::setRoot(const ViewControllerPtr& controller) {
  window_->setRootViewController(controller);
  runUntilIdle();
}

// ------------------------------------------------------------ touches

namespace {

void settle() {
  // With another kind of main queue this does nothing, and queued work stays pending.
  if (auto* loop = dynamic_cast<platform::ManualRunLoop*>(&platform::mainQueue())) loop->runUntilIdle();
}

// `button` is the one that changed and `buttons` the set held after the event: a press passes left
// for both, a move passes none with left held, a release passes left with none held.
void sendMouse(Window& window, QEvent::Type type, Point p, Qt::MouseButton button, Qt::MouseButtons buttons) {
  const QPointF local(p.x, p.y);
  QMouseEvent event(type, local, local, window.mapToGlobal(local), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &event);
}

// Adds a view before its subviews and takes subviews in order, so callers that pick the last match
// get a nested view rather than its matching ancestor, and a later sibling rather than an earlier
// one.
void collect(View& v, const std::function<bool(View&)>& match, std::vector<View*>& out) {
  if (match(v)) out.push_back(&v);
  for (const auto& sv : v.subviews()) collect(*sv, match, out);
}

}  // namespace

Point centerInWindow(const View& view) {
  const Rect b = view.bounds();
  return view.convertPoint(b.center(), nullptr);
}

void press(Window& window, Point p) {
  sendMouse(window, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  settle();
}

void moveTouch(Window& window, Point p) {
  sendMouse(window, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
  settle();
}

void release(Window& window, Point p) {
  sendMouse(window, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  settle();
}

void tapAt(Window& window, Point p) {
  press(window, p);
  release(window, p);
}

bool tap(const View& view) {
  Window* window = view.window();
  if (!window) return false;
  // The touch is aimed at a point, not at the view, so true means it was sent, not that `view`
  // handled it.
  tapAt(*window, centerInWindow(view));
  return true;
}

bool longPress(const View& view, double seconds) {
  Window* window = view.window();
  if (!window) return false;
  // Taken before the press, since handlers that run during the hold may move the view.
  const Point p = centerInWindow(view);
  press(*window, p);
  if (auto* loop = dynamic_cast<platform::ManualRunLoop*>(&platform::mainQueue()))
    loop->advance(static_cast<int64_t>(std::llround(seconds * 1000)));
  release(*window, p);
  return true;
}

void drag(Window& window, Point from, Point to, int steps, double seconds) {
  // Keeps the divisions below from dividing by zero.
  steps = std::max(1, steps);
  auto* loop = dynamic_cast<platform::ManualRunLoop*>(&platform::mainQueue());
  // The defaults give 200 / 10 = 20 ms a step. Each step is rounded by itself, so the total can
  // drift: 0.1 s in 3 steps is 33 ms each, 99 in all.
  const int64_t stepMs = static_cast<int64_t>(std::llround(seconds * 1000 / steps));
  press(window, from);
  for (int i = 1; i <= steps; ++i) {
    if (loop && stepMs > 0) loop->advance(stepMs);
    // Starts at 1 because the press already sits at `from`. Going from x 0 to 100 in 10 steps, the
    // moves land on 10, 20 and so on up to 100, so the release adds no further travel.
    const double t = static_cast<double>(i) / steps;
    moveTouch(window, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  release(window, to);
}

void wheel(Window& window, Point at, double dx, double dy) {
  const QPointF local(at.x, at.y);
  // Pixel delta first, then angle delta in eighths of a degree: a dy of 30 gives 30 pixels and an
  // angle of 120, one 15-degree notch. The casts cut fractions off, so a dy of 0.5 gives 0 pixels
  // but an angle of 2.
  QWheelEvent event(local, window.mapToGlobal(local), QPoint(static_cast<int>(dx), static_cast<int>(dy)),
                    QPoint(static_cast<int>(dx * 4), static_cast<int>(dy * 4)), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&window, &event);
  settle();
}

// ------------------------------------------------------------ finding

View* findByIdentifier(View& root, const std::string& identifier) {
  auto all = findAllByIdentifier(root, identifier);
  return all.empty() ? nullptr : all.back();
}

std::vector<View*> findAllByIdentifier(View& root, const std::string& identifier) {
  std::vector<View*> out;
  collect(root, [&](View& v) { return v.identifier() == identifier; }, out);
  return out;
}

Label* findLabel(View& root, const std::string& text) {
  std::vector<View*> out;
  collect(root, [&](View& v) {
    auto* label = dynamic_cast<Label*>(&v);
    return label && label->text() == text;
  }, out);
  // The static_cast holds because the matcher lets in nothing but Labels.
  return out.empty() ? nullptr : static_cast<Label*>(out.back());
}

Button* findButton(View& root, const std::string& title) {
  std::vector<View*> out;
  collect(root, [&](View& v) {
    auto* b = dynamic_cast<Button*>(&v);
    return b && b->currentTitle() == title;
  }, out);
  return out.empty() ? nullptr : static_cast<Button*>(out.back());
}

bool isShown(const View& view) {
  if (!view.window()) return false;
  // Tests each view's own alpha, not the product along the chain. Position and covering views
  // don't count, so a view outside the window's bounds can still be shown.
  for (const View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() <= 0) return false;
  return true;
}

// ------------------------------------------------------------ dialogs, toasts, text

std::vector<std::shared_ptr<DialogOverlay>> dialogs(Window& window) {
  std::vector<std::shared_ptr<DialogOverlay>> out;
  for (const auto& v : window.overlays())
    if (auto d = std::dynamic_pointer_cast<DialogOverlay>(v)) out.push_back(d);
  return out;
}

std::shared_ptr<DialogOverlay> frontDialog(Window& window) {
  auto all = dialogs(window);
  return all.empty() ? nullptr : all.back();
}

bool tapDialogButton(Window& window, int index) {
  auto dialog = frontDialog(window);
  if (!dialog) return false;
  auto button = dialog->buttonAtIndex(index);
  if (!button) return false;
  return tap(*button);
}

std::vector<std::string> toasts(View& view) {
  std::vector<std::string> out;
  for (const auto& hud : ProgressHUD::allHUDsForView(&view))
    if (hud->mode() == ProgressHUD::Mode::Text) out.push_back(hud->labelText());
  return out;
}

void typeText(TextField& field, const std::string& text) {
  field.becomeFirstResponder();
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of a UTF-8 character: 0x41 gives 1, 0xC3 (0xC3 >> 5 is 6)
    // gives 2, 0xE2 (0xE2 >> 4 is 0xE) gives 3, and the rest 4. `text` must be valid UTF-8, or
    // characters are split in the wrong places.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    field.insertText(text.substr(i, len));
    i += len;
  }
  // Queued work runs once, after the last character, not between characters.
  settle();
}

}  // namespace ui::test
