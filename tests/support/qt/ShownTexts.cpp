// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/qt/ShownTexts.h"

#include <QChar>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/Utf8.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/Control.h"
#include "ui/kit/Font.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/Slider.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TextField.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextLayout.h"
#include "ui/kit/ViewController.h"
#include "ui/kit/Window.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/BKView.h"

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

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What a label draws: its lines, whether whole lines of its text were left
// out, and the rectangle the lines take in the label's coordinates (it may
// reach past the label's bounds, where the label's widget cuts it).
struct Drawn {
  std::vector<std::string> lines;
  bool linesLeftOut = false;
  ui::Rect rect;
};

Drawn drawnText(const ui::Label& label) {
  Drawn drawn;
  const ui::Rect b = label.bounds();
  const ui::Font font = label.fittedFont();
  if (label.lineBreakMode() == ui::LineBreakMode::CharWrap || !label.runs().empty()) {
    // Laid out as the label draws it, against the same text without limits.
    const ui::TextLayout kept(label.text(), font, b.width(), label.lineBreakMode(), label.numberOfLines(),
                              b.height());
    const ui::TextLayout all(label.text(), font, b.width(), label.lineBreakMode());
    drawn.linesLeftOut = kept.lineCount() < all.lineCount();
    const ui::Size size = kept.size();
    drawn.rect = ui::Rect(b.minX(), b.minY() + (b.height() - size.height) / 2, size.width, size.height);
    return drawn;
  }
  drawn.lines = label.drawnLines();
  double width = 0;
  for (const auto& line : drawn.lines) width = std::max(width, std::min(b.width(), ui::textWidth(line, font)));
  const double height = static_cast<double>(drawn.lines.size()) * font.lineHeight();
  double x = b.minX();
  if (label.textAlignment() == ui::TextAlignment::Center) x += (b.width() - width) / 2;
  if (label.textAlignment() == ui::TextAlignment::Right) x += b.width() - width;
  drawn.rect = ui::Rect(x, b.minY() + (b.height() - height) / 2, width, height);
  return drawn;
}

// Whether a drawn line ends inside a word of `text`, by the language's line
// breaking: the word was broken because the label is narrower than it.
bool splitsAWord(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    size_t found = text.find(line, at);
    // A word broken by the kit's rule: the line ends in a hyphen the text
    // does not hold there.
    const bool hyphenAdded = found == std::string::npos && line.size() > 1 && line.back() == '-' &&
                             text.find(line.substr(0, line.size() - 1), at) != std::string::npos;
    if (hyphenAdded) return true;
    if (found == std::string::npos) return false;  // not drawn as written (truncated): told apart elsewhere
    at = found + line.size();
    size_t next = at;
    while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
    if (next >= text.size() || text[next] == '\n') continue;
    // The paragraph holding the break, and the break's place in it (UTF-16).
    const size_t paragraphStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = paragraphStart == std::string::npos ? 0 : paragraphStart + 1;
    const size_t paragraphEnd = text.find('\n', from);
    const std::string paragraph = text.substr(from, paragraphEnd == std::string::npos ? std::string::npos : paragraphEnd - from);
    const int place = ui::utf16Length(text.substr(from, next - from));
    const std::vector<int> breaks = ui::lineBreaks(paragraph);
    if (!std::binary_search(breaks.begin(), breaks.end(), place)) return true;
    // A file path (a word starting at "/" or "~/") is read by its folders:
    // it breaks only after a "/".
    const size_t wordStart = text.find_last_of(" \t\n", at == 0 ? 0 : at - 1);
    const std::string_view word = std::string_view(text).substr(wordStart == std::string::npos ? 0 : wordStart + 1);
    if (next == at && (word.starts_with("/") || word.starts_with("~/")) && text[at - 1] != '/') return true;
  }
  return false;
}

// Whether a label whose frame the design fixes is cut at its tail only once
// it has shrunk to its smallest size (a column header, a key's title).
bool cutByDesignAtItsSmallest(const ui::Label& label) {
  if (!label.cutsAtTailByDesign() || !label.adjustsFontSizeToFitWidth() || label.numberOfLines() != 1) return false;
  return label.fittedFont().pointSize <= label.smallestPointSize() + 1e-9;
}

