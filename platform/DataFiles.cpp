// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DataFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "platform/DataFolderDoor.h"
#include "platform/DataFolderNotice.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Writes, reads and sets aside the program's stored files so that a failure costs as little as
// possible. New contents are first put to admitWrite, which checks paths in the data folder
// against the list of kept files. Whole writes and copies then go through replaceWith, which fills
// a temporary file and renames it over the target. Reading goes through checkStoredFile, which
// leaves an unreadable file in place and moves a damaged one aside. Two mutexes guard the
// process-wide state: notes already printed and unlisted writes met. Failures are often explained
// by errno, so it is saved around calls that could change it.
constexpr const char* kTempMark = ".tmp";
constexpr const char* kAsideSuffix = ".corrupt";
// Earlier damaged copies kept beside a file, at the most.
constexpr int kAsideCopies = 100;

// Each note is said once: again only after the file was read or written
// since.
std::mutex gSaidMutex;
// Holds a kind and a path run together, such as "failed:/d/a.json", so each kind of note is
// counted by itself for each file.
std::set<std::string> gSaid;

void sayOnce(const std::string& key, const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(gSaidMutex);
    // insert tells whether the key was new. The lock covers just the set; the printing is done
    // without it.
    if (!gSaid.insert(key).second) return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
}

constexpr const char* kNewerThanRead = "of a newer format than this program reads";

// Makes the notes on this file possible again after a good read or write. The "newer:" note is not
// in the list, so it stays said for the life of the process.
void forgetSaid(const std::string& path) {
  std::lock_guard<std::mutex> lock(gSaidMutex);
  for (const char* kind : {"unreadable:", "skipped:", "failed:"}) gSaid.erase(kind + path);
}

// write may take less than it is given: of 100 bytes it may take 60, and the loop goes on with the
// other 40. A call interrupted by a signal is repeated; on any other error errno is left for the
// caller.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Flushes the folder's entries; errno is kept for the caller on failure.
bool syncFolder(const fs::path& folder) {
  // A bare file name has an empty parent path, which stands for the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

// "<name>.tmp.<pid>." : the start of every temporary file name of `target`
// written by process `pid`.
std::string temporaryStem(const fs::path& target, pid_t pid) {
  // For "a.json" and process 42 this gives "a.json.tmp.42.". removeLeftovers reads the number back
  // from the name, so the two must agree on its form.
  return target.filename().string() + kTempMark + "." + std::to_string(pid) + ".";
}

// Removes the temporary files of `target` whose writing process has ended
// (a write that was interrupted), and the plain "<name>.tmp" that earlier
// versions wrote. Another running writer's file is left alone.
void removeLeftovers(const fs::path& target) {
  const std::string name = target.filename().string();
  const std::string prefix = name + kTempMark;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!entry.starts_with(prefix)) continue;
    // Exactly "<name>.tmp", with no process number to ask about.
    bool stale = entry.size() == prefix.size();
    if (!stale && entry[prefix.size()] == '.') {
      const char* digits = entry.c_str() + prefix.size() + 1;
      char* end = nullptr;
      const long pid = std::strtol(digits, &end, 10);
      // Signal 0 sends nothing and just asks whether the process exists. Only ESRCH means it is
      // gone; EPERM would mean that it runs under another user. For "a.json.tmp.42.Ab12Cd" strtol
      // reads 42 and stops at the dot; "a.json.tmp.bak" has no digits and is kept.
      stale = end != digits && *end == '.' && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    }
    std::error_code removed;
    // symlink_status does not follow links, so a link or a folder of such a name is left alone.
    if (stale && it->symlink_status(removed).type() == fs::file_type::regular) fs::remove(it->path(), removed);
  }
}

