-- SPDX-License-Identifier: GPL-3.0-or-later
-- Upgrade script "patch": brings an older "iquendar.db" the key catalogue
-- (tb_keytype_ctrtype, the key types offered per machine type) and re-asserts
-- the name and image of every key type (tb_key_image).
--
-- The rows are those of the shipped database, which the build makes from
-- resources/db/iquendar/ (03_key_image.sql, 04_keytype_ctrtype.sql and the
-- template key places of model_positions.tsv): an upgraded file and a fresh
-- one carry the same rows. The catalogue is written out here rather than
-- computed from the file's own templates because an older file lacks some of
-- them at the time this script runs. tests/app/UpgradeScriptsTest.cpp checks
-- that these rows equal the shipped database's; change both together.
--
-- Running it again changes nothing: tables are created only when missing,
-- rows are written with INSERT OR REPLACE on their unique keys, and no
-- column is added (columns are upgrade steps of their own).

CREATE TABLE IF NOT EXISTS tb_keytype_ctrtype (
  keyType INTEGER,
  ctrType INTEGER,
  UNIQUE (ctrType, keyType)
);

CREATE TABLE IF NOT EXISTS tb_key_image (
  id INTEGER PRIMARY KEY,
  keyid INTEGER UNIQUE,
  keyname TEXT,
  imgname TEXT
);

-- Key types offered per machine type (ctrType), by machine type.
INSERT OR REPLACE INTO tb_keytype_ctrtype (keyType, ctrType) VALUES
  (-97, -1), (-96, -1), (-95, -1), (-94, -1), (-93, -1), (-92, -1), (-91, -1), (800, -1),
  (0, 1), (1, 1), (2, 1), (3, 1), (4, 1), (5, 1), (6, 1), (7, 1), (8, 1), (9, 1), (800, 1),
  (801, 1), (804, 1), (807, 1), (808, 1), (809, 1), (810, 1), (817, 1), (818, 1), (819, 1),
  (820, 1), (821, 1), (822, 1), (823, 1),
  (800, 2), (804, 2), (811, 2), (812, 2), (832, 2), (833, 2), (834, 2), (835, 2), (870, 2),
  (871, 2), (872, 2), (873, 2), (874, 2), (875, 2), (876, 2), (877, 2), (878, 2), (879, 2),
  (880, 2), (881, 2), (882, 2), (883, 2),
  (800, 3), (804, 3), (836, 3), (837, 3), (838, 3),
  (800, 4), (804, 4), (813, 4), (814, 4), (817, 4), (818, 4), (819, 4), (820, 4), (821, 4),
  (822, 4), (823, 4),
  (0, 5), (1, 5), (2, 5), (3, 5), (4, 5), (5, 5), (6, 5), (7, 5), (8, 5), (9, 5), (800, 5),
  (804, 5), (806, 5), (807, 5), (808, 5), (809, 5), (810, 5), (817, 5), (818, 5), (819, 5),
  (820, 5), (821, 5), (822, 5),
  (800, 6), (804, 6), (817, 6), (818, 6), (819, 6), (820, 6), (821, 6), (824, 6), (825, 6),
  (826, 6), (827, 6), (828, 6), (829, 6), (839, 6),
  (852, 7), (853, 7),
  (0, 8), (1, 8), (2, 8), (3, 8), (4, 8), (5, 8), (6, 8), (7, 8), (8, 8), (9, 8), (800, 8),
  (1, 9), (2, 9), (800, 9), (804, 9), (809, 9), (810, 9), (817, 9), (818, 9), (819, 9), (820, 9),
  (821, 9),
  (0, 10), (1, 10), (2, 10), (3, 10), (4, 10), (5, 10), (6, 10), (7, 10), (8, 10), (9, 10),
  (800, 10), (804, 10), (806, 10), (807, 10), (808, 10), (809, 10), (810, 10), (817, 10),
  (818, 10), (819, 10), (820, 10), (821, 10), (822, 10),
  (0, 11), (1, 11), (2, 11), (3, 11), (4, 11), (5, 11), (6, 11), (7, 11), (8, 11), (9, 11),
  (800, 11), (804, 11), (806, 11), (807, 11), (808, 11), (809, 11), (810, 11), (817, 11),
  (818, 11), (819, 11), (820, 11), (821, 11), (822, 11);

