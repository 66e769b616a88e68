// SPDX-License-Identifier: GPL-3.0-or-later
// A loopback HTTP server for the web client tests. It binds 127.0.0.1 on a
// free port, runs on its own thread, records every request and answers from
// per-path scripts. Stalls are bounded and end at stop(). Each recorded
// request wakes the installed main queue when it is a ManualRunLoop, so that
// a test waiting there for a request sees it at once, its reply stalled or
// not; a test that looks at what an answer did waits for that, not for the
// request.
#pragma once

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace httplib {
class Server;
}

namespace fakes {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::pair<std::string, std::string>> form;  // in arrival order
  std::string body;
  // The opened request object of an enveloped post (the ten keys).
  std::optional<Json> envelopeRequest;
  // The decoded "params" field of a newer-service post, when it parses.
  std::optional<Json> v2Params;

  std::optional<std::string> field(const std::string& name) const;
  // A request header by name, case-insensitive.
  std::optional<std::string> header(const std::string& name) const;
};

struct ScriptedReply {
  int status = 200;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<Json> v1Inner;  // encoded into a reply envelope
  std::string body;             // sent as is when v1Inner is absent
  int stallMs = 0;              // wait before answering (ends early on stop())
  bool abortMidway = false;     // promise a longer body, then drop the connection
  std::optional<Json> v2Body;   // a newer-service reply object, sent as JSON text
  bool v2Encoded = false;       // ... enciphered with the parameter codec
  bool gzip = false;            // body gzip-compressed, with "Content-Encoding: gzip"

  static ScriptedReply v1(Json inner) {
    ScriptedReply r;
    r.v1Inner = std::move(inner);
    return r;
  }
  static ScriptedReply v2(Json body, bool encoded = false, std::string type = "application/json") {
    ScriptedReply r;
    r.v2Body = std::move(body);
    r.v2Encoded = encoded;
    r.contentType = std::move(type);
    return r;
  }
  // A video catalogue reply {"status": status, "data": data} (data left out
  // when null), for POST "/" with "apptoken" and "method", at any HTTP status.
  static ScriptedReply video(int status, Json data, int httpStatus = 200) {
    Json body = Json::object();
    body["status"] = status;
    if (!data.is_null()) body["data"] = std::move(data);
    ScriptedReply r;
    r.status = httpStatus;
    r.body = body.dump();
    r.contentType = "application/json";
    return r;
  }
  static ScriptedReply raw(int status, std::string body, std::string type = "text/plain") {
    ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(type);
    return r;
  }
};

class FakeWebServer {
 public:
  FakeWebServer();
  ~FakeWebServer();
  FakeWebServer(const FakeWebServer&) = delete;
  FakeWebServer& operator=(const FakeWebServer&) = delete;

  // Binds 127.0.0.1 on a free port, or on `port` when it is not 0.
  bool start(int port = 0);
  void stop();
  int port() const { return port_; }
  std::string baseUrl() const;  // "http://127.0.0.1:<port>"

  // Replies for a path, first in first out; then the default of the path,
  // then the server default (a 404).
  void enqueue(const std::string& path, ScriptedReply reply);
  void setDefault(const std::string& path, ScriptedReply reply);
  // Answers computed from the request (after it is recorded): consulted when
  // the path has no queued reply, before the path's default; nothing from
  // the handler falls through to the default.
  using Handler = std::function<std::optional<ScriptedReply>(const RecordedRequest&)>;
  void setHandler(Handler handler);

  // The gate of a path: while held, its requests are recorded and their
  // answers wait until release() (or stop(); at most ten seconds), so that a
  // test can look at the state between a request and its answer.
  void hold(const std::string& path);
  void release(const std::string& path);

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;

  // Object storage: a PUT with "Content-MD5" stores its body under the path
  // when the digest matches (else 400 "BadDigest"); a PUT without it is a
  // bucket creation (200); a GET serves a stored object (else 404). Scripted
  // replies of the path take precedence.
  std::optional<std::string> storedObject(const std::string& path) const;

  // The reply envelope text of an inner reply object, as the servers send it.
  static std::string encodeV1Reply(const Json& inner);

 private:
  ScriptedReply nextReply(const std::string& path);
  void record(RecordedRequest request);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::map<std::string, std::deque<ScriptedReply>> queues_;
  std::map<std::string, ScriptedReply> defaults_;
  Handler handler_;
  std::vector<RecordedRequest> requests_;
  std::map<std::string, std::string> objects_;
  std::set<std::string> held_;
};

}  // namespace fakes
