// SPDX-License-Identifier: GPL-3.0-or-later
// The kit's keyboard: none on the desktop; where an on-screen one is set,
// its notifications as inputs take and give up first responder; the test
// kit's own keyboard; the multi-line text input; the desktop's editing keys
// (select all, copy, cut, paste, undo).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCharFormat>

#include "platform/Pasteboard.h"
#include "platform/TextToast.h"
#include "ui/kit/EnteredText.h"
#include "ui/kit/Font.h"
#include "ui/kit/QtBridge.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/TextField.h"
#include "ui/kit/TextView.h"
#include "ui/kit/testing/AppHarness.h"

namespace ui::test {
namespace {

class KeyboardTest : public AppHarness {
 protected:
  void SetUp() override {
    useOnScreenKeyboard(kKeyboardHeight);
    field_ = make<TextField>(Rect(20, 100, 200, 30));
    other_ = make<TextField>(Rect(20, 140, 200, 30));
    textView_ = make<TextView>(Rect(20, 180, 200, 90));
    for (const auto& v : std::vector<ViewPtr>{field_, other_, textView_}) window().addSubview(v);
  }

  std::shared_ptr<TextField> field_;
  std::shared_ptr<TextField> other_;
  std::shared_ptr<TextView> textView_;
};

// There is one notification, with this end frame and the slide's duration.
void expectOnePost(const std::vector<platform::Notification>& posts, const Rect& end) {
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].get<Rect>(kKeyboardFrameEndUserInfoKey), end);
  EXPECT_EQ(posts[0].get<double>(kKeyboardAnimationDurationUserInfoKey), 0.25);
}

TEST_F(KeyboardTest, FocusShowsTheKeyboardAndTheLastInputLosingItHidesIt) {
  const Rect shown(0, 667 - 216, 375, 216);
  const Rect hidden(0, 667, 375, 216);

  ASSERT_TRUE(field_->becomeFirstResponder());
  expectOnePost(posted(kKeyboardWillShowNotification), shown);
  expectOnePost(posted(kKeyboardWillChangeFrameNotification), shown);
  EXPECT_EQ(posted(kKeyboardWillShowNotification)[0].get<Rect>(kKeyboardFrameBeginUserInfoKey), hidden);
  EXPECT_TRUE(posted(kKeyboardDidShowNotification).empty());  // at the end of the slide
  advance(0.25);
  expectOnePost(posted(kKeyboardDidShowNotification), shown);
  EXPECT_EQ(Keyboard::shared().frame(), shown);
  // The panel is drawn in front and lets touches through to what is behind.
  auto* panel = find<View>(window(), "keyboard");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->frame(), shown);
  EXPECT_FALSE(panel->isUserInteractionEnabled());

  // From one input to another (a text view too), the keyboard stays.
  ASSERT_TRUE(other_->becomeFirstResponder());
  ASSERT_TRUE(textView_->becomeFirstResponder());
  advance(1);
  EXPECT_EQ(posted(kKeyboardWillShowNotification).size(), 1u);
  EXPECT_TRUE(posted(kKeyboardWillHideNotification).empty());

  ASSERT_TRUE(textView_->resignFirstResponder());
  expectOnePost(posted(kKeyboardWillHideNotification), hidden);
  EXPECT_EQ(posted(kKeyboardWillChangeFrameNotification).size(), 2u);
  advance(0.25);
  expectOnePost(posted(kKeyboardDidHideNotification), hidden);
  EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(KeyboardTest, TheHeightIsTheSameOnAPad) {
  useProfile(platform::DeviceProfile::pad());
  useOnScreenKeyboard(kKeyboardHeight);
  auto field = make<TextField>(Rect(20, 100, 200, 30));
  window().addSubview(field);
  field->becomeFirstResponder();
  expectOnePost(posted(kKeyboardWillShowNotification), Rect(0, 1024 - 216, 768, 216));
  field->resignFirstResponder();
}

TEST_F(KeyboardTest, AHideBeforeTheSlideEndsCancelsTheDidShow) {
  field_->becomeFirstResponder();
  field_->resignFirstResponder();
  advance(1);
  EXPECT_TRUE(posted(kKeyboardDidShowNotification).empty());
  EXPECT_EQ(posted(kKeyboardDidHideNotification).size(), 1u);
}

