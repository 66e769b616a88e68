// SPDX-License-Identifier: GPL-3.0-or-later
// Envelope throughput: building a request envelope and opening a 10 KB reply.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/MVModel.h"
#include "net/MVHttpClientUtilV1.h"
#include "platform/DeviceFacts.h"

namespace {

// Times both directions of the request envelope: wrapping a search page's parameters, and opening
// a reply. The reply is made locally by wrapping inner JSON with buildRequestParam and moving the
// result under the name response_params, so no server is involved. Inputs are made before the
// timed loops, which hold one call each.
Json typicalMatchPage() {
  return Json{{"machine_type", 1},  {"brand_id", 97},   {"keyword", "samsung"}, {"page_index", 3},
              {"match_type", 0},    {"match_diy", 0},   {"match_marks", Json::array({1, 5, 9, 13})},
              {"brand_numbers", ""}, {"spids", Json::array()}};
}

void BM_BuildRequestEnvelope(benchmark::State& state) {
  platform::setDeviceFacts(std::make_shared<platform::SettableDeviceFacts>());
  const Json page = typicalMatchPage();
  for (auto _ : state) benchmark::DoNotOptimize(MVHttpClientUtilV1::buildRequestParam(page));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildRequestEnvelope);

void BM_OpenReplyEnvelope(benchmark::State& state) {
  Json list = Json::array();
  std::string text;
  // Dumps the whole list again after every added record, so text ends as the dump of the final
  // list. Its size, at least 10,240 bytes, is what the byte rate counts, without the wrapper added
  // below.
  for (int i = 0; (text = list.dump()).size() < 10 * 1024; ++i)
    list.push_back(Json{{"id", std::to_string(i) + "abcdef0123456789"}, {"name", "remote " + std::to_string(i)},
                        {"machine_type", i % 4}});
  const Json inner = {{"responseType", 0}, {"data", {{"resultType", 0}, {"concernObj", list}}}};
  auto envelope = *MVHttpClientUtilV1::buildRequestParam(*MVModel::jsonEncode(inner), "vostrane", nullptr);
  const Json reply = {{"md5", envelope["md5"]}, {"response_params", envelope["request_params"]}};
  for (auto _ : state) benchmark::DoNotOptimize(MVHttpClientUtilV1::extractResponseParam(reply));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_OpenReplyEnvelope);

}  // namespace
