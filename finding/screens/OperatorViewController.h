// SPDX-License-Identifier: GPL-3.0-or-later
// The TV operators of the user's city ("operator_list" of the storyboard
// "remote"). Choosing one downloads the remote the server recommends for
// that operator and city straight into the current scene and asks for the
// operator's channel numbers, which are saved whenever they arrive, also
// after the screen has gone. With `showDefault` two more rows lead to the
// brand-based road.
#pragma once

#include <memory>
#include <vector>

#include "account/MVLocationInfo.h"
#include "model/MVRemote.h"
#include "tv/MVCityProviderRemote.h"
#include "tv/MVRoomConfig.h"
#include "tv/MVTvProvider.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class OperatorViewController : public ui::ViewController {
 public:
  static constexpr const char* kProviderCell = "Cell";
  static constexpr const char* kBrandCell = "Cell_STB";
  static constexpr const char* kCityBrandCell = "Cell_other";
  static constexpr double kToastSeconds = 2;

  OperatorViewController();
  ~OperatorViewController() override;

  // ---- set by the opener before the screen loads
  void setShowDefault(bool value) { showDefault_ = value; }
  bool showDefault() const { return showDefault_; }
  // The fix; only its city text is used.
  void setLocation(std::shared_ptr<MVLocationInfo> location) { location_ = std::move(location); }
  const std::shared_ptr<MVLocationInfo>& location() const { return location_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<MVTvProvider>>& providerList() const { return providerList_; }
  // The configuration being built for the operator chosen last.
  const std::shared_ptr<MVRoomConfig>& providerConfig() const { return providerConfig_; }

  // What "Cancel" does: back to the previous screen, animated.
  void btnCancelAction();

 private:
  class Source;
  friend class Source;
  void didSelectRow(int row);
  void chooseProvider(size_t index);
  void chooseCityBrand();
  void pushBrandList();
  void recommendedRemotesArrived(const std::vector<std::shared_ptr<MVCityProviderRemote>>& remotes);
  void remoteArrived(const std::shared_ptr<MVRemote>& remote);
  void requestFailed();

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  bool showDefault_ = false;
  std::shared_ptr<MVLocationInfo> location_;
  std::vector<std::shared_ptr<MVTvProvider>> providerList_;
  std::shared_ptr<MVRoomConfig> providerConfig_;
};
