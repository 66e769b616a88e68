// SPDX-License-Identifier: GPL-3.0-or-later
// How records reach the central store: the lookups they need to load their
// children lazily, the one update a remote makes on itself, and the session
// facts (current user, content language).
//
// The store implements MVRecordLookup and registers a provider function; the
// provider is called on every lookup, so the store may check (and reopen) its
// databases each time. Tests register a fake. With no provider registered, or
// a provider answering nullptr, every lookup answers nothing, `updateRemote`
// answers false and `curLang` answers -1.
//
// Records call the free functions in namespace `mvlookup`; they never throw,
// whatever the store does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MVMachine;
class MVUser;
class MVIrKey;
class MVInfrared;
class MVKeyPosition;
class MVBrand;
class MVKeyInfo;
class MVRemote;

class MVRecordLookup {
 public:
  virtual ~MVRecordLookup() = default;

  virtual std::shared_ptr<MVMachine> getMachineByMachineID(const std::string& machineId) = 0;
  virtual std::shared_ptr<MVUser> getUserByID(const std::string& userId) = 0;
  // The remote's keys; empty when it has none.
  virtual std::vector<std::shared_ptr<MVIrKey>> getKeysByCtrlID(const std::string& remoteId) = 0;
  // The key's codes in send order (priority ascending); empty when none.
  virtual std::vector<std::shared_ptr<MVInfrared>> getKeyInfraredsByKeyID(const std::string& keyId) = 0;
  // The key's first-screen portrait position, or nullptr.
  virtual std::shared_ptr<MVKeyPosition> getKeyPositionByKeyID(const std::string& keyId) = 0;
  virtual std::shared_ptr<MVBrand> getBrandByNumber(const std::string& brandNumber) = 0;
  virtual std::shared_ptr<MVKeyInfo> getKeyInfo(int32_t keyType) = 0;
  virtual std::vector<std::shared_ptr<MVRemote>> getRemotesBySceneID(const std::string& sceneId) = 0;
  // Sets one column of one stored remote; true on success.
  [[nodiscard]] virtual bool updateRemote(const std::string& remoteId, const std::string& column, const std::string& value) = 0;
  // The logged-in user, or nullptr.
  virtual std::shared_ptr<MVUser> curUser() = 0;
  // Content language: 0 simplified Chinese, 1 traditional Chinese, 4 Japanese, other values English.
  virtual int32_t curLang() = 0;

  // The function that answers the store to use; an empty function unregisters.
  using Provider = std::function<MVRecordLookup*()>;
  static void setProvider(Provider provider);
  // The provider's answer, or nullptr when none is registered.
  static MVRecordLookup* current();
};

namespace mvlookup {

std::shared_ptr<MVMachine> getMachineByMachineID(const std::string& machineId);
std::shared_ptr<MVUser> getUserByID(const std::string& userId);
std::vector<std::shared_ptr<MVIrKey>> getKeysByCtrlID(const std::string& remoteId);
std::vector<std::shared_ptr<MVInfrared>> getKeyInfraredsByKeyID(const std::string& keyId);
std::shared_ptr<MVKeyPosition> getKeyPositionByKeyID(const std::string& keyId);
std::shared_ptr<MVBrand> getBrandByNumber(const std::string& brandNumber);
std::shared_ptr<MVKeyInfo> getKeyInfo(int32_t keyType);
std::vector<std::shared_ptr<MVRemote>> getRemotesBySceneID(const std::string& sceneId);
[[nodiscard]] bool updateRemote(const std::string& remoteId, const std::string& column, const std::string& value);
std::shared_ptr<MVUser> curUser();
int32_t curLang();

}  // namespace mvlookup
