// SPDX-License-Identifier: GPL-3.0-or-later
// A whole list of guide programmes in the grid's cells: every current
// programme of one category of the station grid, or the results of a guide
// search. The list is shown as given and not refreshed. Tapping a programme
// keys its channel's number on the current remote.
#pragma once

#include <memory>
#include <string>

#include "tv/StationForecasts.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ViewController.h"

class StationDetailViewController : public ui::ViewController {
 public:
  StationDetailViewController();
  ~StationDetailViewController() override;

  // Title, list and the screen that opened it (nothing is called on it).
  void configWithTitle(const std::string& title, StationForecasts::Forecasts forecasts,
                       std::weak_ptr<ui::ViewController> delegate);

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  const StationForecasts::Forecasts& forecasts() const { return forecasts_; }
  int itemsPerLine() const { return itemsPerLine_; }
  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  ui::Size itemSize() const;
  void selectItem(int item);

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  StationForecasts::Forecasts forecasts_;
  std::weak_ptr<ui::ViewController> delegate_;
  int itemsPerLine_ = 3;
};
