// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/SuspendPopView.h"

#include <algorithm>

#include "platform/DeviceProfile.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {
// Puts dimmed overlays on the key window and lists them for the whole process. The list holds weak
// pointers, so it keeps no overlay alive, and it is never deleted, so it stays usable while the
// program exits. show() adds an entry, and hide(), which a tap also calls, removes it.
std::vector<std::weak_ptr<SuspendPopView>>& registry() {
  static auto* list = new std::vector<std::weak_ptr<SuspendPopView>>();
  return *list;
}
}  // namespace

SuspendPopView::SuspendPopView() : View(Rect{}) {
  const auto profile = platform::deviceProfile();
  setFrame(Rect(0, 0, profile.width, profile.height));
  background_ = std::make_shared<View>(bounds());
  background_->setBackgroundColor(Color::fromWhite(0.5, 0.6));
  addSubview(background_);
  addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { hide(); }));
}

std::shared_ptr<SuspendPopView> SuspendPopView::show() {
  auto overlay = std::make_shared<SuspendPopView>();
  // Without a key window the overlay is still listed and returned, but shown() passes over it
  // because it has no superview.
  if (Window* window = Application::sharedApplication().keyWindow()) window->addSubview(overlay);
  registry().push_back(overlay);
  return overlay;
}

void SuspendPopView::hide() {
  removeFromSuperview();
  auto& list = registry();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const std::weak_ptr<SuspendPopView>& w) {
                              // Entries whose overlay is already gone are swept out along with
                              // this one.
                              auto v = w.lock();
                              return !v || v.get() == this;
                            }),
             list.end());
}

void SuspendPopView::hideAll() {
  // shown() returns a separate list of strong pointers, so hide() can erase from the registry
  // during the loop.
  for (const auto& overlay : shown()) overlay->hide();
  registry().clear();
}

std::vector<std::shared_ptr<SuspendPopView>> SuspendPopView::shown() {
  std::vector<std::shared_ptr<SuspendPopView>> out;
  for (const auto& w : registry())
    if (auto v = w.lock(); v && v->superview()) out.push_back(v);
  return out;
}

}  // namespace ui
