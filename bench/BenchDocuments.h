// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary Documents folder holding copies of both built databases, made
// the home of the store for its lifetime.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"

namespace bench_support {

class Documents {
 public:
  // `name` tells the folders of concurrent programs apart.
  explicit Documents(const std::string& name = "store") {
    path_ = std::filesystem::temp_directory_path() / ("morvek-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    setenv("MORVEK_HOME", path_.c_str(), 1);
    for (const char* db : {"iquendar", "tv"}) {
      auto source = platform::Bundle::main().pathForResource(db, "db");
      if (source) {
        std::filesystem::copy_file(*source, path_ / (std::string(db) + ".db"),
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
    platform::UserDefaults::resetForTesting(path_.string());
    MVDataManager::resetForTesting();
  }
  ~Documents() {
    MVDataManager::resetForTesting();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Documents(const Documents&) = delete;
  Documents& operator=(const Documents&) = delete;
  bool ready() const {
    return std::filesystem::exists(path_ / "iquendar.db") && std::filesystem::exists(path_ / "tv.db");
  }

 private:
  std::filesystem::path path_;
};

}  // namespace bench_support
