// SPDX-License-Identifier: GPL-3.0-or-later
// The city picker of the region pickers (see ProvinceViewController.h): the
// cities of its province; choosing one pushes the district picker, whose
// choice goes to this picker's delegate with the city.
#pragma once

#include <memory>

#include "account/MVTask.h"
#include "account/screens/AreaViewController.h"
#include "account/screens/RegionPickerViewController.h"
#include "platform/Strings.h"

class CityViewControllerDelegate {
 public:
  virtual ~CityViewControllerDelegate() = default;
  virtual void didSelectedCity(const std::shared_ptr<MVTaskCity>& /*city*/,
                               const std::shared_ptr<MVTaskArea>& /*area*/) {}
};

class CityViewController : public RegionPickerViewController<MVTaskCity>, public AreaViewControllerDelegate {
 public:
  static constexpr const char* kTitle = platform::textKey("选择城市");
  static constexpr const char* kCellIdentifier = "cityCell";
  static constexpr const char* kFailureToast = platform::textKey("加载城市信息失败");

  CityViewController();

  // Set before the screen is shown: the province whose cities are listed.
  std::shared_ptr<MVTaskProvince> province() const { return province_; }
  void setProvince(std::shared_ptr<MVTaskProvince> province) { province_ = std::move(province); }
  std::shared_ptr<CityViewControllerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<CityViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const Records& cityList() const { return records(); }
  // The chosen city.
  std::shared_ptr<MVTaskCity> city() const { return city_; }

  // ---- AreaViewControllerDelegate
  void didSelectedArea(const std::shared_ptr<MVTaskArea>& area) override;

 protected:
  void sendRequest(Answer answer) override;
  std::string nameOf(const MVTaskCity& city) const override;
  void didSelect(const std::shared_ptr<MVTaskCity>& city) override;

 private:
  std::shared_ptr<MVTaskProvince> province_;
  std::shared_ptr<CityViewControllerDelegate> delegate_;
  std::shared_ptr<MVTaskCity> city_;
};
