// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/sim/SimSocketCoap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/CoapLoop.h"
#include "platform/MainQueue.h"

namespace {

// Wakes a main loop that waits for something of this server to change.
void nudgeMainQueue() {
  platform::sharedMainQueue()->async([] {});
}

constexpr uint32_t kJsonContentFormat = COAP_MEDIATYPE_APPLICATION_JSON;

// A UDP port on `address` that nothing uses at the moment.
uint16_t freeUdpPort(const std::string& address) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
  socklen_t len = sizeof addr;
  // The port in addr is still zero, so bind() lets the system choose a free one and getsockname()
  // writes it back into addr. Closing the descriptor frees the port again, and another process may
  // take it before the CoAP endpoint binds, which is why the constructor tries more than once.
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  return bound ? ntohs(addr.sin_port) : 0;
}

}  // namespace

// Takes each request from onPost through handle: it is read, checked, recorded and passed to the
// device, and the answer either goes into the response at hand or becomes a Deferred. A Deferred
// owns one session reference and waits in held, afterNext or pending; whoever takes it out, to
// send or to drop it, must release that reference exactly once.
struct SimSocketCoap::Server {
  // An answer sent later, to the session its request came on.
  struct Deferred {
    coap_session_t* session = nullptr;  // referenced until sent
    std::string reply;
  };

  // Only a reference, so the device must outlive the server.
  SimSocketDevice& device;
  std::string address;
  uint16_t port = 0;
  platform::CoapLoop loop;

  mutable std::mutex mutex;  // guards the fields below
  bool listening = false;
  std::vector<Message> messages;
  std::deque<Deferred> held;
  std::optional<Deferred> afterNext;
  // Keyed by an id that is not reused, so a timer finds its own answer or none.
  std::map<int, Deferred> pending;
  int nextPending = 0;
  size_t deferredCount = 0;

  explicit Server(SimSocketDevice& d, std::string a) : device(d), address(std::move(a)) {}

