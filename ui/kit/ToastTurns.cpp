// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ToastTurns.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>

#include "platform/MainQueue.h"
#include "platform/Utf8.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Timer.h"
#include "ui/kit/View.h"
#include "ui/kit/ViewController.h"
#include "ui/kit/Window.h"

namespace ui::toast_turns {

namespace {

struct Waiting {
  std::shared_ptr<ProgressHUD> hud;
  std::weak_ptr<View> host;
  bool saidInWindow = false;  // its view was in a window when it was said
  double seconds = 0;
  Words words = Words::Timed;
};

// Main thread only, as every view.
struct Turns {
  std::weak_ptr<ProgressHUD> showing;
  Date readUntil{};  // the words to read showing are not replaced before
  // A timed toast showing (the user's own answer) is not replaced by words
  // to read before it has shown for its time.
  Date timedUntil{};
  std::deque<Waiting> waiting;
  platform::CancelHandle next;
  // Questions waiting for the toasts before them, and the time the last of
  // those toasts has shown for its time.
  std::deque<std::function<void()>> questions;
  Date questionsAfter{};
  platform::CancelHandle nextQuestion;
};

Turns& turns() {
  static Turns t;
  return t;
}

Date now() { return platform::mainQueue().now(); }

Date after(double seconds) {
  return now() + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

// The toast showing (in a window, not fading), if any.
std::shared_ptr<ProgressHUD> showing(const Turns& t) {
  auto hud = t.showing.lock();
  return hud && hud->window() && !hud->isHiding() ? hud : nullptr;
}

// Lays `hud` over `host`, keeping clear of what notices keep clear of there.
void placeOver(ProgressHUD& hud, View& host) {
  hud.setFrame(host.bounds());
  if (const auto clear = noticesKeepClearOf(host)) hud.keepClearOf(*clear);
  else hud.layoutSubviews();
}

void present(const Waiting& w) {
  // Hidden by its owner before its turn (the work it told of has ended).
  if (w.hud->isHiding()) return;
  std::shared_ptr<View> host = w.host.lock();
  if (w.saidInWindow && (!host || !host->window())) {
    View* front = frontHost();
    host = front ? front->shared_from_this() : nullptr;
    if (host) placeOver(*w.hud, *host);
  }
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
  const double shown = std::max(w.seconds, reading);
  if (w.words != Words::Held) w.hud->hide(true, shown);
  t.showing = w.hud;
  t.readUntil = after(reading);
  t.timedUntil = w.words == Words::Timed ? after(w.seconds) : Date{};
  // A question asked meanwhile comes once this has shown for its time.
  if (!t.questions.empty()) t.questionsAfter = std::max(t.questionsAfter, after(shown));
}

void askQuestions() {
  Turns& t = turns();
  t.nextQuestion.cancel();
  if (!t.waiting.empty() || t.questions.empty()) return;
  if (now() < t.questionsAfter) {
    t.nextQuestion = runAfter(std::chrono::duration<double>(t.questionsAfter - now()).count(), askQuestions);
    return;
  }
  auto questions = std::exchange(t.questions, {});
  for (auto& ask : questions)
    if (ask) ask();
}

void takeTurns() {
  Turns& t = turns();
  t.next.cancel();
  while (!t.waiting.empty()) {
    const Date until = t.waiting.front().words == Words::ToRead ? std::max(t.readUntil, t.timedUntil) : t.readUntil;
    if (showing(t) && now() < until) {
      const auto left = std::chrono::duration<double>(until - now()).count();
      t.next = runAfter(left, takeTurns);
      return;
    }
    const Waiting w = std::move(t.waiting.front());
    t.waiting.pop_front();
    present(w);
  }
  askQuestions();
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
  turns().waiting.push_back(Waiting{hud, view.weak_from_this(), view.window() != nullptr, seconds, words});
  takeTurns();
}

void afterWaitingToasts(std::function<void()> ask) {
  Turns& t = turns();
  if (t.waiting.empty() && t.questions.empty()) {
    if (ask) ask();
    return;
  }
  t.questions.push_back(std::move(ask));
}

void leftWindow(ProgressHUD& hud) {
  if (turns().showing.lock().get() != &hud) return;
  // Where the user goes is known once the change of screens is made. The
  // toast is held till then: the screen it was said on may be gone by then,
  // and its view with it.
  auto held = std::static_pointer_cast<ProgressHUD>(hud.shared_from_this());
  platform::mainQueue().async([held] {
    const auto& moved = held;
    // Ended meanwhile (hidden, or replaced by the next toast), or back in
    // the window.
    if (moved->window() || moved->isHiding() || turns().showing.lock() != moved) return;
    View* front = frontHost();
    if (!front) return;
    moved->removeFromSuperview();
    placeOver(*moved, *front);
    front->addSubview(moved);
  });
}

View* frontHost() {
  Window* window = Application::sharedApplication().keyWindow();
  if (!window) return nullptr;
  const std::shared_ptr<ViewController> front = window->frontViewController();
  if (!front) return nullptr;
  // A screen just put in front whose view is not made yet: its stack's.
  if (front->isViewLoaded()) return front->view().get();
  if (auto* navigation = front->navigationController(); navigation && navigation->isViewLoaded())
    return navigation->view().get();
  return nullptr;
}

void resetForTesting() {
  Turns& t = turns();
  t.next.cancel();
  t.nextQuestion.cancel();
  t.waiting.clear();
  t.questions.clear();
  t.questionsAfter = {};
  t.showing.reset();
  t.readUntil = {};
  t.timedUntil = {};
}

}  // namespace ui::toast_turns
