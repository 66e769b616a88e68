// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CoapLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// Runs a libcoap context on a background thread and lets other threads hand it work. Commands and
// timers wait under one mutex; each pass of loop() takes out what is due, runs it unlocked, lets
// libcoap do its I/O, calls afterIo_ and sleeps in poll(). Submitting work writes to wakeFd_,
// which ends that sleep early. The retransmission listener is kept per thread, so it hears only
// what libcoap logs on the thread that set it.
thread_local std::function<void(int)> retransmissionListener;

void logHandler(coap_log_t level, const char* message) {
  if (level <= LOG_ERR) {
    std::fputs(message, stderr);
    return;
  }
  // libcoap tells of a retransmission only in its debug log:
  // "** <session>: mid=0x1a2b: retransmission #1".
  if (!retransmissionListener || !std::strstr(message, ": retransmission #")) return;
  const char* at = std::strstr(message, "mid=0x");
  unsigned mid = 0;
  // The id is hexadecimal in the log: "mid=0x1a2b" reaches the listener as 6699.
  if (at && std::sscanf(at, "mid=0x%x", &mid) == 1) retransmissionListener(static_cast<int>(mid));
}

}  // namespace

void startCoapLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    coap_startup();
    coap_set_log_handler(logHandler);
    coap_set_show_pdu_output(0);  // message dumps go through the handler too, which drops them
    // At a lower level the retransmission lines would never reach logHandler.
    coap_set_log_level(LOG_DEBUG);
  });
}

// Must be called on the thread that runs the libcoap I/O, for instance from a posted command.
void setRetransmissionListener(std::function<void(int messageId)> listener) {
  retransmissionListener = std::move(listener);
}

CoapLoop::CoapLoop(std::function<void()> afterIo) : afterIo_(std::move(afterIo)) {
  startCoapLibrary();
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  context_ = coap_new_context(nullptr);
}

CoapLoop::~CoapLoop() {
  // The thread uses both the context and wakeFd_, so it has to end before they are released.
  stop();
  if (context_) coap_free_context(context_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void CoapLoop::start() {
  if (!context_ || thread_.joinable()) return;
  thread_ = std::thread([this] { loop(); });
}

void CoapLoop::post(std::function<void()> command) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    commands_.push_back(std::move(command));
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void CoapLoop::postAfter(int64_t ms, std::function<void()> command) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    // A negative delay counts as zero. The write below makes the loop work out its sleep again, as
    // this timer may be the earliest.
    timers_.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(ms, 0)),
                    std::move(command));
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void CoapLoop::run(const std::function<void()>& command) {
  bool stopping = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping = stopping_;
  }
  if (stopping) return;
  // On the loop's own thread, waiting for a posted command would never end; with no thread
  // started, nobody would run it.
  if (onLoopThread() || !thread_.joinable()) {
    command();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneChanged;
  bool done = false;
  post([&] {
    command();
    // Notifying under the lock keeps the waiter from returning and destroying doneChanged during
    // the call.
    std::lock_guard<std::mutex> lock(doneMutex);
    done = true;
    doneChanged.notify_all();
  });
  std::unique_lock<std::mutex> lock(doneMutex);
  doneChanged.wait(lock, [&] { return done; });
}

void CoapLoop::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
  // A thread cannot join itself, so a stop() from within a command only sets the flag and leaves
  // the join to a later call.
  if (thread_.joinable() && !onLoopThread()) thread_.join();
}

void CoapLoop::loop() {
  const int coapFd = coap_context_get_coap_fd(context_);
  for (;;) {
    std::deque<std::function<void()>> batch;
    bool last = false;
    std::chrono::steady_clock::time_point nextTimer = std::chrono::steady_clock::time_point::max();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Read under the same lock that takes the commands: those accepted before stop() still run
      // in the last batch, while timers are left out of it.
      last = stopping_;
      batch.swap(commands_);
      const auto now = std::chrono::steady_clock::now();
      while (!last && !timers_.empty() && timers_.begin()->first <= now) {
        batch.push_back(std::move(timers_.begin()->second));
        timers_.erase(timers_.begin());
      }
      if (!timers_.empty()) nextTimer = timers_.begin()->first;
    }
    // Runs without the lock, so a command may itself call post() or postAfter().
    for (auto& command : batch) command();
    if (last) break;
    coap_io_process(context_, COAP_IO_NO_WAIT);
    if (afterIo_) afterIo_();

    // Sleep until a datagram, a command, a timer of ours or libcoap's next
    // timer (a retransmission); without epoll, look again every few milliseconds.
    coap_tick_t now = 0;
    coap_ticks(&now);
    const unsigned next = coapFd >= 0 ? coap_io_prepare_epoll(context_, now) : 5;
    // 0 from libcoap means it has no timer pending, so the sleep gets the upper limit of one
    // second.
    int waitMs = next == 0 ? 1000 : static_cast<int>(std::min<unsigned>(next, 1000));
    if (nextTimer != std::chrono::steady_clock::time_point::max()) {
      const auto untilTimer = std::chrono::ceil<std::chrono::milliseconds>(nextTimer - std::chrono::steady_clock::now());
      // With waitMs 800 and a timer due in 120.4 ms, the wait is 121 ms; rounding up avoids waking
      // just too early. An overdue timer gives 0.
      waitMs = std::clamp<int>(static_cast<int>(untilTimer.count()), 0, waitMs);
    }
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {coapFd, POLLIN, 0}};
    if (::poll(fds, coapFd >= 0 ? 2 : 1, waitMs) > 0 && (fds[0].revents & POLLIN)) {
      uint64_t count = 0;
      // Reading resets the eventfd counter, so several wake-ups merge into one; left unread, it
      // would make every later poll() return at once.
      [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
  }
}

}  // namespace platform
