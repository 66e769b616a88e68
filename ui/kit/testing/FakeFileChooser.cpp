// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/testing/FakeFileChooser.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/MainQueue.h"

namespace ui::test {

// Keeps each request and parks its completion in a Pending session that the fake and the caller
// share. A session is open as long as its completion is set, so close() and an answer both end it.
// Answers travel through the main queue, so the test must run that queue before the caller gets
// one.
struct FakeFileChooser::Pending : FileChooser::Session {
  FileChooser::Completion completion;
  void close() override { completion = {}; }
};

void FakeFileChooser::install() {
  requests_.clear();
  open_.reset();
  FileChooser::setOpener([this](const FileChooser::Request& request, FileChooser::Completion completion) {
    requests_.push_back(request);
    auto pending = std::make_shared<Pending>();
    pending->completion = std::move(completion);
    open_ = pending;
    return std::static_pointer_cast<FileChooser::Session>(pending);
  });
}

void FakeFileChooser::uninstall() { FileChooser::setOpener({}); }

bool FakeFileChooser::isOpen() const { return open_ && open_->completion; }

bool FakeFileChooser::choose(const std::string& path) { return answer(path); }

bool FakeFileChooser::cancel() { return answer(std::nullopt); }

bool FakeFileChooser::answer(std::optional<std::string> path) {
  if (!isOpen()) {
    ADD_FAILURE() << "no file chooser is open";
    return false;
  }
  // The completion is taken out of the session, not just copied: the caller may still hold the
  // session, and a close() from now on can't stop the queued answer.
  auto completion = std::exchange(open_->completion, {});
  open_.reset();
  platform::mainQueue().async([completion, path = std::move(path)] { completion(path); });
  return true;
}

}  // namespace ui::test
