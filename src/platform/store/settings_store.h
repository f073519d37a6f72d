#pragma once

// The persistent key-value settings store: the game's options and its save, in one SQLite file.
//
// Every value is an int32, a float or a text. Reads come from an in-memory copy of the whole
// store, so they never touch the file. Writes go to the file first, in a transaction, and reach
// the in-memory copy only once the transaction has committed, so after a failed write both are
// as they were. A Batch groups writes that must land together (a save: all of it or none of it).
//
// The file uses SQLite's write-ahead log with synchronous=NORMAL: a commit is atomic and survives
// the program crashing; a power cut may lose the last commits, never half of one.
//
// Not thread-safe: use one store from one thread (its own background commit aside, see
// CommitInBackground). Another program writing the same file is not seen by a store already
// open; a game takes its store for itself (Request::holder), so the "blockyard store" tool's
// writes are refused while it runs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/store/store_lock.h"

struct sqlite3;
struct sqlite3_stmt;

enum class StoreType { Int, Float, Text };

struct StoreValue {
  StoreType type = StoreType::Int;
  int32_t i = 0;
  float f = 0;
  std::string text;

  static StoreValue Int(int32_t v);
  static StoreValue Float(float v);
  static StoreValue Text(std::string_view v);
  // Same type and same value; floats compare by bit pattern, so NaN equals itself and -0 != 0.
  friend bool operator==(const StoreValue& a, const StoreValue& b);
};

// "int", "float" or "text": the names used in the file and in JSON backups.
const char* StoreTypeName(StoreType type);