TEST_F(KeyboardTest, TheTestKitKeyboardPostsTheFramesItIsGiven) {
  showKeyboard(300);
  expectOnePost(posted(kKeyboardWillShowNotification), Rect(0, 367, 375, 300));
  expectOnePost(posted(kKeyboardDidShowNotification), Rect(0, 367, 375, 300));
  changeKeyboard(250);
  const auto changes = posted(kKeyboardWillChangeFrameNotification);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].get<Rect>(kKeyboardFrameBeginUserInfoKey), Rect(0, 367, 375, 300));
  EXPECT_EQ(changes[1].get<Rect>(kKeyboardFrameEndUserInfoKey), Rect(0, 417, 375, 250));
  // An input taking focus over a shown keyboard leaves it as it is.
  field_->becomeFirstResponder();
  EXPECT_EQ(Keyboard::shared().height(), 250);
  field_->resignFirstResponder();
  EXPECT_EQ(posted(kKeyboardDidHideNotification).size(), 0u);
  advance(0.25);
  expectOnePost(posted(kKeyboardDidHideNotification), Rect(0, 667, 375, 216));
  showKeyboard(100);
  hideKeyboard();
  EXPECT_EQ(posted(kKeyboardDidHideNotification).size(), 2u);
}

// Refuses what it is told to.
class RefusingTextViewDelegate : public TextViewDelegate {
 public:
  bool begin = true;
  bool end = true;
  std::string refusedInsert = "#";
  std::vector<std::string> events;
  bool textViewShouldBeginEditing(TextView&) override { return begin; }
  void textViewDidBeginEditing(TextView&) override { events.push_back("began"); }
  bool textViewShouldEndEditing(TextView&) override { return end; }
  void textViewDidEndEditing(TextView&) override { events.push_back("ended"); }
  bool shouldChangeText(TextView&, TextRange range, const std::string& replacement) override {
    events.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length));
    return replacement != refusedInsert;
  }
  void textViewDidChange(TextView&) override { events.push_back("changed"); }
};

TEST_F(KeyboardTest, TextViewAsksItsDelegateAndSharesTheFirstResponder) {
  auto delegate = std::make_shared<RefusingTextViewDelegate>();
  textView_->setDelegate(delegate);

  delegate->begin = false;
  EXPECT_FALSE(textView_->becomeFirstResponder());
  EXPECT_TRUE(posted(kKeyboardWillShowNotification).empty());
  delegate->begin = true;

  ASSERT_TRUE(field_->becomeFirstResponder());
  ASSERT_TRUE(tap(*textView_));
  EXPECT_TRUE(textView_->isFirstResponder());
  EXPECT_FALSE(field_->isFirstResponder());
  EXPECT_EQ(TextInput::current(), textView_.get());
  EXPECT_EQ(TextField::currentFirstResponder(), nullptr);

  typeText(*textView_, "a#b");
  textView_->pressReturn();
  textView_->insertText("中");
  textView_->deleteBackward();
  EXPECT_EQ(textView_->text(), "ab\n");
  EXPECT_EQ(textView_->offeredText(), "ab\n");
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"began", "change 0+0", "changed", "change 1+0", "change 1+0", "changed",
                                      "change 2+0", "changed", "change 3+0", "changed", "change 3+1", "changed"}));

  // A refused end keeps it first responder; a field cannot take over then.
  delegate->end = false;
  EXPECT_FALSE(field_->becomeFirstResponder());
  EXPECT_TRUE(textView_->isFirstResponder());
  delegate->end = true;
  EXPECT_TRUE(field_->becomeFirstResponder());
  EXPECT_EQ(delegate->events.back(), "ended");

  // setText is not asked; the cursor goes to the end.
  textView_->setText("xy");
  EXPECT_EQ(textView_->cursorPosition(), 2);
}

TEST_F(KeyboardTest, AnInputDestroyedWhileFirstResponderHidesTheKeyboard) {
  auto field = make<TextField>(Rect(20, 300, 200, 30));
  window().addSubview(field);
  field->becomeFirstResponder();
  field->removeFromSuperview();
  field.reset();
  EXPECT_EQ(TextInput::current(), nullptr);
  EXPECT_EQ(posted(kKeyboardWillHideNotification).size(), 1u);
}

// The desktop types on its own keyboard: focus moves no keyboard and posts
// nothing, whatever the profile.
class DesktopKeyboardTest : public AppHarness {};

TEST_F(DesktopKeyboardTest, NoOnScreenKeyboardUnlessOneIsSet) {
  for (const auto& profile : {platform::DeviceProfile::phone(), platform::DeviceProfile::pad()}) {
    SCOPED_TRACE(profile.width);
    useProfile(profile);
    auto field = make<TextField>(Rect(20, 100, 200, 30));
    auto text = make<TextView>(Rect(20, 140, 200, 90));
    window().addSubview(field);
    window().addSubview(text);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(text->becomeFirstResponder());
    advance(1);
    EXPECT_EQ(Keyboard::shared().height(), 0);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(Keyboard::shared().onScreenHeight(), 0);
    EXPECT_FALSE(find<View>(window(), "keyboard"));
    ASSERT_TRUE(text->resignFirstResponder());
    for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                             kKeyboardWillChangeFrameNotification, kKeyboardWillHideNotification})
      EXPECT_TRUE(posted(name).empty()) << name;
  }
  // A test that wants the phone's keyboard sets it.
  useOnScreenKeyboard(kKeyboardHeight);
  auto field = make<TextField>(Rect(20, 100, 200, 30));
  window().addSubview(field);
  field->becomeFirstResponder();
  EXPECT_EQ(Keyboard::shared().height(), kKeyboardHeight);
  field->resignFirstResponder();
}

