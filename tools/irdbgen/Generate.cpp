// SPDX-License-Identifier: GPL-3.0-or-later
// Building the tables from the scanned remotes, and writing the resource,
// the report, the manifest and the brand list.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "irengine/IrDbTables.h"
#include "irengine/ac/AirRegistry.h"
#include "tools/irdbgen/AirMakers.h"
#include "tools/irdbgen/BrandNames.h"
#include "tools/irdbgen/IrDbGen.h"

namespace fs = std::filesystem;

namespace irdbgen {

namespace {

// Short machine names per type, as brand tags.
const char* const kShortNames[12] = {"",    "tv",  "air",     "fan",          "pjt",  "stb",
                                     "dvd", "cam,slr", "light,switch", "amp", "iptv", "box"};

// The tag -> machine type of a brand list.
int typeOfTag(std::string_view tag) {
  // The reverse of kShortNames, where "cam" and "slr" share type 7 and "light" and "switch" share
  // type 8. The transparent std::less<> lets find take the string_view without building a string.
  static const std::map<std::string, int, std::less<>> tags = {
      {"tv", 1},  {"air", 2},   {"fan", 3},    {"pjt", 4}, {"stb", 5},   {"dvd", 6}, {"cam", 7},
      {"slr", 7}, {"light", 8}, {"switch", 8}, {"amp", 9}, {"iptv", 10}, {"box", 11}};
  const auto it = tags.find(tag);
  // -1 stands for an unknown tag; readBrandList tests for a value above 0 before it shifts by it.
  return it == tags.end() ? -1 : it->second;
}

// Both ways of handing out new brand ids, in generate and in placeAirMakers, step over this value,
// so no new brand can share the id of "Other".
constexpr uint16_t kOtherBrandId = 2475;

// The power key, and the television's power key on another appliance's remote.
constexpr int kPowerKey = 800;
constexpr int kTvPowerKey = 1800;
// Column order of brands.tsv, the same order in which readBrandList takes its cells. The names in
// the header are not compared on reading: readTabTable drops the line. A brands.tsv written by one
// run can therefore serve as the brand list of another.
constexpr const char* kBrandListHeader = "brand_id\tbrand_number\tkey\tbrand_cn\tbrand_tw\tbrand_en\tpinyin\ttags";

// A brand while the tables are being built. `brand` goes into the resource; `key` matches a folder
// of the collection and `tags` is the text form of the type mask, and those two are written to the
// brand list and report.
struct BrandRow {
  ir::IrDbBrand brand;
  std::string key;
  std::string tags;
};

// The first row of a run without a brand list. Its place matters as much as its content: index 0
// is where remotes of the folder "no_brand" go, and the later loops over makers and masks start at
// index 1.
BrandRow otherRow() {
  BrandRow r;
  r.key = "other";
  r.brand.brandId = kOtherBrandId;
  r.brand.matchMask = 0xFFFF;
  r.brand.remarksMask = 0xFFFF;
  r.brand.number = md5Hex("other");
  r.brand.cn = "其他";
  r.brand.tw = "其他";
  r.brand.en = "Other";
  r.brand.pinyin = "qi ta";
  r.tags = "tv,air,fan,pjt,stb,dvd,cam,slr,light,switch,amp,iptv,box";
  return r;
}

// Splits at each tab and keeps empty cells, so n tabs give n + 1 cells: "a\t\tb" gives "a", "" and
// "b", and an empty line gives one empty cell. The check for 8 cells in readBrandList relies on
// this.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return cells;
}

// Reads a seed list. The order of the rows is kept and becomes the brand index used in the tables,
// so moving a row changes the index of its brand.
std::optional<std::vector<BrandRow>> readBrandList(const fs::path& path, std::string* error) {
  const auto table = readTabTable(path);
  if (!table) {
    *error = "cannot read the brand list " + path.string();
    return std::nullopt;
  }
  std::vector<BrandRow> rows;
  for (const std::vector<std::string>& c : *table) {
    // The count must be exact. A row whose tags are empty still needs the tab before them.
    if (c.size() != 8) {
      std::string line;
      for (const std::string& cell : c) line += (line.empty() ? "" : "\t") + cell;
      *error = "brand list: a row without 8 cells: " + line;
      return std::nullopt;
    }
    BrandRow r;
    r.brand.brandId = static_cast<uint16_t>(std::stoul(c[0]));
    r.brand.number = c[1];
    r.key = c[2];
    r.brand.cn = c[3];
    r.brand.tw = c[4];
    r.brand.en = c[5];
    r.brand.pinyin = c[6];
    r.tags = c[7];
    // One bit per machine type: "tv,dvd" gives (1 << 1) | (1 << 6) = 66. A tag that typeOfTag does
    // not know adds nothing, and "cam,slr" sets bit 7 once.
    uint16_t mask = 0;
    std::stringstream tags(c[7]);
    std::string tag;
    while (std::getline(tags, tag, ',')) {
      const int t = typeOfTag(tag);
      if (t > 0) mask = static_cast<uint16_t>(mask | (1u << t));
    }
    // "Other" matches every type whatever its tags say, as in otherRow.
    if (r.key == "other") mask = 0xFFFF;
    r.brand.matchMask = mask;
    r.brand.remarksMask = mask;
    rows.push_back(std::move(r));
  }
  // generate sends "no_brand" to index 0 and placeAirMakers starts its search at index 1, so both
  // need "other" in the first row.
  if (rows.empty() || rows[0].key != "other") {
    *error = "brand list: the first row is not \"other\"";
    return std::nullopt;
  }
  return rows;
}

// ---------------------------------------------------------------- per file

struct ConvertedKey {
  std::string name;        // as in the file (control characters dropped)
  std::string normalised;
  size_t index = 0;        // position among the remote's codes
  // Empty when the code could not be converted; `skip` then tells mapKeys which reason to report.
  std::optional<ConvertedCode> code;
  int carrier = 0;
  CodeSkip skip = CodeSkip::None;
};

// One remote as read from its file. `keys` stays empty when remoteSkipReason gives a reason, which
// is why the number of codes is stored apart from it.
struct ScannedRemote {
  std::string name;
  int machineType = 0;
  size_t codeCount = 0;  // codes in the source
  std::vector<ConvertedKey> keys;
};

// Why a scanned remote is not offered, or nullptr.
const char* remoteSkipReason(const ScannedRemote& remote) {
  // The first reason that applies is the one reported, so a remote without codes is counted here
  // whatever its type. The texts become keys of the skip counts and appear in the report.
  if (remote.codeCount == 0) return "no codes in the source";
  if (remote.machineType == kAirConditioner) return "air conditioner (their codes come from the protocols)";
  if (remote.machineType == kNoType) return "no type";
  return nullptr;
}

// The order of the fields matters: generate fills this struct by position when a scan throws.
struct ScannedFile {
  std::string folder;
  std::string relative;  // folder/…/file.xml
  std::string stem;
  bool readable = true;
  std::vector<ScannedRemote> remotes;
};

// Reads one file and converts its codes. It runs on several threads at once and builds its result
// in a local object. A file that cannot be opened comes back with `readable` false and its names
// filled in, so that it can still be reported.
ScannedFile scanFile(const fs::path& path, const std::string& folder, const std::string& relative) {
  ScannedFile out;
  out.folder = folder;
  out.relative = relative;
  out.stem = dropControlCharacters(decodeFileText(path.stem().string()));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.readable = false;
    return out;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    out.readable = false;
    return out;
  }
  const std::string text = decodeFileText(buffer.str());
  for (SourceRemote& r : scanRemotes(text)) {
    ScannedRemote remote;
    remote.name = r.name;
    std::vector<std::string> normalised;
    // The names are normalised before the type is known because machineTypeOf takes them as one of
    // its clues, along with the folder, the file name and the remote's name.
    for (const SourceCode& c : r.codes) normalised.push_back(normaliseKeyName(c.name));
    remote.machineType = machineTypeOf(folder, out.stem, r.name, normalised);
    remote.codeCount = r.codes.size();
    // Saves converting codes that would not be used. generate asks the same question again later
    // and gets the same answer, since it depends on the code count and type set just above.
    if (remoteSkipReason(remote) == nullptr) {
      for (size_t k = 0; k < r.codes.size(); ++k) {
        ConvertedKey key;
        key.name = r.codes[k].name;
        key.normalised = normalised[k];
        // mapKeys uses this position to look up a key's reading, so each code must get a key here,
        // converted or not.
        key.index = k;
        key.code = convertCode(r.codes[k], &key.carrier, &key.skip);
        remote.keys.push_back(std::move(key));
      }
    }
    out.remotes.push_back(std::move(remote));
  }
  return out;
}