// The steps shared by every whole write: `fill` writes the temporary file's
// contents through its descriptor.
WriteResult replaceWith(const std::string& path, const std::function<bool(int fd)>& fill) {
  const fs::path target(path);
  // The temporary file lies in the target's own folder: rename replaces a file in one step only
  // within a file system.
  std::string pattern = (target.parent_path() / temporaryStem(target, ::getpid())).string() + "XXXXXX";
  // Fills in the X's with a name not yet used and creates the file, so two writers of one target
  // never share a temporary file.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return {};
  const fs::path temporary(pattern);
  // The contents are flushed before the rename; otherwise a crash could leave the target's name on
  // a file whose data never reached the disk.
  bool ok = ::fchmod(fd, 0600) == 0 && fill(fd) && ::fsync(fd) == 0;
  // Closed even after a failure, and an error reported only at closing still stops the rename.
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return {};
  }
  // After the rename the new contents are in place, so a failed flush of the folder clears durable
  // but does not make the write a failure.
  WriteResult result{true, syncFolder(target.parent_path())};
  if (!result.durable) {
    std::fprintf(stderr, "%s was written, but its folder could not be flushed to the disk (%s): the change may be lost "
                 "if the machine stops now\n", path.c_str(), std::strerror(errno));
  }
  removeLeftovers(target);
  forgetSaid(path);
  return result;
}

}  // namespace

// ---------------------------------------------------------------- the door

namespace {

// Guards the two values below, which any writing thread may reach through admitWrite.
std::mutex gDoorMutex;
UnlistedWrite gUnlisted = UnlistedWrite::refused;
std::vector<std::string> gUnlistedMet;

const char* wayName(WriteWay way) {
  switch (way) {
    case WriteWay::whole: return "whole";
    case WriteWay::appended: return "appended";
    case WriteWay::streamed: return "streamed";
    case WriteWay::database: return "database";
    case WriteWay::lock: return "lock";
    case WriteWay::check: return "check";
  }
  return "?";
}

// Which ways of writing fit each kind of file. A record may only be appended to, so replacing it
// whole is refused. A leftover may not be written in any way, and a kind without a case here would
// be refused as well.
bool kindAllows(KeptFileKind kind, WriteWay way) {
  switch (kind) {
    case KeptFileKind::userData: return way == WriteWay::whole || way == WriteWay::database;
    case KeptFileKind::localCopy: return way == WriteWay::whole;
    case KeptFileKind::cache: return way == WriteWay::whole || way == WriteWay::streamed;
    case KeptFileKind::record: return way == WriteWay::appended;
    case KeptFileKind::media: return way == WriteWay::whole || way == WriteWay::streamed;
    case KeptFileKind::lock: return way == WriteWay::lock;
    case KeptFileKind::check: return way == WriteWay::check;
    case KeptFileKind::leftover: return false;
  }
  return false;
}

// `path` relative to the data folder; nothing when it lies outside.
std::optional<std::string> inDataFolder(const std::string& path) {
  std::error_code ec;
  fs::path file = fs::absolute(fs::path(path), ec);
  if (ec) file = fs::path(path);
  // Resolves "." and ".." by text alone: "/d/app/x/../a.json" becomes "/d/app/a.json". Links are
  // not followed.
  file = file.lexically_normal();
  const fs::path folder = fs::path(Paths::documentsNamed()).lexically_normal();
  auto f = folder.begin();
  auto p = file.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    // Whole path components are compared: with the folder "/d/app", "/d/app/x/a.json" gives
    // "x/a.json", while "/d/apple/a.json" counts as outside.
    if (p == file.end() || *p != *f) return std::nullopt;
  }
  fs::path relative;
  for (; p != file.end(); ++p) relative /= *p;
  // The folder itself is no file in it.
  if (relative.empty() || relative == ".") return std::nullopt;
  return relative.generic_string();
}

}  // namespace

// Decides whether a file may be written in this way. Paths outside the data folder pass without a
// check, and so do listed files whose kind allows the way. What remains is remembered, then either
// written with a note or refused, as setUnlistedWrite chose; a refusal leaves ENOTSUP in errno.
bool admitWrite(const std::string& path, WriteWay way) {
  const std::optional<std::string> name = inDataFolder(path);
  if (!name) return true;
  const KeptFile* row = keptFileOf(*name);
  if (row && kindAllows(row->kind, way)) return true;
  const std::string met = *name + " (" + wayName(way) + ")";
  UnlistedWrite what;
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(gDoorMutex);
    what = gUnlisted;
    // One entry for each file and way, such as "a.json (whole)". When such writes are let through,
    // the note is printed for a new entry only; a refusal is printed each time.
    if (std::find(gUnlistedMet.begin(), gUnlistedMet.end(), met) == gUnlistedMet.end()) {
      gUnlistedMet.push_back(met);
      first = true;
    }
  }
  const char* why = row ? "its kind of file is not written that way" : "the list of kept files does not name it";
  if (what == UnlistedWrite::writtenAndSaid) {
    if (first) std::fprintf(stderr, "%s is written in the data folder, though %s\n", met.c_str(), why);
    return true;
  }
  std::fprintf(stderr, "%s is not written in the data folder: %s\n", met.c_str(), why);
  // Set after the printing, which could change errno itself.
  errno = ENOTSUP;
  return false;
}

