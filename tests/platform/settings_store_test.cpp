/*
 * Checks the settings store by what it reports and by what it leaves on disk. Each test gets its
 * own temporary folder, and a separate SQLite helper builds foreign, locked or refusing databases
 * there and reads the store's file independently. Whole contents are compared as lists sorted by
 * key, the order in which the store lists them. To prove that something reached the file, a test
 * first destroys the store that wrote it and then opens a second one on the same path, so memory
 * cannot supply the answer. Messages are matched by fragments, so their wording may change around
 * the words named here.
 */
#include "platform/store/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/objects/float_bits.h"

namespace fs = std::filesystem;

// Readable failure output; found by argument-dependent lookup, so it lives beside StoreValue.
static void PrintTo(const StoreValue& v, std::ostream* os) {
  switch (v.type) {
    case StoreType::Int:
      *os << "int " << v.i;
      break;
    case StoreType::Float:
      *os << "float " << v.f;
      break;
    // Prints the full length but at most 40 bytes of the text, so a failure on the 400 KiB sample
    // shows "text(409600)" and a short start instead of flooding the log.
    case StoreType::Text:
      *os << "text(" << v.text.size() << ") \"" << v.text.substr(0, 40) << '"';
      break;
  }
}
using ::testing::HasSubstr;

namespace {

using Entries = std::vector<std::pair<std::string, StoreValue>>;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string, just as an empty file does, so a caller that must tell them apart has to check existence
// separately.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the whole content. The stream closes on return, which flushes the bytes, so the next
// call can open the file at once and see all of them.
void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// "settings.db.damaged-YYYYmmdd-HHMMSS", optionally followed by "-N".
bool IsAsideName(std::string_view name) {
  // Peels the name from the front: the prefix, then 15 characters of shape, then the optional
  // counter. For "settings.db.damaged-00000000-000000-2", "-2" is left at the end and passes. A
  // companion ending in "-wal" fails because "wal" is not digits, so a log set aside with its
  // database is not counted as a second file.
  constexpr std::string_view prefix = "settings.db.damaged-";
  constexpr std::string_view shape = "dddddddd-dddddd";
  if (name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  if (name.size() < shape.size()) return false;
  auto digits = [](std::string_view s) {
    // The emptiness test is needed because all_of is true for an empty range; without it a name
    // ending in a bare "-" would pass.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // A 'd' in the shape accepts one digit, and the other character, the dash, must match itself.
  // The length check above keeps both indexes in range.
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd' ? !digits(name.substr(i, 1)) : name[i] != shape[i]) return false;
  }
  name.remove_prefix(shape.size());
  return name.empty() || (name[0] == '-' && digits(name.substr(1)));
}

// Direct SQLite access, to build foreign files and to look at a store's file behind its back.
class RawDb {
 public:
  explicit RawDb(const fs::path& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    // Waits up to two seconds for a lock held by another connection, so a store open on the same
    // file does not make a statement fail at once.
    sqlite3_busy_timeout(db_, 2000);
  }
  // Closing also gives up the locks this connection holds, which is why tests scope a RawDb, or
  // use a temporary, before a store opens the file. Column finalizes its statement, so none is
  // left to keep the connection from closing.
  ~RawDb() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << sql << ": " << (err ? err : "");
    // SQLite allocates the error text, so it must be released with SQLite's own function; on
    // success the pointer is still null and freeing it does nothing.
    sqlite3_free(err);
  }
  // Another connection's trigger refuses the key "boom", so the store's own SQLite write of it
  // fails midway through a transaction.
  void RefuseKeyBoom() {
    // The trigger is stored in the database file itself, so it fires for the store's connection
    // too. ABORT undoes just the refused statement and leaves the transaction open, so the earlier
    // writes of a batch vanish only if the store rolls back.
    Exec(
        "CREATE TRIGGER refuse_boom BEFORE INSERT ON settings WHEN NEW.key = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'boom refused'); END");
  }
  // The first column of every row, as text.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    // SQLite converts numbers to text here, so a stored 2.5 reads as "2.5", and a null column
    // becomes the word NULL. The text pointer is valid only until the next step, hence the copy
    // into the list. An error ends the loop just as the last row does.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      out.emplace_back(text ? text : "NULL");
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Owns the temporary folder and the usual store path inside it. Stores are locals of the test
// body, so they are closed before TearDown deletes the folder.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "blockyard-store-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs the string's own writable
    // buffer, and the folder name is taken from the string only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "settings.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail a test that passed.
    fs::remove_all(dir_, ec);
  }

  std::unique_ptr<SettingsStore> OpenClean(const std::string& path) {
    // Starts with text in it to prove that a clean open empties the message instead of merely
    // leaving it alone. Opening must also succeed without setting anything aside, since that would
    // be reported here. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value, so null can still reach the caller.
    std::string message = "stale";
    auto store = SettingsStore::Open(path, &message);
    EXPECT_NE(store, nullptr) << message;
    EXPECT_EQ(message, "");
    return store;
  }

