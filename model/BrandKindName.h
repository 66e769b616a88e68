// SPDX-License-Identifier: GPL-3.0-or-later
// The shown name of an appliance: its brand and its kind in the order of the
// current language.
#pragma once

#include <memory>
#include <string>

class MVBrand;

namespace mvnames {

// "Samsung TV", "Télé Samsung": the current table's pattern of brand and the
// shown kind `kindName`. The pseudo-brand "Other" reads as the language says
// an appliance of an unnamed maker ("Other Air Cond", "Klima (Sonstige)"). No
// brand: its name is empty.
std::string brandKindName(const std::shared_ptr<MVBrand>& brand, const std::string& kindName);

}  // namespace mvnames