void setUnlistedWrite(UnlistedWrite what) {
  std::lock_guard<std::mutex> lock(gDoorMutex);
  gUnlisted = what;
}

std::vector<std::string> unlistedWrites() {
  std::lock_guard<std::mutex> lock(gDoorMutex);
  // A copy made under the lock, so the caller can read it while other threads add to the list.
  return gUnlistedMet;
}

void forgetUnlistedWritesForTesting() {
  std::lock_guard<std::mutex> lock(gDoorMutex);
  gUnlistedMet.clear();
}

std::FILE* createStreamedFile(const std::string& path) {
  if (!admitWrite(path, WriteWay::streamed)) return nullptr;
  // The file is emptied and written in place, without the temporary file of a whole write, so an
  // interruption leaves it partly written. The mode applies only when the file is created here.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    // Without a FILE to own it the descriptor must be closed here; on success fclose closes it.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

std::ofstream createStreamedOutput(const std::string& path) {
  // A refusal gives a stream with no file behind it, which is_open() tells.
  if (!admitWrite(path, WriteWay::streamed)) return {};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) {
    std::error_code ignored;
    // A stream cannot be given a mode when it creates its file, so the access is narrowed
    // afterwards. A failure here does not stop the write.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ignored);
  }
  return out;
}

// ---------------------------------------------------------------- whole writes

WriteResult writeFileAtomically(const std::string& path, std::string_view contents) {
  if (!admitWrite(path, WriteWay::whole)) return {};
  return replaceWith(path, [&](int fd) { return writeAll(fd, contents.data(), contents.size()); });
}

WriteResult copyFileAtomically(const std::string& source, const std::string& target) {
  // Only the target is put to the door; the source is just read.
  if (!admitWrite(target, WriteWay::whole)) return {};
  // Opened before any temporary file exists, so a missing source leaves no trace beside the
  // target.
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return {};
  const WriteResult result = replaceWith(target, [&](int fd) {
    std::array<char, 64 * 1024> buffer{};
    while (true) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n == 0) return true;
      if (n < 0) {
        if (errno == EINTR) continue;
        // A read error makes replaceWith drop the partial copy and keep the old target.
        return false;
      }
      if (!writeAll(fd, buffer.data(), static_cast<size_t>(n))) return false;
    }
  });
  ::close(in);
  return result;
}

bool appendLine(const std::string& path, std::string_view line) {
  if (!admitWrite(path, WriteWay::appended)) return false;
  // Reading is needed to look at the last byte; O_APPEND puts each write at the end of the file,
  // wherever that is by then.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string text;
  struct stat info {};
  // Starts as a line end, so an empty file gets no blank line first. With "ab\ncd" stored, adding
  // "ef" gives "ab\ncd\nef\n".
  char last = '\n';
  // A last line cut short (the end of the disk, a crash) is ended first.
  if (::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
    text += '\n';
  text.append(line);
  text += '\n';
  // The repair, the line and its end go out as one buffer, so that they normally reach the file in
  // a single write.
  const bool written = writeAll(fd, text.data(), text.size());
  const int error = errno;
  ::close(fd);
  errno = error;
  return written;
}

// An empty file gives an empty string; nothing is returned only when opening or reading fails,
// with the reason in errno. What was read before an error is discarded, so a partial text is never
// taken for the whole.
std::optional<std::string> readWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string contents;
  std::array<char, 64 * 1024> buffer{};
  bool ok = true;
  while (true) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    contents.append(buffer.data(), static_cast<size_t>(n));
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  if (!ok) return std::nullopt;
  return contents;
}