// Whether what a view draws (`drawn`, in its own coordinates) reaches past
// the view or past one of the views holding it (each view's widget cuts what
// its children draw outside it), or past the window. A scroll view ends the
// search: what lies beyond its bounds is scrolled away, not cut. A drawing
// wholly outside a holder is not shown at all, and not cut either.
bool clippedOnScreen(const ui::View& view, const ui::Rect& drawn) {
  constexpr double kSlack = 1.0;  // rounding of widget rectangles and glyph side bearings
  if (drawn.isEmpty()) return false;
  const auto within = [&](const ui::Rect& holder, const ui::Rect& text) {
    const ui::Rect room(holder.minX() - kSlack, holder.minY() - kSlack, holder.width() + 2 * kSlack,
                        holder.height() + 2 * kSlack);
    return room.contains(text);
  };
  if (!within(view.bounds(), drawn)) return true;
  for (const ui::View* holder = view.superview(); holder; holder = holder->superview()) {
    if (dynamic_cast<const ui::ScrollView*>(holder)) return false;
    const ui::Rect text = view.convertRect(drawn, holder);
    if (!text.intersects(holder->bounds())) return false;
    if (!within(holder->bounds(), text)) return true;
  }
  return false;
}

// The part of `drawn` (in `view`'s coordinates) in sight, in the window's
// coordinates: cut by every view holding it.
ui::Rect inSight(const ui::View& view, const ui::Rect& drawn) {
  ui::Rect seen = view.convertRect(drawn.intersection(view.bounds()), nullptr);
  for (const ui::View* holder = view.superview(); holder && !seen.isEmpty(); holder = holder->superview())
    seen = seen.intersection(holder->convertRect(holder->bounds(), nullptr));
  return seen;
}

}  // namespace

std::vector<std::string> overlappingTexts(ui::View& root) {
  constexpr double kSlack = 0.5;  // glyph side bearings, rounding
  constexpr double kSegmentGap = 2;
  struct Thing {
    std::string name;
    ui::Rect rect;
    bool text;
  };
  std::vector<Thing> things;
  std::vector<std::string> out;
  forEachShown(root, [&](ui::View& v) {
    if (auto* label = dynamic_cast<ui::Label*>(&v); label && !label->text().empty()) {
      const ui::Rect seen = inSight(*label, drawnText(*label).rect);
      if (!seen.isEmpty()) things.push_back({label->text(), seen, true});
    } else if (dynamic_cast<ui::Slider*>(&v) || dynamic_cast<ui::Switch*>(&v)) {
      const ui::Rect seen = inSight(v, v.bounds());
      if (!seen.isEmpty()) things.push_back({dynamic_cast<ui::Slider*>(&v) ? "slider" : "switch", seen, false});
    } else if (auto* segments = dynamic_cast<ui::SegmentedControl*>(&v)) {
      const auto& titles = segments->sectionTitles();
      std::vector<ui::Rect> drawn;
      for (size_t i = 0; i < titles.size(); ++i) {
        const int index = static_cast<int>(i);
        const ui::Rect segment = segments->segmentFrame(index);
        const double width = std::min(ui::textWidth(titles[i], segments->drawnTitleFont(index)), segment.width());
        drawn.emplace_back(segment.midX() - width / 2, segment.minY(), width, segment.height());
        if (i > 0 && drawn[i].minX() - drawn[i - 1].maxX() < kSegmentGap)
          out.push_back(titles[i - 1] + " × " + titles[i]);
      }
    }
  });
  for (size_t i = 0; i < things.size(); ++i) {
    for (size_t k = i + 1; k < things.size(); ++k) {
      if (!things[i].text && !things[k].text) continue;
      const ui::Rect both = things[i].rect.intersection(things[k].rect);
      if (both.width() > kSlack && both.height() > kSlack) out.push_back(things[i].name + " × " + things[k].name);
    }
  }
  return out;
}

