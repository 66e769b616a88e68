// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MosquittoClient.h"

#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>
#include <utility>

#include "platform/ServiceSlot.h"

namespace platform {

namespace {

std::once_flag gMosquittoInit;

// The reported result of a connection that could not be made at all.
int failureResult(int rc) { return rc != 0 ? rc : MOSQ_ERR_NO_CONN; }

// The port no attempt may reach (tests), and the attempts it stopped.
std::atomic<int> gRefusedPort{0};
std::mutex gRefusedMutex;
std::vector<std::string>& refusedAttempts() {
  static auto* attempts = new std::vector<std::string>();
  return *attempts;
}

// Whether an attempt of `settings` on `host` is to be stopped; it is noted.
bool refusedForTesting(const MqttSettings& settings, const std::string& host) {
  const int refused = gRefusedPort.load();
  if (refused == 0 || settings.port != refused) return false;
  std::lock_guard<std::mutex> lock(gRefusedMutex);
  refusedAttempts().push_back(settings.clientId + "@" + host + ":" + std::to_string(settings.port));
  return true;
}

// Finishes released clients on threads of their own: the client's worker may
// be waiting for a host name or a connection step, and its network thread for
// the broker, which the releasing thread (the main thread, as a rule) must
// not wait for. What is still running when the process ends is waited for
// then.
class Reaper {
 public:
  // Runs `work` on a thread of its own; once the process is ending (the
  // reaper is gone), on the caller's.
  static void finish(std::function<void()> work) {
    if (gone_) {
      work();
      return;
    }
    shared().add(std::move(work));
  }

  ~Reaper() {
    gone_ = true;
    std::vector<Entry> running;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running.swap(running_);
    }
    for (Entry& entry : running) entry.thread.join();
  }

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  static Reaper& shared() {
    static Reaper reaper;
    return reaper;
  }

  void add(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Threads that are done are joined here, so that they do not pile up.
    std::erase_if(running_, [](Entry& entry) {
      if (!*entry.done) return false;
      entry.thread.join();
      return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    running_.push_back(Entry{std::thread([work = std::move(work), done] {
                               work();
                               *done = true;
                             }),
                             done});
  }

  // A plain flag, still there when the reaper has been destroyed.
  static inline std::atomic<bool> gone_{false};
  std::mutex mutex_;
  std::vector<Entry> running_;
};

}  // namespace

// What may block (stopping the network thread of an earlier connection,
// resolving the broker's host, opening the socket) runs on the client's own
// worker thread, never on the caller's: connect() and disconnect() only queue
// their step and return. Subscribing, unsubscribing and publishing go through
// the same queue, so that they follow the connection step asked for before.
//
// Three locks, none held while a handler runs:
//  - `jobs` guards the worker's queue;
//  - `state` guards the flags and the handlers;
//  - `subs` guards the acknowledgements waiting for their SUBACK and the
//    packets the broker owes an answer, and is held across the call that
//    sends such a packet so that a quick answer finds its entry.
//
// A connection is ended only once the broker has answered what it owes on
// it (a SUBACK, an UNSUBACK, the acknowledgement of a publish above QoS 0),
// or kOwedWait has passed, or the connection was lost: a client that closes
// before the broker's answer is written is dropped by the broker as if it
// had sent what the broker could not take.
struct MosquittoClient::Impl {
  MqttSettings settings;
  HostResolver resolve;
  mosquitto* mosq = nullptr;

  std::mutex jobs;
  std::condition_variable jobsChanged;
  std::deque<std::function<void()>> queue;
  bool quitting = false;
  std::thread worker;

  // Worker only (and the destructor, once the worker has ended).
  bool threadStarted = false;

  std::mutex state;
  bool connected = false;
  bool connectQueued = false;  // a connection step waits in the queue
  bool attempting = false;     // a connection is being made
  // Events of a network thread that is being stopped are not reported.
  bool silenced = false;
  ConnectionHandler onConnection;
  DisconnectHandler onDisconnect;
  MessageHandler onMessage;

  std::mutex subs;
  std::map<int, std::function<void()>> acknowledgements;
  // Message ids of packets sent on this connection that the broker has not
  // answered yet (under `subs`).
  std::set<int> owed;
  std::condition_variable owedChanged;
  static constexpr std::chrono::milliseconds kOwedWait{2000};

