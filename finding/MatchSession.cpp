// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/MatchSession.h"

std::shared_ptr<MatchSession> MatchSession::create(std::shared_ptr<FindingRequests> requests) {
  return std::make_shared<MatchSession>(std::move(requests));
}

MatchSession::MatchSession(std::shared_ptr<FindingRequests> requests) : requests_(std::move(requests)) {}

bool MatchSession::useExactMatch(int32_t machineType) {
  switch (machineType) {
    case 1: case 3: case 4: case 5: case 6: case 9: case 10: case 11:
      return true;
    default:
      return false;
  }
}

std::string MatchSession::getCurrentUserId() { return {}; }
void MatchSession::start() {}
void MatchSession::stop() {}
void MatchSession::keyPressed() {}
void MatchSession::keyWorked() {}
void MatchSession::keyFailed() {}
void MatchSession::downloadPressed() {}
void MatchSession::allKeysWorkAnswered(bool) {}
void MatchSession::modelNameEntered(const std::string&) {}
std::string MatchSession::titleText() const { return {}; }
std::string MatchSession::handOverText() const { return {}; }
