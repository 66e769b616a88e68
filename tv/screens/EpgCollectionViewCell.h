// SPDX-License-Identifier: GPL-3.0-or-later
// A programme of the live-TV guide ("epg_cell"): the show's cover, the
// channel's logo, the programme name and, under them, either the time span
// on its band or, while the programme runs, a blue line growing from the
// left as it progresses.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Types.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

class MVTvForeNotice;

class EpgCollectionViewCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "epg_cell";
  static constexpr const char* kPlaceholderImage = "img_tvshow_default";

  explicit EpgCollectionViewCell(ui::Rect frame = {});
  void didMake() override;

  // Cover and logo addresses (empty: none), title, start and end.
  void setCoverImage(const std::string& cover, const std::string& logo, const std::string& title,
                     std::optional<Date> start, std::optional<Date> end);
  // Fills the cell for a forecast: the show's small cover, the logo of its
  // channel (none when the store does not know the channel) and its name.
  void showForecast(const MVTvForeNotice& forecast);

  std::shared_ptr<ui::ImageView> coverImageView() const { return cover_; }
  std::shared_ptr<ui::ImageView> logoImageView() const { return logo_; }
  std::shared_ptr<ui::Label> titleLabel() const { return title_; }
  std::shared_ptr<ui::Label> timeLabel() const { return time_; }
  std::shared_ptr<ui::View> timeMaskView() const { return band_; }
  // The progress line; none until a running programme was shown.
  std::shared_ptr<ui::View> progressLine() const { return line_; }
  // The part of the line drawn, 0 to 1.
  double progress() const { return progress_; }

  void layoutSubviews() override;

 private:
  void placeLine();

  std::shared_ptr<ui::ImageView> cover_;
  std::shared_ptr<ui::ImageView> logo_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> time_;
  std::shared_ptr<ui::View> band_;
  std::shared_ptr<ui::View> line_;
  double progress_ = 0;
};
