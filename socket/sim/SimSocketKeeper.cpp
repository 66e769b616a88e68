// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/sim/SimSocketKeeper.h"

#include <fstream>
#include <utility>

#include "platform/DataFiles.h"

namespace {

// The socket's own part of the file.
Json ownPart(const SimSocketState& state) {
  // Only these fields survive a restart from the state, besides the version, which is kept next to
  // this part; accounts, timers and the wifi switch are not saved.
  return Json{{"name", state.name}, {"power", state.power}, {"usb", state.usb}, {"repeat", state.repeat}};
}

}  // namespace

SimSocketKeeper::SimSocketKeeper(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  // Parsing with exceptions off gives a discarded value on bad JSON. That is not an object, so the
  // next line replaces it, as it does the null left by a missing file.
  if (in) kept_ = Json::parse(in, nullptr, false);
  if (!kept_.is_object()) kept_ = Json::object();
}

Json SimSocketKeeper::value(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = kept_.find(key);
  return it == kept_.end() ? Json() : *it;
}

void SimSocketKeeper::set(const Json& entries) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!entries.is_object()) return;
  // Replaces whole top-level values without merging inside them; keys not named stay.
  for (const auto& [key, value] : entries.items()) kept_[key] = value;
  write();
}

void SimSocketKeeper::restore(SimSocketState& state) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto version = kept_.find("version"); version != kept_.end() && version->is_string())
    state.version = version->get<std::string>();
  auto own = kept_.find("socket");
  if (own == kept_.end() || !own->is_object()) return;
  if (auto name = own->find("name"); name != own->end() && name->is_string()) state.name = name->get<std::string>();
  // Entries that are missing or not integers leave the field at its start-up value.
  for (const auto& [key, field] : {std::pair{"power", &state.power}, std::pair{"usb", &state.usb},
                                   std::pair{"repeat", &state.repeat}}) {
    if (auto kept = own->find(key); kept != own->end() && kept->is_number_integer()) *field = kept->get<int32_t>();
  }
}

bool SimSocketKeeper::keep(const SimSocketState& state) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Json own = ownPart(state);
  // contains comes first because operator[] would insert a null for a missing key.
  const bool sameOwn = kept_.contains("socket") && kept_["socket"] == own;
  const bool sameVersion = kept_.contains("version") && kept_["version"] == state.version;
  // Nothing changed, so the file is not touched and keep can be called often.
  if (sameOwn && sameVersion) return false;
  kept_["socket"] = own;
  kept_["version"] = state.version;
  write();
  return true;
}

void SimSocketKeeper::write() const {
  // Written whole, so a run ended meanwhile leaves the last whole file.
  std::error_code ec;
  // The error code form does not throw; a bare file name has no parent to create.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  if (!platform::writeFileAtomically(file_.string(), kept_.dump(2) + "\n").written) {
    // Silence is right: the simulation's own state, written again at its next change.
  }
}
