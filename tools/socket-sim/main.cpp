// SPDX-License-Identifier: GPL-3.0-or-later
// socket-sim: one simulated smart socket and the services around it, on this
// machine, so the socket screens can be tried without hardware.
//
//   socket-sim [--reset] [--cloud=answers|refuses|closes]
//
// - the broker at the socket endpoints (127.0.0.1:1883 unless the data
//   folder's user default "SocketEndpoints" says otherwise), starting
//   `mosquitto` there when nothing listens;
// - one socket ("MorVek Socket", firmware "MV_SOCKET_V29", so the panel offers
//   an upgrade) answering over the broker and over CoAP, publishing a
//   heartbeat with its temperature and its switches (power, USB, repeat)
//   every few seconds, and a switch's heartbeat as soon as it changes;
// - the local discovery answer on the discovery port;
// - on 127.0.0.1:8080 a small socket cloud that keeps what it is told
//   ("auth", "loadAuthedDevices", "loadDeviceUsers", "buildAuthCode",
//   "grantByCode", "deleteUser", "modifyDeviceName", "saveDeviceRemote",
//   "loadSensorData", "upgrade") and a user service that logs in any e-mail.
//
// With --cloud=refuses every operation of the socket cloud answers the error
// 10002, with --cloud=closes its connection is closed without an answer
// (the user service still logs in); the socket answers as ever. The default,
// --cloud=answers, is the cloud above.
//
// With --reset the socket starts on its own access point: it writes
// "MorVek_Socket_<4 hex>" to the file "wifi-ssid" of the data folder
// ($MORVEK_HOME), which the application reads as the phone's Wi-Fi name, and
// answers the discovery at its access-point address (127.0.0.2). When it
// accepts a home network (stream 402) it writes that network's name to
// "wifi-ssid", moves to its home address (127.0.0.3), publishes stream 403
// on its MAC and answers the discovery at the new address.
//
// The socket keeps its identity (token and MAC), firmware version, name and
// switch states (power, USB, repeat), and the cloud what it was told (grants,
// names, remotes), in "socket-sim.json" in
// the data folder: a socket-sim started again is the same socket, bound to
// the same users, as a real socket that lost power. Delete the file for a
// new socket.
//
// It prints what it receives. Ctrl-C ends it (and the broker it started).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fakes/FakeWebServer.h"
#include "net/MVNetUtil.h"
#include "platform/Json.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "socket/SocketEndpoints.h"
#include "socket/sim/SimDiscoveryResponder.h"
#include "socket/sim/SimSocketCoap.h"
#include "socket/sim/SimSocketDevice.h"
#include "socket/sim/SimSocketKeeper.h"
#include "socket/sim/SimSocketMqtt.h"

extern char** environ;

namespace {

std::atomic<bool> stopping{false};
void onSignal(int) { stopping = true; }

constexpr const char* kAccessPointAddress = "127.0.0.2";
constexpr const char* kHomeAddress = "127.0.0.3";
constexpr const char* kCloudBase = "/smarthome/shmv/airplug/";
constexpr const char* kLoginPath = "/iquendar/services/users/login";
constexpr int kCloudPort = 8080;

// What the socket cloud does with every operation.
enum class CloudMode { Answers, Refuses, Closes };
constexpr int kRefusedCode = 10002;

void say(const std::string& text) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::cout << "[socket-sim] " << text << std::endl;
}

