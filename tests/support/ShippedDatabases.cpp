// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ShippedDatabases.h"

#include <sqlite3.h>

#include <system_error>
#include <vector>

#include "platform/Bundle.h"
#include "store/MVDataManager.h"

namespace testing_support {

namespace fs = std::filesystem;

// Finds the built database files through the main bundle and copies them over whatever the target
// folder holds. DocumentsFolder's methods hand their own folder to the free copy function, which
// records the test failure itself, so its callers just pass false on. The schema-only variant
// starts from such a copy and then deletes its rows through SQLite.
std::optional<fs::path> shippedDatabase(const std::string& name) {
  auto found = platform::Bundle::main().pathForResource(name, "db");
  if (!found) return std::nullopt;
  return fs::path(*found);
}

bool openStoreOnShippedDatabases(const fs::path& folder) {
  // The second copy is not tried once the first fails, and the shared store is opened only when
  // both files are in place.
  if (!copyShippedDatabase("iquendar", folder) || !copyShippedDatabase("tv", folder)) return false;
  auto store = MVDataManager::sharedManager();
  if (!store->open() || !store->isOpen()) {
    ADD_FAILURE() << "the store does not open the databases in " << folder.string();
    return false;
  }
  return true;
}

// dir_ is declared before home_, so the folder exists before the variable points at it, and the
// variable is restored before the folder is removed.
DocumentsFolder::DocumentsFolder() : home_("MORVEK_HOME", dir_.str().c_str()) {}

bool copyShippedDatabase(const std::string& name, const fs::path& folder) {
  auto source = shippedDatabase(name);
  if (!source) {
    ADD_FAILURE() << "the build made no " << name << ".db in " << platform::Bundle::main().resourcePath();
    return false;
  }
  std::error_code ec;
  fs::copy_file(*source, folder / (name + ".db"), fs::copy_options::overwrite_existing, ec);
  if (ec) {
    ADD_FAILURE() << "cannot copy " << source->string() << ": " << ec.message();
    return false;
  }
  return true;
}

bool DocumentsFolder::copyShippedDatabase(const std::string& name) {
  return testing_support::copyShippedDatabase(name, dir_.path());
}

bool DocumentsFolder::copyShippedDatabases() {
  // Both copies run before the results are joined, so one missing file does not hide a failure of
  // the other.
  bool remote = copyShippedDatabase("iquendar");
  bool guide = copyShippedDatabase("tv");
  return remote && guide;
}

bool DocumentsFolder::makeSchemaOnlyRemoteDatabase() {
  if (!copyShippedDatabase("iquendar")) return false;
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(remoteDatabasePath().c_str(), &db) == SQLITE_OK;
  std::vector<std::string> tables;
  if (ok) {
    sqlite3_stmt* stmt = nullptr;
    ok = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                            -1, &stmt, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(stmt) == SQLITE_ROW) {
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
  }
  // For tables a and b this gives BEGIN;DELETE FROM "a";DELETE FROM "b";COMMIT;VACUUM; where
  // VACUUM comes last because SQLite refuses it inside a transaction.
  std::string sql = "BEGIN;";
  for (const auto& table : tables) sql += "DELETE FROM \"" + table + "\";";
  sql += "COMMIT;VACUUM;";
  char* message = nullptr;
  if (ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    ADD_FAILURE() << "cannot empty " << remoteDatabasePath() << ": " << (message ? message : "");
    ok = false;
  }
  sqlite3_free(message);
  sqlite3_close(db);
  return ok;
}

}  // namespace testing_support