// Desktop editing in a field and in a text view alike: each key is sent
// where the keyboard focus is.
class EditingKeysTest : public AppHarness {
 protected:
  void SetUp() override {
    field_ = make<TextField>(Rect(20, 100, 200, 30));
    view_ = make<TextView>(Rect(20, 140, 200, 90));
    window().addSubview(field_);
    window().addSubview(view_);
  }
  std::shared_ptr<TextField> field_;
  std::shared_ptr<TextView> view_;
};

// Records every change the input asks about; refuses a replacement of "!".
class AskingFieldDelegate : public TextFieldDelegate {
 public:
  std::vector<std::string> asked;
  bool shouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) override {
    asked.push_back(std::to_string(range.location) + "+" + std::to_string(range.length) + " " + replacement);
    return replacement != "!";
  }
};

TEST_F(EditingKeysTest, SelectAllCopyCutPasteAndUndoInBothInputs) {
  struct Input {
    std::string name;
    TextInput* input;
    std::function<void(const std::string&)> type;
  };
  const std::vector<Input> inputs = {
      {"field", field_.get(), [this](const std::string& t) { typeText(*field_, t); }},
      {"text view", view_.get(), [this](const std::string& t) { typeText(*view_, t); }},
  };
  for (const auto& in : inputs) {
    SCOPED_TRACE(in.name);
    platform::generalPasteboard()->setString("");
    in.type("héllo");
    pressKey("Ctrl+A");
    EXPECT_EQ(in.input->selectedRange(), (TextRange{0, 5}));
    pressKey("Ctrl+C");
    EXPECT_EQ(platform::generalPasteboard()->string(), "héllo");
    // Typing replaces the selection.
    in.type("x");
    EXPECT_EQ(in.input->text(), "x");
    pressKey("Ctrl+V");
    pressKey("Ctrl+V");
    EXPECT_EQ(in.input->text(), "xhéllohéllo");
    // Shift with the arrows selects from the cursor; cut takes the selection.
    pressKey("Shift+Left");
    pressKey("Shift+Left");
    EXPECT_EQ(in.input->selectedRange(), (TextRange{9, 2}));
    pressKey("Ctrl+X");
    EXPECT_EQ(in.input->text(), "xhéllohél");
    EXPECT_EQ(platform::generalPasteboard()->string(), "lo");
    // Undo takes the changes back one by one, newest first.
    pressKey("Ctrl+Z");
    EXPECT_EQ(in.input->text(), "xhéllohéllo");
    pressKey("Ctrl+Z");
    EXPECT_EQ(in.input->text(), "xhéllo");
    pressKey("Ctrl+Z");
    EXPECT_EQ(in.input->text(), "x");
    pressKey("Ctrl+Z");
    EXPECT_EQ(in.input->text(), "héllo");
    // Text typed in one run goes back as one change.
    pressKey("Ctrl+Z");
    EXPECT_EQ(in.input->text(), "");
    EXPECT_FALSE(in.input->canUndo());
    pressKey("Ctrl+Z");
    EXPECT_EQ(in.input->text(), "");
    // Nothing selected: copy and cut leave the pasteboard alone; Backspace
    // over a selection deletes it, and comes back in one undo.
    in.type("abc");
    pressKey("Ctrl+C");
    pressKey("Ctrl+X");
    EXPECT_EQ(platform::generalPasteboard()->string(), "lo");
    pressKey("Ctrl+A");
    pressKey("Backspace");
    EXPECT_EQ(in.input->text(), "");
    pressKey("Ctrl+Z");
    EXPECT_EQ(in.input->text(), "abc");
    in.input->resignFirstResponder();
  }
}

