// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's map: no map, only the region's centre and the markers' titles.
#include <memory>

#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/MapView.h"

namespace ui::test {
namespace {

using MapViewTest = AppHarness;

TEST_F(MapViewTest, DrawsTheCentreAndTheMarkerTitlesAsText) {
  auto map = make<MapView>(Rect(0, 0, 375, 667));
  window().addSubview(map);
  map->setRegion({{39.95, 116.35}, 0.01, 0.01}, true);
  auto marker = std::make_shared<MVAnnotation>(MVAnnotation{{39.95, 116.35}, "Device", "Last known position"});
  map->addAnnotation(marker);
  map->addAnnotation(nullptr);
  EXPECT_EQ(map->region(), (MapRegion{{39.95, 116.35}, 0.01, 0.01}));
  ASSERT_EQ(map->annotations().size(), 1u);
  EXPECT_EQ(map->drawnTexts(), (std::vector<std::string>{"Map not available", "39.95000, 116.35000", "Device"}));
  saveSnapshot("map.png");
}

}  // namespace
}  // namespace ui::test