  // Loop thread: a confirmable 2.05 with the reply, on a message of its own.
  void sendDeferred(Deferred answer) {
    coap_session_t* session = answer.session;
    // A new message id makes this an exchange of its own. No token is added, which fits the empty
    // token that check() expects of a request.
    coap_pdu_t* pdu = coap_pdu_init(COAP_MESSAGE_CON, COAP_RESPONSE_CODE_CONTENT, coap_new_message_id(session),
                                    coap_session_max_pdu_size(session));
    if (pdu) {
      uint8_t format[4];
      // Options have to be added before the payload; libcoap does not accept them afterwards.
      coap_add_option(pdu, COAP_OPTION_CONTENT_FORMAT, coap_encode_var_safe(format, sizeof format, kJsonContentFormat),
                      format);
      coap_add_data(pdu, answer.reply.size(), reinterpret_cast<const uint8_t*>(answer.reply.data()));
      coap_send(session, pdu);
    }
    // Gives back the reference taken by keep(). It comes after coap_send() because the session may
    // be freed with its last reference.
    coap_session_release(session);
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++deferredCount;
    }
    nudgeMainQueue();
  }

  // Sends `answer` after `ms` of real time; until then it is pending, and
  // released unsent if the server stops first.
  void sendLater(int64_t ms, Deferred answer) {
    int id = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      id = nextPending++;
      // Stored before the timer is posted, so the timer finds it. The timer carries only the id;
      // the session reference stays here, where releaseKept() can reach it.
      pending.emplace(id, std::move(answer));
    }
    loop.postAfter(ms, [this, id] {
      std::optional<Deferred> due;
      {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = pending.find(id);
        // releaseKept() came first and has already released the session, so there is nothing left
        // to send on.
        if (it == pending.end()) return;
        due = std::move(it->second);
        pending.erase(it);
      }
      // Called after the lock is gone, because sendDeferred() takes the same non-recursive mutex.
      sendDeferred(std::move(*due));
    });
  }

  // Without the extra reference libcoap could free the session between the end of the handler and
  // the late answer.
  Deferred keep(coap_session_t* session, std::string reply) {
    return Deferred{coap_session_reference(session), std::move(reply)};
  }

  // A failed check is only recorded with the device; the request is still handled and answered,
  // and one message can fail several checks.
  void check(const Message& message) {
    if (!message.confirmable) device.recordCheckFailure("coap: the request is not confirmable");
    if (message.code != COAP_REQUEST_CODE_POST) device.recordCheckFailure("coap: the request is not a POST");
    if (message.tokenLength != 0) device.recordCheckFailure("coap: the request has a token");
    // A missing option leaves contentFormat empty, which compares unequal to any number, so it is
    // recorded as well.
    if (message.contentFormat != kJsonContentFormat) device.recordCheckFailure("coap: Content-Format is not 50");
    if (message.uriPath != device.coapPath()) device.recordCheckFailure("coap: unexpected Uri-Path");
  }

  static Message read(const coap_pdu_t* request) {
    Message message;
    message.at = std::chrono::steady_clock::now();
    message.messageId = coap_pdu_get_mid(request);
    message.confirmable = coap_pdu_get_type(request) == COAP_MESSAGE_CON;
    message.code = static_cast<uint8_t>(coap_pdu_get_code(request));
    message.tokenLength = coap_pdu_get_token(request).length;
    coap_opt_iterator_t it;
    coap_option_iterator_init(request, &it, COAP_OPT_ALL);
    while (coap_opt_t* option = coap_option_next(&it)) {
      const uint8_t* value = coap_opt_value(option);
      const uint32_t length = coap_opt_length(option);
      // Uri-Path comes as one option per segment, so v1/feeds/abc/request gives four entries. The
      // value has no terminator, hence the explicit length.
      if (it.number == COAP_OPTION_URI_PATH) message.uriPath.emplace_back(reinterpret_cast<const char*>(value), length);
      if (it.number == COAP_OPTION_CONTENT_FORMAT) message.contentFormat = coap_decode_var_bytes(value, length);
    }
    size_t length = 0;
    const uint8_t* data = nullptr;
    if (coap_get_data(request, &length, &data)) message.payload.assign(reinterpret_cast<const char*>(data), length);
    return message;
  }

  void handle(coap_session_t* session, const coap_pdu_t* request, coap_pdu_t* response) {
    Message message = read(request);
    check(message);
    {
      std::lock_guard<std::mutex> lock(mutex);
      messages.push_back(message);
    }
    SimSocketAnswer answer = device.handleRequest(message.payload);
    // Wake the phone's run loop only once the device holds the request.
    nudgeMainQueue();
    using Delivery = SimSocketFault::Delivery;
    const Delivery delivery = answer.fault.delivery;
    const int64_t delayMs = answer.fault.delayMs;

    // Fills the acknowledgement itself. A null reply still sets the code and Content-Format but
    // adds no payload, as NoPayload needs.
    auto piggyback = [&](const std::string* reply) {
      coap_pdu_set_code(response, COAP_RESPONSE_CODE_CONTENT);
      uint8_t format[4];
      coap_add_option(response, COAP_OPTION_CONTENT_FORMAT,
                      coap_encode_var_safe(format, sizeof format, kJsonContentFormat), format);
      if (reply) coap_add_data(response, reply->size(), reinterpret_cast<const uint8_t*>(reply->data()));
    };
    auto later = [&](int64_t ms) { sendLater(ms, keep(session, answer.reply)); };

    // Leaving the response without a code makes libcoap send an empty acknowledgement.
    switch (delivery) {
      case Delivery::Answer:
        // With a delay of 300 the phone gets an empty acknowledgement now and a separate 2.05
        // after 300 ms; with 0 the reply travels in the acknowledgement.
        if (delayMs > 0) {
          later(delayMs);
        } else {
          piggyback(&answer.reply);
        }
        break;
      case Delivery::Twice:
        piggyback(&answer.reply);
        // The second copy has its own message id, so it arrives as a new message and not as a
        // repeat of the acknowledgement.
        later(delayMs);
        break;
      case Delivery::Silent:
        break;
      case Delivery::AfterNext: {
        std::lock_guard<std::mutex> lock(mutex);
        // There is room for one such answer: a second AfterNext in a row drops the first unsent,
        // and its session reference has to be released here. The return below skips the end of the
        // method, which would otherwise send the answer just kept.
        if (afterNext) coap_session_release(afterNext->session);
        afterNext = keep(session, answer.reply);
        return;  // the kept answer waits for the next request's
      }
      case Delivery::Hold: {
        std::lock_guard<std::mutex> lock(mutex);
        held.push_back(keep(session, answer.reply));
        break;
      }
      case Delivery::Separate:
        later(delayMs);
        break;
      case Delivery::NoPayload:
        piggyback(nullptr);
        break;
      case Delivery::Reset:
        // An empty reset with the request's message id in place of the acknowledgement.
        coap_pdu_set_type(response, COAP_MESSAGE_RST);
        break;
    }
    // An answer kept for after this one goes once this one has gone.
    std::optional<Deferred> previous;
    {
      std::lock_guard<std::mutex> lock(mutex);
      previous.swap(afterNext);
    }
    // The delay is the current request's, not that of the request the answer belongs to. Going
    // through the loop even for 0 ms matters, as libcoap sends the response only after this
    // handler returns. If request 1 is AfterNext and request 2 a plain Answer, the phone gets
    // reply 2 and then reply 1.
    if (previous) sendLater(delayMs, std::move(*previous));
  }

  // libcoap takes a plain function pointer, so the server is found through the resource's user
  // data.
  static void onPost(coap_resource_t* resource, coap_session_t* session, const coap_pdu_t* request,
                     const coap_string_t*, coap_pdu_t* response) {
    static_cast<Server*>(coap_resource_get_userdata(resource))->handle(session, request, response);
  }

  // Empties the containers as it releases, so a second call is harmless and a timer that fires
  // later finds no entry.
  void releaseKept() {
    std::lock_guard<std::mutex> lock(mutex);
    for (Deferred& d : held) coap_session_release(d.session);
    held.clear();
    if (afterNext) coap_session_release(afterNext->session);
    afterNext.reset();
    for (auto& entry : pending) coap_session_release(entry.second.session);
    pending.clear();
  }
};

