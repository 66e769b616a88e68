// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/FakeWebServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "model/MVModel.h"
#include "net/MVHttpClientUtilV1.h"
#include "net/MVNetUtil.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"

namespace fakes {

// Answers the HTTP requests of a client under test from scripts and keeps a copy of each one.
// start() registers one handler for GET, POST and PUT; it decodes a request, stores it through
// record(), then looks for an answer in object storage, the computed handler, the path's queue and
// its default, in an order that depends on the method. That handler runs on httplib's threads
// while a test calls the setters, so the scripts, records and objects they share are guarded by
// mutex_. The condition variable stopped_ serves both release() and stop(), which end the waits of
// answers.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  // The sizes are compared first because std::equal takes its length from key alone and would read
  // past the end of a shorter name. Of repeated headers the first one wins.
  for (const auto& [key, value] : headers)
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return value;
  return std::nullopt;
}

// Takes mutex_ itself, and the mutex is not recursive, so a caller must not hold it.
std::optional<std::string> FakeWebServer::storedObject(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = objects_.find(path);
  if (it == objects_.end()) return std::nullopt;
  return it->second;
}

// The match is exact, and the first of repeated fields wins. A field sent with no value gives an
// empty string, not nullopt, so presence can be tested apart from content.
std::optional<std::string> RecordedRequest::field(const std::string& name) const {
  for (const auto& [key, value] : form)
    if (key == name) return value;
  return std::nullopt;
}

FakeWebServer::FakeWebServer() : server_(std::make_unique<httplib::Server>()) {}

// The thread must be joined before the members go: destroying a joinable std::thread ends the
// process.
FakeWebServer::~FakeWebServer() { stop(); }

// Meaningful only after start() has returned true, since port_ is 0 before that and -1 after a
// failed bind.
std::string FakeWebServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Seals the text as a request envelope and then renames request_params to response_params, keeping
// the md5. The handler in start() does the reverse renaming to open a request. When sealing fails
// the result is an empty JSON object.
std::string FakeWebServer::encodeV1Reply(const Json& inner) {
  auto text = MVModel::jsonEncode(inner);
  auto envelope = MVHttpClientUtilV1::buildRequestParam(text, MVHttpClientUtilV1::kEnvelopeKey, nullptr);
  if (!envelope) return "{}";
  Json reply = Json::object();
  reply["md5"] = (*envelope)["md5"];
  reply["response_params"] = (*envelope)["request_params"];
  return reply.dump();
}

void FakeWebServer::enqueue(const std::string& path, ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  queues_[path].push_back(std::move(reply));
}

void FakeWebServer::setDefault(const std::string& path, ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaults_[path] = std::move(reply);
}

std::vector<RecordedRequest> FakeWebServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t FakeWebServer::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

// A queued reply is used up, a default is copied and stays. With two replies queued and a default
// set, requests one and two take the queue and the third gets the default. The lookup by
// operator[] leaves an empty queue behind for a new path, which is why the checks in start() also
// test for emptiness.
ScriptedReply FakeWebServer::nextReply(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& queue = queues_[path];
  if (!queue.empty()) {
    ScriptedReply reply = std::move(queue.front());
    queue.pop_front();
    return reply;
  }
  if (auto it = defaults_.find(path); it != defaults_.end()) return it->second;
  return ScriptedReply::raw(404, "not found");
}

void FakeWebServer::setHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

void FakeWebServer::record(RecordedRequest request) {
  {
    // The lock ends before the wake, so whatever runs next can call requests() without meeting a
    // held mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(request));
  }
  // A test waiting on the main queue for this request hears of it now, not
  // when the client next posts something (its answer, or its time-out while
  // a reply stalls).
  if (auto loop = std::dynamic_pointer_cast<platform::ManualRunLoop>(platform::installedMainQueue())) loop->wake();
}

