// SPDX-License-Identifier: GPL-3.0-or-later
// The CoAP client over libcoap. The library is not thread-safe: one I/O thread
// owns its context, and every other thread only queues commands for it and
// wakes it through an eventfd.
#include "platform/CoapClient.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <coap3/coap.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>

namespace platform {

struct LibcoapIo;

namespace {

// The I/O thread of the client now running libcoap's code, so that the one
// process-wide log handler can tell whose retransmission it reports.
thread_local LibcoapIo* currentIo = nullptr;

std::mutex factoryMutex;
std::function<std::shared_ptr<CoapClient>()> installedFactory;

void logHandler(coap_log_t level, const char* message);

void startLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    coap_startup();
    // libcoap reports a retransmission only in its debug log; the handler
    // picks those lines out and passes on warnings and worse.
    coap_set_log_handler(logHandler);
    coap_set_log_level(LOG_DEBUG);
  });
}

}  // namespace

// The state the I/O thread owns (sessions, the context), and what other
// threads may touch under `mutex` (commands, the live message ids, events).
struct LibcoapIo {
  std::mutex mutex;
  std::deque<std::function<void()>> commands;
  std::set<int> live;  // messages in transmission
  CoapEvents events;
  bool stopping = false;

  int wakeFd = -1;
  std::thread thread;
  std::atomic<uint16_t> nextMid{0};

  // I/O thread only.
  coap_context_t* context = nullptr;
  std::map<int, coap_session_t*> sessions;  // by message id
  std::vector<coap_session_t*> toRelease;    // sessions that ended inside a handler

  void post(std::function<void()> command) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      commands.push_back(std::move(command));
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
  }

  // Ends a message as far as the caller is concerned; true when it was live.
  bool finish(int mid) {
    std::lock_guard<std::mutex> lock(mutex);
    return live.erase(mid) > 0;
  }

  CoapEvents currentEvents() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }

  // Releases the session of a message (I/O thread; not inside a handler).
  void release(int mid) {
    auto it = sessions.find(mid);
    if (it == sessions.end()) return;
    coap_session_t* session = it->second;
    sessions.erase(it);
    coap_session_set_app_data(session, nullptr);
    coap_session_release(session);
  }

  // Ends a message from inside a libcoap handler: the session is released
  // once the handler has returned.
  void endInHandler(int mid) {
    auto it = sessions.find(mid);
    if (it == sessions.end()) return;
    coap_session_set_app_data(it->second, nullptr);
    toRelease.push_back(it->second);
    sessions.erase(it);
  }

  void reportFailure(int mid) {
    if (!finish(mid)) return;
    if (auto events = currentEvents(); events.failed) events.failed(mid);
  }

  void sendNow(int mid, const CoapRequest& request);
  void run();
};

namespace {

int midOf(coap_session_t* session) {
  void* data = coap_session_get_app_data(session);
  return data ? static_cast<int>(reinterpret_cast<intptr_t>(data)) - 1 : -1;
}

void* dataOf(int mid) { return reinterpret_cast<void*>(static_cast<intptr_t>(mid) + 1); }

coap_response_t onResponse(coap_session_t* session, const coap_pdu_t*, const coap_pdu_t* received, const coap_mid_t) {
  auto* io = static_cast<LibcoapIo*>(coap_get_app_data(coap_session_get_context(session)));
  const int mid = midOf(session);
  if (!io || mid < 0) return COAP_RESPONSE_OK;
  // The session carries this one request: whatever response it hears, by
  // its message id (piggybacked) or later (separate), is its reply.
  std::optional<Bytes> payload;
  size_t length = 0;
  const uint8_t* data = nullptr;
  if (coap_get_data(received, &length, &data) && length > 0) payload = Bytes(data, data + length);
  io->endInHandler(mid);
  if (io->finish(mid)) {
    if (auto events = io->currentEvents(); events.received) events.received(mid, std::move(payload));
  }
  return COAP_RESPONSE_OK;
}

void onNack(coap_session_t* session, const coap_pdu_t*, const coap_nack_reason_t, const coap_mid_t) {
  auto* io = static_cast<LibcoapIo*>(coap_get_app_data(coap_session_get_context(session)));
  const int mid = midOf(session);
  if (!io || mid < 0) return;
  io->endInHandler(mid);
  io->reportFailure(mid);
}

void logHandler(coap_log_t level, const char* message) {
  if (level <= LOG_WARNING) {
    std::fputs(message, stderr);
    return;
  }
  LibcoapIo* io = currentIo;
  if (!io || !std::strstr(message, ": retransmission #")) return;
  const char* at = std::strstr(message, "mid=0x");
  if (!at) return;
  unsigned mid = 0;
  if (std::sscanf(at, "mid=0x%x", &mid) != 1) return;
  bool live = false;
  {
    std::lock_guard<std::mutex> lock(io->mutex);
    live = io->live.count(static_cast<int>(mid)) > 0;
  }
  if (!live) return;
  if (auto events = io->currentEvents(); events.retransmitted) events.retransmitted(static_cast<int>(mid));
}

}  // namespace

