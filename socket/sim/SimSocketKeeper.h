// SPDX-License-Identifier: GPL-3.0-or-later
// What socket-sim keeps across its runs, in one JSON file (its data folder's
// "socket-sim.json"): the socket's identity (token and MAC), its firmware
// version, name and switch states (power, USB, repeat), and what its cloud
// was told (grants, names, remotes). A socket-sim started again on the same
// file is the same socket, as a real socket that lost power and came back.
// A missing or unreadable file keeps nothing: the socket starts as new.
//
// Every member is safe from any thread (the cloud writes from its web
// thread while the socket's loop writes the switches).
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include "platform/Types.h"
#include "socket/sim/SimSocketDevice.h"

class SimSocketKeeper {
 public:
  // Reads what the file holds.
  explicit SimSocketKeeper(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }
  // The kept value of `key` (null when none).
  Json value(const std::string& key) const;
  // Lays `entries` (an object) over what is kept and writes the file.
  void set(const Json& entries);

  // Lays the kept firmware version, name and switch states over `state`
  // (the socket's start-up values stay where nothing was kept).
  void restore(SimSocketState& state) const;
  // Writes the socket's firmware version, name and switch states down when
  // they differ from what is kept; answers whether it wrote.
  bool keep(const SimSocketState& state);

 private:
  void write() const;  // mutex_ held

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  Json kept_;
};