bool FakeWebServer::start(int port) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    rec.body = req.body;
    for (const auto& [name, value] : req.headers) rec.headers.emplace_back(name, value);
    // Form fields in arrival order, decoded.
    if (req.method == "POST") {
      size_t pos = 0;
      const std::string& b = req.body;
      // Splits before decoding, so an encoded '&' or '=' stays inside its value. For "a=1&b=" the
      // first pass takes 0 to 3 and moves pos to 4; the second finds no '&', takes "b=" with an
      // empty value and stops at the end of the body.
      while (pos <= b.size() && !b.empty()) {
        size_t amp = b.find('&', pos);
        if (amp == std::string::npos) amp = b.size();
        const std::string pair = b.substr(pos, amp - pos);
        const size_t eq = pair.find('=');
        // Without '=' eq is npos, so the whole pair becomes the name. The true argument turns '+'
        // into a space, as form encoding needs.
        const std::string name = httplib::detail::decode_url(pair.substr(0, eq), true);
        const std::string value =
            eq == std::string::npos ? std::string() : httplib::detail::decode_url(pair.substr(eq + 1), true);
        rec.form.emplace_back(name, value);
        pos = amp + 1;
        if (amp == b.size()) break;
      }
      if (auto envelope = rec.field("client_request_params")) {
        auto outer = MVModel::jsonDecode(*envelope);
        if (outer && outer->is_object() && outer->contains("request_params")) {
          // extractResponseParam() reads the reply shape, so the request's payload is put under
          // the reply's key before it is opened. If any step fails envelopeRequest stays empty and
          // the request is still recorded.
          Json asReply = Json::object();
          asReply["md5"] = (*outer)["md5"];
          asReply["response_params"] = (*outer)["request_params"];
          if (auto text = MVHttpClientUtilV1::extractResponseParam(asReply, MVHttpClientUtilV1::kEnvelopeKey, nullptr))
            rec.envelopeRequest = MVModel::jsonDecode(*text);
        }
      }
      if (auto params = rec.field("params")) {
        if (auto text = MVNetUtil::decodeParam(*params)) rec.v2Params = MVModel::jsonDecode(*text);
      }
    }
    // Recorded before an answer is chosen, so refused, held and stalled requests are counted too.
    record(rec);
    if (req.method == "PUT" || req.method == "GET") {
      bool scripted = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto q = queues_.find(req.path);
        // Only looks and takes nothing from the queue. The computed handler does not count as a
        // script here: an unscripted PUT ends in the storage branch without reaching it, and a GET
        // reaches it only when no object is stored.
        scripted = (q != queues_.end() && !q->second.empty()) || defaults_.count(req.path) > 0;
      }
      if (!scripted && req.method == "PUT") {
        if (auto md5 = rec.header("Content-MD5")) {
          // The header carries the base64 text of the raw digest, not its hex form. The body is
          // stored only after the match, and a later PUT to the same path replaces it.
          if (*md5 != MVNetUtil::base64Encode(MVNetUtil::md5(reinterpret_cast<const uint8_t*>(req.body.data()),
                                                             req.body.size()))) {
            res.status = 400;
            res.set_content("BadDigest", "text/plain");
            return;
          }
          std::lock_guard<std::mutex> lock(mutex_);
          objects_[req.path] = req.body;
        }
        res.status = 200;
        return;
      }
      if (!scripted) {
        if (auto stored = storedObject(req.path)) {
          res.status = 200;
          res.set_content(*stored, "application/octet-stream");
          return;
        }
      }
    }
    // The video catalogue route: a post to the root must name the app token
    // and the method, or the provider refuses it.
    if (req.method == "POST" && req.path == "/" && (!rec.field("apptoken") || !rec.field("method"))) {
      // This comes before any reply is taken, so a refused post leaves the queue as it was. Only
      // the presence of the fields counts; empty values pass.
      res.status = 400;
      res.set_content("{\"status\":400}", "application/json");
      return;
    }
    std::optional<ScriptedReply> computed;
    {
      Handler handler;
      bool queued = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that it can be called with mutex_ free; a handler may then use the server's
        // own methods.
        handler = handler_;
        auto q = queues_.find(req.path);
        queued = q != queues_.end() && !q->second.empty();
      }
      if (handler && !queued) computed = handler(rec);
    }
    ScriptedReply reply = computed ? std::move(*computed) : nextReply(req.path);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The reply has already been chosen, so scripts added while the path is held affect later
      // requests only. The predicate is checked again at each wake because releasing another path
      // notifies this wait too.
      stopped_.wait_for(lock, std::chrono::seconds(10),
                        [this, &req] { return stopping_ || held_.count(req.path) == 0; });
    }
    if (reply.stallMs > 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      // Starts after the gate, so the two waits add up. A release() wakes it as well, but only
      // stopping_ or the time-out ends it.
      stopped_.wait_for(lock, std::chrono::milliseconds(reply.stallMs), [this] { return stopping_; });
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    // When several bodies are set, v2Body wins over v1Inner, and v1Inner over body. A failed
    // encipherment falls back to the plain JSON text.
    std::string body = reply.v1Inner ? encodeV1Reply(*reply.v1Inner) : reply.body;
    if (reply.v2Body) {
      body = reply.v2Body->dump();
      if (reply.v2Encoded) body = MVNetUtil::encodeParam(body).value_or(body);
    }
    if (reply.gzip) {
      // A fixed-length provider: the server adds no compression of its own.
      const Bytes packed = MVNetUtil::gzZipString(body).value_or(Bytes());
      // httplib calls the provider after this handler has returned, so the bytes are shared with
      // the lambda, not kept in a local.
      auto zipped = std::make_shared<std::string>(packed.begin(), packed.end());
      res.set_header("Content-Encoding", "gzip");
      res.set_content_provider(zipped->size(), reply.contentType,
                               [zipped](size_t offset, size_t length, httplib::DataSink& sink) {
                                 sink.write(zipped->data() + offset, std::min(length, zipped->size() - offset));
                                 return true;
                               });
      return;
    }
    if (reply.abortMidway) {
      const std::string type = reply.contentType;
      // The promised length is 1000 bytes too long: a 20-byte body is announced as 1020, the call
      // at offset 0 writes the 20, and the call at offset 20 returns false.
      res.set_content_provider(body.size() + 1000, type,
                               [body](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) {
                                   sink.write(body.data(), body.size());
                                   return true;
                                 }
                                 return false;  // drop the connection mid-reply
                               });
      return;
    }
    res.set_content(body, reply.contentType);
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  // Binding happens on the caller's thread, so port_ is settled before the listener starts and a
  // failed bind leaves no thread to join.
  if (port > 0) port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  else port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Until the listener runs, httplib's stop() would do nothing and stop()
  // here would wait for ever: start() returns only once it runs (bounded).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return server_->is_running();
}

void FakeWebServer::hold(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.insert(path);
}

void FakeWebServer::release(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erased under the lock, so a waiting answer cannot miss the change between its check and its
    // sleep.
    held_.erase(path);
  }
  stopped_.notify_all();
}

// The flag and the notification come first: handlers parked at a gate or in a stall must finish
// before the listener can wind down and be joined. A second call, such as the destructor's, finds
// no thread to join.
void FakeWebServer::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace fakes
