// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of appliance type and layout template a self-made remote starts
// from: the twelve types offered (name from the string table, machine type),
// the chosen type and template, and the templates the store has for the
// chosen type.
//
// At construction row 0 ("TV") is chosen and the templates of machine type 1
// are loaded; both indexes are 0. Choosing a type always resets the template
// to the first one of the new type (none when the type has no template).
// A row outside its list chooses nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVRemoteModel.h"

namespace remote {

class DIYTypeChoice {
 public:
  struct TypeRow {
    std::string name;  // shown name (string table)
    int32_t key = 0;   // machine type
  };
  using TemplateList = std::vector<std::shared_ptr<MVRemoteModel>>;

  // The index that means "no template chosen".
  static constexpr std::ptrdiff_t kNotFound = std::numeric_limits<std::ptrdiff_t>::max();

  DIYTypeChoice();

  // The twelve rows: TV 1, Air Cond 2, Fan 3, Projector 4, STB 5, DVD 6,
  // Camera 7, IR Switch 8, Amplifier 9, IPTV 10, Box 11, Other -1.
  const std::vector<TypeRow>& remoteTypeList() const { return types_; }
  // The templates of the chosen type in the store's order; nothing when the
  // type has none.
  const std::optional<TemplateList>& remoteTemplateList() const { return templates_; }
  std::ptrdiff_t selectTypeIndex() const { return typeIndex_; }
  std::ptrdiff_t selectTemplateIndex() const { return templateIndex_; }

  // The rows of the two pickers.
  std::vector<std::string> typeNames() const;
  std::vector<std::string> templateNames() const;
  // What the two fields show: the chosen type's name; the chosen template's
  // name, or "" when none is chosen.
  std::string typeName() const;
  std::string templateName() const;
  // The machine type of the chosen row.
  int32_t machineType() const;

  // Chooses the type of `row` and reloads its templates. False (nothing
  // changes) for a row outside the list.
  bool chooseType(std::ptrdiff_t row);
  // Chooses the template of `row`. False (nothing changes) for a row outside
  // the template list.
  bool chooseTemplate(std::ptrdiff_t row);

  // The template at selectTemplateIndex; nothing when the index is "not
  // found" or outside the list.
  std::shared_ptr<MVRemoteModel> chosenTemplate() const;

 private:
  void loadTemplates(int32_t machineType);

  std::vector<TypeRow> types_;
  std::optional<TemplateList> templates_;
  std::ptrdiff_t typeIndex_ = 0;
  std::ptrdiff_t templateIndex_ = 0;
};

}  // namespace remote
