// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/MVLocalIrDbConstants.h"

#include <algorithm>

#include "irengine/ac/AirRegistry.h"

namespace ir {

// Answers fixed questions about machine types and air-conditioner protocols from constant arrays
// and range checks. The lookups index by type or by an id minus its base and give an empty or zero
// result outside their range, so callers need no bounds check of their own. The single-power list
// is the exception: it is sparse and goes through the binary search at the end. Protocol validity
// also asks the air-conditioner dispatch table about its middle range. Nothing here changes at run
// time, so no call order is needed.
const std::array<IrDbMachineTypeInfo, 12> kIrDbMachineTypeTable = {{
    {0, "43d5e2065bb211e28a908f954081c454", "其他", "Other", "其他", "其他,其它,other"},
    {1, "3ec3b70802724cfe9e07a6ded347f9b7", "电视", "TV", "電視", "电视,彩电,液晶,dianshi,ds,tv,television,teevee,電視"},
    {2, "c5c0c5cbeb034a29834c43d70737f9b3", "空调", "Air Conditioner", "空調",
     "空调,kongtiao,kt,air,air-condition,air condition,空調"},
    {3, "0d3bb7d71a684f7f85eaff3d9a0773b1", "风扇", "Fan", "風扇", "风扇,fengshan,fs,fan,air fan,風扇"},
    {4, "a2dcf9052b5b4be3ac0bc045d2c774e7", "投影仪", "Projector", "投影儀",
     "投影仪,touyingyi,tyy,projector,ohp,prj,pjt,投影儀"},
    {5, "5189c5925d534f8f860d1ff2291d02e7", "机顶盒", "STB", "機上盒", "机顶盒,jidinghe,jdh,stb,set top box,機上盒"},
    {6, "9e3e24c32dfa40689fc8b93b8306423e", "影碟机", "DVD", "", "dvd,影碟机,cd,vcd"},
    {7, "0c44f1b8f45b11e2a2180992c2162883", "照相机", "Camera", "相機",
     "照相机,单反,zhaoxiangji,danfan,zxj,df,camera,slr,相機"},
    {8, "597e45b15bb211e28a908f954081c454", "红外开关", "IR Switcher", "紅外開關",
     "红外开关,红外控制器,hongwaikaiguan,hongwaikongzhiqi,switch,紅外開關"},
    {9, "ca7ef622f45611e2a2180992c2162883", "功放", "Amplifier", "",
     "功放,音响,音箱,喇叭,扩音器,gongfang,yinxiang,gf,yx,amp,amplifier,ssd"},
    {10, "fxcf963f324c11e3bdee4c7b821c05c5", "", "IPTV", "", "IPTV"},
    {11, "fec3b70802724cfe9e07a6ded347f9b7", "盒子", "Box", "", "盒子,电视盒子,互联网盒子,ott,ott box,ott-box"},
}};

// Indexed by the machine type itself, so the empty slot 0 must stay. Two entries hold a comma and
// therefore yield two names when joined into a list.
const std::array<std::string_view, 12> kIrDbTypeShortNames = {
    "", "tv", "air", "fan", "pjt", "stb", "dvd", "cam,slr", "light,switch", "amp", "iptv", "box"};

namespace {

// The order within each of these arrays is the order in which the test keys are handed out, so
// reordering one changes what the user is offered first.
constexpr int16_t kTestTv[] = {809, 807, 800, 804, 1, 822};
constexpr int16_t kTestAir[] = {832, 811, 800, 812};
constexpr int16_t kTestFan[] = {836, 838, 800, 837, 804};
constexpr int16_t kTestProjector[] = {813, 814, 800, 822};
constexpr int16_t kTestStb[] = {809, 806, 821, 800, 804, 822};
constexpr int16_t kTestDvd[] = {839, 824, 800, 826};
constexpr int16_t kTestCamera[] = {852, 853};
constexpr int16_t kTestSwitch[] = {1, 800, 5};
constexpr int16_t kTestAmp[] = {809, 810, 800, 804, 1, 2};
constexpr int16_t kTestIptv[] = {809, 806, 821, 800, 804, 822};
constexpr int16_t kTestBox[] = {800, 809, 806, 817, 821};

constexpr std::string_view kExtraTexts[26] = {
    "General", "KFR-50LW/VD 50VLD 50VKD", "G23", "RCH-5026NA", "ColdOnly", "KFR-46LW", "HK-F5",
    "A75C2829", "AC5300", "airClean", "锁定", "风栅", "定时取消", "定时开", "定时关", "室温",
    "定时设定", "摆风", "聪明风", "低风", "时间", "制冷", "除湿", "高风", "温度", "制热"};

// Key set of protocols 680 to 769, in order.
constexpr uint8_t kAirKeySetMap[90] = {
    1,  4,  3,  5,  6,  11, 12, 13, 14, 15,  // 680-689
    19, 16, 17, 36, 35, 18, 21, 57, 2,  22,  // 690-699
    20, 6,  24, 24, 24, 27, 24, 27, 31, 7,   // 700-709
    8,  32, 32, 28, 22, 6,  9,  10, 38, 39,  // 710-719
    39, 40, 41, 42, 31, 44, 45, 0,  0,  47,  // 720-729
    48, 49, 50, 51, 52, 53, 54, 55, 28, 43,  // 730-739
    55, 28, 0,  56, 6,  54, 55, 23, 58, 32,  // 740-749
    59, 6,  60, 50, 50, 46, 33, 34, 0,  0,   // 750-759
    0,  61, 62, 63, 64, 26, 30, 37, 25, 29,  // 760-769
};

// Must stay in ascending order, because it is searched by halving; a misplaced id could make
// itself or others unfindable.
constexpr uint16_t kSinglePower[47] = {25,  33,  50,  54,  72,  76,  89,  91,  96,  106, 110, 114,
                                       161, 162, 168, 175, 181, 194, 199, 205, 215, 224, 226, 229,
                                       230, 294, 352, 377, 381, 392, 397, 402, 414, 420, 697, 699,
                                       701, 715, 718, 719, 720, 723, 727, 728, 731, 743, 744};

}  // namespace

std::span<const int16_t> irDbTestKeyTypes(int machineType) {
  switch (machineType) {
    case 1: return kTestTv;
    case 2: return kTestAir;
    case 3: return kTestFan;
    case 4: return kTestProjector;
    case 5: return kTestStb;
    case 6: return kTestDvd;
    case 7: return kTestCamera;
    case 8: return kTestSwitch;
    case 9: return kTestAmp;
    case 10: return kTestIptv;
    case 11: return kTestBox;
    default: return {};
  }
}

std::string_view irDbExtraText(int index) {
  // Index 1 gives "General" and 26 gives "制热"; 0 and 27 give an empty view.
  if (index < 1 || index > 26) return {};
  return kExtraTexts[index - 1];
}

// Protocol 691 reads slot 11 and gives key set 16. A 0 can also come from inside the range: 727,
// 742 and 758 are valid protocols whose slot holds 0.
int irDbAirKeySetIndex(int protocolId) {
  if (protocolId < 680 || protocolId > 769) return 0;
  return kAirKeySetMap[protocolId - 680];
}

bool irDbAirProtocolValid(int id) {
  if (id >= 1 && id <= 18) return true;
  if (id >= 19 && id <= 678) return airInDispatchTable(id);
  // 679 is accepted here although the key-set map starts at 680, so a valid id may still have key
  // set 0.
  if (id >= 679 && id <= 769) return id != 728 && id != 759 && id != 760;
  return false;
}

bool irDbAirSinglePower(int id) { return irDbSortedSearch(kSinglePower, id) >= 0; }

bool irDbExcludedKeySet(int machineType, int k) {
  // The same index can be excluded for one type and usable for another; types without a case
  // exclude nothing.
  switch (machineType) {
    case 1: return k == 582 || k == 594;
    case 4: return k == 4;
    case 5: return k == 402 || k == 404 || k == 441 || k == 597;
    default: return false;
  }
}

int irDbSortedSearch(std::span<const uint16_t> values, int value) {
  // The empty test must come first, since front() and back() need an element.
  if (values.empty() || value < values.front() || value > values.back()) return -1;
  auto it = std::lower_bound(values.begin(), values.end(), value);
  // lower_bound stops at the first element not below the value, so equality still has to be
  // checked: in 25, 33, 50, 54 a search for 50 gives 2, while 51 lands on 54 and gives -1.
  if (it == values.end() || *it != value) return -1;
  return static_cast<int>(it - values.begin());
}

}  // namespace ir
