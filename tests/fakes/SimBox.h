// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated set-top box on a loopback address of its own (127.0.0.2,
// 127.0.0.3, ...), speaking the box's real bytes on real sockets, on an asio
// thread of its own:
//  - discovery: a UDP listener on the wildcard address and the discovery
//    port with reuse-address set, so several boxes hear one broadcast to
//    127.255.255.255; on "MorvekTv" it connects from its own address back to
//    the sender at the answer port and writes "<name>#<version><suffix>";
//  - commands: a TCP listener on <address>:<command port> that records each
//    frame (code, payload) and answers it (code 1 the application list, 6
//    the name, 8 "<version>#extra", any other a 12-byte status);
//  - events: datagrams from <address>:<ack port> to the phone's event port;
//    acknowledgements arriving at that port are counted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "tv/MVBoxService.h"

namespace fakes {

class SimBox {
 public:
  struct Ports {
    uint16_t discovery = 0;
    uint16_t answer = 0;
    uint16_t command = 0;
    uint16_t event = 0;  // the phone's
    uint16_t ack = 0;
  };
  struct App {
    uint32_t flag = 0;
    std::string package;
    std::string activity;
    std::string name;
    Bytes logo;
  };
  enum class AnswerMode { Normal, Delayed, Silent, WithoutHash, NotUtf8 };
  enum class CommandMode { Normal, NoReply, ShortReply, SlowList, OverCap, NotListening };
  struct Options {
    std::string address = "127.0.0.2";
    std::string name = "Living";
    std::string version = "1.0.7";
    std::string answerSuffix;  // after the version: "\n", "#more", ...
    AnswerMode answerMode = AnswerMode::Normal;
    int answerDelayMs = 0;  // real time, for AnswerMode::Delayed
    CommandMode commandMode = CommandMode::Normal;
    uint32_t statusWord = 1;
    std::vector<App> apps;
  };
  struct Command {
    uint32_t code = 0;
    Bytes payload;
  };

  SimBox(Ports ports, Options options);
  ~SimBox();
  SimBox(const SimBox&) = delete;
  SimBox& operator=(const SimBox&) = delete;

  // Opens the sockets; false when one cannot be opened.
  bool start();
  void stop();

  const Options& options() const;
  std::vector<Command> commands() const;
  size_t discoveries() const;  // "MorvekTv" datagrams heard
  size_t acks() const;         // 01 01 01 01 datagrams heard
  // Sends one datagram from the box's address to 127.0.0.1:<event port>.
  void sendEvent(const Bytes& datagram);

  static Bytes installedEvent(const App& app);
  static Bytes removedEvent(const std::string& package);
  static Bytes appRecord(const App& app);
  // A free UDP port on the wildcard address (bound, then closed again).
  static uint16_t freeUdpPort();
  // A free TCP port on the wildcard address.
  static uint16_t freeTcpPort();
  // Five distinct free ports.
  static Ports freePorts();
  // The phone's box service set up to find and talk to boxes on these ports
  // by broadcasting to 127.255.255.255.
  static MVBoxService::Config serviceConfig(const Ports& ports) {
    MVBoxService::Config config;
    config.discoveryAddress = "127.255.255.255";
    config.discoveryPort = ports.discovery;
    config.answerPort = ports.answer;
    config.commandPort = ports.command;
    config.eventPort = ports.event;
    config.ackPort = ports.ack;
    return config;
  }

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace fakes
