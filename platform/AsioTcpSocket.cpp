// SPDX-License-Identifier: GPL-3.0-or-later
// TCP on asio: one io_context on one I/O thread for every TCP socket, made on
// first use and kept for the life of the process. Socket operations run on
// that thread; their outcomes are posted to the main queue, where the
// handlers run unless the socket was closed by then.
#include <asio.hpp>
#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/MainQueue.h"
#include "platform/TcpSocket.h"

namespace platform {

namespace {

// The static's initialiser runs once, even when two threads arrive together, so sockets and
// acceptors built on this context share a single I/O thread.
asio::io_context& sharedIo() {
  // Never destroyed: connections may still finish on the I/O thread while
  // the process ends. The guard keeps run() going while nothing is pending.
  struct Io {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
  };
  static Io* io = [] {
    auto* made = new Io;
    // Detached because run() does not return while the guard exists, so a join would wait forever.
    std::thread([made] { made->context.run(); }).detach();
    return made;
  }();
  return io->context;
}

// Hands `fn` to the I/O thread and blocks until it has answered. Must not be called on the I/O
// thread itself, which would then wait for its own next task. The task can be captured by
// reference because get() holds this frame until `fn` has run.
template <class F>
auto runOnIo(F fn) -> decltype(fn()) {
  std::packaged_task<decltype(fn())()> task(std::move(fn));
  auto result = task.get_future();
  asio::post(sharedIo(), [&task] { task(); });
  return result.get();
}

// The state behind a connection handle. Posted operations and asio callbacks hold a shared_ptr to
// it, so it outlives the handle until the last of them has run; it must therefore be owned by a
// shared_ptr before connect(), write(), read() or closeByUser() is called.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection() : socket_(sharedIo()) {}
  // For an accepted socket, which is connected already: reads and writes start without waiting,
  // and no `connected` handler call is made.
  explicit Connection(asio::ip::tcp::socket socket, std::string peer) : socket_(std::move(socket)) {
    ioConnected_ = true;
    connected_ = true;
    peer_ = std::move(peer);
  }

  // ---- main thread
  TcpConnection::Handlers handlers;
  // Set only by closeByUser() and silences the handlers. `closed` is also set when the connection
  // fails, where the `closed` handler still has to run.
  std::atomic<bool> userClosed{false};
  std::atomic<bool> closed{false};
  std::atomic<bool> connected_{false};

  std::string peer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return peer_;
  }

  void connect(const std::string& host, uint16_t port, const std::string& local) {
    asio::post(sharedIo(), [self = shared_from_this(), host, port, local] { self->connectOnIo(host, port, local); });
  }
  // Copies the bytes, so the caller may reuse its buffer at once. A write made before the
  // connection is up waits in waiting_ and is sent after it.
  void write(const Bytes& data) {
    auto payload = std::make_shared<Bytes>(data);
    asio::post(sharedIo(), [self = shared_from_this(), payload] {
      self->whenConnected([self, payload] {
        self->writes_.push_back(payload);
        self->writeNext();
      });
    });
  }
  void read(size_t count, bool exactly) {
    asio::post(sharedIo(), [self = shared_from_this(), count, exactly] {
      self->whenConnected([self, count, exactly] { self->readOnIo(count, exactly); });
    });
  }
  void closeByUser() {
    // A second close does nothing, as when the handle is closed and later destroyed.
    if (userClosed.exchange(true)) return;
    closed = true;
    handlers = {};
    asio::post(sharedIo(), [self = shared_from_this()] { self->endOnIo(); });
  }

 private:
  // Runs `fn` on the main queue unless the user closed the connection.
  template <class F>
  void toMain(F fn) {
    mainQueue().async([self = shared_from_this(), fn = std::move(fn)]() mutable {
      // Tested when the outcome runs, not when it is posted, so an outcome already queued when the
      // user closes is dropped too.
      if (self->userClosed) return;
      fn(*self);
    });
  }

  // Runs `op` now, or keeps it until the connect succeeds. After the end it is dropped without a
  // report, since the close or failure already settled the connection.
  void whenConnected(std::function<void()> op) {
    if (ended_) return;
    if (ioConnected_) {
      op();
    } else {
      waiting_.push_back(std::move(op));
    }
  }

