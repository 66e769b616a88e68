// SPDX-License-Identifier: GPL-3.0-or-later
// The CoAP client over libcoap. Its CoapLoop thread owns the context and the
// sessions; the caller's side keeps only the set of messages in transmission.
#include "platform/CoapClient.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "platform/CoapLoop.h"

namespace platform {

namespace {

std::mutex factoryMutex;
std::function<std::shared_ptr<CoapClient>()> installedFactory;

}  // namespace

struct LibcoapClient::Impl {
  // Guards what every thread may touch: the messages in transmission, the
  // events and the next message id.
  std::mutex mutex;
  std::set<int> live;
  CoapEvents events;
  uint16_t nextMid = 0;

  // Loop thread only: the session of each message, and the sessions that
  // ended inside a libcoap handler, released once it has returned.
  std::map<int, coap_session_t*> sessions;
  std::vector<coap_session_t*> ended;

  CoapTransmission transmission;
  CoapLoop loop{[this] { releaseEnded(); }};

  // Takes a message out of transmission; true when it was in it.
  bool finish(int mid) {
    std::lock_guard<std::mutex> lock(mutex);
    return live.erase(mid) > 0;
  }

  CoapEvents currentEvents() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }

  void reportReceived(int mid, std::optional<Bytes> payload) {
    if (!finish(mid)) return;
    if (auto e = currentEvents(); e.received) e.received(mid, std::move(payload));
  }

  void reportFailure(int mid) {
    if (!finish(mid)) return;
    if (auto e = currentEvents(); e.failed) e.failed(mid);
  }

  void reportRetransmission(int mid) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!live.count(mid)) return;
    }
    if (auto e = currentEvents(); e.retransmitted) e.retransmitted(mid);
  }

  // Releases the session of a message now (loop thread, outside handlers).
  // A message still queued for retransmission holds its session: dropping
  // the session's queue first stops the retransmissions and frees it.
  void release(int mid) {
    auto it = sessions.find(mid);
    if (it == sessions.end()) return;
    coap_session_t* session = it->second;
    sessions.erase(it);
    coap_session_set_app_data(session, nullptr);
    coap_session_disconnected(session, COAP_NACK_NOT_DELIVERABLE);
    coap_session_release(session);
  }

  // The same from inside a handler: the session still serves libcoap until
  // the handler returns.
  void endInHandler(int mid) {
    auto it = sessions.find(mid);
    if (it == sessions.end()) return;
    coap_session_set_app_data(it->second, nullptr);
    ended.push_back(it->second);
    sessions.erase(it);
  }

  void releaseAll() {
    while (!sessions.empty()) release(sessions.begin()->first);
  }

  void releaseEnded() {
    for (coap_session_t* session : ended) coap_session_release(session);
    ended.clear();
  }

  void sendNow(int mid, const CoapRequest& request);
};

namespace {

// libcoap's fixed-point number: whole part and thousandths.
coap_fixed_point_t fixedPoint(double value) {
  const long thousandths = std::lround(std::max(value, 0.0) * 1000.0);
  return coap_fixed_point_t{static_cast<uint16_t>(std::min<long>(thousandths / 1000, 0xFFFF)),
                            static_cast<uint16_t>(thousandths % 1000)};
}

// A session's app data is its message id plus one (zero means none).
int midOf(const coap_session_t* session) {
  return static_cast<int>(reinterpret_cast<intptr_t>(coap_session_get_app_data(session))) - 1;
}

LibcoapClient::Impl* implOf(const coap_session_t* session) {
  return static_cast<LibcoapClient::Impl*>(coap_get_app_data(coap_session_get_context(session)));
}

coap_response_t onResponse(coap_session_t* session, const coap_pdu_t*, const coap_pdu_t* received, const coap_mid_t) {
  LibcoapClient::Impl* impl = implOf(session);
  const int mid = midOf(session);
  if (!impl || mid < 0) return COAP_RESPONSE_OK;
  // The session carries this one request: whatever response it hears,
  // piggybacked on the acknowledgement or sent separately, is its reply.
  std::optional<Bytes> payload;
  size_t length = 0;
  const uint8_t* data = nullptr;
  if (coap_get_data(received, &length, &data) && length > 0) payload = Bytes(data, data + length);
  impl->endInHandler(mid);
  impl->reportReceived(mid, std::move(payload));
  return COAP_RESPONSE_OK;
}

void onNack(coap_session_t* session, const coap_pdu_t*, const coap_nack_reason_t, const coap_mid_t) {
  LibcoapClient::Impl* impl = implOf(session);
  const int mid = midOf(session);
  if (!impl || mid < 0) return;
  impl->endInHandler(mid);
  impl->reportFailure(mid);
}

}  // namespace

