// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/qt/ShownTexts.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "ui/kit/Label.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TextField.h"

namespace testing_support {

namespace {

bool isHanCodePoint(uint32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x323AF);
}

// Calls `visit` for every view under `root` that is shown, back to front;
// hidden or transparent views and what they hold are left out.
void forEachShown(ui::View& root, const std::function<void(ui::View&)>& visit) {
  if (root.isHidden() || root.alpha() < 0.01) return;
  visit(root);
  for (const auto& sv : std::vector<ui::ViewPtr>(root.subviews())) forEachShown(*sv, visit);
}

}  // namespace

bool hasHan(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > text.size()) return false;  // a cut sequence holds no whole character
    uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (isHanCodePoint(c)) return true;
    i += length;
  }
  return false;
}

std::vector<std::string> shownTexts(ui::View& root) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& text) {
    if (!text.empty()) out.push_back(text);
  };
  forEachShown(root, [&](ui::View& v) {
    if (auto* label = dynamic_cast<ui::Label*>(&v)) add(label->text());
    if (auto* field = dynamic_cast<ui::TextField*>(&v)) {
      add(field->text());
      if (field->text().empty()) add(field->placeholder());
    }
    if (auto* segments = dynamic_cast<ui::SegmentedControl*>(&v)) {
      for (const auto& title : segments->sectionTitles()) add(title);
    }
  });
  return out;
}

std::vector<std::string> cutTexts(ui::View& root) {
  static const std::string kEllipsis = "\u2026";
  std::vector<std::string> out;
  forEachShown(root, [&](ui::View& v) {
    auto* label = dynamic_cast<ui::Label*>(&v);
    if (!label || label->text().find(kEllipsis) != std::string::npos) return;
    for (const auto& line : label->drawnLines()) {
      if (line.find(kEllipsis) != std::string::npos) {
        out.push_back(label->text());
        return;
      }
    }
  });
  return out;
}

std::vector<std::string> hanTexts(ui::View& root) {
  std::vector<std::string> out = shownTexts(root);
  std::erase_if(out, [](const std::string& text) { return !hasHan(text); });
  return out;
}

}  // namespace testing_support
