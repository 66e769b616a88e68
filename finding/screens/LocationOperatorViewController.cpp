// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/LocationOperatorViewController.h"

LocationOperatorViewController::LocationOperatorViewController() = default;
LocationOperatorViewController::~LocationOperatorViewController() = default;
void LocationOperatorViewController::loadView() { ui::ViewController::loadView(); }
void LocationOperatorViewController::viewDidLoad() { ui::ViewController::viewDidLoad(); }
void LocationOperatorViewController::viewDidAppear(bool animated) { ui::ViewController::viewDidAppear(animated); }
void LocationOperatorViewController::startLocation() {}
void LocationOperatorViewController::tryAgainAction() {}
