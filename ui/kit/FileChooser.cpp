// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/FileChooser.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>
#include <utility>

#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "ui/kit/QtBridge.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {

std::mutex gOpenerMutex;
FileChooser::Opener gOpener;

QString startFolder(const std::string& directory) {
  if (!directory.empty()) return qt::str(directory);
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
  return QDir::homePath();
}

// The file window as narrow as the application's window (a phone's width)
// and as tall, over it: without the list of places beside the files and
// the buttons that switch between the list and the details, its lists of
// choices as narrow as a few letters (they open wider), its labels wrapped.
void fitToWindow(QFileDialog& dialog, const QWidget* window) {
  for (const char* part : {"sidebar", "listModeButton", "detailModeButton"})
    if (auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(part))) widget->hide();
  // Its labels ("File name:", "Files of type:") take two lines where a
  // language's words are long.
  for (const char* part : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
    if (auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(part))) label->setWordWrap(true);
  for (auto* choices : dialog.findChildren<QComboBox*>()) {
    choices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choices->setMinimumContentsLength(6);
    // The filter's whole text ("Pictures (*.png *.jpg ...)") is no minimum:
    // a few letters and the arrow are.
    choices->setMinimumWidth(choices->fontMetrics().averageCharWidth() * 6 + 32);
  }
  if (!window) return;
  const QSize room = window->size();
  dialog.setMaximumWidth(room.width());
  dialog.resize(room);
  dialog.move(window->mapToGlobal(QPoint(0, 0)));
}

// The desktop file window, shown without a modal loop; its answer is handed
// to the main queue once.
class DialogSession : public FileChooser::Session {
 public:
  DialogSession(const FileChooser::Request& request, FileChooser::Completion completion)
      : completion_(std::make_shared<FileChooser::Completion>(std::move(completion))) {
    QWidget* parent = Application::sharedApplication().keyWindow();
    auto* dialog = new QFileDialog(parent, qt::str(request.title), startFolder(request.directory));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own window (not the desktop's), so that it can be fitted.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    QStringList filters;
    for (const auto& f : request.nameFilters) filters << qt::str(f);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    auto answer = completion_;
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
      if (!*answer) return;
      auto completion = std::exchange(*answer, {});
      std::optional<std::string> path;
      const QStringList chosen = dialog->selectedFiles();
      if (result == QDialog::Accepted && !chosen.isEmpty()) path = qt::str(chosen.front());
      platform::mainQueue().async([completion, path] { completion(path); });
    });
    dialog_ = dialog;
    fitToWindow(*dialog, parent);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
  }

  void close() override {
    *completion_ = {};
    if (dialog_) dialog_->close();
  }

 private:
  std::shared_ptr<FileChooser::Completion> completion_;
  QPointer<QFileDialog> dialog_;
};

}  // namespace

FileChooser::Request FileChooser::pictures(std::string title) {
  Request request;
  request.title = std::move(title);
  request.nameFilters = {
      platform::format(platform::localized("Pictures (%@)"), {"*.png *.jpg *.jpeg *.gif *.PNG *.JPG *.JPEG *.GIF"})};
  return request;
}

std::shared_ptr<FileChooser::Session> FileChooser::chooseFile(const Request& request, Completion completion) {
  Opener opener;
  {
    std::lock_guard<std::mutex> lock(gOpenerMutex);
    opener = gOpener;
  }
  if (!completion) completion = [](std::optional<std::string>) {};
  if (opener) return opener(request, std::move(completion));
  return std::make_shared<DialogSession>(request, std::move(completion));
}

void FileChooser::setOpener(Opener opener) {
  std::lock_guard<std::mutex> lock(gOpenerMutex);
  gOpener = std::move(opener);
}

}  // namespace ui