void LibcoapIo::sendNow(int mid, const CoapRequest& request) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!live.count(mid)) return;  // abandoned before it left
  }
  coap_address_t peer;
  coap_address_init(&peer);
  peer.addr.sin.sin_family = AF_INET;
  peer.size = sizeof(peer.addr.sin);
  if (::inet_pton(AF_INET, request.host.c_str(), &peer.addr.sin.sin_addr) != 1) {
    reportFailure(mid);
    return;
  }
  coap_address_set_port(&peer, request.port);
  coap_session_t* session = coap_new_client_session(context, nullptr, &peer, COAP_PROTO_UDP);
  if (!session) {
    reportFailure(mid);
    return;
  }
  coap_session_set_app_data(session, dataOf(mid));
  sessions[mid] = session;

  coap_pdu_t* pdu = coap_pdu_init(COAP_MESSAGE_CON, static_cast<coap_pdu_code_t>(request.code),
                                  static_cast<coap_mid_t>(mid), coap_session_max_pdu_size(session));
  bool built = pdu != nullptr;
  if (built) {
    // No token is added: the message leaves with a zero-length token.
    std::vector<CoapOption> options = request.options;
    std::stable_sort(options.begin(), options.end(),
                     [](const CoapOption& a, const CoapOption& b) { return a.number < b.number; });
    for (const CoapOption& option : options) {
      if (coap_add_option(pdu, option.number, option.value.size(), option.value.data()) == 0 &&
          !option.value.empty()) {
        built = false;
        break;
      }
    }
    if (built && !request.payload.empty()) built = coap_add_data(pdu, request.payload.size(), request.payload.data());
  }
  if (!built) {
    if (pdu) coap_delete_pdu(pdu);
    release(mid);
    reportFailure(mid);
    return;
  }
  if (coap_send(session, pdu) == COAP_INVALID_MID) {
    release(mid);
    reportFailure(mid);
  }
}

void LibcoapIo::run() {
  currentIo = this;
  const int coapFd = coap_context_get_coap_fd(context);
  for (;;) {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping) break;
      batch.swap(commands);
    }
    for (auto& command : batch) command();
    coap_io_process(context, COAP_IO_NO_WAIT);
    for (coap_session_t* session : toRelease) coap_session_release(session);
    toRelease.clear();

    coap_tick_t now = 0;
    coap_ticks(&now);
    unsigned next = coapFd >= 0 ? coap_io_prepare_epoll(context, now) : 20;
    int waitMs = next == 0 ? 1000 : static_cast<int>(std::min<unsigned>(next, 1000));
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {coapFd, POLLIN, 0}};
    if (::poll(fds, coapFd >= 0 ? 2 : 1, waitMs) > 0 && (fds[0].revents & POLLIN)) {
      uint64_t count = 0;
      [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
    }
  }
  for (auto& [mid, session] : sessions) {
    coap_session_set_app_data(session, nullptr);
    coap_session_release(session);
  }
  sessions.clear();
  currentIo = nullptr;
}

struct LibcoapClient::Impl {
  LibcoapIo io;
};

LibcoapClient::LibcoapClient() : impl_(std::make_shared<Impl>()) {
  startLibrary();
  LibcoapIo& io = impl_->io;
  io.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  io.context = coap_new_context(nullptr);
  if (io.context) {
    coap_set_app_data(io.context, &io);
    coap_register_response_handler(io.context, onResponse);
    coap_register_nack_handler(io.context, onNack);
  }
  std::random_device seed;
  io.nextMid = static_cast<uint16_t>(seed());
  io.thread = std::thread([&io] {
    if (io.context) io.run();
  });
}

LibcoapClient::~LibcoapClient() {
  LibcoapIo& io = impl_->io;
  {
    std::lock_guard<std::mutex> lock(io.mutex);
    io.stopping = true;
    io.events = {};
    io.live.clear();
  }
  io.post([] {});
  if (io.thread.joinable()) io.thread.join();
  if (io.context) coap_free_context(io.context);
  if (io.wakeFd >= 0) ::close(io.wakeFd);
}

void LibcoapClient::setEvents(CoapEvents events) {
  std::lock_guard<std::mutex> lock(impl_->io.mutex);
  impl_->io.events = std::move(events);
}

int LibcoapClient::send(const CoapRequest& request) {
  LibcoapIo& io = impl_->io;
  int mid = 0;
  {
    std::lock_guard<std::mutex> lock(io.mutex);
    do {
      mid = io.nextMid++;
    } while (io.live.count(mid));
    io.live.insert(mid);
  }
  if (!io.context) {
    io.post([&io, mid] { io.reportFailure(mid); });
    return mid;
  }
  io.post([&io, mid, request] { io.sendNow(mid, request); });
  return mid;
}

bool LibcoapClient::isTransmitting() const {
  std::lock_guard<std::mutex> lock(impl_->io.mutex);
  return !impl_->io.live.empty();
}

void LibcoapClient::abandon(int messageId) {
  LibcoapIo& io = impl_->io;
  io.finish(messageId);
  io.post([&io, messageId] { io.release(messageId); });
}

void LibcoapClient::close() {
  LibcoapIo& io = impl_->io;
  {
    std::lock_guard<std::mutex> lock(io.mutex);
    io.live.clear();
  }
  io.post([&io] {
    std::vector<int> mids;
    for (const auto& entry : io.sessions) mids.push_back(entry.first);
    for (int mid : mids) io.release(mid);
  });
}

std::shared_ptr<CoapClient> newCoapClient() {
  std::function<std::shared_ptr<CoapClient>()> factory;
  {
    std::lock_guard<std::mutex> lock(factoryMutex);
    factory = installedFactory;
  }
  return factory ? factory() : std::make_shared<LibcoapClient>();
}

void setCoapClientFactory(std::function<std::shared_ptr<CoapClient>()> factory) {
  std::lock_guard<std::mutex> lock(factoryMutex);
  installedFactory = std::move(factory);
}

}  // namespace platform
