// SPDX-License-Identifier: GPL-3.0-or-later
// One programme in a channel's schedule, from the programme-guide server.
//
// On reading, "pt" and "et" are milliseconds since 1970-01-01 00:00:00 UTC (a
// number or numeric text; the fraction of a second is kept); a date text
// "yyyy-MM-dd HH:mm:ss", as the JSON form writes it, reads back too.
// "tvshow_img" and "tvshow" are read as their records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/MVModel.h"
#include "tv/MVTvShow.h"
#include "tv/MVTvShowImage.h"

class MVTvForeNotice : public MVIntIdModel {
 public:
  int32_t _channel_id = 0;
  std::optional<Date> _pt;  // start
  std::optional<Date> _et;  // end
  std::optional<std::string> _pn;  // programme name
  std::optional<std::string> _pp;  // category codes, separated by commas or blanks
  int32_t _js = 0;
  int32_t _fid = 0;
  int32_t _fid2 = 0;
  std::shared_ptr<MVTvShowImage> _tvshow_img;
  std::shared_ptr<MVTvShow> _tvshow;

  // The programme name broken into lines at ":", "-", blanks, tabs, the
  // full-width colon and the em dash; empty pieces dropped.
  std::string multiLineName() const;

  void setObject(const Json& value, const std::string& key) override;

  MV_MODEL(MVTvForeNotice, MVIntIdModel)
};
