#include "platform/store/settings_store.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "platform/objects/float_bits.h"
#include "platform/store/file_write.h"
#include "platform/store/number_text.h"
#include "platform/system/web_page.h"

namespace {

// Marks a file as ours ("BlkY"), so a database of another program is never taken for a store.
constexpr int32_t kApplicationId = 0x426C6B59;
// How long a write (or the opening) waits for another program's transaction on the file.
constexpr int kBusyTimeoutMs = 5000;
constexpr int32_t kSchemaVersion = 1;

// Kept exactly as SQLite stores it in sqlite_schema, which the opening check compares against.
// The value column has no declared type: values keep the storage class they were written with
// (a REAL affinity would store integral floats as integers and lose the sign of -0).
constexpr const char* kCreateTable =
    "CREATE TABLE settings (key TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
    "('int', 'float', 'text')), value NOT NULL)";

std::optional<StoreType> TypeFromName(std::string_view name) {
  if (name == "int") return StoreType::Int;
  if (name == "float") return StoreType::Float;
  if (name == "text") return StoreType::Text;
  return std::nullopt;
}

// Errors that say the file itself cannot be used, as opposed to the moment (locked, full disk).
// A failed write, sync or resize (a full disk, a file size limit) is the moment's: the file may
// be whole, so it is never set aside for that.
bool IsDamageCode(int rc) {
  switch (rc) {
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMMAP:
    case SQLITE_IOERR_NOMEM:
      return false;
    default:
      break;
  }
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_AUTH:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  out += s;
  out += '"';
  return out;
}

// "<path>.damaged-YYYYmmdd-HHMMSS", with "-2", "-3", ... when that name is taken.
std::string AsideName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(name, ec) || std::filesystem::exists(name + "-wal", ec);
       ++n) {
    name = base + "-" + std::to_string(n);
  }
  return name;
}

// Whether the file begins with the 16 bytes every SQLite database file begins with.
bool StartsAsDatabase(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero
  std::ifstream in(path, std::ios::binary);
  char head[sizeof kMagic] = {};
  in.read(head, sizeof head);
  return in.gcount() == sizeof head && std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

// Whether the text is valid UTF-8, which JSON strings must be.
bool IsUtf8(const std::string& s) {
  try {
    static_cast<void>(nlohmann::json(s).dump());
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

// Text that is not valid UTF-8 goes into a backup as hexadecimal digits, so every byte survives.
std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

}  // namespace

StoreValue StoreValue::Int(int32_t v) {
  StoreValue s;
  s.type = StoreType::Int;
  s.i = v;
  return s;
}

StoreValue StoreValue::Float(float v) {
  StoreValue s;
  s.type = StoreType::Float;
  s.f = v;
  return s;
}

StoreValue StoreValue::Text(std::string_view v) {
  StoreValue s;
  s.type = StoreType::Text;
  s.text = v;
  return s;
}

bool operator==(const StoreValue& a, const StoreValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case StoreType::Int:
      return a.i == b.i;
    case StoreType::Float:
      return FloatBits(a.f) == FloatBits(b.f);
    case StoreType::Text:
      return a.text == b.text;
  }
  return false;
}

const char* StoreTypeName(StoreType type) {
  switch (type) {
    case StoreType::Int:
      return "int";
    case StoreType::Float:
      return "float";
    case StoreType::Text:
      return "text";
  }
  return "?";
}

// Prepared once per store; keys and values are always bound, never part of the SQL text.
struct SettingsStore::Statements {
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* erase_all = nullptr;

  ~Statements() {
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert, erase, erase_all}) sqlite3_finalize(s);
  }
};

SettingsStore::SettingsStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SettingsStore::~SettingsStore() {
  Settle();
  stmts_.reset();
  sqlite3_close_v2(db_);
}

std::string SettingsStore::Snapshot() const {
  Settle();  // the bytes of the store with the background commit in it, as every read sees it
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0);
  if (!bytes) return {};
  std::string out(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  sqlite3_free(bytes);
  return out;
}

std::string SettingsStore::LastError() const {
  return std::string(sqlite3_errmsg(db_)) + " (code " +
         std::to_string(sqlite3_extended_errcode(db_)) + ")";
}

bool SettingsStore::Prepare(std::string* error) {
  stmts_ = std::make_unique<Statements>();
  const std::pair<sqlite3_stmt**, const char*> sql[] = {
      {&stmts_->begin, "BEGIN IMMEDIATE"},
      {&stmts_->commit, "COMMIT"},
      {&stmts_->rollback, "ROLLBACK"},
      {&stmts_->upsert, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)"},
      {&stmts_->erase, "DELETE FROM settings WHERE key = ?1"},
      {&stmts_->erase_all, "DELETE FROM settings"},
  };
  for (const auto& [stmt, text] : sql) {
    if (sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
      *error = LastError();
      return false;
    }
  }
  return true;
}