bool hasHan(std::string_view text) {
  const std::vector<char32_t> codes = mvstring::codePoints(text);
  return std::any_of(codes.begin(), codes.end(), [](char32_t c) { return isHanCodePoint(c); });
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
    if (!label || label->text().empty() || label->text().find(kEllipsis) != std::string::npos) return;
    const Drawn drawn = drawnText(*label);
    const bool cut = drawn.linesLeftOut || std::ranges::any_of(drawn.lines, [](const std::string& line) {
                       return line.find(kEllipsis) != std::string::npos;
                     });
    if (cut && cutByDesignAtItsSmallest(*label) && !clippedOnScreen(*label, drawn.rect)) return;
    if (cut || splitsAWord(label->text(), drawn.lines) || clippedOnScreen(*label, drawn.rect))
      out.push_back(label->text());
  });
  // A segment's title is drawn on one line of its segment, in a smaller font
  // where it must.
  forEachShown(root, [&](ui::View& v) {
    auto* segments = dynamic_cast<ui::SegmentedControl*>(&v);
    if (!segments) return;
    const auto& titles = segments->sectionTitles();
    for (size_t i = 0; i < titles.size(); ++i) {
      const int index = static_cast<int>(i);
      const ui::Rect segment = segments->segmentFrame(index);
      const double width = ui::textWidth(titles[i], segments->drawnTitleFont(index));
      const double drawnWidth = std::min(width, segment.width());
      const ui::Rect drawn(segment.midX() - drawnWidth / 2, segment.minY(), drawnWidth, segment.height());
      if (width > segment.width() + 0.5 || clippedOnScreen(*segments, drawn)) out.push_back(titles[i]);
    }
  });
  return out;
}

namespace {

// The first and the last character of a UTF-8 line.
char32_t firstCharacter(const std::string& line) {
  const QString q = QString::fromStdString(line);
  return q.isEmpty() ? 0 : q.at(0).isHighSurrogate() && q.size() > 1 ? QChar::surrogateToUcs4(q.at(0), q.at(1)) : q.at(0).unicode();
}
char32_t lastCharacter(const std::string& line) {
  const QString q = QString::fromStdString(line);
  if (q.isEmpty()) return 0;
  const qsizetype n = q.size();
  return q.at(n - 1).isLowSurrogate() && n > 1 ? QChar::surrogateToUcs4(q.at(n - 2), q.at(n - 1)) : q.at(n - 1).unicode();
}
bool isCased(char32_t c) { return c && (QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c)); }
bool isMark(char32_t c) {
  const auto kind = QChar::category(c);
  return c && (kind == QChar::Mark_NonSpacing || kind == QChar::Mark_SpacingCombining || kind == QChar::Mark_Enclosing);
}

}  // namespace

std::vector<std::string> linesBrokenAgainstTheRule(const std::string& text, const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  size_t at = 0;  // where the text of the line walked was found
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isMark(firstCharacter(lines[i]))) out.push_back("a line begins with a bare mark: " + lines[i]);
    const size_t found = lines[i].empty() ? std::string::npos : text.find(lines[i], at);
    if (found == std::string::npos) {
      // A hyphen of its own: the text goes on after the line without it.
      const std::string bare = lines[i].ends_with("-") ? lines[i].substr(0, lines[i].size() - 1) : std::string();
      if (const size_t hyphened = bare.empty() ? std::string::npos : text.find(bare, at); hyphened != std::string::npos)
        at = hyphened + bare.size();
      continue;  // a hyphen or "…" of its own: not as written
    }
    at = found + lines[i].size();
    if (i + 1 >= lines.size() || lines[i + 1].empty()) continue;
    const char32_t last = lastCharacter(lines[i]), next = firstCharacter(lines[i + 1]);
    // Two letters of an alphabet with capitals, written next to each other
    // in the text, on two lines: the break takes a hyphen.
    const std::string first = QString::fromUcs4(&next, 1).toStdString();
    if (!isCased(last) || !isCased(next) || text.compare(at, first.size(), first) != 0) continue;
    // An address (a web or mail address, a file path) takes no hyphen.
    const size_t from = text.find_last_of(" \t\n", at);
    const size_t to = text.find_first_of(" \t\n", at);
    const size_t start = from == std::string::npos ? 0 : from + 1;
    const std::string word = text.substr(start, to == std::string::npos ? std::string::npos : to - start);
    if (word.find("://") != std::string::npos || word.find('@') != std::string::npos || word.starts_with("/") ||
        word.starts_with("~/") || word.starts_with("www."))
      continue;
    out.push_back("a word broken with no hyphen: " + lines[i] + " | " + lines[i + 1]);
  }
  return out;
}