// ---------------------------------------------------------------- per remote

struct Entry {
  // The key type for a mapped key, such as 800; for a named key a number counting down from -101.
  int keyType = 0;
  bool named = false;
  std::string text;
  const ConvertedKey* key = nullptr;
};

// A remote ready for the tables. The two pointers, and those in `entries`, go into the `scanned`
// vector of generate, which must not change while these objects are in use.
struct BuiltRemote {
  const ScannedFile* file = nullptr;
  const ScannedRemote* remote = nullptr;
  size_t remoteIndex = 0;  // position among the file's remotes
  // Position in the list of brands, not the brand id. Rows are only appended to that list after a
  // remote has taken its index, so the index stays right.
  int brandIndex = 0;
  std::vector<Entry> entries;  // in key order
  int defaultCarrier = 0;
};

// Maps the keys of one remote. Mapped key types go to the name of the best
// rank the remote has (readRemoteKeyNames: every key's name, its code read or
// not, tells what the remote has); the rest become named keys.
std::vector<Entry> mapKeys(const ScannedRemote& remote, std::map<std::string, int>& skips,
                           std::vector<std::string>& skipLines, const std::string& where) {
  // The keys that go on, as pointers into remote.keys. Their order is the source order, which
  // settles ties between names and the numbering of named keys below.
  std::vector<const ConvertedKey*> kept;
  for (const ConvertedKey& k : remote.keys) {
    if (!k.code) {
      std::string reason;
      switch (k.skip) {
        case CodeSkip::Format: reason = "Pronto format not 0000"; break;
        case CodeSkip::Oversized: reason = "raw data over 255 bytes"; break;
        default: reason = "malformed ccf"; break;
      }
      ++skips["code: " + reason];
      skipLines.push_back("code\t" + where + "\t" + k.name + "\t" + reason);
      continue;
    }
    // A repeat needs the same normalised name and the same code, with the second code compared
    // too. The same name with another code is kept and can become a further key of its type;
    // another name with the same code is kept as well.
    bool duplicate = false;
    for (const ConvertedKey* p : kept) {
      if (p->normalised == k.normalised && p->code->a == k.code->a && p->code->b == k.code->b) {
        duplicate = true;
        break;
      }
    }
    if (duplicate) {
      ++skips["code: same name and code twice"];
      skipLines.push_back("code\t" + where + "\t" + k.name + "\tsame name and code twice");
      continue;
    }
    kept.push_back(&k);
  }
  // Winner per key type: lowest name rank, then first in key order.
  std::vector<std::string> names;
  // Built from all keys, dropped ones included, so that position i here is the key whose `index`
  // is i. A list made from `kept` would shift the readings after the first dropped key.
  for (const ConvertedKey& k : remote.keys) names.push_back(k.normalised);
  const std::vector<KeyNameReading> readings = readRemoteKeyNames(names, remote.machineType);
  const std::vector<bool> colourSet = colourSetKeys(names);
  std::vector<std::optional<std::pair<int, int>>> types;
  // Each pair holds the key type and then the rank of the name, where a lower rank is better.
  for (const ConvertedKey* k : kept) types.push_back(readings[k->index].type);
  // A key read through another appliance's word works that appliance: the
  // television's power key on a recorder's remote is the key type of the
  // television's power (which says so), every other such key keeps its name.
  for (size_t i = 0; i < kept.size(); ++i) {
    const KeyNameReading& reading = readings[kept[i]->index];
    // Leaves alone the keys without a type and those that belong to this remote's own appliance,
    // which a negative otherAppliance marks.
    if (!types[i] || reading.otherAppliance < 0) continue;
    // This has to happen before the winners are chosen. Changed from 800 to 1800, the television's
    // power key no longer competes with the appliance's own power key, and both can be mapped.
    if (reading.otherAppliance == kTv && types[i]->first == kPowerKey) types[i]->first = kTvPowerKey;
    else types[i].reset();
  }
  // Key type to the best rank so far and the position in `kept` that has it.
  std::map<int, std::pair<int, size_t>> winner;
  for (size_t i = 0; i < kept.size(); ++i) {
    const auto& type = types[i];
    if (!type) continue;
    auto it = winner.find(type->first);
    // The strict comparison keeps the earlier key on equal ranks. With ranks 2, 0 and 0 for one
    // type, the second key replaces the first and the third changes nothing.
    if (it == winner.end() || type->second < it->second.first) winner[type->first] = {type->second, i};
  }
  std::vector<Entry> entries;
  // Named keys get -101, -102 and so on, a different number for each within the remote.
  int nextNamed = -101;
  std::map<int, int> furtherOfType;  // key type -> further keys of it so far
  for (size_t i = 0; i < kept.size(); ++i) {
    Entry e;
    e.key = kept[i];
    const auto& type = types[i];
    // One key per type gets the type itself; the others of that type become named keys, so a type
    // occurs once per remote.
    if (type && winner[type->first].second == i) {
      e.keyType = type->first;
    } else {
      e.named = true;
      e.keyType = nextNamed--;
      // A further key of a type the remote has shows the type's name and its
      // number (the first one is "Input", this "Input 2"), not its raw name.
      // A name that says more than its type ("SRC_TV", "CHAP+") keeps it.
      if (type && !readings[e.key->index].ownName) e.text = typedKeyText(type->first, 2 + furtherOfType[type->first]++);
      // The text is still empty when the key has no type, when its own name says more than the
      // type, or when typedKeyText gave nothing. Numbers for further keys start at 2: with three
      // inputs, the two that did not win ask for 2 and 3 in source order, even if the winner comes
      // after them.
      if (e.text.empty()) e.text = namedKeyText(kept[i]->name, colourSet[kept[i]->index]);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

// The map runs from the lowest carrier up and the comparison is strict, so on a tie the lowest
// wins: three keys at 38000 and three at 38400 give 38000. An empty list would give 0, but
// generate drops remotes without entries first.
int mostCommonCarrier(const std::vector<Entry>& entries) {
  std::map<int, int> counts;
  for (const Entry& e : entries) ++counts[e.key->carrier];
  int best = 0;
  int bestCount = -1;
  for (const auto& [carrier, n] : counts) {
    if (n > bestCount) {
      best = carrier;
      bestCount = n;
    }
  }
  return best;
}

// Hexadecimal fields of fixed width, 16 digits in all. Type 1, brand id 5 and sub id 1 give 7, 0,
// 01, 0005, 001, 000 and 00, that is "7001000500100000". The widths are minimums; even with 8
// digits in each of the three variable fields the text is 31 characters and fits the buffer with
// its end mark.
std::string remoteIdText(int machineType, int brandId, int subId) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%x%x%02x%04x%03x%03x%02x", 7u, 0u, static_cast<unsigned>(machineType),
                static_cast<unsigned>(brandId), static_cast<unsigned>(subId), 0u, 0u);
  return buf;
}

// Three ranges with different rules: 1 to 18 are accepted as they are, 19 to 678 need an entry in
// the dispatch table, and 679 to 769 are accepted except for three ids. Anything else, 0 included,
// is refused.
bool airProtocolValid(int id) {
  if (id >= 1 && id <= 18) return true;
  if (id >= 19 && id <= 678) return ir::airInDispatchTable(id);
  return id >= 679 && id <= 769 && id != 728 && id != 759 && id != 760;
}

// Writes to a temporary file beside the target and renames it at the end, so a failed write leaves
// an earlier file at `path` as it was.
bool writeFile(const fs::path& path, std::string_view bytes, std::string* error) {
  std::error_code ec;
  // The result is not looked at here, as a folder that could not be made shows up as a failure to
  // open the file below.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      *error = "cannot write " + tmp.string();
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test has to come after it; a full disk may
    // show up only at this point. The file must also be closed before it is renamed.
    out.close();
    if (!out) {
      *error = "cannot write " + tmp.string();
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    *error = "cannot write " + path.string() + ": " + ec.message();
    // Reuses `ec`, so the message has to be built before this line.
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

// An air-conditioner group of a maker: the maker's brand row and its
// protocol ids.
struct AirMakerBrand {
  // Position in the list of brands; in the tables it becomes the brand index of the maker's group.
  int brandIndex = 0;
  std::vector<uint16_t> members;
};

// Gives a brand row Chinese names where it has none (a seed list's own names
// stay).
void giveChineseNames(BrandRow& row, const ChineseBrandName* names) {
  // The simplified name decides for all three fields, so names from two sources are not mixed in
  // one row. Where it is empty the pinyin is replaced too, including the lower-case English name
  // that generate puts there first.
  if (names == nullptr || !row.brand.cn.empty()) return;
  row.brand.cn = names->cn;
  row.brand.tw = names->tw;
  row.brand.pinyin = names->pinyin;
}

// The makers of the table at `path`, each on its brand row: the row the
// collection already has for the maker, else a new row appended to `brands`.
// A row found keeps its names, but gets the maker's Chinese ones where it has
// none. An absent file gives no maker; an unreadable one an error.
std::optional<std::vector<AirMakerBrand>> placeAirMakers(const fs::path& path, std::vector<BrandRow>& brands,
                                                         std::string* error) {
  // The result keeps the order of the maker groups, and generate adds their groups to the table in
  // that order.
  std::vector<AirMakerBrand> placed;
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return placed;
  const auto rows = readAirMakerTable(path, error);
  if (!rows) return std::nullopt;
  for (const AirMakerGroup& group : airMakerGroups(*rows)) {
    AirMakerBrand b;
    for (const uint16_t id : group.members)
      if (airProtocolValid(id) && ir::airInDispatchTable(id)) b.members.push_back(id);
    // A maker left without protocols is dropped before a brand is looked up, so it does not add an
    // empty row. The filter above needs its table test as well, because ids such as 1 to 18 pass
    // airProtocolValid without one.
    if (b.members.empty()) continue;
    const AirMakerNames names = airMakerNames(group.maker);
    // A row matches by one of the maker's known keys or by its English name without regard to
    // case. The sizes are compared first because std::equal reads as many characters from the
    // second name as the first one has.
    auto sameMaker = [&names](const BrandRow& r) {
      if (std::find(names.knownKeys.begin(), names.knownKeys.end(), r.key) != names.knownKeys.end()) return true;
      return !r.brand.en.empty() && r.brand.en.size() == names.en.size() &&
             std::equal(r.brand.en.begin(), r.brand.en.end(), names.en.begin(),
                        [](char a, char c) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                    std::tolower(static_cast<unsigned char>(c)); });
    };
    // Starts after "Other", which must not become the row of a maker. Both modes put that row
    // first, so begin() + 1 is valid.
    const auto found = std::find_if(brands.begin() + 1, brands.end(), sameMaker);
    if (found != brands.end()) {
      b.brandIndex = static_cast<int>(found - brands.begin());
      // Without this test a maker that has no Chinese name could still replace the pinyin of a row
      // that has none either.
      if (!names.cn.empty()) {
        const ChineseBrandName given{names.key, names.cn, names.tw, names.pinyin};
        giveChineseNames(*found, &given);
      }
    } else {
      BrandRow row;
      row.key = names.key;
      // The new id is one above the highest in use, with "Other" left out of the search: a highest
      // id of 2474 gives 2475, which is taken, and so 2476. The search runs again for each new
      // maker and therefore counts the rows added just before.
      uint16_t id = 0;
      for (const BrandRow& r : brands)
        if (r.brand.brandId != kOtherBrandId) id = std::max(id, r.brand.brandId);
      if (++id == kOtherBrandId) ++id;  // 2475 stays with "Other"
      row.brand.brandId = id;
      row.brand.number = md5Hex(names.key);
      row.brand.en = names.en;
      row.brand.cn = names.cn;
      row.brand.tw = names.tw;
      row.brand.pinyin = names.pinyin;
      brands.push_back(std::move(row));
      b.brandIndex = static_cast<int>(brands.size() - 1);
    }
    placed.push_back(std::move(b));
  }
  return placed;
}

// Puts a blank in place of each character that would end a cell or a row, so that names from the
// source files cannot shift the columns.
std::string tsvCell(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

// The position comes first, so the cell can be split at its first blank even when the key name has
// blanks itself: "3 Vol Up" is code 3, "Vol Up".
std::string keyCell(const Entry& e) { return std::to_string(e.key->index) + " " + tsvCell(e.key->name); }

}  // namespace

// "xi men zi" becomes "ximenzi"; text without blanks comes back unchanged.
std::string pinyinRun(std::string_view pinyin) {
  std::string run;
  run.reserve(pinyin.size());
  for (const char c : pinyin)
    if (c != ' ') run += c;
  return run;
}

// Returns the rows below the header, without checking how many cells they have. nullopt means the
// file could not be opened; a file with nothing but a header gives an empty list.
std::optional<std::vector<std::vector<std::string>>> readTabTable(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so the "\r" of a Windows line end is still there and
    // would otherwise stick to the last cell.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comes before the header test, so notes and blank lines may stand above the header without
    // being taken for it.
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    rows.push_back(splitTabs(line));
  }
  return rows;
}

// Lists the .xml files below each folder of the source, at any depth. The name of the top folder
// is kept with each file because it later selects the brand. Files lying directly in the source
// are not listed.
std::vector<SourceFile> listSourceFiles(const fs::path& source, std::error_code& ec) {
  std::vector<SourceFile> files;
  std::vector<std::string> folders;
  ec.clear();
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code dirEc;
    if (it->is_directory(dirEc)) folders.push_back(it->path().filename().string());
  }
  if (ec) return {};
  // A directory is read in no particular order. The sorting makes brand ids, sub ids and the
  // numbers of codes and texts the same on each run over the same files.
  std::sort(folders.begin(), folders.end());
  for (const std::string& folder : folders) {
    std::vector<std::string> rel;
    const fs::path base = source / folder;
    // Separate from `ec`, so trouble inside one folder ends the walk of that folder and not the
    // whole listing.
    std::error_code walkEc;
    for (fs::recursive_directory_iterator it(base, walkEc), end; !walkEc && it != end; it.increment(walkEc)) {
      std::error_code fileEc;
      if (!it->is_regular_file(fileEc)) continue;
      if (it->path().extension() != ".xml") continue;
      // generic_string writes "/" on each platform, which keeps the sort order and the paths in
      // the report and manifest the same.
      rel.push_back(fs::relative(it->path(), base, fileEc).generic_string());
    }
    std::sort(rel.begin(), rel.end());
    for (const std::string& r : rel) files.push_back({base / r, folder, folder + "/" + r});
  }
  return files;
}

