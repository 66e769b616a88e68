// SPDX-License-Identifier: GPL-3.0-or-later
// What the files of the chat share: its small delegate classes, each
// implemented in the file of its job, its background colour and the file
// test of its media. Only the chat's own files include it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "family/screens/ChatViewController.h"
#include "ui/kit/GrowingTextView.h"
#include "ui/kit/ImagePickerController.h"
#include "ui/kit/TableView.h"
#include "ui/widgets/PhotoBrowser.h"

namespace chat_screen {

inline const ui::Color kBackground = ui::Color::fromWhite(0.93);

inline bool fileExists(const std::optional<std::string>& path) {
  std::error_code ec;
  return path && !path->empty() && std::filesystem::is_regular_file(*path, ec);
}

}  // namespace chat_screen

// The list's source and delegate (ChatMessageList).
class ChatViewController::Source final : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(ChatViewController& owner) : owner_(owner) {}
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.messageArray_.size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView&, ui::IndexPath ip) override { return owner_.cellForRow(ip.row); }
  double heightForRow(ui::TableView&, ui::IndexPath ip) override { return owner_.heightForRow(ip.row); }
  void scrollViewWillBeginDragging(ui::ScrollView&) override { owner_.collapse(); }

 private:
  ChatViewController& owner_;
};

// The text input's delegate (ChatInputBar).
class ChatViewController::InputDelegate final : public ui::GrowingTextViewDelegate {
 public:
  explicit InputDelegate(ChatViewController& owner) : owner_(owner) {}
  void didBeginEditing(ui::GrowingTextView&) override;
  void didEndEditing(ui::GrowingTextView&) override;
  bool shouldChangeText(ui::GrowingTextView& view, ui::TextRange, const std::string& replacement) override;
  void willChangeHeight(ui::GrowingTextView& view, double height) override;

 private:
  ChatViewController& owner_;
};

// The photo browser's source: the chat's pictures (ChatPictures).
class ChatViewController::PhotoSource final : public ui::PhotoBrowserDelegate {
 public:
  explicit PhotoSource(ChatViewController& owner) : owner_(owner) {}
  size_t numberOfPhotosInPhotoBrowser(ui::PhotoBrowser&) override { return owner_.photos_.size(); }
  std::optional<ui::Photo> photoAtIndex(ui::PhotoBrowser&, size_t index) override;

 private:
  ChatViewController& owner_;
};

// The image picker's delegate: a picked picture is stored and sent
// (ChatPictures).
class ChatViewController::PickerDelegate final : public ui::ImagePickerControllerDelegate {
 public:
  explicit PickerDelegate(ChatViewController& owner) : owner_(owner) {}
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                          const ui::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

 private:
  ChatViewController& owner_;
};
