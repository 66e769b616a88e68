// SPDX-License-Identifier: GPL-3.0-or-later
// The launch of the application as a whole process: `morvek --measure-launch`
// on Qt's offscreen platform with a data folder a user has (the databases
// in place from earlier launches, the intro seen, one TV remote), from the
// fork until the home screen's first frame is drawn and until the process
// has ended. The program writes where its launch went (Qt start, databases,
// store, fonts, first frame); each is a counter in milliseconds, as is the
// time before its entry function (loading the program and its libraries).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchDocuments.h"
#include "bench/BenchTvRemote.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "bench/Kept.h"

namespace {

namespace fs = std::filesystem;

int64_t monotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The application beside this program.
fs::path program() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("morvek") : self.parent_path() / "morvek";
}

struct Run {
  int64_t forkNs = 0;
  int64_t endNs = 0;
  int status = -1;
  std::map<std::string, std::string> fields;  // of the "launch:" line
};

// Runs the application with the measuring switch on `home`; its standard
// output is read for the line it writes, its errors are dropped.
Run launch(const fs::path& home) {
  Run run;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  run.forkNs = monotonicNs();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("MORVEK_HOME", home.c_str(), 1);
    const std::string path = program().string();
    ::execl(path.c_str(), path.c_str(), "--measure-launch", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeFds[0]);
  if (child > 0) ::waitpid(child, &run.status, 0);
  run.endNs = monotonicNs();
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("launch:", 0) != 0) continue;
    std::istringstream words(line.substr(7));
    for (std::string word; words >> word;) {
      const size_t eq = word.find('=');
      if (eq != std::string::npos) run.fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
  }
  return run;
}

double number(const Run& run, const std::string& field) {
  auto it = run.fields.find(field);
  return it == run.fields.end() ? 0.0 : std::atof(it->second.c_str());
}

// Brings the folder to what a user has: two launches (the first shows the
// intro and copies the databases, the second the home screen), the
// add-remote screen already opened once and a TV remote on the home screen.
std::optional<std::string> prepare(const fs::path& home) {
  for (int i = 0; i < 2; ++i) {
    const Run run = launch(home);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0 || run.fields.empty())
      return "the application did not run to its first frame (is build/bin/morvek built?)";
  }
  platform::UserDefaults::resetForTesting(home.string());
  auto& defaults = platform::UserDefaults::standard();
  MVDataManager::resetForTesting();
  bench_support::tvRemote("bench-launch", 40);
  bench_support::kept(defaults.setValues({{"hasShowLeadPageOnce", true},
                                          {"autoOpenAddRemote", true},
                                          {"lastUseRemoteID", "bench-launch"}}),
                      "settings");
  MVDataManager::resetForTesting();
  return std::nullopt;
}

void BM_LaunchToHomeScreenFrame(benchmark::State& state) {
  bench_support::Documents documents("launch");
  const fs::path home = platform::Paths::documents();
  if (auto problem = prepare(home)) {
    state.SkipWithError(problem->c_str());
    return;
  }
  std::map<std::string, double> sums;
  int64_t runs = 0;
  for (auto _ : state) {
    Run run = launch(home);
    if (run.fields["frame"] != "drawn" || run.fields["screen"] != "remote_home") {
      state.SkipWithError(("the first frame showed " + run.fields["screen"] + ", not the home screen").c_str());
      break;
    }
    const double beforeMain = (std::atoll(run.fields["main-ns"].c_str()) - run.forkNs) / 1e6;
    state.SetIterationTime(beforeMain / 1e3 + number(run, "total") / 1e3);
    sums["to_frame_ms"] += beforeMain + number(run, "total");
    sums["whole_process_ms"] += (run.endNs - run.forkNs) / 1e6;
    sums["before_main_ms"] += beforeMain;
    for (const char* phase : {"qt", "databases", "store", "fonts", "first-frame"})
      sums[std::string(phase) + "_ms"] += number(run, phase);
    ++runs;
  }
  if (runs == 0) return;
  for (const auto& [name, sum] : sums) state.counters[name] = sum / static_cast<double>(runs);
}
// The time of an iteration is the time to the first frame.
BENCHMARK(BM_LaunchToHomeScreenFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
