// SPDX-License-Identifier: GPL-3.0-or-later
// family-peer: the family service in memory on 127.0.0.1 for trying the
// family screens by hand. It creates a demonstration group and prints its
// invitation code; type that code on the joining screen.
//
//   family-peer [port]     (8080 by default, the application's default address)
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "fakes/FakeFamilyService.h"
#include "fakes/FakeWebServer.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }
}  // namespace

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 8080;
  fakes::FakeWebServer server;
  fakes::FakeFamilyService service(server);
  if (!server.start(port)) {
    std::fprintf(stderr, "family-peer: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  const auto group = service.createGroup("Demo family", "family-host", "Host");
  std::printf("family-peer: the family service on 127.0.0.1:%d\n", port);
  std::printf("family-peer: group \"%s\", invitation code %s\n", group.name.c_str(), group.code.c_str());
  if (port != 8080) {
    std::printf("family-peer: set the user default \"ServiceEndpoints\" to "
                "{\"family\": \"http://127.0.0.1:%d/mqir/mvtt/\"}\n",
                port);
  }
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server.stop();
  return 0;
}
