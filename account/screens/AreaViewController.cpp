// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/AreaViewController.h"

// Lists the districts of the city set beforehand, asking the server with that city's id, or with
// none if no city was set, and hands the chosen district to the delegate, if any.
AreaViewController::AreaViewController() : RegionPickerViewController(kTitle, kCellIdentifier, kFailureToast) {}

void AreaViewController::sendRequest(Answer answer) {
  MVDoVavClient::sharedClient().getAllArea(city_ ? city_->_cityID : std::nullopt, std::move(answer));
}

std::string AreaViewController::nameOf(const MVTaskArea& area) const { return area._area.value_or(std::string()); }

void AreaViewController::didSelect(const std::shared_ptr<MVTaskArea>& area) {
  if (delegate_) delegate_->didSelectedArea(area);
}