std::vector<std::string> textsBrokenAgainstTheRule(ui::View& root) {
  std::vector<std::string> out;
  forEachShown(root, [&](ui::View& v) {
    auto* label = dynamic_cast<ui::Label*>(&v);
    if (!label || label->text().empty() || label->lineBreakMode() == ui::LineBreakMode::CharWrap || !label->runs().empty())
      return;
    for (const std::string& fault : linesBrokenAgainstTheRule(label->text(), label->drawnLines())) out.push_back(fault);
  });
  return out;
}

std::vector<std::string> unreadableTexts(ui::View& root) {
  std::vector<std::string> out;
  const auto add = [&out](const std::string& text, double size) {
    std::ostringstream said;
    said << text << " @ " << size;
    out.push_back(said.str());
  };
  forEachShown(root, [&](ui::View& v) {
    if (auto* label = dynamic_cast<ui::Label*>(&v); label && !label->text().empty()) {
      const double size = label->fittedFont().pointSize;
      if (size < ui::Label::kReadableSmallest - 1e-9 && !label->hasWrittenMinimum()) add(label->text(), size);
    }
    if (auto* segments = dynamic_cast<ui::SegmentedControl*>(&v)) {
      const auto& titles = segments->sectionTitles();
      for (size_t i = 0; i < titles.size(); ++i) {
        const double size = segments->drawnTitleFont(static_cast<int>(i)).pointSize;
        if (!titles[i].empty() && size < ui::Label::kReadableSmallest - 1e-9) add(titles[i], size);
      }
    }
  });
  return out;
}

void atEveryScrollEnd(ui::View& root, const std::function<void()>& look) {
  std::vector<std::pair<ui::ScrollView*, ui::Point>> scrolls;
  forEachShown(root, [&](ui::View& v) {
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(&v)) scrolls.emplace_back(scroll, scroll->contentOffset());
  });
  for (const auto& [scroll, offset] : scrolls) {
    scroll->setContentOffset(scroll->maximumOffset());
    scroll->layoutIfNeeded();
  }
  look();
  for (auto it = scrolls.rbegin(); it != scrolls.rend(); ++it) {
    it->first->setContentOffset(it->second);
    it->first->layoutIfNeeded();
  }
}

std::vector<std::string> unreachableScrollEnds(ui::View& root) {
  constexpr double kSlack = 1.0;
  std::vector<std::string> out;
  atEveryScrollEnd(root, [&] {
    forEachShown(root, [&](ui::View& v) {
      auto* scroll = dynamic_cast<ui::ScrollView*>(&v);
      if (!scroll) return;
      // The part of the scroll view in sight, cut by the views holding it
      // (up to one that scrolls it in turn) and the window.
      ui::Rect seen = scroll->bounds();
      for (const ui::View* holder = scroll->superview(); holder; holder = holder->superview()) {
        if (dynamic_cast<const ui::ScrollView*>(holder)) break;
        seen = seen.intersection(holder->convertRect(holder->bounds(), scroll));
      }
      if (seen.isEmpty()) return;  // not in sight at all: another page's
      const ui::Size content = scroll->contentSize();
      if (content.height > seen.maxY() + kSlack || content.width > seen.maxX() + kSlack)
        out.push_back(scroll->identifier().empty() ? std::string("scroll view") : scroll->identifier());
    });
  });
  return out;
}

namespace {

// A picture's name: the identifier or tag of the nearest view that has one.
std::string pictureName(const ui::View& picture) {
  for (const ui::View* named = &picture; named; named = named->superview()) {
    if (!named->identifier().empty()) return named->identifier();
    if (named->tag() != 0) return "tag " + std::to_string(named->tag());
  }
  return "picture";
}

// Whether `image` is drawn white: some of it is see-through (it is a symbol,
// not a picture of its own ground) and nearly all it draws is white.
bool isWhitePicture(const ui::Image& image) {
  const QImage* pixels = image.qimage();
  if (!pixels) return false;
  size_t opaque = 0, white = 0, clear = 0;
  for (int y = 0; y < pixels->height(); ++y)
    for (int x = 0; x < pixels->width(); ++x) {
      const QRgb p = pixels->pixel(x, y);
      if (qAlpha(p) < 32) {
        ++clear;
        continue;
      }
      if (qAlpha(p) < 160) continue;
      ++opaque;
      if (std::min({qRed(p), qGreen(p), qBlue(p)}) >= 235) ++white;
    }
  const size_t all = static_cast<size_t>(pixels->width()) * static_cast<size_t>(pixels->height());
  return opaque > 0 && clear * 10 >= all && white * 10 >= opaque * 9;
}

}  // namespace