bool listening(const std::string& host, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// Starts `mosquitto -p port` (it listens on the loopback only); -1 when it
// cannot be started.
pid_t startBroker(int port) {
  std::vector<std::string> args{"mosquitto", "-p", std::to_string(port)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "mosquitto", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  for (int i = 0; i < 50 && !listening("127.0.0.1", port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return pid;
}

void writeWifiName(const std::string& name) {
  const auto file = std::filesystem::path(platform::Paths::documents()) / "wifi-ssid";
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << name << "\n";
  say("wrote \"" + name + "\" to " + file.string());
}

std::string randomHex(int digits) {
  std::random_device random;
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < digits; ++i) out += hex[random() % 16];
  return out;
}

// ---------------------------------------------------------------- the cloud

class Cloud {
 public:
  Cloud(std::string deviceToken, std::function<double()> temperature, const Json& kept,
        std::function<void(const Json&)> keep)
      : deviceToken_(std::move(deviceToken)), temperature_(std::move(temperature)), keep_(std::move(keep)) {
    if (kept.contains("grants") && kept["grants"].is_array())
      for (const auto& e : kept["grants"])
        if (e.is_object() && e.contains("device_token") && e.contains("user_token")) grants_.push_back(e);
    for (const auto& [key, table] : {std::pair{"names", &names_}, std::pair{"remotes", &remotes_}})
      if (kept.contains(key) && kept[key].is_object())
        for (const auto& [token, value] : kept[key].items())
          if (value.is_string()) (*table)[token] = value.get<std::string>();
  }

  // The reply to one operation; an operation that changes what the cloud
  // keeps writes it down.
  Json handle(const std::string& operation, const Json& p) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json reply = answer(operation, p);
    static const std::set<std::string> kChanging = {"auth", "deleteUser", "modifyDeviceName", "saveDeviceRemote"};
    if (kChanging.count(operation) && keep_) keep_({{"grants", grants_}, {"names", names_}, {"remotes", remotes_}});
    return reply;
  }

 private:
  // The "data" and "errcode" of one operation.
  Json answer(const std::string& operation, const Json& p) {
    auto text = [&](const char* key) { return p.contains(key) && p[key].is_string() ? p[key].get<std::string>() : ""; };
    if (operation == "auth") {
      Json entry = {{"device_token", text("device_token")}, {"user_token", text("user_token")},
                    {"user_name", text("user_name")},       {"wifi_name", text("wifi_name")},
                    {"group", p.value("group", 1)},          {"device_name", ""},
                    {"remote_id", ""}};
      for (auto& e : grants_)
        if (e["device_token"] == entry["device_token"] && e["user_token"] == entry["user_token"]) return ok();
      grants_.push_back(entry);
      return ok();
    }
    if (operation == "loadAuthedDevices") {
      Json list = Json::array();
      for (const auto& e : grants_) {
        if (e["user_token"] != text("user_token")) continue;
        Json device = {{"device_token", e["device_token"]}, {"device_name", nameOf(e["device_token"])},
                       {"group", e["group"]}, {"wifi_name", e["wifi_name"]}};
        const std::string remote = remoteOf(e["device_token"]);
        if (!remote.empty()) device["remote_id"] = remote;
        list.push_back(device);
      }
      return ok(list);
    }
    if (operation == "loadDeviceUsers") {
      Json list = Json::array();
      for (const auto& e : grants_)
        if (e["device_token"] == text("device_token") && e["group"] == 2)
          list.push_back({{"group", 2}, {"user_token", e["user_token"]}, {"user_name", e["user_name"]}});
      return ok(list);
    }
    if (operation == "buildAuthCode") {
      const std::string code = "C" + randomHex(6);
      codes_[code] = text("device_token");
      return ok({{"device_token", text("device_token")}, {"code", code}, {"remote_id", remoteOf(text("device_token"))},
                 {"wifi_name", wifiOf(text("device_token"))}});
    }
    if (operation == "grantByCode") {
      auto it = codes_.find(text("code"));
      if (it == codes_.end()) return status(10003);
      std::string host;
      for (const auto& e : grants_)
        if (e["device_token"] == it->second && e["group"] == 1) host = e["user_token"];
      return ok({{"host_token", host}});
    }
    if (operation == "deleteUser") {
      const auto before = grants_.size();
      grants_.erase(std::remove_if(grants_.begin(), grants_.end(),
                                   [&](const Json& e) {
                                     return e["device_token"] == text("device_token") &&
                                            e["user_token"] == text("user_token");
                                   }),
                    grants_.end());
      return status(grants_.size() < before ? 10000 : 10010);
    }
    if (operation == "modifyDeviceName") {
      names_[text("device_token")] = text("device_name");
      return ok();
    }
    if (operation == "saveDeviceRemote") {
      remotes_[text("device_token")] = text("remote_id");
      return ok();
    }
    if (operation == "loadSensorData") {
      const auto now = std::chrono::system_clock::now();
      return ok(Json::array({{{"type", 1},
                              {"value", static_cast<int>(temperature_() * 10)},
                              {"device_token", deviceToken_},
                              {"at", MVNetUtil::formatDateTime(now)}}}));
    }
    if (operation == "upgrade") {
      return ok({{"version", 30}, {"url", "http://127.0.0.1:8080/smarthome/firmware/socket-30.bin"}});
    }
    return status(10001);
  }

  static Json ok(Json data = Json()) {
    Json body = {{"errcode", 10000}};
    if (!data.is_null()) body["data"] = std::move(data);
    return body;
  }
  static Json status(int code) { return Json{{"errcode", code}}; }
  std::string nameOf(const Json& token) {
    auto it = names_.find(token.get<std::string>());
    return it == names_.end() ? "" : it->second;
  }
  std::string remoteOf(const Json& token) {
    auto it = remotes_.find(token.get<std::string>());
    return it == remotes_.end() ? "" : it->second;
  }
  std::string wifiOf(const std::string& token) {
    for (const auto& e : grants_)
      if (e["device_token"] == token) return e["wifi_name"].get<std::string>();
    return "";
  }

  std::mutex mutex_;
  std::string deviceToken_;
  std::function<double()> temperature_;
  std::vector<Json> grants_;
  std::map<std::string, std::string> names_, remotes_, codes_;
  std::function<void(const Json&)> keep_;
};

}  // namespace

int main(int argc, char** argv) {
  bool reset = false;
  CloudMode cloudMode = CloudMode::Answers;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--reset") {
      reset = true;
    } else if (arg == "--cloud=answers") {
      cloudMode = CloudMode::Answers;
    } else if (arg == "--cloud=refuses") {
      cloudMode = CloudMode::Refuses;
    } else if (arg == "--cloud=closes") {
      cloudMode = CloudMode::Closes;
    } else {
      std::cerr << "usage: socket-sim [--reset] [--cloud=answers|refuses|closes]\n";
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }
  ::signal(SIGINT, onSignal);
  ::signal(SIGTERM, onSignal);
  auto loop = std::make_shared<platform::ManualRunLoop>();
  platform::setMainQueue(loop);
  const auto endpoints = SocketEndpoints::fromUserDefaults();
  say("data folder " + platform::Paths::documents());
  if (cloudMode == CloudMode::Refuses) say("the socket cloud refuses every operation (" + std::to_string(kRefusedCode) + ")");
  if (cloudMode == CloudMode::Closes) say("the socket cloud closes every connection without an answer");

  // ---- the broker
  pid_t broker = -1;
  if (!listening(endpoints.brokerHost, endpoints.brokerPort)) {
    broker = startBroker(endpoints.brokerPort);
    if (broker < 0 || !listening(endpoints.brokerHost, endpoints.brokerPort)) {
      std::cerr << "socket-sim: no broker at " << endpoints.brokerHost << ":" << endpoints.brokerPort
                << " and mosquitto could not be started (install the package \"mosquitto\")\n";
      return 1;
    }
    say("started mosquitto on port " + std::to_string(endpoints.brokerPort));
  } else {
    say("using the broker at " + endpoints.brokerHost + ":" + std::to_string(endpoints.brokerPort));
  }

  // ---- the socket
  SimSocketKeeper keeper(std::filesystem::path(platform::Paths::documents()) / "socket-sim.json");
  const Json keptToken = keeper.value("token");
  const Json keptMac = keeper.value("mac");
  const bool known = keptToken.is_string() && keptMac.is_string();
  const std::string token = known ? keptToken.get<std::string>() : "sim" + randomHex(13);
  const std::string mac =
      known ? keptMac.get<std::string>() : "AC:CF:23:" + randomHex(2) + ":" + randomHex(2) + ":" + randomHex(2);
  keeper.set({{"token", token}, {"mac", mac}});
  auto device = std::make_shared<SimSocketDevice>(token);
  const std::string startAddress = reset ? kAccessPointAddress : kHomeAddress;
  device->edit([&](SimSocketState& s) {
    s.name = "MorVek Socket";
    s.version = "MV_SOCKET_V29";
    s.ip = startAddress;
    s.mac = mac;
    s.power = 1;
    // What the socket itself kept from its last run.
    keeper.restore(s);
  });
  auto mqtt = SimSocketMqtt::create(device, endpoints.brokerHost, endpoints.brokerPort);
  // An accepted upgrade reports its end a few seconds later.
  mqtt->setUpgradeFinishDelay(3000);
  auto coap = std::make_unique<SimSocketCoap>(*device, startAddress, static_cast<uint16_t>(endpoints.coapPort));
  if (!coap->ready()) std::cerr << "socket-sim: CoAP could not listen on " << startAddress << "\n";
  say("socket " + token + " (MAC " + mac + ") at " + startAddress);

  // ---- the discovery
  SimDiscoveryResponder discovery;
  const bool discovering = discovery.start("0.0.0.0", static_cast<uint16_t>(endpoints.discoveryPort));
  if (!discovering) std::cerr << "socket-sim: the discovery port " << endpoints.discoveryPort << " is taken\n";
  discovery.setAnswers({SimDiscoveryResponder::Answer::socket(token, startAddress, mac, "MorVek Socket")});

  if (reset) writeWifiName("MorVek_Socket_" + randomHex(4));

  // ---- the cloud and the user service
  std::atomic<int> temperatureTenths{235};
  Json kept = Json::object();
  for (const char* key : {"grants", "names", "remotes"}) kept[key] = keeper.value(key);
  Cloud cloud(token, [&] { return temperatureTenths.load() / 10.0; }, kept,
              [&](const Json& told) { keeper.set(told); });
  httplib::Server server;
  server.Post(R"(/smarthome/shmv/airplug/(\w+))", [&](const httplib::Request& request, httplib::Response& response) {
    const std::string operation = request.matches[1];
    Json params = Json::object();
    if (request.has_param("params")) {
      if (auto text = MVNetUtil::decodeParam(request.get_param_value("params"))) {
        params = Json::parse(*text, nullptr, false);
        if (params.is_discarded()) params = Json::object();
      }
    }
    if (cloudMode == CloudMode::Closes) {
      // Headers, then the connection closed before the body: no answer.
      say("cloud " + operation + " " + params.dump() + " -> closed without an answer");
      response.set_content_provider(
          1, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    const Json reply = cloudMode == CloudMode::Refuses ? Json{{"errcode", kRefusedCode}} : cloud.handle(operation, params);
    say("cloud " + operation + " " + params.dump() + " -> " + std::to_string(reply.value("errcode", 0)));
    response.set_content(reply.dump(), "application/json");
  });
  server.Post(kLoginPath, [&](const httplib::Request&, httplib::Response& response) {
    Json inner = {{"responseType", 0},
                  {"data",
                   {{"resultType", 0},
                    {"concernObj",
                     {{"id", "sim-user-1"}, {"email", "you@example.org"}, {"nickName", "You"}, {"token", "sim-user-token"}}}}}};
    say("user service: login");
    response.set_content(fakes::FakeWebServer::encodeV1Reply(inner), "application/json");
  });
  std::thread web([&] {
    if (!server.listen("127.0.0.1", kCloudPort)) std::cerr << "socket-sim: port " << kCloudPort << " is taken\n";
  });

  // ---- run
  size_t printed = 0;
  bool joined = !reset;
  auto nextBeat = std::chrono::steady_clock::now();
  std::mt19937 drift(std::random_device{}());
  while (!stopping) {
    loop->runUntil([] { return stopping.load(); }, 200);
    loop->advance(200);
    for (const auto& received : device->received()) {
      if (static_cast<size_t>(received.sequence) < printed) continue;
      printed = static_cast<size_t>(received.sequence) + 1;
      say("received " + received.text);
    }
    if (!joined) {
      if (auto join = device->state().join) {
        joined = true;
        say("joins \"" + join->ssid + "\"");
        writeWifiName(join->ssid);
        device->edit([&](SimSocketState& s) { s.ip = kHomeAddress; });
        coap = std::make_unique<SimSocketCoap>(*device, kHomeAddress, static_cast<uint16_t>(endpoints.coapPort));
        discovery.setAnswers({SimDiscoveryResponder::Answer::socket(token, kHomeAddress, mac, "MorVek Socket")});
        std::this_thread::sleep_for(std::chrono::seconds(2));
        mqtt->publishProvisioning(true);
        say("now at " + std::string(kHomeAddress) + "; published 403 on " + mac);
      }
    }
    if (device->state().upgrade && device->state().version != "MV_SOCKET_V30") {
      device->edit([](SimSocketState& s) { s.version = "MV_SOCKET_V30"; });
      say("upgraded to MV_SOCKET_V30");
    }
    // The socket's firmware, name and switches, written down as they change.
    keeper.keep(device->state());
    if (std::chrono::steady_clock::now() >= nextBeat && mqtt->ready()) {
      nextBeat = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      temperatureTenths += static_cast<int>(drift() % 5) - 2;
      const int32_t at = static_cast<int32_t>(std::time(nullptr));
      mqtt->publishHeartBeat(300, temperatureTenths.load(), at);
      mqtt->publishSwitches(at);
    }
  }

  say("stopping");
  server.stop();
  web.join();
  discovery.stop();
  mqtt->close();
  coap.reset();
  if (broker > 0) {
    ::kill(broker, SIGTERM);
    ::waitpid(broker, nullptr, 0);
  }
  return 0;
}
