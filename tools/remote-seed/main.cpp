// SPDX-License-Identifier: GPL-3.0-or-later
// remote-seed: stores remotes from the built-in code database in the
// application's data folder ($MORVEK_HOME when set), so the remote screens
// can be tried before remotes can be added in the application.
//
//   remote-seed tv dvd stb air ...
//
// The databases are put in place first when missing, as at launch.
#include <cstdio>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "platform/Paths.h"
#include "store/MVDataManager.h"
#include "tools/remote-seed/RemoteSeed.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: remote-seed TYPE...\n"
                 "  stores the first remote of each machine type (tv, air, fan, pjt, stb, dvd, cam, amp, iptv, box)\n"
                 "  from the built-in code database; \"air\" gets the layout template with a display\n");
    return 2;
  }
  const std::vector<std::string> names(argv + 1, argv + argc);

  startup::copyData();
  auto store = MVDataManager::sharedManager();
  if (!store->isOpen()) {
    std::fprintf(stderr, "remote-seed: cannot open the databases in %s\n", platform::Paths::documents().c_str());
    return 1;
  }
  std::printf("data folder: %s\n", platform::Paths::documents().c_str());

  int failures = 0;
  for (const auto& result : remoteseed::seedRemotes(names)) {
    std::printf("%s\n", remoteseed::describe(result).c_str());
    if (!result.remote) ++failures;
  }
  MVDataManager::resetForTesting();
  return failures == 0 ? 0 : 1;
}
