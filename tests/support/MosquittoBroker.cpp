// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MosquittoBroker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/Loopback.h"
#include "support/TempDir.h"

// Runs the mosquitto program as a child process on a loopback port, so that a test can start,
// pause, crash, stop and question it. start() settles the port, and launch() writes the
// configuration, spawns the child and polls until a TCP connection succeeds. The process id is the
// state the methods share: signals go out only while it is positive, and it returns to -1 once the
// child is reaped. The port outlives a stop, so clients find a restarted broker at the same
// address.
extern char** environ;

namespace testing_support {

namespace {

// Bounds each launch attempt's wait and also each wait for a connection acknowledgement in
// connectionFlags().
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(5);
constexpr auto kPollStep = std::chrono::milliseconds(10);

// The first executable match wins, with PATH searched before the fixed folders. An empty result
// means not found, which launch() turns into its install message.
std::string findProgram() {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream in(path);
    std::string folder;
    while (std::getline(in, folder, ':')) {
      if (!folder.empty()) folders.push_back(folder);
    }
  }
  // The Debian package installs the broker in /usr/sbin, which a user's PATH may lack.
  for (const char* folder : {"/usr/sbin", "/usr/local/sbin", "/sbin"}) folders.emplace_back(folder);
  for (const auto& folder : folders) {
    const std::string candidate = folder + "/mosquitto";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Only the TCP handshake is tried, with no MQTT exchange, so success shows that the listener is
// bound. Close-on-exec keeps the descriptor out of spawned programs.
bool acceptsConnection(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Whether the child has ended (and is reaped).
bool ended(pid_t pid) {
  // WNOHANG makes this a poll: waitpid gives 0 while the child runs. A reaped child cannot be
  // waited for again, so callers must drop the id after a true answer.
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

MosquittoBroker::MosquittoBroker() : dir_(std::make_unique<TempDir>()) {}

MosquittoBroker::~MosquittoBroker() { stop(); }

std::string MosquittoBroker::log() const {
  std::ifstream in(*dir_ / "mosquitto.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string MosquittoBroker::start() {
  if (running()) return {};
  // A port that worked once is kept, so a restart gets a single attempt on it and no new choice.
  if (port_ != 0) return launch();
  // A port found free may be taken before the broker binds it: try a few.
  std::string error;
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = unusedLoopbackPort();
    if (port_ == 0) return "no free loopback port for the mosquitto broker";
    error = launch();
    if (error.empty()) return {};
  }
  // Forgetting the port lets the next start() choose afresh.
  port_ = 0;
  return error;
}

std::string MosquittoBroker::launch() {
  const std::string program = findProgram();
  if (program.empty()) {
    return "the MQTT peer tests need the mosquitto broker program; install the Debian package \"mosquitto\"";
  }
  const std::string config = (*dir_ / "mosquitto.conf").string();
  {
    // The block closes the stream, and so flushes the file, before the broker is spawned to read
    // it.
    std::ofstream out(config, std::ios::trunc);
    out << "listener " << port_ << " 127.0.0.1\n"
        << "allow_anonymous true\n"
        << "persistence false\n"
        << "set_tcp_nodelay true\n"
        // Its own counts ($SYS/broker/...) each second, for the tests that
        // read what clients and subscriptions it holds.
        << "sys_interval 1\n"
        << "log_dest stderr\n";
    if (!out) return "cannot write " + config;
  }
  const std::string logFile = (*dir_ / "mosquitto.log").string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The order matters: stdout is opened on the log first, then stderr, where the broker logs, is
  // made a copy of it. Appending keeps the output of earlier runs when the broker is restarted.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> args = {program, "-c", config};
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
  // list ends with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return "cannot start " + program + ": error " + std::to_string(rc);
  pid_ = pid;

  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (acceptsConnection(port_)) return {};
    // A child that ended early, for instance because its port was taken, is reported at once
    // instead of after the full limit.
    if (ended(pid_)) {
      pid_ = -1;
      return "the mosquitto broker ended at start on port " + std::to_string(port_) + ":\n" + log();
    }
    std::this_thread::sleep_for(kPollStep);
  }
  stop();
  return "the mosquitto broker did not accept connections on port " + std::to_string(port_) + ":\n" + log();
}

void MosquittoBroker::pause() {
  // The global scope is needed, as the member kill() hides the system call inside this class.
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void MosquittoBroker::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

namespace {

// Connects `clientId` with the given clean session and answers the
// connection's acknowledgement flags, or -1 when none came in time.
int connectionFlags(const std::string& host, int port, const std::string& clientId, bool cleanSession) {
  struct Answer {
    std::atomic<int> flags{-1};
    std::atomic<bool> came{false};
  } answer;
  mosquitto* mosq = mosquitto_new(clientId.c_str(), cleanSession, &answer);
  if (!mosq) return -1;
  // A lambda without captures converts to the C callback type, so the answer travels through the
  // user data pointer given to mosquitto_new.
  mosquitto_connect_with_flags_callback_set(mosq, [](mosquitto*, void* data, int rc, int flags) {
    auto* a = static_cast<Answer*>(data);
    a->flags = rc == 0 ? flags : -1;
    a->came = true;
  });
  int flags = -1;
  if (mosquitto_connect(mosq, host.c_str(), port, 5) == MOSQ_ERR_SUCCESS) {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    // The callback runs inside mosquitto_loop, so this thread must keep calling it for an answer
    // to arrive; each call waits up to 50 ms.
    while (!answer.came && std::chrono::steady_clock::now() < deadline) {
      if (mosquitto_loop(mosq, 50, 1) != MOSQ_ERR_SUCCESS) break;
    }
    flags = answer.flags;
    mosquitto_disconnect(mosq);
    mosquitto_loop(mosq, 50, 1);
  }
  mosquitto_destroy(mosq);
  return flags;
}

}  // namespace

bool MosquittoBroker::keepsSession(const std::string& clientId) const {
  mosquitto_lib_init();
  // Under MQTT, connecting with an id already in use makes the broker drop the older connection,
  // so this look disturbs a client that is still online.
  const int flags = connectionFlags(host(), port_, clientId, false);
  // The look's own session goes again.
  connectionFlags(host(), port_, clientId, true);
  // The sign test is needed because -1, the value for no answer, also has its lowest bit set.
  // Flags 1 means a session was present, 0 that none was.
  return flags > 0 && (flags & 1) != 0;
}

// Waiting without WNOHANG returns only once the process is gone, so start() can follow directly.
void MosquittoBroker::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void MosquittoBroker::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // A paused process keeps SIGTERM pending until it is continued, so stopping one runs to this
  // limit and then ends with SIGKILL, which works on paused processes too.
  const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
  while (!ended(pid_)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  pid_ = -1;
}

}  // namespace testing_support
