// SPDX-License-Identifier: GPL-3.0-or-later
// One CoAP streams request and its reply between the channel and the
// simulated socket on loopback, with the main loop pumped until it completes.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "platform/ManualRunLoop.h"
#include "socket/MVWiFiSocketOutletCoAPUtil.h"
#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/SocketEndpoints.h"
#include "socket/sim/SimSocketCoap.h"
#include "socket/sim/SimSocketDevice.h"

// Measures requests one at a time: sendMessage starts one, its callback sets a flag, and the
// manual loop is pumped until the flag is set or 5000 ms have passed. The loop becomes the main
// queue and the shared endpoints get the server's port before the client channel is made.
static void BM_CoapRoundTrip(benchmark::State& state) {
  auto loop = std::make_shared<platform::ManualRunLoop>();
  platform::setMainQueue(loop);
  SimSocketDevice device("bench-coap-token");
  SimSocketCoap server(device, "127.0.0.9");
  if (!server.ready()) {
    state.SkipWithError("the CoAP server could not listen");
    return;
  }
  SocketEndpoints endpoints = SocketEndpoints::defaults();
  endpoints.coapPort = server.port();
  SocketEndpoints::setCurrent(endpoints);
  {
    MVWiFiSocketOutletCoAPUtil util(server.address(), "/v1/feeds/" + device.token() + "/request");
    const std::string payload = MVWiFiSocketOutletPayloadUtil(std::string("user")).getSwicthStatus();
    for (auto _ : state) {
      bool done = false;
      util.sendMessage(payload, [&](const std::optional<MVWiFiSocketOutletStreamList>& streams) {
        done = true;
        benchmark::DoNotOptimize(streams);
      });
      if (!loop->runUntil([&] { return done; }, 5000)) {
        state.SkipWithError("no reply");
        break;
      }
    }
  }
  // The inner block has ended the channel by now, so work still queued runs while the server, the
  // device and the main queue are in place.
  loop->runUntilIdle();
  SocketEndpoints::resetForTesting();
  platform::setMainQueue(nullptr);
}
// Wall-clock time is needed because a thread that waits for a reply uses little CPU time.
BENCHMARK(BM_CoapRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
