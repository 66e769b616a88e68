-- SPDX-License-Identifier: GPL-3.0-or-later
-- The one scene a new installation starts with; start-up takes the first
-- scene as the current one.
INSERT INTO tb_scene (id, name, displayImg_path, displayText, note, lastUseTime, usedTimes, default_show, isDefaultScene, display_index, isLocked_show)
  VALUES ('8f2c4b6e1a3d4c5e9b7a6f0d2e4c8a1b', 'Living room', 'scene_livingroom.png', 'Living room', NULL,
          '2015-01-01 00:00:00', 0, 0, 1, 0, 0);
