// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/CityViewController.h"

#include "ui/kit/NavigationController.h"

// Lists the cities of one province, remembers the chosen one while the district picker is on top,
// and hands city and district together to the delegate.
CityViewController::CityViewController() : RegionPickerViewController(kTitle, kCellIdentifier, kFailureToast) {}

void CityViewController::sendRequest(Answer answer) {
  // With no province set, the request goes out without a province id.
  MVDoVavClient::sharedClient().getAllCity(province_ ? province_->_provinceID : std::nullopt, std::move(answer));
}

std::string CityViewController::nameOf(const MVTaskCity& city) const { return city._city.value_or(std::string()); }

void CityViewController::didSelect(const std::shared_ptr<MVTaskCity>& city) {
  // Stored before the push, as didSelectedArea receives the district alone.
  city_ = city;
  auto next = ui::make<AreaViewController>();
  next->setCity(city);
  next->setDelegate(std::dynamic_pointer_cast<AreaViewControllerDelegate>(shared_from_this()));
  if (auto* navigation = navigationController()) navigation->push(next, true);
}

void CityViewController::didSelectedArea(const std::shared_ptr<MVTaskArea>& area) {
  if (delegate_) delegate_->didSelectedCity(city_, area);
}
