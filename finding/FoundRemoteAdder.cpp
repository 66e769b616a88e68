// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/FoundRemoteAdder.h"

void FoundRemoteAdder::store(const std::shared_ptr<MVRemote>&) {}
bool FoundRemoteAdder::needsModelName(const std::shared_ptr<MVRemote>&) { return false; }
void FoundRemoteAdder::setModelName(const std::shared_ptr<MVRemote>&, const std::string&) {}
void FoundRemoteAdder::link(const std::shared_ptr<MVRemote>&) {}
std::shared_ptr<MVRemote> FoundRemoteAdder::findInCurrentScene(const std::string&) { return nullptr; }
void FoundRemoteAdder::replaceUntested(const std::shared_ptr<MVRemote>&, const std::string&) {}
bool FoundRemoteAdder::usableEmitter() { return false; }