std::vector<std::string> cutPictures(ui::View& root) {
  std::vector<std::string> out;
  forEachShown(root, [&](ui::View& v) {
    auto* picture = dynamic_cast<ui::ImageView*>(&v);
    if (!picture || picture->contentMode() == ui::ContentMode::ScaleAspectFill) return;
    const ui::Image image = picture->shownImage();
    if (image.isNull()) return;
    const ui::Rect drawn = ui::contentRect(picture->contentMode(), image.size(), picture->bounds());
    if (!clippedOnScreen(*picture, drawn)) return;
    out.push_back(pictureName(*picture));
  });
  return out;
}

std::vector<std::string> whitePicturesOnLight(ui::View& root) {
  std::vector<std::string> out;
  ui::Window* window = dynamic_cast<ui::Window*>(&root);
  if (!window) window = root.window();
  if (!window) return out;
  const ui::Image shot = window->snapshot();
  const QImage* drawn = shot.qimage();
  if (!drawn) return out;
  const double scale = drawn->devicePixelRatio();
  forEachShown(root, [&](ui::View& v) {
    auto* picture = dynamic_cast<ui::ImageView*>(&v);
    if (!picture) return;
    const ui::Image image = picture->shownImage();
    if (image.isNull() || !isWhitePicture(image)) return;
    const ui::Rect placed =
        ui::contentRect(picture->contentMode(), image.size(), picture->bounds()).intersection(picture->bounds());
    const ui::Rect r = picture->convertRect(placed, nullptr).intersection(window->bounds());
    size_t all = 0, dark = 0;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y)
      for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x) {
        if (!drawn->valid(x, y)) continue;
        ++all;
        // Darker than light grey: a key, a tint or a photograph the white
        // symbol stands out on.
        if (qGray(drawn->pixel(x, y)) < 190) ++dark;
      }
    if (all > 0 && dark * 5 < all) out.push_back(pictureName(*picture));
  });
  return out;
}

namespace {

// The menus under `root`, back to front.
// The front one is the window's front layer, else the last pop-up panel.
std::vector<ui::View*> menusUnder(ui::View& root, ui::View*& front) {
  std::vector<ui::View*> out;
  if (auto* window = dynamic_cast<ui::Window*>(&root)) {
    auto screen = window->rootViewController();
    bool front = !screen || !screen->isViewLoaded();
    for (const auto& layer : window->subviews()) {
      if (!front) {
        front = layer == screen->view();
        continue;
      }
      // A presented screen is a page, not a menu.
      if (!layer->viewController() && !layer->isHidden() && layer->alpha() >= 0.01) out.push_back(layer.get());
    }
  }
  const bool layers = !out.empty();
  forEachShown(root, [&](ui::View& v) {
    if (dynamic_cast<ui::BKView*>(&v) && std::ranges::find(out, &v) == out.end()) out.push_back(&v);
  });
  front = out.empty() ? nullptr : layers ? out[0] : out.back();
  if (layers)
    for (ui::View* m : out)
      if (!dynamic_cast<ui::BKView*>(m) && m->superview() == &root) front = m;
  return out;
}

bool isChoice(ui::View& v) {
  if (auto* button = dynamic_cast<ui::Button*>(&v)) return button->isEnabled() && button->isUserInteractionEnabled();
  return dynamic_cast<ui::CollectionViewCell*>(&v) || dynamic_cast<ui::TableViewCell*>(&v);
}

// Whether what `item` shows (its pictures and texts) is all drawn at no
// size, while it has something to show.
bool drawnEmpty(ui::View& item) {
  if (item.bounds().isEmpty()) return true;
  bool shows = false, drawn = false;
  forEachShown(item, [&](ui::View& v) {
    if (auto* picture = dynamic_cast<ui::ImageView*>(&v)) {
      const ui::Image image = picture->shownImage();
      if (image.isNull()) return;
      shows = true;
      const ui::Rect at = ui::contentRect(picture->contentMode(), image.size(), picture->bounds());
      if (!picture->convertRect(at, &item).intersection(item.bounds()).isEmpty()) drawn = true;
    } else if (auto* label = dynamic_cast<ui::Label*>(&v)) {
      if (label->text().empty()) return;
      shows = true;
      if (!label->convertRect(label->bounds(), &item).intersection(item.bounds()).isEmpty()) drawn = true;
    }
  });
  return shows && !drawn;
}

}  // namespace

