// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/MapView.h"

#include <cstdio>

#include "platform/Strings.h"
#include "ui/kit/Painter.h"

namespace ui {

// Takes the place of a map by drawing text lines. drawnTexts builds them afresh from region_ and
// annotations_, and draw stacks them; setRegion and addAnnotation ask for the redraw. Annotations
// are shared with the caller, and a title changed later does not itself cause one.
MapView::MapView(Rect frame) : View(frame) { setBackgroundColor(Color::rgba(0.93, 0.92, 0.88)); }

void MapView::setRegion(const MapRegion& region, bool) {
  region_ = region;
  setNeedsDisplay();
}

void MapView::addAnnotation(std::shared_ptr<MVAnnotation> annotation) {
  // drawnTexts dereferences each entry unchecked, so null must not get into the list.
  if (!annotation) return;
  annotations_.push_back(std::move(annotation));
  setNeedsDisplay();
}

std::vector<std::string> MapView::drawnTexts() const {
  char centre[64];
  std::snprintf(centre, sizeof centre, "%.5f, %.5f", region_.center.latitude, region_.center.longitude);
  std::vector<std::string> texts = {platform::localized("Map not available"), centre};
  for (const auto& a : annotations_) {
    if (a->title) texts.push_back(*a->title);
  }
  return texts;
}

void MapView::draw(Painter& painter, const Rect&) {
  const Rect b = bounds();
  const Font font = Font::system(14);
  // The first line starts 40 above the middle and each next one 22 lower: height 400 gives 160,
  // 182, 204.
  double y = b.height() / 2 - 40;
  for (const auto& text : drawnTexts()) {
    painter.drawText(text, Rect(10, y, b.width() - 20, 20), font, Color::grayColor(), TextAlignment::Center);
    y += 22;
  }
}

}  // namespace ui