  void connectOnIo(const std::string& host, uint16_t port, const std::string& local) {
    if (ended_) return;
    asio::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) return fail("not a numeric address: " + host);
    const asio::ip::tcp::endpoint remote(address, port);
    socket_.open(remote.protocol(), ec);
    if (ec) return fail(ec.message());
    if (!local.empty()) {
      const auto localAddress = asio::ip::make_address(local, ec);
      // Port 0 fixes only the local address and leaves the choice of port to the system.
      if (!ec) socket_.bind(asio::ip::tcp::endpoint(localAddress, 0), ec);
      if (ec) return fail(ec.message());
    }
    socket_.async_connect(remote, [self = shared_from_this(), host](const asio::error_code& error) {
      if (self->ended_) return;
      if (error) return self->fail(error.message());
      self->ioConnected_ = true;
      {
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->peer_ = host;
      }
      self->connected_ = true;
      // Posted before the waiting operations start, so it goes to the main queue ahead of their
      // `wrote` and `received` outcomes.
      self->toMain([](Connection& c) {
        // The handler is copied before the call because it may close the connection, which empties
        // `handlers` while it is still running.
        if (auto handler = c.handlers.connected) handler();
      });
      auto waiting = std::move(self->waiting_);
      self->waiting_.clear();
      for (auto& op : waiting) op();
    });
  }

  // Keeps one async_write in progress at a time, since overlapping ones could mix their bytes.
  // With A and B queued, B stays in writes_ until A's completion removes A and calls this again.
  void writeNext() {
    if (writing_ || writes_.empty() || ended_) return;
    writing_ = true;
    // A reference of its own keeps the bytes alive for asio even when endOnIo() clears writes_
    // during the write.
    auto payload = writes_.front();
    asio::async_write(socket_, asio::buffer(*payload),
                      [self = shared_from_this(), payload](const asio::error_code& error, size_t) {
                        self->writing_ = false;
                        // Has to come before pop_front(): after the end writes_ is already empty.
                        if (self->ended_) return;
                        if (error) return self->fail(error.message());
                        self->writes_.pop_front();
                        self->toMain([](Connection& c) {
                          if (auto handler = c.handlers.wrote) handler();
                        });
                        self->writeNext();
                      });
  }

  void readOnIo(size_t count, bool exactly) {
    auto buffer = std::make_shared<Bytes>(count);
    // Shrinks the buffer to what arrived: readSome(1000) that gets 120 bytes delivers 120. On an
    // error nothing is delivered, so an exact read cut short by the peer loses its partial bytes.
    auto done = [self = shared_from_this(), buffer](const asio::error_code& error, size_t size) {
      if (self->ended_) return;
      if (error) return self->fail(error == asio::error::eof ? "closed by the peer" : error.message());
      buffer->resize(size);
      self->toMain([buffer](Connection& c) {
        if (auto handler = c.handlers.received) handler(*buffer);
      });
    };
    // An empty read succeeds without touching the socket, but its handler still runs later, from
    // the main queue.
    if (count == 0) return done({}, 0);
    if (exactly) {
      asio::async_read(socket_, asio::buffer(*buffer), std::move(done));
    } else {
      socket_.async_read_some(asio::buffer(*buffer), std::move(done));
    }
  }

  // Ends the socket at once on the I/O thread, but sets `closed` on the main queue together with
  // the handler call. In between, isConnected() is already false while isClosed() is not yet true.
  void fail(const std::string& error) {
    if (ended_) return;
    endOnIo();
    toMain([error](Connection& c) {
      c.closed = true;
      // Taken out before the call, so it runs at most once and the other handlers are released
      // first.
      auto handler = std::move(c.handlers.closed);
      c.handlers = {};
      if (handler) handler(error);
    });
  }

  // Closing the socket makes outstanding operations complete with an error; their callbacks see
  // ended_ and report nothing more.
  void endOnIo() {
    if (ended_) return;
    ended_ = true;
    connected_ = false;
    waiting_.clear();
    writes_.clear();
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  asio::ip::tcp::socket socket_;
  // Guards peer_, which the I/O thread writes and peer() reads from other threads.
  mutable std::mutex mutex_;
  std::string peer_;
  // I/O thread only.
  bool ended_ = false;
  // Decides whether operations run or wait. It stays true after the end, so ended_ has to be
  // tested first.
  bool ioConnected_ = false;
  bool writing_ = false;
  std::deque<std::function<void()>> waiting_;
  std::deque<std::shared_ptr<Bytes>> writes_;
};

// The handle given to users. Destroying it closes the connection, even while callbacks still hold
// the state.
class AsioTcpConnection final : public TcpConnection {
 public:
  explicit AsioTcpConnection(std::shared_ptr<Connection> state) : state_(std::move(state)) {}
  ~AsioTcpConnection() override { state_->closeByUser(); }

