// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVBoxService.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "net/ServiceEndpoints.h"
#include "platform/MVStringUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tv/MVByteInputStream.h"
#include "tv/MVByteOutputStream.h"

namespace {

// Speaks the set-top box's protocol and queries the application store. A search broadcasts a
// datagram and collects the boxes that connect back within a time window. A command opens a new
// connection, writes one frame and reads the reply in steps, with `command_.phase` telling
// handleReply what the next bytes are. Searches and commands share one completion slot guarded by
// a serial number, so only the latest operation can report. Store requests bypass the slot and
// carry their own completion.
constexpr uint32_t kCodeAppList = 1;
constexpr uint32_t kCodeInstall = 2;
constexpr uint32_t kCodeUninstall = 3;
constexpr uint32_t kCodeOpen = 4;
constexpr uint32_t kCodeKey = 5;
constexpr uint32_t kCodeName = 6;
constexpr uint32_t kCodeVod = 7;
constexpr uint32_t kCodeVersion = 8;
constexpr uint32_t kCodeMoveApp = 9;
constexpr uint32_t kCodeCursor = 10;
constexpr uint32_t kCodeClick = 11;
constexpr uint32_t kCodeSetName = 12;
constexpr uint32_t kCodeSnapshot = 13;
constexpr uint32_t kCodePlayVideo = 19;

constexpr uint32_t kEventInstalled = 241;
constexpr uint32_t kEventRemoved = 242;
// Stands in the length field of a list header and means that no further record follows.
constexpr uint32_t kListEnd = 2;
constexpr size_t kHeaderLength = 8;
// Three words of 4 bytes; the last one holds the status.
constexpr size_t kStatusLength = 12;

// Guards only the pointer `gShared`, not the state of the service behind it.
std::mutex gSharedMutex;
std::shared_ptr<MVBoxService> gShared;

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Text from the network is accepted whole or not at all; callers treat invalid UTF-8 as a missing
// answer.
std::optional<std::string> utf8(const Bytes& data) {
  if (!mvstring::isValidUtf8(data.data(), data.size())) return std::nullopt;
  return std::string(data.begin(), data.end());
}

uint16_t portOr(const Json& ports, const char* name, uint16_t fallback) {
  auto it = ports.find(name);
  if (it == ports.end() || !it->is_number_integer()) return fallback;
  const auto value = it->get<int64_t>();
  // Port 0, negative numbers and values such as 70000 give the fallback instead of being cut to 16
  // bits.
  return (value > 0 && value <= 65535) ? static_cast<uint16_t>(value) : fallback;
}

// An application record: U4 flag, string package, string activity, string
// name, image logo. Nothing when the record is cut short.
std::shared_ptr<MVBoxApp> readAppRecord(MVByteInputStream& in) {
  auto app = std::make_shared<MVBoxApp>();
  uint32_t flag = 0;
  std::optional<std::string> package, activity, name;
  std::optional<platform::Picture> logo;
  // The fields must be read in the order they are sent, with the activity before the name; the
  // first failing read stops the chain.
  if (!in.readU4(&flag) || !in.readString(&package) || !in.readString(&activity) || !in.readString(&name) ||
      !in.readImage(&logo))
    return nullptr;
  app->flag = flag;
  app->package = package.value_or(std::string());
  app->activity = activity.value_or(std::string());
  app->name = name.value_or(std::string());
  app->logo = std::move(logo);
  return app;
}

}  // namespace

// ---------------------------------------------------------------- configuration

MVBoxService::Config MVBoxService::Config::withOverrides(const Json& boxNetwork) {
  // Starts from the defaults and replaces only the values that are present and valid, so one bad
  // entry leaves the others in effect.
  Config config;
  if (!boxNetwork.is_object()) return config;
  if (auto it = boxNetwork.find("discoveryAddress"); it != boxNetwork.end() && it->is_string() &&
                                                     !it->get<std::string>().empty())
    config.discoveryAddress = it->get<std::string>();
  if (auto it = boxNetwork.find("ports"); it != boxNetwork.end() && it->is_object()) {
    config.discoveryPort = portOr(*it, "discovery", config.discoveryPort);
    config.answerPort = portOr(*it, "answer", config.answerPort);
    config.commandPort = portOr(*it, "command", config.commandPort);
    config.eventPort = portOr(*it, "event", config.eventPort);
    config.ackPort = portOr(*it, "ack", config.ackPort);
  }
  return config;
}

