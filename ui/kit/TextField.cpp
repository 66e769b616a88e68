// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/TextField.h"

#include <algorithm>
#include <utility>

#include <QFontMetricsF>

#include "ui/kit/InputEditor.h"

namespace ui {

namespace {

// The room a Qt line edit keeps on each side of its text, with a pixel for
// the cursor.
constexpr int kEditorTextMargin = 3;

}  // namespace

// The Qt line edit that shows the text and takes key presses.
class TextField::Editor : public InputEditor<QLineEdit, TextField> {
 public:
  explicit Editor(TextField& field) : InputEditor(&field, field) {
    // The frame and background are off so that only what draw() paints for border_ shows around
    // the text.
    setFrame(false);
    setStyleSheet("QLineEdit { background: transparent; border: none; }");
  }
};

TextField::TextField(Rect frame) : Control(frame) {
  // syncEditor() dereferences editor_, so the editor has to exist before the first sync.
  editor_ = new Editor(*this);
  syncEditor();
}

TextField::~TextField() = default;

// Pushes the field's whole state into the Qt editor. The members of the field are the truth and
// the editor follows them, so a setter stores its value first and then calls this.
void TextField::syncEditor() {
  editor_->setFont(qt::font(font_));
  QPalette pal = editor_->palette();
  pal.setColor(QPalette::Text, qt::color(textColor_));
  editor_->setPalette(pal);
  editor_->setPlaceholderText(qt::str(placeholder_));
  editor_->setEchoMode(secure_ ? QLineEdit::Password : QLineEdit::Normal);
  editor_->setAlignment((alignment_ == TextAlignment::Center  ? Qt::AlignHCenter
                         : alignment_ == TextAlignment::Right ? Qt::AlignRight
                                                              : Qt::AlignLeft) |
                        Qt::AlignVCenter);
  const bool editing = isFirstResponder();
  // While editing the editor gets text_ itself, not shownText(): cursor_ and the selection count
  // in text_, and composed text is not part of it yet.
  const QString q = editing ? qt::str(text_) : qt::str(shownText());
  // QLineEdit::setText drops the selection and moves the cursor to the end, so an unchanged text
  // is left alone.
  if (editor_->text() != q) editor_->setText(q);
  if (!editing) {
    editor_->setCursorPosition(0);
  } else {
    // The cursor goes first, since setting it in a QLineEdit clears the selection.
    editor_->setCursorPosition(cursor_);
    const TextRange selection = selectedRange();
    if (selection.length > 0) editor_->setSelection(selection.location, selection.length);
  }
  editor_->colourEmoji();
}

std::string TextField::composingText() const { return qt::str(editor_->composing()); }

std::string TextField::shownText() const {
  // The editor scrolls to its cursor, which a new text puts at its end: out
  // of editing the text starts at its beginning and too long a text ends in
  // an ellipsis. A hidden text is shown by its dots, from the start.
  if (isFirstResponder() && !editor_->composing().isEmpty()) {
    QString shown = qt::str(text_);
    // QString::insert pads with blanks when the position lies past the end, hence the clamp. With
    // "ab", the cursor at 1 and "x" being composed, the field shows "axb".
    shown.insert(std::clamp(static_cast<int>(editor_->cursorPosition()), 0, static_cast<int>(shown.size())),
                 editor_->composing());
    return qt::str(shown);
  }
  if (isFirstResponder() || secure_) return text_;
  // An editor 100 wide leaves 100 - 2 * 3 = 94 for the text. With no room at all the text is
  // returned whole.
  const int room = editor_->width() - 2 * kEditorTextMargin;
  if (room <= 0) return text_;
  return truncateTail(text_, font_, room);
}

void TextField::setText(const std::string& text) {
  text_ = givenText(text);
  // Counted from the text the rule kept, in UTF-16 units and not in bytes: "é" moves the cursor by
  // 1, though it takes two bytes in UTF-8.
  cursor_ = static_cast<int>(qt::str(text_).size());
  forgetChanges();
  syncEditor();
}

bool TextField::offerText(const std::string& text) {
  if (holdsTyped()) return false;
  setText(text);
  return true;
}

void TextField::setPlaceholder(const std::string& text) {
  placeholder_ = text;
  syncEditor();
}

void TextField::setFont(const Font& font) {
  font_ = font;
  syncEditor();
}

void TextField::setTextColor(const Color& color) {
  textColor_ = color;
  syncEditor();
}

void TextField::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  syncEditor();
}

void TextField::setBorderStyle(BorderStyle style) {
  border_ = style;
  // The border style decides the side inset in layoutSubviews(), so a repaint alone would leave
  // the editor at its old width.
  setNeedsLayout();
  update();
}

void TextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  syncEditor();
}

// Null when nothing is first responder, and also when the first responder is another kind of
// input.
TextField* TextField::currentFirstResponder() { return dynamic_cast<TextField*>(TextInput::current()); }

void TextField::focusEditor() {
  if (isFirstResponder() && !heldBack() && editor_->isVisible() && !editor_->hasFocus())
    editor_->setFocus(Qt::OtherFocusReason);
}

