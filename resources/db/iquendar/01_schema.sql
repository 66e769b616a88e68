-- SPDX-License-Identifier: GPL-3.0-or-later
-- Schema of the remote database "iquendar.db" at user version 270.
-- One column per stored field of each row record, named exactly as the field.
-- Text columns have no NOT NULL and no default, so an absent text stays absent.

-- Remotes of the user (MVRemote). "category" is never stored: it is always 0.
CREATE TABLE tb_controller (
  id TEXT PRIMARY KEY,
  name TEXT,
  style INTEGER DEFAULT 0,
  displayImg_path TEXT,
  backgroundImg_path TEXT,
  displayText TEXT,
  note TEXT,
  lastUseTime TEXT,
  usedTimes INTEGER DEFAULT 0,
  createTime TEXT,
  lastUpdateTime TEXT,
  default_show INTEGER DEFAULT 0,
  model_id TEXT,
  machine_id TEXT,
  author_id TEXT,
  mender_id TEXT,
  ctr_source_type INTEGER DEFAULT 0,
  praise_times INTEGER DEFAULT 0,
  criticize_times INTEGER DEFAULT 0,
  rate INTEGER DEFAULT 0,
  diyResolution TEXT,
  deleted INTEGER DEFAULT 0,
  uploaded INTEGER DEFAULT 0,
  pinyin TEXT,
  app_version INTEGER DEFAULT 0,
  langue INTEGER DEFAULT 0,
  uei integer default 0,
  visibility INTEGER DEFAULT 0,
  source INTEGER DEFAULT 0
);

-- Keys of the remotes (MVIrKey).
CREATE TABLE tb_key (
  id TEXT PRIMARY KEY,
  controller_id TEXT,
  controller_src_id TEXT,
  name TEXT,
  keyType INTEGER DEFAULT 0,
  displayText TEXT,
  remarks TEXT,
  protocol INTEGER DEFAULT 0
);
CREATE INDEX idx_key_controller_id ON tb_key (controller_id);

-- Codes of the keys (MVInfrared).
CREATE TABLE tb_infrared (
  id TEXT PRIMARY KEY,
  key_id TEXT,
  key_src_id TEXT,
  keyType INTEGER DEFAULT 0,
  functionType INTEGER DEFAULT 0,
  infraredValue BLOB,
  freq INTEGER DEFAULT 0,
  quality INTEGER DEFAULT 0,
  priority INTEGER DEFAULT 0,
  remarks TEXT,
  note TEXT,
  ir_mark INTEGER DEFAULT 0
);
CREATE INDEX idx_infrared_key_id ON tb_infrared (key_id);

-- Saved screen places of the keys (MVKeyPosition).
CREATE TABLE tb_key_position (
  id TEXT PRIMARY KEY,
  key_id TEXT,
  "row" integer default 0,
  "column" integer default 0,
  irow INTEGER DEFAULT 0,
  icol INTEGER DEFAULT 0,
  screenNum INTEGER DEFAULT 0,
  verOrHoz INTEGER DEFAULT 0,
  size INTEGER DEFAULT 0,
  remarks TEXT
);
CREATE INDEX idx_key_position_key_id ON tb_key_position (key_id);

-- Places of the key types of the layout templates per screen factor (MVModelPosition).
CREATE TABLE tb_model_position (
  id TEXT PRIMARY KEY,
  model_id TEXT,
  keyType INTEGER DEFAULT 0,
  "row" integer default 0,
  "column" integer default 0,
  irow INTEGER DEFAULT 0,
  icol INTEGER DEFAULT 0,
  screenNum INTEGER DEFAULT 0,
  verOrHoz INTEGER DEFAULT 0,
  size INTEGER DEFAULT 0,
  resolution TEXT,
  remarks TEXT
);
CREATE INDEX idx_model_position_model ON tb_model_position (model_id, resolution);

-- Layout templates (MVRemoteModel). The column order is fixed: rows are also
-- inserted by position.
CREATE TABLE tb_controller_model (
  id TEXT PRIMARY KEY,
  name TEXT,
  machineType INTEGER DEFAULT 0,
  style INTEGER DEFAULT 0,
  backgroundImg_path TEXT,
  default_show INTEGER DEFAULT 0,
  modelType INTEGER DEFAULT 0,
  model_layout TEXT,
  isMultiModel INTEGER DEFAULT 0,
  deleted INTEGER DEFAULT 0,
  enName TEXT,
  twName TEXT
);

-- Appliances behind the remotes (MVMachine).
CREATE TABLE tb_machine (
  id TEXT PRIMARY KEY,
  machineType INTEGER DEFAULT 0,
  brand_number TEXT,
  serialnumber TEXT,
  remarks TEXT,
  deleted INTEGER DEFAULT 0
);

-- Brands (MVBrand). Brand numbers are compared ignoring case, and a REPLACE
-- without the id replaces the row of the same number.
CREATE TABLE tb_brand (
  id INTEGER PRIMARY KEY,
  brand_number TEXT UNIQUE COLLATE NOCASE,
  brand_cn TEXT,
  brand_tw TEXT,
  brand_en TEXT,
  brand_ja TEXT,
  brand_other TEXT,
  py TEXT,
  pinyin TEXT,
  remarks TEXT
);

-- Accounts (MVUser). Passwords and the place are kept in memory only and have
-- no column.
CREATE TABLE tb_user (
  id TEXT PRIMARY KEY,
  account TEXT,
  email TEXT,
  nickName TEXT,
  score INTEGER DEFAULT 0,
  emailVerified INTEGER DEFAULT 0,
  type INTEGER DEFAULT 0,
  token varchar(32) default '',
  user_id INTEGER DEFAULT 0,
  im_token TEXT,
  member_id INTEGER DEFAULT 0,
  birthday TEXT,
  sex INTEGER DEFAULT 0,
  remarks TEXT
);

-- Scenes (MVScene).
CREATE TABLE tb_scene (
  id TEXT PRIMARY KEY,
  name TEXT,
  displayImg_path TEXT,
  displayText TEXT,
  note TEXT,
  lastUseTime TEXT,
  usedTimes INTEGER DEFAULT 0,
  default_show INTEGER DEFAULT 0,
  isDefaultScene INTEGER DEFAULT 0,
  display_index INTEGER DEFAULT 0,
  isLocked_show INTEGER DEFAULT 0
);

-- Remotes of each scene; a remote is linked to a scene at most once.
CREATE TABLE tb_scene_controller (
  scene_id TEXT,
  controller_id TEXT,
  style INTEGER DEFAULT 0,
  UNIQUE (scene_id, controller_id)
);

-- Name and image of each key type (MVKeyInfo).
CREATE TABLE tb_key_image (
  id INTEGER PRIMARY KEY,
  keyid INTEGER UNIQUE,
  keyname TEXT,
  imgname TEXT
);

-- Test keys of the key-by-key match (MVMatchKey).
CREATE TABLE tb_match_key (
  seq INTEGER,
  appliance_type INTEGER,
  key_type INTEGER,
  UNIQUE (appliance_type, seq)
);

-- Key types offered when learning a remote of a machine type.
CREATE TABLE tb_keytype_ctrtype (
  keyType INTEGER,
  ctrType INTEGER,
  UNIQUE (ctrType, keyType)
);