  // Held while a handler runs; the release of the client takes it whole, so
  // that no handler runs once the client is gone.
  std::shared_mutex calling;
  bool released = false;  // under `state`

  template <class H>
  H handler(H Impl::*member) {
    std::lock_guard<std::mutex> lock(state);
    return silenced || released ? H() : this->*member;
  }

  // Runs the handler in `member`, if any, with `args`.
  template <class H, class... Args>
  void call(H Impl::*member, Args&&... args) {
    std::shared_lock<std::shared_mutex> running(calling);
    if (auto h = handler(member)) h(std::forward<Args>(args)...);
  }

  void reportConnection(int result) { call(&Impl::onConnection, result); }
  void reportDisconnect() { call(&Impl::onDisconnect); }

  void post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(jobs);
      queue.push_back(std::move(job));
    }
    jobsChanged.notify_one();
  }

  // The worker: runs the queued steps in order until the client goes; what
  // is still queued then runs too, except connection steps.
  void runJobs() {
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(jobs);
        jobsChanged.wait(lock, [this] { return quitting || !queue.empty(); });
        if (queue.empty()) return;
        job = std::move(queue.front());
        queue.pop_front();
      }
      job();
    }
  }

  bool isQuitting() {
    std::lock_guard<std::mutex> lock(jobs);
    return quitting;
  }

  // Waits (worker or reaper) until the broker has answered what it owes on
  // this connection, at most kOwedWait.
  void awaitOwed() {
    std::unique_lock<std::mutex> lock(subs);
    owedChanged.wait_for(lock, kOwedWait, [this] { return owed.empty(); });
  }
  // An answer came, or none will come on this connection.
  void settle(std::optional<int> mid) {
    {
      std::lock_guard<std::mutex> lock(subs);
      if (mid) {
        owed.erase(*mid);
      } else {
        owed.clear();
      }
    }
    owedChanged.notify_all();
  }

  // Stops the network thread of an earlier connection.
  void stopThread() {
    if (!threadStarted) return;
    awaitOwed();
    {
      std::lock_guard<std::mutex> lock(state);
      silenced = true;
    }
    mosquitto_disconnect(mosq);
    mosquitto_loop_stop(mosq, false);
    threadStarted = false;
    std::lock_guard<std::mutex> lock(state);
    silenced = false;
    connected = false;
  }

  // The connection step (worker): a fresh attempt, unless disconnect() came
  // first. The network thread of an earlier connection (ended, or retrying
  // on its own) is stopped first so that this one reports.
  void startConnection() {
    {
      std::lock_guard<std::mutex> lock(state);
      if (!connectQueued) return;
      connectQueued = false;
    }
    if (isQuitting()) return;
    stopThread();
    {
      std::lock_guard<std::mutex> lock(state);
      attempting = true;
    }
    const std::string host = resolve ? resolve(settings.host) : settings.host;
    {
      std::lock_guard<std::mutex> lock(state);
      if (!attempting) return;  // disconnect() came while the host was resolved
    }
    if (refusedForTesting(settings, host)) {
      bool report = false;
      {
        std::lock_guard<std::mutex> lock(state);
        report = std::exchange(attempting, false);
      }
      if (report) reportConnection(MOSQ_ERR_CONN_REFUSED);
      return;
    }
    const int rc = mosquitto_connect_async(mosq, host.c_str(), settings.port, settings.keepAliveSeconds);
    if (mosquitto_loop_start(mosq) == MOSQ_ERR_SUCCESS) threadStarted = true;
    if (rc == MOSQ_ERR_SUCCESS) return;
    bool report = false;
    {
      std::lock_guard<std::mutex> lock(state);
      report = std::exchange(attempting, false);
    }
    if (report) reportConnection(failureResult(rc));
  }

  // The disconnect step (worker). With a socket open the network thread
  // reports the end of the connection; without one nothing would, so it is
  // reported here.
  void endConnection() {
    awaitOwed();
    if (mosquitto_disconnect(mosq) == MOSQ_ERR_SUCCESS) return;
    {
      std::lock_guard<std::mutex> lock(state);
      connected = false;
    }
    reportDisconnect();
  }

  static void onConnect(mosquitto*, void* obj, int rc) {
    auto* self = static_cast<Impl*>(obj);
    if (rc != 0) self->settle(std::nullopt);
    {
      std::lock_guard<std::mutex> lock(self->state);
      self->attempting = false;
      self->connected = rc == 0;
    }
    self->reportConnection(rc);
  }

  static void onDisconnected(mosquitto*, void* obj, int rc) {
    auto* self = static_cast<Impl*>(obj);
    self->settle(std::nullopt);
    bool failedAttempt = false;
    {
      std::lock_guard<std::mutex> lock(self->state);
      failedAttempt = self->attempting && !self->connected && rc != 0;
      self->attempting = false;
      self->connected = false;
    }
    if (failedAttempt) {
      self->reportConnection(failureResult(rc));
    } else {
      self->reportDisconnect();
    }
  }

  static void onMessageArrived(mosquitto*, void* obj, const mosquitto_message* message) {
    auto* self = static_cast<Impl*>(obj);
    if (!message || !message->topic) return;
    const size_t limit = self->settings.maxPayloadBytes;
    if (limit > 0 && message->payloadlen > 0 && static_cast<size_t>(message->payloadlen) > limit) return;
    const auto* bytes = static_cast<const uint8_t*>(message->payload);
    Bytes payload(bytes, bytes + (message->payload ? message->payloadlen : 0));
    self->call(&Impl::onMessage, std::string(message->topic), payload);
  }

  // The broker's answer to an unsubscribe or to a publish above QoS 0.
  static void onAnswered(mosquitto*, void* obj, int mid) { static_cast<Impl*>(obj)->settle(mid); }

  static void onSubscribed(mosquitto*, void* obj, int mid, int, const int*) {
    auto* self = static_cast<Impl*>(obj);
    self->settle(mid);
    std::function<void()> acknowledged;
    {
      std::lock_guard<std::mutex> lock(self->subs);
      auto it = self->acknowledgements.find(mid);
      if (it == self->acknowledgements.end()) return;
      acknowledged = std::move(it->second);
      self->acknowledgements.erase(it);
    }
    std::shared_lock<std::shared_mutex> running(self->calling);
    {
      std::lock_guard<std::mutex> lock(self->state);
      if (self->silenced || self->released) return;
    }
    if (acknowledged) acknowledged();
  }
};

