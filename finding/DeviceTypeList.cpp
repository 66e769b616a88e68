// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/DeviceTypeList.h"

#include "finding/FindingImageNames.h"

std::vector<DeviceTypeEntry> DeviceTypeList::firstSection() {
  return {{"TV", finding::images::kDeviceTv, 1}, {"STB/Sat.", finding::images::kDeviceStb, kSetTopBox}};
}

std::vector<DeviceTypeEntry> DeviceTypeList::secondSection(int32_t curLang) {
  std::vector<DeviceTypeEntry> entries;
  if (offersSocket(curLang)) entries.push_back({kSocketKey, finding::images::kDeviceSocket, std::nullopt});
  const std::vector<DeviceTypeEntry> types = {
      {"Air Cond", finding::images::kDeviceAirCondition, 2}, {"Projector", finding::images::kDeviceProjector, 4},
      {"OTT Box", finding::images::kDeviceBox, 11},          {"DVD", finding::images::kDeviceDvd, 6},
      {"Amplifier", finding::images::kDeviceAmplifier, 9},   {"Camera", finding::images::kDeviceSlr, 7},
      {"Fan", finding::images::kDeviceFan, 3},               {"IR Switch", finding::images::kDeviceLight, 8},
      {kDiyKey, finding::images::kDeviceDiy, std::nullopt}};
  entries.insert(entries.end(), types.begin(), types.end());
  return entries;
}
