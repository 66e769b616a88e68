// SPDX-License-Identifier: GPL-3.0-or-later
// A libcoap context and the one thread that runs it. libcoap is not
// thread-safe: every other thread hands its work to the loop with post().
// Shared by the CoAP client and the simulated socket's CoAP server.
#pragma once

#include <coap3/coap.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

class CoapLoop {
 public:
  // `afterIo` runs on the loop's thread after each round of network work,
  // outside libcoap's handlers (e.g. to release sessions that ended in one).
  explicit CoapLoop(std::function<void()> afterIo = {});
  // Stops and joins the thread, then frees the context.
  ~CoapLoop();
  CoapLoop(const CoapLoop&) = delete;
  CoapLoop& operator=(const CoapLoop&) = delete;

  // Null when libcoap could not make a context. Touch it only on the loop's
  // thread once start() has been called.
  coap_context_t* context() const { return context_; }
  // Starts the thread; set handlers and endpoints on the context before.
  void start();
  // Runs `command` on the loop's thread, in order of posting.
  void post(std::function<void()> command);
  // Runs `command` on the loop's thread once `ms` milliseconds of real time have passed.
  void postAfter(int64_t ms, std::function<void()> command);
  // Runs `command` on the loop's thread and waits until it has run (not at
  // all once the loop is stopping).
  void run(const std::function<void()>& command);
  // Stops and joins the thread; commands posted before run first, later ones never.
  void stop();
  bool onLoopThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void loop();

  std::function<void()> afterIo_;
  coap_context_t* context_ = nullptr;
  int wakeFd_ = -1;
  std::mutex mutex_;
  std::deque<std::function<void()>> commands_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers_;
  bool stopping_ = false;
  std::thread thread_;
};

// Makes libcoap ready (once per process) and installs its log handler:
// errors and worse go to stderr, the rest is dropped except the reports of
// retransmissions, which reach the listener of the thread that made them
// (set per thread with setRetransmissionListener) with the message id.
void startCoapLibrary();
void setRetransmissionListener(std::function<void(int messageId)> listener);

}  // namespace platform
