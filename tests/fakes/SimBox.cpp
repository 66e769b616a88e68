// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/SimBox.h"

#include <asio.hpp>
#include <array>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace fakes {

namespace {

// Plays a TV box over real sockets, with all network work on one I/O thread. A discovery datagram
// makes it connect back to the sender and write its name and version; a command arriving on the
// TCP listener is recorded and answered as the options say; ack datagrams are counted. The test
// thread reads the recorded commands and counters under a mutex. Integers on the wire are
// little-endian, so 241 is sent as F1 00 00 00, and strings and blobs carry a four-byte length in
// front.
void putU4(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length counts bytes and there is no terminator: "ab" becomes 02 00 00 00 61 62.
void putString(Bytes& out, const std::string& s) {
  putU4(out, static_cast<uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

void putBlob(Bytes& out, const Bytes& b) {
  putU4(out, static_cast<uint32_t>(b.size()));
  out.insert(out.end(), b.begin(), b.end());
}

// The caller must supply four readable bytes. Each byte is widened to uint32_t first, because
// shifting a plain promoted int by 24 could reach the sign bit.
uint32_t getU4(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Eight bytes in all: header(5) gives 00 00 00 00 05 00 00 00.
Bytes header(uint32_t n) {
  Bytes out;
  putU4(out, 0);
  putU4(out, n);
  return out;
}

}  // namespace

// The handlers hold the state by plain pointer: the I/O thread is joined before
// the state goes, and the handlers still pending then are dropped with the
// context without running. A shared hold from a handler that never runs would
// keep the state, and the context holding that handler, alive for ever.
struct SimBox::Impl {
  Ports ports;
  // Set in the constructor, before the I/O thread exists, and not changed afterwards, so it is
  // read without the mutex.
  Options options;
  // Must stay above the sockets: they are built from it, and members are destroyed in reverse
  // order, so they go before it does.
  asio::io_context io;
  // Keeps io.run() from returning when no handler is pending.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread thread;
  asio::ip::udp::socket discovery{io};
  asio::ip::udp::socket ackSocket{io};
  asio::ip::tcp::acceptor acceptor{io};
  // The receive writes here after the starting call has returned, so the buffer has to be a
  // member. One is enough because the next receive starts only when the last has been handled.
  std::array<uint8_t, 2048> discoveryBuffer{};
  asio::ip::udp::endpoint discoveryFrom;
  std::array<uint8_t, 64> ackBuffer{};
  asio::ip::udp::endpoint ackFrom;
  std::set<std::shared_ptr<asio::ip::tcp::socket>> open;  // connections kept open (stalled replies)

  // Guards the command list and the two counters below, which the I/O thread writes and the test
  // thread reads.
  mutable std::mutex mutex;
  std::vector<Command> commands;
  size_t discoveries = 0;
  size_t acks = 0;

  asio::ip::address address() const { return asio::ip::make_address(options.address); }

  // Handles one datagram and then starts the next receive. An error, such as the one delivered
  // when the socket is closed, ends the loop.
  void receiveDiscovery() {
    discovery.async_receive_from(asio::buffer(discoveryBuffer), discoveryFrom,
                                 [self = this](const asio::error_code& ec, size_t n) {
                                   if (ec) return;
                                   const std::string text(self->discoveryBuffer.begin(),
                                                          self->discoveryBuffer.begin() + static_cast<long>(n));
                                   // The whole datagram must match. Only the sender's address is
                                   // passed on, since the answer goes to the configured answer
                                   // port and not to the port the datagram came from.
                                   if (text == "MorvekTv") self->heard(self->discoveryFrom.address());
                                   self->receiveDiscovery();
                                 });
  }

  // Counts the request before looking at the mode, so a silent box still shows that it was heard.
  void heard(const asio::ip::address& phone) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++discoveries;
    }
    if (options.answerMode == AnswerMode::Silent) return;
    Bytes answer;
    switch (options.answerMode) {
      case AnswerMode::WithoutHash: {
        // Name "Box" and version "1.2" give "Box1.2" here, against "Box#1.2" in the default case.
        const std::string t = options.name + options.version;
        answer.assign(t.begin(), t.end());
        break;
      }
      case AnswerMode::NotUtf8:
        // The bytes FF and FE never occur in valid UTF-8. The '#' and the version stay, so only
        // the name part is malformed.
        answer = {'B', 0xFF, 0xFE, '#', '1'};
        break;
      default: {
        const std::string t = options.name + "#" + options.version + options.answerSuffix;
        answer.assign(t.begin(), t.end());
      }
    }
    // The socket and the bytes are shared with the handlers because both must outlast this
    // function until the write ends.
    auto socket = std::make_shared<asio::ip::tcp::socket>(io);
    auto payload = std::make_shared<Bytes>(std::move(answer));
    auto send = [self = this, socket, payload, phone] {
      asio::error_code ec;
      socket->open(asio::ip::tcp::v4(), ec);
      // Binding to the box's own address makes the connection come from there; port 0 lets the
      // system choose the local port.
      if (!ec) socket->bind(asio::ip::tcp::endpoint(self->address(), 0), ec);
      if (ec) return;
      socket->async_connect(asio::ip::tcp::endpoint(phone, self->ports.answer),
                            [self, socket, payload](const asio::error_code& error) {
                              if (error) return;
                              asio::async_write(*socket, asio::buffer(*payload),
                                                [socket, payload](const asio::error_code&, size_t) {
                                                  asio::error_code ignored;
                                                  // The answer carries no length, so the end of the
                                                  // stream is what marks it as complete.
                                                  socket->shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                                                });
                            });
    };
    if (options.answerMode == AnswerMode::Delayed) {
      // The handler holds the timer itself, since destroying a timer cancels its wait.
      auto timer = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(options.answerDelayMs));
      timer->async_wait([timer, send](const asio::error_code& ec) {
        if (!ec) send();
      });
    } else {
      send();
    }
  }

  void receiveAck() {
    ackSocket.async_receive_from(asio::buffer(ackBuffer), ackFrom,
                                 [self = this](const asio::error_code& ec, size_t n) {
                                   if (ec) return;
                                   // Only a datagram of exactly four bytes of 1 counts. The buffer
                                   // is larger than that, so a five-byte datagram is seen as five
                                   // bytes and ignored.
                                   if (n == 4 && self->ackBuffer[0] == 1 && self->ackBuffer[1] == 1 &&
                                       self->ackBuffer[2] == 1 && self->ackBuffer[3] == 1) {
                                     std::lock_guard<std::mutex> lock(self->mutex);
                                     ++self->acks;
                                   }
                                   self->receiveAck();
                                 });
  }

  void acceptNext() {
    acceptor.async_accept([self = this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
      if (ec) return;
      self->serve(std::make_shared<asio::ip::tcp::socket>(std::move(socket)));
      self->acceptNext();
    });
  }

  // Reads eight bytes, the code and the payload length, and then that many payload bytes. For
  // example, 06 00 00 00 00 00 00 00 is command 6 with an empty payload. No further read is
  // started, so a connection carries one command.
  void serve(const std::shared_ptr<asio::ip::tcp::socket>& socket) {
    auto head = std::make_shared<std::array<uint8_t, 8>>();
    asio::async_read(*socket, asio::buffer(*head), [self = this, socket, head](const asio::error_code& ec,
                                                                                            size_t) {
      if (ec) return;
      const uint32_t code = getU4(head->data());
      const uint32_t length = getU4(head->data() + 4);
      auto payload = std::make_shared<Bytes>(length);
      asio::async_read(*socket, asio::buffer(*payload),
                       [self, socket, code, payload](const asio::error_code& error, size_t) {
                         if (error) return;
                         {
                           std::lock_guard<std::mutex> lock(self->mutex);
                           // Recorded before the reply is written, so a client that has received
                           // its reply can already find the command in commands().
                           self->commands.push_back({code, *payload});
                         }
                         self->answer(socket, code);
                       });
    });
  }

  void answer(const std::shared_ptr<asio::ip::tcp::socket>& socket, uint32_t code) {
    Bytes reply;
    bool stall = false;
    switch (options.commandMode) {
      case CommandMode::NoReply:
        // Without this hold the last pointer to the socket would go and the connection would
        // close, and the client would see an end instead of silence.
        open.insert(socket);
        return;
      case CommandMode::ShortReply:
        // Sends four of the eight header bytes; the shutdown after the write then ends the stream
        // in the middle of the header.
        putU4(reply, 0);
        break;
      case CommandMode::OverCap:
        // Announces a body of 33554432 bytes, sends none of it and leaves the connection open.
        reply = header(32u * 1024u * 1024u);
        stall = true;
        break;
      default:
        if (code == 1) {
          for (const auto& app : options.apps) {
            const Bytes record = SimBox::appRecord(app);
            const Bytes h = header(static_cast<uint32_t>(record.size()));
            reply.insert(reply.end(), h.begin(), h.end());
            reply.insert(reply.end(), record.begin(), record.end());
            // Stops after the first record, with no end marker and the connection left open. With
            // no apps the loop body never runs, so the end marker is sent as in a normal reply.
            if (options.commandMode == CommandMode::SlowList) {
              stall = true;
              break;
            }
          }
          if (!stall) {
            // After the last record comes a header of 0 and 2 with no body behind it.
            const Bytes end = header(2);
            reply.insert(reply.end(), end.begin(), end.end());
          }
        } else if (code == 6) {
          reply = header(static_cast<uint32_t>(options.name.size()));
          reply.insert(reply.end(), options.name.begin(), options.name.end());
        } else if (code == 8) {
          const std::string v = options.version + "#extra";
          reply = header(static_cast<uint32_t>(v.size()));
          reply.insert(reply.end(), v.begin(), v.end());
        } else {
          // Other commands get twelve bytes: two zero words and then the status word.
          putU4(reply, 0);
          putU4(reply, 0);
          putU4(reply, options.statusWord);
        }
    }
    auto payload = std::make_shared<Bytes>(std::move(reply));
    if (stall) open.insert(socket);
    asio::async_write(*socket, asio::buffer(*payload), [socket, payload, stall](const asio::error_code&, size_t) {
      // A stalled connection gets no shutdown, so the client goes on waiting for the rest.
      if (stall) return;
      asio::error_code ignored;
      socket->shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    });
  }

  // Each step runs only if the one before succeeded, because every call overwrites ec and would
  // hide an earlier failure.
  bool openAll() {
    asio::error_code ec;
    const auto any = asio::ip::address_v4::any();
    discovery.open(asio::ip::udp::v4(), ec);
    if (!ec) discovery.set_option(asio::socket_base::reuse_address(true), ec);
    // Bound to any address because, on Linux, a UDP socket bound to one unicast address does not
    // receive broadcasts.
    if (!ec) discovery.bind(asio::ip::udp::endpoint(any, ports.discovery), ec);
    if (ec) return false;
    ackSocket.open(asio::ip::udp::v4(), ec);
    if (!ec) ackSocket.bind(asio::ip::udp::endpoint(address(), ports.ack), ec);
    if (ec) return false;
    // In this mode discovery is still answered, but nothing accepts connections on the command
    // port.
    if (options.commandMode != CommandMode::NotListening) {
      acceptor.open(asio::ip::tcp::v4(), ec);
      if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
      if (!ec) acceptor.bind(asio::ip::tcp::endpoint(address(), ports.command), ec);
      if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
      if (ec) return false;
      acceptNext();
    }
    receiveDiscovery();
    receiveAck();
    return true;
  }

  void closeAll() {
    asio::error_code ignored;
    discovery.close(ignored);
    ackSocket.close(ignored);
    acceptor.close(ignored);
    for (const auto& socket : open) socket->close(ignored);
    open.clear();
  }
};

SimBox::SimBox(Ports ports, Options options) : impl_(std::make_shared<Impl>()) {
  impl_->ports = ports;
  impl_->options = std::move(options);
}

SimBox::~SimBox() { stop(); }

bool SimBox::start() {
  // Already running: the open sockets are kept and nothing is started twice.
  if (impl_->thread.joinable()) return true;
  impl_->work.emplace(impl_->io.get_executor());
  std::promise<bool> opened;
  auto result = opened.get_future();
  // Opening on the I/O thread keeps socket work on that thread. The promise can be captured by
  // reference because result.get() blocks until it has been set.
  asio::post(impl_->io, [impl = impl_.get(), &opened] { opened.set_value(impl->openAll()); });
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
  const bool ok = result.get();
  if (!ok) stop();
  return ok;
}

void SimBox::stop() {
  // Covers a box that was never started and the destructor running after an explicit stop().
  if (!impl_->thread.joinable()) return;
  asio::post(impl_->io, [impl = impl_.get()] { impl->closeAll(); });
  impl_->work.reset();
  impl_->io.stop();
  impl_->thread.join();
}

const SimBox::Options& SimBox::options() const { return impl_->options; }

std::vector<SimBox::Command> SimBox::commands() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->commands;
}

