// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the files of the data and cache folders: whole or not at all, for
// the user alone, and a damaged file kept aside rather than overwritten.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace platform {

// What became of a whole write. It reads as true when the new contents stand
// under the name; `durable` is false when the folder could not be flushed
// after the rename, so that a power failure may still bring the old file back.
struct WriteResult {
  bool written = false;
  bool durable = false;
  explicit operator bool() const { return written; }
};

// Writes `contents` to `path`: a temporary file of a name of its own in the
// same folder ("<name>.tmp.<process>.<unique>") is created for the user alone
// (mode 600), written, flushed to the disk and renamed over `path`, and the
// folder is flushed. Two writers of one file never write into the same
// temporary file: the last rename wins, and the file is always one writer's
// whole contents. On a failure nothing is written, the old file stays whole
// and the temporary file is removed. A writer's temporary files left behind
// by a process that has ended are removed after a write.
[[nodiscard]] WriteResult writeFileAtomically(const std::string& path, std::string_view contents);
// Copies `source` to `target` the same way.
WriteResult copyFileAtomically(const std::string& source, const std::string& target);
// Appends `line` and a line break to the file at `path` (created for the
// user alone): in one write, on a line of its own also when the file's last
// line was cut short. Whether all of it was written.
[[nodiscard]] bool appendLine(const std::string& path, std::string_view line);
// The whole contents of the plain file at `path`; nothing when it cannot be
// opened or read to its end (errno then says why).
std::optional<std::string> readWholeFile(const std::string& path);
// Moves a file that is not read (damaged, of a newer format, or older than
// what it would be laid over) aside to "<path>.corrupt", or to "<path>.corrupt.2",
// ".3" ... when earlier copies are there, so that the next write of `path`
// starts afresh without destroying what it held; earlier copies are kept.
// The files that belong to it ("<path><suffix>" for each of `companions`,
// such as a database's "-wal" and "-journal") go with it, under the same new
// name followed by their suffix. Answers the name it was moved to, empty when
// it could not be moved (which is said on standard error); the caller says
// why it was moved.
std::string moveAside(const std::string& path, std::initializer_list<std::string_view> companions = {});

// Says on standard error that the file at `path` is of a newer format than
// this program: one it cannot read, moved aside as `asideAs`; or, without
// `asideAs`, one it reads but never writes to (once per file and run,
// however often it is met).
void sayNewerFormat(const std::string& path, const std::string& asideAs = {});

// What reading a stored file found.
enum class StoredRead {
  absent,      // no file: the store is empty
  read,        // read whole and understood
  unreadable,  // there, but it could not be read at the moment
  damaged,     // read whole but not understood: moved aside, the store is empty
};

// A stored file as read by readStoredFile.
struct StoredFile {
  StoredRead state = StoredRead::absent;
  std::optional<Json> value;  // what it holds, when read
  std::string asideAs;        // where a damaged file was moved to
  // Whether a write may replace the file: not while it is there unread, or
  // what it holds would be lost.
  bool writable() const { return state != StoredRead::unreadable; }
};

// The one rule for every file the application keeps and writes again:
//  - absent: empty, and a write creates it;
//  - there but not readable at the moment (no permission, an I/O error,
//    something other than a plain file in its place, a symbolic link whose
//    target is missing): left where it is, said once on standard error, and
//    not writable;
//  - read whole but `parse` makes nothing of it: moved aside (moveAside) and
//    empty; one that cannot be moved aside stays, and is not writable.
StoredFile readStoredFile(const std::string& path,
                          const std::function<std::optional<Json>(const std::string& text)>& parse);

// What a look at a stored file in place made of it.
enum class Understood {
  yes,      // what the application keeps there
  no,       // something else: damaged, or of another shape
  newer,    // whole, but in a format newer than this program reads
  notNow,   // it could not be looked at to the end at the moment
};

// What checkStoredFile found.
struct StoredCheck {
  StoredRead state = StoredRead::absent;
  std::string asideAs;  // where a damaged file was moved to
  std::string why;      // why it could not be read, or was not understood
};

// The same rule for a file that is looked at where it lies rather than read
// whole (a database): `look` is called with the path of a plain file that can
// be opened for reading (and may put in `why` what stood in the way), and
// nothing else is done to the file while it is unreadable. A damaged file is
// moved aside with its `companions`.
StoredCheck checkStoredFile(const std::string& path,
                            const std::function<Understood(const std::string& path, std::string& why)>& look,
                            std::initializer_list<std::string_view> companions = {});
// Whether a change can be written in a folder.
enum class FolderState {
  writable,
  readOnly,  // a read-only mount, or no permission to write there
  full,      // no room left on its disk (or over the user's quota)
};
// Looks by deed: a small file of the process's own name is made in `folder`,
// given `bytes` of room on the disk and removed.
FolderState folderState(const std::string& folder, size_t bytes = 64 * 1024);

// Says once on standard error that a local copy or cache at `path` was not
// written because the stored file could not be read (the write is skipped:
// nothing is written over it).
void sayWriteSkipped(const std::string& path);
// Says once on standard error that the change to `path` could not be written
// (`why`: what stood in the way).
void sayWriteFailed(const std::string& path, const std::string& why);

}  // namespace platform
