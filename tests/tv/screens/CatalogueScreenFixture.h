// SPDX-License-Identifier: GPL-3.0-or-later
// The stage of the video catalogue's screen tests, over the guide's stage:
// the box service on a scripted transport, a set-top box as the current
// remote, a catalogue service on the fake server that answers by method,
// tag, page, keyword and video id, and an HTTP client that can hold the
// answers back and hand them over in the order a test chooses.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/ScriptedBoxTransport.h"
#include "tv/MVBoxService.h"
#include "tv/MVOttRemote.h"
#include "tv/screens/GuideScreenFixture.h"

namespace catalogue_screens {

// Passes requests to the real client; while holding, keeps their answers
// until the test releases them. Make it with std::make_shared.
class HeldHttpClient final : public platform::HttpClient, public std::enable_shared_from_this<HeldHttpClient> {
 public:
  struct Held {
    platform::HttpFields fields;
    platform::HttpCompletion completion;
    platform::HttpResult result;
    std::string field(const std::string& name) const {
      for (const auto& [k, v] : fields)
        if (k == name) return v;
      return {};
    }
  };
  platform::HttpRequestHandle postForm(const std::string& url, const platform::HttpFields& fields,
                                       const platform::HttpOptions& options,
                                       platform::HttpCompletion completion) override {
    ++posted;
    // An answer can still arrive after the test let go of this client (the
    // harness runs the main queue once more when it goes): it is then
    // handed on as it is.
    return inner_->postForm(url, fields, options,
                            [self = weak_from_this(), fields, completion](const platform::HttpResult& result) {
                              auto client = self.lock();
                              if (client && client->holding) {
                                client->held.push_back({fields, completion, result});
                              } else {
                                completion(result);
                              }
                            });
  }
  platform::HttpRequestHandle download(const std::string& url, const std::string& dest, const std::string& temp,
                                       const platform::HttpOptions& options,
                                       platform::HttpCompletion completion) override {
    return inner_->download(url, dest, temp, options, std::move(completion));
  }
  void release(size_t index) {
    auto entry = held.at(index);
    entry.completion(entry.result);
  }
  bool holding = false;
  std::vector<Held> held;
  size_t posted = 0;

 private:
  std::shared_ptr<platform::HttpClient> inner_ = std::make_shared<platform::CurlHttpClient>();
};

class CatalogueScreenTest : public guide_screens::GuideScreenTest {
 protected:
  void SetUp() override {
    guide_screens::GuideScreenTest::SetUp();
    platform::setHttpClient(held_);
    auto& service = MVWebService::sharedWebService();
    auto endpoints = ServiceEndpoints::allAt(server_.baseUrl());
    service.setEndpoints(endpoints);
    box_ = MVBoxService::create(MVBoxService::Config(), transport_);
    MVBoxService::resetForTesting(box_);
    // The box the catalogue made current (screens pushed from it find it so).
    auto server = std::make_shared<MVBoxServer>();
    server->address = "127.0.0.2";
    box_->setServer(server);
    ott_ = std::make_shared<MVOttRemote>();
    ott_->_mac = "127.0.0.2";
    ott_->_name = "客厅盒子";
    store()->setCurRemote(ott_);
    server_.setHandler([this](const fakes::RecordedRequest& request) { return answer(request); });
    EXPECT_TRUE(platform::UserDefaults::standard().removeObjectForKey("selectedCategory"));
  }
  void TearDown() override {
    // The held client's connections go first, so the server stops at once.
    platform::setHttpClient(nullptr);
    held_.reset();
    guide_screens::GuideScreenTest::TearDown();
    box_.reset();
    MVBoxService::resetForTesting();
  }