size_t SimBox::discoveries() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->discoveries;
}

size_t SimBox::acks() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->acks;
}

// Sent from the ack socket, so a receiver that replies to the sender reaches receiveAck(). The
// bytes are copied because the send happens later on the I/O thread, and a send error is dropped.
void SimBox::sendEvent(const Bytes& datagram) {
  auto payload = std::make_shared<Bytes>(datagram);
  asio::post(impl_->io, [impl = impl_.get(), payload] {
    asio::error_code ec;
    impl->ackSocket.send_to(asio::buffer(*payload),
                            asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), impl->ports.event), 0, ec);
  });
}

// Flag, three strings and the logo blob, in that order. With package "a" and the other fields
// empty it takes 4 + 5 + 4 + 4 + 4 = 21 bytes.
Bytes SimBox::appRecord(const App& app) {
  Bytes out;
  putU4(out, app.flag);
  putString(out, app.package);
  putString(out, app.activity);
  putString(out, app.name);
  putBlob(out, app.logo);
  return out;
}

// The word 241, a zero word and the app record, so a 21-byte record makes a 29-byte event.
Bytes SimBox::installedEvent(const App& app) {
  Bytes out;
  putU4(out, 241);
  putU4(out, 0);
  const Bytes record = appRecord(app);
  out.insert(out.end(), record.begin(), record.end());
  return out;
}

