// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ui {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes a byte; the main loop reads it and quits.
int gQuitSignalPipe[2] = {-1, -1};
// The first signal taken and when, in one lock-free atomic (which a handler
// may use), so that a signal taken on another thread at the same moment reads
// both: the monotonic milliseconds above the low byte, the signal in it.
std::atomic<int64_t> gFirstSignal{0};

int64_t monotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a handler
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void onTerminationSignal(int signal) {
  const int savedErrno = errno;
  const int64_t now = monotonicMs();
  int64_t first = 0;
  if (gFirstSignal.compare_exchange_strong(first, (now << 8) | signal)) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gQuitSignalPipe[0], &byte, 1);
  } else if (terminationSignalEndsAtOnce(static_cast<int>(first & 0xff), first >> 8, signal, now)) {
    // The default action ends the process once this handler returns (the
    // signal is held off until then), also when the main thread is stuck.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
  }
  errno = savedErrno;
}

static_assert(std::atomic<int64_t>::is_always_lock_free);

}  // namespace

bool terminationSignalEndsAtOnce(int first, int64_t firstMs, int signal, int64_t nowMs) {
  if (first == 0) return false;
  return signal == first || nowMs - firstMs > kTerminationRepeatWindowMs;
}

int firstTerminationSignal() { return static_cast<int>(gFirstSignal.load() & 0xff); }

void quitOnTerminationSignals() {
  auto* app = QCoreApplication::instance();
  if (!app || gQuitSignalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gQuitSignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(gQuitSignalPipe[1], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
    char bytes[16];
    while (::read(gQuitSignalPipe[1], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // All three are held off while the handler runs, so that one handler
  // ends before the next one starts on this thread.
  for (int signal : kQuitSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kQuitSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace ui