std::optional<Summary> generate(const Options& options, std::string* error) {
  std::string localError;
  // Gives the code below a place to write its message, so it need not test the pointer each time.
  if (error == nullptr) error = &localError;
  Summary summary;
  // Another name for the map in the summary, so the counts made along the way are returned to the
  // caller.
  std::map<std::string, int>& skips = summary.skips;
  std::vector<std::string> skipLines;

  // ---- the files, sorted: folders, then files, byte order
  std::error_code ec;
  const std::vector<SourceFile> files = listSourceFiles(options.source, ec);
  if (ec) {
    *error = "cannot read the source folder " + options.source.string();
    return std::nullopt;
  }

  // ---- scan and convert, file by file, on the machine's cores
  std::vector<ScannedFile> scanned(files.size());
  {
    // hardware_concurrency may return 0 when the number is not known; the limits in the next step
    // turn that into 1.
    int threads = options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, 32);
    std::atomic<size_t> next{0};
    auto work = [&] {
      // The atomic counter hands each index to one thread, and a thread writes just the slot of
      // its index, so no lock is needed. The results stand in file order whichever thread finishes
      // first.
      for (size_t i = next++; i < files.size(); i = next++) {
        try {
          scanned[i] = scanFile(files[i].path, files[i].folder, files[i].relative);
        } catch (...) {
          // An exception that left a thread's function would end the program. The file is marked
          // unreadable instead and is counted as such below.
          scanned[i] = ScannedFile{files[i].folder, files[i].relative, files[i].path.stem().string(), false, {}};
        }
      }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share of the work itself. With one thread the
    // pool stays empty.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The results may be read only after all threads have ended, and the counter they use must
    // outlive them.
    for (std::thread& t : pool) t.join();
  }

  // ---- brands
  const bool seedMode = !options.brandList.empty();
  std::vector<BrandRow> brands;
  std::map<std::string, int, std::less<>> brandOfFolder;
  if (seedMode) {
    auto rows = readBrandList(options.brandList, error);
    if (!rows) return std::nullopt;
    brands = std::move(*rows);
    // Folders are matched to the rows by key, and the map holds the position of the row, not its
    // brand id.
    for (size_t i = 0; i < brands.size(); ++i) brandOfFolder[brands[i].key] = static_cast<int>(i);
    brandOfFolder["no_brand"] = 0;
  } else {
    brands.push_back(otherRow());
  }

  // ---- remotes: mapped keys, in reading order
  std::vector<BuiltRemote> built;
  // From here on the work is done by one thread, in file order, because the ids and numbers given
  // out depend on that order.
  for (const ScannedFile& file : scanned) {
    if (!file.readable) {
      ++skips["file: unreadable"];
      skipLines.push_back("file\t" + file.relative + "\tunreadable");
      continue;
    }
    for (size_t ri = 0; ri < file.remotes.size(); ++ri) {
      const ScannedRemote& remote = file.remotes[ri];
      if (const char* why = remoteSkipReason(remote)) {
        ++skips[std::string("remote: ") + why];
        skipLines.push_back("remote\t" + file.relative + "\t" + remote.name + "\t" + why);
        continue;
      }
      BuiltRemote b;
      b.file = &file;
      b.remote = &remote;
      b.remoteIndex = ri;
      b.entries = mapKeys(remote, skips, skipLines, file.relative + "\t" + remote.name);
      // Happens when none of the codes could be converted. The test comes before the brand is
      // looked up, so a folder without a usable remote does not get a brand row.
      if (b.entries.empty()) {
        ++skips["remote: no keys"];
        skipLines.push_back("remote\t" + file.relative + "\t" + remote.name + "\tno keys");
        continue;
      }
      if (seedMode) {
        const auto it = brandOfFolder.find(file.folder);
        // A brand list is taken as complete for folders: a remote from a folder it lacks is
        // reported and left out, where the other mode would add a brand.
        if (it == brandOfFolder.end()) {
          ++skips["remote: folder not in the brand list"];
          skipLines.push_back("remote\t" + file.relative + "\t" + remote.name + "\tfolder not in the brand list");
          continue;
        }
        b.brandIndex = it->second;
      } else if (file.folder == "no_brand") {
        b.brandIndex = 0;
      } else {
        auto it = brandOfFolder.find(file.folder);
        if (it == brandOfFolder.end()) {
          BrandRow row;
          row.key = file.folder;
          // The first brand gets 1, as "Other" already fills one place. From the 2475th on, each
          // id is one above the position: position 2474 has id 2474, 2475 has 2476 and 2476 has
          // 2477. Stepping over the one value alone would give 2476 twice.
          uint16_t id = static_cast<uint16_t>(brands.size());
          if (id >= kOtherBrandId) ++id;  // 2475 stays with "Other"
          row.brand.brandId = id;
          row.brand.number = md5Hex(file.folder);
          row.brand.en = brandEnglishName(file.folder);
          // The lower-case English name stands in for the pinyin until giveChineseNames finds a
          // Chinese name and replaces it, so the order of these steps matters.
          row.brand.pinyin = row.brand.en;
          std::transform(row.brand.pinyin.begin(), row.brand.pinyin.end(), row.brand.pinyin.begin(),
                         [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
          giveChineseNames(row, chineseBrandName(file.folder));
          brands.push_back(std::move(row));
          it = brandOfFolder.emplace(file.folder, static_cast<int>(brands.size() - 1)).first;
        }
        b.brandIndex = it->second;
      }
      b.defaultCarrier = mostCommonCarrier(b.entries);
      built.push_back(std::move(b));
    }
  }

  // ---- makers of the air-conditioner protocols, on their brand rows
  const auto airMakers = placeAirMakers(options.airMakers, brands, error);
  if (!airMakers) return std::nullopt;

  // ---- the tables
  ir::IrDbTables tables;

  // Kind-7 carriers: the fixed values at their places, the others between.
  const std::vector<uint32_t> head = {38000, 38400, 17600, 28400};
  const std::vector<uint32_t> tail = {58400, 58800};
  // A set, so each carrier comes once and in rising order.
  std::set<uint32_t> middle;
  for (const BuiltRemote& b : built)
    for (const Entry& e : b.entries) middle.insert(static_cast<uint32_t>(e.key->carrier));
  // Takes out the values that have a fixed place, so that none is listed twice. Carriers 36000,
  // 38000 and 40000 leave 36000 and 40000, which get places 4 and 5 after the four of the head.
  for (uint32_t v : head) middle.erase(v);
  for (uint32_t v : tail) middle.erase(v);
  tables.carriers7 = head;
  tables.carriers7.insert(tables.carriers7.end(), middle.begin(), middle.end());
  tables.carriers7.insert(tables.carriers7.end(), tail.begin(), tail.end());
  tables.carriers1 = {38000, 38400, 20000, 28200, 29000, 58800, 59000, 60000};
  // May be called only once carriers7 is complete. The carriers of all entries were put into the
  // table above, so the search finds them.
  auto carrierIndex = [&tables](int carrier) {
    const auto it = std::find(tables.carriers7.begin(), tables.carriers7.end(), static_cast<uint32_t>(carrier));
    return static_cast<uint8_t>(it - tables.carriers7.begin());
  };

  std::map<CodeRecord, uint32_t> codeNumbers;
  // Gives equal records one number, so a code shared by many keys or remotes is stored once. The
  // number returned counts from 0, while the stored mark counts from 1.
  auto codeNumber = [&](const CodeRecord& r) {
    const auto it = codeNumbers.find(r);
    if (it != codeNumbers.end()) return it->second;
    const auto n = static_cast<uint32_t>(tables.templateCodes.size());
    ir::IrDbTemplateCode c;
    c.mark = n + 1;
    c.templateId = r.templateId;
    c.data.assign(r.data.begin(), r.data.end());
    tables.templateCodes.push_back(std::move(c));
    codeNumbers.emplace(r, n);
    // Stands after the early return, so it counts different raw records and not the keys that use
    // them.
    if (r.templateId == kRawTemplate) ++summary.rawRecords;
    return n;
  };
  std::map<std::string, uint32_t> textNumbers;
  // Shares display texts in the same way as codeNumber shares codes. The text goes into the middle
  // field; the other two stay empty.
  auto textNumber = [&](const std::string& en) {
    const auto it = textNumbers.find(en);
    if (it != textNumbers.end()) return it->second;
    const auto n = static_cast<uint32_t>(tables.texts.size());
    tables.texts.push_back({"", en, ""});
    textNumbers.emplace(en, n);
    return n;
  };
  // List numbers count from 1, as 0 in a group means that the remote has no list of its own.
  std::map<std::vector<uint8_t>, uint8_t> carrierListNumbers;

  std::map<std::pair<int, int>, int> subIds;
  std::map<int, int> remotesPerType;
  std::map<int, int> codesPerTemplate;
  std::ostringstream manifest;
  // One row per remote; after the remote's name one cell per key entry in
  // key-set order (plain, named, toggle, named toggle): the code's position
  // in the source remote, a blank and the key name.
  manifest << "remote_id\tsource_file\tremote_index\tremote_name\tkeys...\n";
  // Sized after the makers were placed, since that step can append brands. Remotes of type 2 were
  // skipped, so the air-conditioner bit comes from the makers alone.
  std::vector<int> brandTypes(brands.size(), 0);
  for (const AirMakerBrand& m : *airMakers) brandTypes[static_cast<size_t>(m.brandIndex)] |= 1 << 2;

  for (const BuiltRemote& b : built) {
    const int type = b.remote->machineType;
    ir::IrDbKeySet set;
    // Carriers and manifest cells for the four lists of the key set. They have to grow together
    // with their list, as they are matched to the keys by position.
    std::vector<uint8_t> plainC, namedC, toggleC, namedToggleC;
    std::vector<std::string> plainN, namedN, toggleN, namedToggleN;
    int cut = 0;
    for (const Entry& e : b.entries) {
      const ConvertedCode& c = *e.key->code;
      const uint8_t carrier = carrierIndex(e.key->carrier);
      // Asked before codeNumber and textNumber are called, so a key that is cut leaves no unused
      // code or text in the tables. The limit holds for each of the four lists, not for the remote
      // as a whole.
      auto room = [&cut](size_t n) {
        if (n < ir::kIrDbMaxKeyEntries) return true;
        ++cut;
        return false;
      };
      // A key with a second code goes to the toggle lists, one without to the plain ones; each
      // kind has a list for mapped and one for named keys.
      if (!c.b) {
        if (!e.named) {
          if (!room(set.plain.size())) continue;
          set.plain.push_back({static_cast<int16_t>(e.keyType), codeNumber(c.a)});
          plainC.push_back(carrier);
          plainN.push_back(keyCell(e));
        } else {
          if (!room(set.named.size())) continue;
          set.named.push_back({static_cast<int16_t>(e.keyType), codeNumber(c.a), textNumber(e.text)});
          namedC.push_back(carrier);
          namedN.push_back(keyCell(e));
        }
        ++summary.keyCodes;
      } else {
        if (!e.named) {
          if (!room(set.toggle.size())) continue;
          // Values in braces are worked out from left to right, so code a gets its number before
          // code b and the numbering does not depend on the compiler.
          set.toggle.push_back({static_cast<int16_t>(e.keyType), codeNumber(c.a), codeNumber(*c.b)});
          toggleC.push_back(carrier);
          toggleN.push_back(keyCell(e));
        } else {
          if (!room(set.namedToggle.size())) continue;
          set.namedToggle.push_back(
              {static_cast<int16_t>(e.keyType), codeNumber(c.a), textNumber(e.text), codeNumber(*c.b)});
          namedToggleC.push_back(carrier);
          namedToggleN.push_back(keyCell(e));
        }
        // Counts codes and not keys, so a toggle key adds two.
        summary.keyCodes += 2;
      }
      ++codesPerTemplate[c.a.templateId];
    }
    if (cut > 0) {
      skips["key: list over 255 entries"] += cut;
      skipLines.push_back("keys\t" + b.file->relative + "\t" + b.remote->name + "\t" + std::to_string(cut) +
                          " keys past 255");
    }
    // A per-key carrier list when some code has another carrier.
    const uint8_t defaultIndex = carrierIndex(b.defaultCarrier);
    // The four lists in one run, in the order plain, named, toggle, named toggle. The manifest
    // writes its cells in the same order.
    std::vector<uint8_t> list;
    for (auto* part : {&plainC, &namedC, &toggleC, &namedToggleC}) list.insert(list.end(), part->begin(), part->end());
    uint8_t listNumber = 0;
    // A remote whose keys share one carrier needs no list, as the default in its group says it
    // all. Equal lists are shared between remotes.
    if (std::any_of(list.begin(), list.end(), [defaultIndex](uint8_t v) { return v != defaultIndex; })) {
      const auto it = carrierListNumbers.find(list);
      if (it != carrierListNumbers.end()) {
        listNumber = it->second;
      } else if (tables.carrierLists7.size() < 255) {
        // The number is taken after the list is added, so the first is 1. The limit of 255 lets it
        // fit the low byte of the group's first member.
        tables.carrierLists7.push_back(Bytes(list.begin(), list.end()));
        listNumber = static_cast<uint8_t>(tables.carrierLists7.size());
        carrierListNumbers.emplace(list, listNumber);
      } else {
        ++skips["remote: carrier lists full (default carrier used)"];
      }
    }

    // Counts from 1 for each pair of type and brand, in reading order, so a remote added earlier
    // in the order moves the sub ids of the later ones.
    const int subId = ++subIds[{type, b.brandIndex}];
    ir::IrDbCollection& col = *tables.collection(7, type);
    ir::IrDbGroup g;
    g.source = 3;
    g.machineType = static_cast<uint8_t>(type);
    g.brandIndex = static_cast<uint16_t>(b.brandIndex);
    g.countOrSubId = static_cast<uint16_t>(subId);
    // The index of the default carrier in the high byte and the list number in the low byte: index
    // 1 with list 3 gives 256 + 3 = 259.
    g.members = {static_cast<uint16_t>((defaultIndex << 8) | listNumber), 0};
    std::string serial = b.file->stem;
    // The file name alone would not tell apart several remotes from one file.
    if (b.file->remotes.size() > 1) serial += " " + b.remote->name;
    tables.serialNames7.push_back(serial);
    // The serial name is referred to by a number from 1, so its size after the push is the number
    // of the name just added.
    g.variants.push_back({static_cast<uint16_t>(subId), 1, {static_cast<uint16_t>(tables.serialNames7.size())}});
    // The group and its key set are added together, so both have the same position in the
    // collection.
    col.groups.push_back(std::move(g));
    col.keySets.push_back(std::move(set));

    brandTypes[static_cast<size_t>(b.brandIndex)] |= 1 << type;
    ++remotesPerType[type];
    ++summary.remotes;
    // The id takes the brand id, while the group above holds the brand's position.
    manifest << remoteIdText(type, brands[static_cast<size_t>(b.brandIndex)].brand.brandId, subId) << '\t'
             << tsvCell(b.file->relative) << '\t' << b.remoteIndex << '\t' << tsvCell(b.remote->name);
    for (auto* part : {&plainN, &namedN, &toggleN, &namedToggleN})
      for (const std::string& cell : *part) manifest << '\t' << cell;
    manifest << '\n';
  }

  // Brand masks and tags from the types of their remotes (collection only;
  // the seed list keeps its own).
  if (seedMode) {
    // A seed list cannot know which makers the maker table added, so their air-conditioner bit and
    // tag are put in here.
    for (const AirMakerBrand& m : *airMakers) {
      BrandRow& r = brands[static_cast<size_t>(m.brandIndex)];
      r.brand.matchMask = static_cast<uint16_t>(r.brand.matchMask | (1u << 2));
      r.brand.remarksMask = r.brand.matchMask;
      // The added commas make the search match a whole tag: "tv,fan" becomes ",tv,fan,", has no
      // ",air,", and ends as "tv,fan,air".
      if (("," + r.tags + ",").find(",air,") == std::string::npos) r.tags += (r.tags.empty() ? "air" : ",air");
    }
  } else {
    // Starts at 1 so that "Other" keeps the full mask and tags of otherRow.
    for (size_t i = 1; i < brands.size(); ++i) {
      const auto mask = static_cast<uint16_t>(brandTypes[i]);
      brands[i].brand.matchMask = mask;
      brands[i].brand.remarksMask = mask;
      // Built from the lowest type up: mask 6 has bits 1 and 2 and gives "tv,air", and bit 7 gives
      // both "cam" and "slr".
      std::string tags;
      for (int t = 1; t <= 11; ++t)
        if ((mask & (1 << t)) != 0) tags += (tags.empty() ? "" : ",") + std::string(kShortNames[t]);
      brands[i].tags = tags;
    }
  }
  // The data set writes the pinyin of a Chinese name in one run for the
  // keyword search; the brand list keeps its syllables apart, as the Chinese
  // brand list sorts by them (西门子 "xi men zi" before 夏普 "xia pu").
  for (const BrandRow& r : brands) {
    // Keeps the order of `brands`, because the groups refer to a brand by its position.
    tables.brands.push_back(r.brand);
    if (!r.brand.cn.empty()) tables.brands.back().pinyin = pinyinRun(r.brand.pinyin);
  }
  summary.brands = static_cast<int>(brands.size());

  // ---- the air-conditioner group
  {
    // Holds one general group under "Other" with the valid protocols of the dispatch table,
    // followed by one group per maker.
    ir::IrDbCollection& air = *tables.collection(0, 2);
    ir::IrDbGroup g;
    g.source = 1;
    g.machineType = 2;
    g.brandIndex = 0;
    for (const uint16_t id : ir::kAirDispatchIds) {
      if (!airProtocolValid(id)) continue;
      g.members.push_back(id);
      tables.serialNames0.push_back("AC " + std::to_string(id));
      // Added in step with the members, so a protocol has the same position in both lists; the
      // maker groups below rely on it.
      g.variants.push_back({id, 1, {static_cast<uint16_t>(tables.serialNames0.size())}});
    }
    // Here the field holds the number of members, where the groups of the remotes hold a sub id.
    g.countOrSubId = static_cast<uint16_t>(g.members.size());
    // A maker's group lists its protocols under the same serial names.
    for (const AirMakerBrand& m : *airMakers) {
      ir::IrDbGroup mg;
      mg.source = 1;
      mg.machineType = 2;
      mg.brandIndex = static_cast<uint16_t>(m.brandIndex);
      mg.members = m.members;
      mg.countOrSubId = static_cast<uint16_t>(mg.members.size());
      for (const uint16_t id : mg.members) {
        const auto at = std::find(g.members.begin(), g.members.end(), id);
        mg.variants.push_back(g.variants[static_cast<size_t>(at - g.members.begin())]);
      }
      air.groups.push_back(std::move(mg));
    }
    summary.airMakers = static_cast<int>(airMakers->size());
    // Put in front, but only now, because the maker groups copy their variants from it and the
    // move empties it.
    air.groups.insert(air.groups.begin(), std::move(g));
    const std::vector<int16_t> base = {800, 832, 811, 812, 833, 870};
    const std::vector<int16_t> extra = {834, 835, 871, 872, 873, 876};
    // 65 key sets: number 0 has the six base keys, and the others have the six extra ones as well.
    for (int k = 0; k <= 64; ++k) {
      ir::IrDbAirKeySet set;
      for (const int16_t t : base) set.plain.push_back({t, 0});
      if (k > 0)
        for (const int16_t t : extra) set.plain.push_back({t, 0});
      air.airKeySets.push_back(std::move(set));
    }
  }
  summary.codeRecords = static_cast<int>(tables.templateCodes.size());

  // ---- outputs
  const ir::IrDbLoadCode valid = ir::validateIrDb(tables);
  // Checked before anything is written, so tables that fail leave the files of an earlier run
  // untouched.
  if (valid != ir::IrDbLoadCode::Ok) {
    *error = std::string("the generated tables do not validate: ") + ir::irDbLoadCodeName(valid);
    return std::nullopt;
  }
  const Bytes bytes = ir::serializeIrDb(tables);
  if (!writeFile(options.output, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
    return std::nullopt;

  // The text files are optional and come after the resource; if one of them fails, the resource
  // has already been written although the call returns nothing.
  if (!options.reportDir.empty()) {
    std::ostringstream brandList;
    brandList << kBrandListHeader << '\n';
    for (const BrandRow& r : brands)
      brandList << r.brand.brandId << '\t' << r.brand.number << '\t' << tsvCell(r.key) << '\t' << tsvCell(r.brand.cn)
                << '\t' << tsvCell(r.brand.tw) << '\t' << tsvCell(r.brand.en) << '\t' << tsvCell(r.brand.pinyin)
                << '\t' << r.tags << '\n';

    // Indexed by machine type, so the order must follow the type numbers, as in kShortNames.
    static const char* typeNames[12] = {"other",  "tv",     "air conditioner", "fan",  "projector", "set-top box",
                                        "dvd",    "camera", "ir switch",       "amplifier", "iptv", "ott box"};
    std::ostringstream report;
    report << "mode\t" << (seedMode ? "seed" : "collection") << '\n';
    report << "source\t" << fs::absolute(options.source, ec).string() << '\n';
    report << "files\t" << files.size() << '\n';
    report << "brands\t" << summary.brands << '\n';
    report << "remotes\t" << summary.remotes << '\n';
    report << "key codes\t" << summary.keyCodes << '\n';
    report << "code records\t" << summary.codeRecords << '\n';
    report << "raw records\t" << summary.rawRecords << '\n';
    report << "carriers7\t" << tables.carriers7.size() << '\n';
    report << "carrier lists7\t" << tables.carrierLists7.size() << '\n';
    report << "display texts\t" << tables.texts.size() << '\n';
    report << "air-conditioner makers\t" << summary.airMakers << '\n';
    report << "\n# remotes per machine type\n";
    for (const auto& [t, n] : remotesPerType) report << "type\t" << t << '\t' << typeNames[t] << '\t' << n << '\n';
    report << "\n# keys per template of code A (254 = raw)\n";
    for (const auto& [t, n] : codesPerTemplate) report << "template\t" << t << '\t' << n << '\n';
    report << "\n# remotes per brand\n";
    // Starts at 0 for each brand, so a brand of the seed list or an air-conditioner maker without
    // remotes is still listed.
    std::vector<int> perBrand(brands.size(), 0);
    for (const BuiltRemote& b : built) ++perBrand[static_cast<size_t>(b.brandIndex)];
    for (size_t i = 0; i < brands.size(); ++i)
      report << "brand\t" << brands[i].key << '\t' << brands[i].brand.brandId << '\t' << perBrand[i] << '\n';
    report << "\n# skipped, per reason\n";
    // The counts come out sorted by reason, while the items below keep the order in which they
    // were skipped.
    for (const auto& [reason, n] : skips) report << "skip\t" << reason << '\t' << n << '\n';
    report << "\n# skipped items\n";
    for (const std::string& line : skipLines) report << line << '\n';

    if (!writeFile(options.reportDir / "brands.tsv", brandList.str(), error)) return std::nullopt;
    if (!writeFile(options.reportDir / "report.txt", report.str(), error)) return std::nullopt;
    if (!writeFile(options.reportDir / "manifest.tsv", manifest.str(), error)) return std::nullopt;
  }
  return summary;
}

}  // namespace irdbgen