TEST_F(EditingKeysTest, EveryEditingKeyAsksTheDelegateAndAPasswordKeepsItsText) {
  auto delegate = std::make_shared<AskingFieldDelegate>();
  field_->setDelegate(delegate);
  typeText(*field_, "ab");
  pressKey("Ctrl+A");
  pressKey("Ctrl+X");
  platform::generalPasteboard()->setString("!");
  pressKey("Ctrl+V");  // refused
  pressKey("Ctrl+Z");
  EXPECT_EQ(field_->text(), "ab");
  EXPECT_EQ(delegate->asked, (std::vector<std::string>{"0+0 a", "1+0 b", "0+2 ", "0+0 !", "0+0 ab"}));

  // Text set in code cannot be undone past.
  field_->setText("set");
  pressKey("Ctrl+Z");
  EXPECT_EQ(field_->text(), "set");

  field_->setSecureTextEntry(true);
  platform::generalPasteboard()->setString("kept");
  pressKey("Ctrl+A");
  pressKey("Ctrl+C");
  pressKey("Ctrl+X");
  EXPECT_EQ(platform::generalPasteboard()->string(), "kept");
  EXPECT_EQ(field_->text(), "set");
  field_->resignFirstResponder();
}

// An input method (simplified Chinese pinyin, Japanese kana to kanji, a
// Korean syllable that is replaced as it grows) sends what it composes and
// what it commits to the editor with the keyboard focus: the composition
// shows at the cursor and is no part of the text; a commit goes into the text
// through the input (and its keyboard: a number pad takes no Han); a
// cancelled or emptied composition leaves the text as it was.
TEST_F(EditingKeysTest, AnInputMethodShowsWhatItComposesAndCommitsIntoTheText) {
  struct Event {
    std::string preedit;
    std::string commit;
    int replaceFrom = 0;
    int replaceLength = 0;
  };
  struct Row {
    const char* what;
    std::string before;  // typed first
    bool selectAll;
    std::vector<Event> events;
    std::string composing;  // after the events
    std::string text;
  };
  const std::vector<Row> rows = {
      {"pinyin composing", "你好", false, {{"zhong", ""}, {"zhongwen", ""}}, "zhongwen", "你好"},
      {"pinyin committed", "你好", false, {{"zhong", ""}, {"zhongwen", ""}, {"", "中文"}}, "", "你好中文"},
      {"pinyin cancelled", "你好", false, {{"zhong", ""}, {"", ""}}, "", "你好"},
      {"kana converted and committed", "", false, {{"にほんご", ""}, {"日本語", ""}, {"", "日本語"}}, "", "日本語"},
      {"a commit with the next word composing", "", false, {{"にほんごを", ""}, {"を", "日本語"}}, "を", "日本語"},
      {"kana cancelled", "今日は", false, {{"かな", ""}, {"", ""}}, "", "今日は"},
      {"a composition over a selection replaces it", "abc", true, {{"ni", ""}, {"", "你"}}, "", "你"},
      {"a syllable replaced as it grows", "한", false, {{"", "한글", -1, 1}}, "", "한글"},
  };
  struct Input {
    std::string name;
    TextInput* input;
    std::function<std::string()> composing;
    std::function<void(const std::string&)> type;
  };
  const std::vector<Input> inputs = {
      {"field", field_.get(), [this] { return field_->composingText(); },
       [this](const std::string& t) { typeText(*field_, t); }},
      {"text view", view_.get(), [this] { return view_->composingText(); },
       [this](const std::string& t) { typeText(*view_, t); }},
  };
  for (const auto& in : inputs) {
    for (const auto& row : rows) {
      SCOPED_TRACE(in.name + ": " + row.what);
      in.type("x");
      pressKey("Ctrl+A");
      pressKey("Backspace");
      in.type(row.before);
      if (row.selectAll) pressKey("Ctrl+A");
      for (const auto& event : row.events) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        const QList<QInputMethodEvent::Attribute> attributes = {
            {QInputMethodEvent::TextFormat, 0, static_cast<int>(qt::str(event.preedit).size()), underline},
            {QInputMethodEvent::Cursor, static_cast<int>(qt::str(event.preedit).size()), 1, {}}};
        QInputMethodEvent e(qt::str(event.preedit), attributes);
        e.setCommitString(qt::str(event.commit), event.replaceFrom, event.replaceLength);
        QWidget* focus = window().focusWidget();
        ASSERT_TRUE(focus);
        QCoreApplication::sendEvent(focus, &e);
        runUntilIdle();
      }
      EXPECT_EQ(in.composing(), row.composing);
      EXPECT_EQ(in.input->text(), row.text);
      if (in.input == field_.get()) {
        EXPECT_EQ(field_->shownText(), row.text + row.composing);
      }
      // Nothing is left composing for the next row.
      QInputMethodEvent cancel(QString(), {});
      QCoreApplication::sendEvent(window().focusWidget(), &cancel);
      EXPECT_EQ(in.input->text(), row.text);
    }
    in.input->resignFirstResponder();
  }
}

