-- SPDX-License-Identifier: GPL-3.0-or-later
-- The layout templates. Offered templates have modelType 0 (2 for the
-- template of other appliances); the aliases at the end take the machine type,
-- names and layout of the template whose key places they use, and have
-- modelType -1, so they are never offered.

INSERT INTO tb_controller_model (id, name, machineType, style, backgroundImg_path, default_show, modelType, model_layout, isMultiModel, deleted, enName, twName) VALUES
  ('3ec3b70802724cfe9e07a6ded347f9b7', '电视模板', 1, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'tv_controller_layout', 0, 0, 'TV template', '電視範本'),
  ('c5c0c5cbeb034a29834c43d70737f9b3', '空调模板', 2, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'air_controller_layout', 1, 0, 'Air Cond template', '空調範本'),
  ('63e617272d94416e9493cd7c930d3907', '无屏空调模板', 2, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'air_noscreen_controller_layout', 0, 0, 'Air Cond (no screen) template', '無屏空調範本'),
  ('0d3bb7d71a684f7f85eaff3d9a0773b1', '风扇模板', 3, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'fan_controller_layout', 0, 0, 'Fan template', '風扇範本'),
  ('a2dcf9052b5b4be3ac0bc045d2c774e7', '投影仪模板', 4, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'projector_controller_layout', 0, 0, 'Projector template', '投影儀範本'),
  ('5189c5925d534f8f860d1ff2291d02e7', '机顶盒模板', 5, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'stb_controller_layout', 0, 0, 'STB template', '機上盒範本'),
  ('9e3e24c32dfa40689fc8b93b8306423e', 'DVD模板', 6, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'dvd_controller_layout', 0, 0, 'DVD template', 'DVD範本'),
  ('0c44f1b8f45b11e2a2180992c2162883', '相机模板', 7, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'camera_controller_layout', 0, 0, 'Camera template', '相機範本'),
  ('59d9b14a5e9b4f1498e4457ec33dcd9b', '单反模板', 7, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'slr_controller_layout', 0, 0, 'SLR template', '單眼範本'),
  ('597e45b15bb211e28a908f954081c454', '红外开关模板', 8, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'irswitch_controller_layout', 0, 0, 'IR Switch template', '紅外開關範本'),
  ('ca7ef622f45611e2a2180992c2162883', '功放模板', 9, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'amplifier_controller_layout', 0, 0, 'Amplifier template', '功放範本'),
  ('fxcf963f324c11e3bdee4c7b821c05c5', 'IPTV模板', 10, 1, 'pics/bgs/default_ctr_bg.png', 0, 0, 'stb_controller_layout', 0, 0, 'IPTV template', 'IPTV範本');

-- The two templates below are written exactly as the database upgrade adds
-- them to older files (by column position).
INSERT OR IGNORE INTO tb_controller_model VALUES('43d5e2065bb211e28a908f954081c454','其他电器模板',-1,1,'pics/bgs/default_ctr_bg.png',0,2,'other_layout',0,0,'Other Temp.','其他電器範本');
INSERT OR IGNORE INTO tb_controller_model VALUES('fec3b70802724cfe9e07a6ded347f9b7','盒子模板',11,1,'pics/bgs/default_ctr_bg.png',0,0,'ottbox_controller_layout',0,0,'Ott Box Temp.','盒子範本');

-- Aliases.
INSERT INTO tb_controller_model (id, name, machineType, style, backgroundImg_path, default_show, modelType, model_layout, isMultiModel, deleted, enName, twName) VALUES
  ('c952ac6440734334b3c9338cf45119f9', '电视模板', 1, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'tv_controller_layout', 0, 0, 'TV template', '電視範本'),
  ('9901fc18324811e3bdee4c7b821c05c5', '电视模板', 1, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'tv_controller_layout', 0, 0, 'TV template', '電視範本'),
  ('fdc659e6324911e3bdee4c7b821c05c5', '无屏空调模板', 2, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'air_noscreen_controller_layout', 0, 0, 'Air Cond (no screen) template', '無屏空調範本'),
  ('defc1267324c11e3bdee4c7b821c05c5', '风扇模板', 3, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'fan_controller_layout', 0, 0, 'Fan template', '風扇範本'),
  ('e2c189d1324c11e3bdee4c7b821c05c5', '投影仪模板', 4, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'projector_controller_layout', 0, 0, 'Projector template', '投影儀範本'),
  ('4523793fd4d641868eabf204209e752a', '机顶盒模板', 5, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'stb_controller_layout', 0, 0, 'STB template', '機上盒範本'),
  ('e77edc4e324c11e3bdee4c7b821c05c5', '机顶盒模板', 5, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'stb_controller_layout', 0, 0, 'STB template', '機上盒範本'),
  ('eafa0890324c11e3bdee4c7b821c05c5', 'DVD模板', 6, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'dvd_controller_layout', 0, 0, 'DVD template', 'DVD範本'),
  ('f014077a324c11e3bdee4c7b821c05c5', '相机模板', 7, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'camera_controller_layout', 0, 0, 'Camera template', '相機範本'),
  ('f3c53d4e324c11e3bdee4c7b821c05c5', '红外开关模板', 8, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'irswitch_controller_layout', 0, 0, 'IR Switch template', '紅外開關範本'),
  ('f6cf963f324c11e3bdee4c7b821c05c5', '功放模板', 9, 1, 'pics/bgs/default_ctr_bg.png', 0, -1, 'amplifier_controller_layout', 0, 0, 'Amplifier template', '功放範本');
