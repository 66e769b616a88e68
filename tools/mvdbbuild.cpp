// SPDX-License-Identifier: GPL-3.0-or-later
// mvdbbuild: makes one of the shipped SQLite files from its sources.
//
//   mvdbbuild --output FILE --user-version N STEP...
//
// Steps run in the order given, all in one transaction, on a fresh file:
//   --sql FILE         runs every statement of an SQL script
//   --brands FILE      turns a brand list (TSV) into tb_brand rows
//   --resolution R     screen factor of the following --layout steps ("375:667")
//   --tablet           the following --layout steps place the keys for a
//                      tablet: keys there are half as many grid units wide
//                      (4 instead of 8), so every place and size of the
//                      file is halved and the layout centred on the grid
//                      (until the next --resolution)
//   --layout FILE      expands template key placements (TSV) into
//                      tb_model_position rows
// Afterwards the user version is set and PRAGMA integrity_check must answer
// "ok". The file is built under a temporary name and renamed into place only
// when everything worked; on any failure the tool prints what failed (file,
// line or statement, reason), removes the temporary file and any older output,
// and exits with status 1.
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A failure with the message shown to the user.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Lowercase hex, two digits a byte with the high half first, so byte 0xAF gives "af" and an MD5
// gives 32 characters. loadBrands compares brand numbers with this text and loadLayout stores it
// as the row id, so changing the case or format changes both.
std::string md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw BuildError("MD5 is not available");
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// Reads in binary, so line ends and any byte order mark reach the caller unchanged. An empty file
// gives an empty string and is no error; only a file that cannot be opened throws.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keeps empty cells, also at the end: a line with n tabs always gives n + 1 parts, so "a\t\tb"
// gives "a", "" and "b". The callers' column counts rely on this.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return parts;
}

// Unlike splitTabs, this drops empty parts: "tv,,air," gives "tv" and "air", and an empty text
// gives an empty list. Spaces are not trimmed, so they stay part of the name.
std::vector<std::string> splitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ',')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// The lines of a TSV file without line ends, skipping blank lines and lines
// beginning with '#'; each with its 1-based line number.
std::vector<std::pair<int, std::string>> tsvLines(const std::string& path) {
  std::istringstream in(readFile(path));
  std::vector<std::pair<int, std::string>> lines;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before any line is skipped, so the numbers in error messages match what an editor
    // shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The byte order mark has to go before the tests below; otherwise a "#" comment on the first
    // line would not be recognised, and a header there would not match its expected first cell.
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (line.empty() || line[0] == '#') continue;
    lines.emplace_back(number, line);
  }
  return lines;
}

// The whole cell must be a number: "12x" stops after two of three characters and is refused, as
// are an empty cell and a value too large for int. A sign and leading blanks are accepted, so
// callers check the range themselves. `where` names the file and line for the message.
int parseInt(const std::string& text, const std::string& where) {
  try {
    size_t used = 0;
    int value = std::stoi(text, &used);
    // Thrown only to reach the handler below, which gives this case the same message as the
    // failures of std::stoi itself.
    if (used != text.size()) throw std::invalid_argument(text);
    return value;
  } catch (const std::exception&) {
    throw BuildError(where + ": \"" + text + "\" is not a whole number");
  }
}

// Owns the connection. Statements keep a reference to it and must be gone before it closes, which
// holds as long as they are declared after it in the same scope or in a function called from
// there.
class Database {
 public:
  explicit Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      // SQLite normally hands back a handle even when opening fails. It carries the error text and
      // has to be closed here, because the destructor does not run when a constructor throws.
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw BuildError(path + ": cannot be created: " + message);
    }
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() const { return db_; }
  std::string error() const { return sqlite3_errmsg(db_); }

  void exec(const std::string& sql, const std::string& where) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      // The text is copied before sqlite3_free releases SQLite's own buffer; the connection's last
      // error stands in when no message was allocated.
      std::string text = message ? message : error();
      sqlite3_free(message);
      throw BuildError(where + ": " + sql + ": " + text);
    }
  }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement, meant to be bound and run many times. Parameter indexes start at 1,