bool SettingsStore::LoadCache(std::string* error, bool* damaged) {
  *damaged = false;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &stmt, nullptr) !=
      SQLITE_OK) {
    *error = LastError();
    *damaged = IsDamageCode(sqlite3_errcode(db_));
    return false;
  }
  Cache cache;
  int rc;
  std::string bad;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT ||
        sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
      bad = "a row has no text key or type";
      break;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    const std::string_view type_name(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                     static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
    const std::optional<StoreType> type = TypeFromName(type_name);
    const int storage = sqlite3_column_type(stmt, 2);
    StoreValue value;
    bool ok = type.has_value();
    if (ok && *type == StoreType::Int) {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      ok = storage == SQLITE_INTEGER && v >= INT32_MIN && v <= INT32_MAX;
      value = StoreValue::Int(static_cast<int32_t>(v));
    } else if (ok && *type == StoreType::Float) {
      if (storage == SQLITE_FLOAT) {
        // Finite values within the float range, and the infinities (SQLite has no NaN).
        const double d = sqlite3_column_double(stmt, 2);
        ok = std::isinf(d) || std::fabs(d) <= std::numeric_limits<float>::max();
        value = StoreValue::Float(ok ? static_cast<float>(d) : 0.0f);
      } else if (storage == SQLITE_INTEGER) {
        // The bit pattern, which is how NaN is written.
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        ok = v >= 0 && v <= UINT32_MAX;
        value = StoreValue::Float(FloatFromBits(static_cast<uint32_t>(v)));
      } else {
        ok = false;
      }
    } else if (ok) {
      ok = storage == SQLITE_TEXT;
      value.type = StoreType::Text;
      value.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)),
                        static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
    }
    if (!ok) {
      bad = "the entry " + Quoted(key) + " holds no valid value";
      break;
    }
    cache.emplace(std::move(key), std::move(value));
  }
  if (!bad.empty()) {
    *damaged = true;
  } else if (rc != SQLITE_DONE) {
    bad = LastError();
    *damaged = IsDamageCode(sqlite3_errcode(db_));
  }
  sqlite3_finalize(stmt);
  if (!bad.empty()) {
    *error = std::move(bad);
    return false;
  }
  cache_ = std::move(cache);
  return true;
}

namespace {

// The disk that holds the folder of `path`, as statvfs sees it; nullopt when it cannot say.
std::optional<struct statvfs> DiskOf(const std::string& path) {
  struct statvfs disk {};
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0) return std::nullopt;
  return disk;
}

// Whether the folder of `path` lies on a disk mounted read-only.
bool OnReadOnlyDisk(const std::string& path) {
  const auto disk = DiskOf(path);
  return disk && (disk->f_flag & ST_RDONLY);
}

// Whether the disk that holds `path` has (next to) no room left for us.
bool DiskFull(const std::string& path) {
  constexpr unsigned long long kRoom = 256ULL * 1024;  // what a save and its log need at the least
  const auto disk = DiskOf(path);
  return disk && static_cast<unsigned long long>(disk->f_bavail) * disk->f_frsize < kRoom;
}

