// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/irdbgen/AirMakers.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "tools/irdbgen/BrandNames.h"
#include "tools/irdbgen/IrDbGen.h"

namespace irdbgen {

namespace {

// Strips both ends and keeps inner blanks, so "Mitsubishi Electric" stays whole. The carriage
// return is included for cells that end a line with Windows line ends.
std::string trimmed(std::string s) {
  const auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r'; };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string cell;
  while (std::getline(in, cell, by)) out.push_back(cell);
  // std::getline does not report an empty last cell, so it is added here: "a,b," gives "a", "b"
  // and "". Empty text gives no cells.
  if (!text.empty() && text.back() == by) out.emplace_back();
  return out;
}

// Takes plain digits only, so signs and blanks are refused. At most six digits means at most
// 999999, which std::stoi can always convert; on failure the value is left as it was.
bool readInt(const std::string& text, int& value) {
  if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  value = std::stoi(text);
  return true;
}

// Makers the collection files under a shorter name.
const std::map<std::string, std::string, std::less<>> kCollectionKeys = {
    {"Mitsubishi Electric", "mitsubishi"},
    {"General Electric", "ge"},
};

}  // namespace

// The error pointer must not be null, as it is written without a check. One malformed row rejects
// the whole table.
std::optional<std::vector<AirMakerRow>> readAirMakerTable(const std::filesystem::path& path, std::string* error) {
  const auto table = readTabTable(path);
  if (!table) {
    *error = "cannot read the air-conditioner maker table " + path.string();
    return std::nullopt;
  }
  std::vector<AirMakerRow> rows;
  for (const std::vector<std::string>& c : *table) {
    AirMakerRow row;
    int id = 0;
    // The cell count is tested first because the later tests index the cells. The id range makes
    // the narrowing to 16 bits below lossless.
    if (c.size() != 5 || !readInt(c[0], id) || id < 1 || id > 0xFFFF || !readInt(c[2], row.statesRead) ||
        !readInt(c[3], row.statesAgree)) {
      *error = "air-conditioner maker table: a malformed row for \"" + c[0] + "\"";
      return std::nullopt;
    }
    row.protocol = static_cast<uint16_t>(id);
    row.decodedAs = c[1];
    for (const std::string& maker : split(c[4], ',')) {
      const std::string name = trimmed(maker);
      // Blank and repeated names are dropped, since airMakerGroups takes the length of this list
      // as the number of makers sharing the row: "A, B,,A" has to count as 2.
      if (!name.empty() && std::find(row.makers.begin(), row.makers.end(), name) == row.makers.end())
        row.makers.push_back(name);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<AirMakerGroup> airMakerGroups(const std::vector<AirMakerRow>& rows) {
  // Per maker, its protocols with the number of makers sharing each.
  std::map<std::string, std::map<uint16_t, size_t>> byMaker;
  for (const AirMakerRow& row : rows) {
    if (row.statesAgree < kAirMakerStates) continue;
    for (const std::string& maker : row.makers) {
      auto& members = byMaker[maker];
      // A protocol met again for the same maker keeps its smaller count: from rows with 4 and 2
      // makers it is ranked as shared by 2.
      const auto [it, added] = members.emplace(row.protocol, row.makers.size());
      if (!added) it->second = std::min(it->second, row.makers.size());
    }
  }
  std::vector<AirMakerGroup> groups;
  for (const auto& [maker, members] : byMaker) {
    // The count comes first in the pair so that plain sorting gives the wanted order: (3,5),
    // (1,9), (1,2) become the ids 2, 9, 5.
    std::vector<std::pair<size_t, uint16_t>> order;
    for (const auto& [id, sharing] : members) order.emplace_back(sharing, id);
    std::sort(order.begin(), order.end());
    AirMakerGroup g;
    g.maker = maker;
    for (const auto& [sharing, id] : order) g.members.push_back(id);
    groups.push_back(std::move(g));
  }
  return groups;
}

AirMakerNames airMakerNames(const std::string& maker) {
  AirMakerNames n;
  n.en = maker;
  for (const char c : maker) {
    if (c >= 'A' && c <= 'Z') {
      n.key += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      n.key += c;
    } else if (!n.key.empty() && n.key.back() != '_') {
      // A run of other characters, bytes outside ASCII included, becomes one underscore and never
      // a leading one; the loop below removes a trailing one. "Foo & Bar (X)" gives "foo_bar_x".
      n.key += '_';
    }
  }
  while (!n.key.empty() && n.key.back() == '_') n.key.pop_back();
  // Built from the key, so punctuation is gone here too; it stands only when the lookup below
  // finds no Chinese name.
  n.pinyin = n.key;
  std::replace(n.pinyin.begin(), n.pinyin.end(), '_', ' ');
  if (const ChineseBrandName* c = chineseBrandName(n.key)) {
    n.cn = c->cn;
    n.tw = c->tw;
    n.pinyin = c->pinyin;
  }
  n.knownKeys.push_back(n.key);
  // The lookup uses the maker's exact spelling, not the key: "General Electric" ends with the
  // known keys "general_electric" and "ge".
  if (const auto it = kCollectionKeys.find(maker); it != kCollectionKeys.end()) n.knownKeys.push_back(it->second);
  return n;
}

}  // namespace irdbgen
