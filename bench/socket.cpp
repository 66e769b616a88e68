// SPDX-License-Identifier: GPL-3.0-or-later
// Socket envelope: the timer-list write of a full socket (28 tasks), reading
// the 28-task timer reply, and reading a four-stream switch status.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"
#include "socket/sim/SimSocketDevice.h"

namespace {

// The most tasks the timer editor lets a socket hold.
constexpr int kFullTaskList = 28;

// Makes the list that both timer benchmarks send, through the same dictionary reader that records
// from JSON use. The values follow from the index alone, so every call gives equal tasks.
std::vector<std::shared_ptr<MVWiFiSocketOutletTimerTask>> fullTaskList() {
  std::vector<std::shared_ptr<MVWiFiSocketOutletTimerTask>> tasks;
  for (int i = 0; i < kFullTaskList; ++i) {
    // Neighbours share an id_seq, which gives 14 pairs, each an even task with action 1301 and
    // value 0 and an odd one with 1302 and value 1. Tasks 4 and 5 both have id_seq 1500000002,
    // with at set to 1500006000 and 1500006600.
    tasks.push_back(MVWiFiSocketOutletTimerTask::objectWithDictionary(
        Json{{"type", i % 3},
             {"enable", 1},
             {"id_seq", 1500000000 + i / 2},
             {"at", 1500003600 + 600 * i},
             {"action", {{"id", i % 2 ? 1302 : 1301}, {"value", i % 2}}}}));
  }
  return tasks;
}

void BM_BuildTimerListPayload(benchmark::State& state) {
  const MVWiFiSocketOutletPayloadUtil payloads("0123456789abcdef0123456789abcdef");
  const auto tasks = fullTaskList();
  for (auto _ : state) benchmark::DoNotOptimize(payloads.addTimerTask(tasks));
  // Items are tasks, so one payload counts as 28.
  state.SetItemsProcessed(state.iterations() * kFullTaskList);
}
BENCHMARK(BM_BuildTimerListPayload);

void BM_ReadTimerListReply(benchmark::State& state) {
  const MVWiFiSocketOutletPayloadUtil payloads("0123456789abcdef0123456789abcdef");
  SimSocketDevice device("bench-device");
  // The device must take the write before it is asked for its tasks. The answer to the write is
  // dropped; the answer to the query is the text that every iteration parses.
  device.handleRequest(payloads.addTimerTask(fullTaskList()));
  const std::string reply = device.handleRequest(payloads.getScheduledTask(0)).reply;
  size_t read = 0;
  for (auto _ : state) {
    // A missing list sets read to 0, so a failed parse does not keep the count of an earlier
    // iteration.
    MVWiFiSocketOutletResponseUtil::onGetTimerTask(
        MVWiFiSocketOutletResponseUtil::readStreams(reply),
        [&](int32_t, const std::optional<MVWiFiSocketOutletTimerTaskList>& tasks) { read = tasks ? tasks->size() : 0; });
  }
  // Checked after the loop to keep it out of the timing; it therefore sees the last iteration's
  // count.
  if (read != kFullTaskList) state.SkipWithError("the reply did not read back 28 tasks");
  state.SetItemsProcessed(state.iterations() * kFullTaskList);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_ReadTimerListReply);

void BM_ReadSwitchStatusReply(benchmark::State& state) {
  const MVWiFiSocketOutletPayloadUtil payloads("0123456789abcdef0123456789abcdef");
  SimSocketDevice device("bench-device");
  const std::string reply = device.handleRequest(payloads.getSwicthStatus()).reply;
  // Starts at -1, so the check after the loop also fails if the callback never runs.
  int32_t code = -1;
  for (auto _ : state) {
    MVWiFiSocketOutletResponseUtil::onGetSwicthStatus(MVWiFiSocketOutletResponseUtil::readStreams(reply),
                                                      [&](int32_t c, const auto&) { code = c; });
  }
  if (code != 0) state.SkipWithError("the switch status did not read");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadSwitchStatusReply);

}  // namespace
