// SPDX-License-Identifier: GPL-3.0-or-later
// The one door of every file the application writes in its data folder: a
// writer asks it with the file's path and its way of writing, and the list
// of kept files (keptFiles(), platform/DataFolderNotice.h) answers. The
// whole writes, the lines appended and the database checks of
// platform/DataFiles.h ask it themselves.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace platform {

// How a file is written. Each kind of file of the data folder
// (KeptFileKind, platform/DataFolderNotice.h) allows its own ways: the
// user's data whole or as a database, a cache whole or streamed, a record
// appended, media whole or streamed, the lock as a lock, the folder's check
// as a check.
enum class WriteWay {
  whole,     // a temporary file renamed over it (writeFileAtomically, copyFileAtomically)
  appended,  // lines added at its end (appendLine)
  streamed,  // created empty and filled as it comes (createStreamedFile)
  database,  // opened by SQLite for writing
  lock,      // the one-copy lock
  check,     // made and removed at once, to see whether the folder takes a write (folderState)
};

// The one door of every file written in the data folder (Paths::documents):
// every writer of the application asks it first, with the way it writes. A
// file outside the data folder passes. A file inside it passes when
// keptFiles() holds its name (keptFileOf) and its row's kind allows `way`.
// Any other is unlisted: in the application it is written and said once on
// standard error; where unlisted writes are refused (the default, so that a
// writer of a name the list does not hold fails its test) the write does not
// happen, errno is ENOTSUP and the answer is false. Either way the name is
// remembered (unlistedWrites).
bool admitWrite(const std::string& path, WriteWay way);

// What the door does with an unlisted write.
enum class UnlistedWrite {
  refused,         // not written: the test programs
  writtenAndSaid,  // written, said once on standard error: the application, which loses nothing to a missing row
};
void setUnlistedWrite(UnlistedWrite what);
// The unlisted writes met in this process, as "<name relative to the data
// folder> (<way>)", in order, each once.
std::vector<std::string> unlistedWrites();
void forgetUnlistedWritesForTesting();

// A file created, or emptied when it is there, for writing as it comes (a
// recording, a download), for the user alone, through the door. Nothing when
// it could not be made (errno says why).
std::FILE* createStreamedFile(const std::string& path);
// The same as a stream; one that is not open when the file could not be made.
std::ofstream createStreamedOutput(const std::string& path);

}  // namespace platform
