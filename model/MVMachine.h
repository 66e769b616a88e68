// SPDX-License-Identifier: GPL-3.0-or-later
// The appliance behind a remote (tb_machine).
//
// JSON: "machine_type_value" carries the type as a number and "machineType"
// its exchange name ("tv", "air_conditioner", ...). On reading, "machineType"
// may be either a number or such a name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/MVBrand.h"
#include "model/MVModel.h"

class MVMachine : public MVStringIdModel {
 public:
  int32_t _machineType = 0;  // -1 other, 1 TV, 2 air conditioner, ... 13 air purifier
  std::optional<std::string> _brand_number;
  std::optional<std::string> _serialnumber;
  std::optional<std::string> _remarks;  // for type -1: the type name the user typed
  bool _deleted = false;

  // The brand; loaded from the store by `brand_number` on first read. May stay null.
  std::shared_ptr<MVBrand> brand();
  void setBrand(std::shared_ptr<MVBrand> brand) { brand_ = std::move(brand); }

  // The shown machine type name for the layout template `modelId`.
  std::string getLocaleName(const std::optional<std::string>& modelId) const;

  void setObject(const Json& value, const std::string& key) override;
  Json objectForKey(const std::string& key) const override;
  Json toJsonObject(unsigned options = 0) const override;

 private:
  std::shared_ptr<MVBrand> brand_;

 public:
  MV_MODEL(MVMachine, MVStringIdModel)
};
