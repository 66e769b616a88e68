// SPDX-License-Identifier: GPL-3.0-or-later
// A list of the calls made to an outside-service stand-in, in order, each
// with its arguments as JSON. The Linux adapters keep one so that what the
// application asked of a service it cannot reach stays visible.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

class ServiceCalls {
 public:
  struct Call {
    std::string name;
    Json arguments;
  };
  virtual ~ServiceCalls() = default;
  const std::vector<Call>& calls() const { return calls_; }
  // The calls of that name, in order.
  std::vector<Call> callsNamed(const std::string& name) const;
  bool received(const std::string& name) const;
  void clearCalls() { calls_.clear(); }

 protected:
  void record(std::string name, Json arguments = Json::object()) { calls_.push_back({std::move(name), std::move(arguments)}); }

 private:
  std::vector<Call> calls_;
};

}  // namespace platform