  // Files in the folder whose names mark them as set aside.
  std::vector<fs::path> AsideFiles() const {
    std::vector<fs::path> out;
    // Looks only at the top level of the folder, in no particular order, so callers must not rely
    // on which file comes first.
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (IsAsideName(e.path().filename().string())) out.push_back(e.path());
    }
    return out;
  }

  // A mix of values, including the floats that are easy to get wrong.
  static Entries Sample() {
    // Entries must stay sorted by key in byte order, since tests compare this list directly with
    // List. The text under "name" is given its length, 14, because it holds a zero byte that would
    // otherwise end it early. The smallest int is written as -2147483647 - 1 because 2147483648
    // does not fit an int, and "big" is 409600 bytes long.
    return {
        {"", StoreValue::Text("empty key")},
        {"big", StoreValue::Text(std::string(size_t{400} * 1024, 'x'))},
        {"coins", StoreValue::Int(-2147483647 - 1)},
        {"denormal", StoreValue::Float(std::numeric_limits<float>::denorm_min())},
        {"inf", StoreValue::Float(-std::numeric_limits<float>::infinity())},
        {"level", StoreValue::Int(2147483647)},
        {"max", StoreValue::Float(std::numeric_limits<float>::max())},
        {"name", StoreValue::Text(std::string("Zo\xc3\xab \"q\"\n\0tail", 14))},
        {"nan", StoreValue::Float(FloatFromBits(0x7fc12345))},  // NaN with a payload
        {"negzero", StoreValue::Float(-0.0f)},
        {"speed", StoreValue::Float(4.8f)},
        {"tenth", StoreValue::Float(0.1f)},
    };
  }

  // Puts all entries into one batch, so they are committed together or not at all. It adds to what
  // the store holds and does not clear it first. A failed ASSERT here leaves only this helper; the
  // calling test goes on.
  static void Fill(SettingsStore& store, const Entries& entries) {
    SettingsStore::Batch batch;
    for (const auto& [key, value] : entries) {
      switch (value.type) {
        case StoreType::Int:
          batch.SetInt(key, value.i);
          break;
        case StoreType::Float:
          batch.SetFloat(key, value.f);
          break;
        case StoreType::Text:
          batch.SetString(key, value.text);
          break;
      }
    }
    std::string error;
    ASSERT_TRUE(store.Commit(batch, &error)) << error;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(SettingsStoreTest, TypedValuesAndDefaults) {
  auto store = SettingsStore::OpenInMemory();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->path(), "");
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetInt("missing", 42), 42);
  EXPECT_EQ(store->GetFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(store->GetString("missing", "dflt"), "dflt");
  EXPECT_FALSE(store->HasKey("missing"));
  EXPECT_EQ(store->Get("missing"), std::nullopt);

  ASSERT_TRUE(store->SetString("z", "hello"));
  ASSERT_TRUE(store->SetInt("a", -5));
  ASSERT_TRUE(store->SetFloat("m", 2.25f));
  EXPECT_EQ(store->GetInt("a", 1), -5);
  EXPECT_EQ(store->GetFloat("m"), 2.25f);
  EXPECT_EQ(store->GetString("z"), "hello");
  EXPECT_TRUE(store->HasKey("m"));
  EXPECT_EQ(store->Get("m"), StoreValue::Float(2.25f));
  // The keys were written as z, a, m, so this also shows that List orders by key and not by time
  // of writing.
  EXPECT_EQ(store->List(), (Entries{{"a", StoreValue::Int(-5)},
                                    {"m", StoreValue::Float(2.25f)},
                                    {"z", StoreValue::Text("hello")}}));

  // Writing another type replaces the value and its type.
  ASSERT_TRUE(store->SetString("a", "now text"));
  // The old int must not show through once the key holds text: the read falls back to the default
  // 7, and the key count stays at three because the entry was replaced, not added.
  EXPECT_EQ(store->GetInt("a", 7), 7);
  EXPECT_EQ(store->GetString("a"), "now text");
  EXPECT_EQ(store->List().size(), 3u);
}

TEST_F(SettingsStoreTest, ReadingAnotherTypeGivesTheDefault) {
  auto store = SettingsStore::OpenInMemory();
  ASSERT_TRUE(store->SetInt("int", 3));
  ASSERT_TRUE(store->SetFloat("float", 3.5f));
  ASSERT_TRUE(store->SetString("text", "3"));
  // Reads each key as all three types. The store converts nothing: the text "3" read as an int
  // gives -1, not 3, and the int 3 read as text gives "d". The key still counts as present, so
  // HasKey and not a default value tells a missing key from one of another type.
  for (const char* key : {"int", "float", "text"}) {
    SCOPED_TRACE(key);
    const bool is_int = std::string(key) == "int";
    const bool is_float = std::string(key) == "float";
    EXPECT_EQ(store->GetInt(key, -1), is_int ? 3 : -1);
    EXPECT_EQ(store->GetFloat(key, -1.0f), is_float ? 3.5f : -1.0f);
    EXPECT_EQ(store->GetString(key, "d"), !is_int && !is_float ? "3" : "d");
    EXPECT_TRUE(store->HasKey(key));
  }
}

