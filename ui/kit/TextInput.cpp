// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/TextInput.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QString>

#include "platform/Pasteboard.h"
#include "platform/TextToast.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/QtBridge.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/View.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {
// The one input in the process that takes the keys, shared by every method here. It is not owned:
// takeFirstResponder() sets it, releaseFirstResponder() clears it, and the destructor clears it
// too, so it does not outlive its input.
TextInput* gFirstResponder = nullptr;
// True only while takeFirstResponder() makes the old input resign. It keeps the keyboard from
// going down between two inputs.
bool gHandingOver = false;  // an input is taking over from another
// Counts changes, not keys: a run of typed characters is one change. Beyond this the oldest is
// dropped.
constexpr size_t kUndoLimit = 100;
constexpr double kRefusedNoticeSeconds = 2;

// `range` of `text` (UTF-16 units, cut to the text).
std::string substring(const std::string& text, TextRange range) {
  const QString q = qt::str(text);
  const int from = std::clamp(range.location, 0, static_cast<int>(q.size()));
  // The length is cut to what is left after the start: {3, 10} of "hello" gives "lo".
  return qt::str(q.mid(from, std::clamp(range.length, 0, static_cast<int>(q.size()) - from)));
}
}  // namespace

std::optional<TextEdit> replacedText(const std::string& text, TextRange& range, const std::string& replacement) {
  QString current = qt::str(text);
  const int size = static_cast<int>(current.size());
  // A start equal to the size is allowed and appends: "abc" with {3, 5} and "d" gives "abcd",
  // cursor 4.
  if (range.location < 0 || range.length < 0 || range.location > size) return std::nullopt;
  range.length = std::min(range.length, size - range.location);
  const QString insert = qt::str(replacement);
  current.replace(range.location, range.length, insert);
  return TextEdit{qt::str(current), range.location + static_cast<int>(insert.size())};
}

int utf16Length(const std::string& text) { return static_cast<int>(qt::str(text).size()); }

// The derived input is already destroyed here, so no delegate is asked and no end-editing event is
// sent; only the shared pointer and the keyboard are put right.
TextInput::~TextInput() {
  if (gFirstResponder != this) return;
  gFirstResponder = nullptr;
  if (!gHandingOver) Keyboard::shared().moveTo(0);
}

TextInput* TextInput::current() { return gFirstResponder; }

bool TextInput::heldBack() const {
  // TextInput is not itself a View, so the cast goes across to the view side of the object. An
  // input that is no view, or is in no window, is not held back.
  const auto* view = dynamic_cast<const View*>(this);
  const Window* window = view ? view->window() : nullptr;
  return window && window->isHeldBack(*view);
}

bool TextInput::takeFirstResponder() {
  if (gFirstResponder == this) return true;
  // Behind an alert (or another overlay that holds the window) the input
  // is given the keyboard when that overlay has gone, not now.
  if (auto* view = dynamic_cast<View*>(this)) {
    // Checked before the current input is asked to resign, so that one keeps first responder when
    // this one has to wait.
    if (Window* window = view->window(); window && window->focusWhenReleased(*view)) return false;
  }
  if (gFirstResponder) {
    gHandingOver = true;
    const bool resigned = gFirstResponder->resignFirstResponder();
    gHandingOver = false;
    if (!resigned) return false;
  }
  gFirstResponder = this;
  return true;
}

void TextInput::releaseFirstResponder() {
  // A handler may already have made another input first responder; that one must not be cleared.
  if (gFirstResponder == this) gFirstResponder = nullptr;
}

void TextInput::setSelectedRange(TextRange range, bool show) {
  const int size = utf16Length(text());
  // The location is cut first, because the room for the length depends on it: {4, 9} in "hello"
  // becomes {4, 1}.
  range.location = std::clamp(range.location, 0, size);
  range.length = std::clamp(range.length, 0, size - range.location);
  selection_ = range;
  if (show) showSelection();
}

void TextInput::selectAll() { setSelectedRange({0, utf16Length(text())}); }

bool TextInput::copy() {
  if (selection_.length <= 0 || !allowsCopy()) return false;
  platform::generalPasteboard()->setString(substring(text(), selection_));
  return true;
}

// An input that does not allow copying cannot be cut from either. When the delegate refuses the
// removal the text is on the pasteboard all the same, and the result is false.
bool TextInput::cut() { return copy() && replaceCharacters(selection_, ""); }

bool TextInput::paste() {
  const auto pasted = platform::generalPasteboard()->string();
  if (!pasted || pasted->empty()) return false;
  return enter(EntryRoad::Pasted, *pasted);
}

