// SPDX-License-Identifier: GPL-3.0-or-later
// The light result records of the built-in code database. The facade fills
// them from its tables, then each turns itself into the matching store
// record (MVRemote, MVMachine, MVIrKey, MVInfrared, MVBrand).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVBrand.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "platform/Types.h"

class LocDbBrand {
 public:
  int32_t brand_id = 0;
  std::optional<std::string> brand_number;
  std::string brand_cn;
  std::string brand_en;
  std::string brand_tw;
  std::string brand_pinyin;
  std::string remarks;

  std::shared_ptr<MVBrand> toBrand() const;
};

class LocDbMachine {
 public:
  int32_t type = 0;
  std::optional<std::string> brand_number;
  std::string serial;
  std::string remarks;

  std::shared_ptr<MVMachine> toMachine(const std::string& machineId) const;
};

class LocDbInfrared {
 public:
  int32_t functionType = 0;
  std::optional<Bytes> infraredValue;
  int32_t freq = 0;
  int32_t quality = 0;
  std::string remarks;
  int32_t priority = 0;
  int32_t ir_mark = 0;

  int32_t type() const { return type_; }
  // 1 also sets remarks "A", 2 sets "B"; other values leave remarks alone.
  void setType(int32_t type);

  // A new code with a fresh id; `type` is not carried over.
  std::shared_ptr<MVInfrared> toInfrared(const std::string& keyId, int32_t keyType) const;

 private:
  int32_t type_ = 0;
};

class LocDbIrKey {
 public:
  int32_t keyType = 0;
  std::string displayText;
  std::optional<std::vector<std::shared_ptr<LocDbInfrared>>> irList;
  int32_t protocol = 0;

  // The key without its codes.
  std::shared_ptr<MVIrKey> toKey(const std::string& remoteId, const std::string& keyId) const;
};

class LocDbRemote {
 public:
  std::optional<std::string> _id;
  std::optional<std::string> model_id;
  std::optional<std::string> author_id;
  int32_t language = 0;
  int32_t usedTimes = 0;
  int32_t style = 1;
  int32_t ctr_source_type = 0;
  int32_t version = 87;
  int32_t visibility = 1;
  std::shared_ptr<LocDbBrand> brand;
  std::shared_ptr<LocDbMachine> machine;
  std::optional<std::vector<std::shared_ptr<LocDbIrKey>>> keyList;

  // The remote without its keys; a machine (with its brand) only when both
  // brand and machine are set.
  std::shared_ptr<MVRemote> toRemote() const;
};
