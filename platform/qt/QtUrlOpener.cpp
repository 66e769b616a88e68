// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtUrlOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform {

// Hands accepted addresses to the desktop's opener; open() records each under the mutex before the
// hand-over, so opened() also lists those the desktop then failed to open, but not those canOpen()
// refused.
bool QtUrlOpener::canOpen(const std::string& url) const { return isWebUrl(url) || isResourceFileUrl(url); }

bool QtUrlOpener::open(const std::string& url) {
  if (!canOpen(url)) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_.push_back(url);
  }
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

std::vector<std::string> QtUrlOpener::opened() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

}  // namespace platform