MosquittoClient::MosquittoClient(MqttSettings settings, HostResolver resolve) : impl_(std::make_unique<Impl>()) {
  std::call_once(gMosquittoInit, [] { mosquitto_lib_init(); });
  impl_->settings = std::move(settings);
  impl_->resolve = std::move(resolve);
  impl_->mosq = mosquitto_new(impl_->settings.clientId.c_str(), impl_->settings.cleanSession, impl_.get());
  if (!impl_->mosq) return;
  // Requests and replies are small and wait for each other: sent at once.
  mosquitto_int_option(impl_->mosq, MOSQ_OPT_TCP_NODELAY, 1);
  mosquitto_connect_callback_set(impl_->mosq, &Impl::onConnect);
  mosquitto_disconnect_callback_set(impl_->mosq, &Impl::onDisconnected);
  mosquitto_message_callback_set(impl_->mosq, &Impl::onMessageArrived);
  mosquitto_subscribe_callback_set(impl_->mosq, &Impl::onSubscribed);
  mosquitto_unsubscribe_callback_set(impl_->mosq, &Impl::onAnswered);
  mosquitto_publish_callback_set(impl_->mosq, &Impl::onAnswered);
  impl_->worker = std::thread([impl = impl_.get()] { impl->runJobs(); });
}

MosquittoClient::~MosquittoClient() {
  if (!impl_->mosq) return;
  {
    // From here on no handler is called, and one under way has ended.
    std::unique_lock<std::shared_mutex> running(impl_->calling);
    std::lock_guard<std::mutex> lock(impl_->state);
    impl_->released = true;
  }
  {
    std::lock_guard<std::mutex> lock(impl_->jobs);
    impl_->quitting = true;
  }
  impl_->jobsChanged.notify_one();
  // The worker may be resolving the host or making a connection, the network
  // thread waiting for the broker: they are stopped away from this thread.
  Reaper::finish([impl = std::shared_ptr<Impl>(std::move(impl_))] {
    if (impl->worker.joinable()) impl->worker.join();
    impl->stopThread();
    mosquitto_destroy(impl->mosq);
  });
}