TEST_F(SettingsStoreTest, ValuesPersistAcrossReopenBitForBit) {
  // Neither "a" nor "b" exists yet, so Folder::Create has to make both levels before the file can
  // be created.
  const std::string nested = (dir_ / "a" / "b" / "settings.db").string();
  {
    std::string message = "stale";
    auto store = SettingsStore::Open(nested, &message, SettingsStore::Folder::Create);
    EXPECT_EQ(message, "");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->path(), nested);
    Fill(*store, Sample());
    ASSERT_TRUE(store->SetInt("gone", 1));
    ASSERT_TRUE(store->DeleteKey("gone"));
  }
  auto store = OpenClean(nested);
  ASSERT_NE(store, nullptr);
  // Ordinary float comparison would not do here: a NaN is unequal to itself, and -0.0 equals 0.0,
  // so a lost sign or payload would go unseen or a correct value would fail.
  EXPECT_EQ(store->List(), Sample());  // floats compare by bit pattern
  EXPECT_FALSE(store->HasKey("gone"));
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAll) {
  {
    auto store = OpenClean(path_);
    Fill(*store, {{"a", StoreValue::Int(1)}, {"b", StoreValue::Int(2)}, {"c", StoreValue::Int(3)}});
    EXPECT_TRUE(store->DeleteKey("b"));
    // Deleting a key that is not there counts as success, so callers need not check for it first.
    EXPECT_TRUE(store->DeleteKey("never there"));
    EXPECT_EQ(store->List(), (Entries{{"a", StoreValue::Int(1)}, {"c", StoreValue::Int(3)}}));
  }
  {
    auto store = OpenClean(path_);
    EXPECT_EQ(store->List(), (Entries{{"a", StoreValue::Int(1)}, {"c", StoreValue::Int(3)}}));
    // The check in the same store shows the memory cleared; the reopening at the end shows that
    // the file was cleared too.
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_TRUE(store->List().empty());
    EXPECT_EQ(store->GetInt("a", -1), -1);
  }
  auto store = OpenClean(path_);
  EXPECT_TRUE(store->List().empty());
}