MVBoxService::Config MVBoxService::Config::fromUserDefaults() {
  // Settings that cannot be read must not keep the service from starting; the defaults are used
  // instead.
  try {
    if (auto value = platform::UserDefaults::standard().objectForKey("BoxNetwork")) return withOverrides(*value);
  } catch (...) {
  }
  return Config();
}

// ---------------------------------------------------------------- instances

std::shared_ptr<MVBoxService> MVBoxService::sharedInstance() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!gShared) {
    const Config config = Config::fromUserDefaults();
    gShared = create(config, makeAsioBoxTransport(config.localAddress));
  }
  return gShared;
}

void MVBoxService::resetForTesting(std::shared_ptr<MVBoxService> next) {
  // Declared outside the locked block, so the old service is destroyed after the mutex is
  // released. Its destructor therefore never runs under the lock.
  std::shared_ptr<MVBoxService> old;
  {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    old = std::move(gShared);
    gShared = std::move(next);
  }
}

std::shared_ptr<MVBoxService> MVBoxService::create(Config config, std::shared_ptr<MVBoxTransport> transport) {
  std::shared_ptr<MVBoxService> service(new MVBoxService(std::move(config), std::move(transport)));
  // Needs the finished shared_ptr, which is why this is not done in the constructor. The sink is
  // set before the event port is bound, so the first event already has a receiver.
  service->transport_->setSink(service);
  // A port that cannot be bound only means no events arrive.
  service->transport_->bindEvents(service->config_.localAddress, service->config_.eventPort);
  return service;
}

MVBoxService::MVBoxService(Config config, std::shared_ptr<MVBoxTransport> transport)
    : config_(std::move(config)), transport_(std::move(transport)) {}

MVBoxService::~MVBoxService() {
  command_.timer.cancel();
  command_.connectTimer.cancel();
  discoveryTimer_.cancel();
}

void MVBoxService::setServer(std::shared_ptr<MVBoxServer> server) {
  boxServer_ = std::move(server);
  // Observers are told on every call, also when the server is set to null or to the same box
  // again.
  platform::NotificationCenter::defaultCenter().post(kCurrentBoxChangedNotification, this);
}

platform::CancelHandle MVBoxService::after(int64_t ms, std::function<void(MVBoxService&)> fn) {
  // A waiting timer does not keep the service alive; if the service is gone when the time is up,
  // the function is not run.
  std::weak_ptr<MVBoxService> weak = weak_from_this();
  return platform::mainQueue().after(ms, [weak, fn = std::move(fn)] {
    if (auto self = weak.lock()) fn(*self);
  });
}

// ---------------------------------------------------------------- the completion slot

uint64_t MVBoxService::begin(int64_t op, MVBoxCompletion completion) {
  const uint64_t serial = ++lastSerial_;
  lastCMD_ = op;
  // Replaces whatever waits in the slot. The completion of the earlier operation is dropped
  // without being called, and its serial no longer matches in report.
  slot_ = Slot{serial, std::move(completion)};
  return serial;
}

void MVBoxService::report(uint64_t serial, const MVBoxResult& object, bool flag) {
  // With serial 8 in the slot, a late result for serial 7 ends here. The slot is emptied below, so
  // an operation reports at most once.
  if (!slot_ || slot_->serial != serial) return;
  // Moved out and the slot cleared before the call, because the completion may start a new
  // operation that fills the slot again.
  MVBoxCompletion completion = std::move(slot_->completion);
  slot_.reset();
  if (completion) completion(object, flag);
}

// ---------------------------------------------------------------- frames

Bytes MVBoxService::textFrame(uint32_t code, const std::string& text) {
  MVByteOutputStream out;
  out.writeU4(code);
  out.writeString(text);
  return out.getData().value_or(Bytes());
}

Bytes MVBoxService::wordFrame(uint32_t code, const std::vector<uint32_t>& values) {
  MVByteOutputStream out;
  out.writeU4(code);
  // The length counts bytes, not values: two values give 8 and a frame of 16 bytes in all, no
  // values give 0 and a frame of 8.
  out.writeU4(static_cast<uint32_t>(values.size() * 4));
  for (uint32_t value : values) out.writeU4(value);
  return out.getData().value_or(Bytes());
}