const MqttSettings& MosquittoClient::settings() const { return impl_->settings; }

void MosquittoClient::setConnectionHandler(ConnectionHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->state);
  impl_->onConnection = std::move(handler);
}

void MosquittoClient::setDisconnectHandler(DisconnectHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->state);
  impl_->onDisconnect = std::move(handler);
}

void MosquittoClient::setMessageHandler(MessageHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->state);
  impl_->onMessage = std::move(handler);
}

void MosquittoClient::connect() {
  if (!impl_->mosq) {
    impl_->reportConnection(MOSQ_ERR_NOMEM);
    return;
  }
  bool connected = false;
  {
    std::lock_guard<std::mutex> lock(impl_->state);
    if (impl_->attempting || impl_->connectQueued) return;  // that attempt reports
    connected = impl_->connected;
    if (!connected) impl_->connectQueued = true;
  }
  if (connected) {
    impl_->reportConnection(0);
    return;
  }
  impl_->post([impl = impl_.get()] { impl->startConnection(); });
}

void MosquittoClient::subscribe(const std::string& topic, int qos, std::function<void()> acknowledged) {
  if (!impl_->mosq) return;
  impl_->post([impl = impl_.get(), topic, qos, acknowledged = std::move(acknowledged)]() mutable {
    std::lock_guard<std::mutex> lock(impl->subs);
    int mid = 0;
    if (mosquitto_subscribe(impl->mosq, &mid, topic.c_str(), qos) != MOSQ_ERR_SUCCESS) return;
    impl->owed.insert(mid);
    if (acknowledged) impl->acknowledgements[mid] = std::move(acknowledged);
  });
}

void MosquittoClient::unsubscribe(const std::string& topic) {
  if (!impl_->mosq) return;
  impl_->post([impl = impl_.get(), topic] {
    std::lock_guard<std::mutex> lock(impl->subs);
    int mid = 0;
    if (mosquitto_unsubscribe(impl->mosq, &mid, topic.c_str()) == MOSQ_ERR_SUCCESS) impl->owed.insert(mid);
  });
}

void MosquittoClient::publish(const std::string& topic, const Bytes& payload, int qos, bool retain) {
  if (!impl_->mosq) return;
  impl_->post([impl = impl_.get(), topic, payload, qos, retain] {
    std::lock_guard<std::mutex> lock(impl->subs);
    int mid = 0;
    const int rc = mosquitto_publish(impl->mosq, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.empty() ? nullptr : payload.data(), qos, retain);
    // A publish at QoS 0 is answered by nothing (its callback says it went).
    if (rc == MOSQ_ERR_SUCCESS && qos > 0) impl->owed.insert(mid);
  });
}

void MosquittoClient::disconnect() {
  if (!impl_->mosq) {
    impl_->reportDisconnect();
    return;
  }
  {
    // An attempt asked for and not made yet is not made; one under way ends.
    std::lock_guard<std::mutex> lock(impl_->state);
    impl_->attempting = false;
    impl_->connectQueued = false;
  }
  impl_->post([impl = impl_.get()] { impl->endConnection(); });
}

MosquittoClientFactory::MosquittoClientFactory(MosquittoClient::HostResolver resolve) : resolve_(std::move(resolve)) {}

std::shared_ptr<MqttClient> MosquittoClientFactory::makeClient(const MqttSettings& settings) {
  return std::make_shared<MosquittoClient>(settings, resolve_);
}

void refuseMqttPortForTesting(int port) { gRefusedPort = port; }

std::vector<std::string> refusedMqttAttempts() {
  std::lock_guard<std::mutex> lock(gRefusedMutex);
  return refusedAttempts();
}

void forgetRefusedMqttAttemptsForTesting() {
  std::lock_guard<std::mutex> lock(gRefusedMutex);
  refusedAttempts().clear();
}

std::shared_ptr<MqttClientFactory> mqttClientFactory() {
  return serviceSlot<MqttClientFactory, MosquittoClientFactory>().get();
}

void setMqttClientFactory(std::shared_ptr<MqttClientFactory> factory) {
  serviceSlot<MqttClientFactory, MosquittoClientFactory>().set(std::move(factory));
}

}  // namespace platform