// Only a number pad filters here. Other kinds answer true, and the rule is applied when the text
// goes through enter().
bool TextField::acceptsTyped(const std::string& text) const {
  if (inputKind() != InputKind::Digits) return true;
  return !text.empty() && !enteredText(text, EntryRoad::Typed, InputKind::Digits).refused;
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) {
    focusEditor();  // a tap into the field brings the keys back to it
    return true;
  }
  if (!isEnabled()) return false;
  // Delegate calls and event handlers may drop the last reference to the field; this one keeps it
  // alive until the method returns.
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  // From here on the previous input has resigned. A false return leaves this field's text and
  // editor as they were.
  if (!takeFirstResponder()) return false;
  syncEditor();  // the whole text, the cursor where it was
  // Goes through setText, so the delegate is not asked, no EditingChanged is sent, and the undo
  // history is gone.
  if (clearsOnBegin_) setText("");
  focusEditor();
  sendActionsForControlEvents(control_event::EditingDidBegin);
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  update();
  didBeginInput();
  return true;
}

bool TextField::resignFirstResponder() {
  // Not being first responder counts as success, without asking the delegate or sending events.
  if (!isFirstResponder()) return true;
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  // Must come before syncEditor(), which shows the shortened text from its start only once the
  // field is no longer first responder.
  releaseFirstResponder();
  editor_->clearFocus();
  syncEditor();  // back to its start
  sendActionsForControlEvents(control_event::EditingDidEnd);
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  update();
  didEndInput();
  return true;
}

bool TextField::replaceCharacters(TextRange range, const std::string& replacement) {
  // Cuts `range` in place, so the delegate and the undo history see what is really replaced. For
  // "hello", {1, 10} becomes {1, 4}; with "i" the text is "hi" and the cursor 2.
  auto edit = replacedText(text_, range, replacement);
  if (!edit) return false;
  if (auto d = delegate(); d && !d->shouldChangeCharacters(*this, range, replacement)) return false;
  const std::string before = std::exchange(text_, std::move(edit->text));
  cursor_ = edit->cursor;
  // Clears the selection, so it runs before syncEditor(), which would otherwise select the old
  // range in the new text.
  noteChange(before, range, replacement);
  syncEditor();
  sendActionsForControlEvents(control_event::EditingChanged);
  return true;
}

void TextField::insertText(const std::string& text) { enter(EntryRoad::Typed, text); }

// The number pad is tested first, so a secure field with a number pad takes digits. Words need
// both the default keyboard and no content type; an e-mail keyboard gives Code.
InputKind TextField::inputKind() const {
  if (keyboard_ == KeyboardType::NumberPad) return InputKind::Digits;
  if (secure_) return InputKind::Secret;
  const bool words = keyboard_ == KeyboardType::Default && content_ == ContentType::None;
  return words ? InputKind::Words : InputKind::Code;
}

void TextField::deleteBackward() {
  if (selectedRange().length > 0) {
    replaceCharacters(selectedRange(), "");
    return;
  }
  // setCursor() stores any position unchecked, so the cursor is brought back to the end of the
  // text before it is used.
  cursor_ = std::min<int>(cursor_, utf16Length(text_));
  if (cursor_ <= 0) return;
  replaceCharacters({cursor_ - 1, 1}, "");
}

void TextField::pressReturn() {
  auto keep = weak_from_this().lock();
  const auto d = delegate();
  const bool ok = !d || d->textFieldShouldReturn(*this);
  // Only the event is sent: the field stays first responder unless a handler makes it resign.
  if (ok) sendActionsForControlEvents(control_event::EditingDidEndOnExit);
}

void TextField::touchEnded(Point p) {
  // Read before the base class handles the end of the touch, which may change it.
  const bool tracking = isTracking();
  Control::touchEnded(p);
  if (tracking && bounds().contains(p)) becomeFirstResponder();
}

void TextField::layoutSubviews() {
  // Any style but None keeps the text clear of the border at the sides; the editor still takes the
  // full height.
  const double inset = border_ == BorderStyle::None ? 0 : 7;
  const Rect b = bounds().inset(inset, 0);
  editor_->setGeometry(static_cast<int>(b.x()), 0, static_cast<int>(b.width()), static_cast<int>(bounds().height()));
  syncEditor();  // the room for the text changed
}

void TextField::draw(Painter& p, const Rect&) {
  const Rect b = bounds();
  switch (border_) {
    case BorderStyle::Line:
      p.strokeRect(b, Color::blackColor(), 1);
      break;
    case BorderStyle::Bezel:
      p.strokeRect(b, Color::grayColor(), 2);
      break;
    case BorderStyle::RoundedRect:
      // Filled before the outline is stroked, so the fill does not cover the line. The other
      // styles paint no background, and the editor is transparent.
      p.fillRoundedRect(b, 5, Color::whiteColor());
      p.strokeRoundedRect(b, 5, Color::fromWhite(0.8), 1);
      break;
    default:
      break;
  }
}

}  // namespace ui