// The file as an SQLite URI that nothing will change while it is open ("immutable"): how a store
// in write-ahead-log mode is read where its -shm companion cannot be made.
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::TryOpen(const std::string& path, bool readOnly,
                                                      Fault* fault, std::string* reason,
                                                      bool asItIs) {
  *fault = Fault::Moment;
  const bool in_memory = path.empty();
  sqlite3* db = nullptr;
  // To read only, the file is still opened for writing where it may be: a read-write connection
  // that closes last folds the log back and removes it, a read-only one leaves it behind.
  const int flags =
      SQLITE_OPEN_READWRITE | (readOnly ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  // A disk mounted read-only takes no log beside the store: the store is read as it is, and the
  // game plays with saving off.
  const bool frozen =
      !in_memory && (asItIs || OnReadOnlyDisk(path)) && std::filesystem::is_regular_file(path);
  int rc = frozen ? sqlite3_open_v2(ImmutableUri(path).c_str(), &db,
                                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                    nullptr)
                  : sqlite3_open_v2(in_memory ? ":memory:" : path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    *fault = IsDamageCode(rc) ? Fault::Damaged : Fault::Moment;
    *reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return nullptr;
  }
  std::unique_ptr<SettingsStore> store(new SettingsStore(db, in_memory ? "" : path));
  sqlite3_extended_result_codes(db, 1);
  // Another program's write transaction (a backup tool, a database browser) is waited for this
  // long, at the opening and at every write, before the store gives up and says so.
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  auto fail = [&](std::string why, Fault f) -> std::unique_ptr<SettingsStore> {
    *fault = f;
    *reason = std::move(why);
    return nullptr;
  };
  auto sqlite_fail = [&]() {
    return fail(store->LastError(),
                IsDamageCode(sqlite3_errcode(db)) ? Fault::Damaged : Fault::Moment);
  };
  // Runs a fixed statement (never built from data) and reads its first column as an integer.
  auto query_int = [&](const char* sql, sqlite3_int64* out) {
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_ROW;
    if (ok) *out = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return ok;
  };

  // Look before touching anything: a foreign file must be set aside as it was.
  sqlite3_int64 app_id = 0, version = 0, objects = 0;
  if (!query_int("PRAGMA application_id", &app_id) || !query_int("PRAGMA user_version", &version) ||
      !query_int("SELECT count(*) FROM sqlite_schema", &objects)) {
    return sqlite_fail();
  }
  const bool fresh = objects == 0 && app_id == 0 && version == 0;
  if (!fresh) {
    // A sound database without our mark is another program's: it is not ours to move.
    if (app_id != kApplicationId) {
      return fail("it is another program's database, not a Blockyard settings file",
                  Fault::Foreign);
    }
    // A newer game's store is left alone for that game; an older layout never existed.
    if (version > kSchemaVersion) {
      return fail("it was written by a newer version of Blockyard", Fault::Moment);
    }
    if (version != kSchemaVersion) {
      return fail("it has an unknown layout version " + std::to_string(version), Fault::Damaged);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &stmt, nullptr) !=
        SQLITE_OK) {
      return sqlite_fail();
    }
    int tables = 0, others = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
      const std::string_view t = type ? type : "", n = name ? name : "", s = sql ? sql : "";
      if (t == "table" && n == "settings" && s == kCreateTable) {
        ++tables;
      } else if (!(t == "index" && n == "sqlite_autoindex_settings_1")) {
        ++others;
      }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return sqlite_fail();
    if (tables != 1 || others != 0)
      return fail("its tables are not those of a settings file", Fault::Damaged);
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      verdict = text ? text : "";
    }
    sqlite3_finalize(check);
    if (verdict != "ok") {
      if (verdict.empty()) return sqlite_fail();
      return fail("it is corrupt (" + verdict + ")", Fault::Damaged);
    }
  }

  // To read only: nothing is set up or written, and a fresh file holds nothing.
  if (readOnly) {
    store->readOnly_ = true;
    std::string why;
    bool bad_rows = false;
    if (!fresh && !store->LoadCache(&why, &bad_rows)) {
      return fail(why, bad_rows ? Fault::Damaged : Fault::Moment);
    }
    return store;
  }

  // Write-ahead log with synchronous=NORMAL: commits are atomic and cheap (no sync per commit);
  // a power cut can lose the latest commits but never leaves half of one. A read-only file keeps
  // its journal mode.
#ifdef __EMSCRIPTEN__
  // The browser's file system has no shared memory, which the log needs: a rollback journal,
  // deleted at each commit, so between commits the database file alone holds the whole store
  // (and that file is what goes into the browser's storage after each commit).
  if (!in_memory) sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
#else
  if (!in_memory) sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
#endif
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);

  if (fresh) {
    const std::string init = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                             "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                             "; PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                             "; COMMIT;";
    if (sqlite3_exec(db, init.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      auto result = sqlite_fail();
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return result;
    }
    if (!in_memory) PersistBrowserStorage();
  }
  std::string why;
  if (!store->Prepare(&why)) {
    return fail(why, IsDamageCode(sqlite3_errcode(db)) ? Fault::Damaged : Fault::Moment);
  }
  bool bad_rows = false;
  if (!store->LoadCache(&why, &bad_rows)) {
    return fail(why, bad_rows ? Fault::Damaged : Fault::Moment);
  }
  store->readOnly_ = !in_memory && sqlite3_db_readonly(db, "main") == 1;
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
  Fault fault = Fault::Moment;
  std::string reason;
  return TryOpen("", false, &fault, &reason);
}

