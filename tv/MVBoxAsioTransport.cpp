// SPDX-License-Identifier: GPL-3.0-or-later
// The set-top box service's transport over the platform's asio sockets.
#include <map>
#include <mutex>

#include "platform/MainQueue.h"
#include "platform/TcpSocket.h"
#include "platform/UdpSocket.h"
#include "tv/MVBoxTransport.h"

namespace {

// Carries the box service's TCP connections, its answer listener and its UDP datagrams, and hides
// the sockets behind numeric ids. Connections made by connect or taken by the listener both pass
// through adopt, which assigns the id and installs handlers that forward to the sink. Handlers
// hold the transport weakly, so a callback arriving after its end does nothing. Event datagrams
// come in on another thread and are moved to the main queue before the sink sees them.
class AsioBoxTransport final : public MVBoxTransport,
                               public platform::UdpSocketDelegate,
                               public std::enable_shared_from_this<AsioBoxTransport> {
 public:
  explicit AsioBoxTransport(std::string localAddress) : localAddress_(std::move(localAddress)) {}

  ~AsioBoxTransport() override {
    for (auto& [id, conn] : connections_) conn->close();
    if (listener_) listener_->close();
    // Either socket may be missing, since both are created on first use.
    for (auto* socket : {events_.get(), sender_.get()})
      if (socket) socket->setDelegate({});
  }

  void setSink(std::weak_ptr<Sink> sink) override { sink_ = std::move(sink); }

  ConnId connect(const std::string& host, uint16_t port, const std::string& localAddress) override {
    auto conn = platform::makeTcpConnection();
    // The handlers are in place before the connection attempt starts, so its outcome cannot be
    // missed.
    const ConnId id = adopt(conn);
    conn->connect(host, port, localAddress);
    return id;
  }

  void write(ConnId id, const Bytes& data) override {
    // An id that was closed or never existed is ignored, so callers may still write or read after
    // the other side has gone.
    if (auto conn = find(id)) conn->write(data);
  }
  void readExactly(ConnId id, size_t count) override {
    if (auto conn = find(id)) conn->readExactly(count);
  }
  void readSome(ConnId id, size_t maxCount) override {
    if (auto conn = find(id)) conn->readSome(maxCount);
  }
  void close(ConnId id) override {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    it->second->close();
    connections_.erase(it);
  }
  bool isConnected(ConnId id) const override {
    auto it = connections_.find(id);
    return it != connections_.end() && it->second->isConnected();
  }

  bool listen(const std::string& address, uint16_t port) override {
    // The listener and its accept handler are made once and reused; each call closes the previous
    // listening port before opening the next.
    if (!listener_) {
      listener_ = platform::makeTcpListener();
      std::weak_ptr<AsioBoxTransport> weak = weak_from_this();
      listener_->setAcceptHandler([weak](std::shared_ptr<platform::TcpConnection> conn, const std::string& peer) {
        auto self = weak.lock();
        if (!self) return;
        // Adopted before the sink is told, because the sink may at once read from or close this
        // id.
        const ConnId id = self->adopt(conn);
        if (auto sink = self->sink_.lock()) sink->transportAccepted(id, peer);
      });
    }
    listener_->close();
    return listener_->listen(port, address.empty() ? "0.0.0.0" : address);
  }
  void stopListening() override {
    if (listener_) listener_->close();
  }

  bool bindEvents(const std::string& address, uint16_t port) override {
    if (!events_) {
      events_ = platform::makeUdpSocket();
      // shared_from_this needs a shared_ptr that already owns the object, so this cannot be moved
      // into the constructor.
      events_->setDelegate(std::static_pointer_cast<platform::UdpSocketDelegate>(shared_from_this()));
    }
    return events_->bind(port, address.empty() ? "0.0.0.0" : address) && events_->beginReceiving();
  }

  void sendDatagram(const Bytes& data, const std::string& host, uint16_t port, int64_t timeoutMs) override {
    if (!sender_) {
      sender_ = platform::makeUdpSocket();
      // Port 0 lets the system pick a free one. Broadcast is enabled because a datagram's target
      // may be a broadcast address.
      sender_->bind(0, localAddress_.empty() ? "0.0.0.0" : localAddress_);
      sender_->enableBroadcast(true);
    }
    sender_->send(data, host, port, timeoutMs, 0);
  }

  // Arrives on the event socket's I/O thread.
  void udpSocketDidReceive(platform::UdpSocket& socket, const Bytes& data, const std::string& host,
                           uint16_t) override {
    // Only datagrams of the event socket are events.
    if (&socket != events_.get()) return;
    std::weak_ptr<AsioBoxTransport> weak = weak_from_this();
    // The data and host are copied into the task, as the references end with this call. Both weak
    // pointers are tried only when the task runs, by when either object may be gone.
    platform::mainQueue().async([weak, data, host] {
      if (auto self = weak.lock())
        if (auto sink = self->sink_.lock()) sink->transportDatagram(data, host);
    });
  }

 private:
  ConnId adopt(const std::shared_ptr<platform::TcpConnection>& conn) {
    // Ids start at 1 and are not reused, so a late callback cannot be mistaken for a newer
    // connection, and 0 stays free to mean "no connection".
    const ConnId id = ++lastId_;
    connections_[id] = conn;
    std::weak_ptr<AsioBoxTransport> weak = weak_from_this();
    platform::TcpConnection::Handlers handlers;
    handlers.connected = [weak, id] {
      if (auto self = weak.lock())
        if (auto sink = self->sink_.lock()) sink->transportConnected(id);
    };
    handlers.received = [weak, id](const Bytes& data) {
      if (auto self = weak.lock())
        if (auto sink = self->sink_.lock()) sink->transportReceived(id, data);
    };
    handlers.closed = [weak, id](const std::string&) {
      auto self = weak.lock();
      if (!self) return;
      // Removed before the sink is told, so inside transportClosed the id already counts as not
      // connected.
      self->connections_.erase(id);
      if (auto sink = self->sink_.lock()) sink->transportClosed(id);
    };
    conn->setHandlers(std::move(handlers));
    return id;
  }

  std::shared_ptr<platform::TcpConnection> find(ConnId id) const {
    auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second;
  }

  std::string localAddress_;
  // Weak, because the service owns the transport and a strong pointer back would keep both alive
  // for ever.
  std::weak_ptr<Sink> sink_;
  ConnId lastId_ = 0;
  std::map<ConnId, std::shared_ptr<platform::TcpConnection>> connections_;
  std::shared_ptr<platform::TcpListener> listener_;
  std::shared_ptr<platform::UdpSocket> events_;
  std::shared_ptr<platform::UdpSocket> sender_;
};

}  // namespace

std::shared_ptr<MVBoxTransport> makeAsioBoxTransport(const std::string& localAddress) {
  // Ownership by a shared_ptr is required here: without it weak_from_this gives empty pointers and
  // no event reaches the sink.
  return std::make_shared<AsioBoxTransport>(localAddress);
}
