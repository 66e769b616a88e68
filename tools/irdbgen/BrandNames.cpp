// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/irdbgen/BrandNames.h"

#include <algorithm>
#include <array>

namespace irdbgen {

namespace {

// By key; a brand without a name Chinese shops use is left out rather than
// given a made-up one.
constexpr ChineseBrandName kNames[] = {
    {"acer", "宏碁", "宏碁", "hong qi"},
    {"aiwa", "爱华", "愛華", "ai hua"},
    {"akai", "雅佳", "雅佳", "ya jia"},
    {"alpine", "阿尔派", "阿爾派", "a er pai"},
    {"apple", "苹果", "蘋果", "ping guo"},
    {"asus", "华硕", "華碩", "hua shuo"},
    {"aux", "奥克斯", "奧克斯", "ao ke si"},
    {"avermedia", "圆刚", "圓剛", "yuan gang"},
    {"bbk", "步步高", "步步高", "bu bu gao"},
    {"beko", "倍科", "倍科", "bei ke"},
    {"benq", "明基", "明基", "ming ji"},
    {"blaupunkt", "蓝宝", "藍寶", "lan bao"},
    {"bose", "博士", "博士", "bo shi"},
    {"canon", "佳能", "佳能", "jia neng"},
    {"casio", "卡西欧", "卡西歐", "ka xi ou"},
    {"daewoo", "大宇", "大宇", "da yu"},
    {"daikin", "大金", "大金", "da jin"},
    {"dell", "戴尔", "戴爾", "dai er"},
    {"denon", "天龙", "天龍", "tian long"},
    {"electrolux", "伊莱克斯", "伊萊克斯", "yi lai ke si"},
    {"epson", "爱普生", "愛普生", "ai pu sheng"},
    {"frigidaire", "富及第", "富及第", "fu ji di"},
    {"fujitsu", "富士通", "富士通", "fu shi tong"},
    {"fujitsu_general", "富士通将军", "富士通將軍", "fu shi tong jiang jun"},
    {"funai", "船井", "船井", "chuan jing"},
    {"ge", "通用电气", "通用電氣", "tong yong dian qi"},
    {"general_electric", "通用电气", "通用電氣", "tong yong dian qi"},
    {"goldstar", "金星", "金星", "jin xing"},
    {"gree", "格力", "格力", "ge li"},
    {"grundig", "根德", "根德", "gen de"},
    {"haier", "海尔", "海爾", "hai er"},
    {"harman_kardon", "哈曼卡顿", "哈曼卡頓", "ha man ka dun"},
    {"hisense", "海信", "海信", "hai xin"},
    {"hitachi", "日立", "日立", "ri li"},
    {"hp", "惠普", "惠普", "hui pu"},
    {"hyundai", "现代", "現代", "xian dai"},
    {"jvc", "杰伟世", "傑偉世", "jie wei shi"},
    {"kelon", "科龙", "科龍", "ke long"},
    {"kenwood", "建伍", "建伍", "jian wu"},
    {"konka", "康佳", "康佳", "kang jia"},
    {"lenovo", "联想", "聯想", "lian xiang"},
    {"lg", "乐金", "樂金", "le jin"},
    {"logitech", "罗技", "羅技", "luo ji"},
    {"marantz", "马兰士", "馬蘭士", "ma lan shi"},
    {"maxell", "麦克赛尔", "麥克賽爾", "mai ke sai er"},
    {"microsoft", "微软", "微軟", "wei ruan"},
    {"midea", "美的", "美的", "mei di"},
    {"mitsubishi", "三菱", "三菱", "san ling"},
    {"mitsubishi_electric", "三菱电机", "三菱電機", "san ling dian ji"},
    {"motorola", "摩托罗拉", "摩托羅拉", "mo tuo luo la"},
    {"nec", "日本电气", "日本電氣", "ri ben dian qi"},
    {"nikon", "尼康", "尼康", "ni kang"},
    {"nokia", "诺基亚", "諾基亞", "nuo ji ya"},
    {"olympus", "奥林巴斯", "奧林巴斯", "ao lin ba si"},
    {"onkyo", "安桥", "安橋", "an qiao"},
    {"panasonic", "松下", "松下", "song xia"},
    {"philips", "飞利浦", "飛利浦", "fei li pu"},
    {"pioneer", "先锋", "先鋒", "xian feng"},
    {"polaroid", "宝丽来", "寶麗來", "bao li lai"},
    {"rca", "美国无线电", "美國無線電", "mei guo wu xian dian"},
    {"samsung", "三星", "三星", "san xing"},
    {"sansui", "山水", "山水", "shan shui"},
    {"sanyo", "三洋", "三洋", "san yang"},
    {"sharp", "夏普", "夏普", "xia pu"},
    {"shinco", "新科", "新科", "xin ke"},
    {"siemens", "西门子", "西門子", "xi men zi"},
    {"sony", "索尼", "索尼", "suo ni"},
    {"tcl", "TCL", "TCL", "tcl"},
    {"telefunken", "德律风根", "德律風根", "de lv feng gen"},
    {"thomson", "汤姆逊", "湯姆遜", "tang mu xun"},
    {"toshiba", "东芝", "東芝", "dong zhi"},
    {"viewsonic", "优派", "優派", "you pai"},
    {"westinghouse", "西屋", "西屋", "xi wu"},
    {"whirlpool", "惠而浦", "惠而浦", "hui er pu"},
    {"yamaha", "雅马哈", "雅馬哈", "ya ma ha"},
    {"zenith", "增你智", "增你智", "zeng ni zhi"},
};

}  // namespace

// Binary search over kNames, so the table has to stay sorted by key in byte order: an entry added
// out of place can become unreachable, or hide others, with no error. In that order "_" comes
// before the lower-case letters and a key comes before its longer forms, as "fujitsu" before
// "fujitsu_general" and "ge" before "general_electric". The pointer returned goes into the
// constant table, so it stays valid for the whole run and the caller does not free it.
const ChineseBrandName* chineseBrandName(std::string_view key) {
  // Finds the first entry whose key is not less than the one asked for. The comparison is by exact
  // bytes, so the caller passes the key in the table's form: "harman_kardon" is found, "Harman
  // Kardon" is not.
  const auto at = std::lower_bound(std::begin(kNames), std::end(kNames), key,
                                   [](const ChineseBrandName& n, std::string_view k) { return n.key < k; });
  // The search gives a position even for an unknown key, hence the second test. "geo" lands on
  // "goldstar", the first key not below it, and the unequal keys turn that into nullptr. A key
  // after "zenith" lands on the end, which must be tested first because it cannot be dereferenced.
  return at != std::end(kNames) && at->key == key ? at : nullptr;
}

}  // namespace irdbgen