// matching ?1, ?2 and so on in the SQL.
class Statement {
 public:
  Statement(Database& db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
      throw BuildError(sql + ": " + db.error());
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bindText(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so temporaries such as the result of md5Hex
    // may be passed. Empty text is stored here as an empty string, not as NULL.
    sqlite3_bind_text(stmt_, index, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  // Empty text binds NULL.
  void bindTextOrNull(int index, const std::string& value) {
    if (value.empty()) sqlite3_bind_null(stmt_, index);
    else bindText(index, value);
  }
  void bindInt(int index, int value) { sqlite3_bind_int(stmt_, index, value); }

  // Runs the statement once and resets it; throws with `where` on failure.
  void run(const std::string& where) {
    int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    // Bindings do not survive a run: a parameter not bound again before the next run is NULL. A
    // returned row counts as success but is thrown away, so queries whose result matters are
    // stepped through handle() instead.
    sqlite3_clear_bindings(stmt_);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw BuildError(where + ": " + db_.error());
  }

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// ---------------------------------------------------------------- SQL scripts

void runScript(Database& db, const std::string& path) {
  const std::string text = readFile(path);
  const std::string name = fs::path(path).filename().string();
  const char* rest = text.c_str();
  while (*rest) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), rest, -1, &stmt, &tail);
    // Copies the source text of just this statement, from `rest` up to where the parser stopped,
    // so that an error can quote it.
    std::string statement(rest, tail ? static_cast<size_t>(tail - rest) : std::string(rest).size());
    // Trim the statement for the message.
    auto first = statement.find_first_not_of(" \t\r\n");
    statement = first == std::string::npos ? "" : statement.substr(first);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      throw BuildError(name + ": " + statement + ": " + db.error());
    }
    // A stretch holding only blanks or comments compiles without error to a null statement; there
    // is nothing to run, and the loop moves on.
    if (stmt) {
      rc = sqlite3_step(stmt);
      while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
      sqlite3_finalize(stmt);
      if (rc != SQLITE_DONE) throw BuildError(name + ": " + statement + ": " + db.error());
    }
    // Without progress the same text would be compiled forever, so the loop ends here.
    if (!tail || tail == rest) break;
    rest = tail;
  }
}

// ---------------------------------------------------------------- brand list

// The short machine names a brand's tags may use.
const std::set<std::string>& knownTags() {
  static const std::set<std::string> tags = {"tv",  "air",   "fan",    "pjt", "stb",  "dvd", "cam",
                                             "slr", "light", "switch", "amp", "iptv", "box"};
  return tags;
}

// Column order of the brand list. loadBrands compares the header with this and then reads the
// cells by fixed index (0 is brand_id, 7 is tags), so a change here needs the indexes and the
// header message changed too.
const char* const kBrandColumns[] = {"brand_id", "brand_number", "key",    "brand_cn",
                                     "brand_tw", "brand_en",     "pinyin", "tags"};
constexpr size_t kBrandColumnCount = sizeof(kBrandColumns) / sizeof(kBrandColumns[0]);