// The composition is drawn in the editor where the user looks, and goes
// with a cancel; a number pad takes no committed Han.
TEST_F(EditingKeysTest, TheCompositionIsDrawnAndANumberPadTakesNoHan) {
  struct Input {
    std::string name;
    TextInput* input;
    QWidget* drawn;
    std::function<void()> focus;
  };
  auto* lineEditor = field_->findChild<QLineEdit*>();
  auto* textEditor = view_->findChild<QPlainTextEdit*>();
  ASSERT_TRUE(lineEditor && textEditor);
  // The cursor shown steadily, so that two pictures differ by the text alone.
  const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  const std::vector<Input> inputs = {
      {"field", field_.get(), lineEditor, [this] { field_->becomeFirstResponder(); }},
      {"text view", view_.get(), textEditor->viewport(), [this] { view_->becomeFirstResponder(); }},
  };
  for (const auto& in : inputs) {
    SCOPED_TRACE(in.name);
    in.focus();
    settle();
    auto send = [&](const std::string& preedit, const std::string& commit) {
      QInputMethodEvent e(qt::str(preedit), {});
      e.setCommitString(qt::str(commit));
      QCoreApplication::sendEvent(window().focusWidget(), &e);
      runUntilIdle();
    };
    auto picture = [&] { return in.drawn->grab().toImage(); };
    const QImage empty = picture();
    send("ひらがな", "");
    const QImage composing = picture();
    EXPECT_NE(composing, empty);
    send("", "");
    EXPECT_EQ(picture(), empty);
    EXPECT_EQ(in.input->text(), "");
    in.input->resignFirstResponder();
  }
  field_->setKeyboardType(TextField::KeyboardType::NumberPad);
  field_->becomeFirstResponder();
  settle();
  for (const char* commit : {"中", "42"}) {
    QInputMethodEvent e;
    e.setCommitString(qt::str(std::string(commit)));
    QCoreApplication::sendEvent(window().focusWidget(), &e);
  }
  EXPECT_EQ(field_->text(), "42");
  field_->resignFirstResponder();
  QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
}

// Each kind of field takes what it shows, by every road a user's text comes
// by: a field of a code (a join code, an address, a password) refuses what
// shows nothing, a number pad's field what is no digit, pasted as typed;
// the notice says so and what the field held stays. A number the program
// gives a number pad's field (a stored telephone number) shows as stored.
TEST_F(EditingKeysTest, EveryKindOfFieldTakesWhatItShows) {
  const auto toasts = std::make_shared<platform::RecordingTextToast>();
  const auto shownToast = platform::textToast();
  platform::setTextToast(toasts);
  struct Kind {
    const char* name;
    std::function<void(TextField&)> make;
  };
  const Kind words{"words", [](TextField&) {}};
  const Kind code{"a code", [](TextField& f) { f.setTextContentType(TextField::ContentType::OneTimeCode); }};
  const Kind email{"an address", [](TextField& f) { f.setKeyboardType(TextField::KeyboardType::EmailAddress); }};
  const Kind password{"a password", [](TextField& f) { f.setSecureTextEntry(true); }};
  const Kind pad{"a number pad", [](TextField& f) { f.setKeyboardType(TextField::KeyboardType::NumberPad); }};
  enum class Road { Pasted, Typed, Composed, Set };
  struct Row {
    const Kind& kind;
    Road road;
    std::string held;
    std::string entered;
    std::string kept;
    bool said;
  };
  const Row rows[] = {
      {words, Road::Pasted, "", "90\u200D7738", "90\u200D7738", false},
      {code, Road::Pasted, "", "90\u200D7738", "907738", true},
      {code, Road::Pasted, "90", "\u200D7738", "907738", true},
      {code, Road::Typed, "90", "\u200D77", "9077", true},
      {code, Road::Composed, "", "ab\u200Ccd", "abcd", true},
      {code, Road::Set, "", "90\u200D7738", "907738", true},
      {email, Road::Pasted, "", "an\u200Dn@example.org", "ann@example.org", true},
      {password, Road::Pasted, "", "se\u2060cr\u200Det", "secr\u200Det", true},
      {password, Road::Pasted, "", "se\tcret", "secret", true},
      {pad, Road::Pasted, "12", "3ab4", "1234", true},
      {pad, Road::Pasted, "12", "ab", "12", true},
      {pad, Road::Typed, "12", "a3", "123", false},
      {pad, Road::Composed, "12", "\u4E2D", "12", false},
      {pad, Road::Set, "", "+49 151 2345", "+49 151 2345", false},
  };
  for (const Row& row : rows) {
    const char* road = row.road == Road::Pasted ? "pasted" : row.road == Road::Typed ? "typed"
                       : row.road == Road::Composed ? "composed" : "set";
    SCOPED_TRACE(std::string(row.kind.name) + ", " + road + ": " + row.entered);
    auto field = make<TextField>(Rect(20, 260, 200, 30));
    row.kind.make(*field);
    window().addSubview(field);
    ASSERT_TRUE(field->takeFocusAsTapped());
    typeKeys(row.held);
    ASSERT_EQ(field->text(), row.held);
    const size_t said = toasts->shown().size();
    switch (row.road) {
      case Road::Pasted:
        platform::generalPasteboard()->setString(row.entered);
        pressKey("Ctrl+V");
        break;
      case Road::Typed:
        typeKeys(row.entered);
        break;
      case Road::Composed:
        enterBy(EntryRoad::Composed, qt::str(row.entered).toStdU16String());
        break;
      case Road::Set:
        field->setText(row.entered);
        break;
    }
    EXPECT_EQ(field->text(), row.kept);
    EXPECT_EQ(toasts->shown().size() > said, row.said);
    field->resignFirstResponder();
    field->removeFromSuperview();
  }
  platform::setTextToast(shownToast);
}

