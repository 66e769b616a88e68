-- SPDX-License-Identifier: GPL-3.0-or-later
-- Key types offered per machine type: the key types the type's templates
-- place, the keys a remote of the type is expected to have, its test keys,
-- and for the air conditioner every key of its state panel. Layout keys
-- (2001 to 2003, -90) and 815/816 are left out. Runs after the template key
-- places are in.

-- Key types placed by the templates of each machine type.
INSERT OR IGNORE INTO tb_keytype_ctrtype (keyType, ctrType)
  SELECT DISTINCT p.keyType, m.machineType
  FROM tb_model_position p JOIN tb_controller_model m ON m.id = p.model_id
  WHERE p.keyType NOT IN (2001, 2002, 2003, -90, 815, 816)
  ORDER BY m.machineType, p.keyType;

-- Expected keys and test keys.
INSERT OR IGNORE INTO tb_keytype_ctrtype (keyType, ctrType) VALUES
  -- TV
  (0, 1), (1, 1), (2, 1), (3, 1), (4, 1), (5, 1), (6, 1), (7, 1), (8, 1), (9, 1),
  (800, 1), (801, 1), (804, 1), (807, 1), (808, 1), (809, 1), (810, 1),
  (817, 1), (818, 1), (819, 1), (820, 1), (821, 1), (822, 1), (823, 1),
  -- air conditioner: its expected and test keys and its panel
  (800, 2), (804, 2), (811, 2), (812, 2), (832, 2), (833, 2), (834, 2), (835, 2),
  (870, 2), (871, 2), (872, 2), (873, 2), (874, 2), (875, 2), (876, 2), (877, 2),
  (878, 2), (879, 2), (880, 2), (881, 2), (882, 2), (883, 2),
  -- fan
  (836, 3), (838, 3), (800, 3), (837, 3), (804, 3),
  -- projector
  (800, 4), (804, 4), (813, 4), (814, 4),
  (817, 4), (818, 4), (819, 4), (820, 4), (821, 4), (822, 4), (823, 4),
  -- set-top box
  (0, 5), (1, 5), (2, 5), (3, 5), (4, 5), (5, 5), (6, 5), (7, 5), (8, 5), (9, 5),
  (800, 5), (804, 5), (806, 5), (807, 5), (808, 5), (809, 5), (810, 5),
  (817, 5), (818, 5), (819, 5), (820, 5), (821, 5), (822, 5),
  -- DVD
  (800, 6), (804, 6), (817, 6), (818, 6), (819, 6), (820, 6), (821, 6),
  (824, 6), (825, 6), (826, 6), (828, 6), (829, 6), (839, 6),
  -- camera
  (852, 7), (853, 7),
  -- IR switch
  (1, 8), (800, 8), (5, 8),
  -- amplifier
  (800, 9), (804, 9), (809, 9), (810, 9), (817, 9), (818, 9), (819, 9), (820, 9), (821, 9),
  (1, 9), (2, 9),
  -- IPTV
  (0, 10), (1, 10), (2, 10), (3, 10), (4, 10), (5, 10), (6, 10), (7, 10), (8, 10), (9, 10),
  (800, 10), (804, 10), (806, 10), (807, 10), (808, 10), (809, 10), (810, 10),
  (817, 10), (818, 10), (819, 10), (820, 10), (821, 10), (822, 10),
  -- OTT box
  (0, 11), (1, 11), (2, 11), (3, 11), (4, 11), (5, 11), (6, 11), (7, 11), (8, 11), (9, 11),
  (800, 11), (804, 11), (806, 11), (807, 11), (808, 11), (809, 11), (810, 11),
  (817, 11), (818, 11), (819, 11), (820, 11), (821, 11),
  -- other appliances and the user-defined key types
  (800, -1),
  (-91, -1), (-92, -1), (-93, -1), (-94, -1), (-95, -1), (-96, -1), (-97, -1);
