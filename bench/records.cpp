// SPDX-License-Identifier: GPL-3.0-or-later
// The path of every download and upload of a remote: a remote of 60 keys with
// 2 codes each read from JSON text into records, and exported back to JSON
// text. No store is registered, so nothing is loaded lazily.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/MVModel.h"
#include "model/MVRecordLookup.h"
#include "model/MVRemote.h"
#include "net/MVNetUtil.h"

namespace {

// Builds the JSON text of one synthetic remote and times both directions over it: text into
// MVRemote objects, and such an object back into text. The text is the same on every call, so both
// benchmarks measure the same remote. Each clears the shared MVRecordLookup provider before it
// makes any record.
constexpr int kKeys = 60;
constexpr int kCodesPerKey = 2;

std::string remoteJsonText() {
  Bytes code(180);
  // The cast keeps the low eight bits, so the values wrap: i = 36 gives 255, i = 37 gives 262,
  // stored as 6.
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i * 7 + 3);
  // 180 bytes divide evenly by three, so the base64 text has 240 characters and no padding.
  const std::string codeText = MVNetUtil::base64Encode(code);
  Json keys = Json::array();
  for (int k = 0; k < kKeys; ++k) {
    // Counting from 1000 keeps the suffix at four digits for all 60 keys, so every id has 32
    // characters: 28 fixed ones, then 1000 to 1059.
    const std::string keyId = "0123456789abcdef0123456789ab" + std::to_string(1000 + k);
    Json infrareds = Json::array();
    for (int c = 0; c < kCodesPerKey; ++c) {
      infrareds.push_back({{"id", keyId + "-" + std::to_string(c)},
                           {"key_id", keyId},
                           {"key_type_value", 800 + k},
                           {"functionType", c},
                           {"infraredValues", codeText},
                           {"freq", 38000},
                           {"quality", 0},
                           {"priority", c},
                           {"remarks", c ? "B" : "A"},
                           {"ir_mark", 4242 + k}});
    }
    // The positions fill six columns row by row: key 13 gets column 1, row 2, and the last key,
    // 59, column 5, row 9.
    keys.push_back({{"id", keyId},
                    {"controller_id", "r1"},
                    {"name", "Key " + std::to_string(k)},
                    {"key_type_value", 800 + k},
                    {"protocol", 0},
                    {"infrareds", infrareds},
                    {"positions", Json::array({{{"id", keyId + "-p"}, {"key_id", keyId}, {"clmn", k % 6},
                                                {"row", k / 6}, {"size", 1}}})}});
  }
  Json remote = {{"id", "0123456789abcdef0123456789abcdef"},
                 {"name", "Living room TV"},
                 {"model_id", "3ec3b70802724cfe9e07a6ded347f9b7"},
                 {"machine_id", "m1"},
                 {"author_id", "u1"},
                 {"ctr_source_type", 1},
                 {"app_version", 316},
                 {"lastUseTime", "2024-05-01 12:00:00"},
                 {"machine", {{"id", "m1"}, {"machineType", "tv"}, {"brand_number", "b1"}, {"serialnumber", "X"}}},
                 {"author", {{"id", "u1"}, {"nickName", "me"}}},
                 {"keys", keys}};
  return remote.dump();
}

void BM_ReadRemoteFromJson(benchmark::State& state) {
  MVRecordLookup::setProvider(nullptr);
  const std::string text = remoteJsonText();
  // Parsing the text is timed together with building the records, so a change in either shows in
  // this figure.
  for (auto _ : state) {
    auto json = MVModel::jsonDecode(text);
    auto remote = MVRemote::objectWithDictionary(*json);
    benchmark::DoNotOptimize(remote);
  }
  // One item is a whole remote with its 120 codes, not a key or a code.
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadRemoteFromJson);

void BM_ExportRemoteToJson(benchmark::State& state) {
  MVRecordLookup::setProvider(nullptr);
  // Read once before the loop, so that only the encoding is timed.
  auto remote = MVRemote::objectWithDictionary(*MVModel::jsonDecode(remoteJsonText()));
  for (auto _ : state) {
    auto text = MVModel::jsonEncode(remote);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExportRemoteToJson);

}  // namespace
