// SPDX-License-Identifier: GPL-3.0-or-later
// Sending codes and keying in channel numbers.
#include <algorithm>

#include "emitters/MVAudioIrDevice.h"
#include "model/MVRemoteUtil.h"
#include "store/MVDataManager.h"
#include "store/MVRemoteHelper.h"

namespace {

// The codes of a channel number's digit keys on `remote`, most significant
// digit first. 0 and negative numbers have no digits.
std::vector<std::shared_ptr<MVInfrared>> channelCodes(const std::shared_ptr<MVRemote>& remote, int64_t number) {
  std::vector<std::shared_ptr<MVInfrared>> codes;
  if (!remote || number <= 0) return codes;
  std::vector<int64_t> digits;
  // Digits come off least significant first: 305 yields 5, 0, 3, and the reverse below restores 3,
  // 0, 5.
  for (int64_t n = number; n != 0; n /= 10) digits.push_back(n % 10);
  std::reverse(digits.begin(), digits.end());
  const auto keys = remote->keys();
  MVRemoteHelper* helper = MVRemoteUtil::getRemoteHelper();
  for (int64_t digit : digits) {
    auto key = MVDataManager::findNumKey(digit, keys);
    if (!key) continue;  // a missing digit key is skipped, the others still go
    // The helper may flip the remote's toggle mark on each call, so digits must be fetched in
    // sending order. A number such as 55 can get two different halves of the same key's codes.
    auto part = helper->fetchRemoteInfrared(remote, key);
    if (part) codes.insert(codes.end(), part->begin(), part->end());
  }
  return codes;
}

}  // namespace

bool MVDataManager::isConnected() const {
  if (isEarphone) return false;
  auto current = device();
  return current && current->isConnected();
}

void MVDataManager::sendSignals(const std::optional<List<MVInfrared>>& codes) {
  try {
    // A missing sender or earphone mode drops the codes silently, and exceptions are swallowed
    // too, so callers can't tell whether anything went out.
    if (isEarphone || !codes || !irSender_) return;
    irSender_->sendSignals(*codes);
  } catch (...) {
  }
}

void MVDataManager::sendSignalsByKeyID(const std::optional<std::string>& keyId) {
  if (!keyId) return;
  sendSignals(getKeyInfraredsByKeyID(*keyId));
}

void MVDataManager::updateWexoVolume(int64_t volume) {
  const int64_t v = std::clamp<int64_t>(volume, 0, 100);
  if (auto dongle = MVAudioIrDevice::getDevice()) dongle->setDeviceVolume(static_cast<int32_t>(v));
}

void MVDataManager::updateMacroKeyInterval(int64_t milliseconds) {
  // Negative values become 0 before the cast, because -1 as an unsigned number would be an
  // enormous interval.
  if (irSender_) irSender_->setInterval(static_cast<uint64_t>(std::max<int64_t>(milliseconds, 0)));
}

MVDataManager::Ptr<MVIrKey> MVDataManager::findNumKey(int64_t digit, const std::optional<List<MVIrKey>>& keys) {
  if (!keys) return nullptr;
  for (const auto& key : *keys) {
    // Digit keys carry the digit itself as their key type, so digit 7 matches _keyType 7. The
    // first match wins.
    if (key && key->_keyType == digit) return key;
  }
  return nullptr;
}

int64_t MVDataManager::switchChannelByChannelNum(int64_t number) {
  try {
    // If the current remote is null or not an MVRemote, the cast gives null and channelCodes
    // returns an empty list.
    auto codes = channelCodes(std::dynamic_pointer_cast<MVRemote>(curRemote_), number);
    sendSignals(codes);
  } catch (...) {
  }
  // The number comes back even when no code was found or sending threw, so it is no proof of
  // success.
  return number;
}

int64_t MVDataManager::switchChannelByChannelID(int64_t channelId) {
  auto config = providerConfig();
  // Result -1 means no provider configuration; -2 means no channel list or no usable entry.
  // Otherwise the channel number is returned.
  if (!config) return -1;
  if (!config->_channelNums) return -2;
  for (const auto& entry : *config->_channelNums) {
    // A number below 1 (an emptied box) is no number: nothing to key in.
    if (entry && entry->_channel_id == channelId && entry->_num >= 1) return switchChannelByChannelNum(entry->_num);
  }
  return -2;
}

void MVDataManager::changeChannel(int64_t number) {
  try {
    auto config = selectedUserProviderConfig();
    if (!config) return;
    // The remote held by the configuration takes precedence, and the lookup by id is the fallback.
    // Unlike switchChannelByChannelNum, this ignores curRemote_.
    auto remote = config->_remote ? config->_remote : getRemote(config->_remote_id);
    if (!remote) return;
    sendSignals(channelCodes(remote, number));
  } catch (...) {
  }
}