// Checks each line completely before inserting it, and stops at the first problem. Rows inserted
// before that are not undone here; the exception leaves build() before its COMMIT. The brand_id
// column serves only for checks and is not among the inserted columns.
void loadBrands(Database& db, const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  auto lines = tsvLines(path);
  if (lines.empty()) throw BuildError(name + ": no header");
  auto header = splitTabs(lines.front().second);
  std::vector<std::string> expected(std::begin(kBrandColumns), std::end(kBrandColumns));
  if (header != expected) {
    throw BuildError(name + ":" + std::to_string(lines.front().first) + ": the header must be the " +
                     std::to_string(kBrandColumnCount) + " columns brand_id, brand_number, key, brand_cn, "
                     "brand_tw, brand_en, pinyin, tags");
  }

  // One statement for all lines. The columns brand_ja, brand_other and py always get empty
  // strings, while the three names bound with bindTextOrNull become NULL when empty.
  Statement insert(db,
                   "INSERT INTO tb_brand (brand_number, brand_cn, brand_tw, brand_en, brand_ja, brand_other, "
                   "py, pinyin, remarks) VALUES (?1, ?2, ?3, ?4, '', '', '', ?5, ?6)");
  std::set<std::string> keys, numbers;
  std::set<int> ids;
  bool first = true;
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto& [lineNumber, line] = lines[i];
    const std::string where = name + ":" + std::to_string(lineNumber);
    auto cells = splitTabs(line);
    if (cells.size() != kBrandColumnCount) {
      throw BuildError(where + ": " + std::to_string(cells.size()) + " columns instead of " +
                       std::to_string(kBrandColumnCount));
    }
    const int id = parseInt(cells[0], where);
    const std::string& number = cells[1];
    const std::string& key = cells[2];
    if (key.empty()) throw BuildError(where + ": empty key");
    if (id < 0 || id > 65535) throw BuildError(where + ": brand_id " + cells[0] + " is not a 16-bit number");
    if (!ids.insert(id).second) throw BuildError(where + ": duplicate brand_id " + cells[0]);
    if (!keys.insert(key).second) throw BuildError(where + ": duplicate key \"" + key + "\"");
    // The brand number is derived from the key, so renaming a key means recomputing its number.
    // The comparison is exact, so the file must hold the digits in lowercase; the message shows
    // the expected value.
    if (number != md5Hex(key)) {
      throw BuildError(where + ": brand_number " + number + " is not the MD5 of the key \"" + key + "\" (" +
                       md5Hex(key) + ")");
    }
    std::string lower = number;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!numbers.insert(lower).second) throw BuildError(where + ": duplicate brand_number " + number);
    if (cells[6].empty()) throw BuildError(where + ": empty pinyin");

    // The set removes duplicates and sorts, so the stored text does not depend on the order in the
    // file: "tv,air,tv" becomes "air,tv".
    std::set<std::string> tags;
    for (const auto& tag : splitCommas(cells[7])) {
      if (!knownTags().count(tag)) throw BuildError(where + ": unknown tag \"" + tag + "\"");
      tags.insert(tag);
    }
    const bool catchAll = key == "other";
    // The catch-all brand has a fixed place and id: key "other" and id 2475 must both be on the
    // first data line. The test after this one refuses "other" anywhere later.
    if (first && (!catchAll || id != 2475)) {
      throw BuildError(where + ": the first brand must be \"other\" with brand_id 2475");
    }
    if (!first && catchAll) throw BuildError(where + ": \"other\" must be the first brand");
    first = false;
    std::string remarks;
    // The catch-all gets "all" whatever its tags cell says, though that cell's tags were still
    // checked above. Another brand without tags gets an empty string.
    if (catchAll) {
      remarks = "all";
    } else {
      for (const auto& tag : tags) remarks += (remarks.empty() ? "" : ",") + tag;
    }

    insert.bindText(1, number);
    insert.bindTextOrNull(2, cells[3]);
    insert.bindTextOrNull(3, cells[4]);
    insert.bindTextOrNull(4, cells[5]);
    insert.bindText(5, cells[6]);
    insert.bindText(6, remarks);
    insert.run(where);
  }
  // `first` is still true only when the file had a header and no data lines.
  if (first) throw BuildError(name + ": no brand");
}

// ---------------------------------------------------------------- template layouts

// Grid of the phone layout: 48 units wide, 64 rows high; group sizes and the
// places of their members are those the layout engine uses with factor 2.
constexpr int kGridColumns = 48;
constexpr int kGridRows = 64;

