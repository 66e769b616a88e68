// SPDX-License-Identifier: GPL-3.0-or-later
// What every item of the remote list answers: a remote, a set-top box, a
// smart socket or a home hub.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class MVBaseRemote {
 public:
  virtual ~MVBaseRemote() = default;

  // The name shown in the list.
  virtual std::string localeName() = 0;
  // The kind of item: 0 a remote, 1 a set-top box, 2 a smart socket.
  virtual int32_t category() const = 0;
  virtual void setCategory(int32_t category) = 0;
  virtual std::optional<std::string> getId() const = 0;
  virtual void set_id(std::optional<std::string> id) = 0;
  virtual std::optional<std::string> name() const = 0;
  virtual void setName(std::optional<std::string> name) = 0;
};

// The accessors of MVBaseRemote over members named _category, _id and _name.
#define MV_BASE_REMOTE_ACCESSORS                                                  \
  int32_t category() const override { return _category; }                        \
  void setCategory(int32_t value) override { _category = value; }                \
  std::optional<std::string> getId() const override { return _id; }              \
  void set_id(std::optional<std::string> value) override { _id = std::move(value); } \
  std::optional<std::string> name() const override { return _name; }            \
  void setName(std::optional<std::string> value) override { _name = std::move(value); }