TEST_F(SettingsStoreTest, BatchAppliesOperationsInOrder) {
  struct Case {
    const char* name;
    std::function<void(SettingsStore::Batch&)> build;
    Entries expected;
  };
  const Entries start = {{"a", StoreValue::Int(0)},
                         {"b", StoreValue::Int(0)},
                         {"c", StoreValue::Int(0)},
                         {"d", StoreValue::Int(0)}};
  const Case cases[] = {
      {"later writes win",
       [](SettingsStore::Batch& b) {
         // Traced from the starting zeros: "a" becomes 1 and then "x"; "b" is deleted and then set
         // to 2; "e" is set and then deleted; "c" is deleted. "d" is never named and keeps 0.
         // Grouping deletes before or after writes would break either "b" or "e".
         b.SetInt("a", 1);
         b.SetString("a", "x");
         b.DeleteKey("b");
         b.SetInt("b", 2);
         b.SetInt("e", 5);
         b.DeleteKey("e");
         b.DeleteKey("c");
       },
       {{"a", StoreValue::Text("x")}, {"b", StoreValue::Int(2)}, {"d", StoreValue::Int(0)}}},
      {"delete all in the middle",
       [](SettingsStore::Batch& b) {
         // The clear removes the stored a to d and also the "x" queued just before it, while "y",
         // queued after it, survives. Deleting "a" then finds nothing and must do no harm.
         b.SetInt("x", 1);
         b.DeleteAll();
         b.SetFloat("y", 0.5f);
         b.DeleteKey("a");
       },
       {{"y", StoreValue::Float(0.5f)}}},
      {"delete all last",
       [](SettingsStore::Batch& b) {
         b.SetInt("x", 1);
         b.DeleteAll();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new database. The log and shared-memory files go with it, since a leftover
    // log must not meet a database it does not belong to. Removing a file that is absent is no
    // error.
    fs::remove(path_);
    fs::remove(path_ + "-wal");
    fs::remove(path_ + "-shm");
    {
      auto store = OpenClean(path_);
      Fill(*store, start);
      SettingsStore::Batch batch;
      c.build(batch);
      EXPECT_FALSE(batch.empty());
      std::string error;
      // Passing the batch as an lvalue leaves it intact, which lets the same operations be
      // committed a second time below.
      ASSERT_TRUE(store->Commit(batch, &error)) << error;
      EXPECT_EQ(store->List(), c.expected);
      // The same batch again, handed over: same end state, and the batch is spent.
      ASSERT_TRUE(store->Commit(std::move(batch), &error)) << error;
      EXPECT_TRUE(batch.empty());  // NOLINT(bugprone-use-after-move): what a spent batch holds
      EXPECT_EQ(store->List(), c.expected);
    }
    EXPECT_EQ(OpenClean(path_)->List(), c.expected);
  }
}

TEST_F(SettingsStoreTest, FailedCommitLeavesFileAndCacheUnchanged) {
  const Entries start = {{"a", StoreValue::Int(1)},
                         {"b", StoreValue::Text("keep me")},
                         {"c", StoreValue::Float(2.5f)}};
  struct Case {
    const char* name;
    std::function<void(SettingsStore::Batch&)> build;
  };
  // Every batch does real work in the file before reaching the write that fails.
  const Case cases[] = {
      {"writes then failure",
       [](SettingsStore::Batch& b) {
         b.SetInt("a", 99);
         b.DeleteKey("b");
         b.SetString("big", std::string(size_t{400} * 1024, 'y'));
         b.SetInt("boom", 1);
         b.SetInt("z", 5);
       }},
      {"clear then failure",
       [](SettingsStore::Batch& b) {
         b.DeleteAll();
         b.SetFloat("c", 7.0f);
         b.SetString("boom", "no");
       }},
  };
  auto store = OpenClean(path_);
  Fill(*store, start);
  RawDb raw(path_);
  // Another connection adds a trigger that refuses the key "boom", so the store's own SQLite
  // write fails midway through a transaction.
  raw.RefuseKeyBoom();
  // All four runs share one store and one file, so every run relies on the one before having left
  // the starting values untouched.
  for (const Case& c : cases) {
    for (const bool move : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (move ? ", moved batch" : ", copied batch"));
      SettingsStore::Batch batch;
      c.build(batch);
      std::string error;
      // Both ways of handing over a batch are tried, since a moved batch could have its values
      // taken into memory before the file accepts them.
      EXPECT_FALSE(move ? store->Commit(std::move(batch), &error) : store->Commit(batch, &error));
      EXPECT_THAT(error, HasSubstr("boom refused"));
      EXPECT_EQ(store->List(), start);
      // Reads the file through the other connection, so a store that only restored its memory
      // would be caught. The values are rendered as text, hence "c=2.5".
      EXPECT_EQ(raw.Column("SELECT key || '=' || value FROM settings ORDER BY key"),
                (std::vector<std::string>{"a=1", "b=keep me", "c=2.5"}));
    }
  }
  // A single write follows the same rule as a batch: refused by the file, it must not remain in
  // memory either.
  EXPECT_FALSE(store->SetInt("boom", 1));
  EXPECT_FALSE(store->HasKey("boom"));

  // The store is still usable, and what it holds is what the file holds.
  raw.Exec("DROP TRIGGER refuse_boom");
  ASSERT_TRUE(store->SetInt("boom", 2));
  store.reset();
  const Entries expected = {{"a", StoreValue::Int(1)},
                            {"b", StoreValue::Text("keep me")},
                            {"boom", StoreValue::Int(2)},
                            {"c", StoreValue::Float(2.5f)}};
  EXPECT_EQ(OpenClean(path_)->List(), expected);
}

TEST_F(SettingsStoreTest, ABackgroundCommitLandsBeforeAnythingAfterItAndReportsOnce) {
  auto store = OpenClean(path_);
  ASSERT_TRUE(store->SetInt("a", 1));
  // The result has three states: no value when there is nothing to report, true for a commit that
  // succeeded and false for one that failed. Waiting with nothing started returns at once with no
  // value.
  EXPECT_EQ(store->TakeBackgroundResult(/*wait=*/true), std::nullopt);  // none started
  store->CommitInBackground([] {
    SettingsStore::Batch b;
    b.SetInt("a", 2);
    b.SetString("big", std::string(size_t{400} * 1024, 'x'));
    return b;
  });
  // Each call waits for it: the read sees it, and the later write lands after it.
  EXPECT_EQ(store->GetInt("a"), 2);
  // Had this write overtaken the background batch, the batch's 2 would be the last value; the 3
  // read after reopening proves the order.
  ASSERT_TRUE(store->SetInt("a", 3));
  std::string error = "stale";
  // No waiting is needed, because the read and the write above have already waited for the commit.
  // The outcome is kept until it is asked for, and success clears the old error text.
  EXPECT_EQ(store->TakeBackgroundResult(/*wait=*/false, &error), true);
  EXPECT_EQ(error, "");
  EXPECT_EQ(store->TakeBackgroundResult(/*wait=*/false), std::nullopt);  // reported once
  store.reset();
  auto again = OpenClean(path_);
  EXPECT_EQ(again->GetInt("a"), 3);
  EXPECT_EQ(again->GetString("big").size(), size_t{400} * 1024);
}

// The bytes the recording keeps as the session's starting store: taken while a save still
// commits, they must hold it, as a read would.
TEST_F(SettingsStoreTest, ASnapshotWaitsForTheBackgroundCommit) {
  auto store = OpenClean(path_);
  ASSERT_TRUE(store->SetInt("a", 1));
  store->CommitInBackground([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // still running at Snapshot
    SettingsStore::Batch b;
    b.SetInt("a", 2);
    return b;
  });
  // The bytes form a complete database file, so writing them to a new path and opening that as a
  // store is enough to check them. Without the wait, the copy would hold 1 instead of 2.
  const std::string bytes = store->Snapshot();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(store->TakeBackgroundResult(/*wait=*/false), true);  // ended before the snapshot
  const std::string copy = (dir_ / "snapshot.db").string();
  WriteFile(copy, bytes);
  EXPECT_EQ(OpenClean(copy)->GetInt("a"), 2);
}

TEST_F(SettingsStoreTest, AFailedBackgroundCommitLeavesFileAndCacheUnchanged) {
  const Entries start = {{"a", StoreValue::Int(1)}, {"b", StoreValue::Text("keep me")}};
  struct Case {
    const char* name;
    std::function<SettingsStore::Batch()> build;
    const char* error;
  };
  const Case cases[] = {
      {"the write fails",
       [] {
         // The clear and the write of 9 come first, so a missing rollback would show as a lost "b"
         // or a changed "a".
         SettingsStore::Batch b;
         b.DeleteAll();
         b.SetInt("a", 9);
         b.SetInt("boom", 1);
         return b;
       },
       "boom refused"},
      {"building it runs out of memory", []() -> SettingsStore::Batch { throw std::bad_alloc(); },
       "bad_alloc"},
  };
  auto store = OpenClean(path_);
  Fill(*store, start);
  RawDb raw(path_);
  raw.RefuseKeyBoom();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The builder's own exception must not escape from the background work: the out-of-memory case
    // has to arrive as a false result carrying the exception's text, like a refused write.
    store->CommitInBackground(c.build);
    std::string error;
    // Compares with false and not with a negated result, because an optional holding false is
    // different from an empty one: the commit must have been started, failed and been reported.
    EXPECT_EQ(store->TakeBackgroundResult(/*wait=*/true, &error), false);
    EXPECT_THAT(error, HasSubstr(c.error));
    EXPECT_EQ(store->List(), start);
    EXPECT_EQ(raw.Column("SELECT key || '=' || value FROM settings ORDER BY key"),
              (std::vector<std::string>{"a=1", "b=keep me"}));
  }
}

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideAndFreshStoreStarted) {
  // One way a file can be damaged: "make" puts it at the store's path, and "check_kept" receives
  // the file set aside and confirms that its content survived. Garbage without a SQLite header
  // needs Folder::Create to be set aside; under the default MustExist such a file is refused.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::function<void(const fs::path& aside)> check_kept;
    SettingsStore::Folder folder = SettingsStore::Folder::MustExist;
  };
  // A database whose first page still says so, its pages past the header garbage.
  const std::string brokenPages =
      std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a') + std::string(4096, '\x01');
  const std::string garbage = "this is not a database\x01\x02\x03" + std::string(5000, '\x7f');
  // A write-ahead log that holds the latest save, taken while its database was open.
  std::string walBytes;
  auto liveWal = [&](const std::string& path) {
    {
      auto store = OpenClean(path);
      ASSERT_TRUE(store->SetInt("lives", 3));
    }
    RawDb db(path);
    db.Exec("PRAGMA journal_mode=WAL");
    // Keeps the update in the log instead of letting SQLite copy it into the database, so the log
    // alone holds the value 4 while the database still has 3.
    db.Exec("PRAGMA wal_autocheckpoint=0");
    db.Exec("UPDATE settings SET value = 4 WHERE key = 'lives'");
    // Must be read before this connection closes. The bytes go into a variable outside the lambda
    // because both the case's setup and its later check use them.
    walBytes = ReadFile(path + "-wal");
    ASSERT_FALSE(walBytes.empty());
  };
  const Case cases[] = {
      {"an empty database beside a live write-ahead log",
       [&](const std::string& path) {
         liveWal(path);  // closing the database checkpoints and removes its log: put both back
         WriteFile(path, "");
         WriteFile(path + "-wal", walBytes);
       },
       [&](const fs::path& aside) {
         EXPECT_EQ(ReadFile(aside), "");
         // The log has to move together with its database and under the same new name plus "-wal";
         // otherwise the latest save would be lost, or would be applied to the fresh store.
         EXPECT_EQ(ReadFile(aside.string() + "-wal"), walBytes);
       }},
      // In the game's own folder nothing but its store lies at its path.
      {"garbage bytes in the game's own folder",
       [&](const std::string& path) { WriteFile(path, garbage); },
       [&](const fs::path& aside) { EXPECT_EQ(ReadFile(aside), garbage); },
       SettingsStore::Folder::Create},
      {"a database whose pages are garbage",
       [&](const std::string& path) { WriteFile(path, brokenPages); },
       [&](const fs::path& aside) { EXPECT_EQ(ReadFile(aside), brokenPages); }},
      {"store with a senseless row",
       [this](const std::string& path) {
         {
           auto store = OpenClean(path);
           ASSERT_TRUE(store->SetInt("lives", 3));
         }
         // The file stays a sound SQLite database; only the row makes no sense, an int setting
         // whose value is a word. The temporary closes at the end of the statement, so it holds no
         // lock when the store opens the file.
         RawDb(path).Exec("UPDATE settings SET value = 'three' WHERE key = 'lives'");
       },
       [](const fs::path& aside) {
         EXPECT_EQ(RawDb(aside).Column("SELECT value FROM settings"),
                   std::vector<std::string>{"three"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files kept from the previous case would break the check for exactly one, so they are cleared
    // before the next damaged file is made.
    for (const fs::path& p : AsideFiles()) fs::remove_all(p);
    fs::remove_all(path_);
    fs::remove(path_ + "-wal");
    fs::remove(path_ + "-shm");
    c.make(path_);

    std::string message;
    auto store = SettingsStore::Open(path_, &message, c.folder);
    // Here a store and a message come back together: opening succeeded, and the message reports
    // what was set aside. A caller that takes any message for a failure would be wrong.
    ASSERT_NE(store, nullptr) << message;
    EXPECT_TRUE(store->List().empty());
    const std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    c.check_kept(aside[0]);
    // The player is told which file and where it went.
    EXPECT_THAT(message, HasSubstr(path_));
    EXPECT_THAT(message, HasSubstr(aside[0].string()));

    // The fresh store works and reopens cleanly.
    ASSERT_TRUE(store->SetString("k", "v"));
    store.reset();
    // OpenClean also requires an empty message, so the damage is reported at the open that found
    // it and not again.
    EXPECT_EQ(OpenClean(path_)->GetString("k"), "v");
  }
}

TEST_F(SettingsStoreTest, SettingAsideNeverOverwritesAnEarlierDamagedFile) {
  // Both rounds can fall within the same second and so ask for the same time stamp; the second
  // file then needs another name, such as one with a counter, or it would replace the first.
  for (const char* bytes : {"first garbage", "second garbage"}) {
    WriteFile(path_, std::string(bytes) + std::string(1000, '!'));
    std::string message;
    ASSERT_NE(SettingsStore::Open(path_, &message, SettingsStore::Folder::Create), nullptr)
        << message;
    ASSERT_FALSE(message.empty());
  }
  std::vector<std::string> kept;
  // Six characters are enough to tell the two apart, "first " with its space and "second". The
  // order is left open because a folder listing has none.
  for (const fs::path& p : AsideFiles()) kept.push_back(ReadFile(p).substr(0, 6));
  EXPECT_THAT(kept, ::testing::UnorderedElementsAre("first ", "second"));
}

// A file at the store's path that is not a Blockyard store is another program's: whoever opens it
// (a game, the store tool's writes or its reads) is refused with a message naming it, and the file
// is neither renamed nor changed, and no store is made in its place.
TEST_F(SettingsStoreTest, AFileThatIsNotABlockyardStoreIsLeftAlone) {
  using F = SettingsStore::Folder;
  using A = SettingsStore::Access;
  // A perfectly valid SQLite file with a table of its own, so soundness alone must not be enough
  // for the store to adopt the file.
  auto otherDb = [](const std::string& path) {
    RawDb db(path);
    db.Exec("CREATE TABLE scores (name TEXT, points INTEGER)");
    db.Exec("INSERT INTO scores VALUES ('ann', 12)");
  };
  auto text = [](const std::string& path) { WriteFile(path, "my notes, not a database\n"); };
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    F folder;
    A access;
    const char* reason;
  } cases[] = {
      {"another program's database", otherDb, F::MustExist, A::Write, "another program's"},
      {"another program's database in the game's folder", otherDb, F::Create, A::Write,
       "another program's"},
      {"another program's database, read", otherDb, F::MustExist, A::Read, "another program's"},
      {"a text file given as the store", text, F::MustExist, A::Write, "not a SQLite database"},
      {"a text file given as the store, read", text, F::MustExist, A::Read, "left as it is"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Starts each case with an empty folder, so the final listing can demand that settings.db is
    // the only name there: no file set aside, no new store and no leftover log.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    k.make(path_);
    const std::string before = ReadFile(path_);
    std::string message;
    SettingsStore::Request request;
    request.folder = k.folder;
    request.access = k.access;
    EXPECT_EQ(SettingsStore::Open(path_, &message, request), nullptr);
    EXPECT_THAT(message, HasSubstr(path_));
    EXPECT_THAT(message, HasSubstr(k.reason));
    EXPECT_EQ(ReadFile(path_), before);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    EXPECT_THAT(names, ::testing::ElementsAre("settings.db"));
  }
}

// Reading a store (the store tool's list, get, export) writes nothing: a missing file reads as
// empty and is not made, a damaged one is refused and stays where it is for the game to set aside.
TEST_F(SettingsStoreTest, ReadingAStoreChangesNoFile) {
  SettingsStore::Request read;
  read.access = SettingsStore::Access::Read;
  std::string message;
  {
    auto store = SettingsStore::Open(path_, &message, read);
    ASSERT_NE(store, nullptr) << message;
    EXPECT_TRUE(store->List().empty());
    EXPECT_FALSE(store->SetInt("lives", 1));
  }
  // Opening and the refused write must both leave the missing file missing, so a read-only store
  // for it lives purely in memory.
  EXPECT_FALSE(fs::exists(path_));
  {
    auto store = OpenClean(path_);
    ASSERT_TRUE(store->SetInt("lives", 3));
  }
  const std::string kept = ReadFile(path_);
  {
    auto store = SettingsStore::Open(path_, &message, read);
    ASSERT_NE(store, nullptr) << message;
    EXPECT_EQ(store->GetInt("lives"), 3);
    EXPECT_TRUE(store->readOnly());
    // The session sees its own write, the file never does.
    EXPECT_FALSE(store->SetInt("lives", 4));
    EXPECT_EQ(store->GetInt("lives"), 4);
  }
  EXPECT_EQ(ReadFile(path_), kept);
  std::string damaged = kept;
  // Overwrites 100 bytes from offset 4096 and leaves the header at the start intact, so the file
  // still presents itself as SQLite and the damage lies further in. The file must be at least 4096
  // bytes long, or replace would throw.
  damaged.replace(4096, 100, std::string(100, '\x01'));
  WriteFile(path_, damaged);
  EXPECT_EQ(SettingsStore::Open(path_, &message, read), nullptr);
  EXPECT_THAT(message, HasSubstr(path_));
  EXPECT_EQ(ReadFile(path_), damaged);
  EXPECT_TRUE(AsideFiles().empty());
}

// A sound file that cannot be used right now must not be set aside as damaged.
TEST_F(SettingsStoreTest, FileInUseOrFromNewerGameIsLeftAlone) {
  {
    auto store = OpenClean(path_);
    ASSERT_TRUE(store->SetInt("lives", 3));
  }
  {
    // Another program holds the file locked (the store gives up after its wait for the lock).
    RawDb other(path_);
    // In this mode SQLite keeps its lock after a transaction ends, but setting the mode takes no
    // write lock by itself; the update that follows does. The lock lasts until the connection
    // closes at the end of the block.
    other.Exec("PRAGMA locking_mode=EXCLUSIVE");
    other.Exec("UPDATE settings SET value = 4 WHERE key = 'lives'");
    std::string message;
    EXPECT_EQ(SettingsStore::Open(path_, &message), nullptr);
    EXPECT_THAT(message, HasSubstr(path_));
    EXPECT_THAT(message, HasSubstr("locked"));
  }
  // The version in the file's header is raised above the 1 that the store accepts, while the rows
  // stay as they were.
  RawDb(path_).Exec("PRAGMA user_version = 2");
  std::string message;
  EXPECT_EQ(SettingsStore::Open(path_, &message), nullptr);
  EXPECT_THAT(message, HasSubstr(path_));
  EXPECT_THAT(message, HasSubstr("newer version"));

  EXPECT_TRUE(AsideFiles().empty());
  RawDb(path_).Exec("PRAGMA user_version = 1");
  // The 4 was written by the other connection while it held the lock. Reading it here shows that
  // the original file is still in place, not a fresh store.
  EXPECT_EQ(OpenClean(path_)->GetInt("lives"), 4);
}

TEST_F(SettingsStoreTest, OpenFailsWithReasonWhenNoStoreCanBeMade) {
  WriteFile(dir_ / "file", "a file, not a folder");
  std::string message;
  const std::string path = (dir_ / "file" / "settings.db").string();
  EXPECT_EQ(SettingsStore::Open(path, &message), nullptr);
  // The message has to name the part of the path that is the obstacle, the plain file standing
  // where a folder is needed.
  EXPECT_THAT(message, HasSubstr((dir_ / "file").string()));
  EXPECT_EQ(ReadFile(dir_ / "file"), "a file, not a folder");
}

// Only a regular file is ever a store, or set aside: a folder, a device or a path whose folder is
// missing is refused (a pipe stands for the devices: a test never hands a real device over) with a
// message naming it, and nothing is renamed, created or deleted.
TEST_F(SettingsStoreTest, AFolderADeviceOrAMissingFolderIsRefusedAndLeftAsItIs) {
  fs::create_directory(dir_ / "folder");
  WriteFile(dir_ / "folder" / "inside.txt", "x");
  // Opening a pipe for reading normally blocks until a writer appears, so the store has to look at
  // the file type before it opens anything; if it did not, this test could hang instead of
  // failing.
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  const struct {
    const char* what;
    std::string path;
    const char* expected;
  } cases[] = {
      {"a folder", (dir_ / "folder").string(), "a folder"},
      {"a pipe", (dir_ / "pipe").string(), "not a regular file"},
      {"a missing folder", (dir_ / "none" / "settings.db").string(), "does not exist"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::string message;
    EXPECT_EQ(SettingsStore::Open(k.path, &message), nullptr);
    EXPECT_THAT(message, HasSubstr(k.path));
    EXPECT_THAT(message, HasSubstr(k.expected));
  }
  EXPECT_EQ(ReadFile(dir_ / "folder" / "inside.txt"), "x");
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
  EXPECT_FALSE(fs::exists(dir_ / "none"));
  EXPECT_TRUE(AsideFiles().empty());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
  // The listing must match what was set up, which rules out a store, a log or a renamed entry
  // appearing anywhere at the top level.
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("folder", "pipe"));
}

TEST_F(SettingsStoreTest, ExportImportRoundTrip) {
  auto source = SettingsStore::OpenInMemory();
  Fill(*source, Sample());
  const std::string json = source->ExportJson();

  // The documented shape, with floats in their shortest form.
  const nlohmann::json doc = nlohmann::json::parse(json);
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), Sample().size());
  const nlohmann::json* speed = nullptr;
  for (const auto& entry : doc) {
    EXPECT_EQ(entry.size(), 3u);
    if (entry.at("key") == "speed") speed = &entry;
  }
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->at("type"), "float");
  // Widened to double, 4.8f is about 4.80000019, so a plain conversion would export those extra
  // digits. "4.8" is the shortest text that still reads back as the same float.
  EXPECT_EQ(speed->at("value").dump(), "4.8");

  auto target = OpenClean(path_);
  // This key is absent from the imported text and from the expected list, so the import has to
  // replace the whole content and not merge into it.
  ASSERT_TRUE(target->SetInt("stale", 1));
  std::string error;
  ASSERT_TRUE(target->ImportJson(json, &error)) << error;
  Entries expected = Sample();
  // JSON has no NaN payloads: a NaN comes back as the plain quiet NaN.
  for (auto& [key, value] : expected) {
    // Values compare by bit pattern, so the sample's own NaN, 0x7fc12345, would not match what
    // comes back.
    if (key == "nan") value.f = std::numeric_limits<float>::quiet_NaN();
  }
  EXPECT_EQ(target->List(), expected);
  target.reset();
  EXPECT_EQ(OpenClean(path_)->List(), expected);
}