// One key of a group. The offsets are grid units from the group's top left corner, dx across the
// columns and dy down the rows.
struct Member {
  int keyType;
  int dx;
  int dy;
};

// The outer size is what loadLayout tests against the grid and against other boxes. Members are
// not tested against each other: "Menu" puts both 818 and 820 at its corner.
struct Shape {
  int width;
  int height;
  std::vector<Member> members;
  bool fixedOffsets = false;  // member places do not follow the key size
};

// A tablet lays out keys of 4 units instead of 8: places, sizes and member
// offsets are halved (every size is even, so halving keeps containers apart)
// and the half-width layout moves right to the middle of the grid.
constexpr int kTabletColumnShift = kGridColumns / 4;

// The names are what the second column of a layout file may hold instead of a key type, matched
// exactly. Adding a member here also stops its key type from being placed alone. Sizes, and
// offsets without the fixed flag, must stay even, because tablet layouts halve them with integer
// division.
const std::map<std::string, Shape>& groupShapes() {
  static const std::map<std::string, Shape> shapes = {
      {"SLR", {20, 40, {{852, 5, 15}}, true}},
      {"Channel", {8, 24, {{807, 0, 0}, {808, 0, 16}}}},
      {"Volume", {8, 24, {{809, 0, 0}, {810, 0, 16}}}},
      {"Temp", {8, 24, {{811, 0, 0}, {812, 0, 16}}}},
      {"Zoom", {8, 24, {{813, 0, 0}, {814, 0, 16}}}},
      {"Nav", {20, 8, {{828, 0, 0}, {829, 12, 0}}}},
      {"Play", {20, 8, {{826, 0, 0}, {827, 12, 0}}}},
      {"Process", {20, 8, {{825, 0, 0}, {824, 12, 0}}}},
      {"Vertical", {20, 8, {{830, 0, 0}, {831, 12, 0}}}},
      {"Menu", {28, 28, {{818, 0, 0}, {819, 0, 18}, {820, 0, 0}, {821, 18, 0}, {817, 8, 8}}}},
  };
  return shapes;
}

// Key types that belong to a group and so cannot be placed alone.
bool isGroupMember(int keyType) {
  for (const auto& [name, shape] : groupShapes()) {
    for (const auto& member : shape.members) {
      if (member.keyType == keyType) return true;
    }
  }
  return false;
}

