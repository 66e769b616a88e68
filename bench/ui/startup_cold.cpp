// SPDX-License-Identifier: GPL-3.0-or-later
// Cold start of the application, offscreen: from the launch handler until
// the home screen has appeared, on an empty Documents folder (both databases
// are copied) and on one a previous launch prepared (the databases are at
// the current version, so only the every-launch column check runs).
// Built into bench_ui, whose main makes the QApplication and the manual main queue.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/screens/ShellScreens.h"
#include "emitters/MVAudioIrDevice.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/MessagingDevice.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/RatingPrompt.h"
#include "platform/ShareService.h"
#include "platform/SimAudio.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "bench/Kept.h"
#include "store/MVDataManager.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Window.h"

namespace {

namespace fs = std::filesystem;

platform::ManualRunLoop* loop() { return dynamic_cast<platform::ManualRunLoop*>(platform::sharedMainQueue().get()); }

void settle() {
  if (auto* l = loop()) {
    l->runUntilIdle();
    // Screen transitions and fades end within a second of virtual time.
    l->advance(1000);
    l->runUntilIdle();
  }
}

// A fresh folder that is Documents (and the data folder) from now on.
fs::path freshDocuments() {
  std::string pattern = (fs::temp_directory_path() / "morvek-bench-startXXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  const fs::path dir = made ? fs::path(made) : fs::temp_directory_path() / "morvek-bench-start";
  std::error_code ec;
  fs::create_directories(dir, ec);
  setenv("MORVEK_HOME", dir.c_str(), 1);
  platform::UserDefaults::resetForTesting(dir.string());
  return dir;
}

// What a process starts without: the store, the dongle, the registries,
// observers, the screens' registry and the outside-service stand-ins.
void freshProcess() {
  MVDataManager::resetForTesting();
  MVAudioIrDevice::resetForTesting();
  MVWiFiSocketOutletHelper::resetForTesting();
  platform::MessagingDevice::shared().resetForTesting();
  platform::NotificationCenter::resetForTesting();
  ui::Application::sharedApplication().resetForTesting();
  ui::Storyboard::resetForTesting();
  registerShellScreens();
  platform::setAnalytics(std::make_shared<platform::RecordingAnalytics>());
  platform::setShareService(std::make_shared<platform::LinuxShareService>());
  platform::setPushService(std::make_shared<platform::LinuxPushService>());
  platform::setRatingPrompt(std::make_shared<platform::LinuxRatingPrompt>());
}

// Launches; answers whether the launch ended on the home screen.
bool launch(std::shared_ptr<AppDelegate>& delegate) {
  delegate = std::make_shared<AppDelegate>();
  auto& app = ui::Application::sharedApplication();
  app.setDelegate(delegate);
  app.simulateLaunch(Json::object());
  settle();
  if (!delegate->navigationController) return false;
  // The home screen is the root; on a folder that never had it, the
  // add-remote screen comes over it once it has appeared.
  const auto& stack = delegate->navigationController->viewControllers();
  if (stack.empty() || stack.front()->storyboardIdentifier() != "remote_home") return false;
  return stack.front()->isAppeared() || stack.size() > 1;
}

void endProcess(std::shared_ptr<AppDelegate>& delegate, const fs::path& dir) {
  ui::Application::sharedApplication().setDelegate(nullptr);
  delegate.reset();
  settle();
  MVDataManager::resetForTesting();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void startFrom(benchmark::State& state, bool prepared) {
  static auto audio = std::make_shared<platform::SimAudio>();
  platform::setAudioPlatform(audio);
  // A folder prepared by one launch: the databases at the current version
  // and the intro already seen.
  fs::path templateDir;
  if (prepared) {
    templateDir = freshDocuments();
    freshProcess();
    bench_support::kept(platform::UserDefaults::standard().setBool("hasShowLeadPageOnce", true), "setting");
    std::shared_ptr<AppDelegate> first;
    launch(first);
    bench_support::kept(platform::UserDefaults::standard().synchronize(), "settings");
    ui::Application::sharedApplication().setDelegate(nullptr);
    first.reset();
    settle();
    MVDataManager::resetForTesting();
  }
  int64_t misses = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = freshDocuments();
    if (prepared) {
      for (const char* name : {"iquendar.db", "tv.db", "UserDefaults.json"})
        fs::copy_file(templateDir / name, dir / name, fs::copy_options::overwrite_existing);
      platform::UserDefaults::resetForTesting(dir.string());
    } else {
      // Only the intro is skipped, so the launch ends on the home screen.
      bench_support::kept(platform::UserDefaults::standard().setBool("hasShowLeadPageOnce", true), "setting");
    }
    freshProcess();
    std::shared_ptr<AppDelegate> delegate;
    state.ResumeTiming();

    if (!launch(delegate)) ++misses;

    state.PauseTiming();
    endProcess(delegate, dir);
    state.ResumeTiming();
  }
  state.counters["not_home"] = static_cast<double>(misses);
  if (prepared) {
    std::error_code ec;
    fs::remove_all(templateDir, ec);
  }
  platform::setAudioPlatform(nullptr);
}

void BM_ColdStartEmptyDocuments(benchmark::State& state) { startFrom(state, false); }
void BM_ColdStartPreparedDocuments(benchmark::State& state) { startFrom(state, true); }

BENCHMARK(BM_ColdStartEmptyDocuments)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ColdStartPreparedDocuments)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
