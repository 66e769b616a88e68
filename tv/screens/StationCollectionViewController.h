// SPDX-License-Identifier: GPL-3.0-or-later
// The live-TV page of a set-top-box or IPTV remote ("stationCollection" of
// the storyboard "TV"): today's programmes that have not ended, in six
// categories, a few per category. Tapping one keys its channel's number on
// the current remote; without a number the user is offered the TV operator
// road or a channel number typed by hand. The day's forecasts come from the
// cache of the last download while it is younger than twelve hours, else
// from the programme-guide server; every 180 s ended programmes leave.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tv/StationForecasts.h"
#include "tv/screens/GuideGrid.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/Stepper.h"
#include "ui/kit/TextField.h"
#include "ui/kit/Timer.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/JSPopupView.h"
#include "ui/widgets/TabOperations.h"

class StationCollectionViewController : public ui::ViewController,
                                        public ui::TabDidChangedHandler,
                                        public ui::ShowMenuHandler {
 public:
  static constexpr const char* kHeaderIdentifier = "HeaderView";
  static constexpr int kHeaderTitleTag = GuideSectionHeaderView::kTitleTag;
  static constexpr int kHeaderButtonTag = GuideSectionHeaderView::kButtonTag;
  static constexpr double kRefreshSeconds = 180.0;

  StationCollectionViewController();
  ~StationCollectionViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void tabDidChanged() override;
  void showMenuHandler() override;

  // Loads the day's forecasts: sorted again when loaded, else read from a
  // fresh cache, else downloaded.
  void showForecasts();
  void fetchTVForecastByDateAndChannelFinished(const StationForecasts::Forecasts& list);
  // Sorts the day's forecasts again for now and reloads.
  void timerHandler();
  // The current programmes of the category with that localized title.
  StationForecasts::Forecasts getFilterForecastsByTypeName(const std::string& title) const;
  // Opens the whole list of the section's category.
  void detailAction(int section);
  // What a tap on a programme does.
  void selectItem(ui::IndexPath indexPath);

  // The operator prompt and the channel-number pop-up.
  void showAlertAction();
  void showConfigView();
  void configFinishedAction();

  int itemsPerLine() const { return itemsPerLine_; }
  const std::vector<std::string>& programTypes() const { return programTypes_; }
  const std::vector<std::string>& programTypeCodes() const { return programTypeCodes_; }
  const std::optional<StationForecasts::Forecasts>& dayforecasts() const { return dayforecasts_; }
  const StationForecasts::ByCategory& typeForecasts() const { return typeForecasts_; }
  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  ui::Size itemSize() const;
  // The programme at a position of the grid, or nothing.
  StationForecasts::Forecast forecastAt(ui::IndexPath indexPath) const;

  // The open pop-ups and the controls of the channel-number pop-up.
  std::shared_ptr<ui::JSPopupView> alertPopup() const { return alertPopup_; }
  std::shared_ptr<ui::JSPopupView> configPopup() const { return configPopup_; }
  std::shared_ptr<ui::TextField> numField() const { return numField_; }
  std::shared_ptr<ui::Stepper> stepper() const { return stepper_; }
  std::shared_ptr<ui::ImageView> channelIcon() const { return channelIcon_; }
  std::shared_ptr<ui::Label> channelLabel() const { return channelLabel_; }

 private:
  class Source;
  void applyForecasts();
  void hideSpinner();
  void setChannelInfo(ui::IndexPath indexPath);
  void stepperChanged();
  double cardWidth() const;

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::Timer> timer_;
  int itemsPerLine_ = 3;
  std::vector<std::string> programTypes_;
  std::vector<std::string> programTypeCodes_;
  std::optional<StationForecasts::Forecasts> dayforecasts_;
  StationForecasts::ByCategory typeForecasts_;
  std::optional<ui::IndexPath> currIndexPath_;
  std::shared_ptr<ui::JSPopupView> alertPopup_;
  std::shared_ptr<ui::JSPopupView> configPopup_;
  std::shared_ptr<ui::TextField> numField_;
  std::shared_ptr<ui::Stepper> stepper_;
  std::shared_ptr<ui::ImageView> channelIcon_;
  std::shared_ptr<ui::Label> channelLabel_;
};
