-- SPDX-License-Identifier: GPL-3.0-or-later
-- Upgrade script "tb_match_key": brings an older "iquendar.db" the test keys
-- of the key-by-key match (tb_match_key), per machine type in test order.
--
-- The build makes the shipped database's table from this same script, so an
-- upgraded file and a fresh one carry the same rows.
--
-- Running it again changes nothing: the table is created only when missing
-- and rows are written with INSERT OR REPLACE on (appliance_type, seq).

CREATE TABLE IF NOT EXISTS tb_match_key (
  seq INTEGER,
  appliance_type INTEGER,
  key_type INTEGER,
  UNIQUE (appliance_type, seq)
);

INSERT OR REPLACE INTO tb_match_key (appliance_type, seq, key_type) VALUES
  -- TV
  (1, 1, 809), (1, 2, 807), (1, 3, 800), (1, 4, 804), (1, 5, 1), (1, 6, 822),
  -- fan
  (3, 1, 836), (3, 2, 838), (3, 3, 800), (3, 4, 837), (3, 5, 804),
  -- projector
  (4, 1, 813), (4, 2, 814), (4, 3, 800), (4, 4, 822),
  -- set-top box
  (5, 1, 809), (5, 2, 806), (5, 3, 821), (5, 4, 800), (5, 5, 804), (5, 6, 822),
  -- DVD
  (6, 1, 839), (6, 2, 824), (6, 3, 800), (6, 4, 826),
  -- amplifier
  (9, 1, 809), (9, 2, 810), (9, 3, 800), (9, 4, 804), (9, 5, 1), (9, 6, 2),
  -- IPTV
  (10, 1, 809), (10, 2, 806), (10, 3, 821), (10, 4, 800), (10, 5, 804), (10, 6, 822),
  -- OTT box
  (11, 1, 800), (11, 2, 809), (11, 3, 806), (11, 4, 817), (11, 5, 821);
