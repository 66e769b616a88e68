// SPDX-License-Identifier: GPL-3.0-or-later
// This test program run again as a child process that runs the test running
// now, in a role an environment variable tells it. The variable's value is
// the descriptor the child reports on, one byte a word, then what the test
// appends (a folder, a role). The test reads the words with bounded waits.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace testing_support {

struct ReportingChild {
  pid_t pid = -1;
  int report = -1;  // read end: the child's words, end of file once it has ended

  ReportingChild() = default;
  ReportingChild(const ReportingChild&) = delete;
  ReportingChild& operator=(const ReportingChild&) = delete;
  ~ReportingChild() { kill(); }

  // Starts it with `variable` set to the report descriptor followed by `suffix`.
  bool start(const char* variable, const std::string& suffix = "") {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    const int inherited = ::dup(ends[1]);  // without O_CLOEXEC: the child's report
    if (inherited < 0) return false;
    const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.push_back(std::string(variable) + "=" + std::to_string(inherited) + suffix);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    char* argv[] = {program.data(), const_cast<char*>(filter.c_str()), nullptr};
    pid = ::fork();
    if (pid == 0) {
      ::execve(program.c_str(), argv, envp.data());
      ::_exit(127);
    }
    ::close(inherited);
    ::close(ends[1]);
    report = ends[0];
    return pid > 0;
  }

  // What the child said next: its byte, 0 once it has ended, -1 when it said
  // nothing for `ms` (a bound only: it answers at once).
  int nextWord(int ms) const {
    pollfd ready{report, POLLIN, 0};
    if (::poll(&ready, 1, ms) <= 0) return -1;
    char byte = 0;
    const ssize_t n = ::read(report, &byte, 1);
    return n == 1 ? byte : (n == 0 ? 0 : -1);
  }

  // Its status once it has ended (killed when it did not end in time).
  int status(int ms) {
    while (true) {
      const int word = nextWord(ms);
      if (word == 0) break;
      if (word < 0) {
        ::kill(pid, SIGKILL);
        break;
      }
    }
    return reap();
  }

  // Killed at once (as a crash ends it), and waited for.
  void kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    reap();
  }

 private:
  int reap() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(report);
    pid = -1;
    report = -1;
    return status;
  }
};

}  // namespace testing_support
