// SPDX-License-Identifier: GPL-3.0-or-later
// family-peer: the family service in memory on 127.0.0.1 for trying the
// family screens by hand. It creates a demonstration group and prints its
// invitation code; type that code on the joining screen.
//
//   family-peer [port]     (8080 by default, the application's default address)
//   family-peer --help     prints this and starts nothing
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "fakes/FakeFamilyService.h"
#include "fakes/FakeWebServer.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }
}  // namespace

static void printUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: family-peer [port]\n"
               "  Runs the family service in memory on 127.0.0.1:port (8080 by default, the\n"
               "  application's default family address), creates a demonstration group and\n"
               "  prints its invitation code. Stops on Ctrl+C.\n");
}

// The port of the one argument, or nothing when it is not a number from 1 to 65535.
static int portOf(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 65535) return 0;
  return static_cast<int>(value);
}

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage(stdout);
    return 0;
  }
  const int port = argc > 1 ? portOf(argv[1]) : 8080;
  if (argc > 2 || port == 0) {
    std::fprintf(stderr, "family-peer: unexpected argument \"%s\"\n", argv[argc > 2 ? 2 : 1]);
    printUsage(stderr);
    return 2;
  }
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
