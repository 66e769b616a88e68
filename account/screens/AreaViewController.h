// SPDX-License-Identifier: GPL-3.0-or-later
// The district picker of the region pickers (see ProvinceViewController.h):
// the districts of its city; choosing one hands it to the delegate.
#pragma once

#include <memory>

#include "account/MVTask.h"
#include "account/screens/RegionPickerViewController.h"
#include "platform/Strings.h"

class AreaViewControllerDelegate {
 public:
  virtual ~AreaViewControllerDelegate() = default;
  virtual void didSelectedArea(const std::shared_ptr<MVTaskArea>& /*area*/) {}
};

class AreaViewController : public RegionPickerViewController<MVTaskArea> {
 public:
  static constexpr const char* kTitle = platform::textKey("选择城市城区");
  static constexpr const char* kCellIdentifier = "areaCell";
  static constexpr const char* kFailureToast = platform::textKey("获取城市城区信息失败");

  AreaViewController();

  // Set before the screen is shown: the city whose districts are listed.
  std::shared_ptr<MVTaskCity> city() const { return city_; }
  void setCity(std::shared_ptr<MVTaskCity> city) { city_ = std::move(city); }
  std::shared_ptr<AreaViewControllerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<AreaViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const Records& areaList() const { return records(); }

 protected:
  void sendRequest(Answer answer) override;
  std::string nameOf(const MVTaskArea& area) const override;
  void didSelect(const std::shared_ptr<MVTaskArea>& area) override;

 private:
  std::shared_ptr<MVTaskCity> city_;
  std::shared_ptr<AreaViewControllerDelegate> delegate_;
};