void LibcoapClient::Impl::sendNow(int mid, const CoapRequest& request) {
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
  coap_session_t* session = coap_new_client_session(loop.context(), nullptr, &peer, COAP_PROTO_UDP);
  if (!session) {
    reportFailure(mid);
    return;
  }
  coap_session_set_app_data(session, reinterpret_cast<void*>(static_cast<intptr_t>(mid) + 1));
  sessions[mid] = session;
  coap_session_set_ack_timeout(session, fixedPoint(transmission.ackTimeoutMs / 1000.0));
  coap_session_set_ack_random_factor(session, fixedPoint(transmission.ackRandomFactor));
  coap_session_set_max_retransmit(session, static_cast<uint16_t>(std::clamp(transmission.maxRetransmit, 0, 0xFFFF)));

  // The message id is ours; no token is added, so the token is empty.
  coap_pdu_t* pdu = coap_pdu_init(COAP_MESSAGE_CON, static_cast<coap_pdu_code_t>(request.code),
                                  static_cast<coap_mid_t>(mid), coap_session_max_pdu_size(session));
  bool built = pdu != nullptr;
  if (built) {
    std::vector<CoapOption> options = request.options;
    std::stable_sort(options.begin(), options.end(),
                     [](const CoapOption& a, const CoapOption& b) { return a.number < b.number; });
    for (const CoapOption& option : options) {
      if (coap_add_option(pdu, option.number, option.value.size(), option.value.data()) == 0) {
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
  // coap_send takes the PDU in every case.
  if (coap_send(session, pdu) == COAP_INVALID_MID) {
    release(mid);
    reportFailure(mid);
  }
}

LibcoapClient::LibcoapClient(CoapTransmission transmission) : impl_(std::make_shared<Impl>()) {
  Impl* impl = impl_.get();
  impl->transmission = transmission;
  std::random_device seed;
  impl->nextMid = static_cast<uint16_t>(seed());
  if (coap_context_t* context = impl->loop.context()) {
    coap_set_app_data(context, impl);
    coap_register_response_handler(context, onResponse);
    coap_register_nack_handler(context, onNack);
    impl->loop.post([impl] { setRetransmissionListener([impl](int mid) { impl->reportRetransmission(mid); }); });
    impl->loop.start();
  }
}

LibcoapClient::~LibcoapClient() {
  Impl* impl = impl_.get();
  {
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->events = {};
    impl->live.clear();
  }
  impl->loop.post([impl] {
    impl->releaseAll();
    impl->releaseEnded();
    setRetransmissionListener({});
  });
  impl->loop.stop();
}

void LibcoapClient::setEvents(CoapEvents events) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->events = std::move(events);
}

int LibcoapClient::send(const CoapRequest& request) {
  Impl* impl = impl_.get();
  int mid = 0;
  {
    std::lock_guard<std::mutex> lock(impl->mutex);
    do {
      mid = impl->nextMid++;
    } while (impl->live.count(mid));
    impl->live.insert(mid);
  }
  impl->loop.post([impl, mid, request] { impl->sendNow(mid, request); });
  return mid;
}

bool LibcoapClient::isTransmitting() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return !impl_->live.empty();
}

void LibcoapClient::abandon(int messageId) {
  Impl* impl = impl_.get();
  impl->finish(messageId);
  impl->loop.post([impl, messageId] { impl->release(messageId); });
}

void LibcoapClient::close() {
  Impl* impl = impl_.get();
  {
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->live.clear();
  }
  impl->loop.post([impl] { impl->releaseAll(); });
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
