// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SimMapService.h"

#include "platform/MainQueue.h"

namespace platform {

// Records API keys and searches, and passes on the positions, failures and answers it is told to
// give. Position reports go through post(), which drops them if following was stopped or restarted
// in between. Search completions wait in open_ under their index until complete() takes them out
// and queues them.
void SimMapService::registerApiKey(MapComponent component, const std::string& key) { keys_.emplace_back(component, key); }

void SimMapService::startFollowingUser(MapPositionListener listener) {
  ++run_;
  following_ = true;
  listener_ = std::move(listener);
}

void SimMapService::stopFollowingUser() {
  ++run_;
  following_ = false;
  listener_ = {};
}

void SimMapService::post(std::function<void(const MapPositionListener&)> report) {
  std::weak_ptr<SimMapService> weak = weak_from_this();
  const int run = run_;
  mainQueue().async([weak, run, report = std::move(report)] {
    auto self = weak.lock();
    if (!self || !self->following_ || self->run_ != run) return;
    // A copy keeps the callbacks alive if the report itself stops or restarts following.
    const MapPositionListener listener = self->listener_;
    report(listener);
  });
}

void SimMapService::reportPosition(GeoPosition position, bool headingOnly) {
  post([update = UserPositionUpdate{position, headingOnly}](const MapPositionListener& l) {
    if (l.onUpdate) l.onUpdate(update);
  });
}

void SimMapService::reportFailure(MapError error) {
  post([error = std::move(error)](const MapPositionListener& l) {
    if (l.onFailure) l.onFailure(error);
  });
}

void SimMapService::searchAround(const PlaceSearchRequest& request, SearchCompletion completion) {
  // Taken before the push_back, so the size is the index the request is about to get: 0 for the
  // first search.
  open_[searches_.size()] = std::move(completion);
  searches_.push_back(request);
}

void SimMapService::complete(size_t index, std::vector<MapPlace> places, std::optional<MapError> error) {
  auto it = open_.find(index);
  if (it == open_.end()) return;
  SearchCompletion completion = std::move(it->second);
  // Erased before anything is queued, so a second answer to the same index finds nothing.
  open_.erase(it);
  if (!completion) return;
  mainQueue().async([completion = std::move(completion), places = std::move(places), error = std::move(error)] {
    completion(places, error);
  });
}

void SimMapService::answerSearch(size_t index, std::vector<MapPlace> places) {
  complete(index, std::move(places), std::nullopt);
}

void SimMapService::failSearch(size_t index, MapError error) { complete(index, {}, std::move(error)); }

}  // namespace platform
