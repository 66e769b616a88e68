// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/HQTagsControl.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/GestureRecognizer.h"

namespace ui {

namespace {
// Lays out one round label per text and toggles it on a tap. The selected_ list is the state: the
// constructor paints from it, and recognizeAction updates it, repaints the label and then tells
// the delegate.
const Color kOnColor = Color::fromRGB255(52, 152, 219);
}

HQTagsControl::HQTagsControl(Rect frame, std::vector<std::string> data,
                             std::optional<std::vector<long>> initialSelection)
    : View(frame), selected_(initialSelection.value_or(std::vector<long>{})) {
  const double n = static_cast<double>(data.size());
  // The distance between tag starts: a width of 320 with 7 tags gives trunc(145 / 7) + 30 = 50. No
  // tags would mean dividing by zero, hence the check.
  const double step = n > 0 ? std::trunc((frame.width() - 25 * n) / n) + 30 : 0;
  for (size_t i = 0; i < data.size(); ++i) {
    auto tag = std::make_shared<Label>(Rect(static_cast<double>(i) * step, 0, kTagSize, kTagSize));
    tag->setText(data[i]);
    tag->setTextAlignment(TextAlignment::Center);
    tag->setBorderWidth(1);
    tag->setCornerRadius(kTagSize / 2);
    tag->setTag(kFirstTag + static_cast<int>(i));
    tag->setUserInteractionEnabled(true);
    // The tag keeps its recognizer, so a strong capture would be a cycle.
    std::weak_ptr<Label> weakTag = tag;
    tag->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, weakTag](GestureRecognizer&) {
      if (auto t = weakTag.lock()) recognizeAction(*t);
    }));
    const long index = static_cast<long>(i);
    paint(*tag, std::find(selected_.begin(), selected_.end(), index) != selected_.end());
    addSubview(tag);
    tags_.push_back(tag);
  }
}

void HQTagsControl::paint(Label& tag, bool on) {
  tag.setBorderColor(on ? kOnColor : Color::clearColor());
  tag.setTextColor(on ? kOnColor : Color::darkGrayColor());
}

void HQTagsControl::recognizeAction(Label& tag) {
  // Undoes the numbering from the constructor: tag 103 is index 3.
  const long index = tag.tag() - kFirstTag;
  auto it = std::find(selected_.begin(), selected_.end(), index);
  if (it != selected_.end()) {
    selected_.erase(it);
    paint(tag, false);
  } else {
    selected_.push_back(index);
    paint(tag, true);
  }
  // Called for on and off alike, after selected_ has changed.
  if (auto delegate = delegate_.lock()) delegate->tagControl(*this, index);
}

}  // namespace ui