class SettingsStore {
 public:
  // Whether Open may create the folders the store file lies in (the game's own data folder), or
  // they must already exist (a path the player gave).
  enum class Folder { Create, MustExist };
  // What the opener does with the store.
  enum class Access {
    // Reads and writes it (a game, the store tool's writes).
    Write,
    // Reads it only (the store tool's list, get and export): nothing is created, renamed or
    // written, a missing file reads as an empty store, and a damaged one is refused, left for the
    // game to set aside. Another process may hold the store meanwhile: the reads see its last
    // commit, as a snapshot.
    Read,
  };
  struct Request {
    Folder folder = Folder::MustExist;
    Access access = Access::Write;
    // Takes the store for this process (StoreLock), trying for up to lockWait: a game for as
    // long as it runs, the store tool while it writes. None: no lock is taken (tests, tools that
    // know they are alone).
    std::optional<StoreLock::Holder> holder;
    std::chrono::milliseconds lockWait{0};
  };
  // Opens or creates the store file. Only a regular file can be a store: a directory, a device or
  // anything else at the path, and (with Folder::MustExist) a folder that does not exist, make it
  // return nullptr with a message naming the path, and nothing is renamed, created or deleted.
  // A store that another process holds (Request::holder) is refused the same way, with *held set.
  // A file that is a sound SQLite database but not a Blockyard store belongs to another program:
  // it is refused and left as it is. A damaged store (a database with our mark whose tables, rows
  // or pages make no sense, a file that cannot be read, a file that is not a database at all) is
  // renamed aside to "<path>.damaged-YYYYmmdd-HHMMSS" (local time; never deleted, its
  // -wal/-journal companions move with it), a fresh store is created, and *message tells the
  // player which file it was and where it went. A path the player gave (Folder::MustExist) may
  // name anything, so there a file that is not a database is set aside only when it starts as a
  // SQLite database does (its first page still says so); any other file is refused as not a
  // store. A file that is fine but read-only opens with writes landing in memory only
  // (readOnly()), and a message saying changes will not be saved. Otherwise *message is cleared.
  // Returns nullptr only when no store can be opened at all, with the reason in *message; that
  // includes a file another program holds locked and a store written by a newer version of the
  // game, which are left as they are. message and held may be null.
  static std::unique_ptr<SettingsStore> Open(const std::string& path, std::string* message,
                                             const Request& request, bool* held = nullptr);
  static std::unique_ptr<SettingsStore> Open(const std::string& path, std::string* message,
                                             Folder folder = Folder::MustExist) {
    return Open(path, message, Request{folder, Access::Write, std::nullopt, {}});
  }
  // A store that lives only in memory (path() is empty).
  static std::unique_ptr<SettingsStore> OpenInMemory();
  // A store in memory that plays as a read-only one (its writes answer false) for a game that has
  // nowhere to save; `why` says so to the player (unsavedReason()).
  static std::unique_ptr<SettingsStore> OpenUnsaved(std::string why);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Reads: the default when the key is absent or holds another type.
  int32_t GetInt(std::string_view key, int32_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;
  bool HasKey(std::string_view key) const;
  std::optional<StoreValue> Get(std::string_view key) const;
  std::vector<std::pair<std::string, StoreValue>> List() const;  // sorted by key (bytewise)

  // Single writes, each committed at once; false (and the store unchanged) on a write failure.
  // Deleting an absent key succeeds.
  bool SetInt(std::string_view key, int32_t v);
  bool SetFloat(std::string_view key, float v);
  bool SetString(std::string_view key, std::string_view v);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // A list of writes, applied in order by Commit.
  class Batch {
   public:
    void SetInt(std::string_view key, int32_t v);
    void SetFloat(std::string_view key, float v);
    void SetString(std::string_view key, std::string_view v);
    // Takes the text itself instead of a copy of it (a save's world text is large).
    void TakeString(std::string_view key, std::string&& v);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    bool empty() const { return ops_.empty(); }
    // The texts this batch sets after its last DeleteAll, as (key, text) views into the batch.
    std::vector<std::pair<std::string_view, std::string_view>> TextsSet() const;
    size_t size() const { return ops_.size(); }
    void clear() { ops_.clear(); }

   private:
    friend class SettingsStore;
    enum class Kind { Set, Delete, DeleteAll };
    struct Op {
      Kind kind;
      std::string key;
      StoreValue value;
    };
    std::vector<Op> ops_;
  };
  // Applies the batch in order and commits it atomically: either all of it lands or none of it.
  // On failure returns false, leaves the file and the in-memory copy unchanged, and sets *error
  // (may be null). An empty batch succeeds without touching the file.
  bool Commit(const Batch& batch, std::string* error = nullptr);
  // The same, moving the batch's values into the store instead of copying them: for a save with
  // a large text, Commit(std::move(batch)) spares a copy of it. The batch is left empty.
  bool Commit(Batch&& batch, std::string* error = nullptr);

  // Builds a batch with `build` on another thread and commits it there, so a large save costs
  // the caller only what it took to gather its values. Every other call on the store (reads
  // included) first waits for it to end, so calls keep their order and all see it once it has
  // committed; at most one runs at a time (a second waits for the first). Where the program has
  // no threads it runs at once. `build` must not touch the store.
  void CommitInBackground(std::function<Batch()> build);
  // The result of the last background commit once it has ended, as Commit would have answered,
  // and nullopt while it still runs or when there is none to report (each result is reported
  // once). With wait, waits for it to end first. In a browser a commit has ended once the
  // browser's database has it too (or that write failed, which answers false): until then this
  // is nullopt even with wait, as the page cannot wait for the browser's answer.
  std::optional<bool> TakeBackgroundResult(bool wait, std::string* error = nullptr);

  // JSON backup: an array of {"key": "...", "type": "int"|"float"|"text", "value": ...}, sorted by
  // key. Floats are written with the fewest digits that read back to the same float; NaN and the
  // infinities, which JSON lacks, are written as the strings "NaN", "Infinity", "-Infinity". Text
  // that is not valid UTF-8 is exported with U+FFFD in place of the bad bytes.
  std::string ExportJson() const;
  // Replaces the whole store with the backup, atomically. Malformed JSON, a malformed entry (not an
  // object, a missing, unknown or mistyped field, an int outside 32 bits, a float outside the float
  // range) or a key that appears twice leaves the store unchanged, and *error names the entry
  // (entry 1 is the first) and the field. error may be null.
  bool ImportJson(std::string_view json, std::string* error);

  // Writes the JSON backup (ExportJson) of the store as it is now to a new file beside the store
  // file, "<path>.<label>-1.json" (or -2, -3, ...: the first number not taken), which no save
  // touches and `store import` can bring back. When one of those files already holds the very
  // same backup, its path is returned and nothing is written. Returns the file's path, or nullopt
  // with *error set when it cannot be written (a store in memory has no folder to write beside).
  std::optional<std::string> WriteBackupBeside(std::string_view label, std::string* error) const;

  // The whole database as it is now, as the bytes of a store file (what a write-ahead log holds
  // included): written to a file, it opens as a store with the same contents. Empty when SQLite
  // cannot serialise it.
  std::string Snapshot() const;

  const std::string& path() const { return path_; }
  // Whether writes stay in memory: the file is read-only, or the store was opened to be read. A
  // write then still reaches the in-memory copy (the session goes on as if it had landed: the
  // menu's LOAD, a setting switched) but answers false, and the file is never touched.
  bool readOnly() const { return readOnly_; }
  // Why a store opened by OpenUnsaved keeps nothing; "" for every other store.
  const std::string& unsavedReason() const { return unsavedReason_; }

 private:
  struct Statements;
  struct Staged;
  using Cache = std::map<std::string, StoreValue, std::less<>>;

  SettingsStore(sqlite3* db, std::string path);
  // Why an attempt at opening failed: the moment (a lock, a full disk), the file itself (setting
  // it aside may help), or a database that is another program's.
  enum class Fault { Moment, Damaged, Foreign };
  // One attempt at opening path as a store (to read only: nothing is written, a fresh file is
  // not made a store). On failure *fault says whose fault and *reason what went wrong. asItIs
  // reads the file as it lies, with no log beside it (as on a disk mounted read-only).
  static std::unique_ptr<SettingsStore> TryOpen(const std::string& path, bool readOnly,
                                                Fault* fault, std::string* reason,
                                                bool asItIs = false);
  // The in-memory copy takes what a commit would have written (a read-only store's writes).
  void ApplyToCache(Staged& staged);
  bool Prepare(std::string* error);
  bool LoadCache(std::string* error, bool* damaged);
  bool Apply(Staged& staged, std::string* error);
  bool Exec(sqlite3_stmt* stmt);
  std::string LastError() const;
  // Waits for the background commit, if one runs.
  void Settle() const;

  sqlite3* db_ = nullptr;
  std::string path_;
  bool readOnly_ = false;
  std::string unsavedReason_;
  std::unique_ptr<StoreLock> lock_;
  Cache cache_;
  std::unique_ptr<Statements> stmts_;
  // The background commit: the thread, whether it has ended, and its result until taken.
  mutable std::thread background_;
  std::atomic<bool> backgroundDone_{true};
  bool backgroundReported_ = true;
  bool backgroundOk_ = true;
  std::string backgroundError_;
  // The browser's write of the last commit, and of the background one (web_page.h); 0 natively.
  int browserWrite_ = 0;
  int backgroundWrite_ = 0;
};
