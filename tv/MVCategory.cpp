// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVCategory.h"

#include <fstream>
#include <sstream>

#include "platform/Bundle.h"

// Reads category records from a JSON file and gives access to their tags by index. loadBundled
// looks up the resource path and passes it to loadFile, which turns the entries of the "data" list
// into records. Each failed step gives an empty list, so a caller can't tell a missing file from
// an empty one.
std::shared_ptr<MVCategoryTag> MVCategory::tagAt(int64_t index) const {
  if (!_tags || index < 0 || static_cast<size_t>(index) >= _tags->size()) return nullptr;
  return (*_tags)[static_cast<size_t>(index)];
}

std::vector<std::shared_ptr<MVCategory>> MVCategory::loadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  const std::optional<Json> root = jsonDecode(text.str());
  if (!root || !root->is_object()) return {};
  auto data = root->find("data");
  if (data == root->end() || !data->is_array()) return {};
  std::vector<std::shared_ptr<MVCategory>> out;
  for (const Json& entry : *data) {
    // Entries that are not objects are skipped, which moves later categories up.
    if (entry.is_object()) out.push_back(objectWithDictionary(entry));
  }
  return out;
}

std::vector<std::shared_ptr<MVCategory>> MVCategory::loadBundled() {
  const std::optional<std::string> path = platform::Bundle::main().pathForResource("category", "txt");
  if (!path) return {};
  return loadFile(*path);
}

MV_MODEL_FIELDS(MVCategory, std::nullopt, MV_FIELD(_category), MV_FIELD(_name), MV_FIELD(_tags))
