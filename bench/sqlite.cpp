// SPDX-License-Identifier: GPL-3.0-or-later
// Storing and reading records through the SQLite wrapper.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Kept.h"
#include "model/MVModel.h"
#include "store/MVSQLiteDatabase.h"
#include "store/MVSQLiteTableInfo.h"

namespace {

// Times a bulk write to a file, reading all rows back into objects, and repeated look-ups of a
// table's description. The schema and BenchNote's field list describe the same table and have to
// change together. Each benchmark opens a database of its own, the two reading ones in memory, so
// no rows pass between them.
constexpr int kRecords = 10000;

// Covers text, integer, real and blob columns plus one text left unset. The key comes from the
// base class, and the table's stamp column has no member here.
class BenchNote : public MVStringIdModel {
 public:
  std::optional<std::string> _name;
  int32_t _count = 0;
  double _ratio = 0;
  std::optional<Bytes> _data;
  std::optional<std::string> _note;  // left empty: the column default is bound
  MV_MODEL(BenchNote, MVStringIdModel)
};
MV_MODEL_FIELDS(BenchNote, "tb_note", MV_FIELD(_name), MV_FIELD(_count), MV_FIELD(_ratio), MV_FIELD(_data),
                MV_FIELD(_note))


const char* kSchema =
    "CREATE TABLE IF NOT EXISTS tb_note(id TEXT PRIMARY KEY, name TEXT NOT NULL, count INTEGER,"
    " ratio REAL, data BLOB, note TEXT NOT NULL DEFAULT 'n/a', stamp TEXT DEFAULT CURRENT_TIMESTAMP)";

std::vector<std::shared_ptr<BenchNote>> makeNotes() {
  std::vector<std::shared_ptr<BenchNote>> notes;
  notes.reserve(kRecords);
  // Values vary but can be worked out from the index: note 300 is named "Remote 9", has ratio 75
  // and holds 16 bytes of 44, since the byte wraps at 256.
  for (int i = 0; i < kRecords; ++i) {
    auto note = std::make_shared<BenchNote>();
    note->_id = "note-" + std::to_string(i);
    note->_name = "Remote " + std::to_string(i % 97);
    note->_count = i;
    note->_ratio = i * 0.25;
    note->_data = Bytes(16, static_cast<uint8_t>(i));
    notes.push_back(std::move(note));
  }
  return notes;
}

// A fresh folder for the database file, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string. On failure
    // path_ stays empty, which the destructor checks.
    std::string pattern = (std::filesystem::temp_directory_path() / "morvek-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    // With an error code remove_all reports a file error instead of throwing, which in a
    // destructor would end the program.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void BM_ReplaceAllIntoFile(benchmark::State& state) {
  // Declared before db and so destroyed after it: the database handle goes first, then the folder.
  TempFolder folder;
  auto db = MVSQLiteDatabase::create();
  if (!db->open(folder.file("bench.db")) || !db->execute(kSchema)) {
    state.SkipWithError("cannot open the database");
    return;
  }
  auto notes = makeNotes();
  for (auto _ : state) {
    // Emptying the table stays outside the timing. Without it, every iteration after the first
    // would meet the same ids and measure replacing rows instead of adding them.
    state.PauseTiming();
    bench_support::kept(db->execute("DELETE FROM tb_note"), "clearing of the notes");
    state.ResumeTiming();
    if (!db->replaceAll(notes)) state.SkipWithError("replaceAll failed");
  }
  if (db->getRowCount("tb_note") != kRecords) state.SkipWithError("rows missing");
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReplaceAllIntoFile)->Unit(benchmark::kMillisecond);

void BM_FetchAllAsRecords(benchmark::State& state) {
  auto db = MVSQLiteDatabase::create();
  // The order matters: the table must exist before the notes are stored, and the first failure
  // skips the rest.
  if (!db->open(":memory:") || !db->execute(kSchema) || !db->replaceAll(makeNotes())) {
    state.SkipWithError("cannot fill the database");
    return;
  }
  for (auto _ : state) {
    // The query and the conversion into objects are timed together.
    auto rows = db->fetchAll("SELECT * FROM tb_note");
    auto notes = BenchNote::objectsWithSQLiteRowArray(rows);
    if (notes.size() != static_cast<size_t>(kRecords)) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(notes.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FetchAllAsRecords)->Unit(benchmark::kMillisecond);

void BM_GetTableInfoWarm(benchmark::State& state) {
  auto db = MVSQLiteDatabase::create();
  // The first look-up is made here, outside the timing, so the loop measures repeated ones only.
  if (!db->open(":memory:") || !db->execute(kSchema) || !db->getTableInfo("tb_note")) {
    state.SkipWithError("cannot read the table");
    return;
  }
  for (auto _ : state) {
    auto info = db->getTableInfo("tb_note");
    benchmark::DoNotOptimize(info.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetTableInfoWarm);

}  // namespace
