-- SPDX-License-Identifier: GPL-3.0-or-later
-- Schema of the programme-guide database "tv.db" (user version 263).
-- Every table has an integer id; columns are named as the record fields.

-- Provinces (MVProvince); lists sort by priority.
CREATE TABLE tb_province (
  id INTEGER PRIMARY KEY,
  province_id INTEGER UNIQUE,
  province_name TEXT,
  priority INTEGER DEFAULT 0
);

-- Cities (MVCity).
CREATE TABLE tb_city (
  id INTEGER PRIMARY KEY,
  city_id INTEGER UNIQUE,
  city_name TEXT,
  province_id INTEGER DEFAULT 0
);
CREATE INDEX idx_city_province_id ON tb_city (province_id);

-- TV signal providers (MVTvProvider).
CREATE TABLE tb_tv_provider (
  id INTEGER PRIMARY KEY,
  name TEXT,
  custom INTEGER DEFAULT 0
);

-- Which providers serve a city.
CREATE TABLE tb_city_provider (
  id INTEGER PRIMARY KEY,
  city_id INTEGER DEFAULT 0,
  provider_id INTEGER DEFAULT 0,
  UNIQUE (city_id, provider_id)
);

-- Channels (MVTvChannel).
CREATE TABLE tb_channel (
  id INTEGER PRIMARY KEY,
  name TEXT,
  en_name TEXT,
  other_name TEXT,
  tv_id INTEGER DEFAULT 0,
  logo_url TEXT,
  sort_key TEXT,
  enable INTEGER DEFAULT 0,
  country_codes TEXT,
  priority INTEGER DEFAULT 0
);

-- Room TV configurations of the user (MVRoomConfig). Ids are given by the
-- store as max + 1; 0 is a legal id.
CREATE TABLE tb_room_config (
  id INTEGER PRIMARY KEY,
  config_name TEXT,
  province_id INTEGER DEFAULT 0,
  city_id INTEGER DEFAULT 0,
  provider_id INTEGER DEFAULT 0,
  remote_id TEXT,
  enable INTEGER DEFAULT 0
);

-- Channel numbers of each room configuration (MVChannelNum); one number per
-- channel and configuration.
CREATE TABLE tb_channel_num (
  id INTEGER PRIMARY KEY,
  cfg_id INTEGER NOT NULL,
  channel_id INTEGER NOT NULL,
  num INTEGER DEFAULT 0,
  enable INTEGER DEFAULT 0,
  UNIQUE (cfg_id, channel_id)
);
