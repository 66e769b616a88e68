-- SPDX-License-Identifier: GPL-3.0-or-later
-- The 34 provincial-level divisions, by their two-digit administrative
-- division code, named without the administrative suffix; listed in code order.
INSERT INTO tb_province (province_id, province_name, priority) VALUES
  (11, '北京', 1), (12, '天津', 2), (13, '河北', 3), (14, '山西', 4), (15, '内蒙古', 5),
  (21, '辽宁', 6), (22, '吉林', 7), (23, '黑龙江', 8),
  (31, '上海', 9), (32, '江苏', 10), (33, '浙江', 11), (34, '安徽', 12), (35, '福建', 13),
  (36, '江西', 14), (37, '山东', 15),
  (41, '河南', 16), (42, '湖北', 17), (43, '湖南', 18), (44, '广东', 19), (45, '广西', 20),
  (46, '海南', 21),
  (50, '重庆', 22), (51, '四川', 23), (52, '贵州', 24), (53, '云南', 25), (54, '西藏', 26),
  (61, '陕西', 27), (62, '甘肃', 28), (63, '青海', 29), (64, '宁夏', 30), (65, '新疆', 31),
  (71, '台湾', 32), (81, '香港', 33), (82, '澳门', 34);