SimSocketCoap::SimSocketCoap(SimSocketDevice& device, std::string address, uint16_t port)
    : server_(std::make_shared<Server>(device, std::move(address))) {
  Server* server = server_.get();
  coap_context_t* context = server->loop.context();
  if (!context) return;
  // A probed port can be lost before the endpoint binds, so up to 20 are tried. A given port gets
  // one try, and an address that does not parse ends the loop at once.
  for (int attempt = 0; attempt < 20 && !server->listening; ++attempt) {
    const uint16_t candidate = port ? port : freeUdpPort(server->address);
    coap_address_t local;
    coap_address_init(&local);
    local.addr.sin.sin_family = AF_INET;
    local.size = sizeof(local.addr.sin);
    if (candidate == 0 || ::inet_pton(AF_INET, server->address.c_str(), &local.addr.sin.sin_addr) != 1) break;
    coap_address_set_port(&local, candidate);
    if (coap_new_endpoint(context, &local, COAP_PROTO_UDP)) {
      server->port = candidate;
      server->listening = true;
    } else if (port) {
      break;
    }
  }
  if (!server->listening) return;
  // Every path is heard, so that a request on a wrong one is recorded too.
  coap_resource_t* resource = coap_resource_unknown_init(nullptr);
  coap_resource_set_userdata(resource, server);
  coap_register_handler(resource, COAP_REQUEST_POST, Server::onPost);
  coap_add_resource(context, resource);
  // Started last, when the resource and its handler are in place.
  server->loop.start();
}

SimSocketCoap::~SimSocketCoap() {
  Server* server = server_.get();
  // Sessions are released on the loop thread while it still runs. The call after stop() catches an
  // answer that a request left behind in between.
  server->loop.run([server] { server->releaseKept(); });
  server->loop.stop();
  server->releaseKept();
}

bool SimSocketCoap::ready() const {
  std::lock_guard<std::mutex> lock(server_->mutex);
  return server_->listening;
}

// Read without the lock, as address and port do not change after the constructor.
const std::string& SimSocketCoap::address() const { return server_->address; }
uint16_t SimSocketCoap::port() const { return server_->port; }

std::vector<SimSocketCoap::Message> SimSocketCoap::messages() const {
  std::lock_guard<std::mutex> lock(server_->mutex);
  return server_->messages;
}

size_t SimSocketCoap::messageCount() const {
  std::lock_guard<std::mutex> lock(server_->mutex);
  return server_->messages.size();
}

size_t SimSocketCoap::releaseHeld() {
  Server* server = server_.get();
  size_t count = 0;
  // Runs on the loop thread, as sendDeferred() requires. count is captured by reference and
  // returned right after, so run() has to wait for the task to end.
  server->loop.run([server, &count] {
    std::deque<Server::Deferred> held;
    {
      std::lock_guard<std::mutex> lock(server->mutex);
      // Swapped out because sendDeferred() locks the mutex itself; an answer held from now on
      // waits for the next call.
      held.swap(server->held);
    }
    count = held.size();
    for (Server::Deferred& d : held) server->sendDeferred(std::move(d));
  });
  return count;
}

size_t SimSocketCoap::deferredSent() const {
  std::lock_guard<std::mutex> lock(server_->mutex);
  return server_->deferredCount;
}
