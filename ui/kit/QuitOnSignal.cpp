// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ui {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes a byte; the main loop reads it and quits.
int gQuitSignalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
  const int savedErrno = errno;
  // Asked once: a second signal ends the process at once, also when the main
  // thread is stuck and never reads the byte.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (int signal : kQuitSignals) ::sigaction(signal, &fallback, nullptr);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(gQuitSignalPipe[0], &byte, 1);
  errno = savedErrno;
}

}  // namespace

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
  // All three are held off while the handler runs, so that it ends before
  // the next one takes the default action.
  for (int signal : kQuitSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kQuitSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace ui