// Out of editing, a text too long for the field shows its start and ends in
// "…"; while edited it shows whole, the cursor where it was.
TEST_F(EditingKeysTest, ALongTextShowsItsStartOutOfEditing) {
  auto* editor = field_->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  const std::string longName = "Living room television of the second floor, by the window";
  struct Row {
    const char* what;
    std::string text;
    bool secure;
    std::function<void()> act;
    bool cut;  // shown as its start with an ellipsis
    int cursor;
  };
  const std::vector<Row> rows = {
      {"a short text", "TV", false, [] {}, false, 0},
      {"a long text set in code", longName, false, [] {}, true, 0},
      {"the long text edited", longName, false, [&] { field_->becomeFirstResponder(); }, false,
       static_cast<int>(longName.size())},
      {"editing ended", longName, false, [&] { field_->resignFirstResponder(); }, true, 0},
      {"a long hidden text", longName, true, [] {}, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (field_->text() != row.text || field_->isSecureTextEntry() != row.secure) {
      field_->setSecureTextEntry(row.secure);
      field_->setText(row.text);
    }
    row.act();
    settle();
    const std::string shown = field_->shownText();
    EXPECT_EQ(qt::str(editor->text()), shown);
    EXPECT_EQ(editor->cursorPosition(), row.cursor);
    if (row.cut) {
      ASSERT_GT(shown.size(), 3u);
      EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
      EXPECT_EQ(longName.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
      EXPECT_LE(textWidth(shown, field_->font()), field_->bounds().width());
    } else {
      EXPECT_EQ(shown, row.text);
    }
  }
}


// The edges of the rule of what enters a text: a joiner is judged by what
// is kept around it, a text set in code goes by the rule as a paste does,
// and a character the desktop could not convert (a surrogate half typed,
// which reaches a key as one U+FFFD for each of its three bytes) is left
// out and said, in a field and in a text view alike.
TEST_F(EditingKeysTest, WhatEntersIsDecidedOnTheTextKeptByEveryRoadAndSetter) {
  const auto toasts = std::make_shared<platform::RecordingTextToast>();
  const auto shownToast = platform::textToast();
  platform::setTextToast(toasts);
  struct Input {
    const char* name;
    TextInput* input;
    std::function<void(const std::string&)> set;
  };
  const Input inputs[] = {
      {"field", field_.get(), [this](const std::string& t) { field_->setText(t); }},
      {"text view", view_.get(), [this](const std::string& t) { view_->setText(t); }},
  };
  enum class Road { Pasted, Typed, Set };
  struct Row {
    const char* what;
    Road road;
    std::string text;
    std::string kept;
    bool said;
  };
  const std::string surrogate = "\xED\xA0\x80";  // U+D800 written as UTF-8
  const Row rows[] = {
      {"a joiner before a refused character, pasted", Road::Pasted, "a\u200D\uFFFE", "a", true},
      {"a joiner before a refused character, set", Road::Set, "a\u200D\uFFFE", "a", true},
      {"a joiner before a refused character, then a letter, pasted", Road::Pasted, "\u0915\u094D\u200D\u200B\u0937",
       "\u0915\u094D\u0937", true},
      {"a joiner before a refused control, pasted", Road::Pasted, "Wohn\u200D\u0007zimmer", "Wohnzimmer", true},
      {"a joiner before a refused override and a blank", Road::Pasted, "a\u200D\u202E b", "a b", true},
      {"a surrogate half typed", Road::Typed, "Hall" + surrogate + "way", "Hallway", true},
      {"a replacement character typed", Road::Typed, "a\uFFFD", "a\uFFFD", false},
      {"a surrogate half set", Road::Set, "Hall" + surrogate + "way", "Hallway", true},
      {"an override set", Road::Set, "Name\u202Eevil", "Nameevil", true},
      {"a clean text set", Road::Set, "Living room \U0001F468\u200D\U0001F469", "Living room \U0001F468\u200D\U0001F469",
       false},
  };
  for (const Input& in : inputs) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(in.name) + ": " + row.what);
      in.set("");
      const size_t said = toasts->shown().size();
      switch (row.road) {
        case Road::Pasted:
          ASSERT_TRUE(in.input->takeFocusAsTapped());
          platform::generalPasteboard()->setString(row.text);
          pressKey("Ctrl+V");
          break;
        case Road::Typed:
          ASSERT_TRUE(in.input->takeFocusAsTapped());
          typeKeys(row.text);
          break;
        case Road::Set:
          in.set(row.text);
          break;
      }
      EXPECT_EQ(in.input->text(), row.kept);
      EXPECT_EQ(toasts->shown().size() > said, row.said);
      // The editor shows what the input holds, no U+FFFD where a half was.
      QString shown;
      if (auto* line = static_cast<QWidget&>(*field_).findChild<QLineEdit*>(); line && in.input == field_.get())
        shown = line->text();
      if (auto* lines = static_cast<QWidget&>(*view_).findChild<QPlainTextEdit*>(); lines && in.input == view_.get())
        shown = lines->toPlainText();
      EXPECT_EQ(qt::str(shown), row.kept);
      in.input->resignFirstResponder();
    }
  }
  platform::setTextToast(shownToast);
}

