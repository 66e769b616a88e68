// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in data set the build made (irdb.bin), as the application holds
// its remotes' keys: for the checks that walk every remote.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "irengine/IrDbTables.h"
#include "model/MVIrKey.h"

namespace testing_support {

// The data set the build made; not ok() where it is missing or damaged.
ir::LoadResult builtDataSet();

// A remote of the data set: its keys of a type (no display text: labelled by
// the type's name) and the keys the collection names (their English text as
// stored), in the key set's order.
struct DataSetRemote {
  std::string where;  // kind, machine type and key set, for messages
  int machineType = 0;
  std::vector<std::shared_ptr<MVIrKey>> keys;
};
std::vector<DataSetRemote> dataSetRemotes(const ir::IrDbTables& tables);

// The built remotes of the data set (kind 7), by brand and source file
// stem ("Sony", "RM-S29E"), with the ids they are downloaded by.
struct BuiltRemote {
  std::string brand;
  std::string serial;
  std::string id;
};
std::vector<BuiltRemote> builtRemotes(const ir::IrDbTables& tables);

// Every offered language: the string tables of resources/strings, sorted.
std::vector<std::string> offeredLanguages();

// A language's string table (resources/strings/<language>.json): its texts
// by key; empty where the table is missing or not an object.
std::map<std::string, std::string> stringTable(const std::string& language);

}  // namespace testing_support
