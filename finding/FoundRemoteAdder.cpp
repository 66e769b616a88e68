// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/FoundRemoteAdder.h"

#include "model/MVRemoteUtil.h"
#include "platform/MVStringUtil.h"
#include "store/MVDataManager.h"

bool FoundRemoteAdder::store(const std::shared_ptr<MVRemote>& remote) {
  if (!remote) return false;
  remote->_ctr_source_type = 1;
  return MVDataManager::sharedManager()->saveCompletedRemote(remote);
}

bool FoundRemoteAdder::needsModelName(const std::shared_ptr<MVRemote>& remote) {
  if (!remote) return false;
  // A remote that came without a machine gets a blank one without an id,
  // which cannot be stored again: there is no name to ask for.
  const auto machine = remote->machine();
  return machine->_id && !machine->_id->empty() && MVRemoteUtil::isGeneratedModelName(machine->_serialnumber);
}

void FoundRemoteAdder::nameModel(const std::shared_ptr<MVRemote>& remote, const std::string& text) {
  if (!remote) return;
  std::string name = mvstring::trim(text);
  if (name.empty()) name = kDefaultModelName;
  remote->machine()->_serialnumber = std::move(name);
}

bool FoundRemoteAdder::setModelName(const std::shared_ptr<MVRemote>& remote, const std::string& text) {
  if (!remote || !remote->machine()) return false;
  const auto former = remote->machine()->_serialnumber;
  nameModel(remote, text);
  if (MVDataManager::sharedManager()->updateMachine(remote->machine())) return true;
  remote->machine()->_serialnumber = former;
  return false;
}

namespace {

// Links (or stores and links) the remote and, without a usable emitter,
// lists it as untested, in one transaction: a list that cannot be written
// fails the add (lastWriteFault() says why), and a rolled back add takes the
// id off the list again.
bool linkMarked(const std::shared_ptr<MVRemote>& remote, bool mark, bool storeToo) {
  auto store = MVDataManager::sharedManager();
  return store->runInTransaction([&] {
    const bool done = storeToo ? store->saveRemoteInScene(remote, store->curScene())
                               : store->addRemoteToScene(remote, store->curScene());
    if (!done) return false;
    if (!mark || store->alertNotAudioRemote(remote->_id)) return true;
    if (!store->addNotAudioRemoteIds(remote->_id)) return false;
    store->onRollback([store, id = remote->_id] {
      if (!store->removeNotAudioRemote(id)) {
        // Silence is right: an undo after a failed write that is said already.
      }
    });
    return true;
  });
}

}  // namespace

bool FoundRemoteAdder::storeAndLink(const std::shared_ptr<MVRemote>& remote, bool untestedMark) {
  if (!remote) return false;
  remote->_ctr_source_type = 1;
  return linkMarked(remote, untestedMark && !usableEmitter(), true);
}

bool FoundRemoteAdder::link(const std::shared_ptr<MVRemote>& remote) {
  if (!remote) return false;
  return linkMarked(remote, !usableEmitter(), false);
}

bool FoundRemoteAdder::addToCurrentScene(const std::shared_ptr<MVRemote>& remote) {
  if (!remote) return false;
  return linkMarked(remote, false, false);
}

std::shared_ptr<MVRemote> FoundRemoteAdder::findInCurrentScene(const std::string& remoteId) {
  for (const auto& item : MVDataManager::sharedManager()->remoteList()) {
    auto remote = std::dynamic_pointer_cast<MVRemote>(item);
    if (remote && remote->_id && MVRemoteUtil::equalsIgnoringCase(*remote->_id, remoteId)) return remote;
  }
  return nullptr;
}

bool FoundRemoteAdder::replaceUntested(const std::shared_ptr<MVRemote>& untested, const std::string& foundId) {
  if (!untested) return true;
  auto store = MVDataManager::sharedManager();
  return store->runInTransaction([&] {
    const auto id = untested->_id;
    if (store->alertNotAudioRemote(id)) {
      if (!store->removeNotAudioRemote(id)) return false;
      store->onRollback([store, id] {
        if (!store->addNotAudioRemoteIds(id)) {
          // Silence is right: an undo after a failed write that is said already.
        }
      });
    }
    return MVRemoteUtil::equalsIgnoringCase(id.value_or(std::string()), foundId) ||
           store->removeRemoteFromScene(untested, store->curScene());
  });
}

bool FoundRemoteAdder::usableEmitter() { return MVDataManager::sharedManager()->isConnected(); }
