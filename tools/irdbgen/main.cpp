// SPDX-License-Identifier: GPL-3.0-or-later
// irdbgen: makes the built-in code data set, or checks a made one.
//
//   irdbgen --source DIR [--seed DIR --brand-list FILE] [--air-makers FILE] --output irdb.bin --report-dir DIR
//           [--threads N]
//     Reads DIR when it exists, else the seed folder with the brand list as
//     its brand table; the air-conditioner makers from FILE when it exists.
//     Exit 1 when an output cannot be written.
//   irdbgen --check --resource irdb.bin --report-dir DIR [--database iquendar.db] [--sample-every N]
//     Prints the counts and asserts the data set; exit 1 on a failure.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/irdbgen/IrDbCheck.h"
#include "tools/irdbgen/IrDbGen.h"

namespace {

int usage() {
  std::cerr << "usage: irdbgen --source DIR [--seed DIR --brand-list FILE] [--air-makers FILE] --output FILE"
               " --report-dir DIR [--threads N]\n"
               "       irdbgen --check --resource FILE --report-dir DIR [--database FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    bool check = false;
    std::string source, seed, brandList, airMakers, output, reportDir, resource, database;
    int threads = 0;
    int sampleEvery = 50;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      auto value = [&](std::string& into) {
        if (i + 1 >= argc) return false;
        into = argv[++i];
        return true;
      };
      bool good = true;
      if (a == "--check") check = true;
      else if (a == "--source") good = value(source);
      else if (a == "--seed") good = value(seed);
      else if (a == "--brand-list") good = value(brandList);
      else if (a == "--air-makers") good = value(airMakers);
      else if (a == "--output") good = value(output);
      else if (a == "--report-dir") good = value(reportDir);
      else if (a == "--resource") good = value(resource);
      else if (a == "--database") good = value(database);
      else if (a == "--sample-every") {
        std::string n;
        good = value(n);
        sampleEvery = good ? std::atoi(n.c_str()) : 0;
      } else if (a == "--threads") {
        std::string n;
        good = value(n);
        threads = good ? std::atoi(n.c_str()) : 0;
      } else {
        good = false;
      }
      if (!good) return usage();
    }

    if (check) {
      if (resource.empty() || reportDir.empty()) return usage();
      irdbgen::CheckOptions options;
      options.resource = resource;
      options.reportDir = reportDir;
      options.database = database;
      options.sampleEvery = sampleEvery;
      return irdbgen::runCheck(options, std::cout).ok() ? 0 : 1;
    }

    if (output.empty() || (source.empty() && seed.empty())) return usage();
    irdbgen::Options options;
    std::error_code ec;
    if (!source.empty() && std::filesystem::is_directory(source, ec)) {
      options.source = source;
    } else {
      if (seed.empty() || brandList.empty()) {
        std::cerr << "irdbgen: " << source << " is not a folder and no seed is given\n";
        return 1;
      }
      options.source = seed;
      options.brandList = brandList;
    }
    options.airMakers = airMakers;
    options.output = output;
    options.reportDir = reportDir;
    options.threads = threads;
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const auto summary = irdbgen::generate(options, &error);
    if (!summary) {
      std::cerr << "irdbgen: " << error << '\n';
      return 1;
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << "irdbgen: " << options.source.string() << ": " << summary->brands << " brands, " << summary->remotes
              << " remotes, " << summary->keyCodes << " key codes, " << summary->codeRecords << " code records ("
              << summary->rawRecords << " raw), " << ms << " ms\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "irdbgen: " << e.what() << '\n';
    return 1;
  } catch (...) {
    std::cerr << "irdbgen: failed\n";
    return 1;
  }
}
