// SPDX-License-Identifier: GPL-3.0-or-later
// Storing a picture sent in the chat: a 4032 × 3024 camera JPEG is decoded,
// made upright, scaled to 960 high and to 90 high, and both are encoded as
// JPEG into a temporary Documents folder.
// Built into bench_ui, whose main makes the QApplication.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "family/screens/ChatViewController.h"
#include "ui/kit/Image.h"
#include "ui/kit/Painter.h"

namespace {

void BM_ChatSaveToDocument(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("morvek-bench-chat-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  setenv("MORVEK_HOME", folder.c_str(), 1);
  const ui::Image camera = ui::Image::render({4032, 3024}, 1, true, [](ui::Painter& p) {
    p.fillRect({0, 0, 2016, 1512}, ui::Color::rgba(1, 0, 0, 1));
    p.fillRect({2016, 1512, 2016, 1512}, ui::Color::rgba(0, 0, 1, 1));
  });
  const Bytes jpeg = camera.jpegData(0.9);
  for (auto _ : state) {
    const ui::Image picked = ui::Image::fromData(jpeg);
    auto path = ChatViewController::saveToDocument(picked);
    benchmark::DoNotOptimize(path);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ChatSaveToDocument)->Unit(benchmark::kMillisecond);

}  // namespace