std::unique_ptr<SettingsStore> SettingsStore::OpenUnsaved(std::string why) {
  auto store = OpenInMemory();
  if (!store) return nullptr;
  store->readOnly_ = true;
  store->unsavedReason_ = std::move(why);
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path, std::string* message,
                                                   const Request& request, bool* held) {
  std::string scratch;
  std::string& msg = message ? *message : scratch;
  msg.clear();
  if (held) *held = false;
  namespace fs = std::filesystem;
  if (path.empty()) {
    msg = "No settings file was given.";
    return nullptr;
  }
  const bool toRead = request.access == Access::Read;
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && request.folder == Folder::Create && !toRead) {
    fs::create_directories(parent, ec);
    if (ec) {
      msg = "The settings folder " + Quoted(parent.string()) + " could not be created (" +
            ec.message() + "), so settings cannot be saved.";
      return nullptr;
    }
  }
  if (!parent.empty() && !fs::is_directory(parent, ec) && !toRead) {
    msg = "The settings file " + Quoted(path) + " cannot be used: its folder " +
          Quoted(parent.string()) + " does not exist.";
    return nullptr;
  }
  // Only a regular file (or a link to one) is ever opened, and so ever set aside: never a folder
  // or a device.
  const fs::file_status status = fs::status(path, ec);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status)) {
    msg = "The settings file " + Quoted(path) + " cannot be used: it is " +
          (fs::is_directory(status) ? "a folder" : "not a regular file") +
          ", and it is left as it is.";
    return nullptr;
  }

  // The lock comes before anything is read: what the store holds, or whether it is set aside, is
  // decided by its one writer.
  std::unique_ptr<StoreLock> lock;
  if (request.holder) {
    std::string why;
    bool lockHeld = false;
    lock = StoreLock::Take(path, *request.holder, request.lockWait, &why, &lockHeld);
    if (!lock) {
      if (held) *held = lockHeld;
      msg = "The settings file " + Quoted(path) + " cannot be used now: " + why +
            (lockHeld ? ", which writes it. It is left as it is." : ".");
      return nullptr;
    }
  }

  if (toRead) {
    // Nothing to read is an empty store, and none is made.
    if (!existed) {
      auto store = OpenInMemory();
      store->path_ = path;
      store->readOnly_ = true;
      return store;
    }
    Fault fault = Fault::Moment;
    std::string reason;
    auto store = TryOpen(path, true, &fault, &reason);
    if (!store) {
      msg = "The settings file " + Quoted(path) + " could not be read (" + reason +
            "); it is left as it is" +
            (fault == Fault::Damaged ? " (the game sets a damaged store aside when it opens it)."
                                     : ".");
    }
    return store;
  }

  Fault fault = Fault::Moment;
  std::string reason;
  std::unique_ptr<SettingsStore> store;
  // An empty or missing database beside a write-ahead log that holds something has lost its
  // pages, not its saves: opening it would start an empty store and drop the log, so both are
  // kept aside instead.
  const std::string wal = path + "-wal";
  const bool walHolds = fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
  const bool emptyDb = !existed || (fs::file_size(path, ec) == 0 && !ec);
  if (walHolds && emptyDb) {
    reason = "its database is empty but its write-ahead log is not";
  } else {
    store = TryOpen(path, false, &fault, &reason);
    if (store) {
      if (store->readOnly_) {
        msg = "The settings file " + Quoted(path) + " is read-only: changes will not be saved.";
      }
      store->lock_ = std::move(lock);
      return store;
    }
    // A path the player gave may name any file: one that does not even start as a database
    // does is no damaged store of ours, and not ours to move.
    if (fault == Fault::Damaged && existed && request.folder == Folder::MustExist &&
        !StartsAsDatabase(path)) {
      fault = Fault::Foreign;
      reason = "it is not a SQLite database";
    }
    if (fault == Fault::Foreign) {
      msg = "The file " + Quoted(path) + " is not a Blockyard settings file (" + reason +
            "), so it is left as it is; give the game another file with --store.";
      return nullptr;
    }
    // A store on a full disk (no room for the log's index beside it) is read as it is, and the
    // game plays with saving off. A log that still holds commits would be passed over that way:
    // then the store is not opened at all.
    if (fault == Fault::Moment && existed && !walHolds && !emptyDb && DiskFull(path)) {
      Fault frozenFault = Fault::Moment;
      std::string frozenReason;
      store = TryOpen(path, false, &frozenFault, &frozenReason, /*asItIs=*/true);
      if (store) {
        msg = "The settings file " + Quoted(path) + " cannot be written: the disk is full (" +
              reason + "). The game plays with saving off.";
        store->unsavedReason_ = "THE DISK IS FULL - SAVING IS OFF";
        store->lock_ = std::move(lock);
        return store;
      }
    }
    if (fault != Fault::Damaged || !existed) {
      msg = "The settings file " + Quoted(path) + " could not be opened (" + reason +
            "), so settings cannot be saved.";
      return nullptr;
    }
  }

  // The file is unusable: keep it, with its journal, under another name and start afresh.
  const std::string aside = AsideName(path);
  if (existed) fs::rename(path, aside, ec);
  if (ec) {
    msg = "The settings file " + Quoted(path) + " is damaged (" + reason +
          ") and could not be moved aside (" + ec.message() + "), so settings cannot be saved.";
    return nullptr;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::error_code moved;
    if (fs::exists(path + suffix, moved)) fs::rename(path + suffix, aside + suffix, moved);
    if (moved) {
      // A journal left in place would be replayed into, or deleted by, the new store.
      msg = "The settings file " + Quoted(path) + " is damaged (" + reason + ") and its " +
            Quoted(path + suffix) + " could not be moved aside (" + moved.message() +
            "), so settings cannot be saved.";
      return nullptr;
    }
  }
  store = TryOpen(path, false, &fault, &reason);
  if (!store) {
    msg = "The settings file " + Quoted(path) + " was damaged and has been moved to " +
          Quoted(existed ? aside : aside + "-wal") + ", but a new one could not be created (" +
          reason + "), so settings cannot be saved.";
    return nullptr;
  }
  store->lock_ = std::move(lock);
  const std::string kept = existed ? aside : aside + "-wal";
  msg = "The settings file " + Quoted(path) + " could not be used (" + reason +
        "). It has been kept as " + Quoted(kept) +
        " and a new settings file was started, so saved settings and progress are reset.";
  return store;
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t def) const {
  Settle();
  const auto it = cache_.find(key);
  return it != cache_.end() && it->second.type == StoreType::Int ? it->second.i : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
  Settle();
  const auto it = cache_.find(key);
  return it != cache_.end() && it->second.type == StoreType::Float ? it->second.f : def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
  Settle();
  const auto it = cache_.find(key);
  return it != cache_.end() && it->second.type == StoreType::Text ? it->second.text
                                                                  : std::string(def);
}