-- Name and button image of every key type; the names are the keys the string
-- tables translate.
INSERT OR REPLACE INTO tb_key_image (id, keyid, keyname, imgname) VALUES
  (1, 0, 'IRKeyType_Num0', 'key_num0.png'),
  (2, 1, 'IRKeyType_Num1', 'key_num1.png'),
  (3, 2, 'IRKeyType_Num2', 'key_num2.png'),
  (4, 3, 'IRKeyType_Num3', 'key_num3.png'),
  (5, 4, 'IRKeyType_Num4', 'key_num4.png'),
  (6, 5, 'IRKeyType_Num5', 'key_num5.png'),
  (7, 6, 'IRKeyType_Num6', 'key_num6.png'),
  (8, 7, 'IRKeyType_Num7', 'key_num7.png'),
  (9, 8, 'IRKeyType_Num8', 'key_num8.png'),
  (10, 9, 'IRKeyType_Num9', 'key_num9.png'),
  (11, 800, 'IRKeyType_Power', 'key_power.png'),
  (12, 801, 'IRKeyType_Input', 'key_input.png'),
  (13, 802, 'IRKeyType_Key802', 'key_key802.png'),
  (14, 803, 'IRKeyType_Recall', 'key_recall.png'),
  (15, 804, 'IRKeyType_Mute', 'key_mute.png'),
  (16, 805, 'IRKeyType_Dash', 'key_dash.png'),
  (17, 806, 'IRKeyType_Back', 'key_back.png'),
  (18, 807, 'IRKeyType_ChannelUp', 'key_channel_up.png'),
  (19, 808, 'IRKeyType_ChannelDown', 'key_channel_down.png'),
  (20, 809, 'IRKeyType_VolumeUp', 'key_volume_up.png'),
  (21, 810, 'IRKeyType_VolumeDown', 'key_volume_down.png'),
  (22, 811, 'IRKeyType_TempUp', 'key_temp_up.png'),
  (23, 812, 'IRKeyType_TempDown', 'key_temp_down.png'),
  (24, 813, 'IRKeyType_ZoomIn', 'key_zoom_in.png'),
  (25, 814, 'IRKeyType_ZoomOut', 'key_zoom_out.png'),
  (26, 815, 'IRKeyType_Key815', 'key_key815.png'),
  (27, 816, 'IRKeyType_Key816', 'key_key816.png'),
  (28, 817, 'IRKeyType_OK', 'key_ok.png'),
  (29, 818, 'IRKeyType_Up', 'key_up.png'),
  (30, 819, 'IRKeyType_Down', 'key_down.png'),
  (31, 820, 'IRKeyType_Left', 'key_left.png'),
  (32, 821, 'IRKeyType_Right', 'key_right.png'),
  (33, 822, 'IRKeyType_Menu', 'key_menu.png'),
  (34, 823, 'IRKeyType_Exit', 'key_exit.png'),
  (35, 824, 'IRKeyType_FastForward', 'key_fast_forward.png'),
  (36, 825, 'IRKeyType_Rewind', 'key_rewind.png'),
  (37, 826, 'IRKeyType_Play', 'key_play.png'),
  (38, 827, 'IRKeyType_Pause', 'key_pause.png'),
  (39, 828, 'IRKeyType_Previous', 'key_previous.png'),
  (40, 829, 'IRKeyType_Next', 'key_next.png'),
  (41, 830, 'IRKeyType_PageUp', 'key_page_up.png'),
  (42, 831, 'IRKeyType_PageDown', 'key_page_down.png'),
  (43, 832, 'IRKeyType_AirMode', 'key_air_mode.png'),
  (44, 833, 'IRKeyType_AirWindAmount', 'key_air_wind_amount.png'),
  (45, 834, 'IRKeyType_AirWindHor', 'key_air_wind_hor.png'),
  (46, 835, 'IRKeyType_AirWindVer', 'key_air_wind_ver.png'),
  (47, 836, 'IRKeyType_FanMode', 'key_fan_mode.png'),
  (48, 837, 'IRKeyType_FanSwing', 'key_fan_swing.png'),
  (49, 838, 'IRKeyType_FanSpeed', 'key_fan_speed.png'),
  (50, 839, 'IRKeyType_Eject', 'key_eject.png'),
  (51, 840, 'IRKeyType_Key840', 'key_key840.png'),
  (52, 841, 'IRKeyType_Key841', 'key_key841.png'),
  (53, 842, 'IRKeyType_Key842', 'key_key842.png'),
  (54, 843, 'IRKeyType_Key843', 'key_key843.png'),
  (55, 844, 'IRKeyType_Key844', 'key_key844.png'),
  (56, 845, 'IRKeyType_Key845', 'key_key845.png'),
  (57, 846, 'IRKeyType_Key846', 'key_key846.png'),
  (58, 847, 'IRKeyType_Key847', 'key_key847.png'),
  (59, 848, 'IRKeyType_Key848', 'key_key848.png'),
  (60, 849, 'IRKeyType_Key849', 'key_key849.png'),
  (61, 850, 'IRKeyType_Key850', 'key_key850.png'),
  (62, 851, 'IRKeyType_Key851', 'key_key851.png'),
  (63, 852, 'IRKeyType_Shutter', 'key_shutter.png'),
  (64, 853, 'IRKeyType_ShutterDelay', 'key_shutter_delay.png'),
  (65, 870, 'IRKeyType_AirWindDir', 'key_air_wind_dir.png'),
  (66, 871, 'IRKeyType_AirLight', 'key_air_light.png'),
  (67, 872, 'IRKeyType_AirSuper', 'key_air_super.png'),
  (68, 873, 'IRKeyType_AirSleep', 'key_air_sleep.png'),
  (69, 874, 'IRKeyType_AirFreshAir', 'key_air_fresh_air.png'),
  (70, 875, 'IRKeyType_AirAidHot', 'key_air_aid_hot.png'),
  (71, 876, 'IRKeyType_AirTimer', 'key_air_timer.png'),
  (72, 877, 'IRKeyType_AirWet', 'key_air_wet.png'),
  (73, 878, 'IRKeyType_AirAnion', 'key_air_anion.png'),
  (74, 879, 'IRKeyType_AirPowerSaving', 'key_air_power_saving.png'),
  (75, 880, 'IRKeyType_AirComfort', 'key_air_comfort.png'),
  (76, 881, 'IRKeyType_AirTempDisplay', 'key_air_temp_display.png'),
  (77, 882, 'IRKeyType_AirQuickCool', 'key_air_quick_cool.png'),
  (78, 883, 'IRKeyType_AirQuickHot', 'key_air_quick_hot.png'),
  (79, 1010, 'IRKeyType_Home', 'key_home.png'),
  (80, 1011, 'IRKeyType_Settings', 'key_settings.png'),
  (81, 1800, 'IRKeyType_TVPower', 'key_tvpower.png'),
  (82, 2001, 'IRKeyType_Favorites', 'key_favorites.png'),
  (83, 2002, 'IRKeyType_NumberPad', 'key_number_pad.png'),
  (84, 2003, 'IRKeyType_ExtendedKeys', 'key_extended_keys.png'),
  (85, -90, 'IRKeyType_Macro', 'key_macro.png'),
  (86, -91, 'IRKeyType_Custom1', 'key_custom1.png'),
  (87, -92, 'IRKeyType_Custom2', 'key_custom2.png'),
  (88, -93, 'IRKeyType_Custom3', 'key_custom3.png'),
  (89, -94, 'IRKeyType_Custom4', 'key_custom4.png'),
  (90, -95, 'IRKeyType_Custom5', 'key_custom5.png'),
  (91, -96, 'IRKeyType_Custom6', 'key_custom6.png'),
  (92, -97, 'IRKeyType_Custom7', 'key_custom7.png');
