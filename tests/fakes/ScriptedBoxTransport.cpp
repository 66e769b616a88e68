// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/ScriptedBoxTransport.h"

namespace testing_support {

// Stands in for the box connection without touching a network. Calls made by the code using the
// transport are only noted, per connection in conns or in the listening and datagram fields, and
// the test plays the other side through accept(), connected(), reply(), drop() and datagram(),
// which report to the sink if there is one. A connection made here stays unconnected until the
// test calls connected() with its id.
MVBoxTransport::ConnId ScriptedBoxTransport::connect(const std::string& host, uint16_t port, const std::string&) {
  const ConnId id = ++lastId_;
  conns[id] = Conn{.host = host, .port = port};
  return id;
}

void ScriptedBoxTransport::write(ConnId id, const Bytes& data) {
  // The count check comes first because operator[] would create a record for an unknown id. Writes
  // before connected() are kept; those after close() are dropped.
  if (conns.count(id) && !conns[id].closed) conns[id].writes.push_back(data);
}

void ScriptedBoxTransport::readExactly(ConnId id, size_t count) {
  // Notes the wanted size only. Data comes when the test calls reply(), which does not compare it
  // with the sizes asked for.
  if (conns.count(id) && !conns[id].closed) conns[id].reads.push_back(count);
}

void ScriptedBoxTransport::readSome(ConnId id, size_t maxCount) { readExactly(id, maxCount); }

void ScriptedBoxTransport::close(ConnId id) {
  // The record and its writes stay readable, and the sink is not told, unlike in drop().
  if (conns.count(id)) conns[id].closed = true;
}

bool ScriptedBoxTransport::isConnected(ConnId id) const {
  auto it = conns.find(id);
  return it != conns.end() && it->second.connected && !it->second.closed;
}

bool ScriptedBoxTransport::listen(const std::string&, uint16_t) {
  listening = true;
  ++listenCount;
  return true;
}

bool ScriptedBoxTransport::bindEvents(const std::string&, uint16_t port) {
  eventPort = port;
  return true;
}

void ScriptedBoxTransport::sendDatagram(const Bytes& data, const std::string& host, uint16_t port, int64_t) {
  datagrams.push_back({data, host, port});
}

void ScriptedBoxTransport::accept(ConnId id, const std::string& peer) {
  conns[id] = Conn{.host = peer, .connected = true};
  // Keeps later ids fresh: after accept() with id 5 on a new transport, connect() gives 6 and does
  // not overwrite the accepted record.
  if (id > lastId_) lastId_ = id;
  if (auto s = sink()) s->transportAccepted(id, peer);
}

void ScriptedBoxTransport::connected(ConnId id) {
  // Set before the sink hears of it, so isConnected() is already true inside the callback.
  conns[id].connected = true;
  if (auto s = sink()) s->transportConnected(id);
}

void ScriptedBoxTransport::reply(ConnId id, const Bytes& data) {
  if (auto s = sink()) s->transportReceived(id, data);
}

void ScriptedBoxTransport::drop(ConnId id) {
  // Leaves closed alone, so writes made after a drop are still noted until close() is called.
  conns[id].connected = false;
  if (auto s = sink()) s->transportClosed(id);
}

void ScriptedBoxTransport::datagram(const Bytes& data, const std::string& sender) {
  if (auto s = sink()) s->transportDatagram(data, sender);
}

std::vector<Bytes> ScriptedBoxTransport::allWrites() const {
  std::vector<Bytes> all;
  // Grouped by connection, not by time across connections; closed ones are included.
  for (const auto& [id, c] : conns) all.insert(all.end(), c.writes.begin(), c.writes.end());
  return all;
}

// Low byte first: 0x0102 becomes 02 01 00 00.
Bytes u4(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes text(const std::string& value) { return Bytes(value.begin(), value.end()); }

// Twelve bytes, with the status in the last four.
Bytes statusReply(uint32_t status) { return concat({u4(0), u4(0), u4(status)}); }

Bytes header(uint32_t n) { return concat({u4(0), u4(n)}); }

// The prefix counts bytes and there is no terminator: "ab" becomes 02 00 00 00 61 62.
Bytes stringItem(const std::string& value) {
  return concat({u4(static_cast<uint32_t>(value.size())), text(value)});
}

Bytes tinyPng() {
  // A real 2 x 2 RGBA picture.
  return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
          0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00,
          0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x42, 0x40, 0x0C,
          0x24, 0x40, 0x00, 0x00, 0x48, 0xC9, 0x09, 0xF7, 0xC8, 0x6F, 0x53, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x49,
          0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

Bytes appRecord(uint32_t flag, const std::string& package, const std::string& activity, const std::string& name,
                const Bytes& logo) {
  // The logo has its own length prefix, so an empty one still adds four zero bytes; with all
  // strings empty too the record is 20 bytes.
  return concat({u4(flag), stringItem(package), stringItem(activity), stringItem(name),
                 u4(static_cast<uint32_t>(logo.size())), logo});
}

}  // namespace testing_support