// Keys and texts that are not UTF-8 go out as hexadecimal digits and come back byte for byte;
// valid ones stay readable.
TEST_F(SettingsStoreTest, ExportKeepsEveryByteOfTextsThatAreNotUtf8) {
  auto store = SettingsStore::OpenInMemory();
  // Joined from pieces because a hex escape would swallow the following "b" as another digit, and
  // because a literal would end at the zero byte. The result is the bytes 61 ff 00 62 c3, exactly
  // the digits expected below; the last byte opens a two-byte character that never follows.
  const std::string odd = std::string("a\xff") + '\0' + "b\xc3";
  ASSERT_TRUE(store->SetString("bad", odd));
  ASSERT_TRUE(store->SetString("k\xfe", "plain"));
  ASSERT_TRUE(store->SetString("good", "gr\xc3\xbcn"));
  const std::string json = store->ExportJson();
  EXPECT_NE(json.find(R"("valueHex": "61ff0062c3")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("keyHex": "6bfe")"), std::string::npos) << json;
  EXPECT_NE(json.find("gr\xc3\xbcn"), std::string::npos) << json;
  auto copy = SettingsStore::OpenInMemory();
  std::string error;
  ASSERT_TRUE(copy->ImportJson(json, &error)) << error;
  EXPECT_EQ(copy->List(), store->List());
  // Exporting the copy must give the same text again, so entry order, field choice and hex
  // spelling depend only on the content.
  EXPECT_EQ(copy->ExportJson(), json);
}

