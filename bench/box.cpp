// SPDX-License-Identifier: GPL-3.0-or-later
// The set-top box protocol: building key and play frames, reading an
// application list of 1,000 records with 4 KiB logos, and a key frame's round
// trip (connect, write, status reply) with a simulated box on loopback.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "fakes/ScriptedBoxTransport.h"
#include "fakes/SimBox.h"
#include "platform/ImageDecoder.h"
#include "platform/ManualRunLoop.h"
#include "tv/MVBoxService.h"

namespace {

// Times the box protocol at three depths: frames built in memory, an application list fed through
// a scripted transport, and key presses that travel over loopback. The two service benchmarks
// install a ManualRunLoop as the process-wide main queue before creating the service. They end by
// releasing the service, draining the loop and only then clearing the queue, so work still queued
// runs while the queue is in place.
void BM_KeyFrame(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MVBoxService::wordFrame(5, {26}));
}
BENCHMARK(BM_KeyFrame);

void BM_PlayFrame(benchmark::State& state) {
  const std::string request(200, 'v');
  // The text is 10 + 200 = 210 bytes; joining it happens inside the loop, so its cost counts too.
  for (auto _ : state) benchmark::DoNotOptimize(MVBoxService::textFrame(19, "openvideo:" + request));
}
BENCHMARK(BM_PlayFrame);

void BM_AppList1000(benchmark::State& state) {
  auto loop = std::make_shared<platform::ManualRunLoop>();
  platform::setMainQueue(loop);
  platform::setImageDecoder(std::make_shared<platform::PngHeaderDecoder>());
  auto transport = std::make_shared<testing_support::ScriptedBoxTransport>();
  auto service = MVBoxService::create(MVBoxService::Config(), transport);
  auto box = std::make_shared<MVBoxServer>();
  box->address = "127.0.0.2";
  service->setServer(box);
  Bytes logo = testing_support::tinyPng();
  // Zero bytes after the picture bring the logo to 4096, so one pass carries 1000 × 4096 =
  // 4,096,000 logo bytes.
  logo.resize(4096, 0);
  const Bytes record = testing_support::appRecord(1, "com.morvek.app", "MainActivity", "应用", logo);
  const Bytes header = testing_support::header(static_cast<uint32_t>(record.size()));
  // The closing header carries 2 where the others carry the record's size, and no body follows it.
  const Bytes end = testing_support::header(2);
  for (auto _ : state) {
    size_t apps = 0;
    service->fetchAppList([&apps](const MVBoxResult& object, bool) {
      if (const auto* list = std::get_if<MVBoxAppList>(&object)) apps = list->size();
    });
    const auto conn = transport->lastConn();
    transport->connected(conn);
    for (int i = 0; i < 1000; ++i) {
      transport->reply(conn, header);
      transport->reply(conn, record);
    }
    transport->reply(conn, end);
    // The loop is not run before this check, so the callback must have set apps during the reply
    // calls.
    if (apps != 1000) state.SkipWithError("the list did not arrive whole");
    // Emptied on each pass so that connections don't pile up over the iterations.
    transport->conns.clear();
  }
  service.reset();
  loop->runUntilIdle();
  platform::setImageDecoder(nullptr);
  platform::setMainQueue(nullptr);
}
BENCHMARK(BM_AppList1000)->Unit(benchmark::kMillisecond);

void BM_KeyRoundTrip(benchmark::State& state) {
  auto loop = std::make_shared<platform::ManualRunLoop>();
  platform::setMainQueue(loop);
  const auto ports = fakes::SimBox::freePorts();
  fakes::SimBox sim(ports, {});
  if (!sim.start()) {
    state.SkipWithError("the simulated box did not start");
    // The queue is the only global set so far, so it alone is undone before leaving.
    platform::setMainQueue(nullptr);
    return;
  }
  MVBoxService::Config config;
  config.discoveryAddress = "127.255.255.255";
  // These must be the same three ports the simulated box was built with, or the two would not
  // meet.
  config.commandPort = ports.command;
  config.eventPort = ports.event;
  config.ackPort = ports.ack;
  auto service = MVBoxService::create(config, makeAsioBoxTransport(""));
  auto box = std::make_shared<MVBoxServer>();
  box->address = "127.0.0.2";
  service->setServer(box);
  for (auto _ : state) {
    bool done = false;
    service->clickKey(26, [&done](const MVBoxResult&, bool) { done = true; });
    // Waiting happens inside the timed body, so the figure covers everything up to the callback.
    if (!loop->runUntil([&done] { return done; }, 5000)) {
      state.SkipWithError("no status reply");
      break;
    }
  }
  service.reset();
  loop->runUntilIdle();
  sim.stop();
  platform::setMainQueue(nullptr);
}
BENCHMARK(BM_KeyRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
