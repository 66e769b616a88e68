// SPDX-License-Identifier: GPL-3.0-or-later
// The user-default store: small settings kept in memory and written to
// UserDefaults.json in the data folder as each one is changed.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace platform {

// Values are JSON. Bytes are held as {"$data": "<Base64>"} and dates as
// {"$date": <milliseconds since 1970>}, also inside nested lists and objects;
// objectForKey() and dictionaryRepresentation() give that form.
//
// The file is a JSON object written whole and atomically, for the user alone
// (platform::writeFileAtomically: a temporary file of its own in the same
// folder is written, flushed and renamed over UserDefaults.json), by every
// change before the setter returns: nothing changes in memory without the
// write being made, and the setter answers whether the change is kept (the
// next start reads it). A change that is not kept is taken back before the
// setter answers: each key it touched holds again what the next start reads
// (while the file is unread, what it held before, the held changes with
// it), so no later write carries it; it is said on standard error and handed
// to the refusal observer, and the caller, who must read the answer, says it
// where it was made. The write is tried once. A file that is not JSON or is not an
// object is moved aside as UserDefaults.json.corrupt (or .corrupt.2 and on,
// earlier copies kept), and the store starts empty. One that cannot be read
// at the moment is left as it is: the store starts empty (isUnread() says so;
// the readers then answer setValuesWhileUnread's values for the keys it lacks),
// and no write is made over it until it has been read. Every change made
// meanwhile, set or removal, is recorded; once the file can be read, the
// changes are replayed in their order over the file's values, so that what
// the file held and was not changed comes back, and a key removed meanwhile
// stays removed. A change of a list or an object is recorded as what was
// done to it (items added and removed, members set and removed, down into
// nested lists and objects), and laid over the file's list or object: what
// the file holds there and the session did not touch stays (a list or an
// object the session never showed is not taken away by a removal). Items
// that are records of one name (the same "mac", else "token", else
// "groupId") are one item though other fields differ. Each change made while
// the file still cannot be read is kept, as it is made, with the changes
// before it in UserDefaults.held.json beside it (written whole by the
// same rule), so that they outlive the process: the next store reads them
// first, shows them, and lays them over the file once it can be read; the
// held file is removed once the file holding them is written. A held file
// the settings were written over (laid already but not removed, or unread at
// a start that wrote them) is never laid over them: the settings file names
// the held file it saw (inode, size, time), before the held file is
// removed. One whose changes they hold (laid over them, its removal failed
// or never came) is removed at the next start, its changes in effect and
// nothing said; one they were written without (unread then) is moved aside
// as a damaged one is, and heldSetAside() says so. Settings put back from a
// copy name no held file and take its changes, whatever the files' times.
//
// Readers convert:
//  - integerForKey / doubleForKey: from a number, a bool (0/1) or the leading
//    number of a text; anything else 0;
//  - boolForKey: a bool, a number other than 0, or the text "YES", "true" or
//    "1" in any case; anything else false;
//  - stringForKey: a text, or a number as its decimal text; anything else nothing.
// One mutex guards each store; all members are thread-safe.
class UserDefaults {
 public:
  // The application's store, in Paths::documents().
  static UserDefaults& standard();
  // Makes standard() read `folder` from now on, dropping values not synchronised.
  static void resetForTesting(const std::string& folder);

  // A store on UserDefaults.json in `folder` (created on the first write).
  explicit UserDefaults(std::string folder);

  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // Each setter writes its change before it returns and answers whether it
  // is kept; a refusal is taken back and passes the refusal observer.
  // Setting null removes the key.
  [[nodiscard]] bool setObject(const std::string& key, const Json& value);
  [[nodiscard]] bool setString(const std::string& key, const std::string& value);
  [[nodiscard]] bool setInteger(const std::string& key, int64_t value);
  [[nodiscard]] bool setDouble(const std::string& key, double value);
  [[nodiscard]] bool setBool(const std::string& key, bool value);
  [[nodiscard]] bool setData(const std::string& key, const Bytes& value);
  [[nodiscard]] bool setDate(const std::string& key, Date value);  // kept to the millisecond
  // A list (null stores an empty list); any other kind of value is ignored
  // (and answers true: nothing changed).
  [[nodiscard]] bool setArray(const std::string& key, const Json& value);
  // An object (null stores an empty object); any other kind of value is ignored.
  [[nodiscard]] bool setDictionary(const std::string& key, const Json& value);
  // Every member of `values` (an object) set, a null member removing its
  // key, in one write: a burst of changes made together writes once, and
  // is kept or taken back whole.
  [[nodiscard]] bool setValues(const Json& values);

  std::optional<Json> objectForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  std::optional<Json> arrayForKey(const std::string& key) const;       // only a list
  std::optional<Json> dictionaryForKey(const std::string& key) const;  // only an object (not bytes or a date)
  std::optional<Bytes> dataForKey(const std::string& key) const;
  std::optional<Date> dateForKey(const std::string& key) const;

  [[nodiscard]] bool removeObjectForKey(const std::string& key);