// The rule itself, by each road: a joiner stays only between two kept
// characters of a word or an emoji sequence; one that stood next to a
// refused character goes with it (so does a variation selector or a tag
// standing on one), and the refusal is said.
TEST(EnteredTextRule, AnInvisibleCharacterGoesWithTheRefusedOneItStoodBeside) {
  struct Row {
    const char* what;
    std::u16string units;
    EntryRoad road;
    InputKind kind;
    std::string kept;
    bool refused;
  };
  const std::u16string bel(1, char16_t{0x0007});
  const Row rows[] = {
      {"a joiner before a refused control", u"Wohn\u200D" + bel + u"zimmer", EntryRoad::Pasted, InputKind::Words,
       "Wohnzimmer", true},
      {"a joiner before a refused control, composed", u"Wohn\u200D" + bel + u"zimmer", EntryRoad::Composed,
       InputKind::Words, "Wohnzimmer", true},
      {"a joiner after a refused control", u"Wohn" + bel + u"\u200Dzimmer", EntryRoad::Pasted, InputKind::Words,
       "Wohnzimmer", true},
      {"a joiner before a non-character", u"a\u200D\uFFFE", EntryRoad::Pasted, InputKind::Words, "a", true},
      {"joiners around a refused line break of a code", u"a\u200Db\u200D\nc", EntryRoad::Pasted,
       InputKind::Code, "abc", true},
      {"a joiner before a kept line break", u"a\u200D\nb", EntryRoad::Pasted, InputKind::Text, "a\nb", true},
      {"a joiner before a lone surrogate, then a letter", u"a\u200D" + std::u16string(1, char16_t{0xD800}) + u"b",
       EntryRoad::Pasted, InputKind::Words, "ab", true},
      {"a joiner of a conjunct before a zero-width space", u"\u0915\u094D\u200D\u200B\u0937", EntryRoad::Pasted,
       InputKind::Words, "\u0915\u094D\u0937", true},
      {"a non-joiner after a zero-width space", u"\u0645\u06CC\u200B\u200C\u062E", EntryRoad::Pasted,
       InputKind::Words, "\u0645\u06CC\u062E", true},
      {"a joiner typed last, waiting for its next key", u"a\u200D", EntryRoad::Typed, InputKind::Words,
       "a\u200D", false},
      {"a joiner typed before a refused override", u"a\u200D\u202E", EntryRoad::Typed, InputKind::Words, "a",
       true},
      {"a joiner pasted last", u"a\u200D", EntryRoad::Pasted, InputKind::Words, "a", true},
      {"a variation selector after a refused control", u"\u2764" + bel + u"\uFE0F", EntryRoad::Pasted,
       InputKind::Words, "\u2764", true},
      {"a tag after a refused control", u"\U0001F3F4" + bel + u"\U000E0067\U000E007F", EntryRoad::Pasted,
       InputKind::Words, "\U0001F3F4", true},
      {"the emoji sequences drawn in colour keep their joiners",
       u"\U0001F468\u200D\U0001F469\u200D\U0001F467 \u2764\uFE0F\u200D\U0001F525 \U0001F44D\U0001F3FD",
       EntryRoad::Pasted, InputKind::Words,
       "\U0001F468\u200D\U0001F469\u200D\U0001F467 \u2764\uFE0F\u200D\U0001F525 \U0001F44D\U0001F3FD", false},
      {"a lone surrogate the clipboard already replaced", u"Hall\uFFFDway", EntryRoad::Pasted, InputKind::Words,
       "Hall\uFFFDway", false},
      {"a joiner between digits of words", u"90\u200D7738", EntryRoad::Pasted, InputKind::Words, "90\u200D7738", false},
      {"a joiner between digits of a code", u"90\u200D7738", EntryRoad::Pasted, InputKind::Code, "907738", true},
      {"a joiner typed after a digit of a code", u"9\u200D", EntryRoad::Typed, InputKind::Code, "9", true},
      {"a non-joiner composed into a code", u"ab\u200Ccd", EntryRoad::Composed, InputKind::Code, "abcd", true},
      {"a mark of direction in a code", u"\u200E90\u200F77", EntryRoad::Pasted, InputKind::Code, "9077", true},
      {"a variation selector in a code", u"9\uFE0F0", EntryRoad::Pasted, InputKind::Code, "90", true},
      {"a filler in a code", u"90\u31647738", EntryRoad::Pasted, InputKind::Code, "907738", true},
      {"an emoji sequence in a code", u"\U0001F468\u200D\U0001F469", EntryRoad::Pasted, InputKind::Code,
       "\U0001F468\U0001F469", true},
      {"letters and blanks of a code", u"Ab 12-x", EntryRoad::Pasted, InputKind::Code, "Ab 12-x", false},
      {"letters among digits on a number pad", u"12ab3", EntryRoad::Pasted, InputKind::Digits, "123", true},
      {"full-width digits on a number pad", u"\uFF11\uFF122", EntryRoad::Pasted, InputKind::Digits, "2", true},
      {"a blank on a number pad", u"12 34", EntryRoad::Composed, InputKind::Digits, "1234", true},
      {"digits on a number pad", u"0123456789", EntryRoad::Pasted, InputKind::Digits, "0123456789", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Entry entry = enteredText(row.units, row.road, row.kind);
    EXPECT_EQ(entry.text, row.kept);
    EXPECT_EQ(entry.refused, row.refused);
  }
}

// A tab goes as a line break goes in the input it enters: kept in a text
// view, a blank in a one-line field of words, refused and said in a field
// of a code, a number or an address; by every road it comes by.
TEST(EnteredTextRule, ATabGoesAsALineBreakGoesInItsInput) {
  struct Row {
    InputKind kind;
    const char* what;
    std::string kept;
    bool refused;
  };
  const Row rows[] = {
      {InputKind::Text, "a text view", "zimmer\t2", false},
      {InputKind::Words, "a one-line name field", "zimmer 2", false},
      {InputKind::Secret, "a password", "zimmer2", true},
      {InputKind::Code, "a code or address field", "zimmer2", true},
      {InputKind::Digits, "a number pad's field", "2", true},
  };
  for (const Row& row : rows) {
    for (const EntryRoad road : {EntryRoad::Pasted, EntryRoad::Composed}) {
      SCOPED_TRACE(std::string(row.what) + (road == EntryRoad::Pasted ? " pasted" : " composed"));
      EXPECT_EQ(enteredText(u"zimmer\t2", road, row.kind), (Entry{row.kept, row.refused}));
      EXPECT_EQ(enteredText(std::string_view("zimmer\t2"), road, row.kind), (Entry{row.kept, row.refused}));
    }
  }
}

// Typed one key at a time, a joiner beside a refused key goes with it,
// whichever of the two comes first; one between two letters stays.
TEST_F(EditingKeysTest, AJoinerTypedBesideARefusedKeyGoesWithIt) {
  struct Row {
    const char* what;
    std::u16string keys;
    std::string kept;
  };
  const Row rows[] = {
      {"a joiner, then a zero-width space", u"Wohn\u200D\u200Bzimmer", "Wohnzimmer"},
      {"a zero-width space, then a joiner", u"Wohn\u200B\u200Dzimmer", "Wohnzimmer"},
      {"a joiner, then a blank", u"Wohn\u200D zimmer", "Wohn zimmer"},
      {"a joiner of a conjunct", u"\u0915\u094D\u200D\u0937", "\u0915\u094D\u200D\u0937"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    field_->setText("");
    ASSERT_TRUE(field_->takeFocusAsTapped());
    enterBy(EntryRoad::Typed, row.keys);
    EXPECT_EQ(field_->text(), row.kept);
    field_->resignFirstResponder();
  }
}

}  // namespace
}  // namespace ui::test
