// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ComeForward.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <utility>

#include "ui/kit/Window.h"

namespace ui {

// Hangs a read notifier on the descriptor, with the application object as its parent, so it lasts
// as long as that does. A negative descriptor or an empty `answer` installs nothing.
void bringWindowForwardOnRequest(int requests, std::function<bool(int)> answer) {
  if (requests < 0 || !answer) return;
  auto* notifier = new QSocketNotifier(requests, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [requests, answer = std::move(answer)] {
    if (!answer(requests)) return;
    if (auto* window = Application::sharedApplication().keyWindow()) window->bringForward();
  });
}

}  // namespace ui