  // A change the store could not keep: the settings' folder, the keys
  // changed, and the error of the write.
  struct Refusal {
    std::string folder;
    std::vector<std::string> keys;
    int error = 0;
  };
  // Called, on the thread of the change and after the store's lock is let
  // go, with every change a setter could not keep: the one path every
  // refusal passes. Empty: none. Process-wide.
  static void setRefusalObserver(std::function<void(const Refusal&)> observer);
  // Whether the file is there but could not be read yet: the store then holds
  // only the changes made since, and is no sign of a first launch.
  bool isUnread() const;
  // Where a damaged file found at the last read was moved to; empty when none was.
  std::string setAsideAs() const;
  // The values answered for keys the store lacks while the file is unread
  // (an object): shown, never written and never replayed over the file.
  void setValuesWhileUnread(Json values);
  // Every key and value, in the stored form.
  Json dictionaryRepresentation() const;
  // Writes the store to its file again (every setter has written already,
  // and took back what was refused: a file that holds memory is not written
  // again). False when the write failed or the file could not be read; the
  // old file then stays whole (and the changes made while it cannot be read
  // are written to the held changes' file).
  [[nodiscard]] bool synchronize();
  // A held changes' file met at the last read that was not laid over the
  // settings: damaged, or older than the settings file.
  struct HeldAside {
    std::string asideAs;            // where it is kept; empty when none was met
    std::vector<std::string> keys;  // the keys its changes touch, as far as they can be read
    bool older = false;             // whole, but older than the settings
  };
  HeldAside heldSetAside() const;
  // The keys whose value in memory the next start would not read back: none
  // when everything changed reached the file or the held changes' file.
  std::vector<std::string> unsavedKeys() const;
  // The keys of the changes refused (and taken back) since the last write
  // that kept everything.
  std::vector<std::string> refusedKeys() const;
  // How many times this store has written a file (the settings or the held
  // changes'), refused writes included; a write a file already held is not
  // made and not counted. A burst of changes made together counts once.
  uint64_t filesWritten() const;

  std::string folder() const;
  std::string filePath() const;

  // The stored forms of bytes and dates, for building nested values.
  static Json dataValue(const Bytes& bytes);
  static Json dateValue(Date date);
  static std::optional<Bytes> bytesFromValue(const Json& value);
  static std::optional<Date> dateFromValue(const Json& value);

  // A change made while the file cannot be read: the key set to `value`
  // (null: removed), or, when `edit`, the key's list or object edited.
  struct Change {
    std::string key;
    Json value;
    bool edit = false;
    bool operator==(const Change&) const = default;
  };
  using Changes = std::vector<Change>;

 private:
  void load();  // with mutex_ held
  bool store(const std::string& key, Json value);
  // Every member of `values` set (null: removed) and written at once; the
  // one path of every change.
  bool change(const Json& values);
  // What a change replaced: the keys' values before it (a key absent is
  // not there) and, while the file is unread, the changes made before it.
  struct Before {
    Json values;
    std::vector<Change> changes;
  };
  // With mutex_ held: a refused change of `keys` undone (see the setters).
  void takeBack(const std::vector<std::string>& keys, const Before& before);
  // With mutex_ held: the write every change makes; whether it is kept
  // (written, or held while the file cannot be read).
  bool keep(std::string& setAside);
  // Without mutex_: says what keep() met (a damaged file set aside, a
  // refusal) and answers `kept`.
  bool answer(std::vector<std::string> keys, bool kept, int error, const std::string& setAside);
  // With mutex_ held: keeps refusedKeys() after a change's write.
  void noteAnswer(const std::vector<std::string>& keys, bool kept);
  // With mutex_ held: a change while the file is unread, for the replay.
  void record(const std::string& key, const Json& value);
  // With mutex_ held: the held changes' file and what it is to hold.
  std::string heldPath() const;
  std::string heldText() const;
  // With mutex_ held: synchronize()'s write; `setAside` is where a damaged
  // file met at this read was moved to; `held`, while the file cannot be
  // read, whether the held changes' file holds every change.
  bool writeFile(std::string& setAside, bool* held = nullptr);
  // With mutex_ held: writes the changes made while unread to their file;
  // whether it holds them all.
  bool holdChanges();

  mutable std::mutex mutex_;
  std::string folder_;
  Json values_;
  bool unread_ = false;  // the file is there but could not be read
  bool heldUnread_ = false;  // the held changes' file is there but could not be read
  bool heldOnDisk_ = false;  // the held changes' file was read or written
  // The held changes' file still there is named in the settings file as
  // taken in: its changes are in the settings, it is never laid again.
  bool heldTaken_ = false;
  std::string setAsideAs_;  // where the last read moved a damaged file
  Json whileUnread_ = Json::object();
  HeldAside heldAside_;
  // The changes made while unread_, in order. A key set or removed again
  // keeps only its last change, which replays to the same values; edits of
  // a key follow each other.
  Changes changes_;
  std::vector<std::string> refused_;  // see refusedKeys()
  uint64_t filesWritten_ = 0;  // see filesWritten()
};

}  // namespace platform
