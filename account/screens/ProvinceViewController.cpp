// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/ProvinceViewController.h"

#include "ui/kit/NavigationController.h"

// Fills in the province step of the region choice: it asks the client for the provinces, remembers
// the one tapped and opens the city picker for it, and when a city and district come back it hands
// them to its own delegate together with the remembered province.
ProvinceViewController::ProvinceViewController()
    : RegionPickerViewController(kTitle, kCellIdentifier, kFailureToast) {}

void ProvinceViewController::sendRequest(Answer answer) {
  MVDoVavClient::sharedClient().getAllProvince(std::move(answer));
}

std::string ProvinceViewController::nameOf(const MVTaskProvince& province) const {
  return province._pname.value_or(std::string());
}

void ProvinceViewController::didSelect(const std::shared_ptr<MVTaskProvince>& province) {
  // Kept before the push, because didSelectedCity brings only the city and district.
  province_ = province;
  auto next = ui::make<CityViewController>();
  next->setProvince(province);
  next->setDelegate(std::dynamic_pointer_cast<CityViewControllerDelegate>(shared_from_this()));
  if (auto* navigation = navigationController()) navigation->push(next, true);
}

void ProvinceViewController::didSelectedCity(const std::shared_ptr<MVTaskCity>& city,
                                             const std::shared_ptr<MVTaskArea>& area) {
  if (deleate_) deleate_->didSelectedProvince(province_, city, area);
}