std::string moveAside(const std::string& path, std::initializer_list<std::string_view> companions) {
  // Renames `from` to `to` unless something is there already.
  auto renameNew = [](const std::string& from, const std::string& to) {
    // Never over an earlier copy, not even one another process has just made.
    int moved = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
      // A file system that cannot refuse to replace: look first.
      std::error_code ec;
      if (fs::exists(fs::symlink_status(to, ec))) {
        // The same answer renameat2 gives for a taken name, so the loop below handles both cases
        // alike.
        errno = EEXIST;
      } else {
        moved = ::rename(from.c_str(), to.c_str());
      }
    }
    return moved == 0;
  };
  // Looks at the name itself, so a link whose target is missing counts as present too.
  auto present = [](const std::string& name) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(name, ec));
  };
  // The names tried are "<path>.corrupt", then "<path>.corrupt.2", up to "<path>.corrupt.100".
  for (int copy = 1; copy <= kAsideCopies; ++copy) {
    std::string aside = path + kAsideSuffix;
    if (copy > 1) aside += "." + std::to_string(copy);
    // The files that belong to it go first, so that none is ever left beside
    // a new file of the same name (a journal left there would be played into
    // it); a name one of them would take skips this number.
    bool taken = present(aside);
    for (std::string_view suffix : companions) taken = taken || present(aside + std::string(suffix));
    if (taken) continue;
    std::vector<std::string> movedCompanions;
    bool companionsMoved = true;
    for (std::string_view suffix : companions) {
      // The suffix is put after the new name as well: for "m.db" with the companion "-wal" the
      // pair becomes "m.db.corrupt" and "m.db.corrupt-wal", so they still belong together.
      const std::string from = path + std::string(suffix);
      if (!present(from)) continue;
      if (!renameNew(from, aside + std::string(suffix))) {
        companionsMoved = false;
        break;
      }
      // Kept so that the moves can be undone if a later one fails.
      movedCompanions.emplace_back(suffix);
    }
    const int error = errno;
    if (companionsMoved && renameNew(path, aside)) return aside;
    // The error of the step that failed: the main file's if the companions had moved, otherwise
    // the companion's, saved before other calls could change it.
    const int failure = companionsMoved ? errno : error;
    // Back as they were.
    for (const std::string& suffix : movedCompanions) ::rename((aside + suffix).c_str(), (path + suffix).c_str());
    errno = failure;
    // EEXIST means the name was taken after the look above, so the next number is tried. Other
    // errors would not go away with another number.
    if (errno != EEXIST) break;
  }
  std::fprintf(stderr, "%s could not be moved aside (%s)\n", path.c_str(), std::strerror(errno));
  return {};
}

void sayNewerFormat(const std::string& path, const std::string& asideAs) {
  // A file read but never written is met again at every look and at every
  // refused write: said once. A file moved aside is gone from its place
  // once it is said.
  if (asideAs.empty()) {
    sayOnce("newer:" + path, path + " is of a newer format than this program writes; it is read, and no change is "
                                    "written to it");
  } else {
    std::fprintf(stderr, "%s is %s; it was moved aside as %s\n", path.c_str(), kNewerThanRead, asideAs.c_str());
  }
}

