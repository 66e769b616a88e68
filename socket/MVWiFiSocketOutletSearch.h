// SPDX-License-Identifier: GPL-3.0-or-later
// The search for smart sockets on the phone's Wi-Fi network: the request
// text goes out over UDP every 3 s to the discovery address and port of
// SocketEndpoints (the broadcast address in production), and every socket
// answers with a JSON description of itself.
//
// A searcher is made with its socket bound to a free port, broadcast on and
// receiving. search() clears the list, keeps the completion, and schedules
// the broadcasts (a repeating timer on the main queue, the first after 3 s,
// at most 30) and a stop 90 s later, which holds the searcher until it has
// run. The search ends at the first of: an accepted answer while
// stopOnFound is set (the default), the stop, a send that fails, the socket
// closing, close(), or the searcher's release. Ending it takes the
// completion out of its slot and runs it on the main queue with the sockets
// found, in order of their first answer; a second close() delivers nothing.
// A closed searcher stays closed: a new search needs a new searcher.
//
// An answer counts when it is UTF-8 JSON text of one object whose "token",
// "ip" and "mac" are non-empty texts; the other keys fill the socket record
// by name. With filterMac set only that MAC (letter case aside) is taken. A
// name containing "MorVek" becomes the product's display name. A socket
// already listed (record equality) is not listed again. The datagram's
// sender address is not used.
//
// Socket events arrive on the socket's I/O thread and are handed to the main
// queue before they touch the list or the completion; every member is for
// the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/UdpSocket.h"
#include "socket/MVWiFiSocketOutlet.h"

class MVWiFiSocketOutletSearch final : public platform::UdpSocketDelegate,
                                       public std::enable_shared_from_this<MVWiFiSocketOutletSearch> {
 public:
  using DeviceList = std::vector<std::shared_ptr<MVWiFiSocketOutlet>>;
  using SearchCallback = std::function<void(const DeviceList& devices)>;

  static constexpr std::string_view kRequest = "Search AirM2M IOT Device";
  static constexpr int64_t kSendIntervalMs = 3000;
  static constexpr int64_t kSendTimeoutMs = 3000;
  static constexpr int64_t kSearchTimeMs = 90000;
  static constexpr int64_t kMaxSends = 30;

  // A searcher with its socket bound to port 0, broadcast enabled and
  // receiving (failures there are not reported: its sends then fail).
  static std::shared_ptr<MVWiFiSocketOutletSearch> create();
  // Closes the search.
  ~MVWiFiSocketOutletSearch() override;

  bool stopOnFound() const { return stopOnFound_; }
  void setStopOnFound(bool stopOnFound) { stopOnFound_ = stopOnFound; }
  const std::optional<std::string>& filterMac() const { return filterMac_; }
  void setFilterMac(std::optional<std::string> mac) { filterMac_ = std::move(mac); }
  const SearchCallback& searchCallback() const { return searchCallback_; }
  void setSearchCallback(SearchCallback callback) { searchCallback_ = std::move(callback); }
  const DeviceList& deviceList() const { return deviceList_; }
  const std::shared_ptr<platform::Timer>& sendTimer() const { return sendTimer_; }
  void setSendTimer(std::shared_ptr<platform::Timer> timer) { sendTimer_ = std::move(timer); }
  const std::shared_ptr<platform::UdpSocket>& udpSocket() const { return udpSocket_; }
  void setUdpSocket(std::shared_ptr<platform::UdpSocket> socket) { udpSocket_ = std::move(socket); }
  // Broadcast ticks since search(); also the tag of each send.
  int64_t sendTag() const { return sendTag_; }
  void setSendTag(int64_t tag) { sendTag_ = tag; }

  // Starts the search; `callback` receives the sockets found when it ends.
  void search(SearchCallback callback);
  // One timer tick: the next broadcast, or the end after the 30th.
  void sendSearch();
  // Ends the search: no broadcast and no answer after it; the completion,
  // if still in its slot, runs on the main queue with the list.
  void close();

  // The socket's events (I/O thread): each is handed to the main queue.
  void udpSocketDidReceive(platform::UdpSocket& socket, const Bytes& data, const std::string& host,
                           uint16_t port) override;
  void udpSocketDidNotSend(platform::UdpSocket& socket, int64_t tag, const std::string& error) override;
  void udpSocketDidClose(platform::UdpSocket& socket, const std::string& error) override;

  struct Private {};
  explicit MVWiFiSocketOutletSearch(Private) {}

 private:
  // Main thread: one answer.
  void handleAnswer(const Bytes& data);
  // Hands `fn` to the main queue for this searcher while it lives.
  void onMain(std::function<void(MVWiFiSocketOutletSearch&)> fn);

  bool stopOnFound_ = true;
  std::optional<std::string> filterMac_;
  SearchCallback searchCallback_;
  DeviceList deviceList_;
  std::shared_ptr<platform::Timer> sendTimer_;
  std::shared_ptr<platform::UdpSocket> udpSocket_;
  int64_t sendTag_ = 0;
  bool closed_ = false;
};