bool SettingsStore::HasKey(std::string_view key) const {
  Settle();
  return cache_.find(key) != cache_.end();
}

std::optional<StoreValue> SettingsStore::Get(std::string_view key) const {
  Settle();
  const auto it = cache_.find(key);
  if (it == cache_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<std::string, StoreValue>> SettingsStore::List() const {
  Settle();
  return {cache_.begin(), cache_.end()};
}

void SettingsStore::Batch::SetInt(std::string_view key, int32_t v) {
  ops_.push_back({Kind::Set, std::string(key), StoreValue::Int(v)});
}

void SettingsStore::Batch::SetFloat(std::string_view key, float v) {
  ops_.push_back({Kind::Set, std::string(key), StoreValue::Float(v)});
}

void SettingsStore::Batch::SetString(std::string_view key, std::string_view v) {
  ops_.push_back({Kind::Set, std::string(key), StoreValue::Text(v)});
}

void SettingsStore::Batch::TakeString(std::string_view key, std::string&& v) {
  StoreValue value;
  value.type = StoreType::Text;
  value.text = std::move(v);
  ops_.push_back({Kind::Set, std::string(key), std::move(value)});
}

void SettingsStore::Batch::DeleteKey(std::string_view key) {
  ops_.push_back({Kind::Delete, std::string(key), {}});
}

void SettingsStore::Batch::DeleteAll() {
  ops_.push_back({Kind::DeleteAll, {}, {}});
}

bool SettingsStore::SetInt(std::string_view key, int32_t v) {
  Batch b;
  b.SetInt(key, v);
  return Commit(std::move(b));
}

bool SettingsStore::SetFloat(std::string_view key, float v) {
  Batch b;
  b.SetFloat(key, v);
  return Commit(std::move(b));
}

bool SettingsStore::SetString(std::string_view key, std::string_view v) {
  Batch b;
  b.SetString(key, v);
  return Commit(std::move(b));
}

bool SettingsStore::DeleteKey(std::string_view key) {
  Batch b;
  b.DeleteKey(key);
  return Commit(std::move(b));
}

bool SettingsStore::DeleteAll() {
  Batch b;
  b.DeleteAll();
  return Commit(std::move(b));
}

bool SettingsStore::Exec(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);  // the bound buffers are about to go away
  return rc == SQLITE_DONE;
}

// A batch reduced to its end state: whether it starts by clearing, the keys it leaves deleted and
// the values it leaves set. The file gets only the end state, and the cache gets it by moving
// nodes, which cannot fail, once the file has committed.
struct SettingsStore::Staged {
  bool cleared = false;
  std::set<std::string, std::less<>> deleted;
  Cache set;

  void Add(const Batch::Op& op) { Add(op.kind, op.key, op.value); }
  void Add(Batch::Op&& op) { Add(op.kind, std::move(op.key), std::move(op.value)); }

  template <typename Key, typename Value>
  void Add(Batch::Kind kind, Key&& key, Value&& value) {
    switch (kind) {
      case Batch::Kind::Set: {
        if (auto it = deleted.find(key); it != deleted.end()) deleted.erase(it);
        auto it = set.find(key);
        if (it != set.end()) {
          it->second = std::forward<Value>(value);
        } else {
          set.emplace(std::forward<Key>(key), std::forward<Value>(value));
        }
        break;
      }
      case Batch::Kind::Delete:
        if (auto it = set.find(key); it != set.end()) set.erase(it);
        if (!cleared) deleted.emplace(std::forward<Key>(key));
        break;
      case Batch::Kind::DeleteAll:
        cleared = true;
        set.clear();
        deleted.clear();
        break;
    }
  }
};

bool SettingsStore::Commit(const Batch& batch, std::string* error) {
  Settle();
  if (batch.empty()) return true;
  Staged staged;
  for (const Batch::Op& op : batch.ops_) staged.Add(op);
  std::string scratch;
  return Apply(staged, error ? error : &scratch);
}

bool SettingsStore::Commit(Batch&& batch, std::string* error) {
  Settle();
  if (batch.empty()) return true;
  Staged staged;
  for (Batch::Op& op : batch.ops_) staged.Add(std::move(op));
  batch.ops_.clear();
  std::string scratch;
  return Apply(staged, error ? error : &scratch);
}

void SettingsStore::Settle() const {
  if (background_.joinable()) background_.join();
}

void SettingsStore::CommitInBackground(std::function<Batch()> build) {
  Settle();
  backgroundDone_ = false;
  backgroundReported_ = false;
  auto run = [this, build = std::move(build)]() {
    std::string error;
    bool ok = false;
    browserWrite_ = 0;
    try {
      Batch batch = build();
      Staged staged;
      for (Batch::Op& op : batch.ops_) staged.Add(std::move(op));
      ok = batch.empty() || Apply(staged, &error);
    } catch (const std::exception& e) {  // out of memory while building: nothing was written
      error = e.what();
    }
    backgroundOk_ = ok;
    backgroundError_ = std::move(error);
    backgroundWrite_ = browserWrite_;
    backgroundDone_ = true;
  };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  run();
#else
  background_ = std::thread(std::move(run));
#endif
}

std::optional<bool> SettingsStore::TakeBackgroundResult(bool wait, std::string* error) {
  if (backgroundReported_ || (!wait && !backgroundDone_)) return std::nullopt;
  Settle();
  // In a browser the commit is kept once the browser's database has it, some frames later.
  if (backgroundOk_ && backgroundWrite_ != 0) {
    std::string why;
    switch (BrowserStorageWritten(backgroundWrite_, &why)) {
      case BrowserWrite::Pending:
        return std::nullopt;
      case BrowserWrite::Failed:
        backgroundOk_ = false;
        backgroundError_ = std::move(why);
        break;
      case BrowserWrite::Written:
        break;
    }
  }
  backgroundReported_ = true;
  if (error) *error = backgroundError_;
  return backgroundOk_;
}

bool SettingsStore::Apply(Staged& staged, std::string* error) {
  if (readOnly_) {
    // The session goes on with what it wrote; the file never sees it.
    ApplyToCache(staged);
    *error = "the settings file is read-only";
    return false;
  }
  const bool cleared = staged.cleared;
  const auto& deleted = staged.deleted;
  Statements& s = *stmts_;
  auto failed = [&]() {
    *error = LastError();
    if (!sqlite3_get_autocommit(db_)) Exec(s.rollback);  // some errors roll back by themselves
    return false;
  };
  if (!Exec(s.begin)) {
    *error = LastError();
    return false;
  }
  if (cleared && !Exec(s.erase_all)) return failed();
  for (const std::string& key : deleted) {
    sqlite3_bind_text(s.erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (!Exec(s.erase)) return failed();
  }
  for (const auto& [key, value] : staged.set) {
    sqlite3_bind_text(s.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(s.upsert, 2, StoreTypeName(value.type), -1, SQLITE_STATIC);
    switch (value.type) {
      case StoreType::Int:
        sqlite3_bind_int64(s.upsert, 3, value.i);
        break;
      case StoreType::Float:
        // Every float widens to a double exactly and back; NaN, which SQLite turns into NULL,
        // is written as its bit pattern.
        if (std::isnan(value.f)) {
          sqlite3_bind_int64(s.upsert, 3, FloatBits(value.f));
        } else {
          sqlite3_bind_double(s.upsert, 3, value.f);
        }
        break;
      case StoreType::Text:
        sqlite3_bind_text64(s.upsert, 3, value.text.data(), value.text.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
        break;
    }
    if (!Exec(s.upsert)) return failed();
  }
  if (!Exec(s.commit)) return failed();
  // In a browser the committed file goes on into its persistent storage.
  if (!path_.empty()) browserWrite_ = PersistBrowserStorage();
  ApplyToCache(staged);
  return true;
}

void SettingsStore::ApplyToCache(Staged& staged) {
  Cache& set = staged.set;
  if (staged.cleared) cache_.clear();
  for (const std::string& key : staged.deleted) {
    if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
  }
  while (!set.empty()) {
    auto node = set.extract(set.begin());
    if (auto it = cache_.find(node.key()); it != cache_.end()) {
      it->second = std::move(node.mapped());
    } else {
      cache_.insert(std::move(node));
    }
  }
}

std::string SettingsStore::ExportJson() const {
  Settle();
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& [key, value] : cache_) {
    nlohmann::json entry;
    if (IsUtf8(key)) {
      entry["key"] = key;
    } else {
      entry["keyHex"] = ToHex(key);
    }
    entry["type"] = StoreTypeName(value.type);
    switch (value.type) {
      case StoreType::Int:
        entry["value"] = value.i;
        break;
      case StoreType::Float:
        if (std::isnan(value.f)) {
          entry["value"] = "NaN";
        } else if (std::isinf(value.f)) {
          entry["value"] = value.f < 0 ? "-Infinity" : "Infinity";
        } else {
          entry["value"] = ShortestDouble(value.f);
        }
        break;
      case StoreType::Text:
        if (IsUtf8(value.text)) {
          entry["value"] = value.text;
        } else {
          entry["valueHex"] = ToHex(value.text);
        }
        break;
    }
    entries.push_back(std::move(entry));
  }
  return entries.dump(2) + "\n";
}

std::optional<std::string> SettingsStore::WriteBackupBeside(std::string_view label,
                                                            std::string* error) const {
  Settle();
  std::string scratch;
  std::string& err = error ? *error : scratch;
  if (path_.empty()) {
    err = "the store lives in memory";
    return std::nullopt;
  }
  // Numbered, not dated: the same folder and the same play give the same name.
  std::string base = path_;
  base.append(".").append(label).append("-");
  const std::string text = ExportJson();
  std::string name;
  std::error_code ec;
  for (int n = 1; name.empty() || std::filesystem::exists(name, ec); ++n) {
    name = base;
    name.append(std::to_string(n)).append(".json");
    // A copy of the very same store is there already (the same damaged save, started again):
    // it is not made again.
    const auto size = std::filesystem::file_size(name, ec);
    if (!ec && size == text.size()) {
      std::ifstream in(name, std::ios::binary);
      std::string there(text.size(), '\0');
      if (in.read(there.data(), static_cast<std::streamsize>(there.size())) && there == text) {
        return name;
      }
    }
  }
  // Written whole or not at all: a partial backup is worse than none.
  if (WriteFileWhole(name, text, &err)) return name;
  return std::nullopt;
}

std::vector<std::pair<std::string_view, std::string_view>> SettingsStore::Batch::TextsSet() const {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  for (const Op& op : ops_) {
    if (op.kind == Kind::DeleteAll) out.clear();
    if (op.kind == Kind::Delete)
      std::erase_if(out, [&](const auto& t) { return t.first == op.key; });
    if (op.kind == Kind::Set && op.value.type == StoreType::Text) {
      std::erase_if(out, [&](const auto& t) { return t.first == op.key; });
      out.emplace_back(op.key, op.value.text);
    }
  }
  return out;
}

bool SettingsStore::ImportJson(std::string_view json, std::string* error) {
  Settle();
  std::string scratch;
  std::string& err = error ? *error : scratch;
  // A backup is an array of flat entries. The parse stops at the first value nested deeper than
  // that: a file of millions of brackets would otherwise take gigabytes of memory to read.
  struct TooDeep {};
  constexpr int kDeepest = 2;  // the array, an entry, a field's value
  const auto shallow = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    using E = nlohmann::json::parse_event_t;
    if ((event == E::object_start || event == E::array_start) && depth > kDeepest) throw TooDeep{};
    return true;
  };
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(json.begin(), json.end(), shallow);
  } catch (const nlohmann::json::exception& e) {
    err = std::string("the backup is not valid JSON: ") + e.what();
    return false;
  } catch (const TooDeep&) {
    err = "the backup is nested too deeply to be a list of settings";
    return false;
  }
  if (!doc.is_array()) {
    err = "the backup must be a JSON array of entries";
    return false;
  }
  Batch batch;
  batch.DeleteAll();
  std::map<std::string, size_t, std::less<>> seen;
  for (size_t index = 0; index < doc.size(); ++index) {
    const nlohmann::json& entry = doc[index];
    const std::string where = "entry " + std::to_string(index + 1);
    auto bad = [&](const std::string& what) {
      err = where + ": " + what;
      return false;
    };
    if (!entry.is_object()) return bad("is not an object");
    for (const auto& field : entry.items()) {
      if (field.key() != "key" && field.key() != "keyHex" && field.key() != "type" &&
          field.key() != "value" && field.key() != "valueHex") {
        return bad("unknown field " + Quoted(field.key()));
      }
    }
    // A text that is not UTF-8 comes as hexadecimal digits ("keyHex", "valueHex").
    auto text = [&](const char* field, std::string& out) -> std::optional<bool> {
      const std::string hexField = std::string(field) + "Hex";
      const auto plain = entry.find(field), hex = entry.find(hexField);
      if (plain != entry.end() && hex != entry.end()) {
        bad("fields " + Quoted(field) + " and " + Quoted(hexField) + " exclude each other");
        return false;
      }
      if (hex != entry.end()) {
        const auto bytes =
            hex->is_string() ? FromHex(hex->get_ref<const std::string&>()) : std::nullopt;
        if (!bytes) {
          bad("field " + Quoted(hexField) + " must be a string of hexadecimal digit pairs");
          return false;
        }
        out = *bytes;
        return true;
      }
      if (plain == entry.end()) return std::nullopt;
      if (!plain->is_string()) {
        bad("field " + Quoted(field) + " must be a string");
        return false;
      }
      out = plain->get_ref<const std::string&>();
      return true;
    };
    std::string name;
    const auto keyRead = text("key", name);
    if (!keyRead) return bad("field \"key\" is missing");
    if (!*keyRead) return false;
    const auto type = entry.find("type");
    if (type == entry.end()) return bad("field \"type\" is missing");
    const std::optional<StoreType> store_type =
        type->is_string() ? TypeFromName(type->get_ref<const std::string&>()) : std::nullopt;
    if (!store_type) return bad("field \"type\" must be \"int\", \"float\" or \"text\"");
    if (*store_type != StoreType::Text && entry.contains("valueHex")) {
      return bad("field \"valueHex\" is for texts only");
    }
    const auto value = entry.find("value");
    if (value == entry.end() && !entry.contains("valueHex")) {
      return bad("field \"value\" is missing");
    }
    switch (*store_type) {
      case StoreType::Int: {
        const bool in_range = value->is_number_unsigned()
                                  ? value->get<uint64_t>() <= uint64_t{INT32_MAX}
                                  : value->is_number_integer() &&
                                        value->get<int64_t>() >= INT32_MIN &&
                                        value->get<int64_t>() <= INT32_MAX;
        if (!in_range)
          return bad("field \"value\" must be an integer from -2147483648 to 2147483647");
        batch.SetInt(name, static_cast<int32_t>(value->get<int64_t>()));
        break;
      }
      case StoreType::Float: {
        float f = 0;
        if (value->is_number()) {
          const double d = value->get<double>();
          if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
            return bad("field \"value\" is outside the float range");
          }
          f = static_cast<float>(d);
        } else if (value->is_string() && *value == "NaN") {
          f = std::numeric_limits<float>::quiet_NaN();
        } else if (value->is_string() && (*value == "Infinity" || *value == "-Infinity")) {
          f = *value == "Infinity" ? std::numeric_limits<float>::infinity()
                                   : -std::numeric_limits<float>::infinity();
        } else {
          return bad("field \"value\" must be a number, \"NaN\", \"Infinity\" or \"-Infinity\"");
        }
        batch.SetFloat(name, f);
        break;
      }
      case StoreType::Text: {
        std::string t;
        const auto read = text("value", t);
        if (read && !*read) return false;
        batch.SetString(name, t);
        break;
      }
    }
    const auto [it, inserted] = seen.try_emplace(name, index + 1);
    if (!inserted) {
      return bad("key " + Quoted(name) + " already appears in entry " + std::to_string(it->second));
    }
  }
  return Commit(std::move(batch), &err);
}
