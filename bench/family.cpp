// SPDX-License-Identifier: GPL-3.0-or-later
// The family service client: reading a large group reply into records, and
// one post round trip against the loopback fake server.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "fakes/FakeWebServer.h"
#include "family/MVFamilyClient.h"
#include "family/MVFamilyGroupInfo.h"
#include "net/MVNetUtil.h"
#include "net/V2Client.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"

namespace {

// Measures the family client from two sides: turning an encoded 500-member reply into a group
// record, and a complete quitGroup call answered by a local server. The reply text is made once,
// before timing starts, so only reading is measured. The round trip needs the global main queue
// and HTTP client installed first, then pumps the loop until the callback delivers a code.
std::string groupReply(int members) {
  Json list = Json::array();
  for (int i = 0; i < members; ++i) {
    // Ids count from 1 but tokens and names from 0: i = 4 gives member_id 5 with acct4 and Member
    // 4.
    list.push_back({{"member_id", i + 1},
                    {"im_token", "acct" + std::to_string(i)},
                    {"name", "Member " + std::to_string(i)},
                    {"family_id", 42},
                    {"family_alias", "Home"},
                    {"add_time", "2026-03-04 05:06:07"},
                    {"groupId", "g42"}});
  }
  const Json body = {{"errcode", 10000},
                     {"data", {{"id", 42}, {"name", "Home"}, {"im_token", "g42"}, {"type", 1}, {"members", list}}}};
  // Should encoding yield nothing, the text is empty.
  return MVNetUtil::encodeParam(body.dump()).value_or("");
}

void BM_ReadLoadFamilyReply500Members(benchmark::State& state) {
  const std::string text = groupReply(500);
  for (auto _ : state) {
    auto reply = V2Client::readReplyText(text);
    auto group = MVFamilyGroupInfo::objectWithDictionary(*reply->data());
    benchmark::DoNotOptimize(group);
  }
}
BENCHMARK(BM_ReadLoadFamilyReply500Members);

void BM_FamilyPostRoundTrip(benchmark::State& state) {
  auto loop = std::make_shared<platform::ManualRunLoop>();
  platform::setMainQueue(loop);
  platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
  fakes::FakeWebServer server;
  if (!server.start()) {
    state.SkipWithError("no loopback server");
    return;
  }
  server.setDefault("/mqir/mvtt/quarrent/quitFamily", fakes::ScriptedReply::v2({{"errcode", 10000}}, true));
  V2ClientConfig config;
  // This ends with the first part of the path scripted above; the client has to add the rest to
  // get that reply.
  config.baseUrl = server.baseUrl() + "/mqir/mvtt/";
  MVFamilyClient client(config);
  for (auto _ : state) {
    // Empty at the start of each pass, so a code of 0 would still count as an answer.
    std::optional<int32_t> code;
    client.quitGroup(7, 42, [&code](int32_t c) { code = c; });
    loop->runUntil([&] { return code.has_value(); }, 10000);
    benchmark::DoNotOptimize(code);
  }
  platform::setHttpClient(nullptr);
  server.stop();
  platform::setMainQueue(nullptr);
}
BENCHMARK(BM_FamilyPostRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