// Finds out whether a stored file can be used, with `look` judging its contents. Nothing at the
// path returns the initial state. What cannot be read now stays where it is, to be tried later;
// contents judged wrong or too new are moved aside, which frees the name for a new file.
StoredCheck checkStoredFile(const std::string& path,
                            const std::function<Understood(const std::string& path, std::string& why)>& look,
                            std::initializer_list<std::string_view> companions) {
  StoredCheck check;
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  if (link.type() == fs::file_type::not_found) return check;
  auto unreadable = [&](const std::string& why) {
    check.state = StoredRead::unreadable;
    check.why = why;
    sayOnce("unreadable:" + path, path + " could not be read (" + why + "); it is left as it is and not written over");
    return check;
  };
  if (ec) return unreadable(ec.message());
  // A link whose target is missing may be a folder not mounted yet: it is
  // not taken for an absent file (a write would replace the link).
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return unreadable("a link to a missing file");
  if (ec) return unreadable(ec.message());
  if (status.type() != fs::file_type::regular) return unreadable("not a plain file");
  // Opened and closed at once, just to learn whether access is allowed. A refusal is thus known
  // before `look` could mistake it for damage.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return unreadable(std::strerror(errno));
  ::close(fd);
  std::string why;
  // Also the verdict when `look` throws: an exception does not prove damage, so the file is not
  // moved.
  Understood seen = Understood::notNow;
  try {
    seen = look(path, why);
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
  }
  switch (seen) {
    case Understood::yes:
      check.state = StoredRead::read;
      // A later failure on this file is news again and will be printed.
      forgetSaid(path);
      return check;
    case Understood::notNow:
      return unreadable(why.empty() ? "it could not be read to its end" : why);
    case Understood::no:
    case Understood::newer:
      break;
  }
  // A file of a newer format is whole: it is said as newer, never as damaged.
  const bool newer = seen == Understood::newer;
  check.asideAs = moveAside(path, companions);
  // Reported as unreadable and not as damaged, because the file still stands at its place and must
  // not be written over.
  if (check.asideAs.empty())
    return unreadable(std::string(newer ? kNewerThanRead : "damaged") + ", and it could not be moved aside");
  if (newer) {
    sayNewerFormat(path, check.asideAs);
  } else {
    const std::string detail = why.empty() ? "" : " (" + why + ")";
    std::fprintf(stderr, "%s is damaged%s; it was moved aside as %s\n", path.c_str(), detail.c_str(),
                 check.asideAs.c_str());
  }
  // A newer file gets this state as well, since it too is gone from its place; asideAs says where
  // it went.
  check.state = StoredRead::damaged;
  check.why = why;
  return check;
}

StoredFile readStoredFile(const std::string& path,
                          const std::function<std::optional<Json>(const std::string& text)>& parse) {
  StoredFile stored;
  const StoredCheck check = checkStoredFile(path, [&](const std::string& file, std::string& why) {
    const std::optional<std::string> text = readWholeFile(file);
    if (!text) {
      why = std::strerror(errno);
      // Failing to read says nothing about the contents, so the file stays. Only text that was
      // read in full and then refused by `parse` counts as damaged.
      return Understood::notNow;
    }
    try {
      stored.value = parse(*text);
    } catch (...) {
      // An exception from `parse` means the same as no value: the text is not understood.
      stored.value.reset();
    }
    return stored.value ? Understood::yes : Understood::no;
  });
  stored.state = check.state;
  stored.asideAs = check.asideAs;
  // A value is handed out only together with the state read.
  if (stored.state != StoredRead::read) stored.value.reset();
  return stored;
}

// Tries whether `bytes` more would fit in the folder, by reserving them in a temporary file that
// is removed at once. Errors that show neither a write protection nor a lack of space count as
// writable.
FolderState folderState(const std::string& folder, size_t bytes) {
  auto byError = [](int error) {
    switch (error) {
      case EROFS:
      case EACCES:
      case EPERM:
        return FolderState::readOnly;
      case ENOSPC:
      case EDQUOT:
      case EFBIG:
        return FolderState::full;
      default:
        return FolderState::writable;  // nothing a user could act on
    }
  };
  const fs::path target = fs::path(folder) / ".space-check";
  if (!admitWrite(target.string(), WriteWay::check)) return FolderState::writable;  // nothing to tell
  // Named like the temporary files of whole writes, so one left by a killed process is found by
  // removeLeftovers in a later check.
  std::string pattern = (fs::path(folder) / temporaryStem(target, ::getpid())).string() + "XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return byError(errno);
  // Really reserves the blocks, so a full disk or a used-up quota shows. It returns its error
  // directly and does not set errno.
  const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
  ::close(fd);
  ::unlink(pattern.c_str());
  removeLeftovers(target);
  return error == 0 ? FolderState::writable : byError(error);
}

// Says that a change was held back to protect a file that could not be read. It is said once until
// the file is read or written successfully.
void sayWriteSkipped(const std::string& path) {
  sayOnce("skipped:" + path, path + " was not updated: the stored file could not be read, and it is kept as it is");
}

void sayWriteFailed(const std::string& path, const std::string& why) {
  // The reason is not part of the key: a second failure for another reason stays silent until
  // forgetSaid clears the path.
  sayOnce("failed:" + path, path + " could not be written (" + why + ")");
}

}  // namespace platform
