// SPDX-License-Identifier: GPL-3.0-or-later
// A scene: a room of the user's home with the remotes used there (tb_scene;
// the links to remotes live in tb_scene_controller).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "model/MVRemote.h"

class MVScene : public MVStringIdModel {
 public:
  using Remotes = std::optional<std::vector<std::shared_ptr<MVRemote>>>;

  std::optional<std::string> _name;
  std::optional<std::string> _displayImg_path;
  std::optional<std::string> _displayText;
  std::optional<std::string> _note;
  std::optional<std::string> _lastUseTime;
  int32_t _usedTimes = 0;
  int32_t _default_show = 0;
  bool _isDefaultScene = false;
  int32_t _display_index = 0;
  bool _isLocked_show = false;

  // The scene's remotes: when the list is unset or empty, asks the store
  // (for a scene with an id) and keeps the answer.
  Remotes remotes();
  void setRemotes(Remotes remotes) { remotes_ = std::move(remotes); }

  // The shown name: a known room name in any of its languages shows the
  // translation of its room key; other names show their own translation.
  std::string localeName() const;

 private:
  Remotes remotes_;

 public:
  MV_MODEL(MVScene, MVStringIdModel)
};
