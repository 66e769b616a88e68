// SPDX-License-Identifier: GPL-3.0-or-later
// A home hub: an item of the remote list made from a family group, and an
// emitter: a code sent through it travels to the hub's messaging account as
// an infrared order. Hubs are kept as their dictionary form (every field
// below) in the user defaults; a hub read back is never connected (only the
// hub screen's login connects it).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "emitters/MVIrDevice.h"
#include "model/MVBaseRemote.h"
#include "model/MVModel.h"

class MVManager : public MVModel, public MVBaseRemote, public MVIrDevice {
 public:
  bool _supportLearning = false;  // a hub never learns codes
  bool _connected = false;
  int32_t _type = 0;
  int32_t _category = 0;
  int64_t _deviceType = 0;
  std::optional<std::string> _id;
  int64_t _groupId = 0;
  std::optional<std::string> _name;
  std::optional<std::string> _device;
  std::optional<std::string> _portrait_url;
  std::optional<std::string> _im_token;
  int64_t _host_id = 0;
  std::optional<std::string> _declare;
  std::optional<std::string> _owner;
  uint64_t _createTime = 0;

  void setConnected(bool connected) { _connected = connected; }

  // ---- the emitter
  // Hands the blob, still enciphered, to an infrared order and answers kOk
  // at once; the completion follows once, on the main queue, with no signal
  // and the order's result code (0 sent, 1 refused, -1 failed). The carrier
  // is not sent.
  int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) override;
  // Answers kOk and never completes.
  int learnIR(int32_t seconds, MVIrCompletion completion) override;
  void cancel() override {}
  void close() override {}
  int64_t deviceType() const override { return _deviceType; }
  bool supportLearning() const override { return false; }
  bool isConnected() const override { return _connected; }

  MV_BASE_REMOTE_ACCESSORS
  std::string localeName() override { return _name.value_or(std::string()); }

  MV_MODEL(MVManager, MVModel)
};
