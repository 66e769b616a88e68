// SPDX-License-Identifier: GPL-3.0-or-later
// The data-set check: loads the generated resource, prints its counts and
// asserts what every data set must hold (brand row 0, unique brand ids and
// numbers, agreement with the shipped brand table, the fixed carriers, the
// air-conditioner group, remotes that open and codes that decrypt, a round
// trip of a sample of codes against their source, and, for a data set made
// from the full collection, floors on its size).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "irengine/IrDbTables.h"

namespace irdbgen {

struct CheckOptions {
  std::filesystem::path resource;   // irdb.bin
  std::filesystem::path reportDir;  // report.txt, manifest.tsv, brands.tsv
  std::filesystem::path database;   // the shipped iquendar.db; empty: not compared
  int sampleEvery = 50;             // round trip on every n-th remote of the manifest
  bool sizeFloors = true;           // a data set from the collection must reach the size floors
};

struct CheckResult {
  std::vector<std::string> failures;
  bool ok() const { return failures.empty(); }
};

// Runs the check; prints the counts and every failure to `out`.
CheckResult runCheck(const CheckOptions& options, std::ostream& out);

// The frame text of a stored template code (raw ids: the bytes; hexadecimal
// ids: two digits a byte; others: eight bits a byte).
std::string frameTextOf(uint8_t templateId, const Bytes& data);
// The timings of a stored template code as a blob would carry them (expanded,
// written and read back); empty when the code gives no blob.
std::vector<int32_t> codeTimings(const ir::IrDbTemplateCode& code);

}  // namespace irdbgen
