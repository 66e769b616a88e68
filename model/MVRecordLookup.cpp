// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVRecordLookup.h"

#include <mutex>

#include "account/MVUser.h"
#include "model/MVBrand.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVKeyInfo.h"
#include "model/MVKeyPosition.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"

namespace {

// Routes each record lookup to whichever store the registered provider answers at that moment. A
// free function in `mvlookup` hands a lambda to `withStore`, which asks `current()` for the store
// and runs the lambda on it, or returns the fallback. The provider sits in one process-wide slot
// whose mutex guards both its replacement and its copying, but is not held while the provider or a
// store method runs.
struct ProviderSlot {
  std::mutex mutex;
  MVRecordLookup::Provider provider;
};

ProviderSlot& slot() {
  // Never deleted, so a lookup made from a static destructor at exit still finds a live mutex.
  static ProviderSlot* instance = new ProviderSlot();  // lives for the whole process
  return *instance;
}

// Runs `call` on the current store; `fallback` when there is none or the call throws.
template <class R, class F>
R withStore(F call, R fallback) {
  // The store call sits inside the try as well, so an exception from a store method becomes the
  // fallback.
  try {
    MVRecordLookup* store = MVRecordLookup::current();
    if (store == nullptr) return fallback;
    return call(*store);
  } catch (...) {
    return fallback;
  }
}

}  // namespace

void MVRecordLookup::setProvider(Provider provider) {
  ProviderSlot& s = slot();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A lookup that has already copied the old provider still finishes with it; later ones see the
  // new one.
  s.provider = std::move(provider);
}

MVRecordLookup* MVRecordLookup::current() {
  Provider provider;
  {
    ProviderSlot& s = slot();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Copied so the lock ends before the call: a provider that itself does a lookup or calls
    // `setProvider` would otherwise deadlock on this non-recursive mutex.
    provider = s.provider;
  }
  // Calling an empty `std::function` would throw, so the unregistered case is answered first.
  if (!provider) return nullptr;
  try {
    return provider();
  } catch (...) {
    return nullptr;
  }
}

namespace mvlookup {

std::shared_ptr<MVMachine> getMachineByMachineID(const std::string& machineId) {
  return withStore<std::shared_ptr<MVMachine>>([&](MVRecordLookup& s) { return s.getMachineByMachineID(machineId); },
                                               nullptr);
}

std::shared_ptr<MVUser> getUserByID(const std::string& userId) {
  return withStore<std::shared_ptr<MVUser>>([&](MVRecordLookup& s) { return s.getUserByID(userId); }, nullptr);
}

std::vector<std::shared_ptr<MVIrKey>> getKeysByCtrlID(const std::string& remoteId) {
  // The fallback `{}` is an empty vector, so callers can't tell a failed lookup from a remote
  // without keys.
  return withStore<std::vector<std::shared_ptr<MVIrKey>>>(
      [&](MVRecordLookup& s) { return s.getKeysByCtrlID(remoteId); }, {});
}

std::vector<std::shared_ptr<MVInfrared>> getKeyInfraredsByKeyID(const std::string& keyId) {
  return withStore<std::vector<std::shared_ptr<MVInfrared>>>(
      [&](MVRecordLookup& s) { return s.getKeyInfraredsByKeyID(keyId); }, {});
}

std::shared_ptr<MVKeyPosition> getKeyPositionByKeyID(const std::string& keyId) {
  return withStore<std::shared_ptr<MVKeyPosition>>(
      [&](MVRecordLookup& s) { return s.getKeyPositionByKeyID(keyId); }, nullptr);
}

std::shared_ptr<MVBrand> getBrandByNumber(const std::string& brandNumber) {
  return withStore<std::shared_ptr<MVBrand>>([&](MVRecordLookup& s) { return s.getBrandByNumber(brandNumber); },
                                             nullptr);
}

std::shared_ptr<MVKeyInfo> getKeyInfo(int32_t keyType) {
  return withStore<std::shared_ptr<MVKeyInfo>>([&](MVRecordLookup& s) { return s.getKeyInfo(keyType); }, nullptr);
}

std::vector<std::shared_ptr<MVRemote>> getRemotesBySceneID(const std::string& sceneId) {
  return withStore<std::vector<std::shared_ptr<MVRemote>>>(
      [&](MVRecordLookup& s) { return s.getRemotesBySceneID(sceneId); }, {});
}

bool updateRemote(const std::string& remoteId, const std::string& column, const std::string& value) {
  // False covers a missing store, an exception and a refused update alike.
  return withStore<bool>([&](MVRecordLookup& s) { return s.updateRemote(remoteId, column, value); }, false);
}

std::shared_ptr<MVUser> curUser() {
  return withStore<std::shared_ptr<MVUser>>([](MVRecordLookup& s) { return s.curUser(); }, nullptr);
}

int32_t curLang() {
  // -1 matches none of the listed language codes, so it falls under the other values, English.
  return withStore<int32_t>([](MVRecordLookup& s) { return s.curLang(); }, -1);
}

}  // namespace mvlookup
