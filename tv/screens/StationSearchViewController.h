// SPDX-License-Identifier: GPL-3.0-or-later
// The guide search: a search bar over an (always empty) table; the keyword,
// trimmed, is looked for in the names of the cached forecasts that have not
// ended, exactly as typed (case counts), and the matches open on a detail
// screen. Cancel leaves.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tv/StationForecasts.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class StationSearchViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "Cell";

  StationSearchViewController();
  ~StationSearchViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The list searched: the one set, else the cache file read again.
  StationForecasts::Forecasts forecasts() const;
  void setForecasts(std::optional<StationForecasts::Forecasts> forecasts) { forecasts_ = std::move(forecasts); }
  // The programmes ending after now whose name holds the keyword; nothing
  // for an empty keyword.
  std::optional<StationForecasts::Forecasts> filterForecastsWithKeyword(const std::string& keyword) const;

  void searchBarSearchButtonClicked();
  void searchBarCancelButtonClicked();

  std::shared_ptr<ui::SearchBar> searchBar() const { return searchBar_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

 private:
  class Source;
  void configureUI();

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::shared_ptr<ui::TableView> tableView_;
  std::optional<StationForecasts::Forecasts> forecasts_;
  StationForecasts::Forecasts filterForecasts_;
};
