// SPDX-License-Identifier: GPL-3.0-or-later
// The UI kit on Qt's offscreen platform: drawing each picture of the manifest
// (its drawing, or the placeholder of a name without one), building and
// laying out a screen of buttons, and scrolling a long table by a screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#if MORVEK_BENCH_UI_WITH_QT

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "platform/ManualRunLoop.h"
#include "platform/MainQueue.h"
#include "ui/kit/Animator.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/Control.h"
#include "ui/kit/TableView.h"
#include "ui/kit/Window.h"

namespace {

// Created by main before any benchmark runs and also installed as the main queue, so draining it
// here runs what the UI code posted there. It is null outside that span.
std::shared_ptr<platform::ManualRunLoop> gLoop;

// The shipped manifest's names, and a placeholder of each kind.
std::vector<ui::AssetCatalog::Entry> pictureEntries() {
  std::vector<ui::AssetCatalog::Entry> out = ui::AssetCatalog::shared().entries();
  for (const char* kind : {"icon", "key", "background", "page", "frame", "mask"})
    out.push_back({std::string("sample_") + kind + ".png", {64, 64}, kind, kind});
  out.push_back({"sample_wide_background.png", {375, 667}, "background", "A full screen"});
  return out;
}

void picture(benchmark::State& state, const ui::AssetCatalog::Entry& entry) {
  for (auto _ : state) {
    ui::Image image = ui::AssetCatalog::shared().draw(entry);
    benchmark::DoNotOptimize(image);
  }
}

void BM_HundredButtons(benchmark::State& state) {
  auto& loop = gLoop;
  for (auto _ : state) {
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 375, 667));
    for (int i = 0; i < 100; ++i) {
      // Four columns by integer division, 25 rows in all. Button 99 lands at x = 5 + 3 * 92.5 =
      // 282.5 and y = 5 + 24 * 26 = 629, so its edges at 371.83 and 653 stay inside the 375 x 667
      // root.
      auto button = ui::make<ui::Button>(ui::Rect(5 + (i % 4) * 92.5, 5 + (i / 4) * 26, 89.33, 24));
      button->setTitle("Key " + std::to_string(i));
      button->setTitleColor(ui::Color::blueColor());
      root->addSubview(button);
    }
    root->layoutIfNeeded();
    for (const auto& v : root->subviews()) v->layoutIfNeeded();
    // Drained inside the timed loop, so queued work counts towards its own iteration and doesn't
    // pile up for the next.
    loop->runUntilIdle();
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_HundredButtons)->Unit(benchmark::kMicrosecond);

class Rows : public ui::TableViewDataSource {
 public:
  int numberOfRows(ui::TableView&, int) override { return 1000; }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    // With nothing to reuse, a cell is made under the same "row" identifier that the dequeue asks
    // for. Both labels are then set on either path, so a reused cell keeps no text of its former
    // row.
    if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCell::Style::Value1, "row");
    cell->textLabel()->setText("Row " + std::to_string(ip.row));
    cell->detailTextLabel()->setText(std::to_string(ip.row * 7));
    return cell;
  }
};

void BM_TableScrollOneScreen(benchmark::State& state) {
  auto& loop = gLoop;
  auto window = ui::make<ui::Window>();
  auto table = ui::make<ui::TableView>(window->bounds());
  auto rows = std::make_shared<Rows>();
  table->setDataSource(rows);
  window->addSubview(table);
  table->layoutIfNeeded();
  const double screen = table->bounds().height();
  const double last = table->maximumOffset().y;
  double y = 0;
  for (auto _ : state) {
    y += screen;
    // Wraps to the top rather than stopping at the end. With a screen of 600 and a last offset of
    // 1500, the offsets run 600, 1200, 0, 600.
    if (y > last) y = 0;
    table->setContentOffset({0, y}, false);
    table->layoutIfNeeded();
    loop->runUntilIdle();
  }
  state.counters["cells"] = static_cast<double>(table->visibleCells().size());
}
BENCHMARK(BM_TableScrollOneScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication, which picks its platform plugin while being constructed. An
  // empty value counts as unset; any other choice is kept.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  gLoop = std::make_shared<platform::ManualRunLoop>();
  platform::setMainQueue(gLoop);
  ui::Animator::setInterpolationEnabled(false);
  // Registered at run time because the names come from the catalog. Each registration keeps its
  // own copy of the entry, so the temporary list may go.
  for (const auto& entry : pictureEntries())
    benchmark::RegisterBenchmark(("BM_Picture/" + entry.name).c_str(), picture, entry)
        ->Unit(benchmark::kMicrosecond);
  // Takes the flags it knows out of argv; whatever remains after that and Qt's own parsing ends
  // the run with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The queue lets go of the loop first, and both go while the QApplication still exists.
  platform::setMainQueue(nullptr);
  gLoop.reset();
  return 0;
}

#else

// Built without Qt: nothing to measure.
int main() {
  std::puts("bench_ui: built without Qt; nothing to measure");
  return 0;
}

#endif