// Finds the whole characters on either side of `range` for the entry rule. A surrogate pair is
// joined into one code point: in "a😀b" with {3, 0}, `before` is the emoji from units 1 and 2 and
// `after` is "b". At an end of the text the member keeps its default.
EntryPlace TextInput::placeOf(TextRange range) const {
  const QString q = qt::str(text());
  const int from = std::clamp(range.location, 0, static_cast<int>(q.size()));
  const int to = std::clamp(range.location + std::max(0, range.length), from, static_cast<int>(q.size()));
  EntryPlace place;
  if (from > 0) {
    const bool pair = from > 1 && q.at(from - 1).isLowSurrogate() && q.at(from - 2).isHighSurrogate();
    place.before = pair ? QChar::surrogateToUcs4(q.at(from - 2), q.at(from - 1)) : q.at(from - 1).unicode();
  }
  if (to < q.size()) {
    const bool pair = to + 1 < q.size() && q.at(to).isHighSurrogate() && q.at(to + 1).isLowSurrogate();
    place.after = pair ? QChar::surrogateToUcs4(q.at(to), q.at(to + 1)) : q.at(to).unicode();
  }
  return place;
}

bool TextInput::enter(EntryRoad road, std::u16string_view units, std::optional<TextRange> range) {
  const TextRange at = range.value_or(typingRange());
  EntryPlace place = placeOf(at);
  // Holds only for a key typed without a selection, at the very place of the refused one and with
  // the text unchanged since. It is worked out before putEntered() changes the text.
  place.afterRefused = road == EntryRoad::Typed && at.length == 0 && refusedKey_.at == at.location &&
                       refusedKey_.text == text();
  const Entry entry = enteredText(units, road, inputKind(), place);
  const bool put = putEntered(entry, !units.empty(), at);
  refusedKey_ = {};
  if (road == EntryRoad::Typed && entry.endsRefused)
    refusedKey_ = {at.location - (entry.dropsJoinerBefore ? 1 : 0) + utf16Length(entry.text), text()};
  return put;
}

bool TextInput::enter(EntryRoad road, std::string_view utf8, std::optional<TextRange> range) {
  const TextRange at = range.value_or(typingRange());
  // This road does not track refused keys, and it forgets the last one.
  refusedKey_ = {};
  return putEntered(enteredText(utf8, road, inputKind(), placeOf(at)), !utf8.empty(), at);
}

std::string TextInput::givenText(std::string_view utf8) const {
  const InputKind kind = inputKind() == InputKind::Digits ? InputKind::Code : inputKind();
  // No place is passed, since the given text replaces everything and has no neighbours.
  Entry entry = enteredText(utf8, EntryRoad::Pasted, kind);
  if (entry.refused) platform::textToast()->show(refusedCharactersNotice(), nullptr, kRefusedNoticeSeconds);
  return std::move(entry.text);
}

bool TextInput::putEntered(const Entry& entry, bool entered, TextRange range) {
  // Said over the whole window: a field is too small to hold the notice.
  if (entry.refused) platform::textToast()->show(refusedCharactersNotice(), nullptr, kRefusedNoticeSeconds);
  // A joiner beside the place that what entered leaves joining nothing goes
  // with it (a joiner is one UTF-16 unit).
  if (entry.dropsJoinerBefore && range.location > 0) --range.location, ++range.length;
  if (entry.dropsJoinerAfter && range.location + range.length < utf16Length(text())) ++range.length;
  // Nothing let in and nothing to remove: the delegate is not asked. A dropped joiner makes the
  // length 1, so that removal still goes on.
  if (entered && entry.text.empty() && range.length == 0) return false;
  return replaceCharacters(range, entry.text);
}

bool TextInput::undo() {
  if (history_.empty()) return false;
  // Copied, because replaceCharacters() may lead to changes in history_ while the values are in
  // use.
  const Change change = history_.back();
  // Keeps noteChange() from recording the undo as a new change.
  undoing_ = true;
  const bool undone = replaceCharacters(change.range, change.replaced);
  undoing_ = false;
  // An undo the delegate refused stays in the history and can be tried again.
  if (undone) history_.pop_back();
  return undone;
}

TextRange TextInput::typingRange() const {
  if (selection_.length > 0) return selection_;
  // The cursor may lie past the end of the text, so it is cut to it.
  return {std::min(cursorAt(), utf16Length(text())), 0};
}

// Records how to take a change back. The clearing of the selection and the typed mark apply to an
// undo as well; only the recording is skipped then.
void TextInput::noteChange(const std::string& before, TextRange range, const std::string& replacement) {
  selection_ = {};
  typed_ = true;
  if (undoing_) return;
  const int inserted = utf16Length(replacement);
  // One character typed (or deleted) at a time: a key, not a paste.
  const bool typing = range.length == 0 && inserted > 0 && inserted <= 2;
  const bool deleting = inserted == 0 && range.length > 0 && range.length <= 2;
  // Typing on at the end of the text just typed, or deleting on backwards
  // from where the last deletion began, adds to that change.
  if (!history_.empty()) {
    Change& last = history_.back();
    // "a" typed at 0 is kept as {0, 1}; "b" at 1 meets its end and makes it {0, 2}. A key typed
    // elsewhere starts a new change.
    if (typing && last.typing && range.location == last.range.location + last.range.length) {
      last.range.length += inserted;
      return;
    }
    // Deleting "c" from "abc" is kept as {2, 0} with "c". Deleting "b" at {1, 1} ends at 2, so the
    // change becomes {1, 0} with "bc", ready to be put back in one step.
    if (deleting && last.deleting && range.location + range.length == last.range.location) {
      last.range.location = range.location;
      last.replaced = substring(before, range) + last.replaced;
      return;
    }
  }
  // The range counts in the new text, the replaced part comes from the old one: "ell" of "hello"
  // replaced by "i" is kept as {1, 1} with "ell".
  history_.push_back({{range.location, inserted}, substring(before, range), typing, deleting});
  if (history_.size() > kUndoLimit) history_.erase(history_.begin());
}

