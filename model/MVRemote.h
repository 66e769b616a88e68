// SPDX-License-Identifier: GPL-3.0-or-later
// A remote control of the user (tb_controller): the root of the tree remote
// -> keys -> codes and positions. Its machine, author and keys are loaded
// from the store on first read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "model/MVBaseRemote.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVModel.h"

class MVRemote : public MVStringIdModel, public MVBaseRemote {
 public:
  // The application version written into new remotes.
  static constexpr int32_t kAppVersion = 316;

  using Keys = std::optional<std::vector<std::shared_ptr<MVIrKey>>>;

  std::optional<std::string> _name;
  int32_t _style = 0;
  std::optional<std::string> _displayImg_path;
  std::optional<std::string> _backgroundImg_path;
  std::optional<std::string> _displayText;
  std::optional<std::string> _note;
  std::optional<std::string> _lastUseTime;
  int32_t _usedTimes = 0;
  std::optional<std::string> _createTime;
  std::optional<std::string> _lastUpdateTime;
  int32_t _default_show = 0;
  std::optional<std::string> _model_id;    // layout template
  std::optional<std::string> _machine_id;  // row of tb_machine
  std::optional<std::string> _author_id;
  std::optional<std::string> _mender_id;
  int32_t _ctr_source_type = 0;  // 1 downloaded, 2 made or edited by the user, 0 unset
  int32_t _praise_times = 0;
  int32_t _criticize_times = 0;
  int32_t _rate = 0;
  std::optional<std::string> _diyResolution;
  bool _deleted = false;
  bool _uploaded = false;
  std::optional<std::string> _pinyin;
  int32_t _app_version = kAppVersion;
  int32_t _langue = 0;
  bool _uei = false;
  int32_t _category = 0;  // never exported
  int32_t _visibility = 0;
  int32_t _source = 0;

  // The author: loaded by `author_id` on first read; may stay null.
  std::shared_ptr<MVUser> author();
  void setAuthor(std::shared_ptr<MVUser> author) { author_ = std::move(author); }
  // The machine, never null: loaded by `machine_id`; when there is none, a
  // new machine with that id and the layout template's machine type.
  std::shared_ptr<MVMachine> machine();
  void setMachine(std::shared_ptr<MVMachine> machine) { machine_ = std::move(machine); }
  // The keys: loaded by the remote's id when unset.
  Keys keys();
  void setKeys(Keys keys) { keys_ = std::move(keys); }
  // The keys held in memory, without loading them.
  const Keys& heldKeys() const { return keys_; }

  MV_BASE_REMOTE_ACCESSORS
  // "<brand> <type name> <model number>"; a missing part is empty.
  std::string localeName() override;

  // Whether the remote belongs to the logged-in user. A remote of the
  // anonymous user is claimed for the logged-in user (in the record and the
  // store) and counts as theirs; without a login it counts as well.
  bool belongToCurrentUser();

  Json toJsonObject(unsigned options = 0) const override;
  Json toDictionary() const override;

 private:
  std::shared_ptr<MVUser> author_;
  std::shared_ptr<MVMachine> machine_;
  Keys keys_;

 public:
  MV_MODEL(MVRemote, MVStringIdModel)
};
