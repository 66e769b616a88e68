// SPDX-License-Identifier: GPL-3.0-or-later
// Putting the databases in place at start-up (startup::copyData) on real
// files: the whole upgrade of an older "iquendar.db" (version 263 to 269),
// the launch on a file that is current (only the column check runs), and the
// first launch on an empty Documents folder (both files copied).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/StartUp.h"
#include "platform/Bundle.h"
#include "tests/app/fixtures/RemoteDatabaseAt263.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "morvek-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  bool ok() const { return !path_.empty(); }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Documents is $MORVEK_HOME: a fresh folder for one benchmark.
class Documents {
 public:
  Documents() { setenv("MORVEK_HOME", folder_.path().c_str(), 1); }
  ~Documents() { unsetenv("MORVEK_HOME"); }
  bool ok() const { return folder_.ok(); }
  fs::path operator/(const std::string& name) const { return folder_ / name; }

 private:
  TempFolder folder_;
};

bool copyShipped(const std::string& name, const fs::path& target) {
  auto source = platform::Bundle::main().pathForResource(name, "db");
  std::error_code ec;
  if (source) fs::copy_file(*source, target, fs::copy_options::overwrite_existing, ec);
  return source && !ec;
}

// The older file, upgraded at every iteration from a fresh copy.
void BM_UpgradeFrom263(benchmark::State& state) {
  TempFolder work;
  Documents documents;
  std::string error;
  if (!work.ok() || !documents.ok() || !app_fixtures::makeRemoteDatabaseAt263(work / "iquendar.db", &error) ||
      !copyShipped("tv", documents / "tv.db")) {
    state.SkipWithError(("cannot prepare the files: " + error).c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::copy_file(work / "iquendar.db", documents / "iquendar.db", fs::copy_options::overwrite_existing, ec);
    state.ResumeTiming();
    auto report = startup::copyData();
    if (report.versionStored != 269 || !report.stepsFailed.empty()) {
      state.SkipWithError("the upgrade did not reach 269");
      break;
    }
  }
}
BENCHMARK(BM_UpgradeFrom263)->Unit(benchmark::kMillisecond);

// A current file: every launch checks the one column and changes nothing.
void BM_LaunchOnCurrentFile(benchmark::State& state) {
  Documents documents;
  if (!documents.ok() || !copyShipped("iquendar", documents / "iquendar.db") ||
      !copyShipped("tv", documents / "tv.db")) {
    state.SkipWithError("cannot prepare the files");
    return;
  }
  for (auto _ : state) {
    auto report = startup::copyData();
    if (report.stepsRun.size() != 1 || report.versionStored != 270) {
      state.SkipWithError("more than the column check ran");
      break;
    }
  }
}
BENCHMARK(BM_LaunchOnCurrentFile)->Unit(benchmark::kMicrosecond);

// The first launch: both shipped files copied into an empty folder.
void BM_FirstLaunchCopies(benchmark::State& state) {
  Documents documents;
  if (!documents.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove(documents / "iquendar.db", ec);
    fs::remove(documents / "tv.db", ec);
    state.ResumeTiming();
    auto report = startup::copyData();
    if (!report.copiedRemoteDatabase || !report.copiedGuideDatabase) {
      state.SkipWithError("a copy failed");
      break;
    }
  }
}
BENCHMARK(BM_FirstLaunchCopies)->Unit(benchmark::kMillisecond);

}  // namespace