int32_t MVBoxService::cursorOffset(double value) {
  // Converting NaN or an out-of-range double to an integer is undefined, so NaN becomes 0 and
  // large values stop at the limits. Others are cut towards zero: -2.7 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------- discovery

void MVBoxService::fetchBoxList(MVBoxCompletion completion) {
  const uint64_t serial = begin(kOpFetchBoxList, std::move(completion));
  boxList_.clear();
  // Drops answer connections left from a search that this one interrupts, so that their boxes do
  // not enter the new list.
  closeAnswers();
  discoveryTimer_.cancel();
  // Ties the window to this search: if an older timer still fires, finishDiscovery sees another
  // serial and leaves the running search alone.
  discoverySerial_ = serial;
  discovering_ = true;
  // Listening starts before the broadcast leaves, so that a box answering
  // at once finds the port open. A failure to listen leaves the list empty.
  transport_->listen(config_.localAddress, config_.answerPort);
  const std::string text = kDiscoveryText;
  transport_->sendDatagram(Bytes(text.begin(), text.end()), config_.discoveryAddress, config_.discoveryPort,
                           config_.sendMs);
  discoveryTimer_ = after(config_.discoveryWindowMs, [serial](MVBoxService& self) { self.finishDiscovery(serial); });
}

void MVBoxService::finishDiscovery(uint64_t serial) {
  if (discoverySerial_ != serial) return;
  // Cleared first, so that a connection accepted from now on is closed rather than read.
  discovering_ = false;
  transport_->stopListening();
  closeAnswers();
  // An empty list is reported in the same way, with true. If another operation has taken the slot
  // in the meantime, nothing is reported, but the listening has still been ended.
  report(serial, boxList_, true);
}

void MVBoxService::closeAnswers() {
  for (const auto& [conn, peer] : answers_) transport_->close(conn);
  answers_.clear();
}

void MVBoxService::transportAccepted(MVBoxTransport::ConnId conn, const std::string& peerAddress) {
  // Starting any other operation changes `lastCMD_`, so boxes that answer after that are turned
  // away even though the window is still open.
  if (!discovering_ || lastCMD_ != kOpFetchBoxList) {
    transport_->close(conn);
    return;
  }
  // Each answer connection is read on its own; its first arrival is the answer.
  answers_[conn] = peerAddress;
  transport_->readSome(conn, kMaxAnswerLength);
}

void MVBoxService::handleAnswer(MVBoxTransport::ConnId conn, const Bytes& data) {
  // Copied before the entry is erased. The box is known by this peer address; nothing in its text
  // is used as an address.
  const std::string peer = answers_[conn];
  answers_.erase(conn);
  transport_->close(conn);
  if (!discovering_ || lastCMD_ != kOpFetchBoxList) return;
  const auto text = utf8(data);
  if (!text) return;
  const size_t hash = text->find('#');
  if (hash == std::string::npos) return;
  // The second "#" is optional. For "Box#1.2\n#x" the marks are at 3 and 8, so the name is "Box"
  // and the version is the 4 characters "1.2\n", trimmed to "1.2". Without a second mark the
  // version runs to the end.
  const size_t next = text->find('#', hash + 1);
  auto server = std::make_shared<MVBoxServer>();
  server->name = text->substr(0, hash);
  server->version = trimmed(text->substr(hash + 1, next == std::string::npos ? std::string::npos : next - hash - 1));
  server->address = peer;
  boxList_.push_back(std::move(server));
}

// ---------------------------------------------------------------- connections

bool MVBoxService::connectCurrentBoxServer() {
  // True means only that an attempt has started; whether the connection comes up is learnt later
  // from the transport or the timer.
  if (!boxServer_ || boxServer_->address.empty()) return false;
  closeCommand();
  const auto conn = transport_->connect(boxServer_->address, config_.commandPort, config_.localAddress);
  command_.conn = conn;
  // The timer remembers the connection's id, so it cannot fail a later command that has replaced
  // this connection.
  command_.connectTimer = after(config_.commandConnectMs, [conn](MVBoxService& self) {
    if (self.command_.conn == conn && !self.transport_->isConnected(conn)) self.failCommand();
  });
  return true;
}

void MVBoxService::connectBoxWithBlock(MVBoxCompletion completion) {
  if (!boxServer_ || boxServer_->address.empty()) {
    if (completion) completion(std::monostate{}, false);
    return;
  }
  closeCommand();
  const auto conn = transport_->connect(boxServer_->address, config_.commandPort, config_.localAddress);
  command_.conn = conn;
  // Marks the connection as waiting for judgement, which makes transportClosed record a close
  // instead of failing the command.
  command_.phase = Phase::VersionJudge;
  // Gives up on a slow connection without reporting; the judgement below finds it gone and answers
  // false.
  command_.connectTimer = after(config_.versionConnectMs, [conn](MVBoxService& self) {
    if (self.command_.conn == conn && !self.transport_->isConnected(conn)) self.closeCommand();
  });
  // The answer comes at a fixed time, not when the connection is made. This timer's handle is not
  // kept, so closeCommand cannot cancel it, and the completion still gets its false when another
  // command has taken over.
  after(config_.versionJudgeMs, [conn, completion](MVBoxService& self) {
    const bool usable =
        self.command_.conn == conn && !self.command_.connClosed && self.transport_->isConnected(conn);
    // Only this call's own connection is closed; a newer command's connection is left alone.
    if (!usable && self.command_.conn == conn) self.closeCommand();
    if (completion) completion(std::monostate{}, usable);
  });
}

void MVBoxService::closeCommand() {
  command_.timer.cancel();
  command_.connectTimer.cancel();
  // A connection that the transport has reported as closed is not closed a second time.
  if (command_.conn != 0 && !command_.connClosed) transport_->close(command_.conn);
  // Forgets the serial and the phase as well, so whoever wants to report afterwards must copy the
  // serial first, as failCommand does.
  command_ = Command();
}

void MVBoxService::failCommand() {
  const uint64_t serial = command_.serial;
  closeCommand();
  report(serial, std::monostate{}, false);
}

void MVBoxService::startRead(Phase phase, size_t count, int64_t timeoutMs) {
  command_.phase = phase;
  // Each read has its own time limit, so a long list may take longer in total than any single
  // limit.
  command_.timer.cancel();
  const auto conn = command_.conn;
  const uint64_t serial = command_.serial;
  command_.timer = after(timeoutMs, [conn, serial](MVBoxService& self) {
    // Only the read's own operation hears of its time-out.
    if (self.command_.conn == conn && self.command_.serial == serial) self.failCommand();
  });
  transport_->readExactly(conn, count);
}

void MVBoxService::transportConnected(MVBoxTransport::ConnId conn) {
  // From here on only the read timer watches the command.
  if (conn == command_.conn) command_.connectTimer.cancel();
}

void MVBoxService::transportClosed(MVBoxTransport::ConnId conn) {
  // A box that hangs up before sending its answer is simply left out of the list.
  if (answers_.erase(conn) > 0) return;
  if (conn != command_.conn) return;
  if (command_.phase == Phase::VersionJudge) {
    // Judged when the second is up.
    command_.connClosed = true;
    command_.connectTimer.cancel();
    return;
  }
  // Set before failing, so that closeCommand does not close the connection again.
  command_.connClosed = true;
  failCommand();
}

void MVBoxService::transportReceived(MVBoxTransport::ConnId conn, const Bytes& data) {
  // Answer connections and the command connection share this callback; the id decides which of
  // them the data belongs to.
  if (answers_.count(conn) > 0) return handleAnswer(conn, data);
  if (conn != command_.conn || command_.conn == 0) return;
  command_.timer.cancel();
  handleReply(data);
}

void MVBoxService::sendCommand(int64_t op, Phase firstPhase, const Bytes& frame, MVBoxCompletion completion) {
  // Takes the slot before connecting, so the previous operation is cut off even when no box is
  // chosen.
  const uint64_t serial = begin(op, std::move(completion));
  if (op == kOpFetchAppList) boxAppList_.clear();
  if (!connectCurrentBoxServer()) {
    // Without a chosen box only the application list answers at once; for the other commands the
    // completion stays in the slot.
    if (op == kOpFetchAppList) report(serial, std::monostate{}, false);
    return;
  }
  // Must follow the connect, which resets `command_` through closeCommand and would wipe the
  // serial and operation.
  command_.serial = serial;
  command_.op = op;
  transport_->write(command_.conn, frame);
  // The read timer starts together with the connection attempt, so its limit covers connecting as
  // well as waiting for the reply.
  startRead(firstPhase, firstPhase == Phase::Status ? kStatusLength : kHeaderLength, config_.readMs);
}

void MVBoxService::handleReply(const Bytes& data) {
  MVByteInputStream in(data);
  // Copied now because closeCommand clears it before the result is reported. Closing comes first
  // so that a completion can start the next command without having its connection closed
  // afterwards.
  const uint64_t serial = command_.serial;
  switch (command_.phase) {
    case Phase::Status: {
      uint32_t first = 0, second = 0, status = 0;
      if (!in.readU4(&first) || !in.readU4(&second) || !in.readU4(&status)) return failCommand();
      closeCommand();
      // The first two words only have to be present; any status other than 0 is success.
      report(serial, std::monostate{}, status != 0);
      return;
    }
    case Phase::ListHeader: {
      uint32_t ignored = 0, n = 0;
      // The announced length is checked before that many bytes are asked for, so a broken header
      // cannot demand a huge read.
      if (!in.readU4(&ignored) || !in.readU4(&n) || n > kMaxReplyLength) return failCommand();
      if (n == kListEnd) {
        // The list is complete only now, so the package names are brought in line with it before
        // anyone is told.
        rebuildPackageList();
        closeCommand();
        // The flag is false on success too; the caller tells a list from a failure by the kind of
        // result, which is empty on failure.
        report(serial, boxAppList_, false);
        return;
      }
      startRead(Phase::ListRecord, n, config_.laterReadMs);
      return;
    }
    case Phase::ListRecord: {
      auto app = readAppRecord(in);
      if (!app) return failCommand();
      // Header and record alternate, each header announcing the size of the next record, until a
      // header carries the end mark.
      boxAppList_.push_back(std::move(app));
      startRead(Phase::ListHeader, kHeaderLength, config_.laterReadMs);
      return;
    }
    case Phase::NameHeader: {
      uint32_t ignored = 0, n = 0;
      if (!in.readU4(&ignored) || !in.readU4(&n) || n > kMaxReplyLength) return failCommand();
      startRead(Phase::NameBody, n, config_.readMs);
      return;
    }
    case Phase::NameBody: {
      const auto name = utf8(data);
      closeCommand();
      if (name) {
        report(serial, *name, false);
      } else {
        // As with the list, the flag is false either way, and an empty result stands for a name
        // that is not valid UTF-8.
        report(serial, std::monostate{}, false);
      }
      return;
    }
    case Phase::VersionHeader: {
      uint32_t ignored = 0, n = 0;
      if (!in.readU4(&ignored) || !in.readU4(&n) || n > kMaxReplyLength) return failCommand();
      startRead(Phase::VersionBody, n, config_.readMs);
      return;
    }
    case Phase::VersionBody: {
      const auto text = utf8(data);
      closeCommand();
      // A version text without "#" reports nothing.
      if (!text || text->find('#') == std::string::npos) return;
      // Only the part before the first "#" is the version: "3.1#x" reports "3.1".
      report(serial, text->substr(0, text->find('#')), true);
      return;
    }
    // No read is outstanding in these phases, so data arriving now belongs to no reply.
    case Phase::None:
    case Phase::VersionJudge:
      return;
  }
}

// ---------------------------------------------------------------- commands

void MVBoxService::fetchAppList(MVBoxCompletion completion) {
  sendCommand(kOpFetchAppList, Phase::ListHeader, textFrame(kCodeAppList, "getAppList"), std::move(completion));
}

void MVBoxService::installAppWithUrl(const std::string& url, const std::string& name, int64_t,
                                     MVBoxCompletion completion) {
  sendCommand(kOpInstallApp, Phase::Status, textFrame(kCodeInstall, "install:" + url + "," + name),
              std::move(completion));
}

void MVBoxService::uninstallAppWithPackage(const std::string& package, MVBoxCompletion completion) {
  sendCommand(kOpUninstallApp, Phase::Status, textFrame(kCodeUninstall, "uninstall:" + package),
              std::move(completion));
}

void MVBoxService::openAppWithPackage(const std::string& package, MVBoxCompletion completion) {
  sendCommand(kOpOpenApp, Phase::Status, textFrame(kCodeOpen, "open:" + package), std::move(completion));
}

void MVBoxService::clickKey(int64_t key, MVBoxCompletion completion) {
  // The cast keeps the low 32 bits, as the frame has room for one word per value.
  sendCommand(kOpClickKey, Phase::Status, wordFrame(kCodeKey, {static_cast<uint32_t>(key)}), std::move(completion));
}

void MVBoxService::fetchOttNameWithBlock(MVBoxCompletion completion) {
  sendCommand(kOpFetchName, Phase::NameHeader, textFrame(kCodeName, "getstbname"), std::move(completion));
}

void MVBoxService::vodWithChannel(int64_t channel, MVBoxCompletion completion) {
  sendCommand(kOpVod, Phase::Status, wordFrame(kCodeVod, {static_cast<uint32_t>(channel)}), std::move(completion));
}

void MVBoxService::moveAppPositionFrom(int64_t from, int64_t to, MVBoxCompletion completion) {
  sendCommand(kOpMoveApp, Phase::Status,
              wordFrame(kCodeMoveApp, {static_cast<uint32_t>(from), static_cast<uint32_t>(to)}),
              std::move(completion));
}

void MVBoxService::moveCursorWithOffset(double x, double y, MVBoxCompletion completion) {
  // Negative offsets travel as two's complement: -1 is sent as 4294967295.
  sendCommand(kOpMoveCursor, Phase::Status,
              wordFrame(kCodeCursor, {static_cast<uint32_t>(cursorOffset(x)), static_cast<uint32_t>(cursorOffset(y))}),
              std::move(completion));
}

void MVBoxService::clickCursorWithBlock(MVBoxCompletion completion) {
  // The command has no arguments, but the length word, 0, is still sent.
  sendCommand(kOpClickCursor, Phase::Status, wordFrame(kCodeClick, {}), std::move(completion));
}

void MVBoxService::setOttName(const std::string& name, MVBoxCompletion completion) {
  sendCommand(kOpSetName, Phase::Status, textFrame(kCodeSetName, "setOttName:" + name), std::move(completion));
}

void MVBoxService::takeSnapshotWithBlock(MVBoxCompletion completion) {
  sendCommand(kOpSnapshot, Phase::Status, textFrame(kCodeSnapshot, "takeSnapshot"), std::move(completion));
}

void MVBoxService::playVoveVideo(const std::string& request, MVBoxCompletion completion) {
  sendCommand(kOpPlayVideo, Phase::Status, textFrame(kCodePlayVideo, "openvideo:" + request), std::move(completion));
}

void MVBoxService::fetchServerVersionWithBlock(MVBoxCompletion completion) {
  // Unlike the other commands, this one writes only after the connection has been judged usable.
  // The slot is taken before that, so an operation started during the wait wins.
  const uint64_t serial = begin(kOpFetchVersion, std::move(completion));
  std::weak_ptr<MVBoxService> weak = weak_from_this();
  connectBoxWithBlock([weak, serial](const MVBoxResult&, bool usable) {
    auto self = weak.lock();
    if (!self) return;
    if (!usable) {
      self->report(serial, std::monostate{}, false);
      return;
    }
    if (self->lastSerial_ != serial) {
      // A later operation took over; this connection is not needed.
      return;
    }
    // The judged connection is taken over as an ordinary command. startRead ends the judging
    // phase, so from then on a close fails the command at once.
    self->command_.serial = serial;
    self->command_.op = kOpFetchVersion;
    self->transport_->write(self->command_.conn, textFrame(kCodeVersion, "getstbversion"));
    self->startRead(Phase::VersionHeader, kHeaderLength, self->config_.readMs);
  });
}

// ---------------------------------------------------------------- events

void MVBoxService::rebuildPackageList() {
  // Keeps one package name per application at the same index. The removal event relies on this, so
  // every change of `boxAppList_` by an event is followed by a rebuild.
  packageList_.clear();
  packageList_.reserve(boxAppList_.size());
  for (const auto& app : boxAppList_) packageList_.push_back(app->package);
}

void MVBoxService::acknowledgeEvent() {
  // Uses `boxServer_` without a check; transportDatagram has already made sure that it is set and
  // has an address.
  transport_->sendDatagram(Bytes{1, 1, 1, 1}, boxServer_->address, config_.ackPort, config_.sendMs);
}

void MVBoxService::transportDatagram(const Bytes& data, const std::string& senderAddress) {
  // Events count only when they come from the chosen box; other boxes on the network are ignored.
  if (!boxServer_ || boxServer_->address.empty() || senderAddress != boxServer_->address) return;
  MVByteInputStream in(data);
  uint32_t code = 0;
  if (!in.readU4(&code)) return;
  if (code == kEventInstalled) {
    uint32_t ignored = 0;
    if (!in.readU4(&ignored)) return;
    auto app = readAppRecord(in);
    if (!app) return;
    // New applications go to the front, whereas a fetched list keeps the box's order.
    boxAppList_.insert(boxAppList_.begin(), std::move(app));
    rebuildPackageList();
    // An installation is acknowledged only once its record has been read completely; a removal is
    // acknowledged before its package name is looked at.
    acknowledgeEvent();
    platform::NotificationCenter::defaultCenter().post(kAppListChangedNotification);
  } else if (code == kEventRemoved) {
    acknowledgeEvent();
    std::optional<std::string> package;
    if (!in.readString(&package) || !package || package->empty()) return;
    size_t position = 0;
    while (position < packageList_.size() && packageList_[position] != *package) ++position;
    // A package that is not in the list changes nothing, so no notification is sent.
    if (position == packageList_.size()) return;
    // The bound matters while a list is being fetched: sendCommand empties `boxAppList_` but
    // leaves `packageList_`, so a name can be found at a position the list does not have.
    if (position < boxAppList_.size()) boxAppList_.erase(boxAppList_.begin() + static_cast<std::ptrdiff_t>(position));
    rebuildPackageList();
    platform::NotificationCenter::defaultCenter().post(kAppListChangedNotification);
  }
}

// ---------------------------------------------------------------- application store

void MVBoxService::searchApp(const platform::HttpFields& fields, MVBoxCompletion completion) {
  const std::string url = ServiceEndpoints::fromUserDefaults().appstore + "queryapp.php";
  platform::HttpOptions options;
  options.acceptEncoding = "gzip, deflate";
  platform::httpClient()->postForm(url, fields, options, [completion](const platform::HttpResult& result) {
    if (!completion) return;
    // For store requests true means failure and false success, the reverse of the status commands.
    if (!result.ok()) return completion(std::monostate{}, true);
    const std::string& type = result.response->contentType;
    // Compares only the beginning, so "application/json; charset=utf-8" is accepted. Whatever the
    // type says, the body must still parse as JSON.
    const bool accepted = type.rfind("application/json", 0) == 0 || type.rfind("application/xml", 0) == 0 ||
                          type.rfind("text/plain", 0) == 0;
    const auto text = accepted ? utf8(result.response->body) : std::nullopt;
    if (!text) return completion(std::monostate{}, true);
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw inside
    // the callback.
    Json decoded = Json::parse(*text, nullptr, false);
    if (decoded.is_discarded()) return completion(std::monostate{}, true);
    completion(decoded, false);
  });
}

void MVBoxService::fetchAppByCategory(int64_t category, int64_t page, MVBoxCompletion completion) {
  // Category 0 is the first entry of the category list and has no number in the store's query; it
  // asks for the top list, and the page is ignored.
  if (category == 0) return searchApp({{"top", "2"}}, std::move(completion));
  searchApp({{"category", std::to_string(category)}, {"page", std::to_string(page)}}, std::move(completion));
}

void MVBoxService::fetchTop2AppWithBlock(MVBoxCompletion completion) {
  searchApp({{"top", "2"}}, std::move(completion));
}

void MVBoxService::fetchAppByName(const std::optional<std::string>& name, int64_t page, MVBoxCompletion completion) {
  searchApp({{"name", name.value_or(std::string())}, {"page", std::to_string(page)}}, std::move(completion));
}

void MVBoxService::fetchAppByID(int64_t id, MVBoxCompletion completion) {
  searchApp({{"id", std::to_string(id)}}, std::move(completion));
}

const std::vector<int64_t>& MVBoxService::appCategoryCode() {
  // Paired by index with appCategoryTitle: 22 is at index 7, and so is its title "聚合". Both lists
  // hold 15 entries and must be changed together, or mapCategory gives wrong titles or reads past
  // the end.
  static const std::vector<int64_t> codes = {0, 3, 4, 5, 6, 8, 9, 22, 14, 15, 16, 17, 18, 19, 20};
  return codes;
}

const std::vector<std::string>& MVBoxService::appCategoryTitle() {
  static const std::vector<std::string> titles = {"热门应用", "娱乐", "生活", "教育", "工具", "直播", "点播", "聚合",
                                                  "休闲",     "棋牌", "动作", "竞技", "遥控", "鼠标", "手柄"};
  return titles;
}

std::optional<std::string> MVBoxService::mapCategory(int64_t code) {
  const auto& codes = appCategoryCode();
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return appCategoryTitle()[i];
  return std::nullopt;
}
