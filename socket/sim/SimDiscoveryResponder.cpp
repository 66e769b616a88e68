// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/sim/SimDiscoveryResponder.h"

#include <utility>

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/UdpSocket.h"

namespace {

// What a socket answers to: these 24 bytes and nothing else (no terminator,
// no length). Written out here, not taken from the searcher, so that the
// simulated socket checks the searcher's request instead of echoing it.
constexpr std::string_view kDiscoveryRequest = "Search AirM2M IOT Device";

}  // namespace

// Receives the datagrams for the responder and holds what both sides share: the responder's
// methods set the scripts and read the counts while the socket's callbacks use them to answer. The
// fields are read and written under the mutex. Sending, closing and posting to the main queue are
// done without it, so a slow call there does not block the getters.
class SimDiscoveryResponder::State final : public platform::UdpSocketDelegate,
                                           public std::enable_shared_from_this<State> {
 public:
  mutable std::mutex mutex;
  std::shared_ptr<platform::UdpSocket> socket;
  std::string address;
  std::vector<Answer> answers;
  std::deque<std::vector<Answer>> queued;
  std::vector<Request> requests;
  size_t sent = 0;

  void udpSocketDidReceive(platform::UdpSocket&, const Bytes& data, const std::string& host,
                           uint16_t port) override {
    // The length has to match too: the request with a newline added is 25 bytes, so it is neither
    // answered nor counted.
    if (std::string_view(reinterpret_cast<const char*>(data.data()), data.size()) != kDiscoveryRequest) return;
    const auto receivedAt = platform::currentClock()->now();
    std::vector<Answer> reply;
    std::shared_ptr<platform::UdpSocket> target;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // A queued script is used up even when it holds no answers, which is how one request is left
      // unanswered. With setAnswers {A} and {B} then {} queued, three requests get B, nothing, and
      // A.
      if (!queued.empty()) {
        reply = std::move(queued.front());
        queued.pop_front();
      } else {
        reply = answers;
      }
      // The copied pointer keeps the socket alive through the sends below if stop() runs on
      // another thread. It is null once stop() has taken the socket; the request is then recorded
      // but not answered.
      target = socket;
    }
    if (target) {
      for (auto& answer : reply) {
        Bytes bytes(answer.text.begin(), answer.text.end());
        // Answers without a delay leave inside this loop, so with delays 50 and 0 the second
        // answer goes first.
        if (answer.delayMs <= 0) {
          target->send(bytes, host, port, 3000, 0);
          continue;
        }
        // A waiting answer must not keep the socket alive: after stop() the lock() below fails and
        // the answer is dropped, even if start() has since made a new socket.
        std::weak_ptr<platform::UdpSocket> weak = target;
        platform::sharedMainQueue()->after(answer.delayMs, [weak, bytes = std::move(bytes), host, port] {
          if (auto s = weak.lock()) s->send(bytes, host, port, 3000, 0);
        });
      }
    }
    // The request counts as heard only once its answers are on their way, so
    // a test that waits for it and then moves the clock on finds the delayed
    // answers already timed.
    {
      std::lock_guard<std::mutex> lock(mutex);
      requests.push_back({receivedAt, host, port});
    }
    wakeMainQueue();
  }

  // Counts when the socket reports a datagram as sent, not when send() is called, so the count can
  // lag behind the recorded requests.
  void udpSocketDidSend(platform::UdpSocket&, int64_t) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++sent;
    }
    wakeMainQueue();
  }

  // A test pumping the main queue while it waits for this peer looks at its
  // counts again when something is posted.
  static void wakeMainQueue() {
    platform::sharedMainQueue()->async([] {});
  }
};

SimDiscoveryResponder::Answer SimDiscoveryResponder::Answer::record(const Json& fields, int64_t delayMs) {
  return Answer{fields.dump(), delayMs};
}

SimDiscoveryResponder::Answer SimDiscoveryResponder::Answer::socket(const std::string& token, const std::string& ip,
                                                                    const std::string& mac, const std::string& name,
                                                                    int64_t delayMs) {
  Json fields = {{"token", token}, {"ip", ip}, {"mac", mac}};
  if (!name.empty()) fields["name"] = name;
  return record(fields, delayMs);
}

SimDiscoveryResponder::Answer SimDiscoveryResponder::Answer::raw(std::string text, int64_t delayMs) {
  return Answer{std::move(text), delayMs};
}

SimDiscoveryResponder::SimDiscoveryResponder() : state_(std::make_shared<State>()) {}

SimDiscoveryResponder::~SimDiscoveryResponder() { stop(); }

// Replaces a running socket but keeps the scripts, the recorded requests and the sent count. On
// failure no socket is left, while address() still gives the address of the last successful start.
bool SimDiscoveryResponder::start(const std::string& address, uint16_t port) {
  stop();
  auto socket = platform::makeUdpSocket();
  socket->setDelegate(state_);
  if (!socket->bind(port, address) || !socket->beginReceiving()) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->socket = std::move(socket);
  state_->address = address;
  return true;
}

// Does nothing when no socket is held, so it may be called twice or before start(). The pointer is
// moved out under the lock and closed after it, so a callback that needs the mutex is not held up
// by the close.
void SimDiscoveryResponder::stop() {
  std::shared_ptr<platform::UdpSocket> socket;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    socket = std::move(state_->socket);
  }
  if (socket) socket->close();
}

std::string SimDiscoveryResponder::address() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->address;
}

// Asks the socket itself, since after a start with port 0 only the socket knows the port it was
// given; 0 while stopped.
uint16_t SimDiscoveryResponder::port() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->socket ? state_->socket->localPort() : 0;
}

void SimDiscoveryResponder::setAnswers(std::vector<Answer> answers) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->answers = std::move(answers);
}

void SimDiscoveryResponder::enqueueAnswers(std::vector<Answer> answers) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->queued.push_back(std::move(answers));
}

std::vector<SimDiscoveryResponder::Request> SimDiscoveryResponder::requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->requests;
}

size_t SimDiscoveryResponder::requestCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->requests.size();
}

size_t SimDiscoveryResponder::answersSent() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->sent;
}
