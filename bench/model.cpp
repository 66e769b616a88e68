// SPDX-License-Identifier: GPL-3.0-or-later
// Records per second: filling 10,000 records from dictionaries, and
// exporting them with toJsonObject + jsonEncode.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/MVModel.h"

namespace {

// The nested record of BenchRecord, so that filling and exporting also go one level down.
class BenchChild : public MVStringIdModel {
 public:
  std::optional<std::string> _label;
  int32_t _order = 0;

  MV_MODEL(BenchChild, MVStringIdModel)
};
MV_MODEL_FIELDS(BenchChild, "tb_bench_child", MV_FIELD(_label), MV_FIELD(_order))


// Shaped like a typical remote record: a dozen scalar fields, some bytes, a
// date, a JSON value and a nested record.
class BenchRecord : public MVStringIdModel {
 public:
  std::optional<std::string> _name;
  std::optional<std::string> _brand;
  int32_t _type = 0;
  int32_t _langue = 0;
  int64_t _updated = 0;
  bool _official = false;
  float _version = 0.0f;
  double _score = 0.0;
  std::optional<Bytes> _code;
  std::optional<Date> _created;
  std::optional<Json> _extra;
  std::shared_ptr<BenchChild> _child;

  MV_MODEL(BenchRecord, MVStringIdModel)
};
// Lists the twelve members declared above; the id comes from the base class. A new member needs an
// entry here and a key in makeDictionaries() to count in both benchmarks.
MV_MODEL_FIELDS(BenchRecord, "tb_bench", MV_FIELD(_name), MV_FIELD(_brand), MV_FIELD(_type), MV_FIELD(_langue),
                MV_FIELD(_updated), MV_FIELD(_official), MV_FIELD(_version), MV_FIELD(_score), MV_FIELD(_code),
                MV_FIELD(_created), MV_FIELD(_extra), MV_FIELD(_child))


constexpr int kRecords = 10000;

// Keys are the member names without the underscore. Some values differ in type from their member
// on purpose of conversion cost: "langue" and "score" are strings for numeric members, and
// "created" is text for a date. "unknown" matches no member. The 64 code bytes all hold i modulo
// 256, so record 300 is filled with 44.
Json makeDictionaries() {
  Json list = Json::array();
  for (int i = 0; i < kRecords; ++i) {
    list.push_back({{"id", "0123456789abcdef" + std::to_string(i)},
                    {"name", "Living room TV " + std::to_string(i)},
                    {"brand", "Brand"},
                    {"type", i % 7},
                    {"langue", "2"},
                    {"updated", 1700000000 + i},
                    {"official", i % 2 == 0},
                    {"version", 1.5},
                    {"score", "3.25"},
                    {"code", Json::binary(Bytes(64, static_cast<uint8_t>(i)))},
                    {"created", "2024-02-29 13:45:07"},
                    {"extra", {{"keys", {1, 2, 3}}, {"note", "x"}}},
                    {"child", {{"id", "c" + std::to_string(i)}, {"label", "power"}, {"order", i}}},
                    {"unknown", 1}});
  }
  return list;
}

// The dictionaries are built once, outside the clock. The records go out of scope at the end of
// each iteration, so freeing them is part of the time.
void BM_FillRecordsFromDictionaries(benchmark::State& state) {
  const Json dictionaries = makeDictionaries();
  for (auto _ : state) {
    auto records = BenchRecord::objectsWithDictionaryArray(dictionaries);
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FillRecordsFromDictionaries)->Unit(benchmark::kMillisecond);

void BM_ExportRecordsAsJson(benchmark::State& state) {
  const auto records = BenchRecord::objectsWithDictionaryArray(makeDictionaries());
  for (auto _ : state) {
    size_t bytes = 0;
    for (const auto& record : records) {
      // The object is built only to be timed: jsonEncode() gets the record itself, not this
      // object, so the figure is the sum of two separate exports per record.
      const Json object = record->toJsonObject();
      benchmark::DoNotOptimize(object);
      const auto text = MVModel::jsonEncode(record);
      // Adding up the sizes keeps the encoded texts in use; a missing text adds 0.
      bytes += text ? text->size() : 0;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ExportRecordsAsJson)->Unit(benchmark::kMillisecond);

}  // namespace
