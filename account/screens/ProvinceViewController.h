// SPDX-License-Identifier: GPL-3.0-or-later
// The region pickers (classes "ProvinceViewController", "CityViewController"
// and "AreaViewController"): a province, then a city of it, then a district
// of that city, from the lists of the task and common service. Each picker
// pushes the next one with itself as its delegate, and the district goes
// back up the chain, so the province picker's delegate receives the three
// records together, exactly as the service listed them. No picker leaves by
// itself: the caller pops back to its own screen. Delegates are held
// strongly.
#pragma once

#include <memory>

#include "account/MVTask.h"
#include "account/screens/CityViewController.h"
#include "account/screens/RegionPickerViewController.h"
#include "platform/Strings.h"

class ProvinceViewControllerDelegate {
 public:
  virtual ~ProvinceViewControllerDelegate() = default;
  virtual void didSelectedProvince(const std::shared_ptr<MVTaskProvince>& /*province*/,
                                   const std::shared_ptr<MVTaskCity>& /*city*/,
                                   const std::shared_ptr<MVTaskArea>& /*area*/) {}
};

class ProvinceViewController : public RegionPickerViewController<MVTaskProvince>,
                               public CityViewControllerDelegate {
 public:
  static constexpr const char* kTitle = platform::textKey("选择省份");
  static constexpr const char* kCellIdentifier = "proviceCell";
  static constexpr const char* kFailureToast = platform::textKey("获取省份信息失败");

  ProvinceViewController();

  // The delegate keeps the screen's own spelling.
  std::shared_ptr<ProvinceViewControllerDelegate> deleate() const { return deleate_; }
  void setDeleate(std::shared_ptr<ProvinceViewControllerDelegate> delegate) { deleate_ = std::move(delegate); }
  const Records& provinceList() const { return records(); }
  // The chosen province.
  std::shared_ptr<MVTaskProvince> province() const { return province_; }

  // ---- CityViewControllerDelegate
  void didSelectedCity(const std::shared_ptr<MVTaskCity>& city, const std::shared_ptr<MVTaskArea>& area) override;

 protected:
  void sendRequest(Answer answer) override;
  std::string nameOf(const MVTaskProvince& province) const override;
  void didSelect(const std::shared_ptr<MVTaskProvince>& province) override;

 private:
  std::shared_ptr<ProvinceViewControllerDelegate> deleate_;
  std::shared_ptr<MVTaskProvince> province_;
};
