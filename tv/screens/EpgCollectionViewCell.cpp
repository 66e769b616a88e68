// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/EpgCollectionViewCell.h"

#include <algorithm>

#include "platform/Clock.h"
#include "store/MVDataManager.h"
#include "tv/MVTvForeNotice.h"
#include "tv/StationForecasts.h"
#include "ui/kit/WebImageCache.h"

namespace {

// Draws one programme as a cover with its title below and, at the cover's lower edge, a time band
// or a progress line. showForecast collects the texts and addresses and hands them to
// setCoverImage, which compares the clock with start and end and leaves the outcome in progress_.
// placeLine turns progress_ into the line's frame, both after a fill and after layoutSubviews has
// moved the band. The clock is read only during a fill, so the line advances only when the cell is
// filled again.
constexpr double kTitleHeight = 20;
constexpr double kBandHeight = 18;
constexpr double kLogoSide = 24;
constexpr double kLineWidth = 2;

ui::Color lineBlue() { return ui::Color::fromRGB255(0, 122, 255); }

}  // namespace

EpgCollectionViewCell::EpgCollectionViewCell(ui::Rect frame) : ui::CollectionViewCell(frame) {}

void EpgCollectionViewCell::didMake() {
  ui::CollectionViewCell::didMake();
  setBackgroundColor(ui::Color::whiteColor());
  setBorderColor(ui::Color::whiteColor());
  setBorderWidth(1);
  setClipsToBounds(true);
  cover_ = std::make_shared<ui::ImageView>(ui::Rect{});
  cover_->setContentMode(ui::ContentMode::ScaleAspectFill);
  cover_->setClipsToBounds(true);
  contentView()->addSubview(cover_);
  band_ = std::make_shared<ui::View>(ui::Rect{});
  band_->setBackgroundColor(ui::Color::fromWhite(0, 0.5));
  contentView()->addSubview(band_);
  time_ = std::make_shared<ui::Label>(ui::Rect{});
  time_->setFont(ui::Font::system(10));
  time_->setTextColor(ui::Color::whiteColor());
  time_->setTextAlignment(ui::TextAlignment::Center);
  contentView()->addSubview(time_);
  logo_ = std::make_shared<ui::ImageView>(ui::Rect{});
  logo_->setContentMode(ui::ContentMode::ScaleAspectFit);
  contentView()->addSubview(logo_);
  title_ = std::make_shared<ui::Label>(ui::Rect{});
  title_->setFont(ui::Font::system(12));
  title_->setTextColor(ui::Color::darkGrayColor());
  title_->setTextAlignment(ui::TextAlignment::Center);
  contentView()->addSubview(title_);
}

void EpgCollectionViewCell::setCoverImage(const std::string& cover, const std::string& logo, const std::string& title,
                                          std::optional<Date> start, std::optional<Date> end) {
  ui::WebImageCache::shared().setImage(cover_, cover, ui::Image::named(kPlaceholderImage));
  if (logo.empty()) {
    // Clears the logo a reused cell may still show from its last programme.
    logo_->setImage(ui::Image());
  } else {
    ui::WebImageCache::shared().setImage(logo_, logo, ui::Image());
  }
  title_->setText(title);
  const Date now = platform::currentClock()->now();
  // Both times are needed and the comparisons are strict: at the exact start or end, or with one
  // time missing, the programme does not count as running.
  const bool running = start && end && *start < now && now < *end;
  if (running) {
    time_->setHidden(true);
    band_->setHidden(true);
    // The line is made for the first running programme and then kept; for later ones that are not
    // running, progress_ at 0 hides it.
    if (!line_) {
      line_ = std::make_shared<ui::View>(ui::Rect{});
      line_->setBackgroundColor(lineBlue());
      contentView()->addSubview(line_);
    }
    progress_ = std::clamp(StationForecasts::progress(*start, *end, now), 0.0, 1.0);
  } else {
    // With a time missing the band still shows, but without text.
    time_->setText(start && end ? StationForecasts::generateDateString(*start, *end) : std::string());
    time_->setHidden(false);
    band_->setHidden(false);
    progress_ = 0;
  }
  placeLine();
}

void EpgCollectionViewCell::showForecast(const MVTvForeNotice& forecast) {
  std::string cover;
  if (forecast._tvshow_img && forecast._tvshow_img->_url_small) cover = *forecast._tvshow_img->_url_small;
  std::string logo;
  if (auto store = MVDataManager::sharedManager()) {
    if (auto channel = store->getChannel(forecast._channel_id); channel && channel->_logo_url)
      logo = *channel->_logo_url;
  }
  setCoverImage(cover, logo, forecast._pn.value_or(std::string()), forecast._pt, forecast._et);
}

void EpgCollectionViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // For a cell 140 points high the cover takes 120, the title the 20 below it, and the band lies
  // from 102 to 120.
  const double coverHeight = std::max(0.0, h - kTitleHeight);
  cover_->setFrame(ui::Rect(0, 0, w, coverHeight));
  band_->setFrame(ui::Rect(0, std::max(0.0, coverHeight - kBandHeight), w, kBandHeight));
  time_->setFrame(band_->frame());
  logo_->setFrame(ui::Rect(4, 4, kLogoSide * 1.5, kLogoSide));
  title_->setFrame(ui::Rect(2, coverHeight, std::max(0.0, w - 4), kTitleHeight));
  placeLine();
}

// Works from the band's frame, which stays valid while the band is hidden. A band from 102 to 120
// puts the 2-point line at 102 + 18 - 1 - 1 = 118, flush with its lower edge; with progress_ at
// 0.25 and a width of 120 the line is 30 long.
void EpgCollectionViewCell::placeLine() {
  if (!line_) return;
  // Along the bottom edge of the time band, from its left end.
  const ui::Rect band = band_->frame();
  line_->setFrame(
      ui::Rect(band.x(), band.y() + band.height() - 1 - kLineWidth / 2, band.width() * progress_, kLineWidth));
  line_->setHidden(progress_ <= 0);
}
