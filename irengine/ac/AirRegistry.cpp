// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/ac/AirRegistry.h"

#include <algorithm>

#include "irengine/ac/AirFamilies.h"

namespace ir {

// Keeps the ids a protocol may have and a store of registered protocols sorted by id.
// AirProtocolRegistry::add checks each entry against this table and inserts it in order, which
// lets find use a binary search and ids list without sorting. airProtocolRegistry fills one shared
// instance on its first call and hands it out as const. The table must stay ascending and match
// kAirDispatchIdCount: too few values would leave zeros at the end and break the search.
const std::array<uint16_t, kAirDispatchIdCount> kAirDispatchIds = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
    17, 18, 21, 22, 23, 24, 25, 27, 28, 31, 32, 35, 36, 39, 45, 47,
    53, 54, 58, 66, 70, 71, 74, 76, 84, 93, 94, 97, 98, 99, 143, 145,
    146, 147, 148, 149, 151, 152, 153, 154, 155, 156, 159, 160, 161, 168, 169, 172,
    173, 177, 178, 184, 185, 195, 197, 198, 199, 200, 201, 202, 203, 204, 206, 227,
    228, 229, 233, 241, 242, 248, 250, 251, 252, 253, 258, 259, 260, 261, 262, 264,
    265, 266, 267, 268, 272, 273, 274, 275, 278, 279, 281, 283, 284, 285, 286, 288,
    289, 291, 292, 294, 296, 298, 299, 301, 303, 305, 306, 309, 310, 314, 316, 319,
    320, 321, 322, 323, 328, 329, 330, 332, 333, 335, 336, 337, 339, 340, 341, 342,
    343, 344, 346, 348, 349, 350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360,
    362, 363, 365, 366, 367, 369, 370, 372, 373, 375, 376, 377, 378, 379, 380, 381,
    385, 386, 387, 388, 390, 391, 393, 394, 395, 396, 397, 398, 399, 400, 402, 404,
    405, 407, 408, 432, 433, 434, 435, 436, 437, 438, 439, 440, 441, 442, 443, 444,
    445, 446, 447, 448, 449, 451, 452, 453, 454, 456, 457, 459, 460, 461, 464, 465,
    466, 467, 468, 469, 470, 471, 472, 473, 474, 476, 478, 479, 480, 482, 484, 485,
    486, 487, 488, 490, 491, 492, 493, 494, 496, 497, 498, 499, 500, 501, 507, 508,
    509, 532, 579, 679, 680, 681, 682, 683, 684, 685, 686, 687, 688, 689, 690, 691,
    692, 693, 694, 695, 696, 697, 698, 699, 700, 701, 702, 703, 704, 705, 706, 707,
    708, 709, 710, 711, 712, 713, 714, 715, 716, 717, 718, 719, 720, 721, 722, 723,
    724, 725, 726, 727, 729, 730, 731, 732, 733, 734, 735, 736, 737, 738, 739, 740,
    741, 743, 744, 745, 747, 748, 749, 750, 751, 752, 753, 754, 755, 756, 757, 758,
    761, 762, 763, 764, 765, 766, 767, 768, 769, 770,
};

bool airInDispatchTable(int id) {
  // Both sides are compared as int, so 65537 is not found instead of wrapping to 1.
  return std::binary_search(kAirDispatchIds.begin(), kAirDispatchIds.end(), id,
                            [](int a, int b) { return a < b; });
}

bool AirProtocolRegistry::add(AirProtocol protocol) {
  if (!protocol.build || !airInDispatchTable(protocol.id)) return false;
  // Finds either the duplicate or the place to insert. With 3 and 7 stored, 5 stops at 7 and goes
  // before it, while another 7 is refused and the first entry stays.
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), protocol.id,
                             [](const AirProtocol& p, uint16_t id) { return p.id < id; });
  if (it != sorted_.end() && it->id == protocol.id) return false;
  // Inserting can move the stored entries, so pointers from find and spans from protocols must not
  // be kept across an add.
  sorted_.insert(it, std::move(protocol));
  return true;
}

const AirProtocol* AirProtocolRegistry::find(int id) const {
  if (id < 0 || id > 0xFFFF) return nullptr;
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id,
                             [](const AirProtocol& p, int v) { return p.id < v; });
  // The end test must come before the dereference. The search may also stop at a larger id:
  // looking for 6 among 3 and 7 lands on 7 and gives nullptr.
  return it != sorted_.end() && it->id == id ? &*it : nullptr;
}

std::vector<uint16_t> AirProtocolRegistry::ids() const {
  std::vector<uint16_t> out;
  out.reserve(sorted_.size());
  for (const AirProtocol& p : sorted_) out.push_back(p.id);
  return out;
}

const AirProtocolRegistry& airProtocolRegistry() {
  // A local static is initialized once, even with concurrent first calls. The family registration
  // must work on the registry it is given, since calling airProtocolRegistry from inside it would
  // re-enter this initialization.
  static const AirProtocolRegistry registry = [] {
    AirProtocolRegistry r;
    registerAirProtocolFamilies(r);
    return r;
  }();
  return registry;
}

}  // namespace ir