  // ---- the catalogue service
  // Programmes of a tag: "t<tag>-<n>", one episode each unless told.
  static Json programJson(const std::string& vid, const std::string& name, const std::string& unum) {
    return Json{{"vid", vid}, {"name", name}, {"unum", unum}, {"category", "1"}, {"cover", ""}};
  }
  std::optional<fakes::ScriptedReply> answer(const fakes::RecordedRequest& request) {
    const std::string method = request.field("method").value_or("");
    const std::string tag = request.field("tag").value_or("");
    const int page = std::atoi(request.field("page").value_or("1").c_str());
    if (method == "core.video.list") {
      Json list = Json::array();
      const int count = tagSizes.count(tag) ? tagSizes[tag] : 7;
      for (int i = 0; i < count; ++i) {
        const std::string id = "t" + tag + "-p" + std::to_string(page) + "-" + std::to_string(i);
        list.push_back(programJson(id, id, "1"));
      }
      return fakes::ScriptedReply::video(200, Json{{"pages", tagPages}, {"list", list}});
    }
    if (method == "core.video.tvlist") {
      if (failEpisodes) return fakes::ScriptedReply::raw(500, "down");
      Json list = Json::array();
      for (int i = 1; i <= 3; ++i) {
        const int num = (page - 1) * 3 + i;
        list.push_back(Json{{"num", std::to_string(num)}, {"id", "e" + std::to_string(num)}});
      }
      return fakes::ScriptedReply::video(200, Json{{"pages", episodePages}, {"list", list}});
    }
    if (method == "core.video.search") {
      Json list = Json::array();
      const int from = (page - 1) * 50;
      for (int i = from; i < std::min(searchTotal, from + 50); ++i) {
        const std::string id = "s" + std::to_string(i);
        Json item = programJson(id, request.field("key").value_or("") + id, "1");
        if (static_cast<size_t>(i) < searchUnums.size()) {
          if (searchUnums[static_cast<size_t>(i)]) {
            item["unum"] = *searchUnums[static_cast<size_t>(i)];
          } else {
            item.erase("unum");
          }
        }
        list.push_back(item);
      }
      return fakes::ScriptedReply::video(200, Json{{"total", searchTotal}, {"list", list}});
    }
    if (method == "core.video.searchsuggest") {
      const std::string key = request.field("key").value_or("");
      return fakes::ScriptedReply::video(
          200, Json{{"list", Json::array({Json{{"name", key + "一"}}, Json{{"name", key + "二"}}})}});
    }
    return std::nullopt;
  }
  size_t requestsFor(const std::string& method) {
    size_t n = 0;
    for (const auto& r : server_.requests()) n += r.field("method") == method;
    return n;
  }

  // ---- the box
  // Answers the version check of the latest connection.
  void answerVersion(const std::string& version) {
    const auto conn = transport_->lastConn();
    transport_->connected(conn);
    advance(1);
    const Bytes body = testing_support::text(version + "#");
    transport_->reply(conn, testing_support::header(static_cast<uint32_t>(body.size())));
    transport_->reply(conn, body);
    settle();
  }
  void refuseVersion() {
    transport_->drop(transport_->lastConn());
    advance(1);
    settle();
  }
  // The play requests written to the box so far, decoded.
  std::vector<Json> playRequests() {
    // Commands connect first; let them through.
    for (auto& [id, conn] : transport_->conns)
      if (!conn.connected && !conn.closed) transport_->connected(id);
    advance(1);
    std::vector<Json> out;
    for (const auto& bytes : transport_->allWrites()) {
      const std::string text(bytes.begin(), bytes.end());
      const auto at = text.find("openvideo:");
      if (at == std::string::npos) continue;
      if (auto json = MVModel::jsonDecode(text.substr(at + 10))) out.push_back(*json);
    }
    return out;
  }

  std::shared_ptr<HeldHttpClient> held_ = std::make_shared<HeldHttpClient>();
  std::shared_ptr<testing_support::ScriptedBoxTransport> transport_ =
      std::make_shared<testing_support::ScriptedBoxTransport>();
  std::shared_ptr<MVBoxService> box_;
  std::shared_ptr<MVOttRemote> ott_;
  std::map<std::string, int> tagSizes;
  int tagPages = 1;
  int episodePages = 1;
  bool failEpisodes = false;
  int searchTotal = 0;
  std::vector<std::optional<std::string>> searchUnums;
};

}  // namespace catalogue_screens