// Unlike the installed event it has no zero word after the number: package "abc" gives 4 + 4 + 3 =
// 11 bytes.
Bytes SimBox::removedEvent(const std::string& package) {
  Bytes out;
  putU4(out, 242);
  putString(out, package);
  return out;
}

// Binding to port 0 makes the system choose a free port. The socket closes on return so that the
// caller can bind the number, which is not reserved meanwhile. Returns 0 on failure.
uint16_t SimBox::freeUdpPort() {
  asio::io_context io;
  asio::ip::udp::socket s(io);
  asio::error_code ec;
  s.open(asio::ip::udp::v4(), ec);
  s.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0), ec);
  return ec ? 0 : s.local_endpoint(ec).port();
}

uint16_t SimBox::freeTcpPort() {
  asio::io_context io;
  asio::ip::tcp::acceptor a(io);
  asio::error_code ec;
  a.open(asio::ip::tcp::v4(), ec);
  a.bind(asio::ip::tcp::endpoint(asio::ip::address_v4::any(), 0), ec);
  return ec ? 0 : a.local_endpoint(ec).port();
}

SimBox::Ports SimBox::freePorts() {
  std::set<uint16_t> taken;
  // The system may offer a number again once the probe socket is closed, so repeats are refused
  // and another is picked, up to 50 times; after that the port is 0. One set covers UDP and TCP,
  // so all ports that were found differ.
  auto distinct = [&taken](uint16_t (*pick)()) {
    for (int i = 0; i < 50; ++i) {
      const uint16_t p = pick();
      if (p != 0 && taken.insert(p).second) return p;
    }
    return uint16_t{0};
  };
  Ports p;
  p.discovery = distinct(&freeUdpPort);
  p.answer = distinct(&freeTcpPort);
  p.command = distinct(&freeTcpPort);
  p.event = distinct(&freeUdpPort);
  p.ack = distinct(&freeUdpPort);
  return p;
}

}  // namespace fakes
