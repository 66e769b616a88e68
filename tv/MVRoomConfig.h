// SPDX-License-Identifier: GPL-3.0-or-later
// A room TV configuration (tb_room_config). `channelNums`, `provider` and
// `remote` live in memory and in JSON only; in JSON the remote travels
// without its keys. Its id is kept whole: the cloud's ids may pass 2^31.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "model/MVRemote.h"
#include "tv/MVChannelNum.h"
#include "tv/MVTvProvider.h"

class MVRoomConfig : public MVLongIdModel {
 public:
  std::optional<std::string> _config_name;
  int32_t _province_id = 0;
  int32_t _city_id = 0;
  int32_t _provider_id = 0;
  std::optional<std::string> _remote_id;
  bool _enable = false;
  std::optional<std::vector<std::shared_ptr<MVChannelNum>>> _channelNums;
  std::shared_ptr<MVTvProvider> _provider;
  std::shared_ptr<MVRemote> _remote;

  Json toJsonObject(unsigned options = 0) const override;

  MV_MODEL(MVRoomConfig, MVLongIdModel)
};
