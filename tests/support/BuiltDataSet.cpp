// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BuiltDataSet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "irengine/MVLocalIrDbConstants.h"
#include "irengine/RemoteIdParts.h"
#include "platform/Bundle.h"
#include "platform/Types.h"

namespace testing_support {

// Loads the built data file and the language tables from disk and flattens them into plain lists
// that tests can loop over. The tables of a successful load go to dataSetRemotes(), for every key
// set, or to builtRemotes(), for the kind 7 groups; neither changes them. offeredLanguages() gives
// the names that stringTable() takes. A missing data file or string table gives an empty result,
// not an exception.
ir::LoadResult builtDataSet() {
  const auto path = platform::Bundle::main().pathForResource("irdb", "bin");
  if (!path) return {};
  std::ifstream in(*path, std::ios::binary);
  const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ir::loadIrDb(data);
}

std::vector<DataSetRemote> dataSetRemotes(const ir::IrDbTables& t) {
  std::vector<DataSetRemote> out;
  for (size_t k = 0; k < t.collections.size(); ++k)
    for (size_t m = 0; m < t.collections[k].size(); ++m)
      for (size_t s = 0; s < t.collections[k][m].keySets.size(); ++s) {
        // k is only a position, and kIrDbKinds[k] is the kind's number; m is the machine type
        // itself.
        const ir::IrDbKeySet& set = t.collections[k][m].keySets[s];
        DataSetRemote remote;
        remote.where = "kind " + std::to_string(ir::kIrDbKinds[k]) + ", type " + std::to_string(m) + ", key set " +
                       std::to_string(s);
        remote.machineType = static_cast<int>(m);
        // The id is the number of keys added so far, so the first is "0" and ids stay unique
        // across the four lists. The lambda holds a reference to remote, so all calls must come
        // before the move into out.
        auto add = [&remote](int keyType, const std::optional<std::string>& text) {
          auto key = std::make_shared<MVIrKey>();
          key->_id = std::to_string(remote.keys.size());
          key->_keyType = keyType;
          key->_displayText = text;
          remote.keys.push_back(std::move(key));
        };
        for (const auto& key : set.plain) add(key.keyType, std::nullopt);
        for (const auto& key : set.toggle) add(key.keyType, std::nullopt);
        // A text index outside the table throws here instead of reading past its end.
        for (const auto& key : set.named) add(key.keyType, t.texts.at(key.text).en);
        for (const auto& key : set.namedToggle) add(key.keyType, t.texts.at(key.text).en);
        out.push_back(std::move(remote));
      }
  return out;
}

std::vector<BuiltRemote> builtRemotes(const ir::IrDbTables& t) {
  std::vector<BuiltRemote> out;
  for (size_t m = 0; m < ir::kIrDbMachineTypeTable.size(); ++m) {
    const ir::IrDbCollection* collection = t.collection(7, static_cast<int>(m));
    if (collection == nullptr) continue;
    for (const ir::IrDbGroup& g : collection->groups) {
      if (g.brandIndex >= t.brands.size()) continue;
      std::string serial;
      // Serial numbers count from 1, with 0 for none: serial 1 is serialNames7[0]. Only the first
      // serial of the first variant is used, and without one the text stays empty.
      if (!g.variants.empty() && !g.variants[0].serials.empty() && g.variants[0].serials[0] != 0 &&
          g.variants[0].serials[0] - 1u < t.serialNames7.size())
        serial = t.serialNames7[g.variants[0].serials[0] - 1u];
      // For kind 7 countOrSubId is the sub id within the brand: sub id 2 under type 1 gives the
      // parts 7, 1, brand id, 2, slot 0, brand index.
      out.push_back({t.brands[g.brandIndex].en, serial,
                     ir::formatRemoteId({7, static_cast<uint32_t>(m), t.brands[g.brandIndex].brandId,
                                         g.countOrSubId, 0, g.brandIndex})});
    }
  }
  return out;
}

std::vector<std::string> offeredLanguages() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(MORVEK_SOURCE_DIR "/resources/strings"))
    if (entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
  // The directory is listed in no fixed order; sorting makes the result the same on every machine.
  std::sort(out.begin(), out.end());
  return out;
}

std::map<std::string, std::string> stringTable(const std::string& language) {
  std::ifstream in(std::string(MORVEK_SOURCE_DIR) + "/resources/strings/" + language + ".json", std::ios::binary);
  // The last argument turns off exceptions: a missing or malformed file gives a discarded value,
  // which is not an object and so ends as an empty table. Values that are not text are dropped
  // below.
  const Json json = Json::parse(in, nullptr, false);
  std::map<std::string, std::string> table;
  if (!json.is_object()) return table;
  for (const auto& [key, text] : json.items())
    if (text.is_string()) table[key] = text.get<std::string>();
  return table;
}

}  // namespace testing_support
