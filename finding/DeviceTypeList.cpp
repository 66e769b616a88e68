// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/DeviceTypeList.h"

#include "finding/FindingImageNames.h"

// Builds the two sections of the appliance grid as fresh lists on each call, pairing a name key
// and an image with a machine type where there is one. The first section is fixed. The second
// depends on the data language, which decides whether the socket is put ahead of the fixed small
// entries.
std::vector<DeviceTypeEntry> DeviceTypeList::firstSection() {
  return {{platform::textKey("TV"), finding::images::kDeviceTv, 1},
          {platform::textKey("STB/Sat."), finding::images::kDeviceStb, kSetTopBox}};
}

std::vector<DeviceTypeEntry> DeviceTypeList::secondSection(int32_t curLang) {
  std::vector<DeviceTypeEntry> entries;
  // Pushed before the fixed entries are appended, because the order of the list is the order of
  // the section: language 1 gives ten entries with the socket first, language 2 gives nine
  // starting with the air conditioner.
  if (offersSocket(curLang)) entries.push_back({kSocketKey, finding::images::kDeviceSocket, std::nullopt});
  const std::vector<DeviceTypeEntry> types = {{platform::textKey("Air Cond"), finding::images::kDeviceAirCondition, 2},
                                              {platform::textKey("Projector"), finding::images::kDeviceProjector, 4},
                                              {platform::textKey("OTT Box"), finding::images::kDeviceBox, 11},
                                              {platform::textKey("DVD"), finding::images::kDeviceDvd, 6},
                                              {platform::textKey("Amplifier"), finding::images::kDeviceAmplifier, 9},
                                              {platform::textKey("Camera"), finding::images::kDeviceSlr, 7},
                                              {platform::textKey("Fan"), finding::images::kDeviceFan, 3},
                                              {platform::textKey("IR Switch"), finding::images::kDeviceLight, 8},
                                              {kDiyKey, finding::images::kDeviceDiy, std::nullopt}};
  entries.insert(entries.end(), types.begin(), types.end());
  return entries;
}
