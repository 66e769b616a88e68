// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletSearch.h"

#include <algorithm>
#include <utility>

#include "model/MVModel.h"
#include "model/MVRemoteUtil.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/SocketEndpoints.h"

namespace {

// A member that is a non-empty text.
bool hasText(const Json& object, const char* key) {
  // get_ref() is reached only after the is_string() test, as it throws on another type; null or a
  // number under the key counts as no text.
  auto it = object.find(key);
  return it != object.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// The socket gets its delegate only once the shared pointer exists, which a constructor could not
// hand out, and before beginReceiving(), so that the first datagram already has a receiver.
std::shared_ptr<MVWiFiSocketOutletSearch> MVWiFiSocketOutletSearch::create() {
  auto searcher = std::make_shared<MVWiFiSocketOutletSearch>(Private{});
  searcher->udpSocket_ = platform::makeUdpSocket();
  searcher->udpSocket_->setDelegate(searcher);
  searcher->udpSocket_->bind(0);
  searcher->udpSocket_->enableBroadcast(true);
  searcher->udpSocket_->beginReceiving();
  return searcher;
}

MVWiFiSocketOutletSearch::~MVWiFiSocketOutletSearch() { close(); }

void MVWiFiSocketOutletSearch::search(SearchCallback callback) {
  deviceList_.clear();
  searchCallback_ = std::move(callback);
  sendTag_ = 0;
  // A search started again replaces the broadcasts of the earlier one.
  if (sendTimer_) sendTimer_->invalidate();
  std::weak_ptr<MVWiFiSocketOutletSearch> weak = weak_from_this();
  // The searcher owns this timer, so the tick holds it weakly; a strong hold would form a cycle
  // and keep both alive.
  sendTimer_ = platform::Timer::schedule(platform::mainQueue(), kSendIntervalMs, true, [weak] {
    if (auto self = weak.lock()) self->sendSearch();
  });
  platform::mainQueue().after(kSearchTimeMs, [self = shared_from_this()] { self->close(); });
}

void MVWiFiSocketOutletSearch::sendSearch() {
  // The count is compared before it goes up: ticks that find 0 to 29 send with tags 1 to 30, and a
  // 31st would find 30 and end the search.
  if (sendTag_++ >= kMaxSends) {
    close();
    return;
  }
  if (!udpSocket_) return;
  const SocketEndpoints endpoints = SocketEndpoints::current();
  udpSocket_->send(Bytes(kRequest.begin(), kRequest.end()), endpoints.discoveryHost,
                   static_cast<uint16_t>(endpoints.discoveryPort), kSendTimeoutMs, sendTag_);
}

void MVWiFiSocketOutletSearch::close() {
  // Set first: answers already handed to the main queue still run after this, and handleAnswer()
  // drops them by this flag.
  closed_ = true;
  if (sendTimer_) sendTimer_->invalidate();
  if (udpSocket_) {
    // Without a delegate the close below is not reported back to this searcher.
    udpSocket_->setDelegate({});
    udpSocket_->close();
  }
  // The slot is emptied before delivery, so a second close() finds nothing to run. The list is
  // copied into the queued call, which therefore needs no living searcher; the destructor ends a
  // search this way too.
  SearchCallback callback = std::move(searchCallback_);
  searchCallback_ = nullptr;
  if (callback)
    platform::sharedMainQueue()->async([callback = std::move(callback), devices = deviceList_] { callback(devices); });
}

void MVWiFiSocketOutletSearch::onMain(std::function<void(MVWiFiSocketOutletSearch&)> fn) {
  std::weak_ptr<MVWiFiSocketOutletSearch> weak = weak_from_this();
  platform::sharedMainQueue()->async([weak, fn = std::move(fn)] {
    if (auto self = weak.lock()) fn(*self);
  });
}

void MVWiFiSocketOutletSearch::udpSocketDidReceive(platform::UdpSocket&, const Bytes& data, const std::string&,
                                                   uint16_t) {
  onMain([data](MVWiFiSocketOutletSearch& self) { self.handleAnswer(data); });
}

void MVWiFiSocketOutletSearch::udpSocketDidNotSend(platform::UdpSocket&, int64_t, const std::string&) {
  onMain([](MVWiFiSocketOutletSearch& self) { self.close(); });
}

void MVWiFiSocketOutletSearch::udpSocketDidClose(platform::UdpSocket&, const std::string&) {
  onMain([](MVWiFiSocketOutletSearch& self) { self.close(); });
}

void MVWiFiSocketOutletSearch::handleAnswer(const Bytes& data) {
  if (closed_) return;
  const auto value = MVModel::jsonDecodeData(data);
  if (!value || !value->is_object()) return;
  // Only texts count for the three keys; the record's own conversion would
  // turn a number into text.
  if (!hasText(*value, "token") || !hasText(*value, "ip") || !hasText(*value, "mac")) return;
  auto device = MVWiFiSocketOutlet::objectWithDictionary(*value);
  // Checked again after the conversion: the record's fields are optional, and the filter below
  // dereferences _mac.
  if (!nonEmpty(device->_token) || !nonEmpty(device->_ip) || !nonEmpty(device->_mac)) return;
  if (filterMac_ && !MVRemoteUtil::equalsIgnoringCase(*filterMac_, *device->_mac)) return;
  // Renamed before the comparison, so that a repeated answer is compared under the same name as
  // the entry already listed.
  if (device->_name && device->_name->find("MorVek") != std::string::npos)
    device->_name = std::string(MVWiFiSocketOutletResponseUtil::kProductName);
  const bool listed = std::any_of(deviceList_.begin(), deviceList_.end(),
                                  [&](const auto& known) { return known->isEqualTo(*device); });
  if (!listed) deviceList_.push_back(device);
  if (stopOnFound_) close();
}
