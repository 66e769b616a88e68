// SPDX-License-Identifier: GPL-3.0-or-later
// A web page handed to the desktop browser, told the same way on every
// screen. The application has no browser engine: a page opens in the
// browser, or nothing opens (no browser, or an address the system refuses).
// The outcome is the opener's own answer, never assumed.
//
// BrowserPageView is the note of a screen that stands for a page: what
// happened (the screen's own "opened" text, or that no browser could be
// opened and where the page is) over an "Open again" button.
// openInBrowser() is for a link followed from a screen about something
// else: when nothing opened, an alert says so, shows where the page is and
// offers to open it again.
#pragma once

#include <memory>
#include <string>

#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace ui {

// The note when nothing opened, with where the page is (its file or address).
std::string noBrowserNote(const std::string& location);

class BrowserPageView : public View {
 public:
  static constexpr const char* kOpenAgain = platform::textKey("Open again");
  static constexpr double kButtonHeight = 44;
  static constexpr double kGap = 20;
  static constexpr double kNoteMinHeight = 90;

  explicit BrowserPageView(Rect frame = {});

  // Shows the page: opens `url` and says what happened. `openedNote` is the
  // string-table key of the text once it opened; `location` is shown when
  // nothing opened (the address when empty). Without an address nothing
  // opens, the button hides and the note says `openedNote`.
  void showPage(std::string url, std::string openedNote, std::string location = {});
  // Hands the page to the URL opener again and says what happened; answers
  // whether it opened.
  bool openPage();
  const std::string& pageUrl() const { return url_; }
  bool isOpened() const { return opened_; }

  std::shared_ptr<Label> noteLabel() const { return note_; }
  std::shared_ptr<Button> openButton() const { return open_; }
  // The height the note and the button need at `width`.
  double heightForWidth(double width) const;

  void layoutSubviews() override;

 private:
  std::shared_ptr<Label> note_;
  std::shared_ptr<Button> open_;
  std::string url_;
  std::string openedNote_;
  std::string location_;
  bool opened_ = false;
};

// Hands `url` to the URL opener. When nothing opened, an alert in the key
// window says so with the address, with "Open again" (which tries again and
// tells again) and "OK". Answers whether it opened.
bool openInBrowser(const std::string& url);

}  // namespace ui
