// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MosquittoClient.h"

#include <mosquitto.h>

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/ServiceSlot.h"

namespace platform {

namespace {

std::once_flag gMosquittoInit;

// The reported result of a connection that could not be made at all.
int failureResult(int rc) { return rc != 0 ? rc : MOSQ_ERR_NO_CONN; }

}  // namespace

// Three locks, none held while a handler runs:
//  - `op` serialises connect, disconnect and destruction (the calls that
//    start or join the network thread);
//  - `state` guards the flags and the handlers;
//  - `subs` guards the acknowledgements waiting for their SUBACK, and is held
//    across mosquitto_subscribe so that a quick SUBACK finds its entry.
struct MosquittoClient::Impl {
  MqttSettings settings;
  mosquitto* mosq = nullptr;

  std::mutex op;
  bool threadStarted = false;

  std::mutex state;
  bool connected = false;
  bool attempting = false;
  // Events of a network thread that is being stopped are not reported.
  bool silenced = false;
  ConnectionHandler onConnection;
  DisconnectHandler onDisconnect;
  MessageHandler onMessage;

  std::mutex subs;
  std::map<int, std::function<void()>> acknowledgements;

  template <class H>
  H handler(H Impl::*member) {
    std::lock_guard<std::mutex> lock(state);
    return silenced ? H() : this->*member;
  }

  void reportConnection(int result) {
    if (auto h = handler(&Impl::onConnection)) h(result);
  }
  void reportDisconnect() {
    if (auto h = handler(&Impl::onDisconnect)) h();
  }

  // Stops the network thread of an earlier connection (the caller holds `op`).
  void stopThread() {
    if (!threadStarted) return;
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
    attempting = false;
  }

  static void onConnect(mosquitto*, void* obj, int rc) {
    auto* self = static_cast<Impl*>(obj);
    {
      std::lock_guard<std::mutex> lock(self->state);
      self->attempting = false;
      self->connected = rc == 0;
    }
    self->reportConnection(rc);
  }

  static void onDisconnected(mosquitto*, void* obj, int rc) {
    auto* self = static_cast<Impl*>(obj);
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
    auto h = self->handler(&Impl::onMessage);
    if (!h) return;
    const auto* bytes = static_cast<const uint8_t*>(message->payload);
    Bytes payload(bytes, bytes + (message->payload ? message->payloadlen : 0));
    h(message->topic, payload);
  }

  static void onSubscribed(mosquitto*, void* obj, int mid, int, const int*) {
    auto* self = static_cast<Impl*>(obj);
    std::function<void()> acknowledged;
    {
      std::lock_guard<std::mutex> lock(self->subs);
      auto it = self->acknowledgements.find(mid);
      if (it == self->acknowledgements.end()) return;
      acknowledged = std::move(it->second);
      self->acknowledgements.erase(it);
    }
    {
      std::lock_guard<std::mutex> lock(self->state);
      if (self->silenced) return;
    }
    if (acknowledged) acknowledged();
  }
};

MosquittoClient::MosquittoClient(MqttSettings settings) : impl_(std::make_unique<Impl>()) {
  std::call_once(gMosquittoInit, [] { mosquitto_lib_init(); });
  impl_->settings = std::move(settings);
  impl_->mosq = mosquitto_new(impl_->settings.clientId.c_str(), impl_->settings.cleanSession, impl_.get());
  if (!impl_->mosq) return;
  // Requests and replies are small and wait for each other: sent at once.
  mosquitto_int_option(impl_->mosq, MOSQ_OPT_TCP_NODELAY, 1);
  mosquitto_connect_callback_set(impl_->mosq, &Impl::onConnect);
  mosquitto_disconnect_callback_set(impl_->mosq, &Impl::onDisconnected);
  mosquitto_message_callback_set(impl_->mosq, &Impl::onMessageArrived);
  mosquitto_subscribe_callback_set(impl_->mosq, &Impl::onSubscribed);
}

MosquittoClient::~MosquittoClient() {
  if (!impl_->mosq) return;
  {
    std::lock_guard<std::mutex> lock(impl_->op);
    impl_->stopThread();
  }
  mosquitto_destroy(impl_->mosq);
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
  std::optional<int> result;
  {
    std::lock_guard<std::mutex> opLock(impl_->op);
    bool connected = false;
    {
      std::lock_guard<std::mutex> lock(impl_->state);
      if (impl_->attempting) return;  // that attempt reports
      connected = impl_->connected;
    }
    if (connected) {
      result = 0;
    } else {
      // A fresh attempt: the network thread of an earlier connection (ended,
      // or retrying on its own) is stopped first so that this one reports.
      impl_->stopThread();
      {
        std::lock_guard<std::mutex> lock(impl_->state);
        impl_->attempting = true;
      }
      const auto& s = impl_->settings;
      const int rc = mosquitto_connect_async(impl_->mosq, s.host.c_str(), s.port, s.keepAliveSeconds);
      if (mosquitto_loop_start(impl_->mosq) == MOSQ_ERR_SUCCESS) impl_->threadStarted = true;
      if (rc != MOSQ_ERR_SUCCESS) {
        std::lock_guard<std::mutex> lock(impl_->state);
        if (impl_->attempting) {
          impl_->attempting = false;
          result = failureResult(rc);
        }
      }
    }
  }
  if (result) impl_->reportConnection(*result);
}

void MosquittoClient::subscribe(const std::string& topic, int qos, std::function<void()> acknowledged) {
  if (!impl_->mosq) return;
  std::lock_guard<std::mutex> lock(impl_->subs);
  int mid = 0;
  if (mosquitto_subscribe(impl_->mosq, &mid, topic.c_str(), qos) == MOSQ_ERR_SUCCESS && acknowledged) {
    impl_->acknowledgements[mid] = std::move(acknowledged);
  }
}

void MosquittoClient::unsubscribe(const std::string& topic) {
  if (impl_->mosq) mosquitto_unsubscribe(impl_->mosq, nullptr, topic.c_str());
}

void MosquittoClient::publish(const std::string& topic, const Bytes& payload, int qos, bool retain) {
  if (!impl_->mosq) return;
  mosquitto_publish(impl_->mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                    payload.empty() ? nullptr : payload.data(), qos, retain);
}

void MosquittoClient::disconnect() {
  if (!impl_->mosq) {
    impl_->reportDisconnect();
    return;
  }
  bool reportNow = false;
  {
    std::lock_guard<std::mutex> opLock(impl_->op);
    {
      std::lock_guard<std::mutex> lock(impl_->state);
      impl_->attempting = false;
    }
    // With a socket open the network thread reports the end of the
    // connection; without one nothing would, so it is reported here.
    reportNow = mosquitto_disconnect(impl_->mosq) != MOSQ_ERR_SUCCESS;
    if (reportNow) {
      std::lock_guard<std::mutex> lock(impl_->state);
      impl_->connected = false;
    }
  }
  if (reportNow) impl_->reportDisconnect();
}

std::shared_ptr<MqttClient> MosquittoClientFactory::makeClient(const MqttSettings& settings) {
  return std::make_shared<MosquittoClient>(settings);
}

std::shared_ptr<MqttClientFactory> mqttClientFactory() {
  return serviceSlot<MqttClientFactory, MosquittoClientFactory>().get();
}

void setMqttClientFactory(std::shared_ptr<MqttClientFactory> factory) {
  serviceSlot<MqttClientFactory, MosquittoClientFactory>().set(std::move(factory));
}

}  // namespace platform
