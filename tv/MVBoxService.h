// SPDX-License-Identifier: GPL-3.0-or-later
// The phone's side of the set-top box's local-network protocol: discovery by
// a UDP broadcast with answers over TCP, one current box, command frames on a
// fresh TCP connection per command with their binary replies, the box's
// application list kept from its event datagrams, and the application store
// over HTTP. Everything runs on the main queue.
//
// One completion slot serves every box operation: each operation replaces
// it, and a reply, time-out or failure reaches it only while its operation is
// still the latest one, so a later operation silences earlier replies. A
// completion runs at most once. Completions receive (object, flag):
//   status operations   (nothing, status word != 0), failure (nothing, false)
//   fetchAppList         (boxAppList, false), failure (nothing, false)
//   fetchOttNameWithBlock (name, false), failure (nothing, false)
//   fetchServerVersionWithBlock (version, true), failure (nothing, false)
//   fetchBoxList         (boxList, true) after the discovery window
//   store queries        (decoded reply, false), failure (nothing, true)
// Lengths the box announces above kMaxReplyLength make the reply malformed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/Types.h"
#include "tv/MVBoxApp.h"
#include "tv/MVBoxServer.h"
#include "tv/MVBoxTransport.h"

using MVBoxAppList = std::vector<std::shared_ptr<MVBoxApp>>;
using MVBoxServerList = std::vector<std::shared_ptr<MVBoxServer>>;
// The object a completion receives: nothing, a text, the application list,
// the box list or a decoded store reply.
using MVBoxResult = std::variant<std::monostate, std::string, MVBoxAppList, MVBoxServerList, Json>;
using MVBoxCompletion = std::function<void(const MVBoxResult& object, bool flag)>;

class MVBoxService : public MVBoxTransport::Sink, public std::enable_shared_from_this<MVBoxService> {
 public:
  // Operation ids (lastCMD).
  static constexpr int64_t kOpFetchBoxList = 1001;
  static constexpr int64_t kOpFetchAppList = 1003;
  static constexpr int64_t kOpInstallApp = 1006;
  static constexpr int64_t kOpUninstallApp = 1007;
  static constexpr int64_t kOpOpenApp = 1008;
  static constexpr int64_t kOpClickKey = 1009;
  static constexpr int64_t kOpFetchName = 1010;
  static constexpr int64_t kOpVod = 1013;
  static constexpr int64_t kOpFetchVersion = 1014;
  static constexpr int64_t kOpMoveApp = 1015;
  static constexpr int64_t kOpMoveCursor = 1016;
  static constexpr int64_t kOpClickCursor = 1017;
  static constexpr int64_t kOpSetName = 1018;
  static constexpr int64_t kOpSnapshot = 1019;
  static constexpr int64_t kOpPlayVideo = 1021;

  static constexpr uint32_t kMaxReplyLength = 16u * 1024u * 1024u;
  static constexpr size_t kMaxAnswerLength = 4096;
  static constexpr const char* kDiscoveryText = "MorvekTv";
  static constexpr const char* kAppListChangedNotification = "updateAppListNofity";
  // Posted (object: the service) whenever the current box is set or cleared.
  static constexpr const char* kCurrentBoxChangedNotification = "currentBoxChanged";

  // Addresses, ports and timings. The application reads the user default
  // "BoxNetwork" ({"discoveryAddress": text, "ports": {"discovery",
  // "answer", "command", "event", "ack": numbers}}) over the defaults.
  struct Config {
    std::string discoveryAddress = "255.255.255.255";
    uint16_t discoveryPort = 7771;
    uint16_t answerPort = 7770;
    uint16_t commandPort = 7772;
    uint16_t eventPort = 7773;
    uint16_t ackPort = 7774;
    std::string localAddress;  // empty: any
    int64_t discoveryWindowMs = 8000;
    int64_t versionJudgeMs = 1000;
    int64_t commandConnectMs = 3000;
    int64_t versionConnectMs = 5000;
    int64_t readMs = 10000;
    int64_t laterReadMs = 1000;
    int64_t sendMs = 10000;

    static Config withOverrides(const Json& boxNetwork);
    static Config fromUserDefaults();
  };

  static std::shared_ptr<MVBoxService> sharedInstance();
  // Drops the shared instance (the next sharedInstance() makes a new one
  // from the user defaults), or installs `next`.
  static void resetForTesting(std::shared_ptr<MVBoxService> next = nullptr);
  // A service over `transport`; binds its event socket.
  static std::shared_ptr<MVBoxService> create(Config config, std::shared_ptr<MVBoxTransport> transport);

  ~MVBoxService() override;

  const Config& config() const { return config_; }

  // ---- state
  void setServer(std::shared_ptr<MVBoxServer> server);
  std::shared_ptr<MVBoxServer> boxServer() const { return boxServer_; }
  // Whether a command can go anywhere: a current box with an address.
  bool hasCurrentBox() const { return boxServer_ && !boxServer_->address.empty(); }
  const MVBoxServerList& boxList() const { return boxList_; }
  const MVBoxAppList& boxAppList() const { return boxAppList_; }
  const std::vector<std::string>& packageList() const { return packageList_; }
  int64_t boxConnectStatus() const { return boxConnectStatus_; }
  void setBoxConnectStatus(int64_t status) { boxConnectStatus_ = status; }
  int64_t lastCMD() const { return lastCMD_; }

