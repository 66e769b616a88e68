// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/DIYTypeChoice.h"

#include "platform/Strings.h"
#include "store/MVDataManager.h"

namespace remote {

namespace {

struct TypeEntry {
  const char* name;  // string-table key
  int32_t key;
};

// The position here is the row that chooseType() takes, while the number is the machine type, so
// the two differ: row 0 is type 1 and row 11 is type -1. The constructor reads the first entry, so
// the table must not be empty.
constexpr TypeEntry kTypes[] = {
    {platform::textKey("TV"), 1},        {platform::textKey("Air Cond"), 2},  {platform::textKey("Fan"), 3},
    {platform::textKey("Projector"), 4}, {platform::textKey("STB"), 5},       {platform::textKey("DVD"), 6},
    {platform::textKey("Camera"), 7},    {platform::textKey("IR Switch"), 8}, {platform::textKey("Amplifier"), 9},
    {platform::textKey("IPTV"), 10},     {platform::textKey("Box"), 11},      {platform::textKey("Other"), -1},
};

}  // namespace

DIYTypeChoice::DIYTypeChoice() {
  // Names are looked up once and kept as text, whereas template names are asked of each model on
  // every call.
  for (const auto& entry : kTypes) types_.push_back({platform::localized(entry.name), entry.key});
  loadTemplates(types_.front().key);
}

void DIYTypeChoice::loadTemplates(int32_t type) {
  templates_.reset();
  if (auto store = MVDataManager::sharedManager()) templates_ = store->getRemoteTemplate(type);
  // An empty list becomes no list, so a present templates_ has at least one row and chooseType()
  // can pick row 0 unchecked.
  if (templates_ && templates_->empty()) templates_.reset();
}

std::vector<std::string> DIYTypeChoice::typeNames() const {
  std::vector<std::string> names;
  for (const auto& row : types_) names.push_back(row.name);
  return names;
}

std::vector<std::string> DIYTypeChoice::templateNames() const {
  std::vector<std::string> names;
  if (!templates_) return names;
  // A null entry still yields a blank name, which keeps picker rows aligned with the indexes of
  // templates_.
  for (const auto& model : *templates_) names.push_back(model ? model->localeName() : std::string());
  return names;
}

std::string DIYTypeChoice::typeName() const {
  return typeIndex_ >= 0 && typeIndex_ < static_cast<std::ptrdiff_t>(types_.size())
             ? types_[static_cast<size_t>(typeIndex_)].name
             : std::string();
}

std::string DIYTypeChoice::templateName() const {
  auto chosen = chosenTemplate();
  return chosen ? chosen->localeName() : std::string();
}

int32_t DIYTypeChoice::machineType() const {
  return typeIndex_ >= 0 && typeIndex_ < static_cast<std::ptrdiff_t>(types_.size())
             ? types_[static_cast<size_t>(typeIndex_)].key
             : 0;
}

bool DIYTypeChoice::chooseType(std::ptrdiff_t row) {
  if (row < 0 || row >= static_cast<std::ptrdiff_t>(types_.size())) return false;
  typeIndex_ = row;
  // Cleared before the reload, so a type without templates ends at kNotFound instead of keeping
  // the old type's row.
  templateIndex_ = kNotFound;
  loadTemplates(types_[static_cast<size_t>(row)].key);
  if (templates_) templateIndex_ = 0;
  return true;
}

bool DIYTypeChoice::chooseTemplate(std::ptrdiff_t row) {
  if (!templates_ || row < 0 || row >= static_cast<std::ptrdiff_t>(templates_->size())) return false;
  templateIndex_ = row;
  return true;
}

std::shared_ptr<MVRemoteModel> DIYTypeChoice::chosenTemplate() const {
  // kNotFound is the largest std::ptrdiff_t, so the upper bound rejects it. The check on
  // templates_ covers index 0 after construction when nothing was loaded.
  if (!templates_ || templateIndex_ < 0 || templateIndex_ >= static_cast<std::ptrdiff_t>(templates_->size())) {
    return nullptr;
  }
  return (*templates_)[static_cast<size_t>(templateIndex_)];
}

}  // namespace remote