// A placed key or group in phone grid units, used only for checking; `what` names it in messages.
struct Box {
  int x, y, w, h;
  std::string what;
  // Edges are half open, so boxes that merely touch do not overlap: one at x 0 with width 8 and
  // one at x 8 can share a row.
  bool overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Each line places one key or one whole group, which is written as one row per member. The
// templates must already be in tb_controller_model, so the step that adds them has to come earlier
// on the command line. Overlaps and repeated key types are tracked per template within this call
// only, not across several --layout steps.
void loadLayout(Database& db, const std::string& path, const std::string& resolution, bool tablet) {
  const std::string name = fs::path(path).filename().string();
  Statement templateExists(db, "SELECT 1 FROM tb_controller_model WHERE id = ?1");
  Statement insert(db,
                   "INSERT INTO tb_model_position (id, model_id, keyType, \"row\", \"column\", irow, icol, "
                   "screenNum, verOrHoz, size, resolution, remarks) "
                   "VALUES (?1, ?2, ?3, 0, 0, ?4, ?5, 0, 0, 0, ?6, NULL)");
  std::map<std::string, std::vector<Box>> boxes;
  std::map<std::string, std::set<int>> placed;

  for (const auto& [lineNumber, line] : tsvLines(path)) {
    const std::string where = name + ":" + std::to_string(lineNumber);
    auto cells = splitTabs(line);
    if (cells.size() != 4) {
      throw BuildError(where + ": " + std::to_string(cells.size()) +
                       " columns instead of 4 (model_id, key type or group, column, row)");
    }
    // Recognised by its first cell, so a header is optional and may also be repeated further down.
    // It still needs four columns to get this far.
    if (cells[0] == "model_id") continue;  // header
    const std::string& model = cells[0];
    const int x = parseInt(cells[2], where);
    const int y = parseInt(cells[3], where);

    templateExists.bindText(1, model);
    bool known = sqlite3_step(templateExists.handle()) == SQLITE_ROW;
    // SQLite refuses new bindings on a statement that was stepped and not reset, so without this
    // the lookup for the next line would fail.
    sqlite3_reset(templateExists.handle());
    if (!known) throw BuildError(where + ": no template " + model);

    Shape shape;
    auto group = groupShapes().find(cells[1]);
    if (group != groupShapes().end()) {
      shape = group->second;
    } else {
      const int keyType = parseInt(cells[1], where);
      if (isGroupMember(keyType)) {
        throw BuildError(where + ": key type " + cells[1] + " belongs to a group; place the group");
      }
      // A single key is a square. With 48 columns, type 2001 can start at column 36 at most and
      // other types at column 40.
      const int side = keyType == 2001 ? 12 : 8;
      shape = {side, side, {{keyType, 0, 0}}};
    }

    Box box{x, y, shape.width, shape.height, cells[1] + " at " + cells[2] + "," + cells[3]};
    // Tested in phone units for tablets too, since layout files use those units and halving
    // happens only afterwards.
    if (x < 0 || y < 0 || x + box.w > kGridColumns || y + box.h > kGridRows) {
      throw BuildError(where + ": " + box.what + " leaves the " + std::to_string(kGridColumns) + " x " +
                       std::to_string(kGridRows) + " grid");
    }
    for (const auto& other : boxes[model]) {
      if (box.overlaps(other)) throw BuildError(where + ": " + box.what + " overlaps " + other.what);
    }
    boxes[model].push_back(box);

    // A tablet column of 28 becomes 28 / 2 + 12 = 26, so the 48 columns land on 12 to 36. Rows are
    // halved without a shift. An odd place loses its half unit.
    const int column = tablet ? x / 2 + kTabletColumnShift : x;
    const int row = tablet ? y / 2 : y;
    for (const auto& member : shape.members) {
      // A key type may occur once per template, whether it comes from a group or stands alone. The
      // row id below is built from the same values, so a repeat would produce the same id.
      if (!placed[model].insert(member.keyType).second) {
        throw BuildError(where + ": key type " + std::to_string(member.keyType) + " placed twice");
      }
      const bool halve = tablet && !shape.fixedOffsets;
      // The id depends only on template, resolution and key type, so rebuilding gives the same
      // ids. Type 807 of template T at the default resolution hashes "T/375:667/807". Phone or
      // tablet is not part of it, so the two need different resolutions to get different ids.
      insert.bindText(1, md5Hex(model + "/" + resolution + "/" + std::to_string(member.keyType)));
      insert.bindText(2, model);
      insert.bindInt(3, member.keyType);
      // For "Volume" placed at row 20, key 810 has dy 16: row 36 on a phone, 10 + 8 = 18 on a
      // tablet. "SLR" keeps its full offset, so at row 20 on a tablet its key lands on 10 + 15 =
      // 25.
      insert.bindInt(4, row + (halve ? member.dy / 2 : member.dy));
      insert.bindInt(5, column + (halve ? member.dx / 2 : member.dx));
      insert.bindText(6, resolution);
      insert.run(where);
    }
  }
}

// ---------------------------------------------------------------- driver

struct Step {
  std::string kind;  // "sql", "brands", "layout"
  std::string path;
  // This and the tablet flag are copied when the step is read from the command line, so later
  // options do not alter earlier steps. Only layout steps use them.
  std::string resolution;
  bool tablet = false;
};

// Returns 2, to tell a wrong command line from a failed build, which gives 1. main calls it before
// touching any file, so an older output stays in place.
int usage() {
  std::cerr << "usage: mvdbbuild --output FILE --user-version N "
               "[--sql FILE | --brands FILE | --resolution R | --tablet | --layout FILE]...\n";
  return 2;
}

// Builds the complete database in `file` and throws on the first failure. Leaving the function
// closes the connection on either path, and closing rolls back a transaction that is still open,
// so the caller can rename or delete the file afterwards.
void build(const std::string& file, int userVersion, const std::vector<Step>& steps) {
  Database db(file);
  db.exec("PRAGMA foreign_keys = ON;", "setup");
  db.exec("BEGIN TRANSACTION;", "setup");
  for (const auto& step : steps) {
    if (step.kind == "sql") runScript(db, step.path);
    else if (step.kind == "brands") loadBrands(db, step.path);
    else loadLayout(db, step.path, step.resolution, step.tablet);
  }
  db.exec("COMMIT;", "commit");
  db.exec("PRAGMA user_version = " + std::to_string(userVersion) + ";", "user version");

  Statement check(db, "PRAGMA integrity_check;");
  std::string answer;
  // A sound database answers with the single row "ok"; otherwise the rows describe the problems
  // and are joined for the message. If stepping fails at once, the answer stays empty and is
  // refused as well.
  while (sqlite3_step(check.handle()) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check.handle(), 0);
    answer += text ? reinterpret_cast<const char*>(text) : "";
  }
  if (answer != "ok") throw BuildError("integrity check: " + answer);
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  // Stays negative when the option is missing, which the check after the loop refuses along with
  // negative values given by the user.
  int userVersion = -1;
  std::string resolution = "375:667";
  bool tablet = false;
  std::vector<Step> steps;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // The only option without a value, so it is handled before the next argument is required and
    // consumed.
    if (arg == "--tablet") {
      tablet = true;
      continue;
    }
    if (i + 1 >= argc) return usage();
    std::string value = argv[++i];
    if (arg == "--output") output = value;
    else if (arg == "--user-version") {
      try {
        userVersion = std::stoi(value);
      } catch (const std::exception&) {
        return usage();
      }
    } else if (arg == "--resolution") {
      resolution = value;
      // Makes the order matter: "--resolution R --tablet --layout F" gives a tablet layout, while
      // "--tablet --resolution R --layout F" gives a phone layout.
      tablet = false;
    } else if (arg == "--sql") steps.push_back({"sql", value, resolution});
    else if (arg == "--brands") steps.push_back({"brands", value, resolution});
    else if (arg == "--layout") steps.push_back({"layout", value, resolution, tablet});
    else return usage();
  }
  if (output.empty() || userVersion < 0) return usage();

  std::error_code ec;
  const fs::path target(output);
  // Lies in the same folder as the target, so the final rename stays within one file system.
  const fs::path temporary = target.string() + ".building";
  // A file left by an interrupted run would otherwise be opened and added to, since Database opens
  // an existing file as it is. Errors here and in creating the folder are ignored; if they matter,
  // opening the database fails and reports it.
  fs::remove(temporary, ec);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  try {
    build(temporary.string(), userVersion, steps);
    // build() has closed the database by now. The rename replaces an older output, so the target
    // name never shows a half-built file.
    fs::rename(temporary, target);
    return 0;
  } catch (const BuildError& e) {
    std::cerr << "mvdbbuild: " << target.filename().string() << ": " << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "mvdbbuild: " << target.filename().string() << ": " << e.what() << "\n";
  }
  // Reached only after a failure. The error code overloads do not throw, and a file that is
  // already absent is no error. "-journal" is the suffix SQLite gives its rollback journal.
  fs::remove(temporary, ec);
  fs::remove(fs::path(temporary.string() + "-journal"), ec);
  fs::remove(target, ec);
  return 1;
}
