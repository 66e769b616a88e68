// SPDX-License-Identifier: GPL-3.0-or-later
// box-sim: runs simulated set-top boxes on loopback addresses, for trying the
// box screens by hand. Point the application at them with the user default
// "BoxNetwork" {"discoveryAddress": "127.255.255.255"} (and the same ports,
// when other ones are given here).
//
//   box-sim [--box NAME@ADDRESS[@VERSION]]... [--ports DISCOVERY,ANSWER,COMMAND,EVENT,ACK]
//
// Without --box one box "Living" runs on 127.0.0.2 with version 1.0.7. The
// commands each box receives are printed; Ctrl-C ends the program.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/SimBox.h"

namespace {

// The signal handler does nothing but set this flag; the loop in main polls it, so the program
// ends by an ordinary return and the boxes are destroyed there.
std::atomic<bool> gStop{false};

void onSignal(int) { gStop = true; }

// An empty piece in the middle is kept, but one after a final separator is not: "a@@b" gives three
// parts and "a@" gives one. The callers rely on the count, so a box given as "Living@" ends in the
// usage text.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

int usage() {
  std::cerr << "usage: box-sim [--box NAME@ADDRESS[@VERSION]]... [--ports DISCOVERY,ANSWER,COMMAND,EVENT,ACK]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The values are positional, in the order the usage text lists them. All boxes share this one
  // set, and they start only after the whole command line is read, so --ports may stand before or
  // after --box.
  fakes::SimBox::Ports ports{7771, 7770, 7772, 7773, 7774};
  std::vector<fakes::SimBox::Options> boxes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that is the last argument has no value to consume; it fails this test and falls
    // through to the usage text.
    if (arg == "--box" && i + 1 < argc) {
      const auto parts = split(argv[++i], '@');
      if (parts.size() < 2 || parts.size() > 3) return usage();
      fakes::SimBox::Options options;
      options.name = parts[0];
      options.address = parts[1];
      if (parts.size() == 3) options.version = parts[2];
      options.apps = {{1, "com.morvek.tv", "MainActivity", "电视直播", {}},
                      {1, "com.morvek.video", "MainActivity", "点播", {}}};
      boxes.push_back(options);
    } else if (arg == "--ports" && i + 1 < argc) {
      const auto parts = split(argv[++i], ',');
      if (parts.size() != 5) return usage();
      try {
        // std::stoi throws on text that does not start with a number and on values too large for
        // int; the catch turns both into the usage text.
        ports = {static_cast<uint16_t>(std::stoi(parts[0])), static_cast<uint16_t>(std::stoi(parts[1])),
                 static_cast<uint16_t>(std::stoi(parts[2])), static_cast<uint16_t>(std::stoi(parts[3])),
                 static_cast<uint16_t>(std::stoi(parts[4]))};
      } catch (...) {
        return usage();
      }
    } else {
      return usage();
    }
  }
  if (boxes.empty()) {
    fakes::SimBox::Options options;
    options.apps = {{1, "com.morvek.tv", "MainActivity", "电视直播", {}}};
    boxes.push_back(options);
  }

  std::vector<std::unique_ptr<fakes::SimBox>> running;
  for (const auto& options : boxes) {
    auto box = std::make_unique<fakes::SimBox>(ports, options);
    // One box that cannot start ends the whole run; the boxes started before it are destroyed with
    // the vector on return.
    if (!box->start()) {
      std::cerr << "box-sim: cannot open the sockets of " << options.name << " on " << options.address << "\n";
      return 1;
    }
    std::cout << "box \"" << options.name << "\" version " << options.version << " on " << options.address
              << " (commands on port " << ports.command << ")\n";
    running.push_back(std::move(box));
  }
  std::cout << "discovery on port " << ports.discovery << "; Ctrl-C ends" << std::endl;

  // Until this point Ctrl-C has its default effect and ends the process at once, for instance
  // while sockets are being opened.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // Per box, how many of its commands are already printed. With 2 seen and 5 in the list, the next
  // pass prints indexes 2, 3 and 4, which relies on commands() listing them from the first one
  // each time.
  std::vector<size_t> seen(running.size(), 0);
  while (!gStop) {
    // The flag is checked once per pass, so a stop can take about 200 ms, and the pass after the
    // sleep still prints what came in.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (size_t i = 0; i < running.size(); ++i) {
      const auto commands = running[i]->commands();
      for (; seen[i] < commands.size(); ++seen[i]) {
        const auto& c = commands[seen[i]];
        std::cout << running[i]->options().address << ": code " << c.code << ", " << c.payload.size()
                  << " payload bytes" << std::endl;
      }
    }
  }
  return 0;
}