TEST_F(SettingsStoreTest, MalformedImportLeavesStoreUnchanged) {
  // A file of nothing but brackets: no backup nests deeper than its entries' fields, and parsing
  // millions of levels would take gigabytes.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // Pairs an input with words its error must contain; entries are counted from 1. The numbers sit
  // just outside their limits: 2147483648 and -2147483649 are one past the int range, and 1e39 is
  // a valid double but above the largest float, about 3.4e38. A single hex digit is half a byte,
  // so "6" is refused. The first input is held by pointer, so its string must outlive the table.
  const std::pair<const char*, std::vector<const char*>> cases[] = {
      {"[{\"key\": \"a\", ", {"not valid JSON"}},
      {deep.c_str(), {"nested too deeply"}},
      {R"([{"key":"a","type":"text","value":[[["x"]]]}])", {"nested too deeply"}},
      {"{\"key\": \"a\"}", {"array"}},
      {"[1]", {"entry 1", "not an object"}},
      {R"([{"key":"a","type":"int","value":1},{"key":"b","type":"int"}])",
       {"entry 2", "\"value\"", "missing"}},
      {R"([{"type":"int","value":1}])", {"entry 1", "\"key\"", "missing"}},
      {R"([{"key":5,"type":"int","value":1}])", {"entry 1", "\"key\"", "string"}},
      {R"([{"key":"a","type":"bool","value":true}])", {"entry 1", "\"type\""}},
      {R"([{"key":"a","type":"int","value":2147483648}])", {"entry 1", "\"value\"", "integer"}},
      {R"([{"key":"a","type":"int","value":-2147483649}])", {"entry 1", "\"value\"", "integer"}},
      {R"([{"key":"a","type":"int","value":1.5}])", {"entry 1", "\"value\"", "integer"}},
      {R"([{"key":"a","type":"float","value":"fast"}])", {"entry 1", "\"value\""}},
      {R"([{"key":"a","type":"float","value":1e39}])", {"entry 1", "float range"}},
      {R"([{"key":"a","type":"text","value":3}])", {"entry 1", "\"value\"", "string"}},
      {R"([{"key":"a","type":"int","value":1,"note":"x"}])", {"entry 1", "unknown field", "note"}},
      {R"([{"keyHex":"6","type":"text","value":"x"}])", {"entry 1", "keyHex", "hexadecimal"}},
      {R"([{"key":"a","type":"text","valueHex":"zz"}])", {"entry 1", "valueHex", "hexadecimal"}},
      {R"([{"key":"a","type":"text","value":"x","valueHex":"78"}])", {"entry 1", "exclude"}},
      {R"([{"key":"a","type":"int","valueHex":"78"}])", {"entry 1", "valueHex", "texts only"}},
      {R"([{"key":"a","type":"int","value":1},{"key":"a","type":"int","value":2}])",
       {"entry 2", "\"a\"", "entry 1"}},
  };
  auto store = OpenClean(path_);
  const Entries start = {{"keep", StoreValue::Int(7)}, {"name", StoreValue::Text("Ann")}};
  Fill(*store, start);
  for (const auto& [json, expected_words] : cases) {
    SCOPED_TRACE(json);
    std::string error;
    EXPECT_FALSE(store->ImportJson(json, &error));
    for (const char* word : expected_words) EXPECT_THAT(error, HasSubstr(word));
    // Several inputs begin with a valid entry and fail at the second. The valid one must not be
    // applied, so nothing may be written until the whole text has been accepted. One store serves
    // all cases, so any leak would show in the later ones too.
    EXPECT_EQ(store->List(), start);
  }
  // Closes the store first, so that the last check reads the file and would catch a change that
  // never showed in memory.
  store.reset();
  EXPECT_EQ(OpenClean(path_)->List(), start);
}

}  // namespace
