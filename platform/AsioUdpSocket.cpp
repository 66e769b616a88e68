// SPDX-License-Identifier: GPL-3.0-or-later
// The UDP socket on asio: one io_context and one I/O thread per socket. Every
// operation on the asio socket runs on that thread; the synchronous calls
// (bind, broadcast, receiving, close) are handed to it and waited for.
#include <asio.hpp>
#include <array>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/UdpSocket.h"

namespace platform {

namespace {

// Errors after which receiving goes on: the socket itself is still usable.
bool transientReceiveError(const asio::error_code& ec) {
  // A refusal can stem from an earlier send: the ICMP answer to it may surface as an error of the
  // next receive.
  return ec == asio::error::connection_refused || ec == asio::error::connection_reset ||
         ec == asio::error::host_unreachable || ec == asio::error::network_unreachable ||
         ec == asio::error::interrupted || ec == asio::error::try_again || ec == asio::error::would_block ||
         ec == asio::error::message_size;
}

// The state of one socket, in two groups: fields touched only on the I/O thread need no lock,
// those shared with callers are guarded by `mutex`. Callbacks capture a plain `this`, which holds
// because the I/O thread keeps a shared_ptr until run() has returned.
struct Impl {
  // One datagram on its way out; done once reported.
  struct SendOp {
    SendOp(asio::io_context& io, int64_t tag) : tag(tag), timer(io) {}
    int64_t tag;
    asio::steady_timer timer;
    bool done = false;
  };

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  asio::ip::udp::socket socket{io};
  std::thread::id ioThread;

  // I/O thread only.
  bool closed = false;
  // Stays true once set, so repeated beginReceiving() calls start a single receive loop.
  bool receiving = false;
  // Large enough for any UDP datagram, whose length field is 16 bits. Together with `from` it is
  // reused by the next receive, so only one may be outstanding.
  std::array<uint8_t, 65536> buffer{};
  asio::ip::udp::endpoint from;
  // Sends not yet reported; closing reports them as not sent.
  std::set<std::shared_ptr<SendOp>> pending;

  // Shared with the callers' threads.
  mutable std::mutex mutex;
  std::weak_ptr<UdpSocketDelegate> delegate;
  // Null once destruction begins, which stops notify() from passing on a dying socket.
  UdpSocket* owner = nullptr;
  // A copy of `closed` that other threads can read under the lock.
  bool closedFlag = false;
  bool reuseAddress = false;
  uint16_t port = 0;

  bool onIoThread() const { return std::this_thread::get_id() == ioThread; }

  // Runs `fn` on the I/O thread and returns its result. The thread runs as
  // long as the owning socket exists, so the task always runs.
  template <class F>
  auto runOnIo(F fn) -> decltype(fn()) {
    // A delegate may call back into the socket from an event, already on the I/O thread; posting
    // and waiting there would block forever.
    if (onIoThread()) return fn();
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    asio::post(io, [&task] { task(); });
    return result.get();
  }

  // Calls the delegate, if any, outside the lock.
  template <class F>
  void notify(F fn) {
    std::shared_ptr<UdpSocketDelegate> target;
    UdpSocket* socketRef = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The shared_ptr keeps the delegate alive during the call. The lock is released before it,
      // since the delegate may call isClosed() or localPort(), which take the same mutex.
      target = delegate.lock();
      socketRef = owner;
    }
    if (target && socketRef) fn(*target, *socketRef);
  }

