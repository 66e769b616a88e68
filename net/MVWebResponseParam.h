// SPDX-License-Identifier: GPL-3.0-or-later
// An opened reply of the older web services: the server's response type,
// the operation's result code, its result value and further values.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/Types.h"

class MVWebResponseParam {
 public:
  // "responseType"; -1 means the server failed the request.
  int32_t responseType() const { return responseType_; }
  void setResponseType(int32_t value) { responseType_ = value; }
  // The operation's "resultType"; -1 when the reply had no data object.
  int32_t resultType() const { return resultType_; }
  void setResultType(int32_t value) { resultType_ = value; }
  // "concernObj"; null when absent.
  const Json& data() const { return data_; }
  void setData(Json value) { data_ = std::move(value); }
  // "extraParams"; always an object (empty when absent).
  const Json& extraData() const { return extraData_; }
  void setExtraData(Json value) { extraData_ = value.is_object() ? std::move(value) : Json::object(); }

 private:
  int32_t responseType_ = 0;
  int32_t resultType_ = 0;
  Json data_;
  Json extraData_ = Json::object();
};
