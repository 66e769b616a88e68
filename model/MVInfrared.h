// SPDX-License-Identifier: GPL-3.0-or-later
// One infrared code of a key (tb_infrared).
//
// JSON: the key type travels as "key_type_value" and the code bytes as
// "infraredValues" (Base64 text, the empty text when there is no code).
// "keyType" is read only when it holds a number.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVInfrared : public MVStringIdModel {
 public:
  // functionType of the two placeholder codes.
  static constexpr int32_t kEmptyCodeFunctionType = 987654321;
  static constexpr int32_t kProtocolAirCodeFunctionType = 50680277;

  std::optional<std::string> _key_id;
  std::optional<std::string> _key_src_id;
  int32_t _keyType = 0;
  int32_t _functionType = 0;
  std::optional<Bytes> _infraredValue;  // an IrCodeBlob
  int32_t _freq = 0;                    // carrier frequency, Hz
  int32_t _quality = 0;                 // -1 and 2 count as poor
  int32_t _priority = 0;                // send order within the key, ascending
  std::optional<std::string> _remarks;
  std::optional<std::string> _note;
  int32_t _ir_mark = 0;

  // A new record with every field copied.
  std::shared_ptr<MVInfrared> copy() const { return std::make_shared<MVInfrared>(*this); }

  // A short label of a learned air-conditioner code (texts of the string
  // table); for other codes the one-character toggle mark in `remarks`, or "".
  std::string functionDescription() const;

  void setObject(const Json& value, const std::string& key) override;
  Json objectForKey(const std::string& key) const override;
  Json toJsonObject(unsigned options = 0) const override;

  MV_MODEL(MVInfrared, MVStringIdModel)
};