  bool bindOnIo(uint16_t wanted, const std::string& address) {
    // A socket is bound once: a second bind, or one after closing, answers false.
    if (closed || socket.is_open()) return false;
    asio::error_code ec;
    const auto addr = asio::ip::make_address(address, ec);
    if (ec) return false;
    const asio::ip::udp::endpoint local(addr, wanted);
    socket.open(local.protocol(), ec);
    if (ec) return false;
    bool reuse = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      reuse = reuseAddress;
    }
    // Takes effect only before bind(), so setReuseAddress() has to be called before binding.
    if (reuse) socket.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) socket.bind(local, ec);
    if (ec) {
      asio::error_code ignored;
      // Leaves the socket unopened, so another bind() can be tried.
      socket.close(ignored);
      return false;
    }
    const auto bound = socket.local_endpoint(ec);
    std::lock_guard<std::mutex> lock(mutex);
    // The port actually bound, which differs from `wanted` when that was 0.
    port = ec ? 0 : bound.port();
    return true;
  }

  void receiveNext() {
    socket.async_receive_from(asio::buffer(buffer), from, [this](const asio::error_code& ec, size_t size) {
      if (closed || ec == asio::error::operation_aborted) return;
      if (ec) {
        if (transientReceiveError(ec)) {
          receiveNext();
        } else {
          // Other errors end the socket, and the delegate gets the message with the close event.
          closeOnIo(ec.message());
        }
        return;
      }
      // Copied out because the next receive overwrites the buffer.
      const Bytes data(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
      const std::string host = from.address().to_string();
      const uint16_t fromPort = from.port();
      notify([&](UdpSocketDelegate& d, UdpSocket& s) { d.udpSocketDidReceive(s, data, host, fromPort); });
      // The delegate may have closed the socket during the event.
      if (!closed) receiveNext();
    });
  }

  // Completion, timeout and close can all arrive here for one datagram. The first sets `done` and
  // makes the report; later ones return at once, so a tag is reported no more than once.
  void finishSend(const std::shared_ptr<SendOp>& op, const std::string& error) {
    if (op->done) return;
    op->done = true;
    op->timer.cancel();
    pending.erase(op);
    if (error.empty()) {
      notify([&](UdpSocketDelegate& d, UdpSocket& s) { d.udpSocketDidSend(s, op->tag); });
    } else {
      notify([&](UdpSocketDelegate& d, UdpSocket& s) { d.udpSocketDidNotSend(s, op->tag, error); });
    }
  }

  void sendOnIo(const std::shared_ptr<Bytes>& data, const std::string& host, uint16_t toPort, int64_t timeoutMs,
                int64_t tag) {
    auto op = std::make_shared<SendOp>(io, tag);
    pending.insert(op);
    if (closed || !socket.is_open()) return finishSend(op, "the socket is closed");
    asio::error_code ec;
    const auto addr = asio::ip::make_address(host, ec);
    if (ec) return finishSend(op, "not a numeric address: " + host);
    // A negative timeout counts as 0 and expires at once; 5000 allows five seconds.
    op->timer.expires_after(std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
    op->timer.async_wait([this, op](const asio::error_code& waitError) {
      // Cancelling the timer also calls this, with an error set, and is ignored. A timeout does
      // not cancel the send; its later completion finds `done` set.
      if (!waitError) finishSend(op, "the send timed out");
    });
    // The callback holds `data` so that the bytes stay valid until asio has finished with them.
    socket.async_send_to(asio::buffer(*data), asio::ip::udp::endpoint(addr, toPort),
                         [this, op, data](const asio::error_code& sendError, size_t) {
                           finishSend(op, sendError ? sendError.message() : std::string());
                         });
  }

  void closeOnIo(const std::string& error) {
    if (closed) return;
    // Set before any report, so a delegate that calls close() from one of them gets no second
    // round.
    closed = true;
    {
      std::lock_guard<std::mutex> lock(mutex);
      closedFlag = true;
    }
    asio::error_code ignored;
    socket.close(ignored);
    // Walks a copy because finishSend() erases from `pending`. The unsent datagrams are reported
    // before the close event.
    for (const auto& op : std::set<std::shared_ptr<SendOp>>(pending)) finishSend(op, "the socket is closed");
    notify([&](UdpSocketDelegate& d, UdpSocket& s) { d.udpSocketDidClose(s, error); });
  }
};

class AsioUdpSocket final : public UdpSocket {
 public:
  AsioUdpSocket() : impl_(std::make_shared<Impl>()) {
    std::promise<void> started;
    auto ready = started.get_future();
    // The thread keeps the state alive until its loop has ended, also when
    // the socket is destroyed from inside one of its own events.
    thread_ = std::thread([impl = impl_, &started] {
      impl->ioThread = std::this_thread::get_id();
      started.set_value();
      impl->io.run();
    });
    // Waits until ioThread is set, since onIoThread() depends on it, and until the thread no
    // longer needs the local promise.
    ready.wait();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->owner = this;
  }

  ~AsioUdpSocket() override {
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      // Cleared before closing, so destruction sends the delegate no close or not-sent events.
      impl_->owner = nullptr;
      impl_->delegate.reset();
    }
    impl_->runOnIo([impl = impl_.get()] { impl->closeOnIo({}); });
    impl_->work.reset();
    // Makes run() return even with handlers still queued; those are not run.
    impl_->io.stop();
    if (impl_->onIoThread()) {
      // Destroyed inside its own event, the socket is on the thread it would have to join.
      // Detached, that thread unwinds with its own reference to the state.
      thread_.detach();
    } else {
      thread_.join();
    }
  }

  AsioUdpSocket(const AsioUdpSocket&) = delete;
  AsioUdpSocket& operator=(const AsioUdpSocket&) = delete;

  void setDelegate(std::weak_ptr<UdpSocketDelegate> delegate) override {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->delegate = std::move(delegate);
  }

  bool bind(uint16_t port, const std::string& address) override {
    return impl_->runOnIo([impl = impl_.get(), port, address] { return impl->bindOnIo(port, address); });
  }

  void setReuseAddress(bool reuse) override {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->reuseAddress = reuse;
  }

  bool enableBroadcast(bool enable) override {
    return impl_->runOnIo([impl = impl_.get(), enable] {
      // The option needs an open socket, so bind() has to succeed first; the same holds for
      // beginReceiving().
      if (impl->closed || !impl->socket.is_open()) return false;
      asio::error_code ec;
      impl->socket.set_option(asio::socket_base::broadcast(enable), ec);
      return !ec;
    });
  }

  bool beginReceiving() override {
    return impl_->runOnIo([impl = impl_.get()] {
      if (impl->closed || !impl->socket.is_open()) return false;
      if (!impl->receiving) {
        impl->receiving = true;
        impl->receiveNext();
      }
      return true;
    });
  }

  // Returns without waiting; the outcome reaches the delegate with `tag`. The data is copied, so
  // the caller's buffer is free at once.
  void send(const Bytes& data, const std::string& host, uint16_t port, int64_t timeoutMs, int64_t tag) override {
    auto payload = std::make_shared<Bytes>(data);
    asio::post(impl_->io, [impl = impl_.get(), payload, host, port, timeoutMs, tag] {
      impl->sendOnIo(payload, host, port, timeoutMs, tag);
    });
  }

  void close() override {
    // The close event is delivered before this returns. A caller on another thread must not hold a
    // lock the delegate needs, or both would wait.
    impl_->runOnIo([impl = impl_.get()] { impl->closeOnIo({}); });
  }

  bool isClosed() const override {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->closedFlag;
  }

  uint16_t localPort() const override {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->port;
  }

 private:
  std::shared_ptr<Impl> impl_;
  std::thread thread_;
};

}  // namespace

std::shared_ptr<UdpSocket> makeUdpSocket() { return std::make_shared<AsioUdpSocket>(); }

}  // namespace platform