  // ---- discovery and connections
  void fetchBoxList(MVBoxCompletion completion);
  // Opens the command connection to the current box: false with no box or
  // no address; true once the attempt started.
  bool connectCurrentBoxServer();
  // Connects and judges the connection after a second: (nothing, usable).
  void connectBoxWithBlock(MVBoxCompletion completion);

  // ---- commands
  void fetchAppList(MVBoxCompletion completion);
  void installAppWithUrl(const std::string& url, const std::string& name, int64_t id, MVBoxCompletion completion);
  void uninstallAppWithPackage(const std::string& package, MVBoxCompletion completion);
  void openAppWithPackage(const std::string& package, MVBoxCompletion completion);
  void clickKey(int64_t key, MVBoxCompletion completion);
  void fetchOttNameWithBlock(MVBoxCompletion completion);
  void vodWithChannel(int64_t channel, MVBoxCompletion completion);
  void fetchServerVersionWithBlock(MVBoxCompletion completion);
  void moveAppPositionFrom(int64_t from, int64_t to, MVBoxCompletion completion);
  void moveCursorWithOffset(double x, double y, MVBoxCompletion completion);
  void clickCursorWithBlock(MVBoxCompletion completion);
  void setOttName(const std::string& name, MVBoxCompletion completion);
  void takeSnapshotWithBlock(MVBoxCompletion completion);
  void playVoveVideo(const std::string& request, MVBoxCompletion completion);

  // ---- application store
  void searchApp(const platform::HttpFields& fields, MVBoxCompletion completion);
  void fetchAppByCategory(int64_t category, int64_t page, MVBoxCompletion completion);
  void fetchTop2AppWithBlock(MVBoxCompletion completion);
  void fetchAppByName(const std::optional<std::string>& name, int64_t page, MVBoxCompletion completion);
  void fetchAppByID(int64_t id, MVBoxCompletion completion);
  static const std::vector<int64_t>& appCategoryCode();
  static const std::vector<std::string>& appCategoryTitle();
  static std::optional<std::string> mapCategory(int64_t code);

  // ---- frames
  // Code, then the text as one string item (byte count and UTF-8 bytes).
  static Bytes textFrame(uint32_t code, const std::string& text);
  // Code, payload length 4 * values, then the values as U4.
  static Bytes wordFrame(uint32_t code, const std::vector<uint32_t>& values);
  // A cursor offset as the box takes it: truncated toward zero; not-a-number
  // is 0 and values beyond the int32 range are clamped to it.
  static int32_t cursorOffset(double value);

  // ---- transport events (main queue)
  void transportConnected(MVBoxTransport::ConnId conn) override;
  void transportReceived(MVBoxTransport::ConnId conn, const Bytes& data) override;
  void transportClosed(MVBoxTransport::ConnId conn) override;
  void transportAccepted(MVBoxTransport::ConnId conn, const std::string& peerAddress) override;
  void transportDatagram(const Bytes& data, const std::string& senderAddress) override;

 private:
  enum class Phase { None, Status, ListHeader, ListRecord, NameHeader, NameBody, VersionJudge, VersionHeader, VersionBody };

  struct Command {
    uint64_t serial = 0;
    int64_t op = 0;
    MVBoxTransport::ConnId conn = 0;
    Phase phase = Phase::None;
    bool connClosed = false;
    platform::CancelHandle timer;
    platform::CancelHandle connectTimer;
  };

  struct Slot {
    uint64_t serial = 0;
    MVBoxCompletion completion;
  };

  MVBoxService(Config config, std::shared_ptr<MVBoxTransport> transport);

  uint64_t begin(int64_t op, MVBoxCompletion completion);
  // Calls the stored completion once, if its operation is still `serial`.
  void report(uint64_t serial, const MVBoxResult& object, bool flag);
  void sendCommand(int64_t op, Phase firstPhase, const Bytes& frame, MVBoxCompletion completion);
  void startRead(Phase phase, size_t count, int64_t timeoutMs);
  void closeCommand();
  void failCommand();
  void handleReply(const Bytes& data);
  void finishDiscovery(uint64_t serial);
  void closeAnswers();
  void handleAnswer(MVBoxTransport::ConnId conn, const Bytes& data);
  void rebuildPackageList();
  void acknowledgeEvent();
  platform::CancelHandle after(int64_t ms, std::function<void(MVBoxService&)> fn);

  Config config_;
  std::shared_ptr<MVBoxTransport> transport_;

  MVBoxServerList boxList_;
  MVBoxAppList boxAppList_;
  std::vector<std::string> packageList_;
  int64_t boxConnectStatus_ = 0;
  std::shared_ptr<MVBoxServer> boxServer_;
  int64_t lastCMD_ = 0;
  uint64_t lastSerial_ = 0;
  std::optional<Slot> slot_;
  Command command_;

  uint64_t discoverySerial_ = 0;
  bool discovering_ = false;
  platform::CancelHandle discoveryTimer_;
  std::map<MVBoxTransport::ConnId, std::string> answers_;  // open answer connections and their peers
};
