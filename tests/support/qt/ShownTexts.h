// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen shows in words, for the tests that switch the application
// language: every visible label, button title, text field text and
// placeholder and segment title under a view.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/View.h"

namespace testing_support {

// Whether `text` (UTF-8) holds a Han character: a CJK unified ideograph of
// any block, or a compatibility ideograph.
bool hasHan(std::string_view text);

// The texts shown under `root` (hidden or transparent views and what they
// hold left out), back to front.
std::vector<std::string> shownTexts(ui::View& root);

// Those of them holding a Han character.
std::vector<std::string> hanTexts(ui::View& root);

// The shown labels' and segment titles' texts that are drawn cut: with an
// ellipsis of the label's own (but for a label whose frame the design fixes,
// cut at its tail only once shrunk to its smallest size), with whole lines
// left out, with a word broken across two lines where the language's line
// breaking does not allow it (a file path anywhere but after a "/"), or
// reaching past the label, a view holding it or the window (a scroll view's
// content excepted: it scrolls).
std::vector<std::string> cutTexts(ui::View& root);

// The faults of `lines` drawn of `text` against the kit's one rule of
// breaking words: a line that begins with a bare combining mark, two
// letters of an alphabet with capitals (Latin, Cyrillic, Greek ...) written
// next to each other in the text and drawn on two lines with no hyphen.
std::vector<std::string> linesBrokenAgainstTheRule(const std::string& text, const std::vector<std::string>& lines);
// Those faults of every shown label under `root` (drawn lines).
std::vector<std::string> textsBrokenAgainstTheRule(ui::View& root);

// The shown labels' and segment titles' texts drawn smaller than text is
// read at (ui::Label::kReadableSmallest), each with the size it is drawn
// at ("text @ 8.4"), but a label whose screen's design writes a smaller
// minimum it shrinks to.
std::vector<std::string> unreadableTexts(ui::View& root);

// The pairs of things drawn over each other under `root`, each as
// "<text> × <other>": two shown labels' drawn texts (as far as they are in
// sight), a label's text and a slider's track or a switch, or two segment
// titles of one control closer than a readable gap (they read as one word).
std::vector<std::string> overlappingTexts(ui::View& root);

// The scroll views under `root` (named by identifier) whose content's end
// cannot be brought into sight: scrolled as far as they go, the part of the
// content's end (its last row, its right edge) lies past a view holding
// the scroll view or past the window. Each is left where it was.
std::vector<std::string> unreachableScrollEnds(ui::View& root);

// Calls `look` with every shown scroll view under `root` scrolled as far as
// it goes (the others where they are), then puts each back.
void atEveryScrollEnd(ui::View& root, const std::function<void()>& look);

// The pictures under `root` drawn cut: an image view's picture, placed by its
// content mode, reaching past the image view, a view holding it or the
// window (a scroll view's content excepted; an aspect-filled picture is cut
// by design). Each is named by the identifier or tag of the nearest view
// that has one.
std::vector<std::string> cutPictures(ui::View& root);

// The pictures drawn white under `root` (symbols, nearly all they draw
// white) that lie on a light ground as drawn in the window: less than a
// fifth of the place they take darker than light grey. Each is named as in
// cutPictures. A white symbol must lie on a dark or tinted key or ground.
std::vector<std::string> whitePicturesOnLight(ui::View& root);

// The items offered by the menus under `root` (grid menus, action sheets,
// pop-up menus and pop-ups: the views a window holds in front of its root
// screen but presented screens, and the pop-up panels a screen puts in its
// own view) that are not drawn to be chosen, each as "<item>: <fault>". An
// item is a shown enabled button or a collection or list cell of the menu.
// Faults: drawn empty (the item has no size, or all it shows, its pictures
// and texts, is drawn at no size), cut off by the edge of a view holding it
// or of the window, outside a view holding it, drawn over another item, or
// under another view (a touch on its centre reaches something else). A
// list scrolls: an item past its edge is neither cut nor outside. A picture
// scaled down to fit its item or a text shrunk to its smallest is no fault.
std::vector<std::string> misdrawnChoices(ui::View& root);

// The Latin words (two letters or more, an underscore joining two parts)
// of the texts shown under `root`, each once, in the order met; addresses
// and file paths are left out.
std::vector<std::string> latinWords(ui::View& root);

}  // namespace testing_support
