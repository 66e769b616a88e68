// SPDX-License-Identifier: GPL-3.0-or-later
// A text label: one or more lines, tail truncation, optional shrinking to fit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Font.h"
#include "ui/kit/Painter.h"
#include "ui/kit/TextLayout.h"
#include "ui/kit/View.h"

namespace ui {

class Label : public View {
 public:
  explicit Label(Rect frame = {});

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  Font font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // 0: as many lines as the height holds.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines);
  bool adjustsFontSizeToFitWidth() const { return adjusts_; }
  void setAdjustsFontSizeToFitWidth(bool value);
  double minimumScaleFactor() const { return minScale_; }
  void setMinimumScaleFactor(double value);
  double minimumFontSize() const { return minFontSize_; }
  void setMinimumFontSize(double value);
  // The smallest size text is read at: a label shrinking to fit goes no
  // smaller (a text still too wide is cut, or takes more lines where its
  // screen gives them), unless its screen's design writes a smaller minimum.
  static constexpr double kReadableSmallest = 9;
  // Whether the minimum scale factor or font size is the one the screen's
  // design writes, kept even below kReadableSmallest (a key's title, a
  // drawer row's model line).
  bool hasWrittenMinimum() const { return writtenMinimum_; }
  void setHasWrittenMinimum(bool value);
  // The size the label shrinks to at most: its minimum scale factor or
  // font size, but no smaller than kReadableSmallest without a written
  // minimum (nor larger than its font).
  double smallestPointSize() const;
  // Whether the screen's design fixes the label's frame and smallest size:
  // a text still too wide at that size is cut at its tail rather than given
  // more room (a column header, a key's title). Every other label is laid
  // out so that its text shows whole.
  bool cutsAtTailByDesign() const { return cutByDesign_; }
  void setCutsAtTailByDesign(bool value) { cutByDesign_ = value; }
  Color highlightedTextColor() const { return highlightedColor_; }
  void setHighlightedTextColor(const Color& c) { highlightedColor_ = c; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);

  // Breaking: word wrap by default. Character wrap, or any run, draws the
  // text through ui::TextLayout, its lines centred vertically (left-aligned,
  // no truncation, only whole lines that fit the height).
  LineBreakMode lineBreakMode() const { return breakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  // Ranges of the text drawn in their own colour and/or underlined; set
  // again after each setText (a new text clears them).
  const std::vector<TextRun>& runs() const { return runs_; }
  void setRuns(std::vector<TextRun> runs);
  // The character (UTF-16 index) under a point of the label's bounds as the
  // label draws its text, or nothing for a point on no line.
  std::optional<int> characterIndexAtPoint(Point p) const;

  // The font the text is drawn in (shrunk when adjusting to the width).
  Font fittedFont() const;
  // The lines as drawn (wrapped and truncated; through ui::TextLayout where
  // the label draws through it).
  std::vector<std::string> drawnLines() const;

  Size sizeThatFits(Size size) const override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  std::string text_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::blackColor();
  Color highlightedColor_ = Color::clearColor();
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  bool adjusts_ = false;
  double minScale_ = 0;
  double minFontSize_ = 0;
  bool highlighted_ = false;
  bool cutByDesign_ = false;
  bool writtenMinimum_ = false;
  LineBreakMode breakMode_ = LineBreakMode::WordWrap;
  std::vector<TextRun> runs_;

  bool usesLayout() const { return breakMode_ == LineBreakMode::CharWrap || !runs_.empty(); }
  std::unique_ptr<TextLayout> layout() const;
};

using LabelPtr = std::shared_ptr<Label>;

// The width of a column of captions: `minimum`, or as wide as the widest
// caption's text needs in a language that writes it longer, up to `maximum`.
double captionColumnWidth(const std::vector<LabelPtr>& captions, double minimum, double maximum);

// Gives `label` the largest size of `font` from its own point size down to
// `smallest` points at which its text takes at most `maxLines` lines of
// `width` (and of `height`), each ending between words; its number of lines
// is set to `maxLines`. Where no size does, the smallest is taken (and the
// label cuts at its tail). Answers whether the text fits whole.
bool fitWordsInLines(Label& label, const Font& font, double smallest, double width, double height, int maxLines);
// Where a word may be broken inside: only after a sign, or also between any
// two characters as the user sees them.
enum class WordBreaks { AfterSigns, AnyCharacter };
// `text` (one paragraph) on at most `maxLines` lines of `width`, each line
// ending where a line may end (lineBreaks) where it can, else after a sign
// inside a word ("TV/", "Wi-"), else (where `inside` allows) between two
// characters as the user sees them: the fewest and mildest breaks inside
// words, each line as long as that allows. A line that ends between two
// letters of an alphabet with capitals (Latin, Cyrillic, Greek, Armenian,
// Georgian) ends in a hyphen, counted in its width, and such a break leaves
// at least two letters before it and three after where any does; scripts
// that break between any two characters without one (Chinese, Japanese,
// Korean, Thai) or do not hyphenate take none, nor does an address (a web
// or mail address, a file path). Its lines (blanks at a break left out, but
// a blank that carries a combining mark), or nothing where no such lines
// hold it. A text of any length: one of more places than a few lines hold is
// broken line by line (each line ending at the mildest break within its
// reach, else at the furthest one where that takes fewer lines), in time
// that grows with its length alone.
std::optional<std::vector<std::string>> linesBreakingWordsWhereNeeded(const std::string& text, const Font& font,
                                                                      double width, int maxLines,
                                                                      WordBreaks inside = WordBreaks::AnyCharacter);
// The font and lines of `text` on `maxLines` lines of `width` within
// `height` by linesBreakingWordsWhereNeeded, at a size of `font` from its own
// point size down to `smallest` points: the largest size at which breaks
// after signs hold it, else the largest at which breaks between any two
// characters do. The kind of break goes first, the size second.
struct SizedLines {
  Font font;
  std::vector<std::string> lines;
};
std::optional<SizedLines> sizedLinesBreakingWords(const std::string& text, const Font& font, double smallest,
                                                  double width, double height, int maxLines);
// Shows `text` in `label` whole where `width` x `height` holds it: on up to
// `maxLines` lines ending between words at the largest size of `font` from
// its own point size down to `smallest` points (one line where it holds the
// text at that size: more readable lines win over one tiny line); else on
// up to `maxLines` lines
// broken inside a word where they must (sizedLinesBreakingWords, each line
// ended by a line break of the label's text); else on one line at
// `smallest` points, cut in the middle, so that its start and its end stay
// (a tail cut leaves a part that no longer says the whole). Answers whether
// it is whole.
bool fitWholeOrCutInMiddle(Label& label, const std::string& text, const Font& font, double smallest, double width,
                           double height, int maxLines);
// Shows the lines in `label`, each ended by a line break of its text, in
// their font, the label taking as many lines.
void showOnLines(Label& label, const SizedLines& sized);
// Shows `text` on one line of `label` at `smallest` points of `font`, cut in
// the middle to `width`.
void showCutInMiddle(Label& label, const std::string& text, const Font& font, double smallest, double width);
// Whether `label` draws its whole text in its frame, each line ending where
// a line may end (lineBreaks) or at a line break of its text, no word
// broken inside otherwise.
bool drawsWholeAtWords(const Label& label);
// The font fitWordsInLines gives a label of `text`, or nothing where no size
// fits the text whole.
std::optional<Font> fontForWordsInLines(const std::string& text, const Font& font, double smallest, double width,
                                        double height, int maxLines);

}  // namespace ui