std::vector<std::string> misdrawnChoices(ui::View& root) {
  constexpr double kSlack = 1.0;  // rounding of widget rectangles
  std::vector<std::string> out;
  ui::View* front = nullptr;
  const auto menus = menusUnder(root, front);
  for (ui::View* menu : menus) {
    std::vector<ui::View*> items;
    forEachShown(*menu, [&](ui::View& v) {
      if (isChoice(v)) items.push_back(&v);
    });
    auto fault = [&](ui::View& item, const std::string& what) {
      out.push_back(ui::test::describe(&item) + ": " + what);
    };
    std::vector<std::pair<ui::View*, ui::Rect>> seen;
    for (ui::View* item : items) {
      if (drawnEmpty(*item)) {
        fault(*item, "drawn empty");
        continue;
      }
      // Inside every view holding it, up to the window; past a list's edge
      // it scrolls, and the list itself is held so.
      ui::Rect place = item->convertRect(item->bounds(), nullptr);
      bool placed = true;
      for (const ui::View* holder = item->superview(); holder && placed; holder = holder->superview()) {
        if (dynamic_cast<const ui::ScrollView*>(holder)) {
          place = holder->convertRect(holder->bounds(), nullptr);
          continue;
        }
        const ui::Rect h = holder->convertRect(holder->bounds(), nullptr);
        const ui::Rect room(h.minX() - kSlack, h.minY() - kSlack, h.width() + 2 * kSlack, h.height() + 2 * kSlack);
        if (room.contains(place)) continue;
        placed = false;
        fault(*item, std::string(place.intersects(h) ? "cut off by the edge of " : "outside ") +
                         ui::test::describe(holder));
      }
      if (!placed) continue;
      ui::Rect sight = item->convertRect(item->bounds(), nullptr);
      for (const ui::View* holder = item->superview(); holder && !sight.isEmpty(); holder = holder->superview())
        sight = sight.intersection(holder->convertRect(holder->bounds(), nullptr));
      if (sight.isEmpty()) continue;  // scrolled out of sight
      seen.emplace_back(item, sight);
    }
    // Over each other: two items (neither holding the other) sharing more
    // than a hairline.
    for (size_t i = 0; i < seen.size(); ++i)
      for (size_t j = i + 1; j < seen.size(); ++j) {
        ui::View* a = seen[i].first;
        ui::View* b = seen[j].first;
        if (a->isDescendantOf(b) || b->isDescendantOf(a)) continue;
        const ui::Rect both = seen[i].second.intersection(seen[j].second);
        if (both.width() > kSlack && both.height() > kSlack)
          fault(*a, "under " + ui::test::describe(b));
      }
    // Under another view: in the front menu a touch on an item's centre
    // reaches the item.
    if (menu != front || !root.window()) continue;
    for (const auto& [item, sight] : seen) {
      const ui::View* hit = root.window()->hitTest(sight.center());
      bool reaches = false;
      for (const ui::View* v = hit; v && !reaches; v = v->superview()) reaches = v == item;
      if (!reaches && hit) fault(*item, "a touch on it reaches " + ui::test::describe(hit));
    }
  }
  return out;
}

std::vector<std::string> latinWords(ui::View& root) {
  std::vector<std::string> out;
  for (const auto& text : shownTexts(root)) {
    std::istringstream blanks(text);
    std::string token;
    while (blanks >> token) {
      // An address or a file path is shown as it is, not a word.
      if (token.find("://") != std::string::npos || token.starts_with("/")) continue;
      std::string word;
      for (size_t i = 0; i <= token.size(); ++i) {
        const char c = i < token.size() ? token[i] : ' ';
        if (isAsciiLetter(c) || (c == '_' && !word.empty())) {
          word += c;
          continue;
        }
        if (word.size() >= 2 && std::ranges::find(out, word) == out.end()) out.push_back(word);
        word.clear();
      }
    }
  }
  return out;
}

std::vector<std::string> hanTexts(ui::View& root) {
  std::vector<std::string> out = shownTexts(root);
  std::erase_if(out, [](const std::string& text) { return !hasHan(text); });
  return out;
}

}  // namespace testing_support