  void setHandlers(Handlers handlers) override {
    // Handlers set after a close would never run and would only keep their captures alive.
    if (!state_->userClosed) state_->handlers = std::move(handlers);
  }
  void connect(const std::string& host, uint16_t port, const std::string& localAddress) override {
    state_->connect(host, port, localAddress);
  }
  void write(const Bytes& data) override { state_->write(data); }
  void readExactly(size_t count) override { state_->read(count, true); }
  void readSome(size_t maxCount) override { state_->read(maxCount, false); }
  void close() override { state_->closeByUser(); }
  // Both flags are needed: a user's close sets `closed` immediately, while connected_ falls only
  // once the I/O thread gets to it.
  bool isConnected() const override { return state_->connected_ && !state_->closed; }
  bool isClosed() const override { return state_->closed; }
  std::string peerAddress() const override { return state_->peer(); }

 private:
  std::shared_ptr<Connection> state_;
};

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener() : acceptor_(sharedIo()) {}

  // Main thread.
  TcpListener::AcceptHandler handler;
  // Marks one run of listening; listen() and close() both raise it. After listen (1), close (2)
  // and listen (3), a connection still queued from run 1 no longer matches and is dropped.
  std::atomic<uint64_t> generation{0};
  std::atomic<bool> listening{false};
  std::atomic<uint16_t> port{0};

  bool listen(uint16_t wanted, const std::string& address) {
    if (listening) return false;
    const uint64_t current = ++generation;
    const bool ok = runOnIo([self = shared_from_this(), wanted, address, current] {
      asio::error_code ec;
      const auto addr = asio::ip::make_address(address, ec);
      if (ec) return false;
      const asio::ip::tcp::endpoint local(addr, wanted);
      self->acceptor_.open(local.protocol(), ec);
      if (ec) return false;
      // Must precede bind() to have effect; it lets the port be bound again while old connections
      // on it linger.
      self->acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
      if (!ec) self->acceptor_.bind(local, ec);
      if (!ec) self->acceptor_.listen(asio::socket_base::max_listen_connections, ec);
      if (ec) {
        // Closed again so that a later listen() can open the acceptor afresh.
        asio::error_code ignored;
        self->acceptor_.close(ignored);
        return false;
      }
      // Read back from the socket because a wanted port of 0 makes the system choose one.
      self->port = self->acceptor_.local_endpoint(ec).port();
      self->acceptNext(current);
      return true;
    });
    listening = ok;
    return ok;
  }

  void close() {
    if (!listening.exchange(false)) return;
    ++generation;
    // Waits for the I/O thread, so the acceptor is closed by the time close() returns.
    runOnIo([self = shared_from_this()] {
      asio::error_code ignored;
      self->acceptor_.close(ignored);
      return true;
    });
    port = 0;
  }

 private:
  // Accepts one connection and then calls itself again; the chain ends when the acceptor is
  // closed.
  void acceptNext(uint64_t current) {
    acceptor_.async_accept([self = shared_from_this(), current](const asio::error_code& error,
                                                               asio::ip::tcp::socket socket) {
      if (error == asio::error::operation_aborted || !self->acceptor_.is_open()) return;
      if (!error) {
        asio::error_code ec;
        // Fails when the peer has already gone; the connection is then handed over with an empty
        // address.
        const auto remote = socket.remote_endpoint(ec);
        std::string peer = ec ? std::string() : remote.address().to_string();
        auto state = std::make_shared<Connection>(std::move(socket), peer);
        mainQueue().async([self, state, peer, current] {
          auto connection = std::make_shared<AsioTcpConnection>(state);
          if (self->generation != current || !self->listening || !self->handler) return;  // dropping closes it
          // A copy, so the handler may replace itself during the call.
          auto handler = self->handler;
          handler(connection, peer);
        });
      }
      self->acceptNext(current);
    });
  }

  asio::ip::tcp::acceptor acceptor_;
};

class AsioTcpListener final : public TcpListener {
 public:
  AsioTcpListener() : state_(std::make_shared<Listener>()) {}
  ~AsioTcpListener() override { state_->close(); }

  void setAcceptHandler(AcceptHandler handler) override { state_->handler = std::move(handler); }
  bool listen(uint16_t port, const std::string& address) override { return state_->listen(port, address); }
  void close() override { state_->close(); }
  bool isListening() const override { return state_->listening; }
  uint16_t localPort() const override { return state_->port; }

 private:
  std::shared_ptr<Listener> state_;
};

}  // namespace

std::shared_ptr<TcpConnection> makeTcpConnection() {
  return std::make_shared<AsioTcpConnection>(std::make_shared<Connection>());
}

std::shared_ptr<TcpListener> makeTcpListener() { return std::make_shared<AsioTcpListener>(); }

}  // namespace platform