void TextInput::forgetChanges() {
  // The saved ranges count in the text that was just replaced and would hit wrong characters in
  // the new one.
  history_.clear();
  typed_ = false;
  selection_ = {};
}

namespace {

// The inputs shown under `layer` that a tap would reach, in reading order.
std::vector<TextInput*> shownInputs(View& layer) {
  struct Found {
    Rect frame;
    TextInput* input;
  };
  std::vector<Found> found;
  // An input scrolled or clipped out of sight (a field of another page of a
  // paged view) is not shown, so Tab passes it by.
  std::function<void(View&, const Rect&)> visit = [&](View& view, const Rect& clip) {
    // Returning here skips the whole subtree, so a field in a hidden or disabled container is left
    // out as well.
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled()) return;
    const Rect frame = view.convertRect(view.bounds(), nullptr);
    if (auto* input = dynamic_cast<TextInput*>(&view)) {
      // The centre decides: a field partly scrolled away still counts while its middle is inside
      // the clip.
      if (frame.width() > 0 && frame.height() > 0 && clip.contains(frame.center())) found.push_back({frame, input});
    }
    // Only views that clip narrow the area for their subviews; the intersection carries the limits
    // of all clipping ancestors down.
    const Rect inner = view.clipsToBounds() ? clip.intersection(frame) : clip;
    for (const auto& sub : view.subviews()) visit(*sub, inner);
  };
  const Window* window = layer.window();
  visit(layer, window ? window->bounds() : layer.convertRect(layer.bounds(), nullptr));
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    // Tops at most 1 apart count as one row, ordered from left to right: fields at 100 and 100.5
    // are neighbours in a row.
    if (std::abs(a.frame.minY() - b.frame.minY()) > 1) return a.frame.minY() < b.frame.minY();
    return a.frame.minX() < b.frame.minX();
  });
  std::vector<TextInput*> out;
  for (const auto& f : found) out.push_back(f.input);
  return out;
}

}  // namespace

bool TextInput::moveToNextInput(TextInput* from, bool forward) {
  Window* window = Application::sharedApplication().keyWindow();
  if (!window) return false;
  // The front-most layer of the window holding a shown input: a dialog over
  // the screen keeps Tab among its own fields (none when it has none).
  std::vector<TextInput*> inputs;
  const auto layers = window->subviews();
  // Walks the subviews from last to first, the last being in front, and stops at the first layer
  // that yields an input.
  for (auto it = layers.rbegin(); it != layers.rend() && inputs.empty(); ++it) {
    if ((*it)->isHidden()) continue;
    inputs = shownInputs(**it);
    if (dynamic_cast<DialogOverlay*>(it->get())) break;
  }
  if (inputs.empty()) return false;
  const auto at = std::find(inputs.begin(), inputs.end(), from);
  size_t next = 0;
  // With no starting input, or one not shown in this layer, Tab starts at the first input and
  // Shift+Tab at the last.
  if (at == inputs.end()) {
    next = forward ? 0 : inputs.size() - 1;
  } else {
    const size_t i = static_cast<size_t>(at - inputs.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping: from 0 of 3
    // backwards gives (0 + 3 - 1) % 3 = 2.
    next = forward ? (i + 1) % inputs.size() : (i + inputs.size() - 1) % inputs.size();
  }
  // Inputs that do not take the focus are passed over, and each is tried at most once.
  for (size_t tried = 0; tried < inputs.size(); ++tried) {
    TextInput* input = inputs[next];
    if (input == from) return true;  // the only one that may take it
    if (input->takeFocusAsTapped()) return true;
    next = forward ? (next + 1) % inputs.size() : (next + inputs.size() - 1) % inputs.size();
  }
  return false;
}

void TextInput::didBeginInput() {
  MenuController::shared().hideMenu();
  Keyboard& keyboard = Keyboard::shared();
  // A begin-editing handler may have moved first responder on, so it is checked again. After a
  // handover the keyboard is still up and is not moved.
  if (gFirstResponder == this && !keyboard.isVisible()) keyboard.moveTo(keyboard.onScreenHeight());
}

void TextInput::didEndInput() {
  // An end-editing handler may have started another input, in which case the keyboard stays.
  if (!gHandingOver && !gFirstResponder) Keyboard::shared().moveTo(0);
}

}  // namespace ui
