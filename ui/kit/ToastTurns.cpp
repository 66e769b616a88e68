// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ToastTurns.h"

#include <algorithm>
#include <chrono>
#include <deque>

#include "platform/MainQueue.h"
#include "platform/Utf8.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Timer.h"
#include "ui/kit/View.h"

namespace ui::toast_turns {

namespace {

struct Waiting {
  std::shared_ptr<ProgressHUD> hud;
  std::weak_ptr<View> host;
  double seconds = 0;
  Words words = Words::Timed;
};

// Main thread only, as every view.
struct Turns {
  std::weak_ptr<ProgressHUD> showing;
  Date readUntil{};  // the words to read showing are not replaced before
  std::deque<Waiting> waiting;
  platform::CancelHandle next;
};

Turns& turns() {
  static Turns t;
  return t;
}

Date now() { return platform::mainQueue().now(); }

// The toast showing (in a window, not fading), if any.
std::shared_ptr<ProgressHUD> showing(const Turns& t) {
  auto hud = t.showing.lock();
  return hud && hud->window() && !hud->isHiding() ? hud : nullptr;
}

void present(const Waiting& w) {
  auto host = w.host.lock();
  if (!host) return;
  Turns& t = turns();
  // Replaced: the one showing goes at once, also while it fades, so that
  // nothing of it shows under the new one.
  if (auto old = t.showing.lock(); old && old != w.hud && old->superview()) {
    if (!old->isHiding()) old->hide(false);
    old->setAlpha(0);
    old->removeFromSuperview();
  }
  host->addSubview(w.hud);
  w.hud->layoutSubviews();
  w.hud->show(false);
  const double reading = w.words == Words::ToRead ? readingSeconds(w.hud->shownText()) : 0;
  w.hud->hide(true, std::max(w.seconds, reading));
  t.showing = w.hud;
  t.readUntil = now() + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(reading));
}

void takeTurns() {
  Turns& t = turns();
  t.next.cancel();
  while (!t.waiting.empty()) {
    if (showing(t) && now() < t.readUntil) {
      const auto left = std::chrono::duration<double>(t.readUntil - now()).count();
      t.next = runAfter(left, takeTurns);
      return;
    }
    const Waiting w = std::move(t.waiting.front());
    t.waiting.pop_front();
    present(w);
  }
}

// The column count of UTF-8 `text`: wide characters (from the Hangul Jamo
// block up: the Chinese, Japanese and Korean scripts, full-width forms) two.
double columns(const std::string& text) {
  double n = 0;
  for (const char32_t code : mvstring::codePoints(text)) n += code >= 0x1100 ? 2 : 1;
  return n;
}

}  // namespace

double readingSeconds(const std::string& text) {
  return std::clamp(1.0 + 0.1 * columns(text), kShortest, kLongest);
}

void show(const std::shared_ptr<ProgressHUD>& hud, View& view, double seconds, Words words) {
  if (!hud) return;
  turns().waiting.push_back(Waiting{hud, view.weak_from_this(), seconds, words});
  takeTurns();
}

void resetForTesting() {
  Turns& t = turns();
  t.next.cancel();
  t.waiting.clear();
  t.showing.reset();
  t.readUntil = {};
}

}  // namespace ui::toast_turns
