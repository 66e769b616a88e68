// SPDX-License-Identifier: GPL-3.0-or-later
// One smart-socket request and its reply through a real mosquitto broker on
// loopback: the phone's request channel publishes, the simulated socket
// answers, the reply completes the request on the main queue.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "net/MVNetUtil.h"
#include "platform/ManualRunLoop.h"
#include "platform/MosquittoClient.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletMQTTUtil.h"
#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/SocketEndpoints.h"
#include "socket/sim/SimSocketMqtt.h"
#include "support/MosquittoBroker.h"
#include "support/TempDir.h"

namespace {

// Times requests sent one after another through a broker started for this run. The settings
// folder, main queue, helper and endpoints are shared state, so they are prepared before either
// client is created. The clients live in an inner block, and the endpoints, helper and main queue
// are reset only after it ends.
constexpr int64_t kWaitMs = 10'000;

void BM_MqttRequestRoundTrip(benchmark::State& state) {
  testing_support::TempDir dir;
  testing_support::MosquittoBroker broker;
  // An empty string means that the broker started; otherwise it holds the reason.
  if (const std::string error = broker.start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::UserDefaults::resetForTesting(dir.str());
  auto loop = std::make_shared<platform::ManualRunLoop>();
  platform::setMainQueue(loop);
  MVWiFiSocketOutletHelper::resetForTesting();
  SocketEndpoints endpoints = SocketEndpoints::defaults();
  endpoints.brokerHost = broker.host();
  endpoints.brokerPort = broker.port();
  SocketEndpoints::setCurrent(endpoints);

  {
    auto device = std::make_shared<SimSocketDevice>(MVNetUtil::newStringId());
    auto sim = SimSocketMqtt::create(device, broker.host(), broker.port());
    auto outlet = std::make_shared<MVWiFiSocketOutlet>();
    // The same fresh token on both ends makes this outlet stand for the simulated device.
    outlet->_token = device->token();
    auto util = MVWiFiSocketOutletMQTTUtil::initWithDevice(outlet);
    // Both ends must be up first: a broker does not pass an ordinary message to a client that
    // subscribes later.
    if (!loop->runUntil([&] { return sim->ready() && util->connectionState() == 1; }, kWaitMs)) {
      state.SkipWithError("the channel or the simulated socket did not connect");
    } else {
      const std::string payload = MVWiFiSocketOutletPayloadUtil(std::string("user-token")).getSwicthStatus();
      int answers = 0;
      int replies = 0;
      for (auto _ : state) {
        const int expected = answers + 1;
        util->sendMessage(payload, [&](const auto& streams) {
          ++answers;
          if (streams) ++replies;
        });
        // answers counts every callback, replies only those that brought streams. For the third
        // request answers is 2 and expected 3; a callback without streams makes answers 3 but
        // leaves replies at 2, which ends the run instead of timing a failure.
        if (!loop->runUntil([&] { return answers >= expected; }, kWaitMs) || replies != answers) {
          state.SkipWithError("no reply");
          break;
        }
      }
      state.SetItemsProcessed(state.iterations());
    }
    // Closing comes before the drain, so that work queued by the close still runs while both
    // clients exist and the loop is the main queue.
    util->close();
    loop->runUntilIdle();
  }
  SocketEndpoints::resetForTesting();
  MVWiFiSocketOutletHelper::resetForTesting();
  platform::setMainQueue(nullptr);
}
// CPU time of this thread would leave out the broker's work and the waiting.
BENCHMARK(BM_MqttRequestRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
